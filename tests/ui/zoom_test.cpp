// The projector scale at once: every window drawn larger in device pixels,
// nothing laid out anew in the program's own, the pen on the same cells, and
// every window still seen whole on its screen. CTest runs these again on a
// 1024 × 768 screen.

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ui/common/scale_setting.h"
#include "ui/windows/examples_window.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/noise_window.h"
#include "ui/windows/weights_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using testing_support::ProgramTest;

class Zoomed : public ProgramTest {
 protected:
  // Ctrl and a key to whatever has the focus in the active window.
  static void PressIn(QWidget* window, Qt::Key key) {
    window->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window, 5000);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : window, key, Qt::ControlModifier);
    Settle();
  }

  // To a scale as a user goes there: Ctrl+0, then Ctrl++ step by step, the
  // keys to the main window's focused widget.
  void ZoomTo(int percent) {
    Press(Qt::Key_0, Qt::ControlModifier);
    for (int step = 0; step < 4 && Zoom::Instance().Scale() < percent; ++step) {
      Press(Qt::Key_Plus, Qt::ControlModifier);
    }
    ASSERT_EQ(Zoom::Instance().Scale(), percent);
  }

  // Every widget's place in its window (scroll bars and viewports
  // included), in the program's pixels.
  static std::vector<std::pair<std::string, QRect>> Places(QWidget* window) {
    std::vector<std::pair<std::string, QRect>> places;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
      if (widget->window() != window->window() || !widget->isVisibleTo(window)) continue;
      const QWidget* named = widget;
      while (named->accessibleName().isEmpty() && named->parentWidget() != window) {
        named = named->parentWidget();
      }
      places.emplace_back(
          named->accessibleName().toStdString() + " " + widget->metaObject()->className(),
          QRect(widget->mapTo(window, QPoint()), widget->size()));
    }
    return places;
  }

  static void ExpectSamePlaces(const std::vector<std::pair<std::string, QRect>>& was,
                               const std::vector<std::pair<std::string, QRect>>& is) {
    int told = 0;
    for (const auto& place : is) {
      if (std::find(was.begin(), was.end(), place) == was.end() && told++ < 5) {
        const QRect b = place.second;
        ADD_FAILURE() << place.first << " now at " << b.x() << ", " << b.y() << ", " << b.width()
                      << " x " << b.height();
      }
    }
    ASSERT_EQ(was.size(), is.size());
    for (std::size_t i = 0; i < was.size() && told < 5; ++i) {
      if (was[i] == is[i]) continue;
      ++told;
      const QRect a = was[i].second;
      const QRect b = is[i].second;
      ADD_FAILURE() << is[i].first << " was " << a.x() << ", " << a.y() << ", " << a.width()
                    << " x " << a.height() << "; is " << b.x() << ", " << b.y() << ", " << b.width()
                    << " x " << b.height();
    }
  }

  static void ExpectSeenWhole(QWidget* window) {
    const QRect room = window->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(window->frameGeometry()))
        << window->windowTitle().toStdString() << " at " << Zoom::Instance().Scale() << " %: frame "
        << window->frameGeometry().width() << " x " << window->frameGeometry().height() << " at "
        << window->frameGeometry().x() << ", " << window->frameGeometry().y() << " on "
        << room.width() << " x " << room.height();
  }

  // Each corner of a control of the client area can be scrolled into view.
  void ExpectReachable(QWidget* control) {
    QApplication::processEvents();  // the scroll bars' ranges after a new size
    const QWidget* viewport = mainWindow->ClientView->viewport();
    const QRect place(control->mapTo(form1, QPoint()), control->size());
    for (const QPoint corner : {place.topLeft(), place.bottomRight()}) {
      // (A margin of 0 leaves the point just past the edge.)
      mainWindow->ClientView->ensureVisible(corner.x(), corner.y(), 1, 1);
      EXPECT_TRUE(viewport->rect().contains(form1->mapTo(viewport, corner)))
          << control->metaObject()->className() << " at " << Zoom::Instance().Scale() << " %";
    }
  }
};

// The screen is the one CTest asked for.
TEST_F(Zoomed, RunsOnTheScreenItWasGiven) {
  Start();
  const QRect screen = mainWindow->screen()->geometry();
  if (qEnvironmentVariable("QT_QPA_PLATFORM").contains("1024x768")) {
    EXPECT_EQ(screen.size(), QSize(1024, 768));
  } else {
    EXPECT_GT(screen.width(), 0);
  }
}

