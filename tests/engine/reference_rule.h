/*
 * Training samples and aligns a drawing, then alternates a forward pass with a correction of the
 * network until the outputs equal the target. BitIdentical then compares the network it leaves
 * with another. Because that comparison is exact, the order of the floating-point operations here
 * is part of the rule.
 */
#pragma once

// The learning rule written out plainly, element by element with every array
// the rule names, to hold the engine's faster code against.

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/perceptron.h"

namespace ocr::reference {

// Equal bit for bit, so that +0.0 and -0.0 count as different.
inline bool BitIdentical(const Perceptron& a, const Perceptron& b) {
  // Goes through all kMaxOutputs rows, so a change to a row beyond OutputCount is noticed as well.
  for (int k = 1; k <= kMaxOutputs; ++k) {
    if (std::memcmp(a.Weights[k].Storage().data(), b.Weights[k].Storage().data(),
                    sizeof(double) * kInputCount) != 0) {
      return false;
    }
  }
  return std::memcmp(a.Biases.Storage().data(), b.Biases.Storage().data(),
                     sizeof(double) * kMaxOutputs) == 0 &&
         std::bit_cast<std::uint64_t>(a.LearningRate) ==
             std::bit_cast<std::uint64_t>(b.LearningRate) &&
         a.PassCount == b.PassCount && a.IterationCount == b.IterationCount &&
         a.OutputCount == b.OutputCount;
}

// Adds the products from m = 1 upwards and the bias last; another order could round differently.
// Entries of net beyond OutputCount are left alone.
inline void ForwardPass(const Perceptron& p, const InputVector& x, OutputValues& net) {
  for (int k = 1; k <= p.OutputCount; ++k) {
    double sum = 0.0;
    for (int m = 1; m <= kInputCount; ++m) sum += static_cast<double>(x[m]) * p.Weights[k][m];
    net[k] = sum + p.Biases[k];
  }
}

inline int Training(Perceptron& p, const GlyphRaster& raster, int index) {
  const int n = p.OutputCount;
  OutputValues net, out, target, error, biasDelta;
  static OneBased<OneBased<double, kInputCount>, kMaxOutputs> weightDelta;
  for (int k = 1; k <= n; ++k) target[k] = k == index ? 1.0 : 0.0;
  InputVector x = SampleRaster(raster);
  AlignVector(x);
  const auto step = [&] {
    reference::ForwardPass(p, x, net);
    for (int k = 1; k <= n; ++k) out[k] = net[k] >= 0.0 ? 1.0 : 0.0;
  };
  const auto done = [&] {
    for (int k = 1; k <= n; ++k) {
      if (out[k] != target[k]) return false;
    }
    return true;
  };
  int steps = 0;
  step();
  // A network that already answers correctly returns 0 with its counters unchanged.
  while (!done()) {
    ++p.IterationCount;
    ++steps;
    // The error is 1, 0 or -1: at rate 0.2 a silent output that should fire gains 0.2 on its bias
    // and inked weights, and one firing wrongly loses 0.2.
    for (int k = 1; k <= n; ++k) error[k] = target[k] - out[k];
    for (int k = 1; k <= n; ++k) {
      for (int m = 1; m <= kInputCount; ++m) {
        weightDelta[k][m] = (p.LearningRate * error[k]) * static_cast<double>(x[m]);
      }
      biasDelta[k] = p.LearningRate * error[k];
    }
    for (int k = 1; k <= n; ++k) {
      // Rows without error are added to as well: at a positive rate their +0.0 turns a weight of
      // -0.0 into +0.0, which BitIdentical tells apart.
      for (int m = 1; m <= kInputCount; ++m) p.Weights[k][m] = p.Weights[k][m] + weightDelta[k][m];
      p.Biases[k] = p.Biases[k] + biasDelta[k];
    }
    step();
  }
  return steps;
}

}  // namespace ocr::reference
