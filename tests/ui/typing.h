#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace ocr::ui::testing_support {

// Types text key by key, any script. (QTest::keyClicks knows only ASCII keys.)
// A key a character, as a keyboard sends it: a character beyond the BMP
// (an emoji) comes whole, in one event.
inline void TypeText(QWidget* field, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString key = text.mid(i, units);
    i += units - 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(field, &release);
  }
}

}  // namespace ocr::ui::testing_support
