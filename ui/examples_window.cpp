/*
 * Gathers example pictures of each character, has the lesson train the network on them, and shows
 * how well it then answers. A run is a chain of phases driven by a zero-interval timer: each turn
 * of Advance makes some copies, starts or continues the training, counts some figures or lists
 * some wrong answers, so the window stays responsive between turns. The gathered pictures wait in
 * gathering_ until they are handed to the lesson. The counting works on the window's own copies of
 * the network and the test set, and a picture in the list of wrong answers is found by its index
 * in that test set.
 */
#include "ui/examples_window.h"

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
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/float_text.h"
#include "lesson/example_figures.h"
#include "lesson/example_sources.h"
#include "lesson/lesson_texts.h"
#include "templates/file_io.h"
#include "templates/user_folder.h"
#include "ui/controls.h"
#include "ui/message_boxes.h"
#include "ui/picture_files.h"
#include "ui/qt_text.h"

namespace ocr::ui {
namespace {

// One line for a set of examples: the overall text, then the share right for each character. The
// characters are numbered from 1, and one without examples is left out, so no percentage is shown
// of a count of 0.
QString FiguresText(const Lesson& lesson, const QString& title, const ExampleFigures& f) {
  QStringList characters;
  for (int k = 1; k <= static_cast<int>(f.confusion.size()); ++k) {
    if (f.CountOf(k) == 0) continue;
    characters << QStringLiteral("%1 %2").arg(Text(lesson.TemplateName(k)),
                                              Text(PercentText(f.RightOf(k), f.CountOf(k))));
  }
  return QStringLiteral("%1. По символам: %2.")
      .arg(Text(ExampleFiguresText(title.toStdString(), f)), characters.join(QStringLiteral(", ")));
}

}  // namespace

// Builds the window from top to bottom; the order of the Build calls is the order on the screen.
// The timer is set up here but not started: Train starts it and EndTurns stops it.
ExamplesWindow::ExamplesWindow(SharedLesson& lesson, QWidget* parent)
    : LessonWindow(lesson, QStringLiteral("Обучение на примерах"), parent) {
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(
      QStringLiteral("Сеть учится на многих рисунках каждого символа по правилу из учебника: "
                     "проход за проходом, по одному шагу исправления на каждый пример с неверным "
                     "ответом. Часть примеров откладывается: на них сеть не учится, и видно, "
                     "узнаёт ли она рисунки, которых не видела."),
      this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  BuildMine(layout);
  BuildSources(layout);
  BuildRun(layout);
  BuildResults(layout);
  // With an interval of 0 the timer fires as soon as the waiting events are handled, so clicks and
  // repaints get in between two turns. Each turn must therefore stay short.
  turns_.setInterval(0);
  connect(&turns_, &QTimer::timeout, this, [this] { RunCommand(this, [this] { Advance(); }); });
  // Tall enough for the results below the settings, where the screen has
  // room for it.
  const QRect room = screen()->availableGeometry();
  // A free area of 1366 x 728 gives a window of 780 x 688; a screen large enough gives the full
  // 780 x 960.
  resize(std::min(780, room.width()), std::min(960, room.height() - 40));
}

void ExamplesWindow::BuildMine(QBoxLayout* layout) {
  auto* box = new QGroupBox(QStringLiteral("Мои примеры"), this);
  auto* column = new QVBoxLayout(box);
  auto* row = new QHBoxLayout;
  auto* characterLabel = new QLabel(QStringLiteral("Символ:"), box);
  ExampleCharacter = new QComboBox(box);
  characterLabel->setBuddy(ExampleCharacter);
  AddExampleButton = new QPushButton(QStringLiteral("Добавить рисунок из поля ввода"), box);
  RemoveExampleButton = new QPushButton(QStringLiteral("Удалить пример"), box);
  OpenFolderButton = new QPushButton(QStringLiteral("Открыть папку"), box);
  row->addWidget(characterLabel);
  row->addWidget(ExampleCharacter);
  row->addWidget(AddExampleButton);
  row->addWidget(RemoveExampleButton);
  row->addWidget(OpenFolderButton);
  row->addStretch();
  column->addLayout(row);
  MyExamples = new QListWidget(box);
  MyExamples->setViewMode(QListView::IconMode);
  MyExamples->setIconSize(QSize(40, 40));
  MyExamples->setMaximumHeight(110);
  MyExamples->setAccessibleName(QStringLiteral("Мои примеры"));
  column->addWidget(MyExamples);
  UseMine = new QCheckBox(QStringLiteral("Учиться и на моих примерах"), box);
  UseMine->setChecked(true);
  column->addWidget(UseMine);
  layout->addWidget(box);
  ConnectCommand(this, AddExampleButton, &QPushButton::clicked, [this] { AddExample(); });
  ConnectCommand(this, RemoveExampleButton, &QPushButton::clicked, [this] { RemoveExample(); });
  // The folder is made first, parents included, since it may not exist before an example is saved.
  // mkpath changes nothing when it is already there.
  ConnectCommand(this, OpenFolderButton, &QPushButton::clicked, [this] {
    const QString folder = MyExamplesFolder();
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  });
}

// Worked out afresh at each call from the two environment variables, so adding, listing, opening
// and gathering all go to the same place.
QString ExamplesWindow::MyExamplesFolder() const {
  return QString::fromStdString(
      UserExamplesFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")).string());
}

namespace {

// The folder of a character is named after its template's file (Plus for
// +), which a rename leaves as it is.
QString CharacterFolder(const Lesson& lesson, int k) {
  QString file = Text(lesson.TemplateFile(k));
  // Four characters are the length of ".bmp": "Plus.bmp" becomes "Plus". The comparison heeds
  // case, and a name with another ending is kept whole.
  if (file.endsWith(QStringLiteral(".bmp"))) file.chop(4);
  return file;
}

}  // namespace

// Rebuilds the whole list from the disk, character by character in the lesson's order. The flag is
// set before the reading, so a listing that throws halfway is not tried again at every Refresh;
// Changed clears it.
void ExamplesWindow::ShowMine() {
  mineShown_ = true;
  MyExamples->clear();
  const Lesson& lesson = lesson_.Model();
  const QDir folder(MyExamplesFolder());
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    const QDir character(folder.filePath(CharacterFolder(lesson, k)));
    // A character whose folder does not exist gives an empty list here and so adds nothing.
    QStringList files = character.entryList(QDir::Files, QDir::Name);
    // Shorter names come first, which puts numbered files in the order of their numbers: 9.bmp
    // before 10.bmp, where plain text order would have them the other way round.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& file : files) {
      const QString path = character.filePath(file);
      QIcon icon;
      try {
        icon = QIcon(QPixmap::fromImage(ImageOf(ReadAnyPicture(path)).scaled(40, 40)));
      } catch (const TemplateFileError&) {
        // Listed all the same: the user may want it gone.
      }
      auto* item = new QListWidgetItem(
          icon, QStringLiteral("%1: %2").arg(Text(lesson.TemplateName(k)), file), MyExamples);
      // RemoveExample takes the file to delete from here; the text shown has the character and
      // file name but not the folder.
      item->setData(Qt::UserRole, path);
      item->setToolTip(path);
    }
  }
}

// Saves the picture that fieldPicture_ returns as a new file in the chosen character's folder.
// Without such a source, or with no character chosen, nothing happens.
void ExamplesWindow::AddExample() {
  if (!fieldPicture_) return;
  // The box counts from 0 and the lesson's characters from 1. A box with no choice has index -1,
  // which gives 0 and is turned away below.
  const int k = ExampleCharacter->currentIndex() + 1;
  if (k < 1) return;
  const auto folder = std::filesystem::path(PathOf(MyExamplesFolder())) /
                      PathOf(CharacterFolder(lesson_.Model(), k));
  SaveNewExample(fieldPicture_(), folder);
  ShowMine();
}

// Deletes the selected example's file after asking. The list is then read again from the disk
// rather than edited in place.
void ExamplesWindow::RemoveExample() {
  QListWidgetItem* item = MyExamples->currentItem();
  if (item == nullptr) return;
  const QString path = item->data(Qt::UserRole).toString();
  if (!Boxes().Ask(this, QStringLiteral("Удалить пример %1?").arg(path))) return;
  std::error_code error;
  // remove returns false without an error when the file is already gone. That counts as done, and
  // the listing below drops the stale entry; a real failure is thrown with the system's message.
  if (!std::filesystem::remove(PathOf(path), error) && error) {
    throw TemplateFileError(FileAction::Write, PathOf(path), error.message());
  }
  ShowMine();
}

// Renamed or replaced templates change the captions and perhaps the folders of the examples. The
// list is just marked stale here, and the next Refresh reads the disk.
void ExamplesWindow::Changed(LessonChange change) {
  if (change == LessonChange::Templates || change == LessonChange::Loaded) mineShown_ = false;
}

// The fields here are read when a run is gathered, in BeginGathering, so changing one during a run
// affects the next run.
void ExamplesWindow::BuildSources(QBoxLayout* layout) {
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
  // 0 is allowed and means training on the drawings read from folders alone. BeginGathering
  // refuses to start when there are none of those either.
  Copies->setRange(0, 1000);
  Copies->setValue(20);
  form->addRow(QStringLiteral("Зашумлённых копий каждого эталона:"), Copies);
  Flipped = new QSpinBox(box);
  Flipped->setRange(0, 50);
  Flipped->setSingleStep(5);
  Flipped->setValue(10);
  Flipped->setSuffix(QStringLiteral(" %"));
  form->addRow(QStringLiteral("Пикселей в копии заменено:"), Flipped);
  TestShare = new QSpinBox(box);
  TestShare->setRange(0, 90);
  TestShare->setSingleStep(5);
  TestShare->setValue(25);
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
  // One number serves the noisy copies, the choice of the examples kept apart and the order of
  // training, so changing it changes all three.
  Seed = new QSpinBox(box);
  Seed->setRange(0, 999999);
  Seed->setValue(1);
  form->addRow(QStringLiteral("Начальное значение:"), Seed);
  layout->addWidget(box);
  ConnectCommand(this, FolderButton, &QPushButton::clicked, [this] { ChooseFolder(); });
  ConnectCommand(this, TestFolderButton, &QPushButton::clicked, [this] { ChooseTestFolder(); });
}

void ExamplesWindow::BuildRun(QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  auto* passesLabel = new QLabel(QStringLiteral("Проходов не больше:"), this);
  Passes = new QSpinBox(this);
  Passes->setRange(1, 1000);
  Passes->setValue(30);
  passesLabel->setBuddy(Passes);
  Fresh = new QCheckBox(QStringLiteral("С новых случайных весов"), this);
  RateLabel = new QLabel(this);
  row->addWidget(passesLabel);
  row->addWidget(Passes);
  row->addWidget(Fresh);
  row->addWidget(RateLabel, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  TrainButton = new QPushButton(QStringLiteral("Обучить на примерах"), this);
  StepButton = new QPushButton(QStringLiteral("По шагам…"), this);
  StepButton->setToolTip(
      QStringLiteral("Тот же прогон по одному шагу исправления, в окне «Как учится персептрон»"));
  StopButton = new QPushButton(QStringLiteral("Остановить после прохода"), this);
  // Nothing runs yet; from here on ShowButtons decides.
  StopButton->setEnabled(false);
  Progress = new QProgressBar(this);
  // The bar counts in thousandths. Each phase scales its own progress to 1000, whatever the number
  // of copies or examples.
  Progress->setRange(0, 1000);
  Progress->setValue(0);
  Progress->setTextVisible(true);
  Progress->setFormat(QStringLiteral("—"));
  buttons->addWidget(TrainButton);
  buttons->addWidget(StepButton);
  buttons->addWidget(StopButton);
  buttons->addWidget(Progress, 1);
  layout->addLayout(buttons);
  ConnectCommand(this, TrainButton, &QPushButton::clicked, [this] { Train(); });
  ConnectCommand(this, StepButton, &QPushButton::clicked, [this] { BeginStepping(); });
  ConnectCommand(this, StopButton, &QPushButton::clicked, [this] { Stop(); });
}

void ExamplesWindow::BuildResults(QBoxLayout* layout) {
  Problems = new QPlainTextEdit(this);
  Problems->setReadOnly(true);
  Problems->setAccessibleName(QStringLiteral("Не взято"));
  Problems->setPlaceholderText(QStringLiteral("Всё прочитанное взято."));
  Problems->setMaximumHeight(70);
  layout->addWidget(Problems);
  Summary = new QLabel(this);
  Summary->setWordWrap(true);
  Summary->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  layout->addWidget(Summary);
  Confusion = new QTableWidget(this);
  Confusion->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Confusion->setAccessibleName(QStringLiteral("Задуман × распознан"));
  layout->addWidget(Confusion, 1);
  auto* wrongLabel = new QLabel(
      QStringLiteral("Примеры для проверки, которые сеть распознаёт неверно (двойной щелчок — "
                     "открыть в «Поле ввода символов»):"),
      this);
  wrongLabel->setWordWrap(true);
  layout->addWidget(wrongLabel);
  WrongTests = new QListWidget(this);
  WrongTests->setViewMode(QListView::IconMode);
  WrongTests->setIconSize(QSize(60, 60));
  WrongTests->setAccessibleName(QStringLiteral("Неверно распознанные примеры для проверки"));
  layout->addWidget(WrongTests, 1);
  // An item holds an index into shownTest_ and no picture of its own, so that set must stay as it
  // is while the list shows it. An index outside the set opens nothing.
  connect(WrongTests, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const int i = item->data(Qt::UserRole).toInt();
    if (i >= 0 && i < shownTest_.Size()) emit OpenInField(shownTest_.Picture(i));
  });
}

// Brings the window in line with the lesson. It may come in the middle of a run, so it leaves the
// settings and the results alone.
void ExamplesWindow::Refresh() {
  const Lesson& lesson = lesson_.Model();
  const int chosen = ExampleCharacter->currentIndex();
  ExampleCharacter->clear();
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    ExampleCharacter->addItem(Text(lesson.TemplateName(k)));
  }
  // Clearing the box loses its choice, so the old position is put back, within the new count:
  // position 8 among 5 characters becomes 4, and -1 from an empty box becomes 0. The clamp needs
  // at least one template, or its upper bound would lie below its lower one.
  ExampleCharacter->setCurrentIndex(std::clamp(chosen, 0, lesson.TemplateCount() - 1));
  // Run as a command of its own, so that a failure to read the disk does not keep the rest of the
  // window from being refreshed.
  if (!mineShown_) RunCommand(this, [this] { ShowMine(); });
  RateLabel->setText(QStringLiteral("Скорость %1 — из списка главного окна.")
                         .arg(Text(FloatText(lesson.Network().LearningRate))));
  // Something else trained, or the run is over.
  BeginCounting();
  ShowButtons();
}

