#include "engine/perceptron.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <set>

#include "../support/training_loop.h"
#include "engine/active_inputs.h"
#include "engine/examples.h"
#include "reference_rule.h"

namespace ocr {
namespace {

using reference::BitIdentical;

// Gives scripted draws and records what was asked of it.
struct ScriptedSource {
  std::deque<std::uint32_t> draws;
  std::vector<std::uint32_t> counts;
  std::uint32_t Uniform(std::uint32_t count) {
    counts.push_back(count);
    if (draws.empty()) return 0;
    const auto value = draws.front();
    draws.pop_front();
    return value;
  }
};

Perceptron StartedPerceptron(std::uint64_t seed = 1) {
  Perceptron p;
  WeightRandom random(seed);
  InitPerceptron(p, random);
  return p;
}

GlyphRaster Diagonal(int length, int x0 = 3, int y0 = 2) {
  GlyphRaster raster;
  for (int i = 0; i < length; ++i) raster.SetPixel(x0 + i, y0 + i, kBlack);
  return raster;
}

TEST(InitPerceptron, SetsTheStartUpValuesAndRandomisesRowsOneToNine) {
  const Perceptron p = StartedPerceptron();
  EXPECT_EQ(p.IterationCount, 1);
  EXPECT_EQ(p.LearningRate, 0.2);
  EXPECT_EQ(p.PassCount, 3);
  EXPECT_EQ(p.OutputCount, 9);
  for (int j = 1; j <= kInputCount; ++j)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(p.Weights[10][j]), 0u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(p.Biases[10]), 0u);
  std::set<double> row1(p.Weights[1].Storage().begin(), p.Weights[1].Storage().end());
  EXPECT_GT(row1.size(), 10u) << "row 1 is not random";
}

TEST(RandomizeWeights, GivesWholeHundredthsInTheirRanges) {
  const Perceptron p = StartedPerceptron(42);
  std::set<double> weights;
  std::set<double> biases;
  for (int k = 1; k <= 9; ++k) {
    for (int j = 1; j <= kInputCount; ++j) weights.insert(p.Weights[k][j]);
    biases.insert(p.Biases[k]);
  }
  std::set<double> allowedWeights;
  std::set<double> allowedBiases;
  for (int r = 0; r <= 9; ++r) {
    allowedWeights.insert(r * 0.01);
    allowedWeights.insert(-(r * 0.01));
    allowedBiases.insert(-(r * 0.01));
  }
  EXPECT_EQ(weights, allowedWeights) << "all 19 values occur, and nothing else";
  for (double b : biases) EXPECT_TRUE(allowedBiases.count(b)) << b;
}

TEST(RandomizeWeights, HundredthsAreTheNearestDoubles) {
  const double nearest[] = {0.0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09};
  for (int r = 0; r <= 9; ++r) EXPECT_EQ(r * 0.01, nearest[r]) << r;
}

TEST(RandomizeWeights, DrawsWeightSignThenBiasRowByRow) {
  Perceptron p;
  ScriptedSource source;
  // Row 1: weight 1 = r 3, sign 1; weight 2 = r 5, sign 0; the rest r 0 with
  // sign 1 (negative zero); bias r 0.
  source.draws = {3, 1, 5, 0};
  for (int j = 3; j <= kInputCount; ++j) source.draws.insert(source.draws.end(), {0, 1});
  source.draws.push_back(0);
  // Row 2 starts with weight r 9, sign 0 ... and its bias is r 4.
  source.draws.insert(source.draws.end(), {9, 0});
  for (int j = 2; j <= kInputCount; ++j) source.draws.insert(source.draws.end(), {0, 0});
  source.draws.push_back(4);

  RandomizeWeights(p, 2, source);

  ASSERT_EQ(source.counts.size(), 2u * 1801u);
  for (std::size_t i = 0; i < source.counts.size(); ++i) {
    const std::size_t inRow = i % 1801;
    const std::uint32_t expected = inRow == 1800 ? 10u : (inRow % 2 == 0 ? 10u : 2u);
    ASSERT_EQ(source.counts[i], expected) << "draw " << i;
  }
  EXPECT_EQ(p.Weights[1][1], -0.03);
  EXPECT_EQ(p.Weights[1][2], 0.05);
  EXPECT_TRUE(std::signbit(p.Weights[1][3]) && p.Weights[1][3] == 0.0);
  EXPECT_TRUE(std::signbit(p.Biases[1]) && p.Biases[1] == 0.0) << "r 0 gives a negative zero bias";
  EXPECT_EQ(p.Weights[2][1], 0.09);
  EXPECT_EQ(p.Biases[2], -0.04);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(p.Weights[3][1]), 0u);
}

