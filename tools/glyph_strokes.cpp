/*
 * Turns a text of drawing commands into rasters, one for each glyph block. The reader takes a line
 * at a time, keeping the open glyph and the pen thickness between lines, and hands line and arc
 * commands to helpers that sample the curve densely and stamp a pen mark at each sample. The first
 * malformed line ends the reading with an exception, so a caller gets all the glyphs or none.
 */
#include "tools/glyph_strokes.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace ocr::tools {
namespace {

// Rounds to the nearest pixel, then steps down the diagonal: pen 3 at (4.6, 10.2) sets (5, 10),
// (6, 11) and (7, 12).
void PenDot(GlyphRaster& raster, double x, double y, int pen) {
  const int a = static_cast<int>(std::lround(x));
  const int b = static_cast<int>(std::lround(y));
  for (int i = 0; i < pen; ++i) raster.SetPixel(a + i, b + i, kBlack);
}

void Segment(GlyphRaster& raster, double x0, double y0, double x1, double y1, int pen) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  // Samples lie at most an eighth of a pixel apart, so rounding leaves no gaps: (0, 0) to (3, 4)
  // has length 5 and takes 40 steps. The minimum of 1 keeps a zero-length segment from dividing by
  // zero and still draws its dot.
  const int steps = std::max(1, static_cast<int>(std::ceil(length * 8)));
  for (int s = 0; s <= steps; ++s) {
    const double t = static_cast<double>(s) / steps;
    PenDot(raster, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, pen);
  }
}

void Arc(GlyphRaster& raster, double cx, double cy, double rx, double ry, double a0, double a1,
         int pen) {
  const double span = a1 - a0;
  // The step count grows with the larger radius, which keeps the spacing below a tenth of a pixel:
  // 90 degrees at radius 10 gives 180 steps of half a degree. A negative span counts by its size
  // and is walked backwards.
  const int steps =
      std::max(8, static_cast<int>(std::ceil(std::fabs(span) * std::max(rx, ry) / 5)));
  for (int s = 0; s <= steps; ++s) {
    const double angle = (a0 + span * s / steps) * std::numbers::pi / 180.0;
    PenDot(raster, cx + rx * std::cos(angle), cy + ry * std::sin(angle), pen);
  }
}

}  // namespace

std::vector<StrokeGlyph> ReadStrokeGlyphs(std::istream& in) {
  std::vector<StrokeGlyph> glyphs;
  StrokeGlyph* current = nullptr;
  int pen = 1;
  std::string text;
  for (int lineNumber = 1; std::getline(in, text); ++lineNumber) {
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream line(text);
    std::string command;
    if (!(line >> command)) continue;
    const auto fail = [&](const std::string& what) {
      throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + what);
    };
    if (command == "glyph") {
      if (current) fail("glyph inside a glyph");
      glyphs.push_back({});
      // This pointer into the vector stays valid because another glyph is refused until "end"
      // clears it, so no push_back can move the elements while it is in use.
      current = &glyphs.back();
      if (!(line >> current->fileName)) fail("glyph needs a file name");
      pen = 1;
      continue;
    }
    if (!current) fail("'" + command + "' outside a glyph");
    std::vector<double> numbers;
    for (double v; line >> v;) numbers.push_back(v);
    // The loop above stops at the end of the line or at a word that is no number; only the former
    // sets eof, so "1 2 x" is refused here.
    if (!line.eof()) fail("not a number");
    if (command == "end") {
      current = nullptr;
    } else if (command == "pen") {
      if (numbers.size() != 1 || numbers[0] < 1 || numbers[0] > 4) fail("pen takes 1..4");
      pen = static_cast<int>(numbers[0]);
    } else if (command == "line") {
      if (numbers.size() < 4 || numbers.size() % 2 != 0) fail("line takes pairs of points");
      // Each further point joins to the one before it: six numbers give two segments that share
      // the middle point.
      for (std::size_t i = 2; i < numbers.size(); i += 2) {
        Segment(current->raster, numbers[i - 2], numbers[i - 1], numbers[i], numbers[i + 1], pen);
      }
    } else if (command == "arc") {
      if (numbers.size() != 6) fail("arc takes cx cy rx ry a0 a1");
      Arc(current->raster, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5],
          pen);
    } else {
      fail("unknown command '" + command + "'");
    }
  }
  if (current) throw std::runtime_error("glyph " + current->fileName + " has no end");
  return glyphs;
}

}  // namespace ocr::tools
