// Learning from examples in a lesson: the run against a plain replay of the
// textbook rule, its ending and stopping, the test set kept apart, and the
// figures a class reads afterwards.

#include <gtest/gtest.h>

#include <stdexcept>

#include "../engine/reference_rule.h"
#include "../support/example_helpers.h"
#include "engine/recognition.h"
#include "lesson/example_figures.h"
#include "lesson/example_sources.h"
#include "lesson/lesson.h"
#include "lesson/noise_test.h"
#include "memory_store.h"

namespace ocr {
namespace {

using reference::BitIdentical;
using testing_support::MemoryStore;

constexpr std::uint64_t kSeed = 2026;

// Noisy copies of the lesson's templates, the noise test's recipe: `copies`
// of each at `percent` % flipped.
ExampleSet NoisyExamples(Lesson& lesson, int copies, int percent, std::uint64_t seed) {
  return NoisyTemplateCopies(lesson, copies, percent, seed);
}

// The textbook rule written out plainly over the examples' pictures.
struct PlainPassResult {
  int corrections = 0;
  int stillWrong = 0;
  int testWrong = 0;
};

bool PlainExact(const Perceptron& p, const GlyphRaster& picture, int character) {
  InputVector x = SampleRaster(picture);
  PrepareVector(x, p.Input);
  OutputValues net;
  reference::ForwardPass(p, x, net);
  for (int k = 1; k <= p.OutputCount; ++k) {
    if ((net[k] >= 0.0 ? 1.0 : 0.0) != (k == character ? 1.0 : 0.0)) return false;
  }
  return true;
}

PlainPassResult PlainPass(Perceptron& p, const ExampleSet& training, const ExampleSet& test,
                          const std::vector<int>& order) {
  PlainPassResult result;
  for (const int i : order) {
    const GlyphRaster picture = training.Picture(i);
    const int character = training.Character(i);
    InputVector x = SampleRaster(picture);
    PrepareVector(x, p.Input);
    OutputValues net, out;
    reference::ForwardPass(p, x, net);
    bool wrong = false;
    for (int k = 1; k <= p.OutputCount; ++k) {
      out[k] = net[k] >= 0.0 ? 1.0 : 0.0;
      wrong = wrong || out[k] != (k == character ? 1.0 : 0.0);
    }
    if (!wrong) continue;
    ++result.corrections;
    ++p.IterationCount;
    for (int k = 1; k <= p.OutputCount; ++k) {
      const double delta = p.LearningRate * ((k == character ? 1.0 : 0.0) - out[k]);
      for (int m = 1; m <= kInputCount; ++m) {
        p.Weights[k][m] = p.Weights[k][m] + delta * static_cast<double>(x[m]);
      }
      p.Biases[k] = p.Biases[k] + delta;
    }
  }
  for (int i = 0; i < training.Size(); ++i) {
    result.stillWrong += !PlainExact(p, training.Picture(i), training.Character(i));
  }
  for (int i = 0; i < test.Size(); ++i) {
    result.testWrong += !PlainExact(p, test.Picture(i), test.Character(i));
  }
  return result;
}

class ExampleRuns : public testing::Test {
 protected:
  ExampleRuns() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(kSeed, store) {
    lesson.SetObserver([this](LessonChange change) { changes.push_back(change); });
  }