// Just the name is kept; the pictures are read at the start of a run. A cancelled dialog returns
// an empty name and leaves the earlier choice.
void ExamplesWindow::ChooseFolder() {
  const QString chosen = Boxes().FolderName(this, QStringLiteral("Папка с рисунками"));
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
  // Gathering still records the share, but FinishGathering returns before using it when there is a
  // test folder.
  TestShare->setEnabled(false);
}

// The drawings of the folders, and what they leave out, said.
ExamplesFound ExamplesWindow::ReadFolders(const QStringList& folders, QStringList& problems) {
  ExamplesFound all;
  for (const QString& folder : folders) {
    // What one folder leaves out is added to the caller's list, so problems of several folders,
    // and of the test folder after them, end up together. The set returned carries the examples
    // alone, in the order of the folders.
    ExamplesFound found = ReadExampleFolder(
        lesson_.Model(), PathOf(folder),
        [](const std::string& path) { return ReadAnyPicture(QString::fromStdString(path)); });
    for (const auto& problem : found.problems) {
      problems << QStringLiteral("%1: %2").arg(Text(problem.path), Text(problem.reason));
    }
    for (const auto& path : found.scaled) {
      problems << QStringLiteral("%1: %2").arg(Text(path), Text(kScaledExampleText));
    }
    for (int i = 0; i < found.examples.Size(); ++i) all.examples.AddFrom(found.examples, i);
  }
  return all;
}

