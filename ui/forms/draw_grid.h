#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "engine/glyph_raster.h"

namespace ocr::ui {

// 30 x 30 cells of 5 x 5 pixels with 1-pixel lines; takes no input. A cell
// keeps the colour last filled into it.
class DrawGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCellSize = 5;
  static constexpr int kLineWidth = 1;
  static constexpr int kBorder = 2;  // sunken, around the lines and cells

  explicit DrawGrid(QWidget* parent = nullptr);

  Colour CellColour(int column, int row) const;
  void FillAll(Colour colour);
  void ShowPixelMap(const PixelMapCells& cells);
  // The cell's rectangle in the grid's own pixels.
  static QRect CellRect(int column, int row);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetCells(const std::function<Colour(int column, int row)>& colourOf);

  std::array<Colour, kInputCount> cells_;
};

}  // namespace ocr::ui
