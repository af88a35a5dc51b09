// The time of a whole training-run click ("Обучение") in the real window,
// from fresh random weights each time (choosing the rate "0.2" re-randomises),
// with the repaints the click asked for: click by click with the other
// windows closed, with the weights window open, and with the learning window
// open on its learning curve, so that all see the same moments of the machine.
//   training_click <rounds>   (in a directory holding the templates)
// prints one line per round: "<ms closed> <ms weights open> <ms learning open>".

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <string>

#include "ui/common/start_up.h"
#include "ui/program_windows.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/weights_window.h"

namespace {

double Click(ocr::ui::TForm1& form1) {
  form1.ComboBox1->activated(0);
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  QTest::mouseClick(form1.Button11, Qt::LeftButton);
  // The repaints the run asked for, and the weights window's reading of the
  // state, which waits for the run to end.
  QApplication::processEvents();
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::stoi(argv[1]) : 20;
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();
  ocr::ui::ProgramWindows windows;
  ocr::ui::TForm1& form1 = windows.form1;
  form1.window()->show();
  if (!QTest::qWaitForWindowExposed(&form1)) return 1;
  windows.ShowWeights();
  if (!QTest::qWaitForWindowExposed(windows.Weights())) return 1;
  windows.ShowLearning();
  if (!QTest::qWaitForWindowExposed(windows.Learning())) return 1;
  for (int i = 0; i < rounds; ++i) {
    windows.Weights()->hide();
    windows.Learning()->hide();
    QApplication::processEvents();
    const double closed = Click(form1);
    windows.Weights()->show();
    QApplication::processEvents();
    const double open = Click(form1);
    windows.Weights()->hide();
    windows.Learning()->show();
    QApplication::processEvents();
    const double learning = Click(form1);
    // The chart keeps every run of the benchmark: it only grows harder to draw.
    std::printf("%.3f %.3f %.3f\n", closed, open, learning);
  }
  return 0;
}
