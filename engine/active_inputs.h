#pragma once

// The fast side of the learning rule, inside the engine: its sources, tests
// and benchmarks include this, its public headers do not. A glyph's vector
// is mostly zeros, so the rule's two loops over all 900 inputs (the weighted
// sums and the correction of the weights) run over the list of its nonzero
// elements instead, with results identical bit for bit to the loops over all
// 900. Whoever compiles these loops compiles with -ffp-contract=off.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/glyph_raster.h"
#include "engine/perceptron.h"
#include "engine/preparation.h"

namespace ocr {

// The rule's view of a vector's nonzero elements, wherever they are kept:
// a turn reads a template's or an example's own list, never a copy of it.
struct Ink {
  const std::uint16_t* positions = nullptr;  // 0-based storage positions, increasing
  int count = 0;
  bool binary = true;              // every nonzero element is 1
  const double* values = nullptr;  // the elements, when not binary
};

// The nonzero elements of an input vector, in increasing order.
struct ActiveInputs {
  // 0-based storage positions; the slack past the last one takes whole
  // groups of eight written at once.
  std::array<std::uint16_t, kInputCount + 8> positions;
  int count = 0;
  bool binary = true;  // every nonzero element is 1, as in a sampled vector
  // The elements at `positions`; filled only when the vector is not binary.
  std::array<double, kInputCount> values;

  static ActiveInputs Of(const InputVector& x);
  // The ink of a raster, prepared: the same as Of() of its sampled and
  // prepared vector; the flat shift without making either.
  static ActiveInputs OfRaster(const GlyphRaster& raster,
                               Preparation preparation = Preparation::FirstInk);

  operator Ink() const { return {positions.data(), count, binary, values.data()}; }

 private:
  static ActiveInputs OfField(const GlyphRaster& raster);
};

// sums[k] = x[1] * rows[k][1] + ... + x[900] * rows[k][900], each sum from
// +0.0 in increasing input order. All sums run side by side, but the order of
// every single one is the plain loop's. A zero input is skipped, because
// adding its zero product never changes a sum that started at +0.0; with
// inputs of 1 the product is the weight itself.
template <std::size_t N>
std::array<double, N> WeightedSums(const std::array<const double*, N>& rows, const Ink& x) {
  std::array<double, N> sums{};
  const auto count = static_cast<std::size_t>(x.count);
  if (x.binary) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t m = x.positions[i];
      for (std::size_t k = 0; k < N; ++k) sums[k] += rows[k][m];
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t m = x.positions[i];
      for (std::size_t k = 0; k < N; ++k) sums[k] += x.values[i] * rows[k][m];
    }
  }
  return sums;
}

// Whether a row of weights is known to hold no negative zero (-0.0).
//
// The rule adds delta * 0 at every zero input: +0.0 when delta is +0.0 or
// positive, which turns a -0.0 weight into +0.0, and -0.0 otherwise, which
// changes nothing. Random weights hold -0.0 (a zero drawn with a minus sign),
// and no correction ever makes one. So a row's zero inputs need a visit only
// until the first such delta has cleaned it. The perceptron keeps this flag
// per row, and forgets it whenever a row is taken for writing.
//
// row[m] += delta * x[m] for every m, rounded exactly as that plain loop
// rounds, visiting the zero inputs only while the row may still hold -0.0.
inline void AddScaledInputs(std::span<double, kInputCount> row, double delta, const Ink& x,
                            bool& negativeZeroFree) {
  if (!x.binary || !std::isfinite(delta)) {
    // The plain loop, for inputs other than 0 and 1 or a delta that is no
    // number: every input counts then, zeros included.
    std::array<double, kInputCount> inputs{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(x.count); ++i) {
      inputs[x.positions[i]] = x.binary ? 1.0 : x.values[i];
    }
    for (std::size_t m = 0; m < row.size(); ++m) row[m] += delta * inputs[m];
    negativeZeroFree = false;
    return;
  }
  // Zero inputs: delta * 0 is +0.0 for a delta of +0.0 or more, which turns
  // -0.0 into +0.0 and leaves every other weight as it is.
  if (!std::signbit(delta) && !negativeZeroFree) {
    for (auto& weight : row) weight += 0.0;
    negativeZeroFree = true;
  }
  // Inputs of 1: delta * 1 is delta.
  if (delta != 0.0) {
    for (int i = 0; i < x.count; ++i) row[x.positions[static_cast<std::size_t>(i)]] += delta;
  }
}

// The rule's steps on a vector given by its nonzero elements: the same
// results as the public functions of perceptron.h, which call these.
void ForwardPass(const Perceptron& perceptron, const Ink& aligned, OutputValues& netInput);
void CorrectionStep(Perceptron& perceptron, const Ink& x, const OutputValues& target,
                    const OutputValues& output);

}  // namespace ocr
