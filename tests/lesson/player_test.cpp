// Learning played at a pace: what is due by the clock is made, a pause
// holds it, and played to its end it is the run made at once, bit for bit.

#include "lesson/player.h"

#include <gtest/gtest.h>

#include "../engine/reference_rule.h"
#include "../support/example_helpers.h"
#include "lesson/lesson.h"
#include "memory_store.h"
#include "plain_recorder.h"

namespace ocr {
namespace {

using reference::BitIdentical;
using testing_support::ExpectSamePasses;
using testing_support::MemoryStore;

constexpr std::uint64_t kSeed = 2026;

class Playing : public testing::Test {
 protected:
  Playing()
      : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)),
        twinStore(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)),
        lesson(kSeed, store),
        twin(kSeed, twinStore),
        player(lesson) {}

  // The twin stepped by hand `count` times from the same start.
  void ExpectSameAsSteps(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) ASSERT_TRUE(twin.Step());
    EXPECT_TRUE(BitIdentical(lesson.Network(), twin.Network())) << "after " << count << " steps";
    ASSERT_TRUE(lesson.LastStep());
    ASSERT_TRUE(twin.LastStep());
    EXPECT_EQ(lesson.LastStep()->stepOfTemplate, twin.LastStep()->stepOfTemplate);
    EXPECT_EQ(lesson.LastStep()->positionInPass, twin.LastStep()->positionInPass);
  }

  MemoryStore store;
  MemoryStore twinStore;
  Lesson lesson;
  Lesson twin;
  Player player;
};

