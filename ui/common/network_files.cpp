#include "ui/common/network_files.h"

#include <QFile>

#include "lesson/state_file.h"
#include "templates/file_io.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {
void SaveNetwork(QWidget* window, SharedLesson& lesson) {
  const QString fileName =
      FileToReplace(window, QStringLiteral("Сохранить сеть"), FileKind::Network,
                    QStringLiteral(".json"), QStringLiteral("сеть"));
  if (!fileName.isEmpty()) WriteStateFile(lesson.Model().State(), PathOf(fileName));
}

void OpenNetwork(QWidget* window, SharedLesson& lesson) {
  const QString fileName =
      Boxes().OpenFileName(window, QStringLiteral("Открыть сеть"), FileKind::Network);
  if (fileName.isEmpty()) return;
  // Read and checked whole before anything of the lesson changes.
  lesson.Model().Load(ReadStateFile(PathOf(fileName)));
}

NetworkActions AddNetworkActions(QWidget* window, SharedLesson& lesson) {
  const auto make = [window](const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, window);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
  };
  const NetworkActions actions{
      make(QStringLiteral("Сохранить сеть…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
      make(QStringLiteral("Открыть сеть…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O))};
  ConnectCommand(window, actions.save, &QAction::triggered,
                 [window, &lesson] { SaveNetwork(window, lesson); });
  ConnectCommand(window, actions.open, &QAction::triggered,
                 [window, &lesson] { OpenNetwork(window, lesson); });
  return actions;
}

}  // namespace ocr::ui
