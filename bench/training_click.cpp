// The time of a whole training-run click ("Обучение") in the real window,
// from fresh random weights each time (choosing the rate "0.2" re-randomises).
//   training_click <clicks>   (in a directory holding the templates)
// prints one line of milliseconds per click.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <string>

#include "ui/program_windows.h"
#include "ui/start_up.h"

int main(int argc, char** argv) {
  const int clicks = argc > 1 ? std::stoi(argv[1]) : 20;
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();
  ocr::ui::ProgramWindows windows;
  ocr::ui::TForm1& form1 = windows.form1;
  form1.show();
  if (!QTest::qWaitForWindowExposed(&form1)) return 1;
  for (int i = 0; i < clicks; ++i) {
    form1.ComboBox1->activated(0);
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(form1.Button11, Qt::LeftButton);
    QApplication::processEvents();  // the repaint the run asked for
    std::printf("%.3f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return 0;
}