TEST(RandomizeWeights, TouchesOnlyRowsOneToN) {
  Perceptron p = StartedPerceptron();
  p.OutputCount = 10;
  WeightRandom random(7);
  RandomizeWeights(p, 10, random);
  const Perceptron before = p;
  RandomizeWeights(p, 4, random);
  for (int k = 5; k <= 10; ++k) {
    EXPECT_EQ(p.Weights[k], before.Weights[k]) << k;
    EXPECT_EQ(p.Biases[k], before.Biases[k]) << k;
  }
  EXPECT_NE(p.Weights[1], before.Weights[1]);
}

TEST(RandomizeWeights, TheSameSeedGivesTheSameBits) {
  EXPECT_TRUE(BitIdentical(StartedPerceptron(99), StartedPerceptron(99)));
  EXPECT_FALSE(BitIdentical(StartedPerceptron(99), StartedPerceptron(100)));
}

struct PresetCase {
  int position;
  double rate;
  int passes;
};

class SelectLearningPresetTest : public testing::TestWithParam<PresetCase> {};

TEST_P(SelectLearningPresetTest, RerandomisesResetsTheCounterAndSetsThePreset) {
  const auto c = GetParam();
  Perceptron p = StartedPerceptron();
  p.LearningRate = 0.2;
  p.PassCount = 3;
  p.IterationCount = 57;
  const Perceptron before = p;
  WeightRandom random(5);
  SelectLearningPreset(p, c.position, random);
  EXPECT_EQ(p.IterationCount, 1);
  EXPECT_EQ(p.LearningRate, c.rate);
  EXPECT_EQ(p.PassCount, c.passes);
  for (int k = 1; k <= 9; ++k) EXPECT_NE(p.Weights[k], before.Weights[k]) << k;
  EXPECT_EQ(p.Weights[10], before.Weights[10]);
}

INSTANTIATE_TEST_SUITE_P(Positions, SelectLearningPresetTest,
                         testing::Values(PresetCase{0, 0.2, 3}, PresetCase{1, 0.7, 6},
                                         PresetCase{2, 0.2, 3}, PresetCase{-1, 0.2, 3}));

TEST(SelectLearningPreset, WithTenOutputsRerandomisesAllTenRows) {
  Perceptron p = StartedPerceptron();
  p.OutputCount = 10;
  WeightRandom random(3);
  SelectLearningPreset(p, 1, random);
  std::set<double> row10(p.Weights[10].Storage().begin(), p.Weights[10].Storage().end());
  EXPECT_GT(row10.size(), 10u);
}

TEST(ForwardPass, SumsInInputOrderWithTheBiasLast) {
  Perceptron p;
  p.OutputCount = 1;
  // In this order the sum is (1e16 + 1) + 1 = 1e16, then -1e16 gives 0; any
  // other grouping would keep the ones.
  p.Weights[1][1] = 1e16;
  p.Weights[1][2] = 1.0;
  p.Weights[1][3] = 1.0;
  p.Biases[1] = -1e16;
  InputVector x;
  x[1] = x[2] = x[3] = 1;
  OutputValues net;
  ForwardPass(p, x, net);
  EXPECT_EQ(net[1], 0.0);
  OutputValues out;
  StepActivation(net, out, 1);
  EXPECT_EQ(out[1], 1.0) << "a net input of exactly zero fires";
}

