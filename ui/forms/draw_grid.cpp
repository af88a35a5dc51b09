/*
 * Keeps one colour for each raster pixel and paints them as a sunken grid. FillAll and
 * ShowPixelMap both go through SetCells, which stores what differs and requests a repaint;
 * paintEvent later reads the colours back through CellColour. CellRect and paintEvent must use the
 * same pitch and margins, or a changed cell would lie outside the area repainted for it.
 */
#include "ui/forms/draw_grid.h"

#include <qdrawutil.h>

#include <QPainter>

namespace ocr::ui {

DrawGrid::DrawGrid(QWidget* parent) : QWidget(parent) {
  // SetCells compares with the old colours, so they need a defined start.
  cells_.fill(kWhite);
  setEnabled(false);
  setFocusPolicy(Qt::NoFocus);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The pitch is 6 and the origin 3, so column 2 starts at 3 + 2 * 6 = 15 and covers x 15 to 19.
QRect DrawGrid::CellRect(int column, int row) {
  constexpr int pitch = kCellSize + kLineWidth;
  constexpr int origin = kBorder + kLineWidth;
  return QRect(origin + column * pitch, origin + row * pitch, kCellSize, kCellSize);
}

Colour DrawGrid::CellColour(int column, int row) const {
  return cells_[static_cast<std::size_t>(row * kRasterSize + column)];
}

// A whole map asks for one repaint of the cells that changed: 900 separate
// rectangles would make the pending region a slow list of rectangles.
void DrawGrid::SetCells(const std::function<Colour(int column, int row)>& colourOf) {
  QRect changed;
  for (int row = 0; row < kRasterSize; ++row) {
    for (int column = 0; column < kRasterSize; ++column) {
      auto& cell = cells_[static_cast<std::size_t>(row * kRasterSize + column)];
      const Colour colour = colourOf(column, row);
      if (cell == colour) continue;
      cell = colour;
      // The union is one bounding rectangle, so unchanged cells between two changed ones are
      // repainted too.
      changed |= CellRect(column, row);
    }
  }
  if (!changed.isNull()) update(changed);
}

void DrawGrid::FillAll(Colour colour) {
  SetCells([colour](int, int) { return colour; });
}

void DrawGrid::ShowPixelMap(const PixelMapCells& cells) {
  SetCells([&cells](int column, int row) { return cells.Cell(column, row); });
}

void DrawGrid::paintEvent(QPaintEvent*) {
  // The lines and cells are set pixel by pixel into one image: far cheaper
  // than 900 painter fills.
  constexpr int pitch = kCellSize + kLineWidth;
  // 30 * 6 + 1 = 181 pixels; the last 1 is the closing line.
  constexpr int span = kRasterSize * pitch + kLineWidth;
  QImage lines(span, span, QImage::Format_RGB32);
  lines.fill(QColor(128, 128, 128));
  for (int row = 0; row < kRasterSize; ++row) {
    for (int y = 0; y < kCellSize; ++y) {
      auto* line = reinterpret_cast<QRgb*>(lines.scanLine(kLineWidth + row * pitch + y));
      for (int column = 0; column < kRasterSize; ++column) {
        const Colour c = CellColour(column, row);
        const QRgb rgb = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
        QRgb* cell = line + kLineWidth + column * pitch;
        for (int x = 0; x < kCellSize; ++x) cell[x] = rgb;
      }
    }
  }
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.drawImage(kBorder, kBorder, lines);
  // Drawn last, over the 2-pixel margin left around the image.
  qDrawShadePanel(&painter, rect(), palette(), true, kBorder);
}

}  // namespace ocr::ui
