// Where examples come from: a folder of drawings by character, with all it
// leaves out said; noisy copies made as the noise test makes them; a share
// kept apart for testing.

#include "lesson/example_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../support/example_helpers.h"
#include "../support/scratch_files.h"
#include "lesson/noise_test.h"
#include "memory_store.h"
#include "templates/bmp_file.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

using testing_support::MemoryStore;

// Tests three sources of examples: a tree of picture files, noisy copies of the lesson's
// templates, and one set divided in two by a seed. The folder tests work under the fixture's
// temporary folder and read it through the lesson, while the others start from templates the
// lesson already holds. Expected pictures come from those same templates or from direct calls of
// NoisyCopy, and are mostly compared as sampled vectors.
class ExampleSources : public testing::Test {
 protected:
  ExampleSources() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(7, store) {}

  std::string Put(const std::string& name, const GlyphRaster& picture) {
    // The name may contain folders, as in "drawings/L/anna.bmp", so they are created before the
    // picture is saved; folders already there are left alone.
    std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
    SavePictureFile(picture, dir.File(name));
    return dir.File(name);
  }

  // Must stay above the lesson: members are built in this order, and the lesson's constructor is
  // given the store.
  MemoryStore store;
  Lesson lesson;
  testing_support::TempDir dir;
};

// The folders name characters as the companion's grading does; everything
// left out is said with its path and the reason.
TEST_F(ExampleSources, AFolderGivesEveryDrawingItCanAndSaysWhatItLeavesOut) {
  const GlyphRaster ell = lesson.TemplatePicture(4);
  Put("drawings/L/anna.bmp", ell);
  Put("drawings/L/boris.bmp", NoisyCopy(ell, 1, 4, 10, 0));
  Put("drawings/Plus/vera.bmp", lesson.TemplatePicture(8));
  // A tenfold enlargement: x / 10 and y / 10 run from 0 to 29, so each pixel of the template
  // becomes a block of 10 by 10.
  GlyphRaster large(300, 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) large.SetPixel(x, y, ell.Pixel(x / 10, y / 10));
  }
  const std::string scaled = Put("drawings/L/large.bmp", large);
  Put("drawings/l/gleb.bmp", ell);
  Put("drawings/X/dana.bmp", ell);
  Put("drawings/loose.bmp", ell);
  std::filesystem::create_directories(dir.File("drawings/L/more"));
  std::ofstream(dir.File("drawings/L/notes.txt")) << "not a picture";

  const ExamplesFound found = ReadExampleFolder(lesson, dir.File("drawings"));
  // Anna, boris and large under L, and vera under Plus.
  ASSERT_EQ(found.examples.Size(), 4);
  EXPECT_EQ(found.examples.CountOf(4), 3);
  EXPECT_EQ(found.examples.CountOf(8), 1);
  EXPECT_EQ(SampleRaster(found.examples.Picture(0)), SampleRaster(ell)) << "anna, first by name";
  EXPECT_EQ(found.scaled, std::vector<std::string>{scaled});

  std::map<std::string, std::string> problems;
  for (const auto& problem : found.problems) problems[problem.path] = problem.reason;
  // Two refused folders, the loose picture, the nested folder and the text file. The size is
  // checked before the lookups below, because operator[] adds an empty entry for a path it does
  // not find.
  ASSERT_EQ(problems.size(), 5u);
  EXPECT_TRUE(problems[dir.File("drawings/l")].find("регистр букв важен: «L»") != std::string::npos)
      << problems[dir.File("drawings/l")];
  EXPECT_TRUE(problems[dir.File("drawings/X")].find("названия: O, Q, S, L, 5, 4, 3, + или Plus") !=
              std::string::npos)
      << problems[dir.File("drawings/X")];
  EXPECT_TRUE(problems.contains(dir.File("drawings/loose.bmp")));
  EXPECT_TRUE(problems.contains(dir.File("drawings/L/more")));
  // A path that was never reported would give an empty reason here, so this also proves that the
  // file was mentioned.
  EXPECT_FALSE(problems[dir.File("drawings/L/notes.txt")].empty());
}

TEST_F(ExampleSources, AFolderThatIsNotThereIsAnError) {
  try {
    ReadExampleFolder(lesson, dir.File("nowhere"));
    // Reached only if the call returns; an exception of another type passes the catch below and
    // fails the test as well.
    FAIL() << "no error";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), dir.File("nowhere"));
    EXPECT_FALSE(error.Reason().empty());
  }
}

