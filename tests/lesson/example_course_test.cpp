// The examples course from its sources to its figures: the same examples
// and run as the sources and the lesson's run give by hand, the same in
// pieces as at once, stopped before or in its run, ended by another
// command, and the cases where there is nothing to train on.

#include "lesson/example_course.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>

#include "../engine/reference_rule.h"
#include "../support/example_helpers.h"
#include "../support/scratch_files.h"
#include "lesson/noise_test.h"
#include "lesson/state_file.h"
#include "memory_store.h"
#include "templates/bmp_file.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

using reference::BitIdentical;
using testing_support::MemoryStore;

constexpr int kAll = std::numeric_limits<int>::max();

class CourseTest : public testing::Test {
 protected:
  CourseTest() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(11, store) {}

  // Three drawings of L and two of +, noisy copies of their templates.
  std::string ClassFolder() {
    const auto put = [&](const std::string& name, int k, int sample) {
      std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
      SavePictureFile(NoisyCopy(lesson.TemplatePicture(k), 3, k, 8, sample), dir.File(name));
    };
    for (int sample = 0; sample < 3; ++sample)
      put("class/L/" + std::to_string(sample) + ".bmp", 4, sample);
    for (int sample = 0; sample < 2; ++sample)
      put("class/Plus/" + std::to_string(sample) + ".bmp", 8, sample);
    return dir.File("class");
  }

  static void RunThrough(ExampleCourse& course, int items) {
    for (int calls = 0; course.Advance(items); ++calls) ASSERT_LT(calls, 1000000);
  }

  MemoryStore store;
  Lesson lesson;
  testing_support::TempDir dir;
};

// The course is the sources and the lesson's run put together: the drawings
// first, then the copies, a share of each character kept apart, the run at
// the course's seed, and the figures of the network it left.
TEST_F(CourseTest, IsTheSourcesAndTheRunPutTogether) {
  CourseSettings settings;
  settings.folders = {ClassFolder()};
  settings.copies = 4;
  settings.passes = 5;
  settings.seed = 9;
  lesson.Course().Begin(settings);
  RunThrough(lesson.Course(), kAll);
  const ExampleCourse& course = lesson.Course();
  ASSERT_EQ(course.Result(), ExampleCourse::Outcome::Counted);

  MemoryStore twinStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  Lesson twin(11, twinStore);
  ExampleSet all = ReadExampleFolder(twin, settings.folders[0]).examples;
  const ExampleSet copies = NoisyTemplateCopies(twin, 4, 10, 9);
  for (int i = 0; i < copies.Size(); ++i) all.AddFrom(copies, i);
  auto [training, test] = KeepApart(all, 0.25, 9);
  twin.SetExamples(std::move(training), std::move(test));
  twin.ExampleRun({.passes = 5, .fresh = false, .orderSeed = 9});

  EXPECT_TRUE(BitIdentical(lesson.Network(), twin.Network()));
  EXPECT_EQ(course.TrainingCount(), twin.TrainingExamples().Size());
  EXPECT_EQ(course.TestCount(), twin.TestExamples().Size());
  EXPECT_EQ(course.TrainingCount() + course.TestCount(), 5 + 36);
  const ExampleFigures expected = FiguresOf(twin.Network(), twin.TestExamples());
  ASSERT_TRUE(course.TestFigures());
  EXPECT_EQ(course.TestFigures()->right, expected.right);
  EXPECT_EQ(course.TestFigures()->confusion, expected.confusion);
  EXPECT_EQ(course.TrainingFigures().confusion,
            FiguresOf(twin.Network(), twin.TrainingExamples()).confusion);
  EXPECT_EQ(course.Passes().size(), twin.Runs().back().passes.size());
  EXPECT_EQ(course.WrongCount(), static_cast<int>(expected.wrong.size()));
  for (int n = 0; n < course.WrongCount(); ++n) {
    const WrongExample wrong = course.Wrong(n);
    EXPECT_EQ(wrong.index, expected.wrong[static_cast<std::size_t>(n)]);
    EXPECT_EQ(wrong.meant, twin.TestExamples().Character(wrong.index));
    EXPECT_NE(wrong.recognised, std::optional<int>(wrong.meant));
  }
}

