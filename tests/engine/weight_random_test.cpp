#include "engine/weight_random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ocr {
namespace {

// Known answers: the seed's state comes from splitmix64, whose published
// test vector for 1234567 starts 6457827717110365317, 3203168211198807973,
// and the draws are xoshiro256** on it (values from an independent script of
// both published algorithms). A seed named in a lesson repeats the same
// weights on every machine and in every later version.
struct KnownDraws {
  std::uint64_t seed;
  std::uint64_t first[4];
};

class WeightRandomKnown : public testing::TestWithParam<KnownDraws> {};

TEST_P(WeightRandomKnown, GivesThePublishedAlgorithmsDraws) {
  WeightRandom random(GetParam().seed);
  for (const std::uint64_t expected : GetParam().first) EXPECT_EQ(random.Next(), expected);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WeightRandomKnown,
                         testing::Values(KnownDraws{0,
                                                    {0x99ec5f36cb75f2b4, 0xbf6e1f784956452a,
                                                     0x1a5f849d4933e6e0, 0x6aa594f1262d2d2c}},
                                         KnownDraws{1234567,
                                                    {0x30a3a1c363600467, 0x19405f0f579929ca,
                                                     0x115beaac046ddbd9, 0xeb17caf48f27d7f6}}));

TEST(WeightRandom, UniformDrawsAreKnownForASeed) {
  WeightRandom tens(7);
  std::vector<std::uint32_t> drawn;
  for (int i = 0; i < 12; ++i) drawn.push_back(tens.Uniform(10));
  EXPECT_EQ(drawn, (std::vector<std::uint32_t>{7, 2, 8, 9, 9, 8, 0, 1, 4, 1, 5, 7}));
  WeightRandom thousands(2026);
  drawn.clear();
  for (int i = 0; i < 8; ++i) drawn.push_back(thousands.Uniform(1000));
  EXPECT_EQ(drawn, (std::vector<std::uint32_t>{573, 283, 812, 893, 812, 788, 833, 828}));
}

TEST(WeightRandom, TheSameSeedRepeatsTheDraws) {
  WeightRandom a(123), b(123), c(124);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const auto x = a.Next();
    EXPECT_EQ(x, b.Next());
    differs |= x != c.Next();
  }
  EXPECT_TRUE(differs);
}

TEST(WeightRandom, TenValuesComeEvenly) {
  // Chi-square with 9 degrees of freedom; 27.9 is its 0.1 % point.
  WeightRandom random(1);
  std::array<int, 10> counts{};
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const auto r = random.Uniform(10);
    ASSERT_LT(r, 10u);
    ++counts[r];
  }
  double chi = 0;
  for (int c : counts) chi += (c - kDraws / 10.0) * (c - kDraws / 10.0) / (kDraws / 10.0);
  EXPECT_LT(chi, 27.9);
}

TEST(WeightRandom, ClockSeededGeneratorsDoNotRepeatEachOther) {
  // Two generators made back to back, as a stalled clock would make them.
  WeightRandom a(WeightRandom::ClockSeed());
  WeightRandom b(WeightRandom::ClockSeed());
  int equal = 0;
  for (int i = 0; i < 64; ++i) equal += a.Uniform(10) == b.Uniform(10);
  EXPECT_LT(equal, 32);
}

TEST(WeightRandom, HasNoRunsOfEqualDraws) {
  WeightRandom random(77);
  int longest = 0, run = 0;
  std::uint32_t last = 99;
  for (int i = 0; i < 9000; ++i) {
    const auto r = random.Uniform(10);
    run = r == last ? run + 1 : 1;
    longest = std::max(longest, run);
    last = r;
  }
  EXPECT_LT(longest, 8) << "a clock reseeded before every draw gives runs of hundreds";
}

TEST(WeightRandom, UniformOfOneIsZero) {
  WeightRandom random(5);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(random.Uniform(1), 0u);
}

}  // namespace
}  // namespace ocr
