// «Проверка шумом»: the chart of the noise test and the copies that failed,
// driven as a user drives the window.

#include "ui/windows/noise_window.h"

#include <QHelpEvent>
#include <QTabBar>
#include <QToolTip>

#include "../engine/reference_rule.h"
#include "ui/windows/learning_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using testing_support::ProgramTest;

class Noise : public ProgramTest {
 protected:
  NoiseWindow* Open() {
    Press(Qt::Key_N, Qt::ControlModifier);
    NoiseWindow* window = windows->Noise();
    EXPECT_NE(window, nullptr);
    if (window != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    return window;
  }
};

TEST_F(Noise, TheChartShowsTheSeededTestAndTheFailedCopiesOfALevel) {
  Start(6);
  Click(form1->Button11);
  const Perceptron before = lesson->Model().Network();
  NoiseWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Проверка шумом"));

  // The seed typed into its box, then «Проверить».
  QTest::mouseClick(window->Seed, Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "7");
  Click(window->RunButton);
  ASSERT_TRUE(window->Chart->Result().has_value());
  const NoiseTestResult expected = lesson->Model().NoiseTest(7);
  EXPECT_EQ(window->Chart->Result()->seed, 7u);
  EXPECT_EQ(window->Chart->Result()->recognised, expected.recognised);
  EXPECT_TRUE(reference::BitIdentical(lesson->Model().Network(), before));

  // Every point tells its values, on hover and to a screen reader.
  const QPoint point = window->Chart->PointOf(2, 5);
  const QString text = window->Chart->TextAt(point);
  EXPECT_TRUE(
      text.split('\n').contains(QStringLiteral("Шум 10 % (90 пикселей), 5: узнано %1 из 20 (%2 %)")
                                    .arg(expected.recognised[2][4])
                                    .arg(std::lround(100.0 * expected.recognised[2][4] / 20))))
      << text.toStdString();
  QHelpEvent hover(QEvent::ToolTip, point, window->Chart->mapToGlobal(point));
  QApplication::sendEvent(window->Chart, &hover);
  EXPECT_EQ(QToolTip::text(), text);
  EXPECT_TRUE(window->Chart->TextAt(QPoint(1, 1)).isEmpty());
  EXPECT_TRUE(window->Chart->accessibleDescription().startsWith(
      QStringLiteral("Шум 0 %: всего 100 %, O 100 %, Q 100 %")))
      << window->Chart->accessibleDescription().toStdString();

  // The level chosen from its list by keys, then the failed copies.
  window->Level->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 4; ++i) QTest::keyClick(window->Level, Qt::Key_Down);
  EXPECT_EQ(window->Level->currentText(), QStringLiteral("20 %"));
  Click(window->FailedButton);
  const auto failed = lesson->Model().NoiseFailures(7, 20);
  ASSERT_EQ(window->Failed->count(), static_cast<int>(failed.size()));
  ASSERT_GT(failed.size(), 0u);
  const QString as =
      failed[0].recognisedAs
          ? QString::fromStdString(lesson->Model().TemplateName(*failed[0].recognisedAs))
          : QStringLiteral("нет");
  EXPECT_EQ(
      window->Failed->item(0)->text(),
      QString::fromStdString(lesson->Model().TemplateName(failed[0].templateIndex)) + " → " + as);
  EXPECT_TRUE(reference::BitIdentical(lesson->Model().Network(), before));

  // Another training makes the chart stale: it empties until checked again.
  Click(form1->Button1);
  EXPECT_FALSE(window->Chart->Result().has_value());
  EXPECT_EQ(window->Failed->count(), 0);
}

