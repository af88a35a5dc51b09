// The perceptron learning rule. The loops over the 900 inputs are those of
// active_inputs.h, which give the plain loops' results bit for bit over the
// nonzero inputs only; everything else here is the rule as a textbook
// writes it.

#include "engine/perceptron.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
  // A bound of row k's magnitudes, found by a look at every weight when
  // the row was taken for writing since.
  static double MagnitudeBound(Perceptron& p, int k, bool tight = false) {
    WeightRows& rows = p.Weights;
    if (!rows.magnitudeKnown_[k] || tight) {
      double bound = 0.0;
      for (const double weight : rows.rows_[k].Storage()) {
        const double magnitude = std::fabs(weight);
        bound = std::isnan(magnitude) ? std::numeric_limits<double>::infinity()
                                      : std::max(bound, magnitude);
      }
      rows.magnitudeBound_[k] = bound;
      rows.magnitudeKnown_[k] = true;
    }
    return rows.magnitudeBound_[k];
  }
  // A correction adding `delta` to some of row k's weights (inputs of 1):
  // |w + delta| is at most |w| + |delta|, rounded alike, so the bound grows
  // by |delta|. Other inputs leave the row to be looked at again.
  static void Widen(Perceptron& p, int k, double delta, const Ink& x) {
    WeightRows& rows = p.Weights;
    if (x.binary && std::isfinite(delta)) {
      rows.magnitudeBound_[k] += std::fabs(delta);
    } else {
      rows.magnitudeKnown_[k] = false;
    }
  }
  static auto& Held(WeightAverage& a) { return a.held_; }
  static std::int64_t& Turns(WeightAverage& a) { return a.turns_; }
};

// netInput[k] = x[1] * Weights[k][1] + ... + x[900] * Weights[k][900]
//               + Biases[k]
void ForwardPass(const Perceptron& perceptron, const Ink& x, OutputValues& netInput) {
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
  for (int k = 1; k <= n; ++k) output[k] = Fires(netInput[k]) ? 1.0 : 0.0;
}

// delta[k] = LearningRate * (target[k] - output[k])
// Weights[k][m] += delta[k] * x[m]
// Biases[k] += delta[k]
void CorrectionStep(Perceptron& perceptron, const Ink& x, const OutputValues& target,
                    const OutputValues& output) {
  using detail::RuleAccess;
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    const double delta = perceptron.LearningRate * (target[k] - output[k]);
    AddScaledInputs(RuleAccess::Row(perceptron, k), delta, x,
                    RuleAccess::NegativeZeroFree(perceptron, k));
    perceptron.Biases[k] += delta;
  }
  // Apart from the rows' loops: a store between them costs the step a
  // third of its time.
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    RuleAccess::Widen(perceptron, k, perceptron.LearningRate * (target[k] - output[k]), x);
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

// The first half of the loop's body: what the outputs are now.
void Look(const Perceptron& perceptron, const Ink& x, TrainingTurn& turn) {
  ForwardPass(perceptron, x, turn.netInput);
  StepActivation(turn.netInput, turn.output, perceptron.OutputCount);
  turn.corrected = false;
}

// Whether the correction the turn asks for keeps every value it moves
// within kMaxValueMagnitude (the same sums the correction makes); a value
// already beyond it, which no kept lesson holds, may only come nearer.
bool StaysWithinBound(Perceptron& perceptron, const Ink& x, const TrainingTurn& turn) {
  const auto within = [](double value, double delta) {
    return std::fabs(value + delta) <= std::max(kMaxValueMagnitude, std::fabs(value));
  };
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    const double delta = perceptron.LearningRate * turn.Error(k);
    if (delta == 0.0) continue;
    if (!within(perceptron.Biases[k], delta)) return false;
    // Most corrections are far from the bound: a row whose largest weight
    // plus the step stays within it needs no look at its weights. The bound
    // only grows with corrections; near the limit it is made tight again.
    const auto clear = [&](bool tight) {
      return detail::RuleAccess::MagnitudeBound(perceptron, k, tight) + std::fabs(delta) <=
             kMaxValueMagnitude;
    };
    if (clear(false) || clear(true)) continue;
    const auto row = detail::RuleAccess::Row(perceptron, k);
    for (int i = 0; i < x.count; ++i) {
      if (!within(row[x.positions[static_cast<std::size_t>(i)]], delta)) return false;
    }
  }
  return true;
}

