// «Как учится персептрон», driven as a student drives it: the learning curve
// of runs at both rates, a run stepped through correction by correction,
// why a drawing got the answer it got, and what the pointer and a screen
// reader are told.

#include "ui/windows/learning_window.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QSet>
#include <QTabBar>
#include <QToolTip>

#include "../engine/reference_rule.h"
#include "../lesson/plain_recorder.h"
#include "engine/float_text.h"
#include "lesson/lesson_texts.h"
#include "ui/common/window_style.h"
#include "ui/windows/weights_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using ocr::testing_support::ExpectSamePasses;
using ocr::testing_support::MemoryStore;
using ocr::testing_support::PlainRecorder;
using reference::BitIdentical;
using testing_support::ChooseFromList;
using testing_support::ProgramTest;

QString Number(double value) { return QString::fromStdString(FloatText(value)); }

// What hovering at a point of a widget shows, through the tooltip event.
QString Hover(QWidget* widget, const QPoint& at) {
  QHelpEvent hover(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &hover);
  return QToolTip::text();
}

// What hovering over element j's cell of a map tells.
QString CellTold(const ValueGrid* grid, int j) {
  return grid->TextAt(DrawGrid::CellRect((j - 1) % kRasterSize, (j - 1) / kRasterSize).center());
}

// What it should tell: the cell's row and column, what its values are, the
// value, and whether the step changed it.
QString CellText(int j, const QString& what, double value, bool marked) {
  QString text = QStringLiteral("Строка %1, столбец %2: %3 %4")
                     .arg((j - 1) / kRasterSize + 1)
                     .arg((j - 1) % kRasterSize + 1)
                     .arg(what, Number(value));
  if (marked) text += QStringLiteral(" (изменён шагом)");
  return text;
}

class LearningView : public ProgramTest {
 protected:
  // Ctrl+L in the main window, as from the grids' context menu.
  LearningWindow* Open() {
    Press(Qt::Key_L, Qt::ControlModifier);
    LearningWindow* window = windows->Learning();
    EXPECT_NE(window, nullptr);
    if (window != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    return window;
  }

  static void ClickTab(LearningWindow* window, int tab) {
    QTabBar* bar = window->Tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
    ASSERT_EQ(window->Tabs->currentIndex(), tab);
  }

  const Lesson& Model() const { return lesson->Model(); }
};

// ---- The learning curve -----------------------------------------------------------------

TEST_F(LearningView, TheCurveShowsRunsAtBothRatesAsThePlainRuleMakesThem) {
  Start(12);
  LearningWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Как учится персептрон"));

  // A run at 0.2, then 0.7 chosen from the list and a second run, with the
  // window open: it follows them live.
  Click(form1->Button11);
  ChooseFromList(form1->ComboBox1, 1);
  Click(form1->Button11);
  Settle();

  const MemoryStore store = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  PlainRecorder plain(12);
  const auto first = plain.Run(store);
  SelectLearningPreset(plain.network, 1, plain.random);
  const auto second = plain.Run(store);
  ASSERT_TRUE(BitIdentical(Model().Network(), plain.network));

  const LearningCurve* curve = window->CurveView->Curve;
  ASSERT_EQ(Model().Runs().size(), 2u);
  ExpectSamePasses(Model().Runs()[0].passes, first);
  ExpectSamePasses(Model().Runs()[1].passes, second);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 6u);

