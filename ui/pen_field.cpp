/*
 * Switches a pen's eraser, reading its state from the button's own caption, and sets the pixels of
 * a move in the pen's ink colour.
 */
#include "ui/pen_field.h"

namespace ocr::ui {

void ToggleEraser(QPushButton* button, Pen& pen) {
  if (button->text() != kEraserOffCaption) {
    pen.EraserOn = true;
    button->setText(kEraserOffCaption);
  } else {
    pen.EraserOn = false;
    button->setText(kEraserCaption);
  }
}

void PlotOnField(PictureView* field, const Pen& pen, int x, int y, int thickness) {
  for (const auto& pixel : pen.PenPlot(x, y, thickness)) {
    field->SetPixel(pixel.x, pixel.y, pen.InkColour());
  }
}

}  // namespace ocr::ui