TEST(ForwardPass, IsBitIdenticalToThePlainSum) {
  WeightRandom random(11);
  for (int trial = 0; trial < 50; ++trial) {
    Perceptron p;
    p.OutputCount = 10;
    for (int k = 1; k <= 10; ++k) {
      for (int j = 1; j <= kInputCount; ++j) {
        p.Weights[k][j] = (static_cast<double>(random.Next() >> 11) - 4e15) * 1e-17;
      }
      p.Biases[k] = static_cast<double>(random.Uniform(1000)) * -0.001;
    }
    InputVector x;
    for (int j = 1; j <= kInputCount; ++j) x[j] = random.Uniform(3) == 0 ? 1 : 0;
    OutputValues fast, plain;
    ForwardPass(p, x, fast);
    reference::ForwardPass(p, x, plain);
    for (int k = 1; k <= 10; ++k) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fast[k]), std::bit_cast<std::uint64_t>(plain[k]));
    }
  }
}

TEST(StepActivation, FiresAtZeroAndAbove) {
  OutputValues net, out;
  net[1] = -1e-300;
  net[2] = 0.0;
  net[3] = -0.0;
  net[4] = 5.0;
  StepActivation(net, out, 4);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(out[2], 1.0);
  EXPECT_EQ(out[3], 1.0);
  EXPECT_EQ(out[4], 1.0);
}

TEST(Training, ReachesTheTargetAndCountsOneIterationPerStep) {
  Perceptron p = StartedPerceptron(8);
  const GlyphRaster glyph = Diagonal(12);
  const int before = p.IterationCount;
  const TrainingViews views = Training(p, glyph, 4);
  EXPECT_GT(views.correctionSteps, 0);
  EXPECT_EQ(p.IterationCount, before + views.correctionSteps);

  InputVector x = SampleRaster(glyph);
  AlignVector(x);
  OutputValues net, out;
  ForwardPass(p, x, net);
  StepActivation(net, out, 9);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(out[k], k == 4 ? 1.0 : 0.0) << k;
}

TEST(Training, ASecondCallOnTheSameTemplateMakesNoStep) {
  Perceptron p = StartedPerceptron(8);
  Training(p, Diagonal(12), 2);
  const Perceptron trained = p;
  const TrainingViews again = Training(p, Diagonal(12), 2);
  EXPECT_EQ(again.correctionSteps, 0);
  EXPECT_TRUE(BitIdentical(p, trained));
  EXPECT_EQ(again.pixelMap, PixelMap(Diagonal(12))) << "the views are refreshed all the same";
  EXPECT_EQ(again.vectorText.size(), 16u);
}

TEST(Training, ShowsTheUnalignedPictureRowsSevenToTwentyTwo) {
  Perceptron p = StartedPerceptron();
  GlyphRaster glyph;
  glyph.SetPixel(4, 6, kBlack);
  const TrainingViews views = Training(p, glyph, 1);
  ASSERT_EQ(views.vectorText.size(), 16u);
  EXPECT_EQ(views.vectorText[0], "000010000000000000000000000000");
  EXPECT_EQ(views.pixelMap.Cell(4, 6), kBlack);
}

TEST(Training, ABlankTemplateMovesOnlyTheBiasesByTheRate) {
  Perceptron p;
  p.OutputCount = 2;
  p.LearningRate = 0.2;
  p.IterationCount = 1;
  p.Biases[1] = -0.05;  // must fire: one step of +0.2
  p.Biases[2] = 0.0;    // a zero fires but must not: one step of -0.2
  p.Weights[1][5] = 0.03;
  const Perceptron before = p;
  const TrainingViews views = Training(p, GlyphRaster(), 1);
  EXPECT_EQ(views.correctionSteps, 1);
  EXPECT_EQ(p.IterationCount, 2) << "two wrong outputs are one step";
  EXPECT_EQ(p.Biases[1], -0.05 + 0.2);
  EXPECT_EQ(p.Biases[2], -0.2);
  EXPECT_EQ(p.Weights[1], before.Weights[1]);
}

TEST(Training, EachStepMovesAWrongNetInputByRateTimesInkPlusOne) {
  Perceptron p;
  p.OutputCount = 1;
  p.LearningRate = 0.2;
  p.IterationCount = 1;
  p.Biases[1] = -30.0;
  GlyphRaster glyph;
  for (int i = 0; i < 100; ++i) glyph.SetPixel(i % 30, i / 30, kBlack);
  const TrainingViews views = Training(p, glyph, 1);
  // -30 + s * 20.2 >= 0 first at s = 2.
  EXPECT_EQ(views.correctionSteps, 2);
  EXPECT_NEAR(p.Biases[1], -30.0 + 0.4, 1e-12);
}