// A comparison runs the course's run under every preparation, with and
// without averaging, each from the same fresh weights in a lesson of its
// own: each row is that run made by hand, and the lesson stays as it was
// until a row is chosen.
TEST_F(CourseTest, ComparesEveryPreparationWithAndWithoutAveraging) {
  lesson.TrainingRun();
  const Perceptron before = lesson.Network();
  CourseSettings settings;
  settings.copies = 3;
  settings.flippedPercent = 15;
  settings.passes = 4;
  settings.seed = 6;
  settings.compare = true;
  lesson.Course().Begin(settings);
  RunThrough(lesson.Course(), 7);
  const ExampleCourse& course = lesson.Course();
  ASSERT_EQ(course.Result(), ExampleCourse::Outcome::Compared);
  ASSERT_NE(course.Compared(), nullptr);
  const auto& rows = course.Compared()->Rows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(Comparison::kRows));
  EXPECT_TRUE(BitIdentical(lesson.Network(), before)) << "the lesson's network stays";
  EXPECT_EQ(lesson.InputPreparation(), Preparation::FirstInk);

  MemoryStore twinStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  Perceptron start = before;
  WeightRandom random(6);
  RestartTraining(start, random);
  std::set<std::pair<Preparation, bool>> seen;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const ComparisonRow& row = rows[r];
    SCOPED_TRACE(std::string(PreparationKey(row.preparation)) + (row.averaged ? " averaged" : ""));
    seen.emplace(row.preparation, row.averaged);
    Lesson twin(11, twinStore);
    LessonState state = lesson.State();
    state.afterStartUp = start;
    state.afterStartUp.Input = row.preparation;
    state.afterTraining = state.afterStartUp;
    twin.Load(state);
    twin.SetExamples(lesson.TrainingExamples(), lesson.TestExamples());
    twin.ExampleRun({.passes = 4, .fresh = false, .orderSeed = 6, .averaged = row.averaged});
    EXPECT_TRUE(BitIdentical(row.network, twin.Network()));
    EXPECT_EQ(row.network.Input, row.preparation);
    EXPECT_EQ(row.network.Averaged, row.averaged);
    EXPECT_EQ(row.passes, static_cast<int>(twin.Runs().back().passes.size()));
    const ExampleFigures test = FiguresOf(twin.Network(), twin.TestExamples());
    ASSERT_TRUE(row.test);
    EXPECT_EQ(row.test->right, test.right);
    EXPECT_EQ(row.test->rightByLargest, test.rightByLargest);
    EXPECT_EQ(row.training.right, FiguresOf(twin.Network(), twin.TrainingExamples()).right);
    EXPECT_GE(row.seconds, 0.0);
  }
  EXPECT_EQ(seen.size(), rows.size()) << "every preparation, with and without averaging";

  // A row chosen becomes the lesson's network, its figures the course's.
  lesson.Course().UseComparedRow(6);
  EXPECT_TRUE(BitIdentical(lesson.Network(), rows[6].network));
  EXPECT_EQ(lesson.InputPreparation(), rows[6].preparation);
  EXPECT_EQ(lesson.Network().Averaged, rows[6].averaged);
  EXPECT_EQ(lesson.TrainingExamples().Prepared(), rows[6].preparation);
  ASSERT_TRUE(course.TestFigures());
  EXPECT_EQ(course.TestFigures()->right, rows[6].test->right);
  EXPECT_EQ(course.WrongCount(), static_cast<int>(rows[6].test->wrong.size()));
}

// Stopped while comparing, the rows made stay and the lesson is untouched.
TEST_F(CourseTest, AComparisonStoppedKeepsTheRowsMade) {
  const Perceptron before = lesson.Network();
  CourseSettings settings;
  settings.copies = 2;
  settings.passes = 2;
  settings.compare = true;
  lesson.Course().Begin(settings);
  ExampleCourse& course = lesson.Course();
  for (int calls = 0; course.CurrentPhase() != ExampleCourse::Phase::Comparing ||
                      course.Compared()->Rows().size() < 3;
       ++calls) {
    ASSERT_TRUE(course.Advance(5));
    ASSERT_LT(calls, 100000);
  }
  course.Stop();
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::Compared);
  EXPECT_EQ(course.Compared()->Rows().size(), 3u);
  EXPECT_FALSE(course.Advance(5));
  EXPECT_TRUE(BitIdentical(lesson.Network(), before));
}

