/*
 * Follows a drawing from pixels to the network's input vector. SampleRaster reads the 30 x 30
 * field row by row into 900 ones and zeros, and AlignVector then shifts them in place until the
 * first one stands at element 1. PixelMap and VectorText show the picture as sampled, before any
 * shift. The remaining tests fix the ground under these: counting from 1, the byte order of
 * colours, and what a raster does outside its borders.
 */
#include "engine/glyph_raster.h"

#include <gtest/gtest.h>

#include <vector>

namespace ocr {
namespace {

struct Ink {
  int x;
  int y;
};

GlyphRaster RasterWith(const std::vector<Ink>& ink, Colour colour = kBlack) {
  GlyphRaster raster;
  for (const auto& p : ink) raster.SetPixel(p.x, p.y, colour);
  return raster;
}

std::vector<int> OnesOf(const InputVector& v) {
  std::vector<int> ones;
  for (int i = 1; i <= kInputCount; ++i) {
    if (v[i] == 1) ones.push_back(i);
  }
  return ones;
}

TEST(OneBased, ElementIStandsAtStorageIMinusOne) {
  InputVector v;
  v[1] = 7;
  v[900] = 9;
  EXPECT_EQ(v.Storage()[0], 7);
  EXPECT_EQ(v.Storage()[899], 9);
  // An element is y * 30 + x + 1, so (0, 1) gives 31 and (29, 29) gives 870 + 29 + 1 = 900.
  EXPECT_EQ(ElementOfPixel(0, 0), 1);
  EXPECT_EQ(ElementOfPixel(29, 0), 30);
  EXPECT_EQ(ElementOfPixel(0, 1), 31);
  EXPECT_EQ(ElementOfPixel(29, 29), 900);
}

TEST(Colour, ComponentsAreWrittenBlueGreenRed) {
  EXPECT_EQ(MakeColour(255, 255, 255), kWhite);
  EXPECT_EQ(MakeColour(0, 255, 255), kAqua);
  // Red takes the lowest byte, so 0x12, 0x34, 0x56 read backwards in the number.
  EXPECT_EQ(MakeColour(0x12, 0x34, 0x56), 0x00563412u);
  EXPECT_EQ(RedOf(0x00563412u), 0x12);
  EXPECT_EQ(GreenOf(0x00563412u), 0x34);
  EXPECT_EQ(BlueOf(0x00563412u), 0x56);
}

struct SampleCase {
  const char* name;
  std::vector<Ink> ink;
  std::vector<int> sampled;
  std::vector<int> aligned;
};

class SampleAndAlign : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleAndAlign, GivesTheOnesOfTheCase) {
  const auto& c = GetParam();
  InputVector v = SampleRaster(RasterWith(c.ink));
  EXPECT_EQ(OnesOf(v), c.sampled);
  // AlignVector overwrites v, so the sampled ones have to be compared before this call.
  AlignVector(v);
  EXPECT_EQ(OnesOf(v), c.aligned);
}

// In three_pixels the first one is at 2 * 30 + 5 + 1 = 66, so everything moves down by 65: 66, 67,
// 96 become 1, 2, 31. The shift runs over the flat vector and knows no rows, which is why the end
// of one row and the start of the next land side by side at 1 and 2. A blank vector has no first
// one and stays blank.
INSTANTIATE_TEST_SUITE_P(
    Rasters, SampleAndAlign,
    testing::Values(SampleCase{"blank", {}, {}, {}}, SampleCase{"top_left", {{0, 0}}, {1}, {1}},
                    SampleCase{"bottom_right", {{29, 29}}, {900}, {1}},
                    SampleCase{"three_pixels", {{5, 2}, {6, 2}, {5, 3}}, {66, 67, 96}, {1, 2, 31}},
                    SampleCase{"end_of_row_wraps_flat", {{29, 0}, {0, 1}}, {30, 31}, {1, 2}}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(SampleRaster, AnyColourButExactWhiteIsInk) {
  const InputVector v = SampleRaster(RasterWith({{0, 0}}, MakeColour(255, 255, 254)));
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(PixelMap(RasterWith({{0, 0}}, MakeColour(255, 255, 254))).Cell(0, 0), kBlack);
}

TEST(SampleRaster, ReadsOnlyTheTopLeftCornerOfALargerPicture) {
  GlyphRaster big(40, 40);
  big.SetPixel(35, 35, kBlack);
  big.SetPixel(2, 3, kBlack);
  EXPECT_EQ(OnesOf(SampleRaster(big)), std::vector<int>{ElementOfPixel(2, 3)});
}

TEST(SampleRaster, PositionsOutsideASmallerPictureAreInk) {
  // At width 29 only column 29 is outside, which gives a single one per row, at elements 30, 60
  // and on to 900.
  const GlyphRaster small(29, 30);
  const InputVector v = SampleRaster(small);
  std::vector<int> expected;
  for (int y = 0; y < 30; ++y) expected.push_back(ElementOfPixel(29, y));
  EXPECT_EQ(OnesOf(v), expected);
}

TEST(AlignVector, GivesTheSameVectorWhereverTheGlyphLies) {
  const std::vector<Ink> glyph = {{3, 4}, {4, 5}, {5, 6}, {3, 6}, {10, 12}};
  InputVector reference = SampleRaster(RasterWith(glyph));
  AlignVector(reference);
  // The farthest move, 19 and 17, puts the pixel (10, 12) on (29, 29), the last corner. Any
  // farther and SetPixel would drop ink, and the vectors would differ.
  for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {7, 9}, {19, 17}}) {
    std::vector<Ink> moved;
    for (const auto& p : glyph) moved.push_back({p.x + dx, p.y + dy});
    InputVector v = SampleRaster(RasterWith(moved));
    AlignVector(v);
    EXPECT_EQ(v, reference) << "moved by " << dx << ", " << dy;
  }
}

TEST(PixelMap, ShowsTheUnalignedPictureInAquaAndBlack) {
  // An aligned map would start at cell (0, 0); here the ink must stay at (5, 2).
  const PixelMapCells cells = PixelMap(RasterWith({{5, 2}, {29, 29}}));
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 30; ++column) {
      const bool ink = (column == 5 && row == 2) || (column == 29 && row == 29);
      EXPECT_EQ(cells.Cell(column, row), ink ? kBlack : kAqua) << column << ", " << row;
    }
  }
}

