/*
 * Shrinks or enlarges a picture by area averaging. Each field pixel gets one span of picture rows
 * and one of columns, and the products of their weights make the lightness average. The axes are
 * independent, so the row span is worked out once per field row and shared by its columns.
 */
#include "engine/field_scaling.h"

#include <algorithm>
#include <vector>

namespace ocr {
namespace {

double Lightness(Colour colour) {
  return (0.299 * RedOf(colour) + 0.587 * GreenOf(colour) + 0.114 * BlueOf(colour)) / 255.0;
}

// The parts of picture pixels 0..size-1 that field pixel `cell` covers, as
// (first pixel, weights), the weights summing to the cell's width in pixels.
struct Cover {
  int first = 0;
  std::vector<double> weights;
};

Cover CoverOf(int cell, int size) {
  const double from = static_cast<double>(cell) * size / kRasterSize;
  const double to = static_cast<double>(cell + 1) * size / kRasterSize;
  Cover cover;
  cover.first = static_cast<int>(from);
  // Subtracting 1e-9 keeps a cell that ends exactly on a pixel border from taking in the next
  // pixel. At size 45, cell 1 runs from 1.5 to 3.0 and covers pixels 1 and 2 with weights 0.5 and
  // 1.
  const int last = std::min(size - 1, static_cast<int>(to - 1e-9));
  for (int p = cover.first; p <= last; ++p) {
    const double part = std::min<double>(p + 1, to) - std::max<double>(p, from);
    cover.weights.push_back(std::max(part, 0.0));
  }
  return cover;
}

}  // namespace

GlyphRaster ScaledToField(const GlyphRaster& picture) {
  GlyphRaster field;
  for (int row = 0; row < kRasterSize; ++row) {
    const Cover down = CoverOf(row, picture.Height());
    for (int column = 0; column < kRasterSize; ++column) {
      const Cover across = CoverOf(column, picture.Width());
      double light = 0.0, area = 0.0;
      for (std::size_t j = 0; j < down.weights.size(); ++j) {
        const Colour* line = picture.Row(down.first + static_cast<int>(j));
        for (std::size_t i = 0; i < across.weights.size(); ++i) {
          const double weight = down.weights[j] * across.weights[i];
          light += weight * Lightness(line[across.first + static_cast<int>(i)]);
          area += weight;
        }
      }
      // Comparing with half the summed weight spares a division; an exact half turns white.
      field.SetPixel(column, row, light < 0.5 * area ? kBlack : kWhite);
    }
  }
  return field;
}

}  // namespace ocr