TEST(Training, LeavesTheTenthOutputAloneWithNineActive) {
  Perceptron p = StartedPerceptron();
  p.Weights[10][1] = 0.5;
  p.Biases[10] = 0.25;
  Training(p, Diagonal(20), 10);
  EXPECT_EQ(p.Weights[10][1], 0.5);
  EXPECT_EQ(p.Biases[10], 0.25);
}

TEST(Training, IndexTenWithNineOutputsDrivesEveryOutputToZero) {
  Perceptron p = StartedPerceptron(4);
  const GlyphRaster glyph = Diagonal(9);
  Training(p, glyph, 10);
  InputVector x = SampleRaster(glyph);
  AlignVector(x);
  OutputValues net, out;
  ForwardPass(p, x, net);
  StepActivation(net, out, 9);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(out[k], 0.0) << k;
}

TEST(Training, RefusesToRunWithoutALearningRate) {
  Perceptron p;
  p.OutputCount = 10;
  EXPECT_THROW(Training(p, Diagonal(5), 1), std::logic_error);
  p.LearningRate = std::nan("");
  EXPECT_THROW(Training(p, Diagonal(5), 1), std::logic_error);
}

// A rate so small that adding it changes nothing: the loop stops at its
// limit instead of turning for ever, the counter telling every correction
// it made.
TEST(Training, StopsAtTheCorrectionLimitWhereTheRuleCannotMove) {
  Perceptron p = StartedPerceptron();
  p.LearningRate = 1e-300;
  p.Biases[1] = -1.0;
  const std::int32_t before = p.IterationCount;
  try {
    Training(p, Diagonal(5), 1);
    FAIL() << "training ended";
  } catch (const TrainingStopped& stopped) {
    EXPECT_EQ(stopped.Why(), TrainingStopped::Reason::CorrectionLimit);
    EXPECT_EQ(stopped.TemplateIndex(), 1);
  }
  EXPECT_EQ(p.IterationCount - before, kMaxCorrectionsPerTemplate);
  EXPECT_EQ(p.Biases[1], -1.0);
}

// A correction that would take a weight or a bias beyond the bound a kept
// lesson holds is not made: training stops there, changing nothing, so
// that what it leaves can be kept. A value beyond it already may come
// nearer.
TEST(Training, StopsBeforeAValueWouldPassTheBound) {
  constexpr double kBound = kMaxValueMagnitude;
  struct Case {
    const char* name;
    double even, odd;  // output 2's weights on the drawn inputs, which make it fire wrongly
    double bias;
    bool stops;
  };
  for (const Case& c : {Case{"a weight at the bound", kBound, -kBound, 0.0, true},
                        Case{"the bias at the bound", 500.0, 500.0, -kBound, true},
                        Case{"a step inside", kBound, -kBound + 0.25, 0.0, false},
                        Case{"beyond, coming nearer", 1e17, 1e17, 0.0, false}}) {
    SCOPED_TRACE(c.name);
    Perceptron p = StartedPerceptron();
    p.Biases[2] = c.bias;
    const ActiveInputs ink = ActiveInputs::OfRaster(Diagonal(5));
    const auto row = p.Weights[2].Storage();
    for (int i = 0; i < ink.count; ++i) {
      row[ink.positions[static_cast<std::size_t>(i)]] = i % 2 ? c.odd : c.even;
    }
    const Perceptron before = p;
    TrainingTurn turn;
    try {
      TrainingStep(p, TrainingInput(Diagonal(5)), 1, 0, turn);
      EXPECT_FALSE(c.stops) << "corrected";
      EXPECT_EQ(turn.output[2], 1.0);
      EXPECT_EQ(p.IterationCount, before.IterationCount + 1);
    } catch (const TrainingStopped& stopped) {
      EXPECT_TRUE(c.stops) << "stopped";
      EXPECT_EQ(stopped.Why(), TrainingStopped::Reason::ValueLimit);
      EXPECT_EQ(stopped.TemplateIndex(), 1);
      EXPECT_TRUE(BitIdentical(p, before));
    }
  }
}

