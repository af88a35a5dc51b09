/*
 * Holds FloatText to one table of doubles and their texts, each row checked with a point and again
 * with a comma. The separator is an argument of FloatText, and DecimalSeparatorOf, tested apart,
 * reads it from a locale. Infinities and NaN stand outside the table.
 */
#include "engine/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ocr {
namespace {

struct FloatCase {
  double value;
  const char* withPoint;
};

class FloatTextTable : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatTextTable, FormatsWithAPoint) {
  EXPECT_EQ(FloatText(GetParam().value, "."), GetParam().withPoint);
}

TEST_P(FloatTextTable, FormatsWithAComma) {
  // No row has more than one point, so swapping it gives the comma form; 1E15 has none and must
  // read alike under both.
  std::string expected = GetParam().withPoint;
  for (auto& c : expected) {
    if (c == '.') c = ',';
  }
  EXPECT_EQ(FloatText(GetParam().value, ","), expected);
}

// The rows sit at the format's edges. Fifteen significant digits drop the binary tail of 0.1 +
// 0.2, 0.0001 stays plain where 0.00001 becomes 1E-5, and a sixteenth integer digit brings the
// exponent.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatTextTable,
    testing::Values(FloatCase{0.0, "0"}, FloatCase{-0.0, "0"}, FloatCase{0.2, "0.2"},
                    FloatCase{-0.09, "-0.09"}, FloatCase{1.0, "1"}, FloatCase{0.0001, "0.0001"},
                    FloatCase{0.00001, "1E-5"}, FloatCase{1e15, "1E15"},
                    FloatCase{-0.09 + 0.2, "0.11"},
                    FloatCase{5.551115123125783e-17, "5.55111512312578E-17"},
                    FloatCase{123456789012345.0, "123456789012345"},
                    FloatCase{1234567890123456.0, "1.23456789012346E15"}, FloatCase{100.0, "100"},
                    FloatCase{-20.25, "-20.25"}, FloatCase{0.00012345, "0.00012345"},
                    FloatCase{0.1 + 0.2, "0.3"}, FloatCase{9.9999999999999999e14, "1E15"},
                    FloatCase{-1.5e-7, "-1.5E-7"}, FloatCase{0.7, "0.7"},
                    FloatCase{1.0 / 3.0, "0.333333333333333"}));

struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(DecimalSeparator, ComesFromTheLocale) {
  EXPECT_EQ(DecimalSeparatorOf(std::locale::classic()), ".");
  // The locale owns the facet and deletes it, so the bare new needs no delete.
  EXPECT_EQ(DecimalSeparatorOf(std::locale(std::locale::classic(), new CommaPunct)), ",");
}

TEST(FloatText, NonFiniteValuesHaveAText) {
  EXPECT_EQ(FloatText(std::numeric_limits<double>::infinity(), "."), "INF");
  EXPECT_EQ(FloatText(-std::numeric_limits<double>::infinity(), "."), "-INF");
  EXPECT_EQ(FloatText(std::nan(""), "."), "NAN");
}

}  // namespace
}  // namespace ocr
