#pragma once

// What the examples course found: what it left out, the figures of both
// sets, the confusion table (of the test examples, or of the training ones
// without a test set) and the test examples the network answers wrongly,
// each of which opens in «Поле ввода символов».

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>

#include "engine/glyph_raster.h"
#include "lesson/example_course.h"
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
  // Whose confusion table shows: «Таблица ошибок:» with the test set's and
  // the training set's, whichever there are.
  QComboBox* ConfusionSet;
  QTableWidget* Confusion;
  // A click on a cell of the test set's table shows only the wrong test
  // examples of that cell; a click on it again, or on any other cell that
  // has none, shows them all.
  QLabel* WrongFilter;
  QListWidget* WrongTests;
  // A comparison's rows, one per preparation and weights; a row activated
  // (or the button) makes it the lesson's network.
  QTableWidget* Comparison;
  QPushButton* UseRowButton;
  // Shows the course's comparison as it stands.
  void ShowComparison(const Lesson& lesson);
  // The CSV of both confusion tables, as the companion writes it, and of
  // the comparison.
  std::string ConfusionCsv() const;
  std::string ComparisonCsv() const;
  // The wrong test examples the list shows (all, or a cell's), with their
  // files: tab-separated for Ctrl+C, and as CSV.
  QString WrongText() const;
  std::string WrongCsv() const;

 signals:
  void OpenInField(const GlyphRaster& picture);
  void UseRow(int row);

 private:
  void ShowConfusion(const Lesson& lesson);
  void FilterWrong(int row, int column);
  bool Shown(const WrongExample& wrong) const;
  void ApplyFilter();
  // The places in the course's list of the wrong examples shown.
  std::vector<int> ListedWrong() const;

  SharedLesson& lesson_;
  // The cell whose wrong examples show: meant, and recognised (0: none).
  std::optional<std::pair<int, int>> filter_;
};

}  // namespace ocr::ui
