// Speed of the engine's hot paths on the installed templates, in memory.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../tests/lesson/memory_store.h"
#include "../tests/support/training_loop.h"
#include "bench/example_data.h"
#include "engine/active_inputs.h"
#include "engine/examples.h"
#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "lesson/lesson.h"
#include "lesson/player.h"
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

const GlyphRaster& Template(int index) { return Templates()[static_cast<std::size_t>(index - 1)]; }

Perceptron Started(std::uint64_t seed);

// Times one call of `work` on a fresh start state, made outside the timing.
template <class Work>
void TimeOnFreshState(benchmark::State& state, std::uint64_t& seed, Work work) {
  Perceptron p = Started(++seed);
  const auto start = std::chrono::steady_clock::now();
  work(p);
  const auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(p);
  state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
}

Perceptron Started(std::uint64_t seed) {
  Perceptron p;
  WeightRandom random(seed);
  InitPerceptron(p, random);
  return p;
}

InputVector AlignedTemplate(int index) {
  InputVector x = SampleRaster(Template(index));
  AlignVector(x);
  return x;
}

void BM_ForwardPass(benchmark::State& state) {
  const Perceptron p = Started(1);
  const ActiveInputs x = ActiveInputs::Of(AlignedTemplate(1));
  OutputValues net;
  for (auto _ : state) {
    ForwardPass(p, x, net);
    benchmark::DoNotOptimize(net);
  }
}
BENCHMARK(BM_ForwardPass);

// One correction step with every one of the nine outputs wrong, the most a
// step has to do once the rows hold no negative zero. floor_additions is the
// step's arithmetic floor: one addition per ink pixel and wrong output, and
// the bias.
void BM_CorrectionStep(benchmark::State& state) {
  Perceptron p = Started(2);
  const ActiveInputs x = ActiveInputs::Of(AlignedTemplate(2));
  OutputValues target, output;
  target[2] = 1.0;
  for (int k = 1; k <= 9; ++k) output[k] = k == 2 ? 0.0 : 1.0;
  CorrectionStep(p, x, target, output);  // clears the negative zeros once
  for (auto _ : state) {
    CorrectionStep(p, x, target, output);
    benchmark::ClobberMemory();
  }
  state.counters["ones"] = x.count;
  state.counters["floor_additions"] = 9.0 * (x.count + 1);
}
BENCHMARK(BM_CorrectionStep);