  MemoryStore store;
  Lesson lesson;
  std::vector<LessonChange> changes;
};

// Pass after pass the run leaves the network as the plain rule does, and
// records what the plain rule counts: corrections, training examples still
// wrong, test examples wrong.
TEST_F(ExampleRuns, AreTheTextbookRuleAndRecordItsPasses) {
  lesson.SetExamples(NoisyExamples(lesson, 4, 15, 1), NoisyExamples(lesson, 3, 20, 2));
  Perceptron plain = lesson.Network();
  lesson.ExampleRun({.passes = 5, .fresh = false, .orderSeed = 9});

  const auto& runs = lesson.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].examples);
  EXPECT_FALSE(runs[0].templateIndex);
  EXPECT_EQ(runs[0].rate, 0.2);
  int passes = 0;
  for (const PassRecord& pass : runs[0].passes) {
    ++passes;
    const PlainPassResult expected = PlainPass(plain, lesson.TrainingExamples(),
                                               lesson.TestExamples(), ExampleOrder(36, 9, passes));
    EXPECT_EQ(pass.Corrections(), expected.corrections) << passes;
    EXPECT_EQ(pass.stillWrong, expected.stillWrong) << passes;
    EXPECT_EQ(pass.checked, 36);
    EXPECT_EQ(pass.testWrong, expected.testWrong) << passes;
    EXPECT_EQ(pass.testChecked, 27);
    EXPECT_EQ(pass.corrections.size(), 9u) << "by character";
  }
  EXPECT_TRUE(BitIdentical(lesson.Network(), plain));
  EXPECT_GT(runs[0].passes.front().Corrections(), 0);
  // Either all five passes or fewer, once a pass left nothing wrong.
  EXPECT_TRUE(passes == 5 || runs[0].passes.back().stillWrong == 0);
  EXPECT_FALSE(runs[0].interrupted);
  ASSERT_TRUE(lesson.LastTraining());
  EXPECT_TRUE(lesson.HasTrained());
  EXPECT_EQ(changes.back(), LessonChange::Trained);
}

// Another preparation starts afresh, prepares the examples anew, and the
// run and recognition read every drawing so prepared.
TEST_F(ExampleRuns, UnderAnotherPreparationAreThePlainRuleOnPreparedDrawings) {
  lesson.SetExamples(NoisyExamples(lesson, 3, 10, 1), NoisyExamples(lesson, 2, 10, 2));
  const Perceptron before = lesson.Network();
  changes.clear();
  lesson.SetPreparation(Preparation::FirstInk);
  EXPECT_TRUE(changes.empty()) << "the same preparation changes nothing";
  lesson.SetPreparation(Preparation::Mass);
  EXPECT_EQ(changes, std::vector<LessonChange>{LessonChange::Restarted});
  EXPECT_EQ(lesson.InputPreparation(), Preparation::Mass);
  EXPECT_FALSE(BitIdentical(lesson.Network(), before)) << "weights drawn afresh";
  EXPECT_EQ(lesson.Network().IterationCount, 1);
  EXPECT_EQ(lesson.TrainingExamples().Prepared(), Preparation::Mass);
  EXPECT_EQ(lesson.TestExamples().Prepared(), Preparation::Mass);

  Perceptron plain = lesson.Network();
  lesson.ExampleRun({.passes = 3, .fresh = false, .orderSeed = 4});
  const RunRecord& run = lesson.Runs().back();
  ASSERT_FALSE(run.passes.empty());
  for (std::size_t pass = 1; pass <= run.passes.size(); ++pass) {
    const PlainPassResult r =
        PlainPass(plain, lesson.TrainingExamples(), lesson.TestExamples(),
                  ExampleOrder(lesson.TrainingExamples().Size(), 4, static_cast<int>(pass)));
    EXPECT_EQ(run.passes[pass - 1].Corrections(), r.corrections) << pass;
    EXPECT_EQ(run.passes[pass - 1].stillWrong, r.stillWrong) << pass;
    EXPECT_EQ(run.passes[pass - 1].testWrong, r.testWrong) << pass;
  }
  EXPECT_TRUE(BitIdentical(lesson.Network(), plain));

  // Examples handed over later are prepared as the lesson prepares.
  lesson.SetExamples(NoisyExamples(lesson, 1, 10, 3), {});
  EXPECT_EQ(lesson.TrainingExamples().Prepared(), Preparation::Mass);
  const GlyphRaster drawing = lesson.TrainingExamples().Picture(0);
  InputVector x = SampleRaster(drawing);
  PrepareVector(x, Preparation::Mass);
  EXPECT_EQ(lesson.Recognize(drawing).DrawnVector, x);
  // Changing it again forgets that answer: it was made under another.
  lesson.SetPreparation(Preparation::Frame);
  EXPECT_FALSE(lesson.LastRecognition());
}