// A correction at once, then one each 1/speed s of playing time; a pause
// holds the run, a new pace counts from the moment it is chosen.
TEST_F(Playing, MakesWhatTheClockMakesDue) {
  ASSERT_TRUE(player.Play(Player::Run::Training, 10'000));
  EXPECT_TRUE(player.IsPlaying());
  ExpectSameAsSteps(1);
  EXPECT_EQ(player.NextDue(10'000), 200);
  EXPECT_TRUE(player.Tick(10'199));
  ExpectSameAsSteps(0);
  EXPECT_TRUE(player.Tick(10'200));
  ExpectSameAsSteps(1);
  EXPECT_TRUE(player.Tick(11'000));  // 6 due by now: 4 more
  ExpectSameAsSteps(4);

  player.Pause(11'000);
  EXPECT_TRUE(player.IsPaused());
  EXPECT_FALSE(player.NextDue(11'000));
  EXPECT_TRUE(player.Tick(60'000));
  ExpectSameAsSteps(0);
  player.Continue(60'000);
  EXPECT_FALSE(player.IsPaused());
  ExpectSameAsSteps(1);
  EXPECT_TRUE(player.Tick(60'399));
  ExpectSameAsSteps(1);

  player.SetSpeed(100, 60'400);  // what the old pace made due by now is made
  ExpectSameAsSteps(1);
  EXPECT_EQ(player.Speed(), 100);
  EXPECT_EQ(player.NextDue(60'400), 10);
  EXPECT_TRUE(player.Tick(60'409));
  ExpectSameAsSteps(0);
  EXPECT_TRUE(player.Tick(60'450));  // 5 intervals of 10 ms
  ExpectSameAsSteps(5);

  player.SetSpeed(7, 60'450);  // not a speed offered: the pace stays
  EXPECT_EQ(player.Speed(), 100);
}

// A late tick makes what is due, but never a jump of minutes at once.
TEST_F(Playing, ALateTickMakesAFewSecondsAtMost) {
  // A run long enough: examples too noisy to be learnt, many passes.
  const ExampleSet examples = NoisyTemplateCopies(lesson, 20, 45, 3);
  for (Lesson* l : {&lesson, &twin}) {
    l->SetExamples(examples, {});
    l->BeginExampleRun({.passes = 30, .fresh = false, .orderSeed = 2}, true);
  }
  player.SetSpeed(100, 0);
  ASSERT_TRUE(player.Play(Player::Run::UnderWay, 0));
  ASSERT_TRUE(player.Tick(3'600'000));
  ExpectSameAsSteps(1 + 250);
  ASSERT_TRUE(player.Tick(3'600'010));
  ExpectSameAsSteps(1);
}

struct PlayedCase {
  const char* name;
  Player::Run run;
  int templateIndex;
  int speed;
};

class PlayedToTheEnd : public Playing, public testing::WithParamInterface<PlayedCase> {};

// Paused and continued on the way, and quickened to full speed near the
// end, the played run is the run: network, record and the main window's
// last training.
TEST_P(PlayedToTheEnd, IsTheRunBitForBit) {
  const PlayedCase& c = GetParam();
  for (Lesson* l : {&lesson, &twin}) {
    l->TrainTemplate(5);  // a start that is not fresh weights
    l->SelectPreset(1);
  }
  const Lesson::ExampleRunSettings settings{.passes = 3, .fresh = false, .orderSeed = 8};
  switch (c.run) {
    case Player::Run::Training:
      twin.TrainingRun();
      break;
    case Player::Run::Template:
      twin.TrainTemplate(c.templateIndex);
      break;
    case Player::Run::UnderWay: {
      const ExampleSet examples = NoisyTemplateCopies(lesson, 3, 15, 6);
      for (Lesson* l : {&lesson, &twin}) l->SetExamples(examples, {});
      twin.ExampleRun(settings);
      lesson.BeginExampleRun(settings, true);
      break;
    }
  }
  player.SetSpeed(c.speed, 0);
  ASSERT_TRUE(player.Play(c.run, 0, c.templateIndex));
  std::int64_t now = 0;
  int ticks = 0;
  while (player.Tick(now += 40)) {
    if (++ticks == 3) player.Pause(now);
    if (ticks == 10) player.Continue(now);
    if (ticks == 400) player.SetSpeed(0, now);
  }
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(lesson.IsStepping());
  EXPECT_TRUE(BitIdentical(lesson.Network(), twin.Network()));
  ASSERT_EQ(lesson.Runs().size(), twin.Runs().size());
  EXPECT_FALSE(lesson.Runs().back().interrupted);
  // At full speed the command is made as it always was.
  EXPECT_EQ(lesson.Runs().back().stepped, c.speed != 0 || c.run == Player::Run::UnderWay);
  EXPECT_EQ(lesson.Runs().back().templateIndex, twin.Runs().back().templateIndex);
  ExpectSamePasses(lesson.Runs().back().passes, twin.Runs().back().passes);
  ASSERT_TRUE(lesson.LastTraining());
  EXPECT_EQ(lesson.LastTraining()->index, twin.LastTraining()->index);
  EXPECT_EQ(lesson.LastTraining()->picture, twin.LastTraining()->picture);
  // A stepped example's views count its own step; a run made at once shows
  // its last example afresh.
  if (c.run == Player::Run::UnderWay && c.speed != 0) return;
  EXPECT_EQ(lesson.LastTraining()->views.correctionSteps,
            twin.LastTraining()->views.correctionSteps);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PlayedToTheEnd,
    testing::Values(PlayedCase{"Training", Player::Run::Training, 0, 25},
                    PlayedCase{"TemplateButton", Player::Run::Template, 7, 5},
                    PlayedCase{"ExamplesUnderWay", Player::Run::UnderWay, 0, 100},
                    PlayedCase{"FullSpeed", Player::Run::Training, 0, 0},
                    PlayedCase{"ExamplesAtFullSpeed", Player::Run::UnderWay, 0, 0}),
    [](const auto& played) { return played.param.name; });

// Stopped, or ended by any other command, the play is over and the passes
// completed stay recorded; with nothing to correct no play begins.
TEST_F(Playing, EndsWithTheRunWhateverEndsIt) {
  // Another stepped run begun meanwhile is not this play's to go on with.
  ASSERT_TRUE(player.Play(Player::Run::Template, 0, 2));
  ASSERT_TRUE(lesson.StepThrough(4));
  const Perceptron stepped = lesson.Network();
  EXPECT_FALSE(player.Tick(5000));
  EXPECT_TRUE(BitIdentical(lesson.Network(), stepped));

  ASSERT_TRUE(player.Play(Player::Run::Training, 0));
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(lesson.IsStepping());
  EXPECT_FALSE(player.Tick(1000));

  ASSERT_TRUE(player.Play(Player::Run::Training, 0));
  lesson.TrainTemplate(3);
  EXPECT_FALSE(player.Tick(1000));
  EXPECT_FALSE(player.IsPlaying());

  lesson.TrainingRun();
  EXPECT_FALSE(player.Play(Player::Run::Training, 0));
  EXPECT_TRUE(lesson.NothingToCorrect());
  EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
}  // namespace ocr
