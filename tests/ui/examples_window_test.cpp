// «Обучение на примерах» through its controls: the run is the lesson's own,
// a folder's drawings and what it leaves out, the stop after a pass, and a
// wrong test example tried in the input field.

#include "ui/windows/examples_window.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../engine/reference_rule.h"
#include "../support/example_helpers.h"
#include "../support/scratch_files.h"
#include "companion/companion.h"
#include "lesson/example_course.h"
#include "lesson/example_figures.h"
#include "lesson/example_sources.h"
#include "lesson/lesson_texts.h"
#include "lesson/noise_test.h"
#include "lesson/state_file.h"
#include "lesson/template_store.h"
#include "templates/bmp_file.h"
#include "templates/user_folder.h"
#include "ui/windows/learning_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using reference::BitIdentical;
using testing_support::ChooseFromList;
using testing_support::ProgramTest;

class ExamplesView : public ProgramTest {
 protected:
  // The user's data folder is this test's, never the user's.
  void SetUp() override {
    ProgramTest::SetUp();
    previousData_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(File("data")));
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", previousData_);
    ProgramTest::TearDown();
  }
  QByteArray previousData_;

  // A class's drawings of template k: `count` noisy copies (NoisyCopy with
  // `seed`, `flipped` % of the pixels) as <folder>/<character>/<sample>.bmp.
  void WriteDrawings(const std::string& folder, const std::string& character, int k,
                     std::uint64_t seed, int flipped, int count) {
    for (int sample = 0; sample < count; ++sample) {
      const std::string name = folder + "/" + character + "/" + std::to_string(sample) + ".bmp";
      std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
      SavePictureFile(NoisyCopy(lesson->Model().TemplatePicture(k), seed, k, flipped, sample),
                      File(name));
    }
  }

  // Ctrl+E in the main window.
  ExamplesWindow* Open() {
    Press(Qt::Key_E, Qt::ControlModifier);
    ExamplesWindow* window = windows->Examples();
    EXPECT_NE(window, nullptr);
    if (window != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    return window;
  }

  // A number typed into a spin box, as a user replaces what it holds.
  static void Type(QSpinBox* spin, int value) {
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(8, spin->height() / 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QString::number(value));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(spin->value(), value);
  }

  // «Обучить на примерах», then the turns of the event loop until it is over.
  static void TrainAndWait(ExamplesWindow* window) {
    Click(window->TrainButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->TrainButton->isEnabled(), 60000);
  }

  // Ctrl+L in the main window: the learning window's curve.
  LearningCurve* OpenCurve() {
    Press(Qt::Key_L, Qt::ControlModifier);
    LearningWindow* learning = windows->Learning();
    if (learning == nullptr || !QTest::qWaitForWindowExposed(learning)) return nullptr;
    Settle();
    return learning->CurveView->Curve;
  }

  // The same examples and run in a lesson of its own.
  void Replay(Lesson& twin, int copies, int flipped, int share, int passes, int seed) {
    auto [training, test] =
        KeepApart(NoisyTemplateCopies(twin, copies, flipped, seed), share / 100.0, seed);
    twin.SetExamples(std::move(training), std::move(test));
    twin.ExampleRun(
        {.passes = passes, .fresh = false, .orderSeed = static_cast<std::uint64_t>(seed)});
  }
};

// The window's run is the lesson's, bit for bit, and its figures are the
// network's on both sets.
TEST_F(ExamplesView, TrainsAsTheLessonDoesAndShowsWhatItLearnt) {
  Start(3);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Copies, 6);
  Type(window->Passes, 4);
  TrainAndWait(window);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();

  TemplateFolder folder(".");
  Lesson twin(3, folder);
  Replay(twin, 6, 10, 25, 4, 1);
  EXPECT_TRUE(BitIdentical(lesson->Model().Network(), twin.Network()));
  ASSERT_TRUE(lesson->Model().Runs().back().examples);
  EXPECT_EQ(lesson->Model().Runs().back().passes.size(), twin.Runs().back().passes.size());

  const ExampleFigures test = FiguresOf(twin.Network(), twin.TestExamples());
  const QString summary = window->Summary->text();
  EXPECT_TRUE(summary.contains(QStringLiteral("36 примеров для обучения, 18 для проверки")))
      << summary.toStdString();
  EXPECT_TRUE(summary.contains(QStringLiteral("Проверка: верно %1 из 18").arg(test.right)))
      << summary.toStdString();
  // Said as the companion says it.
  EXPECT_TRUE(summary.contains(QString::fromStdString(ExampleFiguresText("Проверка", test))))
      << summary.toStdString();
  EXPECT_EQ(window->Confusion->rowCount(), 9);
  EXPECT_EQ(window->Confusion->item(3, 9)->text().toInt(), test.confusion[3][0]) << "L as none";
  EXPECT_EQ(window->WrongTests->count(), static_cast<int>(test.wrong.size()));
  EXPECT_TRUE(window->Progress->format().startsWith(QStringLiteral("Проходов сделано: ")));
  // The main window shows the last example corrected, as after a template button.
  EXPECT_TRUE(lesson->Model().LastTraining());
}

