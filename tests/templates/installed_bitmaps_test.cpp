/*
 * Checks the nine numbered bitmaps in GLYPH_TEMPLATE_DIR as files first: size, ink, agreement with
 * the stroke source and the rows the ink may use. The same bitmaps then train perceptrons from
 * seeded random weights, and the parameterised test at the end counts the seeds whose network
 * recognises all nine. Templates are numbered from 1 but stored from 0, so template 1 is at
 * position 0 of the vector.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/training_loop.h"
#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "templates/bmp_file.h"
#include "templates/template_files.h"
#include "tools/glyph_strokes.h"

namespace ocr {
namespace {

const std::filesystem::path kBitmaps = GLYPH_TEMPLATE_DIR;

std::vector<GlyphRaster> InstalledTemplates() {
  std::vector<GlyphRaster> templates;
  for (int index = 1; index <= 9; ++index) {
    templates.push_back(LoadPictureFile((kBitmaps / TemplateFileName(index, "")).string()));
  }
  return templates;
}

TEST(InstalledBitmaps, AreThirtyByThirtyFilesOfTheWrittenLayout) {
  for (int index = 1; index <= 9; ++index) {
    const auto path = kBitmaps / TemplateFileName(index, "");
    const GlyphRaster picture = LoadPictureFile(path.string());
    EXPECT_EQ(picture.Width(), 30);
    EXPECT_EQ(picture.Height(), 30);
    // 2814 is 54 bytes of headers plus 30 rows of 92 bytes: 30 pixels of 3 bytes make 90, padded
    // to a multiple of four.
    EXPECT_EQ(std::filesystem::file_size(path), 2814u) << path;
    int ink = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) ink += picture.Pixel(x, y) == kBlack;
    }
    EXPECT_GT(ink, 20) << path;
  }
  EXPECT_EQ(LoadPictureFile((kBitmaps / std::string(kEmptyFileName)).string()), GlyphRaster());
}

TEST(InstalledBitmaps, AreWhatTheirStrokesDraw) {
  std::ifstream in(GLYPH_STROKES_FILE);
  ASSERT_TRUE(in);
  const auto glyphs = tools::ReadStrokeGlyphs(in);
  // Stops the test on a wrong count, because the loop below uses the same index into
  // kBuiltInTemplateFiles.
  ASSERT_EQ(glyphs.size(), 9u);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(glyphs[i].fileName, kBuiltInTemplateFiles[i]);
    EXPECT_EQ(LoadPictureFile((kBitmaps / glyphs[i].fileName).string()), glyphs[i].raster)
        << glyphs[i].fileName << " differs from its strokes: run the regenerate-templates target";
  }
}

// Training shows rows 7 to 22 of a template's vector (y = 6 to 21): all of
// a template's ink is there, so the vector text shows the whole character.
TEST(InstalledBitmaps, StayInsideTheRowsThatTrainingShows) {
  for (int index = 1; index <= 9; ++index) {
    const GlyphRaster picture = LoadPictureFile((kBitmaps / TemplateFileName(index, "")).string());
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        if (picture.Pixel(x, y) != kWhite) {
          // The two constants count rows from 1 and y counts from 0, hence the minus one on both.
          EXPECT_TRUE(y >= kTrainingFirstTextRow - 1 && y <= kTrainingLastTextRow - 1)
              << TemplateFileName(index, "") << " has ink at " << x << ", " << y;
        }
      }
    }
  }
}

// The training run as the window does it: PassCount passes over the nine
// templates in button order from fresh random weights.
int SeedsThatRecogniseAll(int preset, int seeds) {
  const auto templates = InstalledTemplates();
  int good = 0;
  for (int seed = 0; seed < seeds; ++seed) {
    // The seed alone varies between rounds, so a failing count can be reproduced.
    WeightRandom random(static_cast<std::uint64_t>(seed));
    Perceptron p;
    InitPerceptron(p, random);
    // Preset 0 keeps what InitPerceptron set. Another preset has to be selected before the loop
    // below reads PassCount.
    if (preset != 0) SelectLearningPreset(p, preset, random);
    for (int pass = 0; pass < p.PassCount; ++pass) {
      for (int index = 1; index <= 9; ++index)
        Training(p, templates[static_cast<std::size_t>(index - 1)], index);
    }
    bool all = true;
    for (int index = 1; index <= 9; ++index) {
      // After the first miss the && skips the remaining Recognize calls; one wrong winner fails
      // the seed.
      all = all && Recognize(p, templates[static_cast<std::size_t>(index - 1)]).winner == index;
    }
    good += all;
  }
  return good;
}

class DefaultTrainingRun : public testing::TestWithParam<int> {};

TEST_P(DefaultTrainingRun, RecognisesEveryTemplateForAtLeast95Of100Seeds) {
  const int good = SeedsThatRecogniseAll(GetParam(), 100);
  RecordProperty("seeds_recognising_all", good);
  std::cout << "preset " << GetParam() << ": all nine recognised for " << good << " of 100 seeds\n";
  EXPECT_GE(good, 95);
}

INSTANTIATE_TEST_SUITE_P(Presets, DefaultTrainingRun, testing::Values(0, 1));

}  // namespace
}  // namespace ocr
