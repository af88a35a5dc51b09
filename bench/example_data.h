#pragma once

// The examples the speed comparison trains and tests on, the same for this
// engine and for scikit-learn: noisy copies of the nine templates (the noise
// test's recipe), 10 % of their pixels flipped, training and test copies
// from different seeds.

#include <filesystem>
#include <vector>

#include "engine/examples.h"
#include "lesson/noise_test.h"
#include "templates/bmp_file.h"
#include "templates/template_files.h"

namespace ocr::bench {

inline constexpr int kTrainingExamples = 8000;
inline constexpr int kTestExamples = 2000;
inline constexpr int kExamplePasses = 30;
inline constexpr int kFlipPercent = 10;

inline ExampleSet NoisyExampleSet(int count, std::uint64_t seed) {
  std::vector<GlyphRaster> templates;
  for (int index = 1; index <= 9; ++index) {
    templates.push_back(LoadPictureFile(
        (std::filesystem::path(GLYPH_TEMPLATE_DIR) / TemplateFileName(index, "")).string()));
  }
  ExampleSet set;
  for (int i = 0; i < count; ++i) {
    const int k = i % 9 + 1;
    set.Add(NoisyCopy(templates[static_cast<std::size_t>(k - 1)], seed, k, kFlipPercent, i / 9), k);
  }
  return set;
}

}  // namespace ocr::bench
