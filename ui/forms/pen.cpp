#include "ui/forms/pen.h"

namespace ocr::ui {

std::vector<PenPixel> PenRun(int fieldX, int fieldY, int thickness) {
  std::vector<PenPixel> pixels;
  if (thickness < kMinPenThickness || thickness > kMaxPenThickness) return pixels;
  // The divisors are 6.1 and 6.3, not 185 / 30: the last two screen columns
  // of the field fall outside the raster, and every row stays reachable.
  const int a = static_cast<int>(static_cast<double>(fieldX) / 6.1);
  const int b = static_cast<int>(static_cast<double>(fieldY) / 6.3);
  for (int i = 0; i < thickness; ++i) {
    const int x = a + i;
    const int y = b + i;
    if (x >= 0 && x < kRasterSize && y >= 0 && y < kRasterSize) pixels.push_back({x, y});
  }
  return pixels;
}

std::vector<PenPixel> Pen::PenPlot(int fieldX, int fieldY, int thickness) const {
  if (!PenDown) return {};
  return PenRun(fieldX, fieldY, thickness);
}

}  // namespace ocr::ui