// The examples are gathered afresh at every start: the folders may have
// changed since. The folders are read here; the noisy copies are made by
// MakeCopies. False when there would be no example at all.
bool ExamplesWindow::BeginGathering() {
  // Takes down every setting in gathering_ and settings_, so that changes made in the window while
  // the copies are being made do not reach this run.
  Lesson& lesson = lesson_.Model();
  const auto seed = static_cast<std::uint64_t>(Seed->value());
  QStringList problems;
  QStringList folders;
  // A folder that does not exist yet is passed over, since having no examples of one's own is no
  // error.
  if (UseMine->isChecked() && QDir(MyExamplesFolder()).exists()) folders << MyExamplesFolder();
  if (!folder_.isEmpty()) folders << folder_;
  ExampleSet read = ReadFolders(folders, problems).examples;
  ExampleSet readTest;
  if (!testFolder_.isEmpty()) readTest = ReadFolders({testFolder_}, problems).examples;
  // The maker is told how many copies to make but makes none yet; that is left to Advance or
  // BeginStepping. The share goes from percent to a fraction: 25 becomes 0.25.
  gathering_.emplace(Gathering{std::move(read), std::move(readTest), !testFolder_.isEmpty(),
                               TestShare->value() / 100.0, seed,
                               NoisyCopyMaker(lesson, Copies->value(), Flipped->value(), seed)});
  settings_ = {.passes = Passes->value(), .fresh = Fresh->isChecked(), .orderSeed = seed};
  Problems->setPlainText(problems.join(QChar('\n')));
  // Test examples do not count here: a test folder alone gives nothing to train on.
  if (gathering_->read.Empty() && gathering_->maker.Total() == 0) {
    gathering_.reset();
    Boxes().Message(this, QStringLiteral("Нет ни одного примера: выберите папку с рисунками или "
                                         "задайте число зашумлённых копий."));
    return false;
  }
  return true;
}

