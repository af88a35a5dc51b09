// Watching a lesson learn: the record of every run against a plain replay
// of the rule, stepping through a run against the run itself, and the terms
// of a net input.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "../engine/reference_rule.h"
#include "engine/recognition.h"
#include "lesson/lesson.h"
#include "lesson/lesson_texts.h"
#include "memory_store.h"
#include "plain_recorder.h"

namespace ocr {
namespace {

using reference::BitIdentical;
using testing_support::ExpectSamePasses;
using testing_support::MemoryStore;
using testing_support::PlainRecorder;

// Tests what a lesson records while it trains, how it steps through a run one correction at a
// time, and how it breaks a net input into terms. Most tests drive two learners from this one
// seed, a lesson and either a plain replay or a second lesson, and compare weights bit for bit.
// That works only while both get the same commands in the same order, because weights and random
// numbers carry over from one command to the next.
constexpr std::uint64_t kSeed = 2026;

// A bar of 20 pixels and a stem of 22 that share the pixel (14, 4), so 41 are black; the last test
// counts on that number.
GlyphRaster Tee() {
  GlyphRaster glyph;
  for (int x = 5; x <= 24; ++x) glyph.SetPixel(x, 4, kBlack);
  for (int y = 4; y <= 25; ++y) glyph.SetPixel(14, y, kBlack);
  return glyph;
}

class Learning : public testing::Test {
 protected:
  Learning() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(kSeed, store) {
    lesson.SetObserver([this](LessonChange change) { changes.push_back(change); });
  }

  MemoryStore store;
  Lesson lesson;
  // Filled by the observer in the order of the calls, so back() is the latest change and front()
  // the first since the last clear().
  std::vector<LessonChange> changes;
};

TEST_F(Learning, EveryRunIsRecordedAsThePlainRuleMakesIt) {
  PlainRecorder plain(kSeed);
  lesson.TrainingRun();
  const auto first = plain.Run(store);
  lesson.SelectPreset(1);
  // The replay hands over its own random source, so that it draws the fresh weights from the same
  // place in the sequence as the lesson does.
  SelectLearningPreset(plain.network, 1, plain.random);
  lesson.TrainingRun();
  const auto second = plain.Run(store);
  lesson.TrainTemplate(4);
  // A template button amounts to a pass over a single template, so it is replayed as one pass with
  // one entry.
  const auto button = plain.Pass(store, {{4, "L.bmp"}});

  const auto& runs = lesson.Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].number, 1);
  EXPECT_EQ(runs[0].rate, 0.2);
  // Empty for a run over all templates; a run made by a template button carries that template's
  // index, as the third one does.
  EXPECT_FALSE(runs[0].templateIndex);
  ExpectSamePasses(runs[0].passes, first);
  EXPECT_EQ(runs[1].number, 2);
  EXPECT_EQ(runs[1].rate, 0.7);
  ExpectSamePasses(runs[1].passes, second);
  EXPECT_EQ(runs[2].templateIndex, 4);
  ExpectSamePasses(runs[2].passes, {button});
  // A run from fresh weights corrects in its first pass, and the record is
  // of something: not every pass can be empty.
  EXPECT_GT(runs[0].passes.front().Corrections(), 0);
  for (const auto& run : runs) EXPECT_FALSE(run.interrupted);
  ASSERT_TRUE(BitIdentical(lesson.Network(), plain.network));
}

TEST_F(Learning, ClearingForgetsTheRunsButNotTheirNumbers) {
  lesson.TrainTemplate(1);
  lesson.TrainTemplate(2);
  lesson.ClearRuns();
  EXPECT_TRUE(lesson.Runs().empty());
  EXPECT_EQ(changes.back(), LessonChange::Runs);
  lesson.TrainTemplate(3);
  ASSERT_EQ(lesson.Runs().size(), 1u);
  // Two runs were made and cleared, so the only run in the list is number 3, not 1.
  EXPECT_EQ(lesson.Runs()[0].number, 3);
}

// Templates that can be read a given number of times, then no more.
class FailingStore : public MemoryStore {
 public:
  explicit FailingStore(MemoryStore store) : MemoryStore(std::move(store)) {}
  GlyphRaster Load(const std::string& fileName) override {
    // Tests the count before lowering it: with 1 left, one read succeeds and the next throws.
    // Reads go on failing until a test sets the count again.
    if (readsLeft-- <= 0) throw TemplateFileError(FileAction::Read, fileName, "gone");
    return MemoryStore::Load(fileName);
  }
  int readsLeft = 1000;
};