// With «Средние веса» ticked and the frame centred from the lesson menu's
// choice, the window's run is the lesson's averaged run under that
// preparation, and its figures are those of the averaged network.
TEST_F(ExamplesView, AveragedUnderAPreparationAsTheLessonDoes) {
  Start(4);
  lesson->Model().SetPreparation(Preparation::Frame);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->RateLabel->text().contains(QStringLiteral("«рамка по центру»")))
      << window->RateLabel->text().toStdString();
  Type(window->Copies, 5);
  Type(window->Passes, 3);
  Click(window->Averaged);
  ASSERT_TRUE(window->Averaged->isChecked());
  TrainAndWait(window);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();

  TemplateFolder folder(".");
  Lesson twin(4, folder);
  twin.SetPreparation(Preparation::Frame);
  auto [training, test] = KeepApart(NoisyTemplateCopies(twin, 5, 10, 1), 0.25, 1);
  twin.SetExamples(std::move(training), std::move(test));
  twin.ExampleRun({.passes = 3, .fresh = false, .orderSeed = 1, .averaged = true});
  ASSERT_TRUE(twin.Network().Averaged);
  EXPECT_TRUE(BitIdentical(lesson->Model().Network(), twin.Network()));
  EXPECT_TRUE(lesson->Model().Network().Averaged);
  EXPECT_EQ(lesson->Model().Network().Input, Preparation::Frame);
  const ExampleFigures figures = FiguresOf(twin.Network(), twin.TestExamples());
  EXPECT_TRUE(window->Summary->text().contains(
      QString::fromStdString(ExampleFiguresText("Проверка", figures))))
      << window->Summary->text().toStdString();

  // The learning curve tells each pass by both weights.
  LearningCurve* curve = OpenCurve();
  ASSERT_NE(curve, nullptr);
  const PassRecord& last = lesson->Model().Runs().back().passes.back();
  const int pass = static_cast<int>(lesson->Model().Runs().back().passes.size());
  const QString told = curve->TextAt(curve->WrongPoint(pass, last.averagedTestWrong));
  EXPECT_TRUE(told.contains(QStringLiteral("(примеры), скорость 0.2, средние веса")))
      << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("; средними весами: примеров обучения %1, проверки %2")
                                .arg(last.averagedStillWrong)
                                .arg(last.averagedTestWrong)))
      << told.toStdString();
}

// «Сравнить подготовки» makes the course's rows in turns, shows them as the
// lesson's course counts them, leaves the lesson's network as it was, and a
// row chosen by keys becomes the lesson's network with its figures.
TEST_F(ExamplesView, ComparePreparationsAndMakeARowTheLessonsNetwork) {
  Start(6);
  const Perceptron before = lesson->Model().Network();
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Copies, 4);
  Type(window->Flipped, 15);
  Type(window->Passes, 3);
  Click(window->CompareButton);
  EXPECT_FALSE(window->CompareButton->isEnabled()) << "busy while it compares";
  QTRY_VERIFY_WITH_TIMEOUT(window->CompareButton->isEnabled(), 60000);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();
  EXPECT_EQ(lesson->Model().Network(), before);
  const ExampleCourse& course = lesson->Model().Course();
  ASSERT_EQ(course.Result(), ExampleCourse::Outcome::Compared);
  const auto& rows = course.Compared()->Rows();
  ASSERT_EQ(window->Comparison->rowCount(), static_cast<int>(rows.size()));
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(Comparison::kRows));
  EXPECT_TRUE(window->Comparison->isVisible());
  for (int r = 0; r < window->Comparison->rowCount(); ++r) {
    const auto cells = ComparisonCells(rows[static_cast<std::size_t>(r)]);
    for (int c = 0; c + 1 < window->Comparison->columnCount(); ++c) {
      EXPECT_EQ(window->Comparison->item(r, c)->text(),
                QString::fromStdString(cells[static_cast<std::size_t>(c)]))
          << r << ", " << c;
    }
  }
  EXPECT_FALSE(window->UseRowButton->isEnabled()) << "no row chosen yet";
  // Headed as the companion heads it.
  EXPECT_TRUE(window->Summary->text().startsWith(QString::fromStdString(
      ComparisonHeadText(course.TrainingCount(), lesson->Model().TestExamples().Size(),
                         lesson->Model().Network().LearningRate))))
      << window->Summary->text().toStdString();

  // The third row (the frame centred, the rule's weights) by keys.
  QTest::mouseClick(window->Comparison->viewport(), Qt::LeftButton, Qt::NoModifier,
                    window->Comparison->visualItemRect(window->Comparison->item(0, 0)).center());
  QTRY_COMPARE(QApplication::focusWidget(), window->Comparison);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  ASSERT_EQ(window->Comparison->currentRow(), 2);
  EXPECT_TRUE(window->UseRowButton->isEnabled());
  Click(window->UseRowButton);
  EXPECT_EQ(lesson->Model().Network(), rows[2].network);
  EXPECT_EQ(lesson->Model().InputPreparation(), Preparation::Frame);
  EXPECT_TRUE(form1->PreparationActions[2]->isChecked());
  ASSERT_TRUE(rows[2].test);
  EXPECT_TRUE(window->Summary->text().contains(
      QString::fromStdString(ExampleFiguresText("Проверка", *rows[2].test))))
      << window->Summary->text().toStdString();
  QTRY_COMPARE(window->WrongTests->count(), static_cast<int>(rows[2].test->wrong.size()));
}