// The copies made, the examples go to the lesson: the test folder's, or a
// share kept apart.
void ExamplesWindow::FinishGathering() {
  Lesson& lesson = lesson_.Model();
  // Taken out of the member first, so gathering_ is empty whatever happens below. It must hold a
  // value here, and its copies should all be made.
  Gathering gathering = std::move(*gathering_);
  gathering_.reset();
  ExampleSet all = gathering.maker.Take();
  if (!gathering.read.Empty()) {
    // The drawings first, as they were read, then the copies.
    std::swap(all, gathering.read);
    // After the swap gathering.read holds the copies. Room is made for both at once: 12 drawings
    // and 180 copies reserve 192, so the loop need not grow the set.
    all.Reserve(all.Size() + gathering.read.Size());
    for (int i = 0; i < gathering.read.Size(); ++i) all.AddFrom(gathering.read, i);
  }
  // The flag was noted at the start. A test folder chosen while the copies were being made
  // therefore has no effect on this run.
  if (gathering.testFolder) {
    lesson.SetExamples(std::move(all), std::move(gathering.readTest));
    return;
  }
  auto [training, test] = KeepApart(all, gathering.testShare, gathering.seed);
  lesson.SetExamples(std::move(training), std::move(test));
}

// From the click to the results, a few hundred examples at a turn of the
// event loop: the copies made, the passes, the figures counted, the wrong
// test examples' pictures.
void ExamplesWindow::Train() {
  // When nothing can be gathered, the results of the last run stay on show.
  if (!BeginGathering()) return;
  Summary->clear();
  Confusion->clear();
  WrongTests->clear();
  // Set before the two calls below, since the buttons and the text of the bar both depend on the
  // phase.
  phase_ = Phase::Making;
  ShowButtons();
  ShowProgress();
  turns_.start();
}