// Ctrl++, Ctrl+= (the same key without Shift), Ctrl+− and Ctrl+0, from the
// main window or from any other, scale every window at once; the controls
// keep their places and sizes in the program's pixels.
TEST_F(Zoomed, KeysScaleEveryWindowAtOnceAndLeaveTheLayoutAsItIs) {
  Start();
  Press(Qt::Key_G, Qt::ControlModifier);
  WeightsWindow* weights = windows->Weights();
  ASSERT_NE(weights, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(weights));
  const auto client = Places(form1);
  const QSize weightsSize = weights->size();

  struct Case {
    QWidget* window;
    Qt::Key key;
    int scale;
  };
  const Case cases[] = {
      {mainWindow, Qt::Key_Plus, 125},  {mainWindow, Qt::Key_Equal, 150},
      {weights, Qt::Key_Plus, 175},     {mainWindow, Qt::Key_Plus, 200},
      {mainWindow, Qt::Key_Plus, 200},  {weights, Qt::Key_Minus, 175},
      {mainWindow, Qt::Key_Minus, 150}, {weights, Qt::Key_0, 100},
      {mainWindow, Qt::Key_Minus, 100}, {mainWindow, Qt::Key_Plus, 125},
  };
  for (const Case& step : cases) {
    PressIn(step.window, step.key);
    const qreal ratio = step.scale / 100.0;
    SCOPED_TRACE(step.scale);
    EXPECT_EQ(Zoom::Instance().Scale(), step.scale);
    EXPECT_DOUBLE_EQ(mainWindow->devicePixelRatioF(), ratio);
    EXPECT_DOUBLE_EQ(weights->devicePixelRatioF(), ratio);
    EXPECT_EQ(form1->size(), QSize(797, 597));
    ExpectSamePlaces(client, Places(form1));
    // Drawn in device pixels at the scale, not stretched from 100 %.
    EXPECT_EQ(form1->grab().size(), QSize(qRound(797 * ratio), qRound(597 * ratio)));
    EXPECT_EQ(weights->size(), weightsSize.boundedTo(weights->size()));
    for (std::size_t i = 0; i < kScales.size(); ++i) {
      EXPECT_EQ(mainWindow->ScaleActions[i]->isChecked(), kScales[i] == step.scale);
    }
    EXPECT_EQ(mainWindow->ZoomInAction->isEnabled(), step.scale != 200);
    EXPECT_EQ(mainWindow->ZoomOutAction->isEnabled(), step.scale != 100);
    ExpectSeenWhole(mainWindow);
    ExpectSeenWhole(weights);
  }
  EXPECT_EQ(SavedScale(), 125) << "the last choice is kept for the next start";
}

// The pen draws the same raster cells at 100 % and at 200 %, and the field
// shows them in solid black and white at either.
TEST_F(Zoomed, ThePenDrawsTheSameCellsAtEveryScale) {
  Start();
  form1->SpinEdit1->setValue(1);
  GlyphRaster picture;
  for (int i = 0; i < kRasterSize; ++i) {
    picture.SetPixel(i, i, kBlack);
    picture.SetPixel(kRasterSize - 1 - i, i, kBlack);
    picture.SetPixel(i, 4, kBlack);
  }
  for (const int scale : {100, 200, 150}) {
    SCOPED_TRACE(scale);
    ZoomTo(scale);
    Click(form1->Button28);
    DrawRaster(form1->Image2, picture);
    EXPECT_EQ(form1->Image2->Picture(), picture);
    const QImage shot = form1->Image2->grab().toImage();
    EXPECT_EQ(shot.width(), qRound(185 * scale / 100.0));
    int black = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
        ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << "smoothed at " << x << ", " << y;
        black += c == 0;
      }
    }
    EXPECT_GT(black, 0);
  }
}

// At every scale the main window lies whole in its screen's free area: where
// the screen has room, it is the whole client area under the menus as it
// always was; where not, it scrolls to every control.
TEST_F(Zoomed, TheMainWindowIsSeenWholeAtEveryScale) {
  Start();
  for (const int scale : kScales) {
    SCOPED_TRACE(scale);
    ZoomTo(scale);
    Settle();
    ExpectSeenWhole(mainWindow);
    const QSize full(797, 597 + mainWindow->menuBar()->height());
    const QSize room = mainWindow->screen()->availableGeometry().size();
    if (room.width() >= full.width() + 10 && room.height() >= full.height() + 40) {
      EXPECT_EQ(mainWindow->size(), full);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{form1->Image1, form1->Button14,
                                                            form1->ComboBox1, form1->Panel1}) {
      ExpectReachable(control);
    }
  }
}

// The lesson's windows and the dialogs are seen whole at the largest scale
// too, opened before it or after.
TEST_F(Zoomed, EveryWindowIsSeenWholeAtTheLargestScale) {
  Start();
  Press(Qt::Key_G, Qt::ControlModifier);
  Press(Qt::Key_L, Qt::ControlModifier);
  ZoomTo(200);
  Press(Qt::Key_N, Qt::ControlModifier);
  Press(Qt::Key_E, Qt::ControlModifier);
  for (QWidget* window :
       std::initializer_list<QWidget*>{mainWindow, windows->Weights(), windows->Learning(),
                                       windows->Noise(), windows->Examples()}) {
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_DOUBLE_EQ(window->devicePixelRatioF(), 2.0);
    ExpectSeenWhole(window);
  }
  WithDialog(form1->Button13, form2, [&] {
    EXPECT_DOUBLE_EQ(form2->devicePixelRatioF(), 2.0);
    ExpectSeenWhole(form2);
    form2->close();
  });
}

// A lesson window scrolls only where its screen is too small for it: on a
// desktop's screen at 100 % the noise test, run and with its failed copies
// listed, shows all of itself without a scroll bar of its own; at 200 % on a
// small screen it lies whole in the screen and scrolls.
TEST_F(Zoomed, ALessonWindowScrollsOnlyWhereItsScreenIsTooSmall) {
  Start();
  Press(Qt::Key_N, Qt::ControlModifier);
  NoiseWindow* noise = windows->Noise();
  ASSERT_NE(noise, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(noise));
  Click(noise->RunButton);
  Click(noise->FailedButton);
  Settle();
  QScrollArea* view = nullptr;
  for (QScrollArea* area : noise->findChildren<QScrollArea*>()) {
    if (area->accessibleName() == noise->windowTitle()) view = area;
  }
  ASSERT_NE(view, nullptr);
  const QSize room = noise->screen()->availableGeometry().size();
  if (room.width() >= 1000 && room.height() >= 800) {
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
  }
  ZoomTo(200);
  Settle();
  ExpectSeenWhole(noise);
  if (noise->screen()->availableGeometry().height() < 450) {  // 1024 x 768 at 200 %
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
  }
}

}  // namespace
}  // namespace ocr::ui
