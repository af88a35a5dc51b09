#pragma once

// The pixel pen of the three drawing fields. Plain logic: a test drives it
// without a window.

#include <vector>

#include "engine/glyph_raster.h"

namespace ocr::ui {

struct PenPixel {
  int x;
  int y;
  friend bool operator==(const PenPixel&, const PenPixel&) = default;
};

inline constexpr int kMinPenThickness = 1;
inline constexpr int kMaxPenThickness = 4;

// The raster pixels one move at field position (X, Y) sets: column
// trunc(X / 6.1), row trunc(Y / 6.3), then a diagonal run of `thickness`
// pixels down to the right. Pixels outside the raster are left out; a
// thickness outside 1..4 sets nothing.
std::vector<PenPixel> PenRun(int fieldX, int fieldY, int thickness);

// One window's pen: PenDown follows the field's own down and up events.
struct Pen {
  bool PenDown = false;
  bool EraserOn = false;

  void MouseDown() { PenDown = true; }
  void MouseUp() { PenDown = false; }
  Colour InkColour() const { return EraserOn ? kWhite : kBlack; }
  // The pixels a move sets, none while the pen is up.
  std::vector<PenPixel> PenPlot(int fieldX, int fieldY, int thickness) const;
};

}  // namespace ocr::ui
