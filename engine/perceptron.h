#pragma once

// The single-layer perceptron: 900 inputs, up to ten threshold outputs, one
// per template. Plain data and arithmetic; the state is a value.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/glyph_raster.h"
#include "engine/one_based.h"
#include "engine/preparation.h"
#include "engine/weight_random.h"

namespace ocr {

inline constexpr int kMaxOutputs = 10;
inline constexpr int kBuiltInTemplateCount = 9;
inline constexpr int kUserTemplateIndex = 10;

struct LearningPreset {
  double rate;
  std::int32_t passes;
};
// By position in the learning-rate list: "0.2" and "0.7".
inline constexpr LearningPreset kLearningPresets[] = {{0.2, 3}, {0.7, 6}};
inline constexpr int kLearningPresetCount = 2;

using OutputValues = OneBased<double, kMaxOutputs>;

// The position of a rate and its passes in the learning-rate list; none for
// a pair that is not in it.
constexpr std::optional<int> PresetPosition(double rate, std::int32_t passes) {
  for (int position = 0; position < kLearningPresetCount; ++position) {
    if (kLearningPresets[position].rate == rate && kLearningPresets[position].passes == passes) {
      return position;
    }
  }
  return std::nullopt;
}

namespace detail {
struct RuleAccess;
}

// Weights[k][j]: from input j to output k, rows 1 to 10. Reading a row costs
// nothing; taking a row for writing (through a non-const perceptron) makes
// the rule forget what it knew of that row for speed, so any write, however
// it is made, leaves training exact. A reference taken for writing is not to
// be kept across a training.
class WeightRows {
 public:
  using Row = OneBased<double, kInputCount>;

  const Row& operator[](int k) const { return rows_[k]; }
  Row& operator[](int k) {
    negativeZeroFree_[k] = false;
    magnitudeKnown_[k] = false;
    return rows_[k];
  }

  // Row k was just written whole, no weight larger in magnitude than
  // `bound`: told by whoever wrote it (the random draw), so that the rule
  // need not look at every weight to know it.
  void WrittenWithin(int k, double bound) {
    magnitudeBound_[k] = bound;
    magnitudeKnown_[k] = true;
  }

  // The weights alone decide equality.
  friend bool operator==(const WeightRows& a, const WeightRows& b) { return a.rows_ == b.rows_; }

 private:
  friend struct detail::RuleAccess;
  OneBased<Row, kMaxOutputs> rows_{};
  // Row k is known to hold no -0.0; see perceptron.cpp.
  OneBased<bool, kMaxOutputs> negativeZeroFree_{};
  // No weight of row k is larger in magnitude than magnitudeBound_[k] (+inf
  // where one is no number), while magnitudeKnown_[k]; see perceptron.cpp.
  OneBased<double, kMaxOutputs> magnitudeBound_{};
  OneBased<bool, kMaxOutputs> magnitudeKnown_{};
};

struct Perceptron {
  // Storage is sized for ten outputs whatever OutputCount is; rows above
  // OutputCount are never touched.
  WeightRows Weights;
  OutputValues Biases{};
  double LearningRate = 0.0;
  std::int32_t PassCount = 0;
  // 1 plus the correction steps since the last reset.
  std::int32_t IterationCount = 0;
  // Active outputs, which is also the number of templates: 0 before start-up,
  // 9 after it, 10 once the user has added a template.
  std::int32_t OutputCount = 0;
  // How a drawing is prepared for these weights: in training and in
  // recognition alike, since weights learnt on one preparation mean
  // nothing on another.
  Preparation Input = Preparation::FirstInk;
  // The weights are the average of a run's weights after every example,
  // not the last ones the rule left.
  bool Averaged = false;