// A class's drawings go one key each: the character typed into «Символ:»,
// then a drawing and Ctrl+Return in the main window, again and again; each
// is kept, the field is cleared for the next, and the count is shown.
TEST_F(ExamplesView, ADrawingIsKeptByOneKeyAndTheFieldClearedForTheNext) {
  Start(3);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  window->ExampleCharacter->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(window->ExampleCharacter, QStringLiteral("L"));
  ASSERT_EQ(window->ExampleCharacter->currentIndex(), 3) << "typed, the character is chosen";
  const GlyphRaster ell = lesson->Model().TemplatePicture(4);
  const GlyphRaster blank = lesson->Model().BlankPicture();
  for (int i = 0; i < 3; ++i) {
    ActivateMain();
    DrawRaster(form1->Image2, ell);
    ASSERT_NE(form1->Image2->Picture(), blank);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form1->Image2->Picture(), blank) << "cleared for the next";
  }
  const auto kept = KeptExampleFiles(UserExamplesFolder(File("data").c_str(), nullptr) / "L");
  EXPECT_EQ(kept.size(), 3u);
  EXPECT_EQ(window->ExampleCharacter->itemText(3), QStringLiteral("L (3)"));
  EXPECT_EQ(window->MyExamples->count(), 3);
}

// A folder's drawings are examples of the characters their folders name;
// what it leaves out is listed with the path and the reason.
TEST_F(ExamplesView, AFolderIsReadAndWhatItLeavesOutIsListed) {
  Start(2);
  const GlyphRaster ell = lesson->Model().TemplatePicture(4);
  for (const char* name : {"drawings/L/a.bmp", "drawings/L/b.bmp", "drawings/X/c.bmp"}) {
    std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
    SavePictureFile(ell, File(name));
  }
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  boxes.folderName = QString::fromStdString(File("drawings"));
  Click(window->FolderButton);
  EXPECT_EQ(window->FolderLabel->text(), boxes.folderName);
  Type(window->Copies, 0);
  Type(window->TestShare, 0);
  TrainAndWait(window);
  EXPECT_EQ(lesson->Model().TrainingExamples().Size(), 2);
  EXPECT_TRUE(window->Problems->toPlainText().startsWith(
      QString::fromStdString(File("drawings/X")) + QStringLiteral(": папка не названа по символу")))
      << window->Problems->toPlainText().toStdString();
}

// Stopped in a pass (or while that pass's examples are checked), the run
// ends with that pass.
TEST_F(ExamplesView, StopsAfterThePassUnderWay) {
  Start(4);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Copies, 300);
  Type(window->Flipped, 30);
  Type(window->Passes, 1000);
  Click(window->TrainButton);
  QTRY_VERIFY_WITH_TIMEOUT(lesson->Model().IsLearningFromExamples(), 60000);
  // The pass under way when the click lands.
  int pass = 0;
  QObject::connect(window->StopButton, &QPushButton::clicked, window,
                   [&] { pass = lesson->Model().ExampleRunProgress()->pass; });
  ASSERT_TRUE(window->StopButton->isEnabled());
  Click(window->StopButton);
  ASSERT_GT(pass, 0);
  QTRY_VERIFY_WITH_TIMEOUT(window->TrainButton->isEnabled(), 60000);
  ASSERT_FALSE(lesson->Model().Runs().empty());
  const RunRecord& run = lesson->Model().Runs().back();
  EXPECT_EQ(static_cast<int>(run.passes.size()), pass);
  EXPECT_TRUE(run.interrupted);
  EXPECT_TRUE(window->Progress->format().contains(QStringLiteral("остановлено")));
  EXPECT_FALSE(window->StopButton->isEnabled());
}