// The bound is checked from what the rule knows of a row's largest weight:
// a weight written any way since is looked at again, and the rule's own
// corrections, however many, never stop a run whose values stay small.
TEST(Training, TheBoundHoldsHoweverTheWeightsWereWritten) {
  Perceptron p = StartedPerceptron();
  TrainingTurn turn;
  TrainingStep(p, TrainingInput(Diagonal(5)), 1, 0, turn);  // the rows' bounds now known
  const ActiveInputs ink = ActiveInputs::OfRaster(Diagonal(5));
  p.Weights[1][ink.positions[0] + 1] = kMaxValueMagnitude;
  p.Biases[1] = -1e6;  // beyond, coming nearer: output 1 stays dark and is corrected
  const Perceptron before = p;
  try {
    TrainingStep(p, TrainingInput(Diagonal(5)), 1, 0, turn);
    FAIL() << "a weight taken past the bound";
  } catch (const TrainingStopped& stopped) {
    EXPECT_EQ(stopped.Why(), TrainingStopped::Reason::ValueLimit);
    EXPECT_TRUE(BitIdentical(p, before));
  }

  // The same input meant as 1, then as 2, corrected at every turn; the
  // second network's rows are taken for writing before each, so that the
  // rule looks at every weight every time.
  Perceptron fast = StartedPerceptron();
  fast.LearningRate = 0.7;
  Perceptron looked = fast;
  const TrainingInput input(Diagonal(5));
  for (int i = 0; i < 4000; ++i) {
    const int meant = 1 + i % 2;
    for (int k = 1; k <= kMaxOutputs; ++k) (void)looked.Weights[k];
    TrainingTurn a, b;
    ASSERT_NO_THROW(TrainingStep(fast, input, meant, 0, a)) << "turn " << i;
    ASSERT_NO_THROW(TrainingStep(looked, input, meant, 0, b)) << "turn " << i;
    ASSERT_EQ(a.corrected, b.corrected);
  }
  EXPECT_TRUE(BitIdentical(fast, looked));
}