TEST(LearningRecord, ARunStoppedByAnUnreadableTemplateKeepsItsWholePasses) {
  FailingStore store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR));
  Lesson lesson(kSeed, store);
  store.readsLeft = 9 + 3;  // the fourth template of the second pass fails
  EXPECT_THROW(lesson.TrainingRun(), TemplateFileError);
  ASSERT_EQ(lesson.Runs().size(), 1u);
  // The first pass read all nine templates and is kept; the second, cut off after three, is
  // dropped, and the flag tells that the run did not end by itself.
  EXPECT_TRUE(lesson.Runs()[0].interrupted);
  EXPECT_EQ(lesson.Runs()[0].passes.size(), 1u);
  // Failing before any pass is whole leaves nothing, not even a number.
  store.readsLeft = 0;
  EXPECT_THROW(lesson.TrainingRun(), TemplateFileError);
  EXPECT_THROW(lesson.TrainTemplate(1), TemplateFileError);
  // Enough to start a pass but not to complete it, so the run fails partway through its first pass
  // and must also leave stepping mode.
  store.readsLeft = 4;
  EXPECT_THROW(lesson.FinishRun(), TemplateFileError);
  EXPECT_FALSE(lesson.IsStepping());
  // Training one template needs a single read. That this run gets number 2 shows that the three
  // failed commands above used up no number.
  store.readsLeft = 1;
  lesson.TrainTemplate(1);
  ASSERT_EQ(lesson.Runs().size(), 2u);
  EXPECT_EQ(lesson.Runs()[1].number, 2);
}

// ---- Stepping ---------------------------------------------------------------------------

struct SteppingCase {
  // Becomes part of the test's name, so it must be unique among the cases and hold nothing but
  // letters, digits and underscores.
  const char* name;
  int preset;
  bool userTemplate;  // a template saved in the new template dialog: the run restarts
};

// Joins the fixture with a parameter: WithParamInterface adds GetParam() without bringing in a
// second testing::Test base.
class SteppingToTheEnd : public Learning, public testing::WithParamInterface<SteppingCase> {};

TEST_P(SteppingToTheEnd, GivesTheRunBitForBit) {
  // The second lesson gets a store of its own, so that a template added to one lesson does not
  // turn up in the other.
  MemoryStore otherStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  Lesson run(kSeed, otherStore);
  for (Lesson* l : {&lesson, &run}) {
    l->TrainTemplate(5);  // a start that is not fresh weights
    l->SelectPreset(GetParam().preset);
    l->TrainTemplate(2);
    if (GetParam().userTemplate) l->AddTemplate(Tee(), "T");
  }
  run.TrainingRun();

  // Counts the steps that made a correction, to be held against the corrections in the record
  // below.
  std::int32_t steps = 0;
  while (lesson.Step()) {
    ++steps;
    ASSERT_TRUE(lesson.LastStep());
    EXPECT_TRUE(lesson.LastStep()->turn.corrected);
    // The main window is told as after a template button.
    EXPECT_EQ(changes.back(), lesson.IsStepping() ? LessonChange::Trained : LessonChange::Stepping);
    // Once the run has ended, the last training is the run's last template and no longer the one
    // just stepped, so the two checks below would not hold.
    if (!lesson.IsStepping()) break;
    EXPECT_EQ(lesson.LastTraining()->index, lesson.LastStep()->character);
    EXPECT_EQ(lesson.LastTraining()->views.correctionSteps, lesson.LastStep()->stepOfTemplate);
  }
  EXPECT_FALSE(lesson.IsStepping());
  EXPECT_TRUE(BitIdentical(lesson.Network(), run.Network()));
  // The main window ends on the run's last template, as after the run.
  ASSERT_TRUE(lesson.LastTraining());
  EXPECT_EQ(lesson.LastTraining()->index, run.LastTraining()->index);
  EXPECT_EQ(lesson.LastTraining()->picture, run.LastTraining()->picture);
  EXPECT_EQ(lesson.LastTraining()->views.correctionSteps,
            run.LastTraining()->views.correctionSteps);
  EXPECT_EQ(lesson.LastTraining()->views.vectorText, run.LastTraining()->views.vectorText);
  std::int32_t recorded = 0;
  for (const auto& pass : lesson.Runs().back().passes) recorded += pass.Corrections();
  // No correction is lost or counted twice: the steps taken equal the sum over the recorded
  // passes.
  EXPECT_EQ(steps, recorded);
  ASSERT_EQ(lesson.Runs().size(), run.Runs().size());
  EXPECT_TRUE(lesson.Runs().back().stepped);
  EXPECT_FALSE(lesson.Runs().back().interrupted);
  ExpectSamePasses(lesson.Runs().back().passes, run.Runs().back().passes);
  // Passes that needed no correction are recorded too, so the number of passes is the network's
  // full count.
  EXPECT_EQ(lesson.Runs().back().passes.size(), static_cast<std::size_t>(run.Network().PassCount));
}

