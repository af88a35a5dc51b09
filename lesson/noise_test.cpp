/*
 * Measures recognition under noise by making seeded noisy copies of each template and asking the
 * network which template it sees. ForEachCopy is the shared loop: RunNoiseTest counts the right
 * answers at each level, FailedCopies keeps the wrong ones. Because a copy depends only on the
 * picture, seed, template index, percent and sample number, FailedCopies rebuilds the very copies
 * that RunNoiseTest counted when given the same arguments.
 */
#include "lesson/noise_test.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "engine/recognition.h"

namespace ocr {
namespace {

// A draw from [0, bound) without the bias of a plain remainder, the same on
// every standard library (std::uniform_int_distribution is not).
std::uint64_t Below(std::mt19937_64& random, std::uint64_t bound) {
  // The limit is a multiple of bound, so each remainder is equally likely below it. With bound
  // 900, the 16 highest draws are thrown away and redrawn. A bound of 0 would divide by zero.
  const std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
  std::uint64_t draw = random();
  while (draw >= limit) draw = random();
  return draw % bound;
}

template <class Visit>
void ForEachCopy(const Perceptron& network, const std::vector<GlyphRaster>& templates,
                 std::uint64_t seed, int percent, int samples, Visit visit) {
  // Stops at the shorter of outputs and templates, so neither is indexed past its end.
  for (int k = 1; k <= network.OutputCount && k <= static_cast<int>(templates.size()); ++k) {
    for (int sample = 0; sample < samples; ++sample) {
      GlyphRaster copy =
          NoisyCopy(templates[static_cast<std::size_t>(k - 1)], seed, k, percent, sample);
      const std::optional<int> winner = Recognize(network, copy).winner;
      visit(k, sample, winner, std::move(copy));
    }
  }
}

}  // namespace

int FlippedPixels(int percent) {
  return static_cast<int>(std::lround(kInputCount * percent / 100.0));
}

GlyphRaster NoisyCopy(const GlyphRaster& picture, std::uint64_t seed, int templateIndex,
                      int percent, int sample) {
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                         static_cast<std::uint32_t>(templateIndex),
                         static_cast<std::uint32_t>(percent), static_cast<std::uint32_t>(sample)};
  std::mt19937_64 random(sequence);
  std::vector<int> cells(kInputCount);
  std::iota(cells.begin(), cells.end(), 0);
  GlyphRaster copy = picture;
  // A partial Fisher-Yates shuffle: the first `flipped` cells are distinct.
  const int flipped = FlippedPixels(percent);
  // Percent must not exceed 100: at 101 there would be 909 flips, and Below would get a bound of 0
  // at i = 900.
  for (int i = 0; i < flipped; ++i) {
    const auto j =
        static_cast<std::size_t>(i) +
        static_cast<std::size_t>(Below(random, static_cast<std::uint64_t>(kInputCount - i)));
    std::swap(cells[static_cast<std::size_t>(i)], cells[j]);
    // Cells number the field row by row: cell 65 is x = 5, y = 2 when a row has 30 pixels.
    const int x = cells[static_cast<std::size_t>(i)] % kRasterSize;
    const int y = cells[static_cast<std::size_t>(i)] / kRasterSize;
    copy.SetPixel(x, y, copy.Pixel(x, y) == kWhite ? kBlack : kWhite);
  }
  return copy;
}

int NoiseTestResult::Total(std::size_t level) const {
  return std::accumulate(recognised[level].begin(), recognised[level].end(), 0);
}

NoiseTestResult RunNoiseTest(const Perceptron& network, const std::vector<GlyphRaster>& templates,
                             std::uint64_t seed, int samples, NoiseLevels levels) {
  NoiseTestResult result;
  result.seed = seed;
  result.samples = samples;
  // A step below 1 is raised to 1, or the loop would never end. Steps of 5 up to 50 give 11
  // levels.
  for (int percent = 0; percent <= levels.top; percent += std::max(levels.step, 1)) {
    result.percents.push_back(percent);
    std::vector<int> counts(static_cast<std::size_t>(network.OutputCount), 0);
    ForEachCopy(network, templates, seed, percent, samples,
                [&](int k, int, std::optional<int> winner, GlyphRaster&&) {
                  // An empty winner never equals k, so a copy on which no output fired counts as a
                  // miss.
                  if (winner == k) ++counts[static_cast<std::size_t>(k - 1)];
                });
    result.recognised.push_back(std::move(counts));
  }
  return result;
}

std::vector<FailedCopy> FailedCopies(const Perceptron& network,
                                     const std::vector<GlyphRaster>& templates, std::uint64_t seed,
                                     int percent, int samples) {
  std::vector<FailedCopy> failed;
  ForEachCopy(network, templates, seed, percent, samples,
              [&](int k, int sample, std::optional<int> winner, GlyphRaster&& copy) {
                if (winner != k) failed.push_back(FailedCopy{k, sample, winner, std::move(copy)});
              });
  return failed;
}

}  // namespace ocr
