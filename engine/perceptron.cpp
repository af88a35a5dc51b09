#include "engine/perceptron.h"

#include <cmath>
#include <stdexcept>

namespace ocr {

void ForwardPass(const Perceptron& perceptron, const InputVector& aligned, OutputValues& netInput) {
  const auto x = aligned.Storage();
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    const auto w = perceptron.Weights[k].Storage();
    double sum = 0.0;
    for (std::size_t m = 0; m < x.size(); ++m) {
      // A zero input adds a zero product, which never changes a sum that
      // started at +0.0; skipping it keeps the result bit for bit.
      if (x[m] != 0) sum += static_cast<double>(x[m]) * w[m];
    }
    netInput[k] = sum + perceptron.Biases[k];
  }
}

void StepActivation(const OutputValues& netInput, OutputValues& output, int n) {
  for (int k = 1; k <= n; ++k) output[k] = netInput[k] >= 0.0 ? 1.0 : 0.0;
}

namespace {

bool OutputsMatch(const OutputValues& output, const OutputValues& target, int n) {
  for (int k = 1; k <= n; ++k) {
    if (output[k] != target[k]) return false;
  }
  return true;
}

}  // namespace

// The delta is added even where it is zero: adding +0.0 turns a -0.0 weight
// into +0.0, and the state must stay exactly that of the rule.
void CorrectionStep(Perceptron& perceptron, const InputVector& x, const OutputValues& target,
                    const OutputValues& output) {
  const double rate = perceptron.LearningRate;
  const auto inputs = x.Storage();
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    const double delta = rate * (target[k] - output[k]);
    auto w = perceptron.Weights[k].Storage();
    for (std::size_t m = 0; m < w.size(); ++m) w[m] += delta * static_cast<double>(inputs[m]);
    perceptron.Biases[k] += delta;
  }
}

TrainingViews Training(Perceptron& perceptron, const GlyphRaster& raster, int templateIndex) {
  const int n = perceptron.OutputCount;
  if (n < 0 || n > kMaxOutputs) throw std::logic_error("OutputCount outside 0..10");
  if (!(perceptron.LearningRate > 0.0) || !std::isfinite(perceptron.LearningRate)) {
    throw std::logic_error("training needs a positive learning rate");
  }

  OutputValues target;
  for (int k = 1; k <= n; ++k) target[k] = k == templateIndex ? 1.0 : 0.0;

  InputVector x = SampleRaster(raster);
  TrainingViews views;
  views.pixelMap = PixelMap(raster);
  views.vectorText = VectorText(x, kTrainingFirstTextRow, kTrainingLastTextRow);
  AlignVector(x);

  OutputValues netInput;
  OutputValues output;
  ForwardPass(perceptron, x, netInput);
  StepActivation(netInput, output, n);
  while (!OutputsMatch(output, target, n)) {
    ++perceptron.IterationCount;
    ++views.correctionSteps;
    CorrectionStep(perceptron, x, target, output);
    ForwardPass(perceptron, x, netInput);
    StepActivation(netInput, output, n);
  }
  return views;
}

}  // namespace ocr
