#pragma once

// «Обучение на примерах»: the class's drawings teach the perceptron. The
// examples come from a folder of drawings sorted by character and from
// noisy copies of the templates; a share is kept apart to test with. The
// textbook rule runs over them a few hundred examples at a time, so the
// window stays alive, with its progress and a stop after the pass under
// way; afterwards the window shows how well the network answers both sets,
// the confusion table and the test examples it still gets wrong, each of
// which opens in «Поле ввода символов».

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <optional>

#include "lesson/example_course.h"
#include "ui/common/shared_lesson.h"
#include "ui/windows/course_results.h"
#include "ui/windows/lesson_window.h"
#include "ui/windows/my_examples.h"

namespace ocr::ui {

class ExamplesWindow : public LessonWindow {
  Q_OBJECT
 public:
  explicit ExamplesWindow(SharedLesson& lesson, QWidget* parent = nullptr);
  void Refresh() override;
  // Where «Добавить рисунок из поля ввода» takes the drawing from.
  void SetFieldPicture(std::function<GlyphRaster()> fieldPicture) {
    mine_->SetFieldPicture(std::move(fieldPicture));
  }
  // The field's drawing kept as an example of the chosen character.
  bool KeepFieldDrawing() { return mine_->KeepFieldDrawing(); }

  // ---- Controls ---------------------------------------------------------------
  // The user's own examples, kept in a folder per character: the controls
  // of the «Мои примеры» box.
  QComboBox* ExampleCharacter;
  QPushButton* AddExampleButton;
  QPushButton* RemoveExampleButton;
  QPushButton* OpenFolderButton;
  QListWidget* MyExamples;  // a thumbnail per example, its path in Qt::UserRole
  QCheckBox* UseMine;
  QPushButton* FolderButton;
  QLabel* FolderLabel;
  QSpinBox* Copies;               // noisy copies of each template
  QSpinBox* Flipped;              // their pixels flipped, %
  QSpinBox* TestShare;            // kept apart, %
  QPushButton* TestFolderButton;  // or a folder of its own to test with
  QLabel* TestFolderLabel;
  QSpinBox* Seed;
  QSpinBox* Passes;
  QCheckBox* Fresh;
  QCheckBox* Averaged;
  QLabel* RateLabel;
  QPushButton* TrainButton;
  QPushButton* StepButton;  // the run one correction at a time, in the learning window
  // The same run under every preparation, with and without averaging.
  QPushButton* CompareButton;
  QPushButton* StopButton;
  QProgressBar* Progress;
  QPlainTextEdit* Problems;  // what was left out, and why
  QLabel* Summary;
  QComboBox* ConfusionSet;  // «Таблица ошибок:» of the test or the training examples
  QTableWidget* Confusion;  // of the set chosen there
  QLabel* WrongFilter;      // which cell's wrong examples show, if one's
  QListWidget* WrongTests;  // the test examples still answered wrongly
  QTableWidget* Comparison;  // a comparison's rows
  QPushButton* UseRowButton;

  // The course goes a few hundred items at a turn of the event loop.
  static constexpr int kItemsPerTurn = 500;
  static constexpr int kPicturesPerTurn = 25;  // wrong test examples shown

 signals:
  // A wrong test example chosen to be tried in the input field.
  void OpenInField(const GlyphRaster& picture);
  // A run begun to be stepped through, in the learning window.
  void StepThrough();

 private:
  void Changed(LessonChange change) override;
  void BuildSources(QBoxLayout* layout);
  void BuildRun(QBoxLayout* layout);
  void ChooseFolder();
  void ChooseTestFolder();
  CourseSettings SettingsChosen(bool stepped, bool compare = false) const;
  bool BeginCourse(bool stepped, bool compare = false);
  void Compare();
  void UseComparedRow(int row);
  bool SaidWhyNot();
  void Train();
  void BeginStepping();
  void Stop();
  void EndTurns();
  void ShowButtons();
  void Advance();
  void ShowResults();
  void ShowProgress();
  void ShowNotes();

  MyExamplesBox* mine_;
  CourseResults* results_;
  QString folder_;
  QString testFolder_;
  // The lesson's course goes on at every turn while this runs.
  QTimer turns_;
  int listed_ = -1;             // wrong test examples shown; -1 while they are not being shown
  std::size_t notesShown_ = 0;  // of the course's notes, in Problems
};

}  // namespace ocr::ui
