#pragma once

// What the program's windows share: the window and grid fonts, the silver
// palette, buttons and labels made the same way, tooltips and chart colours.

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <functional>
#include <initializer_list>

namespace ocr::ui {

// The window font: "MS Sans Serif" of 11 pixels, or what stands in for it.
QFont WindowFont();
// The grids' font: "MS Mincho", or a narrow stand-in of the same height.
QFont GridFont(int pixelSize);
// Silver, red, green and blue 192.
QPalette WindowPalette(QPalette base);
// Answers a tooltip event with what `textAt` tells of its position, or
// hides the tip where there is nothing to tell. False for any other event.
bool AnswerToolTip(QWidget* widget, QEvent* event, const std::function<QString(QPoint)>& textAt);
// The colour of series i of a chart: ten that stay apart, then again.
QColor SeriesColour(int i);
// A push button with the hand-pointer cursor.
QPushButton* MakeButton(QWidget* parent, const QString& caption, QRect geometry);
QLabel* MakeLabel(QWidget* parent, const QString& text, QPoint position);
// The label names its control for assistive technology, as it does for the eye.
void NameByLabel(QLabel* label, QWidget* control);
// Tab takes the keyboard focus from each control to the next, in this order.
void SetTabOrder(std::initializer_list<QWidget*> order);

}  // namespace ocr::ui