// An averaged run trains by the textbook rule and leaves the average of the
// weights after every example; each pass is counted by both.
TEST_F(ExampleRuns, AveragedLeaveTheAverageAndCountItsPasses) {
  lesson.SetExamples(NoisyExamples(lesson, 4, 15, 1), NoisyExamples(lesson, 2, 20, 2));
  Perceptron replay = lesson.Network();
  lesson.ExampleRun({.passes = 4, .fresh = false, .orderSeed = 6, .averaged = true});
  const RunRecord& run = lesson.Runs().back();
  EXPECT_TRUE(run.averaged);
  ASSERT_FALSE(run.passes.empty());
  const ExampleSet& training = lesson.TrainingExamples();
  const ExampleSet& test = lesson.TestExamples();
  WeightAverage average;
  for (std::size_t pass = 1; pass <= run.passes.size(); ++pass) {
    for (const int i : ExampleOrder(training.Size(), 6, static_cast<int>(pass))) {
      TrainingTurn turn;
      TrainingStep(replay, TrainingInput(training, i), training.Character(i), 0, turn, average);
    }
    const Perceptron averaged = average.Of(replay);
    int stillWrong = 0, testWrong = 0, averagedWrong = 0, averagedTestWrong = 0;
    for (int i = 0; i < training.Size(); ++i) {
      stillWrong += !AnswerExample(replay, training, i).exact;
      averagedWrong += !AnswerExample(averaged, training, i).exact;
    }
    for (int i = 0; i < test.Size(); ++i) {
      testWrong += !AnswerExample(replay, test, i).exact;
      averagedTestWrong += !AnswerExample(averaged, test, i).exact;
    }
    const PassRecord& record = run.passes[pass - 1];
    EXPECT_TRUE(record.averaged);
    EXPECT_EQ(record.stillWrong, stillWrong) << pass;
    EXPECT_EQ(record.testWrong, testWrong) << pass;
    EXPECT_EQ(record.averagedStillWrong, averagedWrong) << pass;
    EXPECT_EQ(record.averagedTestWrong, averagedTestWrong) << pass;
  }
  const Perceptron kept = average.Of(replay);
  EXPECT_TRUE(BitIdentical(lesson.Network(), kept));
  EXPECT_TRUE(lesson.Network().Averaged);
  EXPECT_FALSE(BitIdentical(lesson.Network(), replay));
  // The next correction, of any kind, leaves weights that are the rule's own.
  lesson.TrainingRun();
  EXPECT_FALSE(lesson.Network().Averaged);
}

// A run ends by itself once a pass leaves no training example wrong.
TEST_F(ExampleRuns, EndWhenEveryTrainingExampleIsRight) {
  lesson.SetExamples(NoisyExamples(lesson, 2, 0, 1), {});
  lesson.ExampleRun({.passes = 200, .fresh = false, .orderSeed = 3});
  const RunRecord& run = lesson.Runs().back();
  ASSERT_LT(run.passes.size(), 200u);
  EXPECT_EQ(run.passes.back().stillWrong, 0);
  EXPECT_EQ(run.passes.back().testChecked, 0);
  EXPECT_FALSE(run.interrupted);
  for (int i = 0; i < lesson.TrainingExamples().Size(); ++i) {
    EXPECT_TRUE(AnswerExample(lesson.Network(), lesson.TrainingExamples(), i).exact);
  }
}

