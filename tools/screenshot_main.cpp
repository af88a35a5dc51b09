// Takes the README's screenshots of the main window: a training run, then a
// character drawn with the mouse and recognised; and, when a second file is
// named, the same window with the context menu of a vector text open, in
// Russian like the rest. Run by tools/screenshot.sh in a real X server; the
// working directory must hold the templates.
//   window_screenshot <output.png> [<context-menu.png>]

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <iostream>
#include <vector>

#include "lesson/lesson_texts.h"
#include "ui/common/message_boxes.h"
#include "ui/common/start_up.h"
#include "ui/main_window.h"
#include "ui/program_windows.h"
#include "ui/windows/examples_window.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/noise_window.h"
#include "ui/windows/weights_window.h"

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

// A box would wait for a click that never comes: the texts go to standard
// error instead, and the screenshots count as failed.
struct ReportingBoxes : ocr::ui::MessageBoxes {
  bool shown = false;
  void Message(QWidget*, const QString& text) override { Report(text); }
  void Error(QWidget*, const QString& text) override { Report(text); }
  bool Ask(QWidget*, const QString& text) override {
    Report(text);
    return false;
  }
  QString SaveFileName(QWidget*, const QString& title, ocr::ui::FileKind, const QString&) override {
    Report(title);
    return {};
  }
  QString OpenFileName(QWidget*, const QString& title, ocr::ui::FileKind) override {
    Report(title);
    return {};
  }
  QString FolderName(QWidget*, const QString& title) override {
    Report(title);
    return {};
  }
  bool Print(QWidget*, QPrinter&) override {
    Report(QStringLiteral("Печать"));
    return false;
  }
  void Report(const QString& text) {
    shown = true;
    std::cerr << "window_screenshot: a box would show: " << text.toStdString() << '\n';
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 16) {
    std::cerr << "usage: window_screenshot <output.png> [<context-menu.png> [<weights.png> "
                 "[<noise.png> [<curve.png> <step.png> <why.png> [<file-menu.png> "
                 "<manual.png> [<examples.png> <examples-curve.png> [<comparison.png> "
                 "<preparations.png> [<played-run.png> [<zoomed.png>]]]]]]]]]\n";
    return 2;
  }
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();
  ReportingBoxes boxes;
  ocr::ui::SetBoxes(&boxes);
  ocr::ui::ProgramWindows windows(2026);
  ocr::ui::TForm1& form1 = windows.form1;
  QWidget& program = windows.window;
  program.show();
  if (!QTest::qWaitForWindowExposed(&program)) return 1;

  QTest::mouseClick(form1.Button11, Qt::LeftButton);
  form1.SpinEdit1->setValue(2);
  // An L, the way a user draws it: down, then right.
  Stroke(form1.Image2, {{60, 40}, {60, 127}, {130, 127}});
  QTest::mouseClick(form1.Button3, Qt::LeftButton);
  QTest::qWait(300);

