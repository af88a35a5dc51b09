// What a user feels while drawing: the time from a mouse move in the input
// field to the field and its pixel map repainted, for every move of a stroke
// across the field with the pen down.
//   drawing_latency <moves> [<copies>]
//                               (in a real X server; the working directory
//                                holds the templates)
// prints one time in milliseconds a move. With <copies>, the examples window
// learns from that many noisy copies of each template all the while (1112:
// 10,008 examples), and a move whose repaint came after the run ended makes
// the figure void (status 2).
//   drawing_latency --stalls <copies> <passes>
// clicks «Обучить на примерах» on that many noisy copies of each template
// for that many passes and prints the time the click took (the examples
// made and the run begun), then, one a line, how long each turn of the
// event loop kept the window from answering until the results were shown:
// the longest a pen stroke could wait.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "paint_counter.h"
#include "ui/common/start_up.h"
#include "ui/program_windows.h"
#include "ui/windows/examples_window.h"

namespace {

// The examples window's run from the click to its results, measured by a
// heartbeat timer: the gap between two beats is the time the loop spent on
// what came between them.
int Stalls(ocr::ui::ProgramWindows& windows, int copies, int passes) {
  windows.ShowExamples();
  ocr::ui::ExamplesWindow* examples = windows.Examples();
  if (examples == nullptr || !QTest::qWaitForWindowExposed(examples)) return 1;
  examples->UseMine->setChecked(false);
  examples->Copies->setValue(copies);
  examples->Passes->setValue(passes);
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(examples->TrainButton, Qt::LeftButton);
  std::printf("%.4f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
  std::vector<double> gaps;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(1);
  qint64 last = clock.nsecsElapsed();
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    gaps.push_back(static_cast<double>(now - last) / 1e6);
    last = now;
  });
  heartbeat.start();
  while (!examples->TrainButton->isEnabled()) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QApplication::processEvents();
  heartbeat.stop();
  for (const double gap : gaps) std::printf("%.4f\n", gap);
  return windows.lesson.Model().Runs().empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--stalls") == 0) {
    QApplication application(argc, argv);
    ocr::ui::SetUpApplication();
    ocr::ui::ProgramWindows windows(1);
    windows.form1.window()->show();
    if (!QTest::qWaitForWindowExposed(&windows.form1)) return 1;
    return Stalls(windows, std::stoi(argv[2]), std::stoi(argv[3]));
  }
  const int moves = argc > 1 ? std::stoi(argv[1]) : 200;
  const int copies = argc > 2 ? std::stoi(argv[2]) : 0;
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();
  ocr::ui::ProgramWindows windows(1);
  ocr::ui::TForm1& form1 = windows.form1;
  form1.window()->show();
  if (!QTest::qWaitForWindowExposed(&form1)) return 1;
  QTest::qWait(200);

  ocr::ui::ExamplesWindow* examples = nullptr;
  if (copies > 0) {
    windows.ShowExamples();
    examples = windows.Examples();
    if (examples == nullptr || !QTest::qWaitForWindowExposed(examples)) return 1;
    examples->UseMine->setChecked(false);
    examples->Copies->setValue(copies);
    examples->Passes->setValue(1000);
    QTest::mouseClick(examples->TrainButton, Qt::LeftButton);
    form1.window()->activateWindow();
    QTest::qWait(200);
  }

  PaintCounter field, map;
  form1.Image2->installEventFilter(&field);
  form1.DrawGrid2->installEventFilter(&map);
  QTest::mousePress(form1.Image2, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  for (int i = 0; i < moves; ++i) {
    // A zigzag over the whole field, every move onto a pixel not yet inked
    // while the stroke lasts.
    const int row = (i / 30) % 30;
    const int column = (i / 30) % 2 == 0 ? i % 30 : 29 - i % 30;
    const QPoint at(column * 185 / 30 + 3, row * 185 / 30 + 3);
    const int fieldBefore = field.paints;
    const int mapBefore = map.paints;
    QElapsedTimer timer;
    timer.start();
    QTest::mouseMove(form1.Image2, at);
    while (field.paints == fieldBefore || map.paints == mapBefore) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (timer.elapsed() > 2000) return 1;  // never repainted: no figure at all
    }
    std::printf("%.4f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  QTest::mouseRelease(form1.Image2, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  if (examples != nullptr && !windows.lesson.Model().IsLearningFromExamples()) return 2;
  return 0;
}
