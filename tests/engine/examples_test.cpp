#include "engine/examples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <set>
#include <stdexcept>

#include "../support/training_loop.h"
#include "engine/active_inputs.h"
#include "engine/recognition.h"
#include "reference_rule.h"

namespace ocr {
namespace {

using reference::BitIdentical;

// A drawing of character k: a bar at a place of its own, a stroke drawn
// with some wobble and scattered specks, so that examples of one character
// differ and some pairs of characters are hard to tell apart.
GlyphRaster Drawing(int k, WeightRandom& random) {
  GlyphRaster picture(kRasterSize, kRasterSize);
  const int column = 2 + 2 * k + static_cast<int>(random.Uniform(3));
  for (int y = 3; y < 27; ++y) {
    const int wobble = static_cast<int>(random.Uniform(3)) - 1;
    picture.SetPixel(std::clamp(column + wobble, 0, kRasterSize - 1), y, kBlack);
  }
  for (int x = 4; x < 4 + k * 2; ++x) picture.SetPixel(x, 5 + k, kBlack);
  for (int speck = 0; speck < 12; ++speck) {
    picture.SetPixel(static_cast<int>(random.Uniform(kRasterSize)),
                     static_cast<int>(random.Uniform(kRasterSize)), 0x00336699);
  }
  return picture;
}

struct Drawn {
  std::vector<GlyphRaster> pictures;
  std::vector<int> characters;
  ExampleSet set;
};

Drawn DrawExamples(int perCharacter, int characters, std::uint64_t seed) {
  Drawn drawn;
  WeightRandom random(seed);
  for (int i = 0; i < perCharacter; ++i) {
    for (int k = 1; k <= characters; ++k) {
      drawn.pictures.push_back(Drawing(k, random));
      drawn.characters.push_back(k);
      drawn.set.Add(drawn.pictures.back(), k);
    }
  }
  return drawn;
}

Perceptron FreshNetwork(int outputs, double rate, std::uint64_t seed) {
  WeightRandom random(seed);
  Perceptron p;
  InitPerceptron(p, random);
  p.OutputCount = outputs;
  RandomizeWeights(p, outputs, random);
  p.LearningRate = rate;
  return p;
}

// The textbook perceptron written out plainly: in each pass's order, the
// sampled and aligned vector of each drawing, every output against its
// target, and one correction of every output when any is wrong.
int PlainPass(Perceptron& p, const Drawn& drawn, const std::vector<int>& order,
              Preparation preparation = Preparation::FirstInk) {
  int corrections = 0;
  const int n = p.OutputCount;
  for (const int i : order) {
    InputVector x = SampleRaster(drawn.pictures[static_cast<std::size_t>(i)]);
    PrepareVector(x, preparation);
    OutputValues net, out, target;
    reference::ForwardPass(p, x, net);
    bool wrong = false;
    for (int k = 1; k <= n; ++k) {
      out[k] = net[k] >= 0.0 ? 1.0 : 0.0;
      target[k] = k == drawn.characters[static_cast<std::size_t>(i)] ? 1.0 : 0.0;
      wrong = wrong || out[k] != target[k];
    }
    if (!wrong) continue;
    ++corrections;
    ++p.IterationCount;
    for (int k = 1; k <= n; ++k) {
      const double delta = p.LearningRate * (target[k] - out[k]);
      for (int m = 1; m <= kInputCount; ++m) {
        p.Weights[k][m] = p.Weights[k][m] + delta * static_cast<double>(x[m]);
      }
      p.Biases[k] = p.Biases[k] + delta;
    }
  }
  return corrections;
}

// The order's recipe written out: Fisher and Yates from the last place down
// with the weights' generator.
std::vector<int> PlainOrder(int count, std::uint64_t seed, int pass) {
  std::vector<int> order;
  for (int i = 0; i < count; ++i) order.push_back(i);
  WeightRandom random(seed + static_cast<std::uint64_t>(pass) * 0x9E3779B97F4A7C15ull);
  for (int i = count - 1; i > 0; --i) {
    std::swap(order[static_cast<std::size_t>(i)],
              order[random.Uniform(static_cast<std::uint32_t>(i + 1))]);
  }
  return order;
}

TEST(Examples, KeepWhatRecognitionSeesOfEachDrawing) {
  const Drawn drawn = DrawExamples(3, 10, 11);
  ASSERT_EQ(drawn.set.Size(), 30);
  EXPECT_EQ(drawn.set.CountOf(4), 3);
  for (int i = 0; i < drawn.set.Size(); ++i) {
    const GlyphRaster& original = drawn.pictures[static_cast<std::size_t>(i)];
    EXPECT_EQ(drawn.set.Character(i), drawn.characters[static_cast<std::size_t>(i)]);
    EXPECT_EQ(SampleRaster(drawn.set.Picture(i)), SampleRaster(original)) << i;
    const ActiveInputs aligned = ActiveInputs::OfRaster(original);
    const auto kept = drawn.set.Active(i);
    ASSERT_EQ(static_cast<int>(kept.size()), aligned.count) << i;
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), aligned.positions.begin())) << i;
  }
  // Compact: well under a kilobyte an example.
  EXPECT_LT(drawn.set.Bytes() / 30, 1024u);
}