  // Every point says its pass, corrections, still-wrong count and each
  // template's corrections, whether it is hovered in the upper or the lower
  // plot.
  const PassRecord& pass = second[1];
  QStringList each;
  for (const auto& [index, steps] : pass.corrections) {
    each << QStringLiteral("%1 %2").arg(form1->StringGrid3->Cell(index - 1, 0)).arg(steps);
  }
  const QString expected = QStringLiteral(
                               "Прогон 2, скорость 0.7 — проход 2: исправлений %1 (%2), "
                               "неверно после прохода %3 из 9")
                               .arg(pass.Corrections())
                               .arg(each.join(QStringLiteral(", ")))
                               .arg(pass.stillWrong);
  EXPECT_TRUE(
      Hover(window->CurveView->Curve, curve->CorrectionsPoint(1, 2)).split('\n').contains(expected))
      << Hover(window->CurveView->Curve, curve->CorrectionsPoint(1, 2)).toStdString();
  EXPECT_TRUE(
      Hover(window->CurveView->Curve, curve->StillWrongPoint(1, 2)).split('\n').contains(expected));
  EXPECT_TRUE(curve->TextAt(QPoint(2, 2)).isEmpty());
  // The points stand where their counts put them: more corrections higher.
  for (int p = 1; p < 6; ++p) {
    const bool fewer = second[static_cast<std::size_t>(p)].Corrections() <
                       second[static_cast<std::size_t>(p - 1)].Corrections();
    if (fewer) {
      EXPECT_GT(curve->CorrectionsPoint(1, p + 1).y(), curve->CorrectionsPoint(1, p).y());
    }
  }
  EXPECT_EQ(curve->CorrectionsPoint(0, 1).x(), curve->CorrectionsPoint(1, 1).x());
  EXPECT_LT(curve->CorrectionsPoint(1, 1).x(), curve->CorrectionsPoint(1, 2).x());
  // A screen reader gets every pass.
  EXPECT_TRUE(window->CurveView->Curve->accessibleDescription().contains(expected));
  EXPECT_TRUE(window->CurveView->Curve->accessibleDescription().startsWith(
      QStringLiteral("Прогон 1, скорость 0.2 — проход 1: исправлений %1")
          .arg(first[0].Corrections())));

  // A template button is a run of its own, one pass of one template.
  Click(form1->Button2);
  Settle();
  ASSERT_EQ(Model().Runs().size(), 3u);
  EXPECT_EQ(RunLabel(Model().Runs()[2], {QStringLiteral("O"), QStringLiteral("Q")}),
            QStringLiteral("Прогон 3 (эталон Q), скорость 0.7"));
  EXPECT_TRUE(curve->accessibleDescription().contains(
      QStringLiteral("; Прогон 3 (эталон Q), скорость 0.7 — проход 1: ")));

  Click(window->CurveView->ClearButton);
  Settle();
  EXPECT_EQ(window->CurveView->Curve->accessibleDescription(),
            QStringLiteral("прогонов ещё не было"));
  Click(form1->Button11);
  Settle();
  EXPECT_TRUE(curve->accessibleDescription().startsWith(QStringLiteral("Прогон 4, скорость 0.7")))
      << "the session's numbering goes on: " << curve->accessibleDescription().toStdString();
}

TEST(LearningCurveRuns, TheChartShowsTheLastTenRunsOneColourEach) {
  LearningCurve curve;
  std::vector<RunRecord> runs(12);
  for (int i = 0; i < 12; ++i) {
    runs[static_cast<std::size_t>(i)].number = i + 1;
    runs[static_cast<std::size_t>(i)].rate = 0.2;
    runs[static_cast<std::size_t>(i)].passes.push_back(PassRecord{{{1, i}}, 0, 1});
  }
  curve.SetRuns(runs, {QStringLiteral("O")});
  EXPECT_TRUE(curve.accessibleDescription().startsWith(
      QStringLiteral("показаны последние 10 прогонов; Прогон 3, скорость 0.2 — проход 1: "
                     "исправлений 2 (O 2), неверно после прохода 0 из 1")))
      << curve.accessibleDescription().toStdString();
  QSet<QRgb> colours;
  for (int number = 3; number <= 12; ++number) colours.insert(SeriesColour(number - 1).rgb());
  EXPECT_EQ(colours.size(), 10);
}

TEST_F(LearningView, AClosedWindowReadsNothing) {
  Start(3);
  LearningWindow* window = Open();
  ASSERT_NE(window, nullptr);
  window->close();
  Click(form1->Button11);
  Settle();
  EXPECT_EQ(window->CurveView->Curve->accessibleDescription(),
            QStringLiteral("прогонов ещё не было"))
      << "not read while closed";
  ASSERT_EQ(Open(), window);
  EXPECT_TRUE(window->CurveView->Curve->accessibleDescription().startsWith(
      QStringLiteral("Прогон 1, скорость 0.2")))
      << "read when shown again";
}

// ---- One correction at a time -------------------------------------------------------------