// A correction the loop could not count, would never end with, or that
// would make a network no lesson may keep is not made.
void CheckCorrection(Perceptron& perceptron, const Ink& x, int templateIndex,
                     std::int32_t correctionsMade, const TrainingTurn& turn) {
  if (correctionsMade >= kMaxCorrectionsPerTemplate) {
    throw TrainingStopped(TrainingStopped::Reason::CorrectionLimit, templateIndex);
  }
  if (perceptron.IterationCount == std::numeric_limits<std::int32_t>::max()) {
    throw TrainingStopped(TrainingStopped::Reason::CounterFull, templateIndex);
  }
  if (!StaysWithinBound(perceptron, x, turn)) {
    throw TrainingStopped(TrainingStopped::Reason::ValueLimit, templateIndex);
  }
}

void Correct(Perceptron& perceptron, const Ink& x, int templateIndex, std::int32_t correctionsMade,
             TrainingTurn& turn, bool checked = false) {
  if (!checked) CheckCorrection(perceptron, x, templateIndex, correctionsMade, turn);
  ++perceptron.IterationCount;
  CorrectionStep(perceptron, x, turn.target, turn.output);
  perceptron.Averaged = false;
  turn.corrected = true;
}

// The loop's body: one correction unless the outputs are the targets.
bool Turn(Perceptron& perceptron, const Ink& x, int templateIndex, std::int32_t correctionsMade,
          TrainingTurn& turn) {
  Look(perceptron, x, turn);
  if (OutputsMatch(turn.output, turn.target, perceptron.OutputCount)) return false;
  Correct(perceptron, x, templateIndex, correctionsMade, turn);
  return true;
}

// Whether the outputs are the targets already; for any OutputCount.
bool Answers(const Perceptron& perceptron, const Ink& x, int templateIndex) {
  const int n = std::clamp(perceptron.OutputCount, 0, kMaxOutputs);
  OutputValues netInput;
  OutputValues output;
  ForwardPass(perceptron, x, netInput);
  StepActivation(netInput, output, n);
  return OutputsMatch(output, Targets(templateIndex, n), n);
}

}  // namespace

TrainingStopped::TrainingStopped(Reason reason, int templateIndex)
    : std::runtime_error(
          reason == Reason::CorrectionLimit
              ? "template " + std::to_string(templateIndex) + " not answered after " +
                    std::to_string(kMaxCorrectionsPerTemplate) + " corrections"
          : reason == Reason::CounterFull
              ? std::string("the correction counter is full")
              : "a correction for template " + std::to_string(templateIndex) +
                    " would take a value beyond " + std::to_string(kMaxValueMagnitude)),
      reason_(reason),
      templateIndex_(templateIndex) {}

TrainingViews TemplateViews(const GlyphRaster& raster, Preparation preparation) {
  TrainingViews views;
  views.pixelMap = PixelMap(raster);
  InputVector shown = SampleRaster(raster);
  if (KeepsRows(preparation)) PrepareVector(shown, preparation);
  views.vectorText = VectorText(shown, kTrainingFirstTextRow, kTrainingLastTextRow);
  return views;
}

TrainingInput::TrainingInput(const GlyphRaster& picture, Preparation preparation) {
  const ActiveInputs ink = ActiveInputs::OfRaster(picture, preparation);
  own_ = std::make_shared<const std::vector<std::uint16_t>>(ink.positions.begin(),
                                                            ink.positions.begin() + ink.count);
  ones_ = *own_;
}