// Where each example came from goes with it wherever it is taken, under
// every preparation; examples made here have none, and cost nothing for it.
TEST(Examples, KeepTheirOrigins) {
  const Drawn drawn = DrawExamples(1, 4, 3);
  ExampleSet set;
  const std::size_t without = [&] {
    ExampleSet plain;
    for (int i = 0; i < drawn.set.Size(); ++i) plain.AddFrom(drawn.set, i);
    return plain.Bytes();
  }();
  const std::string longPath = "/home/учитель/рисунки класса/L/" + std::string(40, 'a') + ".bmp";
  const std::vector<std::string> origins = {"", longPath, "b.bmp", ""};
  for (int i = 0; i < 4; ++i) {
    set.Add(drawn.pictures[static_cast<std::size_t>(i)],
            drawn.characters[static_cast<std::size_t>(i)], origins[static_cast<std::size_t>(i)]);
  }
  EXPECT_GT(set.Bytes(), without);
  for (const Preparation preparation : {Preparation::FirstInk, Preparation::Frame}) {
    const ExampleSet prepared = set.PreparedAs(preparation);
    ExampleSet taken(preparation);
    for (const int i : {3, 1, 2, 0}) taken.AddFrom(prepared, i);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(prepared.Origin(i), origins[static_cast<std::size_t>(i)]);
      EXPECT_EQ(taken.Origin(i), origins[static_cast<std::size_t>(std::array{3, 1, 2, 0}[i])]);
    }
  }
  ExampleSet made;
  made.Add(drawn.pictures[0], drawn.characters[0]);
  EXPECT_EQ(made.Origin(0), "");
  EXPECT_EQ(made.Bytes(), [&] {
    ExampleSet plain;
    plain.AddFrom(drawn.set, 0);
    return plain.Bytes();
  }());
}

TEST(Examples, TakeOnlyAFieldOfACharacter) {
  ExampleSet set;
  EXPECT_THROW(set.Add(GlyphRaster(300, 300), 1), std::invalid_argument);
  EXPECT_THROW(set.Add(GlyphRaster(30, 29), 1), std::invalid_argument);
  EXPECT_THROW(set.Add(GlyphRaster(30, 30), 0), std::invalid_argument);
  EXPECT_THROW(set.Add(GlyphRaster(30, 30), 11), std::invalid_argument);
  EXPECT_TRUE(set.Empty());
}

TEST(ExampleOrders, AreTheRecipesShufflesOfEveryExample) {
  for (const std::uint64_t seed : {0ull, 7ull, 1234567ull}) {
    std::set<std::vector<int>> seen;
    for (int pass = 1; pass <= 5; ++pass) {
      const auto order = ExampleOrder(57, seed, pass);
      EXPECT_EQ(order, PlainOrder(57, seed, pass));
      EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 57u);
      EXPECT_EQ(*std::min_element(order.begin(), order.end()), 0);
      EXPECT_EQ(*std::max_element(order.begin(), order.end()), 56);
      seen.insert(order);
    }
    EXPECT_EQ(seen.size(), 5u) << "every pass has an order of its own";
  }
  EXPECT_TRUE(ExampleOrder(0, 1, 1).empty());
  EXPECT_EQ(ExampleOrder(1, 1, 1), std::vector<int>{0});
}