// The examples are made a few hundred at a turn, the progress saying so;
// stopped then, nothing is trained and the window is ready again.
TEST_F(ExamplesView, StoppedWhileTheExamplesAreMadeTrainsNothing) {
  Start(4);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const Perceptron before = lesson->Model().Network();
  const std::size_t runs = lesson->Model().Runs().size();
  Type(window->Copies, 300);
  Click(window->TrainButton);
  EXPECT_FALSE(window->TrainButton->isEnabled());
  EXPECT_FALSE(window->StepButton->isEnabled());
  QTRY_VERIFY(window->Progress->format().startsWith(QStringLiteral("Подготовка примеров: ")));
  EXPECT_TRUE(window->Progress->format().endsWith(QStringLiteral(" из 2700")))
      << window->Progress->format().toStdString();
  ASSERT_FALSE(lesson->Model().IsLearningFromExamples());
  Click(window->StopButton);
  EXPECT_EQ(window->Progress->format(), QStringLiteral("Остановлено до начала обучения"));
  EXPECT_TRUE(window->TrainButton->isEnabled());
  EXPECT_TRUE(window->StepButton->isEnabled());
  EXPECT_FALSE(window->StopButton->isEnabled());
  Settle();  // the turns a running timer would take
  EXPECT_FALSE(lesson->Model().IsLearningFromExamples());
  EXPECT_EQ(lesson->Model().Runs().size(), runs);
  EXPECT_TRUE(BitIdentical(lesson->Model().Network(), before));

  // Started again, it runs to its results.
  TrainAndWait(window);
  EXPECT_EQ(lesson->Model().TrainingExamples().Size() + lesson->Model().TestExamples().Size(),
            2700);
  EXPECT_FALSE(window->Summary->text().isEmpty());
}

// A folder is read in turns of the event loop, with its progress, and can
// be stopped while it is read: nothing is trained then.
TEST_F(ExamplesView, AFolderIsReadInTurnsAndCanBeStopped) {
  Start(4);
  const GlyphRaster ell = lesson->Model().TemplatePicture(4);
  std::filesystem::create_directories(File("drawings/L"));
  const int drawings = 4 * ExamplesWindow::kItemsPerTurn / ExampleCourse::kReadCost;
  for (int i = 0; i < drawings; ++i)
    SavePictureFile(ell, File("drawings/L/" + std::to_string(i) + ".bmp"));
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  boxes.folderName = QString::fromStdString(File("drawings"));
  Click(window->FolderButton);
  Type(window->Copies, 0);
  const std::size_t runs = lesson->Model().Runs().size();
  // A run, or a run to be stepped through: read alike.
  for (QPushButton* start : {window->TrainButton, window->StepButton}) {
    SCOPED_TRACE(start->text().toStdString());
    Click(start);
    // Turn by turn, however slow the machine: the first that reads anything
    // reads a share.
    QDeadlineTimer deadline(60000);
    while (lesson->Model().Course().DrawingsRead() == 0 && !deadline.hasExpired()) {
      QCoreApplication::processEvents();
    }
    ASSERT_GT(lesson->Model().Course().DrawingsRead(), 0);
    EXPECT_LT(lesson->Model().Course().DrawingsRead(), drawings) << "not in one turn";
    EXPECT_TRUE(window->Progress->format().startsWith(QStringLiteral("Чтение рисунков: ")))
        << window->Progress->format().toStdString();
    EXPECT_TRUE(window->StopButton->isEnabled());
    Click(window->StopButton);
    EXPECT_EQ(window->Progress->format(), QStringLiteral("Остановлено до начала обучения"));
    Settle();
    EXPECT_EQ(lesson->Model().Runs().size(), runs);
    EXPECT_FALSE(lesson->Model().IsStepping());
    EXPECT_EQ(windows->Learning(), nullptr) << "nothing to step through";
  }
  TrainAndWait(window);
  EXPECT_EQ(lesson->Model().TrainingExamples().Size() + lesson->Model().TestExamples().Size(),
            drawings);
}

// What is chosen in the window while a run is under way counts from the
// next start: the run goes on with the passes, share and seed of its click.
TEST_F(ExamplesView, ARunKeepsTheChoicesOfItsClick) {
  Start(4);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Copies, 200);
  Type(window->Flipped, 30);
  Type(window->Passes, 2);
  Click(window->TrainButton);
  Type(window->Passes, 9);
  Type(window->TestShare, 50);
  QTRY_VERIFY_WITH_TIMEOUT(window->TrainButton->isEnabled(), 60000);
  const RunRecord& run = lesson->Model().Runs().back();
  EXPECT_TRUE(run.examples);
  EXPECT_EQ(run.passes.size(), 2u);
  EXPECT_EQ(lesson->Model().TestExamples().Size(), 450)
      << "25 % of 1800 kept apart, as at the click";
}