// The rule's view of an input, gathered for the turn: as cheap as the
// turn's forward pass over the same ones.
struct detail::InputAccess {
  template <typename Read>
  static auto With(const TrainingInput& input, Read read) {
    return read(Ink{input.ones_.data(), static_cast<int>(input.ones_.size()), true, nullptr});
  }
};

InputVector TrainingInput::Vector() const {
  return detail::InputAccess::With(*this, [](const Ink& active) {
    InputVector x{};
    for (int i = 0; i < active.count; ++i)
      x.Storage()[active.positions[static_cast<std::size_t>(i)]] = 1;
    return x;
  });
}

bool TrainingStep(Perceptron& perceptron, const TrainingInput& input, int templateIndex,
                  std::int32_t correctionsMade, TrainingTurn& turn) {
  CheckTrainable(perceptron);
  turn.target = Targets(templateIndex, perceptron.OutputCount);
  return detail::InputAccess::With(input, [&](const Ink& x) {
    return Turn(perceptron, x, templateIndex, correctionsMade, turn);
  });
}

constexpr std::size_t kHeldPerRow = kInputCount + 1;

WeightAverage::WeightAverage() : held_(kMaxOutputs * kHeldPerRow) {}

bool TrainingStep(Perceptron& perceptron, const TrainingInput& input, int templateIndex,
                  std::int32_t correctionsMade, TrainingTurn& turn, WeightAverage& average) {
  CheckTrainable(perceptron);
  turn.target = Targets(templateIndex, perceptron.OutputCount);
  auto& held = detail::RuleAccess::Held(average);
  std::int64_t& turns = detail::RuleAccess::Turns(average);
  return detail::InputAccess::With(input, [&](const Ink& x) {
    Look(perceptron, x, turn);
    const int n = perceptron.OutputCount;
    if (OutputsMatch(turn.output, turn.target, n)) {
      ++turns;
      return false;
    }
    CheckCorrection(perceptron, x, templateIndex, correctionsMade, turn);
    // The values the correction moves (a row's drawn inputs and its bias,
    // where the row is wrong) end their holding now, before it.
    const auto count = static_cast<std::size_t>(x.count);
    for (int k = 1; k <= n; ++k) {
      if (turn.Error(k) == 0.0) continue;
      const auto row = detail::RuleAccess::Row(perceptron, k);
      WeightAverage::Held* base = held.data() + static_cast<std::size_t>(k - 1) * kHeldPerRow;
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t m = x.positions[i];
        base[m].sum += row[m] * static_cast<double>(turns - base[m].since);
        base[m].since = turns;
      }
      base[kInputCount].sum +=
          perceptron.Biases[k] * static_cast<double>(turns - base[kInputCount].since);
      base[kInputCount].since = turns;
    }
    Correct(perceptron, x, templateIndex, correctionsMade, turn, true);
    ++turns;
    return true;
  });
}

Perceptron WeightAverage::Of(const Perceptron& network) const {
  if (turns_ == 0) return network;
  Perceptron averaged = network;
  const auto turns = static_cast<double>(turns_);
  const auto mean = [&](const Held& value, double now) {
    return (value.sum + now * static_cast<double>(turns_ - value.since)) / turns;
  };
  for (int k = 1; k <= network.OutputCount; ++k) {
    const auto& row = network.Weights[k];
    auto& into = averaged.Weights[k];
    const std::size_t base = static_cast<std::size_t>(k - 1) * kHeldPerRow;
    for (int j = 1; j <= kInputCount; ++j) {
      into[j] = mean(held_[base + static_cast<std::size_t>(j - 1)], row[j]);
    }
    averaged.Biases[k] = mean(held_[base + kInputCount], network.Biases[k]);
  }
  averaged.Averaged = true;
  return averaged;
}

bool AnswersTemplate(const Perceptron& perceptron, const TrainingInput& input, int templateIndex) {
  return detail::InputAccess::With(
      input, [&](const Ink& x) { return Answers(perceptron, x, templateIndex); });
}

}  // namespace ocr