// Pass after pass, the engine's turns leave the network bit for bit as the
// plain textbook rule does, at both rates and with ten outputs.
TEST(ExampleTraining, IsTheTextbookRuleBitForBit) {
  const Drawn drawn = DrawExamples(6, 10, 5);
  for (const double rate : {0.2, 0.7}) {
    Perceptron fast = FreshNetwork(10, rate, 3);
    Perceptron plain = fast;
    int total = 0;
    for (int pass = 1; pass <= 6; ++pass) {
      const auto order = ExampleOrder(drawn.set.Size(), 99, pass);
      int corrections = 0;
      for (const int i : order) {
        TrainingTurn turn;
        corrections += ExampleStep(fast, drawn.set, i, turn);
      }
      EXPECT_EQ(corrections, PlainPass(plain, drawn, order)) << rate << " pass " << pass;
      ASSERT_TRUE(BitIdentical(fast, plain)) << rate << " pass " << pass;
      total += corrections;
    }
    EXPECT_GT(total, 60) << "the rule had work to do";
  }
}

// Under every preparation the rule sees, in training and in recognition, the
// vector of the drawing prepared so, and learns as the plain rule does.
TEST(ExampleTraining, UnderEveryPreparationIsThePlainRuleOnThePreparedVectors) {
  const Drawn drawn = DrawExamples(4, 10, 12);
  for (const Preparation preparation : kPreparations) {
    SCOPED_TRACE(PreparationKey(preparation));
    const ExampleSet set = drawn.set.PreparedAs(preparation);
    EXPECT_EQ(set.Prepared(), preparation);
    ExampleSet added(preparation);
    for (std::size_t i = 0; i < drawn.pictures.size(); ++i) {
      added.Add(drawn.pictures[i], drawn.characters[i]);
      InputVector x = SampleRaster(drawn.pictures[i]);
      PrepareVector(x, preparation);
      const auto n = static_cast<int>(i);
      ASSERT_EQ(TrainingInput(set, n).Vector(), x) << i;
      ASSERT_EQ(TrainingInput(drawn.pictures[i], preparation).Vector(), x) << i;
      ASSERT_EQ(TrainingInput(added, n).Vector(), x) << i;
      EXPECT_EQ(set.PreparedAs(Preparation::FirstInk).Active(n).size(), drawn.set.Active(n).size());
    }
    Perceptron fast = FreshNetwork(10, 0.2, 6);
    fast.Input = preparation;
    Perceptron plain = fast;
    for (int pass = 1; pass <= 4; ++pass) {
      const auto order = ExampleOrder(set.Size(), 5, pass);
      int corrections = 0;
      for (const int i : order) {
        TrainingTurn turn;
        corrections += ExampleStep(fast, set, i, turn);
      }
      EXPECT_EQ(corrections, PlainPass(plain, drawn, order, preparation)) << pass;
      ASSERT_TRUE(BitIdentical(fast, plain)) << pass;
    }
    // Recognition reads the drawing as the weights were taught it.
    for (std::size_t i = 0; i < drawn.pictures.size(); i += 7) {
      const Recognition seen = Recognize(fast, drawn.pictures[i]);
      InputVector x = SampleRaster(drawn.pictures[i]);
      PrepareVector(x, preparation);
      EXPECT_EQ(seen.DrawnVector, x) << i;
      OutputValues net;
      reference::ForwardPass(fast, x, net);
      for (int k = 1; k <= fast.OutputCount; ++k) EXPECT_EQ(seen.DrawnNetInput[k], net[k]);
    }
  }
}