INSTANTIATE_TEST_SUITE_P(Runs, SteppingToTheEnd,
                         testing::Values(SteppingCase{"Rate02", 0, false},
                                         SteppingCase{"Rate07", 1, false},
                                         SteppingCase{"Rate07WithAUserTemplate", 1, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Learning, FinishingATemplateOrAPassStopsAtItsEnd) {
  MemoryStore otherStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  Lesson run(kSeed, otherStore);
  run.TrainingRun();

  // No step has been taken yet: the command itself starts the stepped run.
  lesson.FinishTemplate();
  ASSERT_TRUE(lesson.IsStepping());
  // Characters count from 1 but the pass's list from 0, so character 1 is found at entry 0; the
  // second member of the entry is its number of corrections.
  const int first = lesson.LastStep()->character;
  EXPECT_EQ(lesson.LastStep()->stepOfTemplate,
            run.Runs()[0].passes[0].corrections[first - 1].second)
      << "every step of the template and no more";
  ASSERT_TRUE(lesson.Step());
  EXPECT_NE(lesson.LastStep()->character, first);

  lesson.FinishPass();
  // The pass enters the record as soon as it is whole, while the run is still being stepped.
  ASSERT_EQ(lesson.Runs().back().passes.size(), 1u);
  ExpectSamePasses(lesson.Runs().back().passes, {run.Runs()[0].passes[0]});
  ASSERT_TRUE(lesson.IsStepping());
  // The step shown still belongs to the first pass until another correction is made, so one more
  // is needed to see pass 2.
  ASSERT_TRUE(lesson.Step());
  EXPECT_EQ(lesson.LastStep()->pass, 2);
  lesson.FinishRun();
  EXPECT_FALSE(lesson.IsStepping());
  EXPECT_TRUE(BitIdentical(lesson.Network(), run.Network()));
}

TEST_F(Learning, AStepShowsTargetsOutputsAndTheCorrectionItMade) {
  lesson.SelectPreset(1);
  ASSERT_TRUE(lesson.Step());
  const StepView& step = *lesson.LastStep();
  EXPECT_EQ(step.run, 1);
  EXPECT_EQ(step.pass, 1);
  EXPECT_EQ(step.passCount, 6);
  EXPECT_EQ(step.templatesInPass, 9);
  EXPECT_EQ(step.stepOfTemplate, 1);

  // Against the rule written out: the outputs from the weights before, and
  // the weights after one correction from them.
  InputVector x = SampleRaster(store.files.at(TemplateFileName(step.character, "")));
  // The step keeps its input in aligned form, so the sampled template has to be aligned as well
  // before the two are compared.
  AlignVector(x);
  EXPECT_EQ(step.input, x);
  OutputValues net;
  reference::ForwardPass(step.before, x, net);
  Perceptron corrected = step.before;
  int wrong = 0;
  for (int k = 1; k <= 9; ++k) {
    const double t = k == step.character ? 1.0 : 0.0;
    // A net input of exactly 0 counts as firing, so the comparison must be >= and not >.
    const double y = net[k] >= 0.0 ? 1.0 : 0.0;
    EXPECT_EQ(step.turn.target[k], t) << k;
    EXPECT_EQ(step.turn.output[k], y) << k;
    // Compares the bits, which is stricter than ==: it tells 0.0 from -0.0 and would catch a sum
    // added up in another order.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(step.turn.netInput[k]),
              std::bit_cast<std::uint64_t>(net[k]))
        << k;
    wrong += t != y;
    // An output that should fire and does not gives 0.7 * (1 - 0) = 0.7, one that fires wrongly
    // gives -0.7, and a right one gives 0, which leaves its weights and bias as they were.
    const double delta = 0.7 * (t - y);
    for (int m = 1; m <= kInputCount; ++m) corrected.Weights[k][m] += delta * x[m];
    corrected.Biases[k] += delta;
  }
  // Counted once for the whole correction, however many of the nine outputs were wrong.
  ++corrected.IterationCount;
  // A step stops only where something was corrected, so at least one output must have differed
  // from its target.
  EXPECT_GT(wrong, 0);
  EXPECT_TRUE(BitIdentical(step.after, corrected));
  EXPECT_TRUE(BitIdentical(step.after, lesson.Network()));
  // Every template before it in the pass needed no correction.
  for (int index = 1; index < step.character; ++index) {
    const TrainingInput earlier(store.files.at(TemplateFileName(index, "")));
    EXPECT_TRUE(AnswersTemplate(step.before, earlier, index)) << index;
  }
}

struct EndingCase {
  const char* name;
  // Run while a stepped run is open; it gets the lesson as an argument because the cases are
  // created before any fixture exists.
  std::function<void(Lesson&)> command;
};

// Each command here must close an open stepped run first. A command may add a run of its own, as
// the training run does, so the test looks for the stepped flag and not for an empty list.
class CommandsEndStepping : public Learning, public testing::WithParamInterface<EndingCase> {};

TEST_P(CommandsEndStepping, WhereItStands) {
  ASSERT_TRUE(lesson.Step());
  ASSERT_TRUE(lesson.IsStepping());
  // Drops the changes told by the step itself, so that front() below is the first one the command
  // causes.
  changes.clear();
  GetParam().command(lesson);
  EXPECT_FALSE(lesson.IsStepping());
  EXPECT_FALSE(lesson.LastStep());
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), LessonChange::Stepping) << "told before the command's own change";
  // The stepped run had no whole pass: it leaves no trace.
  for (const auto& run : lesson.Runs()) EXPECT_FALSE(run.stepped);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandsEndStepping,
    testing::Values(EndingCase{"TemplateButton", [](Lesson& l) { l.TrainTemplate(3); }},
                    EndingCase{"TrainingRun", [](Lesson& l) { l.TrainingRun(); }},
                    EndingCase{"Preset", [](Lesson& l) { l.SelectPreset(0); }},
                    EndingCase{"NewTemplateDialog", [](Lesson& l) { l.BeginNewTemplate(); }},
                    EndingCase{"ChangeTemplateDialog", [](Lesson& l) { l.BeginChangeTemplate(); }},
                    EndingCase{"OpenedNetwork", [](Lesson& l) { l.Load(l.State()); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Learning, AnEndedSteppedRunKeepsItsWholePassesAndSaysItWasCut) {
  lesson.FinishPass();
  // Opens the second pass and leaves it unfinished, so the command that follows cuts the run
  // there.
  lesson.Step();
  lesson.TrainTemplate(1);
  // The stepped run, cut short with its one whole pass, and after it the run of the template
  // button.
  ASSERT_EQ(lesson.Runs().size(), 2u);
  EXPECT_TRUE(lesson.Runs()[0].stepped);
  EXPECT_TRUE(lesson.Runs()[0].interrupted);
  EXPECT_EQ(lesson.Runs()[0].passes.size(), 1u);
}

TEST_F(Learning, ANetworkWithNothingToCorrectEndsTheStepsAtOnce) {
  lesson.TrainingRun();
  lesson.SelectPreset(1);
  lesson.TrainingRun();
  lesson.TrainingRun();  // at 0.7 two runs answer every template
  // A copy, not a reference: it is compared with the lesson's network after the commands below.
  const Perceptron before = lesson.Network();
  // The precondition of the test: the last pass corrected nothing, so a stepped run will find no
  // place to stop.
  ASSERT_EQ(lesson.Runs().back().passes.back().Corrections(), 0);
  const std::size_t runs = lesson.Runs().size();
  const int number = lesson.Runs().back().number;
  // Pressed again and again, «Шаг» says so each time and records nothing.
  for (int press = 0; press < 3; ++press) {
    EXPECT_FALSE(lesson.Step());
    EXPECT_TRUE(lesson.NothingToCorrect());
    EXPECT_FALSE(lesson.IsStepping());
    EXPECT_FALSE(lesson.LastStep());
  }
  lesson.FinishRun();
  EXPECT_TRUE(BitIdentical(lesson.Network(), before));
  EXPECT_EQ(lesson.Runs().size(), runs) << "no empty run on the chart";
  // The next run still gets the next number: none was used up.
  lesson.TrainTemplate(1);
  EXPECT_FALSE(lesson.NothingToCorrect());
  // Four attempts, three steps and one finished run, came in between, yet the number grows by one
  // only.
  EXPECT_EQ(lesson.Runs().back().number, number + 1);
}

// The whole message is compared, so any change to the lesson's wording has to be made here too.
std::string StoppedText(const std::string& name) {
  return "Обучение остановлено: эталон «" + name +
         "» не усвоен за 65536 шагов коррекции. Сеть осталась такой, какой её сделал последний "
         "шаг; чтобы начать заново, выберите скорость обучения.";
}

// A network no file could give (the reader refuses it): training stops
// short with the lesson's reason, the network as the last correction left
// it, and no run on the chart.
TEST_F(Learning, TrainingThatCannotGoOnStopsWithAReason) {
  LessonState state = lesson.State();
  // A double keeps about 16 digits, so -1.0 + 1e-300 is still -1.0: corrections are carried out
  // and counted, but the answer stays wrong.
  state.afterTraining.LearningRate = 1e-300;  // moves no value
  // Set to a value far from zero on purpose: a bias of 0 would take on the tiny correction, this
  // one cannot.
  state.afterTraining.Biases[4] = -1.0;
  lesson.Load(state);
  const std::size_t runs = lesson.Runs().size();
  // Three ways into training: one template, a whole run, and a stepped run carried to its end.
  // Each starts from the network the one before it left, hence the count is read anew inside the
  // loop.
  for (const auto& command : std::vector<std::function<void()>>{[&] { lesson.TrainTemplate(4); },
                                                                [&] { lesson.TrainingRun(); },
                                                                [&] { lesson.FinishRun(); }}) {
    const std::int32_t before = lesson.Network().IterationCount;
    try {
      command();
      FAIL() << "training ended";
    } catch (const TrainingStoppedError& error) {
      // «Обучение» stops at the first template of its pass, «O».
      const std::string text = error.what();
      EXPECT_TRUE(text == StoppedText("L") || text == StoppedText("O")) << text;
    }
    // At least, not exactly: a run may have corrected other templates before it met the one it
    // could not finish.
    EXPECT_GE(lesson.Network().IterationCount - before, kMaxCorrectionsPerTemplate);
    EXPECT_FALSE(lesson.IsStepping());
  }
  EXPECT_EQ(lesson.Runs().size(), runs);
  // Choosing a preset replaces the tiny rate and the weights, which is the way out that the
  // message names.
  lesson.SelectPreset(0);
  lesson.TrainingRun();
  EXPECT_EQ(lesson.Runs().size(), runs + 1) << "a fresh start trains again";
}

// ---- Why this answer ---------------------------------------------------------------------

TEST_F(Learning, TheNetInputIsItsPixelsWeightsAndTheBias) {
  lesson.TrainingRun();
  lesson.Recognize(Tee());
  const Recognition& recognition = *lesson.LastRecognition();
  const Perceptron& with = *lesson.RecognisedWith();
  for (int k = 1; k <= with.OutputCount; ++k) {
    const NetInputTerms terms = ExplainNetInput(with, recognition.DrawnVector, k);
    // The net input must be the very value the recognition used, to the last bit; only the partial
    // sums further down are allowed a tolerance.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(terms.netInput),
              std::bit_cast<std::uint64_t>(recognition.DrawnNetInput[k]));
    EXPECT_EQ(terms.fires, recognition.DrawnOutput[k] == 1.0);
    EXPECT_EQ(terms.bias, with.Biases[k]);
    double sum = 0.0;
    int drawn = 0;
    for (int j = 1; j <= kInputCount; ++j) {
      const bool ink = recognition.DrawnVector[j] != 0;
      drawn += ink;
      // A pixel left blank adds nothing, whatever its weight; a drawn one adds its weight
      // unchanged.
      EXPECT_EQ(terms.contribution[j], ink ? with.Weights[k][j] : 0.0) << j;
      sum += terms.contribution[j];
    }
    EXPECT_EQ(terms.drawn, drawn);
    EXPECT_EQ(drawn, 20 + 21);
    // Not an equality, since a drawn pixel with a weight of exactly zero need not be counted on
    // either side.
    EXPECT_LE(terms.positiveCount + terms.negativeCount, drawn);
    // The positive and negative parts are summed apart, in another order than the net input, so
    // rounding may differ in the last digits.
    EXPECT_NEAR(terms.positive + terms.negative + terms.bias, terms.netInput, 1e-9);
    EXPECT_NEAR(sum + terms.bias, terms.netInput, 1e-9);
  }
  // Training after the recognition changes the weights, not what the
  // recognition was made with.
  const Perceptron recognisedWith = with;
  lesson.TrainTemplate(2);
  EXPECT_TRUE(BitIdentical(*lesson.RecognisedWith(), recognisedWith));
  // Erasing the drawing drops the recognition, and the network kept for explaining it goes as
  // well.
  lesson.Erase();
  EXPECT_FALSE(lesson.RecognisedWith());
}

}  // namespace
}  // namespace ocr
