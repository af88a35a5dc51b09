// The projector scale: the time from Ctrl++ to the main window repainted at
// the new scale, for the steps that end at 150 % and at 200 %.
//   zoom_repaint <rounds>       (in a real X server; the working directory
//                                holds the templates)
// prints one round a line: the milliseconds to 150 %, the milliseconds to
// 200 %, and 1 when the main window, frame and all, then lay in its screen's
// free area at both (else 0).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "paint_counter.h"
#include "ui/common/start_up.h"
#include "ui/common/zoom.h"
#include "ui/program_windows.h"

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  QTest::qWait(30);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: zoom_repaint <rounds>\n");
    return 2;
  }
  // The scale chosen here is kept in a settings file of the run's own.
  qputenv("XDG_CONFIG_HOME", QDir::current().filePath(QStringLiteral("config")).toUtf8());
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();
  ocr::ui::ProgramWindows windows(1);
  QWidget& program = windows.window;
  program.show();
  if (!QTest::qWaitForWindowExposed(&program)) return 1;
  program.activateWindow();
  Settle();
  PaintCounter counter;
  windows.form1.installEventFilter(&counter);
  ocr::ui::Zoom& zoom = ocr::ui::Zoom::Instance();

  for (int round = 0; round < rounds; ++round) {
    double times[2] = {};
    bool whole = true;
    for (int i = 0; i < 2; ++i) {
      const int target = i == 0 ? 150 : 200;
      zoom.Apply(target - 25);
      Settle();
      counter.paints = 0;
      QElapsedTimer clock;
      clock.start();
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus != nullptr ? focus : &program, Qt::Key_Plus, Qt::ControlModifier);
      while (counter.paints == 0 && clock.elapsed() < 5000) QApplication::processEvents();
      times[i] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      if (counter.paints == 0 || zoom.Scale() != target) return 1;
      Settle();
      whole = whole && program.screen()->availableGeometry().contains(program.frameGeometry());
    }
    std::printf("%.3f %.3f %d\n", times[0], times[1], whole ? 1 : 0);
    zoom.Apply(100);
    Settle();
  }
  return 0;
}
