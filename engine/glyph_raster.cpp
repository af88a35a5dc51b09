/*
 * Stores a picture row by row and derives the network's input and the display views from it.
 * Sampling and the pixel map both read the top left field and treat exact white as empty. Each has
 * a direct path for pictures that cover the field and a bounds-checked one for smaller pictures.
 * Alignment then works on the sampled vector in place, without the picture.
 */
#include "engine/glyph_raster.h"

#include <algorithm>
#include <stdexcept>

namespace ocr {

GlyphRaster::GlyphRaster() : pixels_(static_cast<std::size_t>(kInputCount), kWhite) {}

GlyphRaster::GlyphRaster(int width, int height, Colour fill) : width_(width), height_(height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    throw std::invalid_argument("picture size out of range");
  }
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

Colour GlyphRaster::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNoColour;
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

void GlyphRaster::SetPixel(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(x)] = colour;
}

InputVector SampleRaster(const GlyphRaster& raster) {
  InputVector vector;
  auto elements = vector.Storage();
  if (raster.CoversField()) {
    for (int y = 0; y < kRasterSize; ++y) {
      const Colour* row = raster.Row(y);
      // Elements count from 1 and storage from 0, hence the -1: row 2 starts at element 61, stored
      // at index 60.
      std::int32_t* out = elements.data() + ElementOfPixel(0, y) - 1;
      for (int x = 0; x < kRasterSize; ++x) out[x] = row[x] != kWhite;
    }
    return vector;
  }
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x) {
      // Positions beyond a smaller picture read kNoColour, which is not white, so they become 1.
      vector[ElementOfPixel(x, y)] = raster.Pixel(x, y) == kWhite ? 0 : 1;
    }
  }
  return vector;
}

void AlignVector(InputVector& vector) {
  auto elements = vector.Storage();
  const auto first = std::find(elements.begin(), elements.end(), 1);
  // With no 1 there is nothing to shift, and with a 1 in front the vector is already aligned.
  if (first == elements.end() || first == elements.begin()) return;
  // Copying forwards is sound although the ranges overlap, because the destination starts before
  // the source. The freed end is then cleared: 0 0 1 0 1 becomes 1 0 1 0 0.
  const auto tail = std::copy(first, elements.end(), elements.begin());
  std::fill(tail, elements.end(), 0);
}

PixelMapCells PixelMap(const GlyphRaster& raster) {
  PixelMapCells cells;
  if (raster.CoversField()) {
    for (int y = 0; y < kRasterSize; ++y) {
      const Colour* row = raster.Row(y);
      for (int x = 0; x < kRasterSize; ++x) cells.SetCell(x, y, row[x] == kWhite ? kAqua : kBlack);
    }
    return cells;
  }
  for (int x = 0; x < kRasterSize; ++x) {
    for (int y = 0; y < kRasterSize; ++y) {
      cells.SetCell(x, y, raster.Pixel(x, y) == kWhite ? kAqua : kBlack);
    }
  }
  return cells;
}

std::vector<std::string> VectorText(const InputVector& vector, int firstRow, int lastRow) {
  std::vector<std::string> lines;
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, kRasterSize);
  // A range that is empty after clamping reserves nothing and returns no lines.
  lines.reserve(static_cast<std::size_t>(std::max(0, lastRow - firstRow + 1)));
  for (int r = firstRow; r <= lastRow; ++r) {
    std::string line;
    line.reserve(kRasterSize);
    // Row 7, for example, takes elements 181 to 210.
    for (int i = (r - 1) * kRasterSize + 1; i <= r * kRasterSize; ++i) {
      const std::int32_t element = vector[i];
      if (element == 0 || element == 1) {
        line += static_cast<char>('0' + element);
      } else {
        // Other values are written in full, so such a line can exceed 30 characters.
        line += std::to_string(element);
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace ocr
