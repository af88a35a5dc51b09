#pragma once

// Counts the paints of the widgets it filters: a repaint is over once the
// turn of the event loop that delivered its paint event returns.

#include <QEvent>
#include <QObject>

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};