// The averaged weights written out plainly: after every turn, each value
// the turn's correction moved (the weights of the drawn inputs and the bias
// of every output that was wrong) adds its old value times the turns it
// held; nothing else may have changed. At the end each adds what it holds
// since.
class PlainAverage {
 public:
  explicit PlainAverage(const Perceptron& p)
      : was_(Values(p)), sum_(was_.size()), since_(was_.size()) {}
  void After(const Perceptron& p, const TrainingTurn& turn, const InputVector& x) {
    const std::vector<double> now = Values(p);
    for (std::size_t v = 0; v < now.size(); ++v) {
      const int k = static_cast<int>(v / (kInputCount + 1)) + 1;
      const int m = static_cast<int>(v % (kInputCount + 1)) + 1;  // 901: the bias
      const bool moved = turn.corrected && turn.Error(k) != 0.0 && (m > kInputCount || x[m] == 1);
      if (!moved) {
        // Only a -0.0 may turn +0.0 (the rule adds delta * 0), which adds
        // nothing to a sum.
        ASSERT_EQ(now[v], was_[v]) << "value " << v << " changed without a correction";
        continue;
      }
      sum_[v] += was_[v] * static_cast<double>(turns_ - since_[v]);
      since_[v] = turns_;
      was_[v] = now[v];
    }
    ++turns_;
    for (std::size_t v = 0; v < now.size(); ++v) naive_[v] += now[v];
  }
  std::vector<double> Average() const {
    std::vector<double> mean(was_.size());
    for (std::size_t v = 0; v < mean.size(); ++v) {
      mean[v] = (sum_[v] + was_[v] * static_cast<double>(turns_ - since_[v])) /
                static_cast<double>(turns_);
    }
    return mean;
  }
  // The sum of every turn's values over the turns, rounded as it goes.
  double Naive(std::size_t v) const { return naive_[v] / static_cast<double>(turns_); }

  static std::vector<double> Values(const Perceptron& p) {
    std::vector<double> values;
    for (int k = 1; k <= p.OutputCount; ++k) {
      for (int m = 1; m <= kInputCount; ++m) values.push_back(p.Weights[k][m]);
      values.push_back(p.Biases[k]);
    }
    return values;
  }

 private:
  std::vector<double> was_;
  std::vector<double> sum_;
  std::vector<std::int64_t> since_;
  std::vector<double> naive_ = std::vector<double>(was_.size());
  std::int64_t turns_ = 0;
};

TEST(AveragedTraining, IsThePlainAverageOfTheWeightsAfterEveryTurn) {
  const Drawn drawn = DrawExamples(5, 10, 21);
  for (const double rate : {0.2, 0.7}) {
    SCOPED_TRACE(rate);
    Perceptron p = FreshNetwork(10, rate, 8);
    Perceptron textbook = p;
    WeightAverage average;
    EXPECT_TRUE(BitIdentical(average.Of(p), p)) << "no turn, no average";
    PlainAverage plain(p);
    int corrections = 0;
    for (int pass = 1; pass <= 5; ++pass) {
      for (const int i : ExampleOrder(drawn.set.Size(), 3, pass)) {
        TrainingTurn turn;
        const bool corrected =
            TrainingStep(p, TrainingInput(drawn.set, i), drawn.set.Character(i), 0, turn, average);
        TrainingTurn again;
        EXPECT_EQ(ExampleStep(textbook, drawn.set, i, again), corrected);
        corrections += corrected;
        plain.After(p, turn, TrainingInput(drawn.set, i).Vector());
      }
    }
    ASSERT_GT(corrections, 30) << "the rule had work to do";
    // Underneath, the textbook rule unchanged.
    ASSERT_TRUE(BitIdentical(p, textbook));
    EXPECT_EQ(average.Turns(), 5 * drawn.set.Size());
    const Perceptron averaged = average.Of(p);
    EXPECT_TRUE(averaged.Averaged);
    EXPECT_FALSE(p.Averaged);
    const std::vector<double> got = PlainAverage::Values(averaged);
    const std::vector<double> want = plain.Average();
    ASSERT_EQ(got.size(), want.size());
    const std::vector<double> last = PlainAverage::Values(p);
    int moved = 0;
    for (std::size_t v = 0; v < got.size(); ++v) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got[v]), std::bit_cast<std::uint64_t>(want[v])) << v;
      EXPECT_NEAR(got[v], plain.Naive(v), 1e-12 * (1.0 + std::fabs(got[v]))) << v;
      moved += got[v] != last[v];
    }
    EXPECT_GT(moved, 100) << "the average is not the last weights";
    // A correction after the average makes the weights the rule's own again.
    Perceptron further = averaged;
    TrainingTurn turn;
    // Example 0 meant as another character: surely corrected.
    ASSERT_TRUE(TrainingStep(further, TrainingInput(drawn.set, 0), drawn.set.Character(0) % 10 + 1,
                             0, turn));
    EXPECT_FALSE(further.Averaged);
  }
}