// The same run, begun to be stepped through with «Шаг» and the finish
// commands of the learning window, which opens on them.
void ExamplesWindow::BeginStepping() {
  if (!BeginGathering()) return;
  // All copies are made in one go here, without the timer. The phase stays Idle, so BeginCounting
  // does nothing for a stepped run and this window counts no figures for it.
  gathering_->maker.Make(gathering_->maker.Total());
  FinishGathering();
  lesson_.Model().BeginExampleRun(settings_, true);
  if (lesson_.Model().NothingToCorrect()) {
    Boxes().Message(this, QStringLiteral("Исправлять нечего: сеть уже отвечает точно на каждый "
                                         "пример для обучения."));
    return;
  }
  emit StepThrough();
}

// What stopping means depends on the phase. Once training has begun, the lesson is asked to end
// after the current pass, and the turns go on to count the figures of what was trained. Before
// that the run is dropped altogether.
void ExamplesWindow::Stop() {
  if (phase_ != Phase::Making && phase_ != Phase::Starting) {
    lesson_.Model().StopExamplesAfterPass();
    return;
  }
  // Nothing is trained yet: nothing is.
  gathering_.reset();
  EndTurns();
  Progress->setValue(0);
  Progress->setFormat(QStringLiteral("Остановлено до начала обучения"));
}