  friend bool operator==(const Perceptron&, const Perceptron&) = default;
};

// New values for rows 1..n of the weights and biases 1..n, drawn row by row,
// each row's 900 weights in input order and then its bias. A weight is
// +-(r * 0.01) with r uniform in 0..9 and an even sign draw; a bias is
// -(r * 0.01). Other rows stay as they are.
template <UniformSource Source>
void RandomizeWeights(Perceptron& perceptron, int n, Source& source) {
  if (n > kMaxOutputs) n = kMaxOutputs;
  for (int k = 1; k <= n; ++k) {
    auto& row = perceptron.Weights[k];
    for (int j = 1; j <= kInputCount; ++j) {
      const double magnitude = static_cast<double>(source.Uniform(10)) * 0.01;
      // The sign draw flips the sign bit, as -w would, without a branch that
      // a random sign would mispredict half the time.
      const std::uint64_t sign = std::uint64_t{source.Uniform(2) == 1} << 63;
      row[j] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) ^ sign);
    }
    perceptron.Biases[k] = -(static_cast<double>(source.Uniform(10)) * 0.01);
    // The largest magnitude a draw gives, made as the draws are made.
    perceptron.Weights.WrittenWithin(k, static_cast<double>(9) * 0.01);
  }
}

// The start-up values (IterationCount 1, rate 0.2, 3 passes, 9 outputs) and
// random rows 1 to 9.
template <UniformSource Source>
void InitPerceptron(Perceptron& perceptron, Source& source) {
  perceptron.IterationCount = 1;
  perceptron.LearningRate = kLearningPresets[0].rate;
  perceptron.PassCount = kLearningPresets[0].passes;
  perceptron.OutputCount = kBuiltInTemplateCount;
  RandomizeWeights(perceptron, perceptron.OutputCount, source);
}

// Throws the training so far away: new random rows 1..OutputCount and the
// counter back to 1.
template <UniformSource Source>
void RestartTraining(Perceptron& perceptron, Source& source) {
  RandomizeWeights(perceptron, perceptron.OutputCount, source);
  perceptron.IterationCount = 1;
  perceptron.Averaged = false;
}

// Every choice discards the training so far; only positions 0 and 1 change
// the rate and the passes.
template <UniformSource Source>
void SelectLearningPreset(Perceptron& perceptron, int position, Source& source) {
  RestartTraining(perceptron, source);
  if (position >= 0 && position < kLearningPresetCount) {
    perceptron.LearningRate = kLearningPresets[position].rate;
    perceptron.PassCount = kLearningPresets[position].passes;
  }
}

// Net inputs 1..OutputCount for an aligned vector. Each sum runs over inputs 1
// to 900 in order, rounded after every addition, with the bias added last:
// that order fixes the exact sum, and with it the step decision at 0.0.
void ForwardPass(const Perceptron& perceptron, const InputVector& aligned, OutputValues& netInput);

// The firing threshold: an output fires at a net input of 0.0 and above.
inline constexpr double kFiringThreshold = 0.0;
constexpr bool Fires(double netInput) { return netInput >= kFiringThreshold; }

// Output k is 1.0 when net input k fires (a zero fires), else 0.0.
void StepActivation(const OutputValues& netInput, OutputValues& output, int n);

// One step of the learning rule for every active output, from the outputs
// that the vector x gave: weight (k, m) moves by (rate * (target[k] -
// output[k])) * x[m], bias k by rate * (target[k] - output[k]).
void CorrectionStep(Perceptron& perceptron, const InputVector& x, const OutputValues& target,
                    const OutputValues& output);

// What training shows of the template: its pixel map and rows 7 to 22 of its
// vector text, and how many correction steps it made.
struct TrainingViews {
  PixelMapCells pixelMap;
  std::vector<std::string> vectorText;
  std::int32_t correctionSteps = 0;
};

inline constexpr int kTrainingFirstTextRow = 7;
inline constexpr int kTrainingLastTextRow = 22;

// What training shows of the template before its first correction step:
// its vector text as the rule sees it where the preparation keeps rows,
// else as sampled.
TrainingViews TemplateViews(const GlyphRaster& raster,
                            Preparation preparation = Preparation::FirstInk);

// How many corrections one template's training may make. From any kept
// network the program opens (no weight or bias beyond 1000 in magnitude, a
// rate of at least 0.2) a template is answered within 1000 / 0.2 + 2: each
// correction moves every wrong output's net input towards its target by the
// rate for the bias and for each drawn input, and it starts at most 1000
// for each of them away. The limit leaves thirteen times that.
inline constexpr std::int32_t kMaxCorrectionsPerTemplate = 65536;

// No weight or bias training makes is larger in magnitude: a correction
// that would pass it is not made, so that every network training leaves is
// one a kept lesson may hold, and reads back. Training from the templates
// stays within a few units.
inline constexpr double kMaxValueMagnitude = 1000.0;

