/*
 * Expands one 64-bit seed into four state words, steps them for each draw and narrows a draw to a
 * range. The same seed and the same order of calls repeat the same numbers.
 */
#include "engine/weight_random.h"

#include <chrono>
#include <random>

namespace ocr {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// k must be 1 to 63: a shift by 64 is undefined.
constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

WeightRandom::WeightRandom(std::uint64_t seed) {
  // SplitMix64 advances seed by reference, so the four words differ and cannot all be zero, a
  // state the generator would never leave.
  for (auto& word : state_) word = SplitMix64(seed);
}

std::uint64_t WeightRandom::ClockSeed() {
  const auto ticks = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  std::uint64_t entropy = 0;
  try {
    std::random_device device;
    entropy = (std::uint64_t{device()} << 32) | device();
  } catch (...) {
    // No entropy source: the clock alone still seeds a sound generator.
  }
  return ticks ^ RotateLeft(entropy, 17);
}

std::uint64_t WeightRandom::Next() {
  const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

std::uint32_t WeightRandom::Uniform(std::uint32_t count) {
  // Lemire's multiply-and-reject on 32 random bits.
  std::uint64_t product = (Next() >> 32) * count;
  auto low = static_cast<std::uint32_t>(product);
  if (low < count) {
    // For count 6 the threshold is 2^32 mod 6 = 4, so a low half of 0 to 3 is drawn again.
    const std::uint32_t threshold = (0u - count) % count;
    while (low < threshold) {
      product = (Next() >> 32) * count;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace ocr