// Stopped after a pass, the run keeps that pass and the network it left,
// and says it was interrupted.
TEST_F(ExampleRuns, StopAfterThePassTheyAreToldTo) {
  lesson.SetExamples(NoisyExamples(lesson, 5, 25, 4), {});
  Perceptron plain = lesson.Network();
  int told = 0;
  lesson.ExampleRun({.passes = 10, .fresh = false, .orderSeed = 5}, [&](const PassRecord&) {
    ++told;
    return told < 2;
  });
  const RunRecord& run = lesson.Runs().back();
  ASSERT_EQ(run.passes.size(), 2u);
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(run.interrupted);
  for (int pass = 1; pass <= 2; ++pass) {
    PlainPass(plain, lesson.TrainingExamples(), {}, ExampleOrder(45, 5, pass));
  }
  EXPECT_TRUE(BitIdentical(lesson.Network(), plain));
}

// From fresh weights, as a preset choice draws them.
TEST_F(ExampleRuns, StartFromFreshWeightsWhenAsked) {
  lesson.TrainingRun();
  Lesson twin(kSeed, store);
  twin.TrainingRun();
  twin.SelectPreset(0);
  lesson.SetExamples(NoisyExamples(lesson, 1, 10, 1), {});
  twin.SetExamples(NoisyExamples(twin, 1, 10, 1), {});
  lesson.ExampleRun({.passes = 1, .fresh = true, .orderSeed = 2});
  twin.ExampleRun({.passes = 1, .fresh = false, .orderSeed = 2});
  EXPECT_TRUE(BitIdentical(lesson.Network(), twin.Network()));
  EXPECT_EQ(lesson.State().afterStartUp, twin.State().afterStartUp);
}

TEST_F(ExampleRuns, TakeOnlyTheLessonsCharacters) {
  ExampleSet tenth;
  tenth.Add(lesson.TemplatePicture(1), 10);
  EXPECT_THROW(lesson.SetExamples(tenth, {}), std::invalid_argument);
  EXPECT_THROW(lesson.SetExamples({}, tenth), std::invalid_argument);
  EXPECT_TRUE(lesson.TrainingExamples().Empty());
  lesson.ExampleRun({});
  EXPECT_TRUE(lesson.Runs().empty() || lesson.Runs().back().passes.empty())
      << "no examples, no passes";
}

// A lesson of the ten digits, the tenth output among them, learns from
// examples of each.
TEST_F(ExampleRuns, ALessonOfTenDigitsLearnsFromExamples) {
  LessonState state = lesson.State();
  state.afterStartUp.OutputCount = state.afterTraining.OutputCount = 10;
  state.names = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  store.files["9.bmp"] = lesson.TemplatePicture(4);
  lesson.Load(state);
  ASSERT_EQ(lesson.TemplateCount(), 10);
  ExampleSet examples;
  for (int k = 1; k <= 10; ++k) {
    const GlyphRaster picture = lesson.TemplatePicture(k);
    for (int sample = 0; sample < 3; ++sample) {
      examples.Add(NoisyCopy(picture, 1, k, 5, sample), k);
    }
  }
  lesson.SetExamples(examples, {});
  lesson.ExampleRun({.passes = 3, .fresh = true, .orderSeed = 1});
  const RunRecord& run = lesson.Runs().back();
  ASSERT_FALSE(run.passes.empty());
  EXPECT_EQ(run.passes.front().corrections.size(), 10u);
  EXPECT_EQ(run.passes.front().checked, 30);
}