// Training stopped before a correction it could not make, the network left
// as the last correction made it: the template's corrections reached
// kMaxCorrectionsPerTemplate (a rate so small, or values so large, that the
// rule cannot move them), the counter of correction steps is at its
// largest value and could not count one more, or the correction would take
// a weight or a bias beyond kMaxValueMagnitude.
class TrainingStopped : public std::runtime_error {
 public:
  enum class Reason { CorrectionLimit, CounterFull, ValueLimit };
  TrainingStopped(Reason reason, int templateIndex);
  Reason Why() const { return reason_; }
  int TemplateIndex() const { return templateIndex_; }

 private:
  Reason reason_;
  int templateIndex_;
};

struct ActiveInputs;
class ExampleSet;
namespace detail {
struct InputAccess;
}

// An aligned vector made ready once for the many turns of the rule on it:
// a template's picture, or an example of a set. Copies share what was made.
class TrainingInput {
 public:
  // The ink of a template's picture, sampled and prepared.
  explicit TrainingInput(const GlyphRaster& picture,
                         Preparation preparation = Preparation::FirstInk);
  // Example i of a set, read where the set keeps it: the set outlives the
  // input, and no copy of the example is made for a turn.
  TrainingInput(const ExampleSet& examples, int i);
  // The aligned vector the rule reads.
  InputVector Vector() const;

 private:
  friend struct detail::InputAccess;
  // The 0-based positions of the vector's ones, in increasing order: a
  // template's own, or where an example's set keeps them.
  std::shared_ptr<const std::vector<std::uint16_t>> own_;
  std::span<const std::uint16_t> ones_;
};

// What one turn of training's loop saw, and whether it corrected.
struct TrainingTurn {
  OutputValues target{};
  OutputValues netInput{};
  OutputValues output{};
  bool corrected = false;
  // Output k's error t − y, which the correction multiplies by the rate.
  double Error(int k) const { return target[k] - output[k]; }
};

// One turn of the perceptron learning rule on an input meant as output
// `templateIndex` (1.0 for it, 0.0 for the others), after `correctionsMade`
// corrections of the same input: the outputs it gives now and, when any of
// them is not its target, one correction step of every active output,
// counted in IterationCount. Returns whether it corrected. Turns repeated
// until one corrects nothing train a template until it is answered exactly.
// Throws std::logic_error when the learning rate is not positive, since
// those turns would never end, and when OutputCount is outside 0..10; a
// correction that would pass kMaxCorrectionsPerTemplate, the counter's
// largest value or kMaxValueMagnitude throws TrainingStopped instead,
// changing nothing.
bool TrainingStep(Perceptron& perceptron, const TrainingInput& input, int templateIndex,
                  std::int32_t correctionsMade, TrainingTurn& turn);

// The average of a network's weights and biases after every turn of a run,
// the averaged perceptron of Freund and Schapire (1999). A value's sum grows
// by the value times the turns it held, at every turn whose correction moves
// it (a drawn input's weight and the bias of a wrong output) and at the end;
// a turn that corrects nothing costs nothing more. Every turn of the run goes
// through the TrainingStep below, and nothing else writes the weights while
// it lasts.
class WeightAverage {
 public:
  struct Held {
    double sum = 0.0;
    std::int64_t since = 0;  // the turns counted when the value began
  };

  WeightAverage();
  std::int64_t Turns() const { return turns_; }
  // `network` with its active rows and biases the averages over the turns
  // counted, marked Averaged; `network` as it is before the first turn.
  Perceptron Of(const Perceptron& network) const;

 private:
  friend struct detail::RuleAccess;
  // Row k's 900 weights, then its bias, at (k - 1) * 901.
  std::vector<Held> held_;
  std::int64_t turns_ = 0;
};

// TrainingStep, counted in `average`.
bool TrainingStep(Perceptron& perceptron, const TrainingInput& input, int templateIndex,
                  std::int32_t correctionsMade, TrainingTurn& turn, WeightAverage& average);

// Whether every active output already gives its target for template
// `templateIndex`: what training goes on until. Changes nothing.
bool AnswersTemplate(const Perceptron& perceptron, const TrainingInput& input, int templateIndex);

}  // namespace ocr
