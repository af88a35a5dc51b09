// The perceptron learning rule. The loops over the 900 inputs are those of
// active_inputs.h, which give the plain loops' results bit for bit over the
// nonzero inputs only; everything else here is the rule as a textbook
// writes it.

#include "engine/perceptron.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/active_inputs.h"

namespace ocr {

// What the rule alone may touch: the rows' storage without forgetting what
// it knows of their negative zeros, since it keeps that true as it writes.
struct detail::RuleAccess {
  static std::span<double, kInputCount> Row(Perceptron& p, int k) {
    return p.Weights.rows_[k].Storage();
  }
  static bool& NegativeZeroFree(Perceptron& p, int k) { return p.Weights.negativeZeroFree_[k]; }
};

// netInput[k] = x[1] * Weights[k][1] + ... + x[900] * Weights[k][900]
//               + Biases[k]
void ForwardPass(const Perceptron& perceptron, const ActiveInputs& x, OutputValues& netInput) {
  // Rows above OutputCount are summed too, which is cheaper than asking,
  // but never read.
  std::array<const double*, kMaxOutputs> rows;
  for (int k = 1; k <= kMaxOutputs; ++k) rows[k - 1] = perceptron.Weights[k].Storage().data();
  const auto sums = WeightedSums(rows, x);
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    netInput[k] = sums[k - 1] + perceptron.Biases[k];
  }
}

void ForwardPass(const Perceptron& perceptron, const InputVector& aligned, OutputValues& netInput) {
  ForwardPass(perceptron, ActiveInputs::Of(aligned), netInput);
}

// output[k] = 1 if netInput[k] >= 0, else 0
void StepActivation(const OutputValues& netInput, OutputValues& output, int n) {
  for (int k = 1; k <= n; ++k) output[k] = netInput[k] >= 0.0 ? 1.0 : 0.0;
}

// delta[k] = LearningRate * (target[k] - output[k])
// Weights[k][m] += delta[k] * x[m]
// Biases[k] += delta[k]
void CorrectionStep(Perceptron& perceptron, const ActiveInputs& x, const OutputValues& target,
                    const OutputValues& output) {
  using detail::RuleAccess;
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    const double delta = perceptron.LearningRate * (target[k] - output[k]);
    AddScaledInputs(RuleAccess::Row(perceptron, k), delta, x,
                    RuleAccess::NegativeZeroFree(perceptron, k));
    perceptron.Biases[k] += delta;
  }
}

void CorrectionStep(Perceptron& perceptron, const InputVector& x, const OutputValues& target,
                    const OutputValues& output) {
  CorrectionStep(perceptron, ActiveInputs::Of(x), target, output);
}

namespace {

bool OutputsMatch(const OutputValues& output, const OutputValues& target, int n) {
  for (int k = 1; k <= n; ++k) {
    if (output[k] != target[k]) return false;
  }
  return true;
}

// A loop that could never end, or rows that are not there, are refused.
void CheckTrainable(const Perceptron& perceptron) {
  const int n = perceptron.OutputCount;
  if (n < 0 || n > kMaxOutputs) throw std::logic_error("OutputCount outside 0..10");
  if (!(perceptron.LearningRate > 0.0) || !std::isfinite(perceptron.LearningRate)) {
    throw std::logic_error("training needs a positive learning rate");
  }
}

OutputValues Targets(int templateIndex, int n) {
  OutputValues target{};
  for (int k = 1; k <= n; ++k) target[k] = k == templateIndex ? 1.0 : 0.0;
  return target;
}

// Correct until the outputs are the targets: the whole of training.
std::int32_t Learn(Perceptron& perceptron, const ActiveInputs& x, int templateIndex) {
  CheckTrainable(perceptron);
  const int n = perceptron.OutputCount;
  const OutputValues target = Targets(templateIndex, n);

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

// The template as training shows it, beside the steps it took.
TrainingViews LearnTemplate(Perceptron& perceptron, const GlyphRaster& raster, int templateIndex) {
  TrainingViews views = TemplateViews(raster);
  // The rule reads the aligned vector's ink straight from the raster.
  views.correctionSteps = Learn(perceptron, ActiveInputs::OfRaster(raster), templateIndex);
  return views;
}

}  // namespace

std::int32_t TrainOnVector(Perceptron& perceptron, const ActiveInputs& x, int templateIndex) {
  return Learn(perceptron, x, templateIndex);
}

std::int32_t TrainOnVector(Perceptron& perceptron, const InputVector& aligned, int templateIndex) {
  return Learn(perceptron, ActiveInputs::Of(aligned), templateIndex);
}

TrainingViews TemplateViews(const GlyphRaster& raster) {
  TrainingViews views;
  views.pixelMap = PixelMap(raster);
  views.vectorText = VectorText(SampleRaster(raster), kTrainingFirstTextRow, kTrainingLastTextRow);
  return views;
}

TrainingViews Training(Perceptron& perceptron, const GlyphRaster& raster, int templateIndex) {
  return LearnTemplate(perceptron, raster, templateIndex);
}

TrainingTurn TrainingStep(Perceptron& perceptron, const InputVector& aligned, int templateIndex) {
  CheckTrainable(perceptron);
  const int n = perceptron.OutputCount;
  const ActiveInputs x = ActiveInputs::Of(aligned);
  TrainingTurn turn;
  turn.target = Targets(templateIndex, n);
  ForwardPass(perceptron, x, turn.netInput);
  StepActivation(turn.netInput, turn.output, n);
  if (OutputsMatch(turn.output, turn.target, n)) return turn;
  ++perceptron.IterationCount;
  CorrectionStep(perceptron, x, turn.target, turn.output);
  turn.corrected = true;
  return turn;
}

bool AnswersTemplate(const Perceptron& perceptron, const InputVector& aligned, int templateIndex) {
  const int n = std::clamp(perceptron.OutputCount, 0, kMaxOutputs);
  OutputValues netInput;
  OutputValues output;
  ForwardPass(perceptron, aligned, netInput);
  StepActivation(netInput, output, n);
  return OutputsMatch(output, Targets(templateIndex, n), n);
}

}  // namespace ocr
