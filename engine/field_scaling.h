#pragma once

// A picture of another size brought to the 30 x 30 field, by a rule a
// teacher can check by hand: each field pixel covers its share of the
// picture (30 equal columns and rows, a picture pixel cut by a border
// counted by the part of it that lies inside), the lightness of that area
// is averaged ((0.299 R + 0.587 G + 0.114 B) / 255 for each picture pixel,
// weighted by its part), and the field pixel is black when the average is
// below one half, else white.

#include "engine/glyph_raster.h"

namespace ocr {

// Whether a picture is of the field's own size and is taken as it is.
inline bool IsFieldSized(const GlyphRaster& picture) {
  return picture.Width() == kRasterSize && picture.Height() == kRasterSize;
}

// The picture at 30 x 30 by the rule above; a 30 x 30 picture comes back as
// black and white by the same rule.
GlyphRaster ScaledToField(const GlyphRaster& picture);

}  // namespace ocr
