// Time from process start to the first painted main window, and the peak
// memory then. Built four times: as the program's start-up (the main window
// and the two dialogs, as main.cpp makes them); as the same three windows
// built the plainest way Qt allows (stock widgets of the same sizes, fonts
// and texts: the reference for what the program adds over its widgets); as a
// bare Qt Widgets window of the same size, the floor any Qt program pays; and
// as that window with one label in the program's font, the floor any window
// that shows text pays (font configuration, the font files, shaping and
// glyph rendering).
//   <program> <CLOCK_MONOTONIC nanoseconds at the process's start>
// prints "<milliseconds> <peak resident kilobytes>" and exits.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#if GLYPH_STARTUP_WINDOW != GLYPH_BARE_WINDOW
#include "ui/common/start_up.h"
#include "ui/forms/Unit1.h"
#endif
#if GLYPH_STARTUP_WINDOW == GLYPH_PROGRAM_WINDOW
#include "ui/program_windows.h"
#endif
#if GLYPH_STARTUP_WINDOW == GLYPH_PLAIN_WINDOW
#include "bench/plain_form.h"
#endif

namespace {

long PeakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class FirstPaint : public QObject {
 public:
  explicit FirstPaint(long long startNanoseconds) : start_(startNanoseconds) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      // Measured once the paint has been handled and flushed.
      QMetaObject::invokeMethod(
          this, [this] { Report(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Report() {
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    std::printf("%.3f %ld\n", static_cast<double>(now - start_) / 1e6, PeakResidentKilobytes());
    std::fflush(stdout);
    QApplication::quit();
  }

  long long start_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const long long start = argc > 1 ? std::stoll(argv[1]) : 0;
  QApplication application(argc, argv);
  FirstPaint firstPaint(start);
#if GLYPH_STARTUP_WINDOW == GLYPH_PROGRAM_WINDOW
  ocr::ui::SetUpApplication();
  ocr::ui::ProgramWindows windows;
  QWidget& window = windows.window;
#elif GLYPH_STARTUP_WINDOW == GLYPH_PLAIN_WINDOW
  ocr::ui::SetUpApplication();
  ocr::bench::PlainMainWindow window;
  ocr::bench::PlainDialog newTemplate(&window, "Ввод нового эталона", false);
  ocr::bench::PlainDialog changeTemplate(&window, "Изменение эталона", true);
#else
  QWidget window;
  window.setFixedSize(797, 597);
#if GLYPH_STARTUP_WINDOW == GLYPH_TEXT_WINDOW
  window.setFont(ocr::ui::WindowFont());
  QLabel label(QStringLiteral("Эталоны символов"), &window);
  label.move(48, 8);
#endif
#endif
  window.installEventFilter(&firstPaint);
  window.show();
  return QApplication::exec();
}