// At the counter's largest value the next correction is not made: the
// counter never wraps.
TEST(Training, StopsWhenTheCounterCouldNotCountOneMore) {
  Perceptron p = StartedPerceptron();
  p.Biases[1] = -10.0;  // needs about fifty corrections
  p.IterationCount = std::numeric_limits<std::int32_t>::max() - 3;
  Perceptron expected = p;
  for (int i = 0; i < 3; ++i) {
    TrainingTurn turn;
    ASSERT_TRUE(TrainingStep(expected, TrainingInput(Diagonal(5)), 1, i, turn));
  }
  try {
    Training(p, Diagonal(5), 1);
    FAIL() << "training ended";
  } catch (const TrainingStopped& stopped) {
    EXPECT_EQ(stopped.Why(), TrainingStopped::Reason::CounterFull);
  }
  EXPECT_EQ(p.IterationCount, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(p, expected) << "three corrections made, the fourth not";
}

TEST(Training, WithNoOutputsEndsAtOnce) {
  Perceptron p;
  p.LearningRate = 0.2;
  EXPECT_EQ(Training(p, Diagonal(5), 1).correctionSteps, 0);
}

// Trials of twelve random glyphs each, trained one after another on one
// perceptron, against the plain rule: from random weights, from weights that
// hold negative zeros wherever a loaded state might, with negative zeros
// written between two templates (after the rule has learned which rows are
// free of them), and with the perceptron copied between two templates.
enum class Meddling { None, NegativeZerosFirst, NegativeZerosBetween, CopiedBetween };

struct TrainingWay {
  const char* name;
  Meddling meddling;
  friend void PrintTo(const TrainingWay& way, std::ostream* out) { *out << way.name; }
};

class TrainingWayTest : public testing::TestWithParam<TrainingWay> {};

void PlantNegativeZeros(Perceptron& p, WeightRandom& random) {
  for (int k = 1; k <= kMaxOutputs; ++k) {
    for (int m = 1; m <= kInputCount; ++m) {
      if (random.Uniform(3) == 0) p.Weights[k][m] = -0.0;
    }
  }
}

TEST_P(TrainingWayTest, IsBitIdenticalToThePlainRule) {
  const TrainingWay way = GetParam();
  WeightRandom random(2024);
  for (int trial = 0; trial < 40; ++trial) {
    Perceptron fast;
    WeightRandom seed(random.Next());
    InitPerceptron(fast, seed);
    fast.OutputCount = 9 + static_cast<int>(random.Uniform(2));
    RandomizeWeights(fast, fast.OutputCount, seed);
    if (random.Uniform(2) == 1) fast.LearningRate = 0.7;
    if (way.meddling == Meddling::NegativeZerosFirst) PlantNegativeZeros(fast, random);
    Perceptron plain = fast;
    for (int template_ = 0; template_ < 12; ++template_) {
      GlyphRaster glyph;
      const auto density = 1 + random.Uniform(6);
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
          if (random.Uniform(10) < density) glyph.SetPixel(x, y, kBlack);
        }
      }
      const int index =
          1 + static_cast<int>(random.Uniform(static_cast<std::uint32_t>(fast.OutputCount)));
      const int steps = Training(fast, glyph, index).correctionSteps;
      ASSERT_EQ(steps, reference::Training(plain, glyph, index));
      ASSERT_TRUE(BitIdentical(fast, plain)) << "trial " << trial << ", template " << template_;
      if (way.meddling == Meddling::NegativeZerosBetween && template_ == 5) {
        PlantNegativeZeros(fast, random);
        plain = fast;
      }
      if (way.meddling == Meddling::CopiedBetween && template_ % 2 == 1) {
        const Perceptron copy = fast;
        fast = copy;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Training, TrainingWayTest,
    testing::Values(TrainingWay{"FromRandomWeights", Meddling::None},
                    TrainingWay{"LoadedNegativeZeros", Meddling::NegativeZerosFirst},
                    TrainingWay{"NegativeZerosWrittenBetweenTemplates",
                                Meddling::NegativeZerosBetween},
                    TrainingWay{"CopiedBetweenTemplates", Meddling::CopiedBetween}),
    [](const auto& param) { return std::string(param.param.name); });

// The public forms of the rule's steps, on a whole input vector or a
// template's picture, are the fast forms on its nonzero elements.
TEST(PublicRule, ForwardPassAndTrainingAreTheFastForms) {
  Perceptron a = StartedPerceptron(7);
  Perceptron b = a;
  InputVector x = SampleRaster(Diagonal(12));
  AlignVector(x);
  OutputValues viaVector, viaActive;
  ForwardPass(a, x, viaVector);
  ForwardPass(b, ActiveInputs::Of(x), viaActive);
  EXPECT_EQ(viaVector, viaActive);
  // A template's input and the same drawing kept as an example are one
  // input, trained alike.
  ExampleSet kept;
  kept.Add(Diagonal(12), 3);
  EXPECT_EQ(TrainingInput(Diagonal(12)).Vector(), x);
  EXPECT_EQ(TrainingInput(kept, 0).Vector(), x);
  const int steps = Training(a, Diagonal(12), 3).correctionSteps;
  TrainingTurn turn;
  int exampleSteps = 0;
  while (TrainingStep(b, TrainingInput(kept, 0), 3, exampleSteps, turn)) ++exampleSteps;
  EXPECT_GT(steps, 0);
  EXPECT_EQ(steps, exampleSteps);
  EXPECT_TRUE(BitIdentical(a, b));
}

}  // namespace
}  // namespace ocr

