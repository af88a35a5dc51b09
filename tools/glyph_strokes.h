#pragma once

// Stroke descriptions of the installed templates, drawn the way a user draws
// with the program's pen: every point of a stroke sets a diagonal run of
// "pen" pixels going down to the right.
//
// Format, one command a line, '#' starts a comment:
//   glyph <file name>        starts a glyph on a blank 30 x 30 field
//   pen <1..4>               thickness of the following strokes
//   line x0 y0 x1 y1 [...]   a polyline through the points
//   arc cx cy rx ry a0 a1    an elliptic arc from angle a0 to a1 in degrees;
//                            0 points right, 90 points down
//   end                      finishes the glyph

#include <istream>
#include <string>
#include <vector>

#include "engine/glyph_raster.h"

namespace ocr::tools {

struct StrokeGlyph {
  std::string fileName;
  GlyphRaster raster;
};

// Throws std::runtime_error naming the line of a malformed command.
std::vector<StrokeGlyph> ReadStrokeGlyphs(std::istream& in);

}  // namespace ocr::tools