// The floor itself: exactly those additions, and nothing else.
void BM_CorrectionStepFloor(benchmark::State& state) {
  Perceptron p = Started(2);
  const ActiveInputs x = ActiveInputs::Of(AlignedTemplate(2));
  for (auto _ : state) {
    for (int k = 1; k <= 9; ++k) {
      double* w = p.Weights[k].Storage().data();
      const double delta = k == 2 ? 0.2 : -0.2;
      for (int i = 0; i < x.count; ++i) w[x.positions[static_cast<std::size_t>(i)]] += delta;
      p.Biases[k] += delta;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CorrectionStepFloor);

void BM_TrainingOneTemplate(benchmark::State& state) {
  std::uint64_t seed = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    TimeOnFreshState(state, seed,
                     [&](Perceptron& p) { steps += Training(p, Template(1), 1).correctionSteps; });
  }
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrainingOneTemplate)->UseManualTime();

// A default training run (three passes over the nine templates in button
// order) from fresh random weights, as the window's Training does it: with
// the pixel map and the vector text of every template.
void BM_DefaultTrainingRun(benchmark::State& state) {
  std::uint64_t seed = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    TimeOnFreshState(state, seed, [&](Perceptron& p) {
      for (int pass = 0; pass < p.PassCount; ++pass) {
        for (int index = 1; index <= 9; ++index)
          steps += Training(p, Template(index), index).correctionSteps;
      }
    });
  }
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DefaultTrainingRun)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same run, learning rule only: the aligned ink of each raster and the
// training, no views. This is what the comparison with NumPy and scikit-learn
// measures.
void BM_DefaultTrainingRunRuleOnly(benchmark::State& state) {
  std::uint64_t seed = 0;
  for (auto _ : state) {
    TimeOnFreshState(state, seed, [&](Perceptron& p) {
      for (int pass = 0; pass < p.PassCount; ++pass) {
        for (int index = 1; index <= 9; ++index) {
          const TrainingInput input(Template(index));
          TrainingTurn turn;
          for (int made = 0; TrainingStep(p, input, index, made, turn);) ++made;
        }
      }
    });
  }
}
BENCHMARK(BM_DefaultTrainingRunRuleOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same run with what the learning curve records: each template's aligned
// vector kept, and after every pass a forward pass per template to count
// those still answered wrongly. Against BM_DefaultTrainingRun, the price of
// the record, which the lesson pays whether the chart is open or not.
void BM_DefaultTrainingRunRecorded(benchmark::State& state) {
  std::uint64_t seed = 0;
  std::int64_t wrong = 0;
  for (auto _ : state) {
    TimeOnFreshState(state, seed, [&](Perceptron& p) {
      for (int pass = 0; pass < p.PassCount; ++pass) {
        std::vector<TrainingInput> inputs;
        for (int index = 1; index <= 9; ++index) {
          inputs.emplace_back(Template(index));
          Training(p, Template(index), index);
        }
        for (int index = 1; index <= 9; ++index) {
          wrong += !AnswersTemplate(p, inputs[static_cast<std::size_t>(index - 1)], index);
        }
      }
    });
  }
  state.counters["still wrong"] =
      benchmark::Counter(static_cast<double>(wrong), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DefaultTrainingRunRecorded)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RandomizeWeights(benchmark::State& state) {
  Perceptron p = Started(4);
  WeightRandom random(5);
  for (auto _ : state) {
    RandomizeWeights(p, 9, random);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RandomizeWeights)->Unit(benchmark::kMicrosecond);

// The draws RandomizeWeights makes for nine rows, and nothing else.
void BM_PlainGeneratorDraws(benchmark::State& state) {
  WeightRandom random(5);
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int k = 0; k < 9; ++k) {
      for (int j = 0; j < kInputCount; ++j) {
        sum += random.Uniform(10);
        sum += random.Uniform(2);
      }
      sum += random.Uniform(10);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainGeneratorDraws)->Unit(benchmark::kMicrosecond);

void BM_Recognize(benchmark::State& state) {
  const Perceptron p = Started(6);
  for (auto _ : state) benchmark::DoNotOptimize(Recognize(p, Template(5)));
}
BENCHMARK(BM_Recognize);

void BM_LoadPictureFile(benchmark::State& state) {
  const std::string path = (std::filesystem::path(GLYPH_TEMPLATE_DIR) / "Ampersant.bmp").string();
  for (auto _ : state) benchmark::DoNotOptimize(LoadPictureFile(path));
}
BENCHMARK(BM_LoadPictureFile);

void BM_SavePictureFile(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "glyph-bench-save.bmp";
  for (auto _ : state) SavePictureFile(Template(9), path.string());
  std::filesystem::remove(path);
}
BENCHMARK(BM_SavePictureFile);

// Learning from examples: 30 passes of the textbook rule over 8,000 noisy
// copies of the templates, then the answers on 2,000 others, as bench/compare
// gives scikit-learn the same vectors: under each preparation (argument 0,
// in the order of kPreparations) with the rule's weights and averaged
// (argument 1). The counters: the share of test examples right by the
// largest net input (scikit-learn's one-vs-rest answer) and by the
// program's own answer, over five seeds (the weights and the orders), and
// the bytes 10,000 examples take.
void BM_ExampleTraining(benchmark::State& state) {
  static const ExampleSet drawnTraining = bench::NoisyExampleSet(bench::kTrainingExamples, 1);
  static const ExampleSet drawnTest = bench::NoisyExampleSet(bench::kTestExamples, 2);
  const Preparation preparation = kPreparations[static_cast<std::size_t>(state.range(0))];
  const bool averaged = state.range(1) != 0;
  const ExampleSet training = drawnTraining.PreparedAs(preparation);
  const ExampleSet test = drawnTest.PreparedAs(preparation);
  std::uint64_t seed = 0;
  int byLargest = 0;
  int byLastFiring = 0;
  int tested = 0;
  for (auto _ : state) {
    Perceptron p = Started(++seed);
    p.Input = preparation;
    const auto start = std::chrono::steady_clock::now();
    WeightAverage average;
    for (int pass = 1; pass <= bench::kExamplePasses; ++pass) {
      for (const int i : ExampleOrder(training.Size(), seed, pass)) {
        TrainingTurn turn;
        if (averaged) {
          TrainingStep(p, TrainingInput(training, i), training.Character(i), 0, turn, average);
        } else {
          ExampleStep(p, training, i, turn);
        }
      }
    }
    if (averaged) p = average.Of(p);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    // Every seed's network is tested: the share is the mean over them.
    for (int i = 0; i < test.Size(); ++i) {
      const ExampleAnswer answer = AnswerExample(p, test, i);
      byLargest += answer.largest == test.Character(i);
      byLastFiring += answer.lastFiring == test.Character(i);
    }
    tested += test.Size();
  }
  state.counters["test_right_by_largest"] = static_cast<double>(byLargest) / tested;
  state.counters["test_right_by_last_firing"] = static_cast<double>(byLastFiring) / tested;
  state.counters["bytes_per_10000_examples"] =
      static_cast<double>(training.Bytes()) * 10000.0 / training.Size();
  state.SetLabel(std::string(PreparationKey(preparation)) + (averaged ? " averaged" : ""));
}
BENCHMARK(BM_ExampleTraining)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A run of 10,000 examples as the lesson makes it at once (argument 0),
// and the same run begun step by step and played at full speed (1): what
// playing costs when nobody waits for it.
void BM_ExampleRunPlayed(benchmark::State& state) {
  static const ExampleSet examples = bench::NoisyExampleSet(10000, 1);
  const bool played = state.range(0) != 0;
  auto store = testing_support::MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  const Lesson::ExampleRunSettings settings{.passes = 3, .fresh = true, .orderSeed = 1};
  for (auto _ : state) {
    Lesson lesson(1, store);
    lesson.SetExamples(examples, {});
    const auto start = std::chrono::steady_clock::now();
    if (played) {
      Player player(lesson);
      player.SetSpeed(0, 0);
      lesson.BeginExampleRun(settings, true);
      player.Play(Player::Run::UnderWay, 0);
    } else {
      lesson.ExampleRun(settings);
    }
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.SetLabel(played ? "played at full speed" : "at once");
}
BENCHMARK(BM_ExampleRunPlayed)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// A run of 10,000 examples played at 100 corrections a second, ticked each
// 16 ms of a simulated clock: the resident memory after the first 100
// ticks and after the last, which should not grow with the corrections.
void BM_PlayedRunMemory(benchmark::State& state) {
  static const ExampleSet examples = bench::NoisyExampleSet(10000, 1);
  auto store = testing_support::MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  const int ticks = static_cast<int>(state.range(0));
  std::int64_t growth = 0;
  std::int64_t corrections = 0;
  for (auto _ : state) {
    Lesson lesson(1, store);
    lesson.SetExamples(examples, {});
    lesson.BeginExampleRun({.passes = 30, .fresh = true, .orderSeed = 1}, true);
    Player player(lesson);
    player.SetSpeed(100, 0);
    player.Play(Player::Run::UnderWay, 0);
    std::int64_t early = 0;
    for (int tick = 1; tick <= ticks && player.Tick(tick * 16); ++tick) {
      if (tick == 100) early = ResidentBytes();
    }
    growth = ResidentBytes() - early;
    for (const PassRecord& pass : lesson.Runs().back().passes) corrections += pass.Corrections();
  }
  state.counters["rss_growth_kib"] = static_cast<double>(growth) / 1024.0;
  state.counters["passes_completed_corrections"] = static_cast<double>(corrections);
}
BENCHMARK(BM_PlayedRunMemory)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ocr

BENCHMARK_MAIN();
