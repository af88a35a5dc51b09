#pragma once

// The source of random draws for weights and biases.
//
// The classic way of reseeding a generator from the clock before every draw
// gives runs of equal weights whenever the clock is coarse or stalls. Here one
// generator is seeded once (from the high-resolution clock and the system's
// entropy source at start-up, or from a fixed seed for a reproducible run), and
// every draw after that is uniform and independent of the clock.

#include <concepts>
#include <cstdint>

namespace ocr {

// Anything that gives uniform integers in [0, count).
template <class S>
concept UniformSource = requires(S source, std::uint32_t count) {
  { source.Uniform(count) } -> std::convertible_to<std::uint32_t>;
};

// xoshiro256** seeded through splitmix64.
class WeightRandom {
 public:
  explicit WeightRandom(std::uint64_t seed);

  // A seed from the high-resolution clock and std::random_device, for a run
  // that must be repeatable afterwards.
  static std::uint64_t ClockSeed();

  std::uint64_t Next();

  // Uniform in [0, count), without modulo bias; count must be at least 1.
  std::uint32_t Uniform(std::uint32_t count);

 private:
  std::uint64_t state_[4];
};

}  // namespace ocr
