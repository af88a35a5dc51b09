// Pictures of another size brought to the 30 x 30 field.

#include "engine/field_scaling.h"

#include <gtest/gtest.h>

namespace ocr {
namespace {

// A 30 x 30 picture drawn `factor` times larger: each pixel a block.
GlyphRaster Enlarged(const GlyphRaster& picture, int factor) {
  GlyphRaster large(kRasterSize * factor, kRasterSize * factor);
  for (int y = 0; y < large.Height(); ++y) {
    for (int x = 0; x < large.Width(); ++x)
      large.SetPixel(x, y, picture.Pixel(x / factor, y / factor));
  }
  return large;
}

GlyphRaster Ell() {
  GlyphRaster ell;
  for (int y = 4; y < 26; ++y) ell.SetPixel(8, y, kBlack);
  for (int x = 8; x < 22; ++x) ell.SetPixel(x, 25, kBlack);
  return ell;
}

TEST(ScaledToField, AnEnlargedDrawingComesBackExactly) {
  for (const int factor : {2, 3, 10}) {
    EXPECT_EQ(ScaledToField(Enlarged(Ell(), factor)), Ell()) << factor;
  }
}

// The threshold: an area black when its lightness averages below one half.
struct Shade {
  Colour colour;
  Colour field;
};

TEST(ScaledToField, AnAreaIsBlackWhenItsLightnessAveragesBelowOneHalf) {
  for (const Shade shade :
       {Shade{0x7F7F7F, kBlack}, Shade{0x808080, kWhite}, Shade{0x0000FF, kBlack} /* red: 0.299 */,
        Shade{0x00FF00, kWhite} /* green: 0.587 */, Shade{kWhite, kWhite}}) {
    EXPECT_EQ(ScaledToField(GlyphRaster(60, 45, shade.colour)).Pixel(7, 7), shade.field)
        << std::hex << shade.colour;
  }
  // Half of each area black, half white: lightness exactly one half, white.
  GlyphRaster halves(60, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 60; x += 2) halves.SetPixel(x, y, kBlack);
  }
  EXPECT_EQ(ScaledToField(halves), GlyphRaster());
}

// A picture pixel cut by a field border counts by the part inside: 45
// columns over 30 give each field column one and a half.
TEST(ScaledToField, ABorderPixelCountsByItsPartInside) {
  GlyphRaster picture(45, 30);
  for (int y = 0; y < 30; ++y) picture.SetPixel(1, y, kBlack);  // half in column 0, half in 1
  const GlyphRaster field = ScaledToField(picture);
  // Column 0 holds picture pixel 0 and half of 1: a third black; column 1
  // the other half of 1 and all of 2: a third black. Both stay white.
  EXPECT_EQ(field, GlyphRaster());
  for (int y = 0; y < 30; ++y) picture.SetPixel(0, y, kBlack);
  EXPECT_EQ(ScaledToField(picture).Pixel(0, 3), kBlack) << "two thirds black";
  EXPECT_EQ(ScaledToField(picture).Pixel(1, 3), kWhite);
}

TEST(ScaledToField, ASmallPictureIsEnlarged) {
  GlyphRaster small(3, 3);
  small.SetPixel(1, 1, kBlack);
  const GlyphRaster field = ScaledToField(small);
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x) {
      const bool centre = x >= 10 && x < 20 && y >= 10 && y < 20;
      EXPECT_EQ(field.Pixel(x, y), centre ? kBlack : kWhite) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace ocr
