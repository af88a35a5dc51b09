#pragma once

// What a run of learning from examples found, and its three forms: text,
// JSON and CSV.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "companion/grading.h"
#include "lesson/comparison.h"
#include "lesson/example_figures.h"
#include "lesson/lesson.h"

namespace ocr::companion {

// Where the run's weights came from.
enum class ExampleStart { Templates, Fresh, Loaded };

struct ExampleOutcome {
  const Lesson& lesson;
  std::optional<std::uint64_t> seed;
  ExampleStart start = ExampleStart::Templates;
  std::optional<FileFailure> trainingError;  // the start could not be made
  std::vector<FileFailure> problems;         // examples left out, and why
  int trainingCount = 0;
  int testCount = 0;
  std::vector<PassRecord> passes;
  std::optional<ExampleFigures> training;
  std::optional<ExampleFigures> test;  // none without a test set
  bool averaged = false;               // the run kept the average of its weights
  // --compare: the rows made, instead of one run's passes and figures.
  std::vector<ComparisonRow> compared;
};

void PrintExamplesText(const ExampleOutcome& outcome, std::ostream& out);
void PrintExamplesJson(const ExampleOutcome& outcome, std::ostream& out);
void PrintExamplesCsv(const ExampleOutcome& outcome, std::ostream& out);

}  // namespace ocr::companion