TEST_F(LearningView, AStepShowsTargetsOutputsAndTheCellsItChanged) {
  Start(5);
  LearningWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ClickTab(window, 1);
  Click(window->Stepping->StepButton);
  Settle();

  ASSERT_TRUE(Model().LastStep());
  const StepView& step = *Model().LastStep();
  ASSERT_EQ(window->Stepping->StepOutputs->rowCount(), 9);
  int corrected = 0;
  for (int k = 1; k <= 9; ++k) {
    const double t = k == step.character ? 1.0 : 0.0;
    OutputValues net;
    reference::ForwardPass(step.before, step.input, net);
    const double y = net[k] >= 0.0 ? 1.0 : 0.0;
    corrected += t != y;
    EXPECT_EQ(window->Stepping->StepOutputs->item(k - 1, 0)->text(),
              form1->StringGrid3->Cell(k - 1, 0));
    EXPECT_EQ(window->Stepping->StepOutputs->item(k - 1, 1)->text(), Number(t)) << k;
    EXPECT_EQ(window->Stepping->StepOutputs->item(k - 1, 2)->text(), Number(y)) << k;
    EXPECT_EQ(window->Stepping->StepOutputs->item(k - 1, 3)->text(), Number(t - y)) << k;
    EXPECT_EQ(window->Stepping->StepOutputs->item(k - 1, 4)->text(), Number(net[k])) << k;
  }
  EXPECT_GT(corrected, 0);
  EXPECT_TRUE(window->Stepping->StepStatus->text().startsWith(
      QStringLiteral("Прогон 1, проход 1 из 3, эталон «%1»")
          .arg(form1->StringGrid3->Cell(step.character - 1, 0))))
      << window->Stepping->StepStatus->text().toStdString();

  // The main window shows the template and the biases, as after its button.
  EXPECT_EQ(form1->Image1->Picture(), GlyphRaster(Model().LastTraining()->picture));
  const auto biases = BiasTexts(Model());
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(form1->StringGrid4->Cell(k - 1, 1).toStdString(), biases[k - 1]) << k;
  }

  // The maps of an output chosen in the table by keys: the changed cells are
  // marked, and they are the template's ink exactly when t − y is not 0.
  // The table takes the focus from a click on its first cell, as a user
  // gives it; keys then go to whatever has the focus.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::mouseClick(
      window->Stepping->StepOutputs->viewport(), Qt::LeftButton, Qt::NoModifier,
      window->Stepping->StepOutputs->visualItemRect(window->Stepping->StepOutputs->item(0, 0))
          .center());
  ASSERT_EQ(QApplication::focusWidget(), window->Stepping->StepOutputs);
  ASSERT_EQ(window->Stepping->StepOutputs->currentRow(), 0);
  int wrongRow = -1;
  int rightRow = -1;
  for (int k = 1; k <= 9; ++k) {
    (step.turn.target[k] != step.turn.output[k] ? wrongRow : rightRow) = k - 1;
  }
  ASSERT_GE(rightRow, 0);
  for (const int row : {wrongRow, rightRow}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(window->Stepping->StepOutputs->currentRow(), row);
    const int k = row + 1;
    const bool changes = row == wrongRow;
    // Every cell of both maps tells its weight, marked where the step
    // changed it: the template's ink, in the output it corrected.
    for (int j = 1; j <= kInputCount; ++j) {
      const bool marked = changes && step.input[j] != 0;
      ASSERT_EQ(CellTold(window->Stepping->Before, j),
                CellText(j, QStringLiteral("вес до шага"), step.before.Weights[k][j], marked))
          << " row " << row << " wrong " << wrongRow << " right " << rightRow;
      ASSERT_EQ(CellTold(window->Stepping->After, j),
                CellText(j, QStringLiteral("вес после шага"), step.after.Weights[k][j], marked));
    }
  }
  // Hovering a marked cell: its row, column, value after the step, marked.
  int first = 1;
  while (step.input[first] == 0) ++first;
  const int column = (first - 1) % kRasterSize;
  const int row = (first - 1) / kRasterSize;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < wrongRow; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  const QPoint cell = DrawGrid::CellRect(column, row).center();
  EXPECT_EQ(Hover(window->Stepping->After, cell),
            QStringLiteral("Строка %1, столбец %2: вес после шага %3 (изменён шагом)")
                .arg(row + 1)
                .arg(column + 1)
                .arg(Number(step.after.Weights[wrongRow + 1][first])));
  EXPECT_EQ(Hover(window->Stepping->Before, cell),
            QStringLiteral("Строка %1, столбец %2: вес до шага %3 (изменён шагом)")
                .arg(row + 1)
                .arg(column + 1)
                .arg(Number(step.before.Weights[wrongRow + 1][first])));
  int inkCells = 0;
  for (int j = 1; j <= kInputCount; ++j) inkCells += step.input[j] != 0;
  EXPECT_TRUE(
      window->Stepping->StepChange->text().contains(QStringLiteral("%1 клеток").arg(inkCells)));

  // A screen reader reads t, y and t − y from the table's cells.
  QAccessibleInterface* table =
      QAccessible::queryAccessibleInterface(window->Stepping->StepOutputs);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  QAccessibleInterface* error = table->tableInterface()->cellAt(wrongRow, 3);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(QAccessible::Name),
            window->Stepping->StepOutputs->item(wrongRow, 3)->text());
  EXPECT_EQ(table->tableInterface()->columnDescription(3), QStringLiteral("t − y"));
}

