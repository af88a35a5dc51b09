// Takes the README's screenshot of the main window: a training run, then a
// character drawn with the mouse and recognised. Run by tools/screenshot.sh
// in a real X server; the working directory must hold the templates.
//   window_screenshot <output.png>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <iostream>

#include "ui/program_windows.h"

namespace {

// A stroke through field positions, as a hand moves the mouse.
void Stroke(QWidget* field, std::initializer_list<QPoint> points) {
  auto it = points.begin();
  QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, *it);
  QPoint last = *it;
  for (++it; it != points.end(); ++it) {
    const QPoint to = *it;
    const int steps = std::max(std::abs(to.x() - last.x()), std::abs(to.y() - last.y())) / 3 + 1;
    for (int s = 1; s <= steps; ++s) {
      QTest::mouseMove(field, last + (to - last) * s / steps);
    }
    last = to;
  }
  QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, last);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: window_screenshot <output.png>\n";
    return 2;
  }
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();
  ocr::ui::ProgramWindows windows(ocr::WeightRandom(2026));
  ocr::ui::TForm1& form1 = windows.form1;
  form1.show();
  if (!QTest::qWaitForWindowExposed(&form1)) return 1;

  QTest::mouseClick(form1.Button11, Qt::LeftButton);
  form1.SpinEdit1->setValue(2);
  // An L, the way a user draws it: down, then right.
  Stroke(form1.Image2, {{60, 40}, {60, 140}, {130, 140}});
  QTest::mouseClick(form1.Button3, Qt::LeftButton);
  QTest::qWait(300);

  const QPixmap shot = form1.screen()->grabWindow(form1.winId());
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) return 1;
  std::cout << form1.Memo1->toPlainText().toStdString() << '\n';
  return 0;
}
