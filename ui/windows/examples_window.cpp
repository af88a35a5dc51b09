/*
 * Trains the lesson's network on many examples, or compares preparations, without blocking the
 * window. Train, BeginStepping and Compare hand the settings to the lesson's course and start the
 * timer turns_, and each timeout runs Advance, which does a limited piece of work. When the course
 * is idle again, Advance shows the outcome by its result. listed_ tells what a turn does: below 0
 * it moves the course on, otherwise it adds pictures of wrong examples from that place. The timer
 * being active is what counts as busy, so the buttons must be set again after it starts or stops.
 */
#include "ui/windows/examples_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/float_text.h"
#include "lesson/example_course.h"
#include "lesson/lesson_texts.h"
#include "templates/file_io.h"
#include "templates/user_folder.h"
#include "ui/charts/table_export.h"
#include "ui/common/message_boxes.h"
#include "ui/common/picture_files.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_texts.h"
#include "ui/forms/controls.h"

namespace ocr::ui {
ExamplesWindow::ExamplesWindow(SharedLesson& lesson, QWidget* parent)
    : LessonWindow(lesson, QStringLiteral("Обучение на примерах"), parent) {
  auto* layout = new QVBoxLayout(Body());
  auto* intro = new QLabel(
      QStringLiteral("Сеть учится на многих рисунках каждого символа по правилу из учебника: "
                     "проход за проходом, по одному шагу исправления на каждый пример с неверным "
                     "ответом. Часть примеров откладывается: на них сеть не учится, и видно, "
                     "узнаёт ли она рисунки, которых не видела."),
      this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  // The child boxes own these controls; the window's members are second pointers to the same
  // widgets. Each box has to be built before its pointers are taken.
  mine_ = new MyExamplesBox(lesson_, this);
  layout->addWidget(mine_);
  ExampleCharacter = mine_->Character;
  AddExampleButton = mine_->AddButton;
  RemoveExampleButton = mine_->RemoveButton;
  OpenFolderButton = mine_->OpenFolderButton;
  MyExamples = mine_->List;
  UseMine = mine_->UseMine;
  BuildSources(layout);
  BuildRun(layout);
  results_ = new CourseResults(lesson_, this);
  layout->addWidget(results_, 1);
  Problems = results_->Problems;
  Summary = results_->Summary;
  Confusion = results_->Confusion;
  WrongTests = results_->WrongTests;
  Comparison = results_->Comparison;
  UseRowButton = results_->UseRowButton;
  // The row is used inside RunCommand, as the work of a timer turn is, so that exceptions take the
  // same way in both.
  connect(results_, &CourseResults::UseRow, this,
          [this](int row) { RunCommand(this, [this, row] { UseComparedRow(row); }); });
  connect(results_, &CourseResults::OpenInField, this, &ExamplesWindow::OpenInField);
  ConfusionSet = results_->ConfusionSet;
  WrongFilter = results_->WrongFilter;
  AddTable(this, ExportMenu, Confusion, QStringLiteral("Таблица ошибок"),
           [this] { return results_->ConfusionCsv(); });
  AddTable(
      this, ExportMenu, WrongTests, QStringLiteral("Неверно распознанные примеры"),
      QStringLiteral("Копировать список"), [this] { return results_->WrongText(); },
      [this] { return results_->WrongCsv(); });
  AddTable(this, ExportMenu, Comparison, QStringLiteral("Сравнение подготовок"),
           [this] { return results_->ComparisonCsv(); });
  // With an interval of 0 the timer fires as soon as the event loop has dealt with what is
  // waiting, so clicks and painting come between turns.
  turns_.setInterval(0);
  // The starting values are read from a default CourseSettings, which keeps them in one place. The
  // boxes have had their ranges since BuildSources and BuildRun, and setValue clamps to those.
  const CourseSettings defaults;
  Copies->setValue(defaults.copies);
  Flipped->setValue(defaults.flippedPercent);
  // Rounded rather than cut, because a share such as 0.29 times 100 comes out just under 29 in
  // floating point and a plain cast would show 28.
  TestShare->setValue(static_cast<int>(std::lround(defaults.testShare * 100)));
  Seed->setValue(static_cast<int>(defaults.seed));
  Passes->setValue(defaults.passes);
  connect(&turns_, &QTimer::timeout, this, [this] { RunCommand(this, [this] { Advance(); }); });
  // Tall enough for the results below the settings, where the screen has
  // room for it.
  const QRect room = screen()->availableGeometry();
  // On a screen with 1366 x 728 available this gives 780 x 688. The 40 pixels kept free leave room
  // for the window's frame.
  resize(std::min(780, room.width()), std::min(960, room.height() - 40));
}

void ExamplesWindow::Changed(LessonChange change) {
  // Only new templates or a newly loaded lesson make the box of own examples forget what it holds;
  // other changes pass it by.
  if (change == LessonChange::Templates || change == LessonChange::Loaded) mine_->Forget();
}

void ExamplesWindow::BuildSources(QBoxLayout* layout) {
  // Builds the controls that say where examples come from. They are read only in SettingsChosen,
  // so changing them during a run does not touch that run.
  auto* box = new QGroupBox(QStringLiteral("Примеры"), this);
  auto* form = new QFormLayout(box);
  auto* folderRow = new QHBoxLayout;
  FolderButton = new QPushButton(QStringLiteral("Папка с рисунками…"), box);
  FolderLabel = new QLabel(QStringLiteral("не выбрана (рисунки лежат в папках, названных по "
                                          "символам: L, Plus для +, Ampersant для &)"),
                           box);
  FolderLabel->setWordWrap(true);
  folderRow->addWidget(FolderButton);
  folderRow->addWidget(FolderLabel, 1);
  form->addRow(folderRow);
  Copies = new QSpinBox(box);
  Copies->setRange(0, 1000);
  form->addRow(QStringLiteral("Зашумлённых копий каждого эталона:"), Copies);
  Flipped = new QSpinBox(box);
  Flipped->setRange(0, 50);
  Flipped->setSingleStep(5);
  Flipped->setSuffix(QStringLiteral(" %"));
  form->addRow(QStringLiteral("Пикселей в копии заменено:"), Flipped);
  TestShare = new QSpinBox(box);
  TestShare->setRange(0, 90);
  TestShare->setSingleStep(5);
  TestShare->setSuffix(QStringLiteral(" %"));
  form->addRow(QStringLiteral("Отложить для проверки:"), TestShare);
  auto* testRow = new QHBoxLayout;
  TestFolderButton = new QPushButton(QStringLiteral("Папка для проверки…"), box);
  TestFolderLabel =
      new QLabel(QStringLiteral("не выбрана: проверка — на отложенных примерах"), box);
  TestFolderLabel->setWordWrap(true);
  testRow->addWidget(TestFolderButton);
  testRow->addWidget(TestFolderLabel, 1);
  form->addRow(testRow);
  Seed = new QSpinBox(box);
  Seed->setRange(0, 999999);
  form->addRow(texts::SeedLabel(), Seed);
  layout->addWidget(box);
  ConnectCommand(this, FolderButton, &QPushButton::clicked, [this] { ChooseFolder(); });
  ConnectCommand(this, TestFolderButton, &QPushButton::clicked, [this] { ChooseTestFolder(); });
}

void ExamplesWindow::BuildRun(QBoxLayout* layout) {
  // Builds the run's options and its buttons. Their handlers go through ConnectCommand, and
  // whether they are enabled is settled in ShowButtons.
  auto* row = new QHBoxLayout;
  auto* passesLabel = new QLabel(QStringLiteral("Проходов не больше:"), this);
  Passes = new QSpinBox(this);
  Passes->setRange(1, 1000);
  passesLabel->setBuddy(Passes);
  Fresh = new QCheckBox(QStringLiteral("С новых случайных весов"), this);
  Averaged = new QCheckBox(QStringLiteral("Средние веса"), this);
  Averaged->setToolTip(
      QStringLiteral("Распознавать средним весов после каждого примера каждого прохода "
                     "(усреднённый персептрон); правило обучения то же"));
  RateLabel = new QLabel(this);
  RateLabel->setWordWrap(true);
  row->addWidget(passesLabel);
  row->addWidget(Passes);
  row->addWidget(Fresh);
  row->addWidget(Averaged);
  row->addWidget(RateLabel, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  TrainButton = new QPushButton(QStringLiteral("Обучить на примерах"), this);
  StepButton = new QPushButton(QStringLiteral("По шагам…"), this);
  StepButton->setToolTip(
      QStringLiteral("Тот же прогон по одному шагу исправления, в окне «Как учится персептрон»"));
  CompareButton = new QPushButton(QStringLiteral("Сравнить подготовки"), this);
  CompareButton->setToolTip(
      QStringLiteral("Тот же прогон при каждой подготовке рисунка, с весами правила и со "
                     "средними весами, от одних и тех же новых случайных весов; сеть урока не "
                     "меняется"));
  StopButton = new QPushButton(QStringLiteral("Остановить после прохода"), this);
  StopButton->setEnabled(false);
  Progress = new QProgressBar(this);
  // The bar counts in thousandths, and the code that sets its value scales to 1000 to match.
  Progress->setRange(0, 1000);
  Progress->setValue(0);
  Progress->setTextVisible(true);
  Progress->setFormat(QStringLiteral("—"));
  buttons->addWidget(TrainButton);
  buttons->addWidget(StepButton);
  buttons->addWidget(CompareButton);
  buttons->addWidget(StopButton);
  buttons->addWidget(Progress, 1);
  layout->addLayout(buttons);
  ConnectCommand(this, TrainButton, &QPushButton::clicked, [this] { Train(); });
  ConnectCommand(this, StepButton, &QPushButton::clicked, [this] { BeginStepping(); });
  ConnectCommand(this, CompareButton, &QPushButton::clicked, [this] { Compare(); });
  ConnectCommand(this, StopButton, &QPushButton::clicked, [this] { Stop(); });
}

void ExamplesWindow::Refresh() {
  // The rate and the preparation are only shown here, as they are set elsewhere in the program.
  // The buttons are set too, because they depend on the course's phase, which lives in the lesson.
  const Lesson& lesson = lesson_.Model();
  mine_->Refresh();
  RateLabel->setText(
      QStringLiteral("Скорость %1 — из списка главного окна; подготовка рисунка «%2» — из меню "
                     "«Урок».")
          .arg(Text(FloatText(lesson.Network().LearningRate)),
               Text(PreparationText(lesson.InputPreparation()))));
  ShowButtons();
}

void ExamplesWindow::ChooseFolder() {
  const QString chosen = Boxes().FolderName(this, QStringLiteral("Папка с рисунками"));
  // An empty name means no folder was chosen and leaves the earlier choice in force. The new
  // folder is only remembered here and is first passed on when a course begins.
  if (chosen.isEmpty()) return;
  folder_ = chosen;
  FolderLabel->setText(chosen);
}

// A test folder chosen replaces the share kept apart.
void ExamplesWindow::ChooseTestFolder() {
  const QString chosen = Boxes().FolderName(this, QStringLiteral("Папка для проверки"));
  if (chosen.isEmpty()) return;
  testFolder_ = chosen;
  TestFolderLabel->setText(chosen);
  TestShare->setEnabled(false);
}

// The course as the window's controls give it.
CourseSettings ExamplesWindow::SettingsChosen(bool stepped, bool compare) const {
  CourseSettings settings;
  // Own examples, folders and copies are independent sources and may be combined. One that is not
  // chosen adds no entry.
  if (UseMine->isChecked()) settings.userExamples = PathOf(MyExamplesBox::Folder());
  if (!folder_.isEmpty()) settings.folders.push_back(PathOf(folder_));
  if (!testFolder_.isEmpty()) settings.testFolders.push_back(PathOf(testFolder_));
  settings.copies = Copies->value();
  settings.flippedPercent = Flipped->value();
  // The box holds whole percent and the settings a fraction, so 20 becomes 0.2; the constructor
  // does the reverse.
  settings.testShare = TestShare->value() / 100.0;
  settings.seed = static_cast<std::uint64_t>(Seed->value());
  settings.passes = Passes->value();
  settings.fresh = Fresh->isChecked();
  settings.averaged = Averaged->isChecked();
  settings.stepped = stepped;
  settings.compare = compare;
  return settings;
}

// The course begins afresh at every start, the folders read again: they
// may have changed since. False when there is no example at all.
bool ExamplesWindow::BeginCourse(bool stepped, bool compare) {
  ExampleCourse& course = lesson_.Model().Course();
  course.Begin(SettingsChosen(stepped, compare));
  // The notes shown and their counter are reset together. ShowNotes appends from notesShown_ on,
  // so an old counter would swallow the first notes of the new course.
  Problems->clear();
  notesShown_ = 0;
  // Begin may already have ended with a reason not to train. The callers then return before
  // clearing the results or starting the timer.
  return !SaidWhyNot();
}

// What the folders left out, as the course notes it.
void ExamplesWindow::ShowNotes() {
  const auto& notes = lesson_.Model().Course().Notes();
  // Appends only what came since the last call: with 3 notes shown and 5 in the course, it adds
  // those at 3 and 4. It can thus run after each turn without repeating any.
  for (; notesShown_ < notes.size(); ++notesShown_) {
    const CourseNote& note = notes[notesShown_];
    Problems->appendPlainText(QStringLiteral("%1: %2").arg(Text(note.path), Text(note.reason)));
  }
}

// A course that could not train says why; true when it did.
bool ExamplesWindow::SaidWhyNot() {
  // Asked both right after Begin and when the course falls idle, since a lack of examples may show
  // only once the folders are read. Other outcomes say nothing here and give false.
  switch (lesson_.Model().Course().Result()) {
    case ExampleCourse::Outcome::NoExample:
      Boxes().Message(this, QStringLiteral("Нет ни одного примера: выберите папку с рисунками или "
                                           "задайте число зашумлённых копий."));
      return true;
    case ExampleCourse::Outcome::NoTraining:
      Boxes().Message(this, QStringLiteral("Все примеры отложены для проверки: учиться не на чем. "
                                           "Отложите меньшую долю."));
      return true;
    case ExampleCourse::Outcome::NothingToCorrect:
      Boxes().Message(this, texts::NothingToCorrect(QStringLiteral("пример для обучения.")));
      return true;
    default:
      return false;
  }
}

// From the click to the results, a few hundred items at a turn of the
// event loop: the copies made, the passes, the figures counted, the wrong
// test examples' pictures.
void ExamplesWindow::Train() {
  // The old results are cleared only once the new course has begun, so a refused start leaves them
  // on screen.
  if (!BeginCourse(false)) return;
  results_->Clear();
  // A value below 0 makes Advance work on the course instead of listing pictures.
  listed_ = -1;
  // The timer must run before ShowButtons, which takes busy from it.
  turns_.start();
  ShowButtons();
  ShowProgress();
}

// The same course, read and made in turns as a run is, its run then begun
// to be stepped through with «Шаг» and the finish commands of the learning
// window, which opens on them.
void ExamplesWindow::BeginStepping() {
  // Differs from Train in asking for a stepped course. Advance emits StepThrough when that course
  // is ready, and the steps themselves are made outside this window.
  if (!BeginCourse(true)) return;
  listed_ = -1;
  turns_.start();
  ShowButtons();
  ShowProgress();
}

// The examples read and made as for a run, then the run made under every
// preparation, with and without averaging; the rows come as they are made.
void ExamplesWindow::Compare() {
  // The second argument asks for a comparison. Its rows reach the table from Advance while the
  // course runs, so nothing is filled in here.
  if (!BeginCourse(false, true)) return;
  results_->Clear();
  listed_ = -1;
  turns_.start();
  ShowButtons();
  ShowProgress();
}

void ExamplesWindow::UseComparedRow(int row) {
  ExampleCourse& course = lesson_.Model().Course();
  // A row can be activated in the table at any time, even with the button disabled. So a running
  // course, a missing comparison and a row beyond those made are all turned away here.
  if (turns_.isActive() || course.Compared() == nullptr ||
      row >= static_cast<int>(course.Compared()->Rows().size())) {
    return;
  }
  // This has to come first, because both calls below read the figures of the row taken over. Show
  // follows ShowComparison so that its summary replaces the comparison's general one.
  course.UseComparedRow(row);
  results_->ShowComparison(lesson_.Model());
  results_->Show(lesson_.Model());
  Comparison->selectRow(row);
  Progress->setFormat(QStringLiteral("Сеть урока — строка %1 сравнения").arg(row + 1));
  // The figures are there already, so the turns started here only list the wrong examples, from
  // the first on.
  listed_ = 0;
  turns_.start();
  ShowButtons();
}

void ExamplesWindow::Stop() {
  ExampleCourse& course = lesson_.Model().Course();
  // The phase is read before Stop, which may change it.
  const auto phase = course.CurrentPhase();
  const bool started = phase != ExampleCourse::Phase::Reading &&
                       phase != ExampleCourse::Phase::Making &&
                       phase != ExampleCourse::Phase::Starting;
  course.Stop();
  // Once training has begun the timer is left running: further turns take the course to its end,
  // where Advance shows what was reached. Before that there is nothing to show, and the turns end
  // at once.
  if (started) return;
  // Nothing is trained yet: nothing is.
  EndTurns();
  Progress->setValue(0);
  Progress->setFormat(QStringLiteral("Остановлено до начала обучения"));
}

void ExamplesWindow::EndTurns() {
  // Stopped first, since ShowButtons reads the timer to decide what to enable.
  turns_.stop();
  ShowButtons();
}

void ExamplesWindow::ShowButtons() {
  const bool busy = turns_.isActive();
  const auto phase = lesson_.Model().Course().CurrentPhase();
  TrainButton->setEnabled(!busy);
  StepButton->setEnabled(!busy);
  CompareButton->setEnabled(!busy);
  UseRowButton->setEnabled(!busy && !Comparison->selectedItems().isEmpty());
  // Stop needs both a running timer and a phase that can be cut short. While figures are counted
  // or, after a run, pictures are listed, the timer still runs but the button is off.
  StopButton->setEnabled(
      busy && (phase == ExampleCourse::Phase::Reading || phase == ExampleCourse::Phase::Making ||
               phase == ExampleCourse::Phase::Starting || phase == ExampleCourse::Phase::Training ||
               phase == ExampleCourse::Phase::Comparing));
}

void ExamplesWindow::Advance() {
  ExampleCourse& course = lesson_.Model().Course();
  // Listing turns return before the course is touched, and leave the progress text as the run's
  // end set it. When ListSome has no more to add, the turns end.
  if (listed_ >= 0) {
    if (results_->ListSome(lesson_.Model(), listed_, kPicturesPerTurn)) return;
    listed_ = -1;
    EndTurns();
    return;
  }
  try {
    course.Advance(kItemsPerTurn);
  } catch (...) {
    // The buttons are set to the phase the failure left behind, then the exception goes on to the
    // RunCommand around the turn.
    ShowButtons();
    throw;
  }
  // Folders are read over several turns, so what they left out is shown as it comes and not only
  // at the end.
  ShowNotes();
  if (course.CurrentPhase() == ExampleCourse::Phase::Comparing) {
    const auto made = course.Compared()->Rows().size();
    // The table is rebuilt only when the number of rows differs, not at each turn of a row still
    // under way.
    if (static_cast<int>(made) != Comparison->rowCount()) results_->ShowComparison(lesson_.Model());
  }
  if (course.CurrentPhase() == ExampleCourse::Phase::Idle) {
    // Rebuilt once more at the end, whatever the count, so the last row is certain to be there
    // before the turns stop.
    if (course.Result() == ExampleCourse::Outcome::Compared) {
      results_->ShowComparison(lesson_.Model());
      Progress->setValue(1000);
      Progress->setFormat(QStringLiteral("Сравнение: строк %1 из %2")
                              .arg(course.Compared()->Rows().size())
                              .arg(ocr::Comparison::kRows));
      EndTurns();
      return;
    }
    if (course.Result() == ExampleCourse::Outcome::Counted) {
      ShowResults();
      // The timer is not stopped here: from the next turn on it lists the wrong examples, and
      // EndTurns comes after the last of them.
      listed_ = 0;
      ShowButtons();
      return;
    }
    // The turns end before SaidWhyNot may put up a message, so that no further turn can run while
    // it is open. StepThrough is sent only when the course was made ready for stepping.
    EndTurns();
    if (!SaidWhyNot() && course.Result() == ExampleCourse::Outcome::Stepping) emit StepThrough();
  }
  ShowButtons();
  ShowProgress();
}

void ExamplesWindow::ShowProgress() {
  // Puts the course's phase on the bar. Divisors are held to at least 1, so a total of zero gives
  // an empty bar and not a division by zero.
  const ExampleCourse& course = lesson_.Model().Course();
  switch (course.CurrentPhase()) {
    case ExampleCourse::Phase::Reading:
      Progress->setValue(0);
      Progress->setFormat(QStringLiteral("Чтение рисунков: %1").arg(course.DrawingsRead()));
      return;
    case ExampleCourse::Phase::Making:
      // Whole-number arithmetic, multiplied before dividing so the fraction is not lost: 150 of
      // 600 copies give 250.
      Progress->setValue(course.CopiesMade() * 1000 / std::max(1, course.CopiesToMake()));
      Progress->setFormat(QStringLiteral("Подготовка примеров: %1 из %2")
                              .arg(course.CopiesMade())
                              .arg(course.CopiesToMake()));
      return;
    case ExampleCourse::Phase::Comparing: {
      const ocr::Comparison& compared = *course.Compared();
      const auto progress = compared.Progress();
      // The part of the current row that is done, with passes counted from 1. Pass 3 of 10 with 50
      // of 200 examples done gives (2 + 0.25) / 10 = 0.225; with two rows finished out of eight
      // the bar then stands at 2.225 / 8, that is 278. Between rows there may be no progress to
      // read, and the part is 0.
      const double inRow =
          progress ? (progress->pass - 1 +
                      static_cast<double>(progress->done) / std::max(1, progress->perPass)) /
                         std::max(1, progress->passes)
                   : 0.0;
      const double share = (compared.RowUnderWay() + inRow) / ocr::Comparison::kRows;
      Progress->setValue(static_cast<int>(share * 1000));
      Progress->setFormat(QStringLiteral("Сравнение: строка %1 из %2, проход %3")
                              .arg(std::min(compared.RowUnderWay() + 1, ocr::Comparison::kRows))
                              .arg(ocr::Comparison::kRows)
                              .arg(progress ? progress->pass : 1));
      return;
    }
    case ExampleCourse::Phase::Counting:
      Progress->setValue(course.Counted() * 1000 / std::max(1, course.ToCount()));
      Progress->setFormat(QStringLiteral("Подсчёт итогов: %1 %")
                              .arg(course.Counted() * 100 / std::max(1, course.ToCount())));
      return;
    default:
      break;
  }
  // Phases without a case of their own arrive here, training among them. With no run under way the
  // bar keeps its last text.
  const auto progress = lesson_.Model().ExampleRunProgress();
  if (!progress) return;  // the copies made, as said
  // Finished passes plus the part of the current one: pass 3 of 20 with 30 of 120 examples done is
  // (2 + 0.25) / 20 = 0.1125, shown as 112 on the bar and 11 % in the text.
  const double share =
      (progress->pass - 1 + static_cast<double>(progress->done) / std::max(1, progress->perPass)) /
      std::max(1, progress->passes);
  Progress->setValue(static_cast<int>(share * 1000));
  Progress->setFormat(QStringLiteral("Проход %1 из %2: %3 %")
                          .arg(progress->pass)
                          .arg(progress->passes)
                          .arg(static_cast<int>(share * 100)));
}

// The figures counted: the summary and the confusion table.
void ExamplesWindow::ShowResults() {
  const Lesson& lesson = lesson_.Model();
  const ExampleCourse& course = lesson.Course();
  // The bar is filled even when the run ended before its limit of passes or was stopped; the text
  // gives the passes really made.
  Progress->setValue(1000);
  Progress->setFormat(QStringLiteral("Проходов сделано: %1%2")
                          .arg(course.Passes().size())
                          .arg(course.Interrupted() ? QStringLiteral(", остановлено") : QString()));
  results_->Show(lesson);
}

}  // namespace ocr::ui