TEST_F(LearningView, SteppingThroughTheWholeRunGivesTheRunBitForBit) {
  Start(8);
  // At 0.7, with a redrawn template: the run restarts first, as «Обучение»
  // would.
  ChooseFromList(form1->ComboBox1, 1);
  Click(form1->Button1);
  LearningWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ClickTab(window, 1);

  SharedLesson other(8);
  other.Model().SelectPreset(1);
  other.Model().TrainTemplate(1);
  other.Model().TrainingRun();

  Click(window->Stepping->FinishTemplateButton);
  ASSERT_TRUE(Model().IsStepping());
  Click(window->Stepping->FinishPassButton);
  ASSERT_TRUE(Model().IsStepping());
  EXPECT_EQ(Model().Runs().back().passes.size(), 1u);
  Click(window->Stepping->StepButton);
  Click(window->Stepping->FinishRunButton);
  Settle();
  EXPECT_FALSE(Model().IsStepping());
  EXPECT_TRUE(BitIdentical(Model().Network(), other.Model().Network()));
  ExpectSamePasses(Model().Runs().back().passes, other.Model().Runs().back().passes);
  EXPECT_TRUE(window->Stepping->StepStatus->text().endsWith(
      QStringLiteral("Прогон окончен: сеть отвечает точно на каждый эталон.")));
  // The template field ends on the run's last template, as after «Обучение».
  EXPECT_EQ(form1->Image1->Picture(), other.Model().LastTraining()->picture);
  EXPECT_EQ(form1->Memo2->toPlainText().toStdString(), [&] {
    std::string text;
    for (const auto& line : other.Model().LastTraining()->views.vectorText) {
      text += (text.empty() ? "" : "\n") + line;
    }
    return text;
  }());
  // The main window counts the run's corrections as the run does.
  Click(form1->Button3);
  EXPECT_EQ(form1->Memo1->toPlainText().split('\n').value(1),
            QStringLiteral("Количество итераций: %1").arg(other.Model().Network().IterationCount));
}

