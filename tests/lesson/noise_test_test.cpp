// The noise test: seeded noisy copies of the templates, recognised with the
// lesson's weights, which it leaves as they were.

#include "lesson/noise_test.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "../engine/reference_rule.h"
#include "engine/recognition.h"
#include "lesson/lesson.h"
#include "memory_store.h"

namespace ocr {
namespace {

using testing_support::MemoryStore;

std::set<int> FlippedCells(const GlyphRaster& a, const GlyphRaster& b) {
  std::set<int> cells;
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x) {
      if ((a.Pixel(x, y) == kWhite) != (b.Pixel(x, y) == kWhite)) cells.insert(y * kRasterSize + x);
    }
  }
  return cells;
}

// The copy as its documented recipe makes it, written out plainly: draw a
// cell among those not yet flipped, by rejection, and flip it.
GlyphRaster PlainCopy(const GlyphRaster& picture, std::uint64_t seed, int k, int percent,
                      int sample) {
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                         static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(percent),
                         static_cast<std::uint32_t>(sample)};
  std::mt19937_64 random(sequence);
  std::vector<int> left;
  for (int cell = 0; cell < kInputCount; ++cell) left.push_back(cell);
  GlyphRaster copy = picture;
  const int flips = static_cast<int>(std::lround(9.0 * percent));
  for (int i = 0; i < flips; ++i) {
    const std::uint64_t n = left.size() - static_cast<std::size_t>(i);
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    std::uint64_t draw;
    do {
      draw = random();
    } while (draw >= limit);
    std::swap(left[static_cast<std::size_t>(i)], left[static_cast<std::size_t>(i + draw % n)]);
    const int x = left[static_cast<std::size_t>(i)] % kRasterSize;
    const int y = left[static_cast<std::size_t>(i)] / kRasterSize;
    copy.SetPixel(x, y, copy.Pixel(x, y) == kWhite ? kBlack : kWhite);
  }
  return copy;
}

class NoiseTest : public testing::Test {
 protected:
  NoiseTest() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(3, store) {
    lesson.TrainingRun();
    for (int k = 1; k <= lesson.TemplateCount(); ++k) pictures.push_back(lesson.TemplatePicture(k));
  }
  MemoryStore store;
  Lesson lesson;
  std::vector<GlyphRaster> pictures;
};

TEST_F(NoiseTest, ACopyFlipsExactlyItsShareOfDistinctPixelsAsTheRecipeSays) {
  for (const int percent : {0, 5, 25, 50}) {
    for (const int sample : {0, 7}) {
      const GlyphRaster copy = NoisyCopy(pictures[3], 11, 4, percent, sample);
      EXPECT_EQ(static_cast<int>(FlippedCells(pictures[3], copy).size()), FlippedPixels(percent));
      EXPECT_EQ(copy, PlainCopy(pictures[3], 11, 4, percent, sample)) << percent << " " << sample;
      EXPECT_EQ(copy, NoisyCopy(pictures[3], 11, 4, percent, sample)) << "the same seed, the same";
    }
  }
  EXPECT_EQ(FlippedPixels(5), 45);
  EXPECT_EQ(FlippedPixels(50), 450);
  EXPECT_NE(NoisyCopy(pictures[0], 11, 1, 10, 0), NoisyCopy(pictures[0], 11, 1, 10, 1));
  EXPECT_NE(NoisyCopy(pictures[0], 11, 1, 10, 0), NoisyCopy(pictures[0], 12, 1, 10, 0));
}

// A known answer: the cells that copy 0 of L at 5 % with seed 11 flips,
// pinned, so that a class's seed gives the same copies in every version.
TEST_F(NoiseTest, ACopysFlippedCellsAreKnownForItsSeed) {
  const std::set<int> flipped = FlippedCells(pictures[3], NoisyCopy(pictures[3], 11, 4, 5, 0));
  EXPECT_EQ(flipped, (std::set<int>{14,  16,  40,  41,  70,  96,  113, 130, 132, 152, 164, 205,
                                    213, 251, 254, 264, 288, 312, 318, 323, 395, 424, 425, 430,
                                    511, 520, 539, 547, 613, 640, 649, 653, 654, 657, 692, 713,
                                    726, 738, 782, 786, 789, 816, 839, 851, 869}));
}

// Every count is what a plain replay of the copies through the window's
// recognition gives, and the network is left as it was.
TEST_F(NoiseTest, CountsAreAPlainReplayAndChangeNothing) {
  const Perceptron before = lesson.Network();
  const NoiseTestResult result = lesson.NoiseTest(2026, 6);
  EXPECT_TRUE(reference::BitIdentical(lesson.Network(), before));
  ASSERT_EQ(result.percents.size(), static_cast<std::size_t>(kNoiseLevelCount));
  EXPECT_EQ(result.percents.back(), 50);
  for (std::size_t level = 0; level < result.percents.size(); ++level) {
    for (int k = 1; k <= lesson.TemplateCount(); ++k) {
      int recognised = 0;
      for (int sample = 0; sample < 6; ++sample) {
        const GlyphRaster copy = PlainCopy(pictures[static_cast<std::size_t>(k - 1)], 2026, k,
                                           result.percents[level], sample);
        recognised += Recognize(before, copy).winner == k;
      }
      EXPECT_EQ(result.recognised[level][static_cast<std::size_t>(k - 1)], recognised)
          << result.percents[level] << " % template " << k;
    }
  }
  // Without noise a trained network knows every template.
  EXPECT_EQ(result.Total(0), 6 * lesson.TemplateCount());
  EXPECT_LT(result.Total(kNoiseLevelCount - 1), result.Total(0));
}

TEST_F(NoiseTest, TheFailedCopiesAreTheOnesNotCounted) {
  const NoiseTestResult result = lesson.NoiseTest(5);
  for (const int level : {4, 8}) {
    const auto failed = FailedCopies(lesson.Network(), pictures, 5, result.percents[level]);
    EXPECT_EQ(static_cast<int>(failed.size()), kNoiseSamples * lesson.TemplateCount() -
                                                   result.Total(static_cast<std::size_t>(level)));
    for (const auto& copy : failed) {
      EXPECT_NE(Recognize(lesson.Network(), copy.picture).winner, copy.templateIndex);
      EXPECT_EQ(copy.recognisedAs, Recognize(lesson.Network(), copy.picture).winner);
    }
  }
}

}  // namespace
}  // namespace ocr
