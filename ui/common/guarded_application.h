#pragma once

// The application of the program, its benchmarks and its widget tests:
// whatever an event's handler throws past its command (a timer, a paint, a
// key no command catches) is shown as an error box, and the program goes
// on instead of ending with the lesson unsaved.

#include <QApplication>

namespace ocr::ui {

class GuardedApplication : public QApplication {
  Q_OBJECT
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ocr::ui