// A wrong test example chosen with the keys, in the list clicked into,
// opens in «Поле ввода символов», and the answer about the drawing it
// replaces goes.
TEST_F(ExamplesView, AWrongTestExampleOpensInTheInputField) {
  Start(5);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Flipped, 35);
  Type(window->Passes, 1);
  TrainAndWait(window);
  DrawRaster(form1->Image2, lesson->Model().TemplatePicture(4));
  Click(form1->Button3);
  ASSERT_TRUE(lesson->Model().LastRecognition());
  QListWidget* list = window->WrongTests;
  ASSERT_GT(list->count(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->item(1)).center());
  QTRY_COMPARE(QApplication::focusWidget(), list);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(list->currentRow(), 0);
  const int i = list->item(0)->data(Qt::UserRole).toInt();
  EXPECT_EQ(form1->Image2->Picture(), lesson->Model().TestExamples().Picture(i));
  EXPECT_NE(form1->Image2->Picture(),
            lesson->Model().TestExamples().Picture(list->item(1)->data(Qt::UserRole).toInt()))
      << "the example chosen, not the one clicked first";
  EXPECT_FALSE(lesson->Model().LastRecognition());
  EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());
}

// Both confusion tables, each named by its set; either leaves the window
// by Ctrl+C (the text a spreadsheet takes, and the picture) and as the CSV
// the companion writes; a click on a cell shows that cell's wrong examples.
TEST_F(ExamplesView, TheConfusionTablesLeaveTheWindowAndACellShowsItsExamples) {
  Start(5);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Flipped, 35);
  Type(window->Passes, 1);
  TrainAndWait(window);
  const ExampleCourse& course = lesson->Model().Course();
  ASSERT_TRUE(course.TestFigures());
  EXPECT_EQ(window->ConfusionSet->currentText(), QStringLiteral("примеры для проверки"));
  EXPECT_EQ(window->Confusion->item(3, 9)->text().toInt(), course.TestFigures()->confusion[3][0]);

  // A cell of meant × recognised with wrong examples in it, clicked.
  const ExampleFigures& test = *course.TestFigures();
  int meant = 0;
  int as = 0;
  for (int k = 1; k <= 9 && meant == 0; ++k) {
    for (int r = 0; r <= 9; ++r) {
      if (r != k &&
          test.confusion[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(r)] > 0) {
        meant = k;
        as = r;
        break;
      }
    }
  }
  ASSERT_NE(meant, 0);
  QTRY_COMPARE(window->WrongTests->count(), static_cast<int>(test.wrong.size()));
  const int column = as == 0 ? 9 : as - 1;
  const auto clickCell = [&](int row, int col) {
    QTableWidget* table = window->Confusion;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(row, col)).center());
  };
  clickCell(meant - 1, column);
  int shown = 0;
  for (int i = 0; i < window->WrongTests->count(); ++i) {
    shown += !window->WrongTests->item(i)->isHidden();
  }
  EXPECT_EQ(shown,
            test.confusion[static_cast<std::size_t>(meant - 1)][static_cast<std::size_t>(as)]);
  EXPECT_TRUE(window->WrongFilter->text().startsWith(QStringLiteral("Показаны примеры")));
  clickCell(meant - 1, column);
  for (int i = 0; i < window->WrongTests->count(); ++i) {
    EXPECT_FALSE(window->WrongTests->item(i)->isHidden());
  }

  // Ctrl+C with the table in focus: the whole table, not one cell.
  QApplication::clipboard()->clear();
  QTRY_COMPARE(QApplication::focusWidget(), window->Confusion);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  const QStringList lines = copied->text().split(QChar('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 10);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\tO\tQ\tS\tL"))) << lines[0].toStdString();
  EXPECT_EQ(lines[4].split(QChar('\t')).value(10).toInt(), test.confusion[3][0]);
  EXPECT_TRUE(copied->hasImage());

  // The training set's table, chosen from the list.
  ChooseFromList(window->ConfusionSet, 1);
  EXPECT_EQ(window->ConfusionSet->currentText(), QStringLiteral("примеры обучения"));
  EXPECT_EQ(window->Confusion->item(3, 9)->text().toInt(),
            course.TrainingFigures().confusion[3][0]);
  EXPECT_EQ(window->Confusion->item(3, 10)->text().toInt(), course.TrainingFigures().CountOf(4));

  // «Сохранить как CSV…» from «Файл → Экспорт → Таблица ошибок», by the pointer.
  boxes.fileName = QString::fromStdString(File("ошибки"));
  QTest::mouseClick(window->Menus, Qt::LeftButton, Qt::NoModifier,
                    window->Menus->actionGeometry(window->FileMenu->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->FileMenu));
  QTest::mouseMove(window->FileMenu,
                   window->FileMenu->actionGeometry(window->ExportMenu->menuAction()).center());
  QTRY_VERIFY_WITH_TIMEOUT(window->ExportMenu->isVisible(), 5000);
  QMenu* table = nullptr;
  for (QAction* entry : window->ExportMenu->actions()) {
    if (entry->menu() != nullptr && entry->text() == QStringLiteral("Таблица ошибок")) {
      table = entry->menu();
    }
  }
  ASSERT_NE(table, nullptr);
  QTest::mouseMove(window->ExportMenu,
                   window->ExportMenu->actionGeometry(table->menuAction()).center());
  QTRY_VERIFY_WITH_TIMEOUT(table->isVisible(), 5000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
  QAction* saveCsv = nullptr;
  for (QAction* entry : table->actions()) {
    if (entry->text() == QStringLiteral("Сохранить как CSV…")) saveCsv = entry;
  }
  ASSERT_NE(saveCsv, nullptr);
  QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, table->actionGeometry(saveCsv).center());
  Settle();
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();
  EXPECT_EQ(boxes.suggestedNames.value(0), QStringLiteral("Таблица ошибок.csv"));
  const auto bytes = ocr::testing_support::ReadBytes(File("ошибки.csv"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            ConfusionCsv(lesson->Model(), &course.TrainingFigures(), &test));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("\r\nпроверка,"), std::string::npos);
}

// The learning curve shows an example run's passes: the training examples
// still wrong and, dashed, the test examples wrong, each point telling its
// counts.
TEST_F(ExamplesView, TheLearningCurveShowsTrainingAndTestExamples) {
  Start(3);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Copies, 6);
  Type(window->Passes, 3);
  TrainAndWait(window);
  LearningCurve* curve = OpenCurve();
  ASSERT_NE(curve, nullptr);
  const PassRecord& first = lesson->Model().Runs().back().passes.front();
  const QString told = curve->TextAt(curve->TestWrongPoint(0, 1));
  EXPECT_TRUE(told.startsWith(QStringLiteral("Прогон 1 (примеры), скорость ")))
      << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("примеров обучения %1 из 36, примеров проверки %2 из 18")
                                .arg(first.stillWrong)
                                .arg(first.testWrong)))
      << told.toStdString();
  // The curve leaves from the learning window; the tables from this one.
  EXPECT_TRUE(window->ExportMenu->menuAction()->isVisible());
}