TEST(VectorText, WritesOneLineOfDigitsPerRow) {
  const InputVector v = SampleRaster(RasterWith({{3, 0}, {4, 0}, {0, 29}}));
  const auto all = VectorText(v, 1, 30);
  ASSERT_EQ(all.size(), 30u);
  EXPECT_EQ(all[0], "000110000000000000000000000000");
  EXPECT_EQ(all[1], std::string(30, '0'));
  EXPECT_EQ(all[29], "1" + std::string(29, '0'));

  // Rows count from 1 and both ends are included: 22 - 7 + 1 = 16 lines, for y from 6 to 21.
  const auto middle = VectorText(v, 7, 22);
  EXPECT_EQ(middle.size(), 16u);
  for (const auto& line : middle) EXPECT_EQ(line, std::string(30, '0'));
}

TEST(VectorText, ShowsRowsSevenToTwentyTwoOfTheSampledPicture) {
  // The pixels at y 5 and 22 lie one row beyond either end, so a range off by one would show them
  // in the first or last line.
  const InputVector v = SampleRaster(RasterWith({{0, 6}, {29, 21}, {1, 5}, {1, 22}}));
  const auto lines = VectorText(v, 7, 22);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines.front(), "1" + std::string(29, '0'));
  EXPECT_EQ(lines.back(), std::string(29, '0') + "1");
}

TEST(GlyphRaster, RefusesSizesOutOfRange) {
  EXPECT_THROW(GlyphRaster(0, 30), std::invalid_argument);
  EXPECT_THROW(GlyphRaster(30, -1), std::invalid_argument);
  EXPECT_THROW(GlyphRaster(GlyphRaster::kMaxSide + 1, 1), std::invalid_argument);
  EXPECT_NO_THROW(GlyphRaster(GlyphRaster::kMaxSide, 1));
}

TEST(GlyphRaster, OutsideReadsNoColourAndIgnoresWrites) {
  GlyphRaster raster;
  raster.SetPixel(-1, 0, kBlack);
  raster.SetPixel(30, 0, kBlack);
  // In row by row storage an unchecked x of 30 could land on (0, 1), so the whole raster is
  // compared with a fresh one.
  EXPECT_EQ(raster, GlyphRaster());
  EXPECT_EQ(raster.Pixel(-1, 0), kNoColour);
  EXPECT_EQ(raster.Pixel(0, 30), kNoColour);
}

}  // namespace
}  // namespace ocr