// The same run a few examples at a time, as a window runs it to stay alive:
// the same network and record, its progress told on the way.
TEST_F(ExampleRuns, RunAFewExamplesAtATimeAsAtOnce) {
  const ExampleSet examples = NoisyExamples(lesson, 4, 20, 3);
  const ExampleSet test = NoisyExamples(lesson, 2, 25, 9);
  Lesson whole(kSeed, store);
  whole.SetExamples(examples, test);
  whole.ExampleRun({.passes = 6, .fresh = false, .orderSeed = 4});

  lesson.SetExamples(examples, test);
  lesson.BeginExampleRun({.passes = 6, .fresh = false, .orderSeed = 4}, false);
  ASSERT_TRUE(lesson.IsLearningFromExamples());
  EXPECT_FALSE(lesson.IsStepping());
  int calls = 0;
  while (lesson.AdvanceExamples(7)) {
    ++calls;
    const auto progress = lesson.ExampleRunProgress();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->perPass, 36);
    EXPECT_EQ(progress->passes, 6);
    EXPECT_GE(progress->done, 0);
    EXPECT_LE(progress->done, 36);
  }
  EXPECT_GT(calls, 5);
  EXPECT_FALSE(lesson.ExampleRunProgress());
  EXPECT_TRUE(BitIdentical(lesson.Network(), whole.Network()));
  ASSERT_EQ(lesson.Runs().back().passes.size(), whole.Runs().back().passes.size());
  for (std::size_t i = 0; i < whole.Runs().back().passes.size(); ++i) {
    EXPECT_EQ(lesson.Runs().back().passes[i].Corrections(),
              whole.Runs().back().passes[i].Corrections());
    EXPECT_EQ(lesson.Runs().back().passes[i].stillWrong, whole.Runs().back().passes[i].stillWrong);
    EXPECT_EQ(lesson.Runs().back().passes[i].testWrong, whole.Runs().back().passes[i].testWrong);
  }
}

// A call does at most the examples it is given, the check at a pass's end
// among them, so no turn of a window's event loop checks a whole set: one
// example at a call, a pass over 36 training and 18 test examples takes 36
// calls to train and 54 to check, and the progress shows the pass made
// while its examples are checked.
TEST_F(ExampleRuns, CheckAPassAFewExamplesAtATime) {
  lesson.SetExamples(NoisyExamples(lesson, 4, 20, 3), NoisyExamples(lesson, 2, 25, 9));
  lesson.BeginExampleRun({.passes = 2, .fresh = false, .orderSeed = 4}, false);
  int calls = 0;
  while (lesson.Runs().back().passes.empty()) {
    ASSERT_TRUE(lesson.AdvanceExamples(1));
    ++calls;
    if (calls > 36 && lesson.Runs().back().passes.empty()) {
      const auto progress = lesson.ExampleRunProgress();
      ASSERT_TRUE(progress);
      EXPECT_EQ(progress->pass, 1);
      EXPECT_EQ(progress->done, 36);
    }
  }
  EXPECT_EQ(calls, 36 + 36 + 18);
  EXPECT_EQ(lesson.ExampleRunProgress()->pass, 2);
  EXPECT_EQ(lesson.ExampleRunProgress()->done, 0);
}

// Ended by another command while a pass's examples are checked, the run
// keeps that pass, counted as the whole check would count it.
TEST_F(ExampleRuns, KeepThePassMadeWhenEndedDuringItsCheck) {
  const ExampleSet examples = NoisyExamples(lesson, 5, 25, 4);
  const ExampleSet test = NoisyExamples(lesson, 2, 25, 5);
  Lesson whole(kSeed, store);
  whole.SetExamples(examples, test);
  whole.ExampleRun({.passes = 1, .fresh = false, .orderSeed = 5});

  lesson.SetExamples(examples, test);
  lesson.BeginExampleRun({.passes = 10, .fresh = false, .orderSeed = 5}, false);
  lesson.AdvanceExamples(45 + 20);  // the pass made, its check under way
  ASSERT_TRUE(lesson.Runs().back().passes.empty());
  lesson.TrainTemplate(4);
  const RunRecord& run = lesson.Runs()[lesson.Runs().size() - 2];
  ASSERT_EQ(run.passes.size(), 1u);
  EXPECT_TRUE(run.interrupted);
  EXPECT_EQ(run.passes[0].Corrections(), whole.Runs().back().passes[0].Corrections());
  EXPECT_EQ(run.passes[0].stillWrong, whole.Runs().back().passes[0].stillWrong);
  EXPECT_EQ(run.passes[0].testWrong, whole.Runs().back().passes[0].testWrong);
  EXPECT_EQ(run.passes[0].testChecked, 18);
}