// «По шагам…» begins the run in the learning window, where «Шаг» and the
// finish commands take it one correction at a time: the same run.
TEST_F(ExamplesView, AreSteppedThroughInTheLearningWindow) {
  Start(6);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Copies, 4);
  Type(window->Passes, 3);
  Click(window->StepButton);
  // Read and made in turns, as a run is: the window answers meanwhile.
  QTRY_VERIFY_WITH_TIMEOUT(windows->Learning() != nullptr, 60000);
  LearningWindow* learning = windows->Learning();
  ASSERT_TRUE(QTest::qWaitForWindowActive(learning));
  ASSERT_EQ(learning->Tabs->currentWidget(), learning->Stepping);
  Click(learning->Stepping->StepButton);
  Settle();
  ASSERT_TRUE(lesson->Model().LastStep());
  EXPECT_TRUE(lesson->Model().LastStep()->example);
  EXPECT_TRUE(learning->Stepping->StepStatus->text().startsWith(
      QStringLiteral("Прогон 1 (примеры), проход 1 из 3, пример символа «")))
      << learning->Stepping->StepStatus->text().toStdString();
  Click(learning->Stepping->FinishRunButton);
  Settle();
  EXPECT_FALSE(lesson->Model().IsStepping());

  TemplateFolder folder(".");
  Lesson twin(6, folder);
  Replay(twin, 4, 10, 25, 3, 1);
  EXPECT_TRUE(BitIdentical(lesson->Model().Network(), twin.Network()));
  EXPECT_TRUE(lesson->Model().Runs().back().stepped);
}

// The drawing in the input field kept as an example of the chosen
// character, in the user's examples folder; seen as a thumbnail, removed
// one by one after asking, and trained on.
TEST_F(ExamplesView, KeepTheDrawingsOfTheFieldAsExamples) {
  Start(7);
  DrawRaster(form1->Image2, lesson->Model().TemplatePicture(8));
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ChooseFromList(window->ExampleCharacter, 7);
  ASSERT_EQ(window->ExampleCharacter->currentText(), QStringLiteral("+"));
  Click(window->AddExampleButton);
  Click(window->AddExampleButton);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();
  const std::string plus = File("data/glyph-perceptron/examples/Plus/");
  EXPECT_EQ(LoadPictureFile(plus + "1.bmp"), form1->Image2->Picture());
  EXPECT_TRUE(std::filesystem::exists(plus + "2.bmp"));
  ASSERT_EQ(window->MyExamples->count(), 2);
  EXPECT_EQ(window->MyExamples->item(1)->text(), QStringLiteral("+: 2.bmp"));

  window->MyExamples->setCurrentRow(0);
  boxes.answer = false;
  Click(window->RemoveExampleButton);
  EXPECT_TRUE(std::filesystem::exists(plus + "1.bmp")) << "kept when the user says no";
  boxes.answer = true;
  Click(window->RemoveExampleButton);
  EXPECT_EQ(boxes.questions.size(), 2);
  EXPECT_FALSE(std::filesystem::exists(plus + "1.bmp"));
  EXPECT_EQ(window->MyExamples->count(), 1);

  Type(window->Copies, 0);
  Type(window->TestShare, 0);
  TrainAndWait(window);
  ASSERT_EQ(lesson->Model().TrainingExamples().Size(), 1);
  EXPECT_EQ(lesson->Model().TrainingExamples().Character(0), 8);
}

