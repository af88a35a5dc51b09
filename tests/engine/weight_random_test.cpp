#include "engine/weight_random.h"

#include <gtest/gtest.h>

#include <array>

namespace ocr {
namespace {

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
  auto a = WeightRandom::FromClock();
  auto b = WeightRandom::FromClock();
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
