/*
 * Checks the pen's arithmetic and its up/down state without opening a window. Two tables feed
 * PenRun directly: one maps field positions to cells of the 30 by 30 raster, the other checks
 * which pixels of a diagonal survive. The last test goes through Pen, where the button state
 * decides whether PenPlot yields pixels and EraserOn decides their colour.
 */
#include "ui/forms/pen.h"

#include <gtest/gtest.h>

namespace ocr::ui {
namespace {

struct PositionCase {
  int field;
  int column;  // -1 or 30: outside, not written
  int row;
};

// Where field positions land: X by 6.1, Y by 6.3, truncated toward zero.
class PenPositions : public testing::TestWithParam<PositionCase> {};

TEST_P(PenPositions, MapTheFieldToColumnAndRow) {
  const auto c = GetParam();
  // The other coordinate stays at 100, which lands inside the raster (column 16, row 15), so an
  // empty result can only come from the coordinate under test. 183 shows the two scales apart: 183
  // / 6.1 is column 30, outside, while 183 / 6.3 is still row 29.
  const auto column = PenRun(c.field, 100, 1);
  const auto row = PenRun(100, c.field, 1);
  if (c.column >= 0 && c.column < 30) {
    ASSERT_EQ(column.size(), 1u) << c.field;
    EXPECT_EQ(column[0].x, c.column) << c.field;
  } else {
    EXPECT_TRUE(column.empty()) << c.field;
  }
  ASSERT_EQ(row.size(), c.row >= 0 && c.row < 30 ? 1u : 0u) << c.field;
  if (!row.empty()) {
    EXPECT_EQ(row[0].y, c.row) << c.field;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PenPositions,
    testing::Values(PositionCase{-12, -1, -1}, PositionCase{-7, -1, -1}, PositionCase{-6, 0, 0},
                    PositionCase{0, 0, 0}, PositionCase{6, 0, 0}, PositionCase{7, 1, 1},
                    PositionCase{12, 1, 1}, PositionCase{61, 10, 9}, PositionCase{63, 10, 10},
                    PositionCase{67, 10, 10}, PositionCase{69, 11, 10}, PositionCase{122, 20, 19},
                    PositionCase{126, 20, 20}, PositionCase{128, 20, 20}, PositionCase{132, 21, 20},
                    PositionCase{177, 29, 28}, PositionCase{182, 29, 28}, PositionCase{183, 30, 29},
                    PositionCase{184, 30, 29}));

struct RunCase {
  int x;
  int y;
  int thickness;
  std::vector<PenPixel> pixels;
};

class PenRuns : public testing::TestWithParam<RunCase> {};

TEST_P(PenRuns, SetADiagonalDownToTheRight) {
  const auto c = GetParam();
  EXPECT_EQ(PenRun(c.x, c.y, c.thickness), c.pixels);
}

// Thickness 1 to 4 is the run's length; 0, 5 and 7 draw nothing. Pixels are clipped one by one:
// from -7, 70 the run starts at column -1, yet its second pixel 0, 12 remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, PenRuns,
    testing::Values(RunCase{70, 70, 1, {{11, 11}}}, RunCase{70, 70, 2, {{11, 11}, {12, 12}}},
                    RunCase{70, 70, 3, {{11, 11}, {12, 12}, {13, 13}}},
                    RunCase{70, 70, 4, {{11, 11}, {12, 12}, {13, 13}, {14, 14}}},
                    RunCase{70, 70, 0, {}}, RunCase{70, 70, 5, {}}, RunCase{70, 70, 7, {}},
                    RunCase{183, 70, 4, {}}, RunCase{184, 10, 1, {}},
                    RunCase{100, 184, 2, {{16, 29}}}, RunCase{-7, 70, 2, {{0, 12}}},
                    RunCase{-3, -3, 1, {{0, 0}}}, RunCase{178, 178, 4, {{29, 28}}}));

TEST(Pen, DrawsOnlyWhileDownAndInItsColour) {
  Pen pen;
  EXPECT_TRUE(pen.PenPlot(70, 70, 1).empty());
  pen.MouseDown();
  EXPECT_EQ(pen.PenPlot(70, 70, 1), (std::vector<PenPixel>{{11, 11}}));
  EXPECT_EQ(pen.InkColour(), kBlack);
  pen.EraserOn = true;
  EXPECT_EQ(pen.InkColour(), kWhite);
  pen.MouseUp();
  EXPECT_TRUE(pen.PenPlot(70, 70, 1).empty());
}

}  // namespace
}  // namespace ocr::ui