// The examples are what the program keeps in the examples folder: drawings
// in real folders of it. A link, a file that is no drawing, a character's
// folder that links elsewhere are neither listed nor deleted nor written
// into, and what a killed save left is gone at the next look.
TEST_F(ExamplesView, OnlyTheDrawingsKeptInTheExamplesFolderAreExamples) {
  Start(7);
  namespace fs = std::filesystem;
  const fs::path examples = File("data/glyph-perceptron/examples");
  const fs::path elsewhere = File("elsewhere");
  fs::create_directories(examples / "O");
  fs::create_directories(elsewhere);
  SavePictureFile(lesson->Model().TemplatePicture(1), (examples / "O" / "1.bmp").string());
  SavePictureFile(lesson->Model().TemplatePicture(3), (elsewhere / "1.bmp").string());
  ocr::testing_support::WriteBytes((examples / "O" / "notes.txt").string(), {'h', 'i'});
  ocr::testing_support::WriteBytes((examples / "O" / "2.bmp").string(), {});
  fs::create_symlink(elsewhere / "1.bmp", examples / "O" / "3.bmp");
  ASSERT_EQ(::mkfifo((elsewhere / "pipe").c_str(), 0666), 0);
  fs::create_symlink(elsewhere / "pipe", examples / "O" / "4.bmp");
  fs::create_symlink(elsewhere, examples / "S");
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const fs::path debris =
      examples / "O" / (".5.bmp.glyph-perceptron-tmp-" + std::to_string(dead) + "-1");
  ocr::testing_support::WriteBytes(debris.string(), {1, 2, 3});

  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->MyExamples->count(), 1);
  EXPECT_EQ(window->MyExamples->item(0)->text(), QStringLiteral("O: 1.bmp"));
  EXPECT_FALSE(fs::exists(debris));

  DrawRaster(form1->Image2, lesson->Model().TemplatePicture(3));
  ChooseFromList(window->ExampleCharacter, 2);
  ASSERT_EQ(window->ExampleCharacter->currentText(), QStringLiteral("S"));
  Click(window->AddExampleButton);
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString((examples / "S").string())))
      << boxes.errors[0].toStdString();
  EXPECT_EQ(ocr::testing_support::FilesIn(elsewhere), (std::vector<std::string>{"1.bmp", "pipe"}));

  window->MyExamples->setCurrentRow(0);
  boxes.answer = true;
  Click(window->RemoveExampleButton);
  EXPECT_FALSE(fs::exists(examples / "O" / "1.bmp"));
  EXPECT_EQ(window->MyExamples->count(), 0);
  EXPECT_EQ(ocr::testing_support::FilesIn(examples / "O"),
            (std::vector<std::string>{"2.bmp", "3.bmp", "4.bmp", "notes.txt"}));
  EXPECT_TRUE(fs::exists(elsewhere / "1.bmp"));
}

// A folder of its own to test with replaces the share kept apart: every
// example of the other sources is trained on, every drawing of it tested.
TEST_F(ExamplesView, TestOnAFolderOfTheirOwn) {
  Start(8);
  WriteDrawings("test", "L", 4, 9, 10, 3);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  boxes.folderName = QString::fromStdString(File("test"));
  Click(window->TestFolderButton);
  EXPECT_FALSE(window->TestShare->isEnabled());
  Type(window->Copies, 2);
  Type(window->Passes, 2);
  TrainAndWait(window);
  EXPECT_EQ(lesson->Model().TrainingExamples().Size(), 18);
  EXPECT_EQ(lesson->Model().TestExamples().Size(), 3);
  EXPECT_EQ(lesson->Model().TestExamples().CountOf(4), 3);
  EXPECT_TRUE(window->Summary->text().contains(QStringLiteral("Проверка: верно ")))
      << window->Summary->text().toStdString();
  EXPECT_TRUE(window->Summary->text().contains(QStringLiteral("По символам: L ")))
      << window->Summary->text().toStdString();
}

