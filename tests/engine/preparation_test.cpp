#include "engine/preparation.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace ocr {
namespace {

using Cells = std::set<std::pair<int, int>>;  // (x, y)

InputVector VectorOf(const Cells& cells) {
  InputVector x{};
  for (const auto& [cx, cy] : cells) x[ElementOfPixel(cx, cy)] = 1;
  return x;
}

Cells CellsOf(const InputVector& x) {
  Cells cells;
  for (int y = 0; y < kRasterSize; ++y) {
    for (int cx = 0; cx < kRasterSize; ++cx) {
      if (x[ElementOfPixel(cx, y)] != 0) cells.emplace(cx, y);
    }
  }
  return cells;
}

Cells Row(int y, int from, int to) {
  Cells cells;
  for (int x = from; x <= to; ++x) cells.emplace(x, y);
  return cells;
}

Cells Column(int x, int from, int to) {
  Cells cells;
  for (int y = from; y <= to; ++y) cells.emplace(x, y);
  return cells;
}

Cells Moved(const Cells& cells, FieldShift by) {
  Cells moved;
  for (const auto& [x, y] : cells) moved.emplace(x + by.dx, y + by.dy);
  return moved;
}

struct Case {
  const char* name;
  Cells drawn;
  FieldShift frame;
  FieldShift mass;
};

Cells Union(Cells a, const Cells& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Worked by hand: the frame's free columns (30 - width) split with the odd
// one on the right, so its left edge goes to (30 - width) / 2; the centre
// of mass goes to floor(15 - mean), a half cell rounding right and down,
// and is held back where ink would leave the field.
const Case kCases[] = {
    {"empty_field", {}, {0, 0}, {0, 0}},
    {"one_cell_top_left", {{0, 0}}, {14, 14}, {15, 15}},
    {"one_cell_bottom_right", {{29, 29}}, {-15, -15}, {-14, -14}},
    {"two_cells_a_half_cell_off", {{3, 5}, {4, 5}}, {11, 9}, {11, 10}},
    // The whole width: no room to move sideways.
    {"touching_left_and_right", Row(3, 0, 29), {0, 11}, {0, 12}},
    {"touching_top", Row(0, 10, 13), {3, 14}, {3, 15}},
    {"touching_bottom", Row(29, 10, 13), {3, -15}, {3, -14}},
    // A stray dot in the corner and a 2 x 2 block: the frame spans both; the
    // mass leans to the block, and would move it 2 rows up, which the dot
    // in the top row holds back.
    {"stray_dot", Union({{0, 0}}, {{10, 20}, {11, 20}, {10, 21}, {11, 21}}), {9, 4}, {6, 0}},
    // Most ink in the right column, one cell at the left edge: the mass
    // would move everything 14 columns left and is held where it is.
    {"mass_held_at_the_edge", Union({{0, 29}}, Column(29, 0, 28)), {0, 0}, {0, 0}},
    // Three cells: the frame's odd free column goes right (13 left, 14
    // right); the mean 11 would go to 14.5, three and a half columns, and
    // the half rounds right.
    {"odd_width_and_half_cell", Row(7, 10, 12), {3, 7}, {4, 8}},
};

class Preparations : public ::testing::TestWithParam<Case> {};

TEST_P(Preparations, MoveTheDrawingWholeAsWorkedOut) {
  const Case& c = GetParam();
  const InputVector drawn = VectorOf(c.drawn);
  EXPECT_EQ(FrameShift(drawn), c.frame);
  EXPECT_EQ(MassShift(drawn), c.mass);

  InputVector x = drawn;
  PrepareVector(x, Preparation::AsDrawn);
  EXPECT_EQ(x, drawn);
  x = drawn;
  PrepareVector(x, Preparation::Frame);
  EXPECT_EQ(CellsOf(x), Moved(c.drawn, c.frame));
  x = drawn;
  PrepareVector(x, Preparation::Mass);
  EXPECT_EQ(CellsOf(x), Moved(c.drawn, c.mass));
  x = drawn;
  PrepareVector(x, Preparation::FirstInk);
  InputVector aligned = drawn;
  AlignVector(aligned);
  EXPECT_EQ(x, aligned);
  // Prepared once, a drawing is where the preparation wants it.
  for (const Preparation p : {Preparation::Frame, Preparation::Mass}) {
    InputVector once = drawn;
    PrepareVector(once, p);
    InputVector twice = once;
    PrepareVector(twice, p);
    EXPECT_EQ(twice, once) << PreparationKey(p);
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, Preparations, ::testing::ValuesIn(kCases),
                         [](const auto& drawing) { return std::string(drawing.param.name); });

// Wherever a drawing lies, frame and mass give the same vector, as long as
// it is moved whole; the flat shift does too, but a stray dot breaks it.
TEST(Preparations, FrameAndMassSurviveADrawingMovedAndAStrayDotOnlyMovesThem) {
  const Cells glyph = Union(Row(10, 8, 16), Union(Row(11, 8, 8), Row(12, 8, 16)));
  for (const Preparation p : {Preparation::Frame, Preparation::Mass}) {
    InputVector here = VectorOf(glyph);
    InputVector there = VectorOf(Moved(glyph, {9, 13}));
    PrepareVector(here, p);
    PrepareVector(there, p);
    EXPECT_EQ(here, there) << PreparationKey(p);
  }
  // A dot above: under the flat shift no cell of the glyph is where it was
  // without the dot (element 1 is the dot's now).
  const Cells dotted = Union(glyph, {{12, 0}});
  InputVector first = VectorOf(dotted);
  PrepareVector(first, Preparation::FirstInk);
  InputVector clean = VectorOf(glyph);
  PrepareVector(clean, Preparation::FirstInk);
  int same = 0;
  for (int j = 2; j <= kInputCount; ++j) same += first[j] == 1 && clean[j] == 1;
  EXPECT_EQ(same, 0) << "the dot moved the whole glyph away from where it was learnt";
}

TEST(Preparations, HaveAWordEachThatReadsBack) {
  std::set<std::string_view> words;
  for (const Preparation p : kPreparations) {
    words.insert(PreparationKey(p));
    EXPECT_EQ(PreparationOfKey(PreparationKey(p)), p);
  }
  EXPECT_EQ(words, (std::set<std::string_view>{"first", "none", "frame", "mass"}));
  for (const char* word : {"", "First", "centre", "frame "}) {
    EXPECT_EQ(PreparationOfKey(word), std::nullopt) << word;
  }
}

}  // namespace
}  // namespace ocr
