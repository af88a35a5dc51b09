// Speed of the engine's hot paths on the installed templates, in memory.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "templates/bmp_file.h"
#include "templates/template_files.h"

namespace ocr {
namespace {

const std::vector<GlyphRaster>& Templates() {
  static const std::vector<GlyphRaster> templates = [] {
    std::vector<GlyphRaster> loaded;
    for (int index = 1; index <= 9; ++index) {
      loaded.push_back(LoadPictureFile(
          (std::filesystem::path(GLYPH_TEMPLATE_DIR) / TemplateFileName(index, "")).string()));
    }
    return loaded;
  }();
  return templates;
}

Perceptron Started(std::uint64_t seed) {
  Perceptron p;
  WeightRandom random(seed);
  InitPerceptron(p, random);
  return p;
}

InputVector AlignedTemplate(int index) {
  InputVector x = SampleRaster(Templates()[static_cast<std::size_t>(index - 1)]);
  AlignVector(x);
  return x;
}

void BM_ForwardPass(benchmark::State& state) {
  const Perceptron p = Started(1);
  const InputVector x = AlignedTemplate(1);
  OutputValues net;
  for (auto _ : state) {
    ForwardPass(p, x, net);
    benchmark::DoNotOptimize(net);
  }
}
BENCHMARK(BM_ForwardPass);

void BM_CorrectionStep(benchmark::State& state) {
  Perceptron p = Started(2);
  const InputVector x = AlignedTemplate(2);
  OutputValues target, output;
  target[2] = 1.0;
  for (int k = 1; k <= 9; ++k) output[k] = k == 2 ? 0.0 : 1.0;  // every output wrong
  for (auto _ : state) {
    CorrectionStep(p, x, target, output);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CorrectionStep);

void BM_TrainingOneTemplate(benchmark::State& state) {
  const Perceptron start = Started(3);
  std::int64_t steps = 0;
  for (auto _ : state) {
    Perceptron p = start;  // a copy, so that every call has work to do
    steps += Training(p, Templates()[0], 1).correctionSteps;
    benchmark::DoNotOptimize(p);
  }
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrainingOneTemplate);

void BM_DefaultTrainingRun(benchmark::State& state) {
  std::uint64_t seed = 0;
  for (auto _ : state) {
    Perceptron p = Started(++seed);
    for (int pass = 0; pass < p.PassCount; ++pass) {
      for (int index = 1; index <= 9; ++index)
        Training(p, Templates()[static_cast<std::size_t>(index - 1)], index);
    }
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_DefaultTrainingRun)->Unit(benchmark::kMicrosecond);

void BM_RandomizeWeights(benchmark::State& state) {
  Perceptron p = Started(4);
  WeightRandom random(5);
  for (auto _ : state) {
    RandomizeWeights(p, 9, random);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RandomizeWeights)->Unit(benchmark::kMicrosecond);

void BM_Recognize(benchmark::State& state) {
  const Perceptron p = Started(6);
  for (auto _ : state) benchmark::DoNotOptimize(Recognize(p, Templates()[4]));
}
BENCHMARK(BM_Recognize);

}  // namespace
}  // namespace ocr

BENCHMARK_MAIN();