// Brings the window back to rest, after the last picture is listed, after a stop before training,
// or after a failure while making copies.
void ExamplesWindow::EndTurns() {
  phase_ = Phase::Idle;
  turns_.stop();
  ShowButtons();
}

// The counting and listing after a run cannot be stopped, so all three buttons are off then.
void ExamplesWindow::ShowButtons() {
  const bool busy = phase_ != Phase::Idle;
  TrainButton->setEnabled(!busy);
  StepButton->setEnabled(!busy);
  StopButton->setEnabled(phase_ == Phase::Making || phase_ == Phase::Starting ||
                         phase_ == Phase::Training);
}

// Does one turn of work for the current phase and moves to the next phase when that work is
// finished. The order is Making, Starting, Training, Counting, Listing, and then Idle through
// EndTurns.
void ExamplesWindow::Advance() {
  Lesson& lesson = lesson_.Model();
  try {
    switch (phase_) {
      case Phase::Idle:
        turns_.stop();
        return;
      case Phase::Making:
        // The last copies and the sets in turns of their own.
        if (gathering_->maker.Made() < gathering_->maker.Total()) {
          gathering_->maker.Make(kCopiesPerTurn);
          break;
        }
        FinishGathering();
        // The training waits for the next turn, so events are handled between building the sets
        // and starting the run, and Stop can still call it off.
        phase_ = Phase::Starting;
        break;
      case Phase::Starting:
        // Set before the run begins: should beginning it throw, BeginCounting below finds the
        // phase Training and, if the lesson is not learning, moves on to the figures instead of
        // leaving the window waiting.
        phase_ = Phase::Training;
        lesson.BeginExampleRun(settings_, false);
        break;
      case Phase::Training:
        lesson.AdvanceExamples(kExamplesPerTurn);
        break;
      case Phase::Counting:
        CountSome();
        break;
      case Phase::Listing:
        ListSome();
        break;
    }
  } catch (...) {
    // A failure here comes before any training, so there is nothing to count. EndTurns makes the
    // phase Idle, and the BeginCounting that follows then returns at once.
    if (phase_ == Phase::Making) EndTurns();
    BeginCounting();
    throw;
  }
  BeginCounting();
  ShowProgress();
}

