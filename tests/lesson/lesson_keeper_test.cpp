// The last lesson kept as it goes: after a change, at most once a second,
// whole, and never over the session before's lesson until this session has
// one of its own.

#include "lesson/lesson_keeper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "../support/scratch_files.h"
#include "lesson/lesson.h"
#include "lesson/state_file.h"
#include "memory_store.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

using namespace std::chrono_literals;
using testing_support::FilesIn;
using testing_support::MemoryStore;
using testing_support::ReadBytes;
using testing_support::TempDir;
using Clock = LessonKeeper::Clock;

class Keeping : public testing::Test {
 protected:
  Keeping() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(5, store) {}
  std::filesystem::path File() const { return dir.Path() / "data" / "last-lesson.json"; }
  std::string Text(const std::filesystem::path& file) const {
    const auto bytes = ReadBytes(file.string());
    return std::string(bytes.begin(), bytes.end());
  }
  // A lesson of the session before, in the file.
  std::string PlantPrevious() {
    MemoryStore otherStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
    Lesson before(9, otherStore);
    before.TrainingRun();
    std::filesystem::create_directories(File().parent_path());
    WriteLessonFile(before.Kept(), File().string());
    return LessonText(before.Kept());
  }

  TempDir dir;
  MemoryStore store;
  Lesson lesson;
  const Clock::time_point t0 = Clock::now();
};

TEST_F(Keeping, AnUntaughtLessonLeavesTheSessionBeforesAsItWas) {
  const std::string before = PlantPrevious();
  LessonKeeper keeper(lesson, File());
  EXPECT_FALSE(keeper.Due());
  lesson.Recognize(GlyphRaster());
  keeper.Changed(t0);
  ASSERT_TRUE(keeper.Due());
  EXPECT_FALSE(keeper.KeepIfDue(t0));
  EXPECT_FALSE(keeper.Due()) << "nothing waits any more";
  EXPECT_EQ(Text(File()), before);
  EXPECT_EQ(keeper.LastLesson(), File());
}

TEST_F(Keeping, TheFirstKeepingMovesTheSessionBeforesAsideWhole) {
  const std::string before = PlantPrevious();
  LessonKeeper keeper(lesson, File());
  lesson.TrainTemplate(3);
  keeper.Changed(t0);
  EXPECT_TRUE(keeper.KeepIfDue(t0));
  EXPECT_EQ(Text(File()), LessonText(lesson.Kept()));
  EXPECT_EQ(keeper.LastLesson(), LessonKeeper::PreviousFile(File()));
  EXPECT_EQ(Text(keeper.LastLesson()), before) << "still there to be continued";
  EXPECT_EQ(FilesIn(File().parent_path()),
            (std::vector<std::string>{"last-lesson.json", "last-lesson.previous.json"}));

  // Later keepings replace this session's own, never the one set aside.
  lesson.TrainTemplate(4);
  keeper.Changed(t0 + 2s);
  EXPECT_TRUE(keeper.KeepIfDue(t0 + 2s));
  EXPECT_EQ(Text(File()), LessonText(lesson.Kept()));
  EXPECT_EQ(Text(keeper.LastLesson()), before);
}

TEST_F(Keeping, WritesAtMostOnceASecondAndOnlyWhatChanged) {
  LessonKeeper keeper(lesson, File());
  lesson.TrainTemplate(1);
  keeper.Changed(t0);
  EXPECT_EQ(keeper.Due(), t0) << "the first change is due at once";
  ASSERT_TRUE(keeper.KeepIfDue(t0));
  EXPECT_FALSE(keeper.KeepIfDue(t0 + 5s)) << "nothing changed since";

  lesson.TrainTemplate(2);
  keeper.Changed(t0 + 100ms);
  EXPECT_EQ(keeper.Due(), t0 + LessonKeeper::kInterval);
  EXPECT_FALSE(keeper.KeepIfDue(t0 + 999ms));
  EXPECT_NE(Text(File()), LessonText(lesson.Kept()));
  EXPECT_TRUE(keeper.KeepIfDue(t0 + 1s));
  EXPECT_EQ(Text(File()), LessonText(lesson.Kept()));

  // A change long after the last write is due at once.
  lesson.TrainTemplate(4);
  keeper.Changed(t0 + 10s);
  EXPECT_EQ(keeper.Due(), t0 + 10s);
  EXPECT_TRUE(keeper.KeepIfDue(t0 + 10s));

  // At close, what changed is kept at once.
  lesson.TrainTemplate(3);
  keeper.Changed(t0 + 10100ms);
  EXPECT_TRUE(keeper.KeepNow());
  EXPECT_EQ(Text(File()), LessonText(lesson.Kept()));
  EXPECT_FALSE(keeper.KeepNow());
}

// A file that cannot be written is said with its path; the lesson waits
// for its next change and nothing is left half-written.
TEST_F(Keeping, AFailureNamesTheFileAndLeavesNothingBehind) {
  testing_support::WriteBytes(dir.File("data"), {1, 2, 3});  // a file where the folder goes
  LessonKeeper keeper(lesson, File());
  lesson.TrainTemplate(1);
  keeper.Changed(t0);
  try {
    keeper.KeepIfDue(t0);
    FAIL() << "written into a file";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), File().string());
  }
  EXPECT_FALSE(keeper.Due());
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"data"});
}

// Killed at any moment while it keeps a lesson after every change, the
// writer leaves a lesson that reads back whole, and the next start clears
// what the killed writes left.
TEST_F(Keeping, AKillAtAnyMomentLeavesAWholeLessonAndTheNextStartNoDebris) {
  std::filesystem::create_directories(File().parent_path());
  std::mt19937 random(11);
  std::uniform_int_distribution<int> delay(0, 20000);
  for (int kill = 0; kill < 20; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LessonKeeper keeper(lesson, File());
      for (int i = 0;; ++i) {
        lesson.TrainTemplate(1 + i % 9);
        keeper.Changed(t0 + i * 2s);
        keeper.KeepIfDue(t0 + i * 2s);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!std::filesystem::exists(File())) continue;  // killed before its first keeping
    EXPECT_NO_THROW(ReadLessonFile(File().string())) << "kill " << kill;
  }
  LessonKeeper next(lesson, File());
  for (const auto& name : FilesIn(File().parent_path())) {
    EXPECT_TRUE(name == "last-lesson.json" || name == "last-lesson.previous.json") << name;
  }
}

}  // namespace
}  // namespace ocr