// Stopped in the middle of a pass, the run ends with that pass, as a run
// stopped after it.
TEST_F(ExampleRuns, StopAfterThePassUnderWay) {
  lesson.SetExamples(NoisyExamples(lesson, 5, 25, 4), {});
  Lesson told(kSeed, store);
  told.SetExamples(lesson.TrainingExamples(), {});
  int passes = 0;
  told.ExampleRun({.passes = 10, .fresh = false, .orderSeed = 5},
                  [&](const PassRecord&) { return ++passes < 2; });
  lesson.BeginExampleRun({.passes = 10, .fresh = false, .orderSeed = 5}, false);
  lesson.AdvanceExamples(45 + 45 + 10);  // trained and checked, into the second pass
  ASSERT_EQ(lesson.ExampleRunProgress()->pass, 2);
  lesson.StopExamplesAfterPass();
  while (lesson.AdvanceExamples(3)) {
  }
  EXPECT_EQ(lesson.Runs().back().passes.size(), 2u);
  EXPECT_TRUE(lesson.Runs().back().interrupted);
  EXPECT_TRUE(BitIdentical(lesson.Network(), told.Network()));
}

// Stepped through one correction at a time, an example run is the run:
// the same network and record; each step shows the example corrected.
TEST_F(ExampleRuns, SteppedThroughAreTheRunItself) {
  const ExampleSet examples = NoisyExamples(lesson, 3, 15, 6);
  Lesson run(kSeed, store);
  run.SetExamples(examples, {});
  run.ExampleRun({.passes = 4, .fresh = false, .orderSeed = 8});

  lesson.SetExamples(examples, {});
  lesson.BeginExampleRun({.passes = 4, .fresh = false, .orderSeed = 8}, true);
  ASSERT_TRUE(lesson.IsStepping());
  int steps = 0;
  while (lesson.IsStepping()) {
    const Perceptron before = lesson.Network();
    ASSERT_TRUE(lesson.Step());
    ++steps;
    const StepView& step = *lesson.LastStep();
    EXPECT_TRUE(BitIdentical(step.before, before));
    EXPECT_TRUE(BitIdentical(step.after, lesson.Network()));
    EXPECT_TRUE(step.turn.corrected);
    EXPECT_EQ(lesson.LastTraining()->index, step.character);
    InputVector x = SampleRaster(lesson.LastTraining()->picture);
    AlignVector(x);
    EXPECT_EQ(step.input, x) << "the step's input is its example's aligned vector";
  }
  int corrections = 0;
  for (const PassRecord& pass : run.Runs().back().passes) corrections += pass.Corrections();
  EXPECT_EQ(steps, corrections);
  EXPECT_TRUE(BitIdentical(lesson.Network(), run.Network()));
  ASSERT_EQ(lesson.Runs().back().passes.size(), run.Runs().back().passes.size());
  EXPECT_TRUE(lesson.Runs().back().stepped);

  // With every example right already there is nothing to correct: no run.
  const std::size_t runs = lesson.Runs().size();
  lesson.SetExamples(NoisyExamples(lesson, 1, 0, 1), {});
  lesson.ExampleRun({.passes = 50, .fresh = false, .orderSeed = 1});
  lesson.BeginExampleRun({.passes = 5, .fresh = false, .orderSeed = 2}, true);
  EXPECT_TRUE(lesson.NothingToCorrect());
  EXPECT_FALSE(lesson.IsStepping());
  EXPECT_EQ(lesson.Runs().size(), runs + 1);
}

