/*
 * Turns pointer moves into ink: pixels plotted by the pen at the box's thickness are set in the
 * picture, in the colour the eraser state picks.
 */
#include "ui/forms/drawing_field.h"

namespace ocr::ui {

DrawingField::DrawingField(QWidget* parent) : PictureView(parent) {}

void DrawingField::PenMove(int x, int y) {
  if (thickness_ == nullptr) return;
  for (const auto& pixel : pen_.PenPlot(x, y, thickness_->Value())) {
    SetPixel(pixel.x, pixel.y, pen_.InkColour());
  }
}

void DrawingField::ToggleEraser(QPushButton* button) {
  // The button's caption serves as the current state, so both must change together.
  pen_.EraserOn = button->text() != kEraserOffCaption;
  button->setText(pen_.EraserOn ? kEraserOffCaption : kEraserCaption);
}

}  // namespace ocr::ui
