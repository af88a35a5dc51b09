/*
 * Makes a full sentence of the lesson's scaling text: capital first, full stop last.
 */
#include "ui/common/picture_files.h"

#include "lesson/lesson_texts.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {

QString ScaledPictureText(int width, int height) {
  QString text = Text(ScaledToFieldText(width, height)) + QChar('.');
  text[0] = text[0].toUpper();
  return text;
}

}  // namespace ocr::ui
