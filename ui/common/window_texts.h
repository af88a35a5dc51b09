#pragma once

// Texts more than one window of the program writes, written once here.

#include <QString>

namespace ocr::ui::texts {

// The menus every window with a menu bar has.
inline QString FileMenu() { return QStringLiteral("&Файл"); }
inline QString ExportMenu() { return QStringLiteral("Экспорт"); }
inline QString HelpMenu() { return QStringLiteral("&Справка"); }
inline QString Manual() { return QStringLiteral("Руководство"); }

inline QString BiasOf() { return QStringLiteral("Смещение: %1"); }
inline QString LastNetInputs() {
  return QStringLiteral("Сетевые входы при последнем распознавании");
}
inline QString SeedLabel() { return QStringLiteral("Начальное значение:"); }
// Said when a run stepped through would correct nothing.
inline QString NothingToCorrect(const QString& items) {
  return QStringLiteral("Исправлять нечего: сеть уже отвечает точно на каждый %1").arg(items);
}

}  // namespace ocr::ui::texts