// F5 plays the training run at a pace the class can follow: the learning
// window opens on the step, which follows each correction; F6 pauses and
// continues; at full speed the run ends as «Обучение» makes it.
TEST_F(LearningView, APlayedRunIsWatchedPausedAndEndsAsTheRun) {
  Start(8);
  SharedLesson other(8);
  other.Model().TrainingRun();
  int corrections = 0;
  QObject::connect(lesson, &SharedLesson::Changed, [&corrections](LessonChange change) {
    corrections += change == LessonChange::Trained;
  });

  Press(Qt::Key_F5, Qt::NoModifier);
  LearningWindow* window = windows->Learning();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  StepTab* step = window->Stepping;
  EXPECT_EQ(window->Tabs->currentWidget(), step);
  EXPECT_EQ(QApplication::activeWindow(), mainWindow) << "the keys stay with the main window";
  EXPECT_TRUE(lesson->Playing().IsPlaying());
  EXPECT_FALSE(step->PlayButton->isEnabled());
  EXPECT_EQ(step->PlaySpeed->currentText(), QStringLiteral("5 исправлений в секунду"));
  QTRY_VERIFY_WITH_TIMEOUT(corrections >= 3, 20000);
  Settle();
  EXPECT_TRUE(step->StepStatus->text().startsWith(QStringLiteral("Прогон 1, проход 1 из ")))
      << step->StepStatus->text().toStdString();
  EXPECT_EQ(step->PlayStatus->text(), QStringLiteral("Играет прогон 1."));
  EXPECT_EQ(form1->Image1->Picture(), Model().LastTraining()->picture);

  Press(Qt::Key_F6, Qt::NoModifier);
  EXPECT_TRUE(lesson->Playing().IsPaused());
  EXPECT_EQ(step->PauseButton->text(), QStringLiteral("Продолжить"));
  EXPECT_EQ(windows->play.PauseAction->text(), QStringLiteral("Продолжить"));
  EXPECT_EQ(step->PlayStatus->text(), QStringLiteral("Прогон 1 на паузе."));
  const Perceptron paused = Model().Network();
  Settle();
  EXPECT_TRUE(BitIdentical(Model().Network(), paused));
  Press(Qt::Key_F6, Qt::NoModifier);
  EXPECT_FALSE(lesson->Playing().IsPaused());
  EXPECT_EQ(step->PauseButton->text(), QStringLiteral("Пауза"));

  ChooseFromList(step->PlaySpeed, static_cast<int>(kPlaySpeeds.size()) - 1);
  QTRY_VERIFY_WITH_TIMEOUT(!lesson->Playing().IsPlaying(), 20000);
  Settle();
  EXPECT_FALSE(Model().IsStepping());
  EXPECT_TRUE(BitIdentical(Model().Network(), other.Model().Network()));
  ExpectSamePasses(Model().Runs().back().passes, other.Model().Runs().back().passes);
  EXPECT_FALSE(Model().Runs().back().interrupted);
  EXPECT_TRUE(step->PlayButton->isEnabled());
  EXPECT_FALSE(windows->play.StopAction->isEnabled());
  EXPECT_TRUE(step->PlayStatus->text().isEmpty());
  EXPECT_TRUE(windows->play.SpeedActions.back()->isChecked()) << "the menu follows the pace";

  // Shift+F5 stops a played run where it stands; «Играть» plays one anew.
  ChooseFromList(step->PlaySpeed, 0);
  ChooseFromList(form1->ComboBox1, 1);  // fresh weights at the other rate
  Click(step->PlayButton);
  ASSERT_TRUE(lesson->Playing().IsPlaying());
  Press(Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_FALSE(lesson->Playing().IsPlaying());
  EXPECT_FALSE(Model().IsStepping());
  EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(LearningView, AStepWithNothingToCorrectSaysSoUntilTheNextCommand) {
  Start(2026);
  LearningWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // A run at 0.2, then two at 0.7: the network answers every template.
  Click(form1->Button11);
  ChooseFromList(form1->ComboBox1, 1);
  Click(form1->Button11);
  Click(form1->Button11);
  ASSERT_EQ(Model().Runs().back().passes.back().Corrections(), 0);
  ClickTab(window, 1);
  Click(window->Stepping->StepButton);
  Settle();
  EXPECT_FALSE(Model().LastStep());
  EXPECT_TRUE(window->Stepping->StepStatus->text().startsWith(QStringLiteral("Исправлять нечего")))
      << window->Stepping->StepStatus->text().toStdString();
  Click(form1->Button3);
  Settle();
  EXPECT_TRUE(window->Stepping->StepStatus->text().startsWith(QStringLiteral("Исправлять нечего")))
      << "a recognition changes nothing of it";
  Click(form1->Button1);
  Settle();
  EXPECT_TRUE(window->Stepping->StepStatus->text().startsWith(QStringLiteral("«Шаг» выполняет")));
}

enum class Ending { TemplateButton, TrainingRun, Preset, NewTemplateDialog, ChangeTemplateDialog };

class ButtonsEndStepping : public LearningView, public testing::WithParamInterface<Ending> {
 protected:
  void Command(Ending ending) {
    switch (ending) {
      case Ending::TemplateButton:
        Click(form1->Button5);
        break;
      case Ending::TrainingRun:
        Click(form1->Button11);
        break;
      case Ending::Preset:
        ChooseFromList(form1->ComboBox1, 1);
        break;
      case Ending::NewTemplateDialog:
        WithDialog(form1->Button13, form2, [] {});
        break;
      case Ending::ChangeTemplateDialog:
        WithDialog(form1->Button12, form3, [] {});
        break;
    }
  }
};

TEST_P(ButtonsEndStepping, Cleanly) {
  Start(4);
  LearningWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ClickTab(window, 1);
  Click(window->Stepping->StepButton);
  Settle();
  ASSERT_TRUE(Model().IsStepping());
  ASSERT_GT(window->Stepping->StepOutputs->rowCount(), 0);
  Command(GetParam());
  Settle();
  EXPECT_FALSE(Model().IsStepping());
  EXPECT_FALSE(Model().LastStep());
  EXPECT_EQ(window->Stepping->StepOutputs->rowCount(), 0);
  EXPECT_TRUE(window->Stepping->After->TextAt(DrawGrid::CellRect(3, 3).center()).isEmpty());
  EXPECT_TRUE(window->Stepping->Before->TextAt(DrawGrid::CellRect(3, 3).center()).isEmpty())
      << "nothing to tell where nothing is shown";
  EXPECT_TRUE(window->Stepping->StepStatus->text().startsWith(QStringLiteral("«Шаг» выполняет")));
  EXPECT_TRUE(boxes.errors.isEmpty());
  // The next «Шаг» steps through a new run from what the command left, or
  // finds nothing to correct and records nothing.
  const std::size_t runs = Model().Runs().size();
  const int number = Model().Runs().empty() ? 0 : Model().Runs().back().number;
  Click(window->Stepping->StepButton);
  Settle();
  if (Model().NothingToCorrect()) {
    EXPECT_EQ(Model().Runs().size(), runs);
    EXPECT_TRUE(
        window->Stepping->StepStatus->text().startsWith(QStringLiteral("Исправлять нечего")));
  } else {
    ASSERT_FALSE(Model().Runs().empty());
    EXPECT_EQ(Model().Runs().back().number, number + 1);
    EXPECT_TRUE(Model().Runs().back().stepped);
  }
}

std::string EndingName(const testing::TestParamInfo<Ending>& info) {
  constexpr const char* kNames[] = {"TemplateButton", "TrainingRun", "Preset", "NewTemplateDialog",
                                    "ChangeTemplateDialog"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Commands, ButtonsEndStepping,
                         testing::Values(Ending::TemplateButton, Ending::TrainingRun,
                                         Ending::Preset, Ending::NewTemplateDialog,
                                         Ending::ChangeTemplateDialog),
                         EndingName);

// ---- Why this answer -------------------------------------------------------------------------

// Before any recognition the tab says what to press, by the button's own
// caption.
TEST_F(LearningView, WhyNamesTheButtonThatRecognises) {
  Start(3);
  LearningWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ClickTab(window, 2);
  const QString status = window->Why->WhyStatus->text();
  EXPECT_TRUE(status.contains(QStringLiteral("«%1»").arg(form1->Button3->text())))
      << status.toStdString();
}

GlyphRaster Tee() {
  GlyphRaster glyph;
  for (int x = 5; x <= 24; ++x) glyph.SetPixel(x, 4, kBlack);
  for (int y = 5; y <= 25; ++y) glyph.SetPixel(14, y, kBlack);
  return glyph;
}

TEST_F(LearningView, WhyShowsEachPixelsContributionAndTheSum) {
  Start(9);
  Click(form1->Button11);
  DrawRaster(form1->Image2, Tee());
  Click(form1->Button3);
  boxes.messages.clear();
  const Recognition recognition = *Model().LastRecognition();
  const Perceptron network = Model().Network();

  // A click on output 3's bar in the weights window opens the why tab on it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  Settle();
  WeightsWindow* weights = windows->Weights();
  ASSERT_NE(weights, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(weights));
  QTest::mouseClick(weights->Bars, Qt::LeftButton, Qt::NoModifier,
                    weights->Bars->RowRect(2).center());
  Settle();
  LearningWindow* window = windows->Learning();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Tabs->currentIndex(), 2);
  EXPECT_EQ(window->Why->WhyOutput->currentIndex(), 2);

  const auto expectOutput = [&](int k) {
    const NetInputTerms terms = ExplainNetInput(network, recognition.DrawnVector, k);
    for (int j = 1; j <= kInputCount; ++j) {
      ASSERT_EQ(CellTold(window->Why->Contributions, j),
                CellText(j, QStringLiteral("вклад"),
                         recognition.DrawnVector[j] != 0 ? network.Weights[k][j] : 0.0, false));
    }
    const QString sum = window->Why->WhySum->text();
    EXPECT_TRUE(sum.contains(QStringLiteral("Нарисовано пикселей: 41"))) << sum.toStdString();
    EXPECT_TRUE(sum.contains(QStringLiteral("Пиксели с положительным весом (%1): %2")
                                 .arg(terms.positiveCount)
                                 .arg(Number(terms.positive))));
    EXPECT_TRUE(sum.contains(QStringLiteral("Пиксели с отрицательным весом (%1): %2")
                                 .arg(terms.negativeCount)
                                 .arg(Number(terms.negative))));
    EXPECT_TRUE(sum.contains(QStringLiteral("Смещение: %1").arg(Number(network.Biases[k]))));
    EXPECT_TRUE(sum.contains(QStringLiteral(" = %1\n").arg(Number(recognition.DrawnNetInput[k]))));
    EXPECT_TRUE(
        sum.endsWith(recognition.DrawnOutput[k] == 1.0
                         ? QStringLiteral("≥ 0 (порог срабатывания): выход срабатывает.")
                         : QStringLiteral("< 0 (порог срабатывания): выход не срабатывает.")))
        << sum.toStdString();
  };
  expectOutput(3);

  // Another output from the list, by a click as a user chooses it; then a
  // bar clicked in the window's own bars.
  ChooseFromList(window->Why->WhyOutput, 5);
  expectOutput(6);
  QTest::mouseClick(window->Why->WhyBars, Qt::LeftButton, Qt::NoModifier,
                    window->Why->WhyBars->RowRect(0).center());
  EXPECT_EQ(window->Why->WhyOutput->currentIndex(), 0);
  expectOutput(1);

  // A drawn cell tells its contribution, a blank one its zero.
  int first = 1;
  while (recognition.DrawnVector[first] == 0) ++first;
  const QPoint ink = DrawGrid::CellRect((first - 1) % 30, (first - 1) / 30).center();
  EXPECT_EQ(Hover(window->Why->Contributions, ink),
            QStringLiteral("Строка %1, столбец %2: вклад %3")
                .arg((first - 1) / 30 + 1)
                .arg((first - 1) % 30 + 1)
                .arg(Number(network.Weights[1][first])));
  EXPECT_EQ(Hover(window->Why->Contributions, DrawGrid::CellRect(29, 29).center()),
            QStringLiteral("Строка 30, столбец 30: вклад 0"));

  // Training after the recognition: the view keeps the weights it was made
  // with, and says so.
  ChooseFromList(form1->ComboBox1, 1);
  Settle();
  EXPECT_TRUE(
      window->Why->WhyStatus->text().contains(QStringLiteral("Веса изменились после него")));
  expectOutput(1);
}

// ---- What the pointer and a screen reader are told in the weights window ----------------------

TEST_F(LearningView, TheWeightsWindowTellsItsValuesOnHoverAndToScreenReaders) {
  Start(10);
  Click(form1->Button11);
  DrawRaster(form1->Image2, Tee());
  Click(form1->Button3);
  Press(Qt::Key_G, Qt::ControlModifier);
  WeightsWindow* window = windows->Weights();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  Settle();
  const Perceptron& p = Model().Network();
  for (int k = 1; k <= 9; ++k) {
    const auto& column = window->Outputs[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(column.bias->accessibleName(),
              QStringLiteral("Смещение выхода %1: %2")
                  .arg(form1->StringGrid3->Cell(k - 1, 0), Number(p.Biases[k])));
    EXPECT_EQ(Hover(column.map, DrawGrid::CellRect(4, 7).center()),
              QStringLiteral("Строка 8, столбец 5: вес %1")
                  .arg(Number(p.Weights[k][ElementOfPixel(4, 7)])));
  }
  // Each bar is read with its output, net input and whether it fired.
  QAccessibleInterface* bars = QAccessible::queryAccessibleInterface(window->Bars);
  ASSERT_NE(bars, nullptr);
  const Recognition& last = *Model().LastRecognition();
  QStringList read;
  for (int i = 0; i < bars->childCount(); ++i) read << bars->child(i)->text(QAccessible::Name);
  for (int k = 1; k <= 9; ++k) {
    QString expected = QStringLiteral("Выход %1: сетевой вход %2, %3")
                           .arg(form1->StringGrid3->Cell(k - 1, 0), Number(last.DrawnNetInput[k]),
                                last.DrawnNetInput[k] >= 0.0 ? QStringLiteral("срабатывает")
                                                             : QStringLiteral("не срабатывает"));
    if (last.winner == k) expected += QStringLiteral(", победитель");
    EXPECT_TRUE(read.contains(expected)) << expected.toStdString() << "\n"
                                         << read.join('\n').toStdString();
  }
}

}  // namespace
}  // namespace ocr::ui
