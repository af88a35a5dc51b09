#pragma once

// A drawing field: a picture view that the pixel pen draws into, at the
// thickness of its window's thickness box, with the dialogs' eraser. The
// same field serves all three windows.

#include <QPushButton>
#include <QString>

#include "ui/common/message_boxes.h"
#include "ui/forms/controls.h"
#include "ui/forms/pen.h"
#include "ui/forms/picture_view.h"

namespace ocr::ui {

inline const QString kEraserCaption = QStringLiteral("Ластик");
inline const QString kEraserOffCaption = QStringLiteral("Отключить ластик");

class DrawingField : public PictureView {
  Q_OBJECT
 public:
  explicit DrawingField(QWidget* parent = nullptr);

  // The box whose value is the pen's thickness; the field draws nothing
  // without one.
  void SetThicknessBox(SpinEdit* box) { thickness_ = box; }

  // The pen follows the field's own mouse events, through the window's
  // handlers of those events.
  void PenDown() { pen_.MouseDown(); }
  void PenMove(int x, int y);
  void PenUp() { pen_.MouseUp(); }

  // "Ластик" turns the eraser on and shows "Отключить ластик"; pressed again
  // it turns it off.
  void ToggleEraser(QPushButton* button);

  // Runs a window's handlers of the field's mouse events, as commands.
  template <class Window>
  void ConnectHandlers(Window* window, void (Window::*onDown)(), void (Window::*onMove)(int, int),
                       void (Window::*onUp)()) {
    ConnectCommand(window, this, &PictureView::MouseDown,
                   [window, onDown](Qt::MouseButton, int, int) { (window->*onDown)(); });
    ConnectCommand(window, this, &PictureView::MouseMove,
                   [window, onMove](int x, int y) { (window->*onMove)(x, y); });
    ConnectCommand(window, this, &PictureView::MouseUp,
                   [window, onUp](Qt::MouseButton, int, int) { (window->*onUp)(); });
  }

 private:
  Pen pen_;
  SpinEdit* thickness_ = nullptr;
};

}  // namespace ocr::ui