// A template button in the middle of an example run ends it where it
// stands: the passes made stay recorded.
TEST_F(ExampleRuns, EndWhereTheyStandWhenAnythingElseTrains) {
  lesson.SetExamples(NoisyExamples(lesson, 5, 25, 4), {});
  lesson.BeginExampleRun({.passes = 10, .fresh = false, .orderSeed = 5}, false);
  lesson.AdvanceExamples(45 + 45 + 10);
  const int number = lesson.Runs().back().number;
  lesson.TrainTemplate(4);
  EXPECT_FALSE(lesson.IsLearningFromExamples());
  ASSERT_GE(lesson.Runs().size(), 2u);
  const RunRecord& examples = lesson.Runs()[lesson.Runs().size() - 2];
  EXPECT_EQ(examples.number, number);
  EXPECT_EQ(examples.passes.size(), 1u);
  EXPECT_TRUE(examples.interrupted);
}

// A network whose weights are all zero answers every drawing with its
// biases: outputs 2 and 5 fire, so the program answers 5, the largest net
// input is output 2's, and no example is answered exactly.
TEST(ExampleFiguresOf, AKnownNetworkAndSet) {
  Perceptron p;
  p.OutputCount = 9;
  p.LearningRate = 0.2;
  for (int k = 1; k <= 9; ++k) p.Biases[k] = -1.0;
  p.Biases[2] = 0.5;
  p.Biases[5] = 0.0;
  ExampleSet set;
  GlyphRaster picture(kRasterSize, kRasterSize);
  picture.SetPixel(3, 3, kBlack);
  for (const int character : {2, 2, 5, 7, 7, 7}) set.Add(picture, character);
  const ExampleFigures figures = FiguresOf(p, set);
  EXPECT_EQ(figures.count, 6);
  EXPECT_EQ(figures.exact, 0);
  EXPECT_EQ(figures.right, 1);
  EXPECT_EQ(figures.rightByLargest, 2);
  EXPECT_EQ(figures.wrong, (std::vector<int>{0, 1, 3, 4, 5}));
  ASSERT_EQ(figures.confusion.size(), 9u);
  EXPECT_EQ(figures.confusion[1], (std::vector<int>{0, 0, 0, 0, 0, 2, 0, 0, 0, 0}));
  EXPECT_EQ(figures.confusion[6], (std::vector<int>{0, 0, 0, 0, 0, 3, 0, 0, 0, 0}));
  EXPECT_EQ(figures.CountOf(7), 3);
  EXPECT_EQ(figures.RightOf(5), 1);
  EXPECT_EQ(figures.RightOf(7), 0);

  // Nothing fires: every example is answered "none".
  p.Biases[2] = p.Biases[5] = -1.0;
  const ExampleFigures none = FiguresOf(p, set);
  EXPECT_EQ(none.right, 0);
  EXPECT_EQ(none.confusion[6][0], 3);
}

// Counted a few examples at a time, as the window counts them, the figures
// are those of the whole set at once.
TEST_F(ExampleRuns, FiguresCountedInPiecesAreTheWholeSets) {
  const ExampleSet examples = NoisyExamples(lesson, 5, 20, 7);
  lesson.SetExamples(examples, {});
  lesson.ExampleRun({.passes = 2, .fresh = false, .orderSeed = 3});
  const ExampleFigures whole = FiguresOf(lesson.Network(), examples);
  ASSERT_GT(whole.right, 0);
  ASSERT_FALSE(whole.wrong.empty());
  ExampleFigures pieces = NoFigures(lesson.Network().OutputCount);
  for (int from = 0; from < examples.Size(); from += 7) {
    CountFigures(pieces, lesson.Network(), examples, from, from + 7);
  }
  EXPECT_EQ(pieces.count, whole.count);
  EXPECT_EQ(pieces.exact, whole.exact);
  EXPECT_EQ(pieces.right, whole.right);
  EXPECT_EQ(pieces.rightByLargest, whole.rightByLargest);
  EXPECT_EQ(pieces.confusion, whole.confusion);
  EXPECT_EQ(pieces.wrong, whole.wrong);
}

}  // namespace
}  // namespace ocr