namespace ocr {
namespace {

TEST(ActiveInputs, OfARasterIsTheInkOfItsAlignedVector) {
  WeightRandom random(31);
  for (int trial = 0; trial < 200; ++trial) {
    const int width = trial % 3 == 0 ? 29 : 30 + static_cast<int>(random.Uniform(5));
    GlyphRaster raster(width, 30 + static_cast<int>(random.Uniform(3)));
    const auto density = random.Uniform(12);
    for (int y = 0; y < raster.Height(); ++y) {
      for (int x = 0; x < raster.Width(); ++x) {
        if (random.Uniform(40) < density)
          raster.SetPixel(x, y, random.Uniform(2) ? kBlack : MakeColour(255, 255, 254));
      }
    }
    InputVector x = SampleRaster(raster);
    AlignVector(x);
    const ActiveInputs expected = ActiveInputs::Of(x);
    const ActiveInputs actual = ActiveInputs::OfRaster(raster);
    ASSERT_EQ(actual.count, expected.count) << trial;
    ASSERT_TRUE(actual.binary);
    for (int i = 0; i < actual.count; ++i)
      ASSERT_EQ(actual.positions[i], expected.positions[i]) << trial;
  }
}

// Rasters at the edges of the row-at-a-time listing: nothing, everything
// (every group of eight full, up to the last position), single corners, a
// full row and column, and alternating pixels.
TEST(ActiveInputs, OfEdgeRastersIsTheInkOfTheirAlignedVectors) {
  const struct {
    const char* name;
    bool (*ink)(int x, int y);
  } cases[] = {
      {"blank", [](int, int) { return false; }},
      {"all ink", [](int, int) { return true; }},
      {"first pixel", [](int x, int y) { return x == 0 && y == 0; }},
      {"last pixel", [](int x, int y) { return x == 29 && y == 29; }},
      {"last row", [](int, int y) { return y == 29; }},
      {"last column", [](int x, int) { return x == 29; }},
      {"columns 14 to 17", [](int x, int) { return x >= 14 && x <= 17; }},
      {"checkerboard", [](int x, int y) { return (x + y) % 2 == 0; }},
  };
  for (const auto& c : cases) {
    GlyphRaster raster;
    for (int y = 0; y < kRasterSize; ++y) {
      for (int x = 0; x < kRasterSize; ++x) raster.SetPixel(x, y, c.ink(x, y) ? kBlack : kWhite);
    }
    InputVector x = SampleRaster(raster);
    AlignVector(x);
    const ActiveInputs expected = ActiveInputs::Of(x);
    const ActiveInputs actual = ActiveInputs::OfRaster(raster);
    ASSERT_EQ(actual.count, expected.count) << c.name;
    for (int i = 0; i < actual.count; ++i)
      ASSERT_EQ(actual.positions[i], expected.positions[i]) << c.name << " at " << i;
  }
}

TEST(ActiveInputs, KeepValuesOtherThanOne) {
  InputVector x;
  x[3] = 1;
  x[7] = 2;
  x[900] = -1;
  const ActiveInputs active = ActiveInputs::Of(x);
  ASSERT_EQ(active.count, 3);
  EXPECT_FALSE(active.binary);
  EXPECT_EQ(active.positions[1], 6);
  EXPECT_EQ(active.values[1], 2.0);
  EXPECT_EQ(active.values[2], -1.0);
}

}  // namespace
}  // namespace ocr

namespace ocr {
namespace {

// The shortcuts of the correction step stand only for inputs of 0 and 1 and
// a finite delta; anything else takes the rule as written.
TEST(CorrectionStep, FollowsThePlainRuleForAnyInputsAndRate) {
  struct Case {
    double rate;
    bool binary;
  };
  for (const Case c : {Case{0.2, false}, Case{std::numeric_limits<double>::infinity(), true},
                       Case{std::numeric_limits<double>::infinity(), false}}) {
    Perceptron p;
    WeightRandom random(17);
    InitPerceptron(p, random);
    p.LearningRate = c.rate;
    InputVector x;
    x[2] = 1;
    x[40] = c.binary ? 1 : 3;
    x[700] = 1;
    OutputValues target, output;
    target[4] = 1.0;
    for (int k = 1; k <= 9; ++k) output[k] = k % 2;
    Perceptron plain = p;
    for (int k = 1; k <= 9; ++k) {
      const double delta = plain.LearningRate * (target[k] - output[k]);
      for (int m = 1; m <= kInputCount; ++m)
        plain.Weights[k][m] += delta * static_cast<double>(x[m]);
      plain.Biases[k] += delta;
    }
    ActiveInputs active = ActiveInputs::Of(x);
    // Values of a binary vector are never filled, so whatever they hold must
    // play no part.
    if (active.binary) active.values.fill(-5.0);
    CorrectionStep(p, active, target, output);
    for (int k = 1; k <= 9; ++k) {
      ASSERT_EQ(std::memcmp(p.Weights[k].Storage().data(), plain.Weights[k].Storage().data(),
                            sizeof(double) * kInputCount),
                0)
          << "rate " << c.rate << ", row " << k;
    }
  }
}

}  // namespace
}  // namespace ocr