// A turn of an example is the first turn of a template's training on the
// same drawing, and shows the same targets, net inputs and outputs.
TEST(ExampleTraining, ATurnIsATemplatesFirstTurn) {
  const Drawn drawn = DrawExamples(2, 9, 8);
  Perceptron byExample = FreshNetwork(9, 0.2, 4);
  Perceptron byTemplate = byExample;
  for (int i = 0; i < drawn.set.Size(); ++i) {
    TrainingTurn a, b;
    const bool corrected = ExampleStep(byExample, drawn.set, i, a);
    EXPECT_EQ(corrected,
              TrainingStep(byTemplate, TrainingInput(drawn.pictures[static_cast<std::size_t>(i)]),
                           drawn.characters[static_cast<std::size_t>(i)], 0, b));
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.netInput, b.netInput);
    EXPECT_EQ(a.output, b.output);
    ASSERT_TRUE(BitIdentical(byExample, byTemplate)) << i;
  }
}

// The program's answer is recognition's: the last output that fires; beside
// it, the first output of the largest net input.
TEST(ExampleAnswers, GiveRecognitionsAnswerAndTheLargestNetInput) {
  const Drawn drawn = DrawExamples(4, 9, 21);
  Perceptron p = FreshNetwork(9, 0.2, 6);
  for (int pass = 1; pass <= 2; ++pass) {
    for (const int i : ExampleOrder(drawn.set.Size(), 1, pass)) {
      TrainingTurn turn;
      ExampleStep(p, drawn.set, i, turn);
    }
  }
  const Perceptron before = p;
  for (int i = 0; i < drawn.set.Size(); ++i) {
    const ExampleAnswer answer = AnswerExample(p, drawn.set, i);
    const Recognition seen = Recognize(p, drawn.pictures[static_cast<std::size_t>(i)]);
    EXPECT_EQ(answer.lastFiring, seen.winner) << i;
    int largest = 1;
    for (int k = 2; k <= 9; ++k) {
      if (seen.DrawnNetInput[k] > seen.DrawnNetInput[largest]) largest = k;
    }
    EXPECT_EQ(answer.largest, largest) << i;
    bool exact = true;
    for (int k = 1; k <= 9; ++k) {
      exact = exact && seen.DrawnOutput[k] == (k == drawn.set.Character(i) ? 1.0 : 0.0);
    }
    EXPECT_EQ(answer.exact, exact) << i;
  }
  EXPECT_TRUE(BitIdentical(p, before)) << "answering changes nothing";
}

TEST(ExampleTraining, StopsAtAFullCounterChangingNothing) {
  const Drawn drawn = DrawExamples(1, 9, 2);
  Perceptron p = FreshNetwork(9, 0.2, 1);
  p.IterationCount = std::numeric_limits<std::int32_t>::max();
  const Perceptron before = p;
  int i = 0;
  TrainingTurn turn;
  while (AnswerExample(p, drawn.set, i).exact) ++i;
  EXPECT_THROW(ExampleStep(p, drawn.set, i, turn), TrainingStopped);
  EXPECT_TRUE(BitIdentical(p, before));
}

}  // namespace
}  // namespace ocr