// Generated examples are the noise test's own copies.
TEST_F(ExampleSources, NoisyCopiesAreTheNoiseTestsCopies) {
  const ExampleSet set = NoisyTemplateCopies(lesson, 3, 10, 42);
  ASSERT_EQ(set.Size(), 27);
  int i = 0;
  // The set is grouped by character, then by sample: with three copies each, sample 1 of character
  // 2 stands at index 4.
  for (int k = 1; k <= 9; ++k) {
    for (int sample = 0; sample < 3; ++sample, ++i) {
      EXPECT_EQ(set.Character(i), k);
      EXPECT_EQ(SampleRaster(set.Picture(i)),
                SampleRaster(NoisyCopy(lesson.TemplatePicture(k), 42, k, 10, sample)));
    }
  }

  // Made a few at a time, as the window makes them, they are the same set.
  NoisyCopyMaker maker(lesson, 3, 10, 42);
  EXPECT_EQ(maker.Total(), 27);
  // Make says whether copies are still to be made: six calls make 24 of 27, and the seventh makes
  // the last three and returns false, so it is not counted.
  int calls = 0;
  while (maker.Make(4)) ++calls;
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(maker.Made(), 27);
  const ExampleSet pieces = maker.Take();
  ASSERT_EQ(pieces.Size(), 27);
  for (int j = 0; j < 27; ++j) {
    EXPECT_EQ(pieces.Character(j), set.Character(j));
    EXPECT_EQ(pieces.Picture(j), set.Picture(j));
    EXPECT_TRUE(std::ranges::equal(pieces.Active(j), set.Active(j)));
  }
  EXPECT_FALSE(NoisyCopyMaker(lesson, 0, 10, 42).Make(100)) << "no copy to make";
}

// The share kept apart is each character's, drawn by the seed; the two sets
// hold every example once.
TEST_F(ExampleSources, AShareOfEachCharacterIsKeptApart) {
  const ExampleSet all = NoisyTemplateCopies(lesson, 8, 15, 1);
  const auto [training, test] = KeepApart(all, 0.25, 5);
  // A quarter of each character's 8 copies is 2, which gives 18 of the 72 for testing and leaves
  // 54.
  ASSERT_EQ(test.Size(), 18);
  ASSERT_EQ(training.Size(), 54);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(test.CountOf(k), 2) << k;
  // Multisets ignore the order, which the split may change, yet still count equal pictures
  // separately.
  std::multiset<std::vector<std::int32_t>> before, after;
  const auto vectorOf = [](const ExampleSet& set, int i) {
    const auto v = SampleRaster(set.Picture(i));
    return std::vector<std::int32_t>(v.Storage().begin(), v.Storage().end());
  };
  for (int i = 0; i < all.Size(); ++i) before.insert(vectorOf(all, i));
  for (const ExampleSet* set : {&training, &test}) {
    for (int i = 0; i < set->Size(); ++i) {
      after.insert(vectorOf(*set, i));
      // What the rule reads moves with the picture.
      ExampleSet fresh;
      // Adding the picture to an empty set works out its active inputs anew, so a list left behind
      // at another index would show up as a difference.
      fresh.Add(set->Picture(i), set->Character(i));
      EXPECT_TRUE(std::ranges::equal(fresh.Active(0), set->Active(i))) << i;
    }
  }
  EXPECT_EQ(before, after);
  const auto [again, sameTest] = KeepApart(all, 0.25, 5);
  for (int i = 0; i < test.Size(); ++i) {
    EXPECT_EQ(SampleRaster(sameTest.Picture(i)), SampleRaster(test.Picture(i)));
  }
  const auto [otherTraining, otherTest] = KeepApart(all, 0.25, 6);
  // One differing picture is enough, since two seeds may pick some of the same examples.
  bool differs = false;
  for (int i = 0; i < test.Size(); ++i) {
    differs = differs || SampleRaster(otherTest.Picture(i)) != SampleRaster(test.Picture(i));
  }
  EXPECT_TRUE(differs) << "another seed keeps others apart";
  // The ends of the range: a share of 0 leaves the test set empty, a share of 1 the training set.
  EXPECT_EQ(KeepApart(all, 0.0, 1).second.Size(), 0);
  EXPECT_EQ(KeepApart(all, 1.0, 1).first.Size(), 0);
}

}  // namespace
}  // namespace ocr