// The run is over, or something else ended it: its figures are counted on
// the network and examples as it left them.
void ExamplesWindow::BeginCounting() {
  const Lesson& lesson = lesson_.Model();
  // Called after each turn and from Refresh, whichever notices the end of the run first. That call
  // leaves the phase Training, so a later one cannot start the count again.
  if (phase_ != Phase::Training || lesson.IsLearningFromExamples()) return;
  phase_ = Phase::Counting;
  counted_ = 0;
  listed_ = 0;
  // A copy, so that the figures and the listed answers all come from the same weights even if the
  // lesson's network is trained further meanwhile.
  summed_ = lesson.Network();
  // Only this window gives the lesson its examples, and not while it counts:
  // the training ones are counted where they are; the test ones are kept,
  // for their pictures to open, in a turn of their own.
  shownTest_ = ExampleSet{};
  trainingFigures_ = NoFigures(summed_.OutputCount);
  testFigures_ = NoFigures(summed_.OutputCount);
  ShowButtons();
}

// Counts the next stretch of examples, the training ones first and then the test ones, with
// counted_ running through both as if they were one list.
void ExamplesWindow::CountSome() {
  const ExampleSet& summedTraining = lesson_.Model().TrainingExamples();
  // The test set is copied in the first turn, which counts nothing else. When there are no test
  // examples this step is skipped, and so it cannot repeat forever.
  if (counted_ == 0 && shownTest_.Empty() && !lesson_.Model().TestExamples().Empty()) {
    shownTest_ = lesson_.Model().TestExamples();
    return;
  }
  const int training = summedTraining.Size();
  const int total = training + shownTest_.Size();
  const int until = std::min(total, counted_ + kExamplesPerTurn);
  // One turn may cover the end of one set and the start of the other. With 500 training and 200
  // test examples, a turn from 300 to 600 counts training examples 300 to 499 here and test
  // examples 0 to 99 below.
  if (counted_ < training) {
    CountFigures(trainingFigures_, summed_, summedTraining, counted_, std::min(until, training));
  }
  if (until > training) {
    CountFigures(testFigures_, summed_, shownTest_, std::max(counted_, training) - training,
                 until - training);
  }
  counted_ = until;
  if (counted_ < total) return;
  // Comes before the listing because it empties the list of wrong answers, which ListSome then
  // fills.
  ShowResults();
  phase_ = Phase::Listing;
}

// The wrong test examples' pictures, a hundred a turn.
void ExamplesWindow::ListSome() {
  const auto& wrong = testFigures_.wrong;
  // listed_ keeps the place between turns, and the last turn may be shorter than the others.
  const int until = std::min(static_cast<int>(wrong.size()), listed_ + kPicturesPerTurn);
  // The list is not repainted for each item added, but once for the whole turn.
  WrongTests->setUpdatesEnabled(false);
  const Lesson& lesson = lesson_.Model();
  for (; listed_ < until; ++listed_) {
    const int i = wrong[static_cast<std::size_t>(listed_)];
    const ExampleAnswer answer = AnswerExample(summed_, shownTest_, i);
    const QString meant = Text(lesson.TemplateName(shownTest_.Character(i)));
    // lastFiring is empty when no output fired, which is shown as «нет».
    const QString as =
        answer.lastFiring ? Text(lesson.TemplateName(*answer.lastFiring)) : QStringLiteral("нет");
    auto* item = new QListWidgetItem(
        QIcon(QPixmap::fromImage(ImageOf(shownTest_.Picture(i)).scaled(60, 60))),
        QStringLiteral("%1 → %2").arg(meant, as), WrongTests);
    item->setData(Qt::UserRole, i);
    item->setToolTip(QStringLiteral("Задуман %1, распознан как %2").arg(meant, as));
  }
  WrongTests->setUpdatesEnabled(true);
  // With no wrong answers this is true in the first turn, so the run ends there too.
  if (listed_ == static_cast<int>(wrong.size())) EndTurns();
}

