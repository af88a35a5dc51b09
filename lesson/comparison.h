#pragma once

// How a drawing is prepared and how the weights are kept, side by side: the
// same examples, the same start weights and the same run under every
// preparation, with and without averaging, each row a lesson of its own
// that leaves the lesson it was taken from as it was. A class sees what
// matters more than the rule.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lesson/example_figures.h"
#include "lesson/lesson.h"

namespace ocr {

struct ComparisonRow {
  Preparation preparation = Preparation::FirstInk;
  bool averaged = false;
  ExampleFigures training;
  std::optional<ExampleFigures> test;  // none without examples kept apart
  int passes = 0;                      // the passes the run made
  double seconds = 0.0;                // its training and counting
  Perceptron network;                  // what the run left
  Perceptron start;                    // what it started from
};

class Comparison {
 public:
  // Every preparation, first without then with averaging.
  static constexpr int kRows = 2 * static_cast<int>(kPreparations.size());

  // The lesson's examples, its rate, and `run`'s passes and order seed; every
  // row starts from the same weights, drawn afresh from `startSeed` as a
  // restart draws them.
  Comparison(const Lesson& lesson, const Lesson::ExampleRunSettings& run, std::uint64_t startSeed);
  ~Comparison();

  // Up to `turns` turns of the row under way (a row's figures take a call
  // of their own); false once every row is made. Throws as a lesson's run
  // does.
  bool Advance(int turns);
  const std::vector<ComparisonRow>& Rows() const { return rows_; }
  // The row under way, 0.., and how far its run is.
  int RowUnderWay() const { return static_cast<int>(rows_.size()); }
  std::optional<Lesson::ExampleProgress> Progress() const;
  // The state that makes row i the lesson's network.
  LessonState StateOf(int row) const;

 private:
  void BeginRow();
  void EndRow();

  const Lesson& lesson_;
  Lesson::ExampleRunSettings run_;
  ExampleSet training_;
  ExampleSet test_;
  Perceptron start_;
  std::vector<std::string> names_;
  std::unique_ptr<Lesson> work_;
  std::chrono::steady_clock::duration spent_{};
  std::vector<ComparisonRow> rows_;
};

// The preparation and learner of row i of a comparison.
constexpr Preparation PreparationOfRow(int row) {
  return kPreparations[static_cast<std::size_t>(row) % kPreparations.size()];
}
constexpr bool AveragedRow(int row) { return row >= static_cast<int>(kPreparations.size()); }

}  // namespace ocr
