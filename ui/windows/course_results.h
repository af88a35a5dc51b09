#pragma once

// What the examples course found: what it left out, the figures of both
// sets, the confusion table (of the test examples, or of the training ones
// without a test set) and the test examples the network answers wrongly,
// each of which opens in «Поле ввода символов».

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "engine/glyph_raster.h"
#include "lesson/lesson.h"
#include "ui/common/shared_lesson.h"

namespace ocr::ui {

class CourseResults : public QWidget {
  Q_OBJECT
 public:
  CourseResults(SharedLesson& lesson, QWidget* parent);
  void Clear();
  // The summary and the confusion table of the course's figures.
  void Show(const Lesson& lesson);
  // Lists up to `most` more wrong test examples from `listed` on; true
  // while more are to come.
  bool ListSome(const Lesson& lesson, int& listed, int most);

  QPlainTextEdit* Problems;  // what was left out, and why
  QLabel* Summary;
  QTableWidget* Confusion;
  QListWidget* WrongTests;
  // A comparison's rows, one per preparation and weights; a row activated
  // (or the button) makes it the lesson's network.
  QTableWidget* Comparison;
  QPushButton* UseRowButton;
  // Shows the course's comparison as it stands.
  void ShowComparison(const Lesson& lesson);

 signals:
  void OpenInField(const GlyphRaster& picture);
  void UseRow(int row);

 private:
  SharedLesson& lesson_;
};

}  // namespace ocr::ui
