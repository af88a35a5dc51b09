#pragma once

// A pen at work on a window's drawing field: the mouse events that drive it,
// the pixels a move sets, and the dialogs' eraser button.

#include <QPushButton>
#include <QString>

#include "ui/controls.h"
#include "ui/message_boxes.h"
#include "ui/pen.h"
#include "ui/picture_view.h"

namespace ocr::ui {

inline const QString kEraserCaption = QStringLiteral("Ластик");
inline const QString kEraserOffCaption = QStringLiteral("Отключить ластик");

// "Ластик" turns the eraser on and shows "Отключить ластик"; pressed again it
// turns it off.
void ToggleEraser(QPushButton* button, Pen& pen);

// What one mouse move of the pen draws into its field.
void PlotOnField(PictureView* field, const Pen& pen, int x, int y, int thickness);

// Runs a window's pen handlers, as commands, on its field's mouse events.
template <class Window>
void ConnectPen(Window* window, PictureView* field, void (Window::*down)(),
                void (Window::*move)(int, int), void (Window::*up)()) {
  ConnectCommand(window, field, &PictureView::MouseDown,
                 [window, down](Qt::MouseButton, int, int) { (window->*down)(); });
  ConnectCommand(window, field, &PictureView::MouseMove,
                 [window, move](int x, int y) { (window->*move)(x, y); });
  ConnectCommand(window, field, &PictureView::MouseUp,
                 [window, up](Qt::MouseButton, int, int) { (window->*up)(); });
}

}  // namespace ocr::ui