// Beside the network's test, the same start weights trained under another
// preparation, chosen by keys: its line over all, dashed, told on hover;
// under the network's own preparation it is the network's line.
TEST_F(Noise, ShowsAnotherPreparationBesideTheNetworks) {
  Start(8);
  Click(form1->Button11);  // «Обучение», from the start weights
  const Perceptron before = lesson->Model().Network();
  NoiseWindow* window = Open();
  ASSERT_NE(window, nullptr);
  window->Beside->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 3; ++i) QTest::keyClick(window->Beside, Qt::Key_Down);
  ASSERT_EQ(window->Beside->currentText(), QStringLiteral("рамка по центру"));
  Click(window->RunButton);
  ASSERT_TRUE(window->Chart->Beside().has_value());
  const NoiseTestResult frame = lesson->Model().NoiseTestUnder(Preparation::Frame, 1);
  EXPECT_EQ(window->Chart->Beside()->recognised, frame.recognised);
  EXPECT_TRUE(reference::BitIdentical(lesson->Model().Network(), before));
  const QString text = window->Chart->TextAt(window->Chart->BesidePointOf(3));
  EXPECT_TRUE(text.contains(QStringLiteral("Шум 15 %, всего, «рамка по центру»: узнано %1 из %2")
                                .arg(frame.Total(3))
                                .arg(frame.samples * 9)))
      << text.toStdString();

  // The network's own preparation beside it: the same training, the same line.
  QTest::keyClick(window->Beside, Qt::Key_Up);
  QTest::keyClick(window->Beside, Qt::Key_Up);
  ASSERT_EQ(window->Beside->currentText(), QStringLiteral("как задано"));
  Click(window->RunButton);
  ASSERT_TRUE(window->Chart->Beside().has_value());
  EXPECT_EQ(window->Chart->Beside()->recognised, window->Chart->Result()->recognised);
  // «—»: nothing beside.
  QTest::keyClick(window->Beside, Qt::Key_Up);
  Click(window->RunButton);
  EXPECT_FALSE(window->Chart->Beside().has_value());
}

// The fine levels, chosen by keys, look from 0 % to 10 % in steps of 1 %:
// the chart, its axis and the failed copies' levels follow them.
TEST_F(Noise, FineLevelsLookWhereTheCopiesStartToFail) {
  Start(9);
  Click(form1->Button11);
  NoiseWindow* window = Open();
  ASSERT_NE(window, nullptr);
  window->Levels->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window->Levels, Qt::Key_Down);
  ASSERT_EQ(window->Levels->currentText(), QStringLiteral("0–10 % через 1 %"));
  Click(window->RunButton);
  ASSERT_TRUE(window->Chart->Result().has_value());
  const NoiseTestResult fine = lesson->Model().NoiseTest(1, kNoiseSamples, kFineNoiseLevels);
  EXPECT_EQ(window->Chart->Result()->percents,
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(window->Chart->Result()->recognised, fine.recognised);
  // 3 % lies three tenths along the axis.
  const QPoint zero = window->Chart->PointOf(0, 0);
  const QPoint top = window->Chart->PointOf(10, 0);
  EXPECT_NEAR(window->Chart->PointOf(3, 0).x(), zero.x() + (top.x() - zero.x()) * 0.3, 1.0);
  EXPECT_TRUE(window->Chart->TextAt(window->Chart->PointOf(3, 0))
                  .contains(QStringLiteral("Шум 3 % (27 пикселей), всего")));
  ASSERT_EQ(window->Level->count(), 11);
  window->Level->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 3; ++i) QTest::keyClick(window->Level, Qt::Key_Down);
  EXPECT_EQ(window->Level->currentText(), QStringLiteral("3 %"));
  Click(window->FailedButton);
  EXPECT_EQ(window->Failed->count(), static_cast<int>(lesson->Model().NoiseFailures(1, 3).size()));
}

// The window says what the test does (pixels flipped, black for white),
// says when the network stands in the middle of a run stepped through, and
// closes with the main window.
TEST_F(Noise, SaysWhatItTestsOnWhichNetworkAndClosesWithTheMainWindow) {
  Start(6);
  NoiseWindow* window = Open();
  ASSERT_NE(window, nullptr);
  QStringList texts;
  for (const QLabel* label : window->findChildren<QLabel*>()) texts << label->text();
  const QString all = texts.join(QChar('\n'));
  EXPECT_TRUE(all.contains(QStringLiteral("заменены на противоположные (чёрный ↔ белый)")))
      << all.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("переставлен")));
  EXPECT_FALSE(window->Status->isVisible());

  // «Шаг» in the learning window leaves the network mid-run.
  Press(Qt::Key_L, Qt::ControlModifier);
  LearningWindow* learning = windows->Learning();
  ASSERT_NE(learning, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(learning));
  QTabBar* bar = learning->Tabs->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
  Click(learning->Stepping->StepButton);
  ASSERT_TRUE(lesson->Model().IsStepping());
  QTRY_VERIFY(window->Status->isVisible());
  EXPECT_TRUE(window->Status->text().contains(QStringLiteral("пошагового прогона")));
  Click(form1->Button11);
  QTRY_VERIFY(!window->Status->isVisible());

  mainWindow->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(learning->isVisible());
}

}  // namespace
}  // namespace ocr::ui
