#include "ui/common/guarded_application.h"

#include "ui/common/message_boxes.h"

namespace ocr::ui {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // A box shown here runs its own loop; a failure in that loop is caught
    // by this same guard, one level deeper.
    Boxes().Error(QApplication::activeWindow(), CommandFailureText(std::current_exception()));
    return true;
  }
}

}  // namespace ocr::ui