// A template added after the comparison: its rows have an output fewer
// than the lesson, and choosing one is refused with the reason, the lesson
// as it was.
TEST_F(CourseTest, ARowMadeBeforeANewTemplateIsRefused) {
  CourseSettings settings;
  settings.copies = 2;
  settings.passes = 2;
  settings.compare = true;
  lesson.Course().Begin(settings);
  RunThrough(lesson.Course(), kAll);
  ASSERT_EQ(lesson.Course().Result(), ExampleCourse::Outcome::Compared);
  GlyphRaster own;
  for (int i = 5; i < 25; ++i) own.SetPixel(i, i, kBlack);
  lesson.AddTemplate(own, "Косая");
  const std::string before = LessonText(lesson.Kept());
  try {
    lesson.Course().UseComparedRow(0);
    FAIL() << "a row of nine outputs taken into a lesson of ten";
  } catch (const LessonRefusal& refusal) {
    EXPECT_STREQ(refusal.what(),
                 "Сравнение сделано для 9 эталонов, а в уроке их теперь 10: сравните подготовки "
                 "заново.");
  }
  EXPECT_EQ(LessonText(lesson.Kept()), before);
}

// One item a call gives what one call for everything gives, bit for bit.
TEST_F(CourseTest, InPiecesIsAtOnce) {
  CourseSettings settings;
  settings.copies = 5;
  settings.flippedPercent = 20;
  settings.passes = 3;
  lesson.Course().Begin(settings);
  RunThrough(lesson.Course(), 1);

  MemoryStore twinStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  Lesson twin(11, twinStore);
  twin.Course().Begin(settings);
  RunThrough(twin.Course(), kAll);
  EXPECT_TRUE(BitIdentical(lesson.Network(), twin.Network()));
  EXPECT_EQ(lesson.Course().TrainingFigures().confusion, twin.Course().TrainingFigures().confusion);
  EXPECT_EQ(lesson.Course().TestFigures()->confusion, twin.Course().TestFigures()->confusion);
  EXPECT_EQ(lesson.Runs().back().passes.size(), twin.Runs().back().passes.size());
}

// Stopped while the copies are made, nothing is trained; stopped in its
// run, the run ends after the pass under way and the figures still come.
TEST_F(CourseTest, StopsBeforeOrInItsRun) {
  CourseSettings settings;
  settings.copies = 30;
  settings.flippedPercent = 30;
  settings.passes = 1000;
  const Perceptron before = lesson.Network();
  ExampleCourse& course = lesson.Course();
  course.Begin(settings);
  course.Advance(10);  // no folder to read
  course.Advance(10);
  ASSERT_EQ(course.CurrentPhase(), ExampleCourse::Phase::Making);
  EXPECT_EQ(course.CopiesMade(), 10);
  EXPECT_EQ(course.CopiesToMake(), 270);
  course.Stop();
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::StoppedEarly);
  EXPECT_FALSE(course.Advance(kAll));
  EXPECT_TRUE(BitIdentical(lesson.Network(), before));
  EXPECT_TRUE(lesson.Runs().empty());

  // Stopped while its folder is read, a drawing at a call.
  settings.folders = {ClassFolder()};
  course.Begin(settings);
  for (int calls = 0; course.DrawingsRead() < 2; ++calls) {
    ASSERT_LT(calls, 10) << "a drawing at a call, after a call or two for each listing";
    course.Advance(ExampleCourse::kReadCost);
  }
  ASSERT_EQ(course.CurrentPhase(), ExampleCourse::Phase::Reading);
  EXPECT_EQ(course.DrawingsRead(), 2);
  course.Stop();
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::StoppedEarly);
  EXPECT_FALSE(course.Advance(kAll));
  EXPECT_TRUE(lesson.Runs().empty());

  settings.folders.clear();
  course.Begin(settings);
  while (course.CurrentPhase() != ExampleCourse::Phase::Training) course.Advance(kAll);
  course.Advance(50);
  const int pass = lesson.ExampleRunProgress()->pass;
  course.Stop();
  RunThrough(course, 50);
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::Counted);
  EXPECT_EQ(static_cast<int>(course.Passes().size()), pass);
  EXPECT_TRUE(course.Interrupted());
}