  const QPixmap shot = program.screen()->grabWindow(program.winId());
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) return 1;
  std::cout << form1.Memo1->toPlainText().toStdString() << '\n';
  if (boxes.shown) return 1;
  if (argc >= 3) {
    bool saved = false;
    QTimer::singleShot(500, [&] {
      const QRect frame = program.frameGeometry();
      const QPixmap screen = program.screen()->grabWindow(0);
      saved = screen.copy(frame).save(QString::fromLocal8Bit(argv[2]));
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    const QPoint at(60, 60);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form1.Memo3->viewport()->mapToGlobal(at));
    QApplication::sendEvent(form1.Memo3->viewport(), &event);
    QTest::qWait(800);  // the menu pops up without a loop of its own
    if (!saved) return 1;
  }
  if (argc >= 4) {
    // The weights window after the run and the recognition, opened with its
    // shortcut as a user would.
    program.activateWindow();
    QTest::qWait(200);
    QTest::keyClick(&form1, Qt::Key_G, Qt::ControlModifier);
    QWidget* weights = windows.Weights();
    if (weights == nullptr || !QTest::qWaitForWindowExposed(weights)) return 1;
    QTest::qWait(500);
    const QPixmap window = weights->screen()->grabWindow(0).copy(weights->frameGeometry());
    if (window.isNull() || !window.save(QString::fromLocal8Bit(argv[3]))) return 1;
    weights->close();
  }
  if (argc >= 5) {
    // The noise test of the trained network, seed 1, and the copies that
    // failed at 10 %.
    program.activateWindow();
    QTest::qWait(200);
    QTest::keyClick(&form1, Qt::Key_N, Qt::ControlModifier);
    ocr::ui::NoiseWindow* noise = windows.Noise();
    if (noise == nullptr || !QTest::qWaitForWindowExposed(noise)) return 1;
    QTest::mouseClick(noise->RunButton, Qt::LeftButton);
    noise->Level->setCurrentIndex(2);
    QTest::mouseClick(noise->FailedButton, Qt::LeftButton);
    QTest::qWait(500);
    const QPixmap window = noise->screen()->grabWindow(0).copy(noise->frameGeometry());
    if (window.isNull() || !window.save(QString::fromLocal8Bit(argv[4]))) return 1;
    noise->close();
  }
  if (argc >= 8) {
    // The learning window: a second run at 0.7 beside the first at 0.2.
    program.activateWindow();
    QTest::qWait(200);
    QTest::keyClick(&form1, Qt::Key_L, Qt::ControlModifier);
    ocr::ui::LearningWindow* learning = windows.Learning();
    if (learning == nullptr || !QTest::qWaitForWindowExposed(learning)) return 1;
    form1.ComboBox1->activated(1);
    QTest::mouseClick(form1.Button11, Qt::LeftButton);
    const auto grab = [&](const char* file) {
      QTest::qWait(500);
      const QPixmap window = learning->screen()->grabWindow(0).copy(learning->frameGeometry());
      return !window.isNull() && window.save(QString::fromLocal8Bit(file));
    };
    if (!grab(argv[5])) return 1;
    // From fresh weights at 0.2: the first template done, then a step into
    // the next.
    form1.ComboBox1->activated(0);
    learning->Tabs->setCurrentIndex(1);
    QTest::mouseClick(learning->Stepping->FinishTemplateButton, Qt::LeftButton);
    QTest::mouseClick(learning->Stepping->StepButton, Qt::LeftButton);
    if (!grab(argv[6])) return 1;
    QTest::mouseClick(learning->Stepping->FinishRunButton, Qt::LeftButton);
    // The drawn L recognised with the network the run left, and why.
    QTest::mouseClick(form1.Button3, Qt::LeftButton);
    learning->Tabs->setCurrentIndex(2);
    if (!grab(argv[7])) return 1;
    learning->close();
  }
  if (argc >= 10) {
    // The main window's «Файл» menu with «Экспорт» open, as the pointer
    // opens them.
    auto& main = static_cast<ocr::ui::MainWindow&>(program);
    program.activateWindow();
    QTest::qWait(200);
    QMenuBar* bar = main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(main.FileMenu->menuAction()).center());
    QTest::qWait(300);
    QTest::mouseMove(main.FileMenu,
                     main.FileMenu->actionGeometry(main.ExportMenu->menuAction()).center());
    QTest::qWait(600);
    QMenu* grid = main.ExportMenu->actions().constFirst()->menu();
    QTest::mouseMove(main.ExportMenu, main.ExportMenu->actionGeometry(grid->menuAction()).center());
    QTest::qWait(600);
    QRect shown = program.frameGeometry();
    for (QWidget* menu : {static_cast<QWidget*>(main.FileMenu),
                          static_cast<QWidget*>(main.ExportMenu), static_cast<QWidget*>(grid)}) {
      if (menu->isVisible()) shown = shown.united(menu->geometry());
    }
    const QPixmap menus = program.screen()->grabWindow(0).copy(shown);
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (menus.isNull() || !menus.save(QString::fromLocal8Bit(argv[8]))) return 1;
    // The manual, opened with F1.
    program.activateWindow();
    QTest::qWait(200);
    QTest::keyClick(&form1, Qt::Key_F1);
    QWidget* manual = main.findChild<ocr::ui::HelpWindow*>();
    if (manual == nullptr || !QTest::qWaitForWindowExposed(manual)) return 1;
    QTest::qWait(500);
    const QPixmap help = manual->screen()->grabWindow(0).copy(manual->frameGeometry());
    if (help.isNull() || !help.save(QString::fromLocal8Bit(argv[9]))) return 1;
    manual->close();
  }
  if (argc >= 12) {
    // Learning from examples: 40 noisy copies of each template with a
    // fifth of their pixels flipped, a quarter kept apart, ten passes from
    // fresh weights; then the learning curve of that run beside the
    // others.
    program.activateWindow();
    QTest::qWait(200);
    QTest::keyClick(&form1, Qt::Key_E, Qt::ControlModifier);
    ocr::ui::ExamplesWindow* examples = windows.Examples();
    if (examples == nullptr || !QTest::qWaitForWindowExposed(examples)) return 1;
    examples->Copies->setValue(40);
    examples->Flipped->setValue(20);
    examples->Passes->setValue(10);
    examples->Fresh->setChecked(true);
    QTest::mouseClick(examples->TrainButton, Qt::LeftButton);
    for (int i = 0; i < 600 && !examples->TrainButton->isEnabled(); ++i) QTest::qWait(50);
    QTest::qWait(500);
    const QPixmap learnt = examples->screen()->grabWindow(0).copy(examples->frameGeometry());
    if (learnt.isNull() || !learnt.save(QString::fromLocal8Bit(argv[10]))) return 1;
    examples->close();
    program.activateWindow();
    QTest::qWait(200);
    QTest::keyClick(&form1, Qt::Key_L, Qt::ControlModifier);
    ocr::ui::LearningWindow* learning = windows.Learning();
    if (learning == nullptr || !QTest::qWaitForWindowExposed(learning)) return 1;
    learning->Tabs->setCurrentIndex(0);
    QTest::qWait(500);
    const QPixmap curve = learning->screen()->grabWindow(0).copy(learning->frameGeometry());
    if (curve.isNull() || !curve.save(QString::fromLocal8Bit(argv[11]))) return 1;
    learning->close();
  }
  if (argc >= 14) {
    // The same copies compared under every preparation, with and without
    // averaging; the frame-centred row chosen.
    program.activateWindow();
    QTest::qWait(200);
    QTest::keyClick(&form1, Qt::Key_E, Qt::ControlModifier);
    ocr::ui::ExamplesWindow* examples = windows.Examples();
    if (examples == nullptr || !QTest::qWaitForWindowExposed(examples)) return 1;
    QTest::mouseClick(examples->CompareButton, Qt::LeftButton);
    for (int i = 0; i < 2400 && !examples->CompareButton->isEnabled(); ++i) QTest::qWait(50);
    examples->Comparison->selectRow(2);
    QTest::qWait(500);
    const QPixmap compared = examples->screen()->grabWindow(0).copy(examples->frameGeometry());
    if (compared.isNull() || !compared.save(QString::fromLocal8Bit(argv[12]))) return 1;
    examples->close();
    // The L with a stray dot above it, as the rule sees it under each
    // preparation: the input vector memo four times, side by side.
    program.activateWindow();
    QTest::qWait(200);
    Stroke(form1.Image2, {{20, 10}, {30, 10}});
    // Tall enough for all 30 rows, for the picture only.
    const QRect memoPlace = form1.Memo3->geometry();
    form1.Memo3->resize(memoPlace.width(), memoPlace.height() * 2 + 40);
    std::vector<QPixmap> memos;
    for (const ocr::Preparation preparation : ocr::kPreparations) {
      windows.lesson.Model().SetPreparation(preparation);
      windows.lesson.Model().Recognize(form1.Image2->Picture());
      QTest::qWait(100);
      memos.push_back(form1.Memo3->grab());
    }
    form1.Memo3->setGeometry(memoPlace);
    const int gap = 12;
    const int captionHeight = 22;
    const int width = memos[0].width();
    QPixmap sheet((width + gap) * 4 - gap, memos[0].height() + captionHeight);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(form1.font());
    for (std::size_t i = 0; i < memos.size(); ++i) {
      const int left = static_cast<int>(i) * (width + gap);
      QString caption =
          QString::fromStdString(std::string(ocr::PreparationText(ocr::kPreparations[i])));
      caption[0] = caption[0].toUpper();
      painter.drawText(QRect(left, 0, width, captionHeight), Qt::AlignCenter, caption);
      painter.drawPixmap(left, captionHeight, memos[i]);
    }
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[13]))) return 1;
  }
  if (argc >= 15) {
    // A training run played at five corrections a second from fresh
    // weights, paused in its second second: the step tab with its player.
    windows.lesson.Model().SetPreparation(ocr::Preparation::FirstInk);
    form1.ComboBox1->activated(0);
    program.activateWindow();
    QTest::qWait(200);
    windows.play.PlayAction->trigger();
    ocr::ui::LearningWindow* learning = windows.Learning();
    if (learning == nullptr || !QTest::qWaitForWindowExposed(learning)) return 1;
    learning->move(20, 20);
    learning->raise();
    QTest::qWait(1700);
    windows.play.PauseAction->trigger();
    QTest::qWait(300);
    const QPixmap played = learning->screen()->grabWindow(0).copy(learning->frameGeometry());
    if (played.isNull() || !played.save(QString::fromLocal8Bit(argv[14]))) return 1;
    windows.play.StopAction->trigger();
    learning->close();
  }
  if (argc >= 16) {
    // The main window as a projector shows it: Ctrl++ twice, to 150 %.
    program.activateWindow();
    QTest::qWait(200);
    for (int i = 0; i < 2; ++i) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus != nullptr ? focus : &program, Qt::Key_Plus, Qt::ControlModifier);
    }
    QTest::qWait(500);
    if (program.devicePixelRatioF() != 1.5) return 1;
    const QPixmap zoomed = program.screen()->grabWindow(program.winId());
    if (zoomed.isNull() || !zoomed.save(QString::fromLocal8Bit(argv[15]))) return 1;
  }
  return 0;
}
