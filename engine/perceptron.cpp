#include "engine/perceptron.h"

#include <cmath>
#include <stdexcept>

namespace ocr {

ActiveInputs ActiveInputs::Of(const InputVector& x) {
  ActiveInputs active;
  const auto elements = x.Storage();
  for (std::size_t m = 0; m < elements.size(); ++m) {
    if (elements[m] == 0) continue;
    active.positions[static_cast<std::size_t>(active.count)] = static_cast<std::uint16_t>(m);
    active.values[static_cast<std::size_t>(active.count)] = static_cast<double>(elements[m]);
    active.binary = active.binary && elements[m] == 1;
    ++active.count;
  }
  return active;
}

void ForwardPass(const Perceptron& perceptron, const ActiveInputs& x, OutputValues& netInput) {
  // All ten sums run side by side, each in increasing input order: the
  // order of every single sum is the rule's, and a zero input is skipped
  // because adding its zero product never changes a sum that started at
  // +0.0. Rows above OutputCount are summed but never written.
  double sums[kMaxOutputs] = {};
  const double* rows[kMaxOutputs];
  for (int k = 0; k < kMaxOutputs; ++k) rows[k] = perceptron.Weights[k + 1].Storage().data();
  for (int i = 0; i < x.count; ++i) {
    const std::size_t m = x.positions[static_cast<std::size_t>(i)];
    const double value = x.values[static_cast<std::size_t>(i)];
    for (int k = 0; k < kMaxOutputs; ++k) sums[k] += value * rows[k][m];
  }
  for (int k = 1; k <= perceptron.OutputCount; ++k)
    netInput[k] = sums[k - 1] + perceptron.Biases[k];
}

void ForwardPass(const Perceptron& perceptron, const InputVector& aligned, OutputValues& netInput) {
  ForwardPass(perceptron, ActiveInputs::Of(aligned), netInput);
}

void StepActivation(const OutputValues& netInput, OutputValues& output, int n) {
  for (int k = 1; k <= n; ++k) output[k] = netInput[k] >= 0.0 ? 1.0 : 0.0;
}

void CorrectionStep(Perceptron& perceptron, const ActiveInputs& x, const OutputValues& target,
                    const OutputValues& output) {
  const double rate = perceptron.LearningRate;
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    const double delta = rate * (target[k] - output[k]);
    const std::uint32_t bit = std::uint32_t{1} << (k - 1);
    auto w = perceptron.Weights[k].Storage();
    perceptron.Biases[k] += delta;
    if (!x.binary || !std::isfinite(delta)) {
      // The rule as written, for inputs other than 0 and 1.
      std::array<double, kInputCount> inputs{};
      for (int i = 0; i < x.count; ++i)
        inputs[x.positions[static_cast<std::size_t>(i)]] = x.values[static_cast<std::size_t>(i)];
      for (std::size_t m = 0; m < w.size(); ++m) w[m] += delta * inputs[m];
      perceptron.NegativeZeroFreeRows &= ~bit;
      continue;
    }
    // At a zero input the rule adds delta * 0: +0.0 when delta is +0.0 or
    // positive, which turns a -0.0 weight into +0.0, and -0.0 otherwise,
    // which changes nothing. So a row needs its zero inputs visited only
    // while it may still hold a negative zero.
    if (!std::signbit(delta) && !(perceptron.NegativeZeroFreeRows & bit)) {
      for (auto& weight : w) weight += 0.0;
      perceptron.NegativeZeroFreeRows |= bit;
    }
    if (delta != 0.0) {
      for (int i = 0; i < x.count; ++i) w[x.positions[static_cast<std::size_t>(i)]] += delta;
    }
  }
}

namespace {

bool OutputsMatch(const OutputValues& output, const OutputValues& target, int n) {
  for (int k = 1; k <= n; ++k) {
    if (output[k] != target[k]) return false;
  }
  return true;
}

}  // namespace

std::int32_t TrainOnVector(Perceptron& perceptron, const InputVector& aligned, int templateIndex) {
  const int n = perceptron.OutputCount;
  if (n < 0 || n > kMaxOutputs) throw std::logic_error("OutputCount outside 0..10");
  if (!(perceptron.LearningRate > 0.0) || !std::isfinite(perceptron.LearningRate)) {
    throw std::logic_error("training needs a positive learning rate");
  }
  OutputValues target;
  for (int k = 1; k <= n; ++k) target[k] = k == templateIndex ? 1.0 : 0.0;

  const ActiveInputs x = ActiveInputs::Of(aligned);
  OutputValues netInput;
  OutputValues output;
  ForwardPass(perceptron, x, netInput);
  StepActivation(netInput, output, n);
  std::int32_t steps = 0;
  while (!OutputsMatch(output, target, n)) {
    ++perceptron.IterationCount;
    ++steps;
    CorrectionStep(perceptron, x, target, output);
    ForwardPass(perceptron, x, netInput);
    StepActivation(netInput, output, n);
  }
  return steps;
}

TrainingViews Training(Perceptron& perceptron, const GlyphRaster& raster, int templateIndex) {
  InputVector x = SampleRaster(raster);
  TrainingViews views;
  views.pixelMap = PixelMap(raster);
  views.vectorText = VectorText(x, kTrainingFirstTextRow, kTrainingLastTextRow);
  AlignVector(x);
  views.correctionSteps = TrainOnVector(perceptron, x, templateIndex);
  return views;
}

}  // namespace ocr
