#pragma once

// A glyph picture, its 900-element input vector and the two views of it
// that the main window shows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/one_based.h"

namespace ocr {

inline constexpr int kRasterSize = 30;
inline constexpr int kInputCount = kRasterSize * kRasterSize;

// 24-bit colour written 0x00BBGGRR: blue in bits 16-23, red in bits 0-7.
using Colour = std::uint32_t;
inline constexpr Colour kWhite = 0x00FFFFFF;
inline constexpr Colour kBlack = 0x00000000;
inline constexpr Colour kAqua = 0x00FFFF00;
// What a pixel outside the picture reads as: no colour at all, so not white,
// so ink.
inline constexpr Colour kNoColour = 0xFFFFFFFF;

constexpr Colour MakeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour{red} | (Colour{green} << 8) | (Colour{blue} << 16);
}
constexpr std::uint8_t RedOf(Colour c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(Colour c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Colour c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// A picture of one glyph. The program's own pictures are 30 x 30, but a file
// may hold another size, and a picture view keeps what it loaded.
class GlyphRaster {
 public:
  // Largest side a picture may have; keeps a hostile file from asking for
  // unbounded memory.
  static constexpr int kMaxSide = 2048;

  GlyphRaster();  // 30 x 30, all white
  // Width and height from 1 to kMaxSide; throws std::invalid_argument otherwise.
  GlyphRaster(int width, int height, Colour fill = kWhite);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Outside the picture every position reads kNoColour.
  Colour Pixel(int x, int y) const;
  // Outside the picture nothing is written.
  void SetPixel(int x, int y, Colour colour);

  // Pixels (0, y) to (Width() - 1, y); y must lie inside the picture.
  const Colour* Row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  // Whether the whole 30 x 30 field lies inside the picture.
  bool CoversField() const { return width_ >= kRasterSize && height_ >= kRasterSize; }

  friend bool operator==(const GlyphRaster&, const GlyphRaster&) = default;

 private:
  int width_ = kRasterSize;
  int height_ = kRasterSize;
  std::vector<Colour> pixels_;
};

// 900 elements numbered 1 to 900, each 0 or 1. As sampled, element
// y * 30 + x + 1 holds pixel (x, y).
using InputVector = OneBased<std::int32_t, kInputCount>;

constexpr int ElementOfPixel(int x, int y) { return y * kRasterSize + x + 1; }

// Cell colours of a pixel map: Cell(column, row).
class PixelMapCells {
 public:
  Colour Cell(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * kRasterSize + column)];
  }
  void SetCell(int column, int row, Colour colour) {
    cells_[static_cast<std::size_t>(row * kRasterSize + column)] = colour;
  }
  friend bool operator==(const PixelMapCells&, const PixelMapCells&) = default;

 private:
  std::array<Colour, kInputCount> cells_{};
};

// Reads pixels (0..29, 0..29): exactly white gives 0, anything else 1.
InputVector SampleRaster(const GlyphRaster& raster);

// Shifts the vector left so that its first 1 stands at element 1; an
// all-zero vector stays as it is.
void AlignVector(InputVector& vector);

// Aqua for an exactly white pixel, black for anything else; always the
// unaligned picture.
PixelMapCells PixelMap(const GlyphRaster& raster);

// One line of digits per raster row, rows firstRow..lastRow counted 1..30.
std::vector<std::string> VectorText(const InputVector& vector, int firstRow, int lastRow);

}  // namespace ocr