// The test examples answered wrongly are listed with the files they were
// read from, and the list leaves the window: Ctrl+C as tab-separated text
// with the picture, and «Сохранить как CSV…» from its context menu.
TEST_F(ExamplesView, TheWrongTestExamplesAreListedWithTheirFiles) {
  Start(8);
  WriteDrawings("test", "L", 4, 9, 45, 6);
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  boxes.folderName = QString::fromStdString(File("test"));
  Click(window->TestFolderButton);
  Type(window->Copies, 2);
  Type(window->Passes, 1);
  TrainAndWait(window);
  const ExampleCourse& course = lesson->Model().Course();
  ASSERT_GT(course.WrongCount(), 0) << "45 % of the pixels flipped fools a network of one pass";
  QTRY_COMPARE(window->WrongTests->count(), course.WrongCount());
  QStringList files;
  for (int i = 0; i < window->WrongTests->count(); ++i) {
    const QListWidgetItem* item = window->WrongTests->item(i);
    const QString file =
        QString::fromStdString(course.TestOrigin(item->data(Qt::UserRole).toInt()));
    ASSERT_TRUE(file.startsWith(QString::fromStdString(File("test/L/")))) << file.toStdString();
    EXPECT_TRUE(item->text().startsWith(QStringLiteral("L → ")));
    EXPECT_TRUE(item->text().endsWith(QChar('\n') + QFileInfo(file).fileName()))
        << item->text().toStdString();
    EXPECT_TRUE(item->toolTip().contains(file)) << item->toolTip().toStdString();
    files << file;
  }

  // Ctrl+C with the list in focus, after a click beside its pictures.
  QApplication::clipboard()->clear();
  QWidget* list = window->WrongTests->viewport();
  QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier,
                    QPoint(list->width() - 2, list->height() - 2));
  QTRY_COMPARE(QApplication::focusWidget(), window->WrongTests);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  const QStringList lines = copied->text().split(QChar('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), files.size() + 1);
  EXPECT_EQ(lines[0], QStringLiteral("задуман\tраспознан как\tфайл"));
  for (int i = 0; i < files.size(); ++i) {
    EXPECT_TRUE(lines[i + 1].startsWith(QStringLiteral("L\t")));
    EXPECT_TRUE(lines[i + 1].endsWith(QChar('\t') + files[i])) << lines[i + 1].toStdString();
  }
  EXPECT_TRUE(copied->hasImage());

  boxes.fileName = QString::fromStdString(File("неверные"));
  const QPoint at(2, 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->mapToGlobal(at));
  QApplication::sendEvent(list, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr) << "no context menu";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QAction* saveCsv = nullptr;
  for (QAction* entry : menu->actions()) {
    if (entry->text() == QStringLiteral("Сохранить как CSV…")) saveCsv = entry;
  }
  ASSERT_NE(saveCsv, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(saveCsv).center());
  Settle();
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();
  EXPECT_EQ(boxes.suggestedNames.value(0), QStringLiteral("Неверно распознанные примеры.csv"));
  const auto bytes = ocr::testing_support::ReadBytes(File("неверные.csv"));
  const std::string csv(bytes.begin(), bytes.end());
  EXPECT_EQ(csv.substr(0, csv.find('\r')), "задуман,распознан как,файл");
  EXPECT_NE(csv.find(File("test/L/")), std::string::npos) << csv;
}

// A class's folder with the defaults of both front ends: the window and the
// companion train the same network on the same examples and count the same
// figures.
TEST_F(ExamplesView, TheWindowAndTheCompanionAgreeOnAClassFolder) {
  Start(1);
  for (const auto& [k, folder] : {std::pair{4, "L"}, std::pair{8, "Plus"}, std::pair{1, "O"}}) {
    WriteDrawings("class", folder, k, 5, 15, 4);
  }
  Click(form1->Button11);  // «Обучение», as the companion trains before its examples
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  boxes.folderName = QString::fromStdString(File("class"));
  Click(window->FolderButton);
  TrainAndWait(window);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();

  companion::Options options;
  options.seed = 1;
  options.directory = Dir().string();
  options.trainOn = {File("class")};
  options.dumpState = File("companion.json");
  options.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(companion::Run(options, out, err), 0) << err.str();
  const auto report = nlohmann::json::parse(out.str());
  const ExampleCourse& course = lesson->Model().Course();
  EXPECT_TRUE(
      BitIdentical(ReadStateFile(File("companion.json")).afterTraining, lesson->Model().Network()));
  EXPECT_EQ(report["examples"]["training"], course.TrainingCount());
  EXPECT_EQ(report["examples"]["test"], course.TestCount());
  EXPECT_EQ(course.TrainingCount() + course.TestCount(), 12 + 180) << "with 20 copies of each";
  ASSERT_TRUE(course.TestFigures());
  EXPECT_EQ(report["test"]["right"], course.TestFigures()->right);
  EXPECT_TRUE(window->Summary->text().contains(
      QString::fromStdString(ExampleFiguresText("Проверка", *course.TestFigures()))));
}

TEST_F(ExamplesView, WithNoExampleItSaysSo) {
  Start();
  ExamplesWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Type(window->Copies, 0);
  Click(window->TrainButton);
  QTRY_COMPARE(boxes.messages.size(), 1);
  EXPECT_TRUE(window->TrainButton->isEnabled());
  EXPECT_TRUE(lesson->Model().Runs().empty());
}

}  // namespace
}  // namespace ocr::ui