// Another command that ends the run leaves the figures of the network as
// the run left it, not as the command changed it.
TEST_F(CourseTest, AnEndedRunIsCountedAsItWasLeft) {
  CourseSettings settings;
  settings.copies = 20;
  settings.flippedPercent = 30;
  settings.passes = 1000;
  ExampleCourse& course = lesson.Course();
  course.Begin(settings);
  while (course.CurrentPhase() != ExampleCourse::Phase::Training) course.Advance(kAll);
  course.Advance(30);
  ASSERT_TRUE(lesson.IsLearningFromExamples());
  const Perceptron left = lesson.Network();
  lesson.SelectPreset(1);  // ends the run where it stands, then draws new weights
  ASSERT_FALSE(lesson.IsLearningFromExamples());
  EXPECT_EQ(course.CurrentPhase(), ExampleCourse::Phase::Counting);
  RunThrough(course, kAll);
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::Counted);
  EXPECT_EQ(course.TrainingFigures().confusion,
            FiguresOf(left, lesson.TrainingExamples()).confusion);
  EXPECT_NE(course.TrainingFigures().confusion,
            FiguresOf(lesson.Network(), lesson.TrainingExamples()).confusion)
      << "new random weights answer otherwise";
}

// What a course leaves out is noted with its path and reason, a folder that
// cannot be listed among it, and the rest still counts; with nothing to
// train on, it says which.
TEST_F(CourseTest, NotesWhatItLeavesOutAndSaysWhenThereIsNothingToTrainOn) {
  CourseSettings settings;
  settings.folders = {dir.File("nowhere"), ClassFolder()};
  settings.userExamples = dir.File("no-user-folder");
  settings.copies = 0;
  settings.testShare = 0;
  settings.passes = 2;
  ExampleCourse& course = lesson.Course();
  course.Begin(settings);
  RunThrough(course, kAll);
  ASSERT_EQ(course.Notes().size(), 1u) << "a user folder that is not there is no problem";
  EXPECT_EQ(course.Notes()[0].path, FullPathOf(dir.File("nowhere")));
  EXPECT_TRUE(course.Notes()[0].leftOut);
  EXPECT_EQ(course.TrainingCount(), 5);
  EXPECT_FALSE(course.TestFigures()) << "no test set, no test figures";

  settings.folders = {dir.File("nowhere")};
  course.Begin(settings);
  RunThrough(course, kAll);
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::NoExample);
  EXPECT_FALSE(course.Advance(kAll));

  settings.folders = {ClassFolder()};
  settings.testShare = 1.0;
  course.Begin(settings);
  RunThrough(course, kAll);
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::NoTraining);
}

// Templates are read only to be copied: without copies, a template whose
// file is gone stops nothing; with them, it is said with its path.
TEST_F(CourseTest, ReadsTheTemplatesOnlyForCopies) {
  const std::string folder = ClassFolder();
  store.files.erase("Q.bmp");
  CourseSettings settings;
  settings.folders = {folder};
  settings.copies = 0;
  settings.passes = 2;
  ExampleCourse& course = lesson.Course();
  course.Begin(settings);
  RunThrough(course, kAll);
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::Counted);
  settings.copies = 1;
  EXPECT_THROW(course.Begin(settings), TemplateFileError);
}

// Stepped, the course hands its run over and counts nothing; a run with
// nothing to correct is said.
TEST_F(CourseTest, SteppedItHandsTheRunOver) {
  CourseSettings settings;
  settings.copies = 3;
  settings.stepped = true;
  ExampleCourse& course = lesson.Course();
  course.Begin(settings);
  RunThrough(course, kAll);
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::Stepping);
  EXPECT_TRUE(lesson.IsStepping());
  lesson.FinishRun();
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::Stepping);

  settings.copies = 1;
  settings.flippedPercent = 0;
  settings.testShare = 0;
  lesson.TrainingRun();  // every template, and so every clean copy, answered
  course.Begin(settings);
  RunThrough(course, kAll);
  EXPECT_EQ(course.Result(), ExampleCourse::Outcome::NothingToCorrect);
}

}  // namespace
}  // namespace ocr