void ExamplesWindow::ShowProgress() {
  if (phase_ == Phase::Starting) return;  // the copies made, as said
  if (phase_ == Phase::Making) {
    const NoisyCopyMaker& maker = gathering_->maker;
    // 45 copies of 180 put the bar at 250. With no copies to make, the divisor of 1 gives 0
    // instead of a division by zero.
    Progress->setValue(maker.Made() * 1000 / std::max(1, maker.Total()));
    Progress->setFormat(
        QStringLiteral("Подготовка примеров: %1 из %2").arg(maker.Made()).arg(maker.Total()));
    return;
  }
  if (phase_ == Phase::Counting) {
    const int total = lesson_.Model().TrainingExamples().Size() + shownTest_.Size();
    Progress->setValue(counted_ * 1000 / std::max(1, total));
    Progress->setFormat(
        QStringLiteral("Подсчёт итогов: %1 %").arg(counted_ * 100 / std::max(1, total)));
    return;
  }
  const auto progress = lesson_.Model().ExampleRunProgress();
  if (!progress) return;
  // Finished passes plus the part done of the current one, over all passes. In pass 2 of 4 with 50
  // of 100 examples done it is (1 + 0.5) / 4 = 0.375, so the bar stands at 375 and the text says
  // 37 %.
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
  const auto& runs = lesson.Runs();
  // The last run in the lesson's record is used if it was one on examples; otherwise the bar shows
  // a dash in place of a number of passes.
  const RunRecord* run = !runs.empty() && runs.back().examples ? &runs.back() : nullptr;
  Progress->setValue(1000);
  Progress->setFormat(
      run == nullptr ? QStringLiteral("—")
                     : QStringLiteral("Проходов сделано: %1%2")
                           .arg(run->passes.size())
                           .arg(run->interrupted ? QStringLiteral(", остановлено") : QString()));
  const ExampleFigures& training = trainingFigures_;
  QStringList lines;
  lines << QStringLiteral("%1 примеров для обучения, %2 для проверки; %3.")
               .arg(lesson.TrainingExamples().Size())
               .arg(shownTest_.Size())
               .arg(settings_.fresh ? QStringLiteral("с новых случайных весов")
                                    : QStringLiteral("с весов, какие были"));
  lines << FiguresText(lesson, QStringLiteral("Обучение"), training);
  const bool tested = !shownTest_.Empty();
  const ExampleFigures& test = testFigures_;
  if (tested) lines << FiguresText(lesson, QStringLiteral("Проверка"), test);
  Summary->setText(lines.join(QChar('\n')));

  // The confusion table of the examples the class cares about most.
  const ExampleFigures& shown = tested ? test : training;
  // Rows and columns follow the lesson's templates, while the figures were made for the network's
  // outputs in BeginCounting, so the two numbers must agree.
  const int n = lesson.TemplateCount();
  Confusion->clear();
  Confusion->setRowCount(n);
  // After a column for each character come none, total and percent right. With 9 characters that
  // is 12 columns, the last three at 9, 10 and 11.
  Confusion->setColumnCount(n + 3);
  QStringList header;
  for (int k = 1; k <= n; ++k) header << Text(lesson.TemplateName(k));
  header << QStringLiteral("нет") << QStringLiteral("всего") << QStringLiteral("верно, %");
  Confusion->setHorizontalHeaderLabels(header);
  QStringList rows;
  for (int k = 1; k <= n; ++k) rows << Text(lesson.TemplateName(k));
  Confusion->setVerticalHeaderLabels(rows);
  for (int k = 1; k <= n; ++k) {
    // Row k - 1 belongs to intended character k. Within it, entry 0 counts the examples recognised
    // as nothing and entry r those recognised as character r, so entry 0 goes to the column after
    // the characters.
    const auto& counts = shown.confusion[static_cast<std::size_t>(k - 1)];
    for (int r = 1; r <= n; ++r) {
      Confusion->setItem(
          k - 1, r - 1, new QTableWidgetItem(QString::number(counts[static_cast<std::size_t>(r)])));
    }
    Confusion->setItem(k - 1, n, new QTableWidgetItem(QString::number(counts[0])));
    Confusion->setItem(k - 1, n + 1, new QTableWidgetItem(QString::number(shown.CountOf(k))));
    Confusion->setItem(k - 1, n + 2,
                       new QTableWidgetItem(Text(PercentText(shown.RightOf(k), shown.CountOf(k)))));
  }
  Confusion->resizeColumnsToContents();

  WrongTests->clear();
}

}  // namespace ocr::ui
