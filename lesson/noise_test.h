#pragma once

// How much noise a network tolerates: noisy copies of every template, with
// a share of the 900 pixels flipped, recognised with the current weights.
// The copies come from a seed, so a class sees the same samples; nothing of
// the network changes.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/glyph_raster.h"
#include "engine/perceptron.h"

namespace ocr {

// 0 %, 5 %, ..., 50 % of the pixels flipped.
inline constexpr int kNoiseLevelStep = 5;
inline constexpr int kNoiseLevelCount = 11;
// Levels a teacher may choose instead: from 0 % by `step` up to `top` %.
// The fine ones look closely where almost every copy starts to fail.
struct NoiseLevels {
  int step = kNoiseLevelStep;
  int top = (kNoiseLevelCount - 1) * kNoiseLevelStep;
  friend bool operator==(const NoiseLevels&, const NoiseLevels&) = default;
};
inline constexpr NoiseLevels kCoarseNoiseLevels{};
inline constexpr NoiseLevels kFineNoiseLevels{1, 10};

// Noisy copies of each template at each level.
inline constexpr int kNoiseSamples = 20;

// The pixels flipped at a level: percent of 900, rounded.
int FlippedPixels(int percent);

// Copy `sample` of a template at a level: exactly FlippedPixels(percent)
// distinct pixels of the 30 x 30 field flipped (white to black, anything
// else to white), chosen by a Mersenne Twister (std::mt19937_64) seeded with
// std::seed_seq{seed low 32 bits, seed high 32 bits, templateIndex, percent,
// sample}, each pixel drawn uniformly from those not yet flipped.
GlyphRaster NoisyCopy(const GlyphRaster& picture, std::uint64_t seed, int templateIndex,
                      int percent, int sample);

struct NoiseTestResult {
  std::uint64_t seed = 0;
  int samples = kNoiseSamples;
  std::vector<int> percents;  // the levels, in order
  // recognised[level][k - 1]: the copies of template k recognised as k.
  std::vector<std::vector<int>> recognised;
  int Total(std::size_t level) const;
};

// templates[k - 1] is template k's picture, for k = 1..OutputCount.
NoiseTestResult RunNoiseTest(const Perceptron& network, const std::vector<GlyphRaster>& templates,
                             std::uint64_t seed, int samples = kNoiseSamples,
                             NoiseLevels levels = kCoarseNoiseLevels);

// The copies at one level that were not recognised as their template.
struct FailedCopy {
  int templateIndex;
  int sample;
  std::optional<int> recognisedAs;  // none when no output fired
  GlyphRaster picture;
};
std::vector<FailedCopy> FailedCopies(const Perceptron& network,
                                     const std::vector<GlyphRaster>& templates, std::uint64_t seed,
                                     int percent, int samples = kNoiseSamples);

}  // namespace ocr
