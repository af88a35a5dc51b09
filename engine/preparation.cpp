/*
 * Moves a drawing's ink inside the field before the rule reads it. Both centring shifts reduce the
 * vector to an ink count, a bounding frame and coordinate sums, and derive a move in whole cells
 * from these. PrepareVector then has the caller's vector rewritten in place.
 */
#include "engine/preparation.h"

#include <algorithm>

namespace ocr {
namespace {

// Indexed by the enumerator's value, so the order must follow Preparation.
constexpr std::array<std::string_view, 4> kKeys = {"first", "none", "frame", "mass"};

// Floor of a / b for b > 0, whatever a's sign.
constexpr int FloorDiv(long a, long b) {
  // Division truncates toward zero: -7 / 2 gives -3, and -3 * 2 = -6 is above -7, so the result
  // drops to -4.
  const long q = a / b;
  return static_cast<int>(q * b > a ? q - 1 : q);
}

struct Ink {
  int count = 0;
  // The frame starts inside out, so the first inked cell sets all four edges; without ink it stays
  // so, and callers test count first.
  int left = kRasterSize, right = -1, top = kRasterSize, bottom = -1;
  long sumX = 0, sumY = 0;
};

Ink InkOf(const InputVector& sampled) {
  Ink ink;
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x) {
      if (sampled[ElementOfPixel(x, y)] == 0) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ink.sumX += x;
      ink.sumY += y;
    }
  }
  return ink;
}

}  // namespace

std::string_view PreparationKey(Preparation preparation) {
  return kKeys[static_cast<std::size_t>(preparation)];
}

std::optional<Preparation> PreparationOfKey(std::string_view key) {
  for (const Preparation p : kPreparations) {
    if (PreparationKey(p) == key) return p;
  }
  return std::nullopt;
}

FieldShift FrameShift(const InputVector& sampled) {
  const Ink ink = InkOf(sampled);
  if (ink.count == 0) return {};
  const int width = ink.right - ink.left + 1;
  const int height = ink.bottom - ink.top + 1;
  // Ink in columns 3 to 12 is 10 wide: (30 - 10) / 2 - 3 = 7 moves it to columns 10 to 19.
  return {(kRasterSize - width) / 2 - ink.left, (kRasterSize - height) / 2 - ink.top};
}

FieldShift MassShift(const InputVector& sampled) {
  const Ink ink = InkOf(sampled);
  if (ink.count == 0) return {};
  const long n = ink.count;
  // Cells at columns 14 and 15 sum to 29: floor((30 - 29) / 2) = 0, already centred.
  const int dx = FloorDiv(15 * n - ink.sumX, n);
  const int dy = FloorDiv(15 * n - ink.sumY, n);
  return {std::clamp(dx, -ink.left, kRasterSize - 1 - ink.right),
          std::clamp(dy, -ink.top, kRasterSize - 1 - ink.bottom)};
}

void ShiftVector(InputVector& vector, FieldShift shift) {
  if (shift == FieldShift{}) return;
  // A zeroed copy takes the ink, since moving in place would overwrite cells not yet read.
  InputVector moved{};
  for (int y = 0; y < kRasterSize; ++y) {
    const int to_y = y + shift.dy;
    if (to_y < 0 || to_y >= kRasterSize) continue;
    for (int x = 0; x < kRasterSize; ++x) {
      const int to_x = x + shift.dx;
      if (to_x < 0 || to_x >= kRasterSize) continue;
      moved[ElementOfPixel(to_x, to_y)] = vector[ElementOfPixel(x, y)];
    }
  }
  vector = moved;
}

void PrepareVector(InputVector& vector, Preparation preparation) {
  switch (preparation) {
    case Preparation::FirstInk:
      AlignVector(vector);
      return;
    case Preparation::AsDrawn:
      return;
    case Preparation::Frame:
      ShiftVector(vector, FrameShift(vector));
      return;
    case Preparation::Mass:
      ShiftVector(vector, MassShift(vector));
      return;
  }
}

}  // namespace ocr
