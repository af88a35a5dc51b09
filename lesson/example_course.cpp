#include "lesson/example_course.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>

#include "lesson/lesson_texts.h"
#include "templates/file_io.h"

namespace ocr {

// Everything a course found or counted before goes: the folders may have
// changed since.
void ExampleCourse::Begin(const CourseSettings& settings, const PictureReader& read) {
  if (phase_ == Phase::Training) {
    phase_ = Phase::Idle;
    lesson_.EndStepping();
  }
  phase_ = Phase::Idle;
  outcome_ = Outcome::None;
  settings_ = settings;
  notes_.clear();
  read_ = ExampleSet{};
  readTest_ = ExampleSet{};
  maker_.reset();
  testFigures_.reset();
  training_ = ExampleFigures{};
  passes_.clear();
  interrupted_ = false;
  counted_ = 0;
  test_ = ExampleSet{};
  maker_.emplace(lesson_, settings.copies, settings.flippedPercent, settings.seed);
  if (!settings.userExamples.empty()) Gather(settings.userExamples, read_, read, false);
  for (const std::string& folder : settings.folders) Gather(folder, read_, read, true);
  for (const std::string& folder : settings.testFolders) Gather(folder, readTest_, read, true);
  if (read_.Empty() && maker_->Total() == 0) {
    maker_.reset();
    outcome_ = Outcome::NoExample;
    return;
  }
  phase_ = Phase::Making;
}

// A folder's drawings join `into`; what it leaves out, and what it brought
// to the field, is noted. A folder that cannot be listed is noted too: the
// others still count.
void ExampleCourse::Gather(const std::string& folder, ExampleSet& into, const PictureReader& read,
                           bool mustExist) {
  std::error_code error;
  if (!mustExist && !std::filesystem::is_directory(folder, error)) return;
  try {
    ExamplesFound found = ReadExampleFolder(lesson_, folder, read);
    for (auto& problem : found.problems) {
      notes_.push_back({std::move(problem.path), std::move(problem.reason), true});
    }
    for (auto& path : found.scaled) notes_.push_back({std::move(path), kScaledExampleText, false});
    into.Reserve(into.Size() + found.examples.Size());
    for (int i = 0; i < found.examples.Size(); ++i) into.AddFrom(found.examples, i);
  } catch (const TemplateFileError& failure) {
    notes_.push_back({failure.FullPath(), failure.Reason(), true});
  }
}

int ExampleCourse::CopiesMade() const { return maker_ ? maker_->Made() : 0; }
int ExampleCourse::CopiesToMake() const { return maker_ ? maker_->Total() : 0; }

int ExampleCourse::ToCount() const { return lesson_.TrainingExamples().Size() + test_.Size(); }

bool ExampleCourse::Advance(int items) {
  items = std::max(items, 1);
  switch (phase_) {
    case Phase::Idle:
      return false;
    case Phase::Making:
      if (maker_->Made() < maker_->Total()) {
        maker_->Make(items);
      } else {
        Start();
      }
      break;
    case Phase::Starting:
      if (settings_.stepped) {
        phase_ = Phase::Idle;
        lesson_.BeginExampleRun({settings_.passes, settings_.fresh, settings_.seed}, true);
        outcome_ = lesson_.NothingToCorrect() ? Outcome::NothingToCorrect : Outcome::Stepping;
        break;
      }
      // A run over at once (no pass to make) is counted all the same.
      phase_ = Phase::Training;
      lesson_.BeginExampleRun({settings_.passes, settings_.fresh, settings_.seed}, false);
      break;
    case Phase::Training:
      if (!lesson_.AdvanceExamples(items)) RunEnded();
      break;
    case Phase::Counting:
      Count(items);
      break;
  }
  return phase_ != Phase::Idle;
}

// The drawings first, as they were read, then the copies; the test folders'
// drawings, or a share of each character kept apart, to test with.
void ExampleCourse::Start() {
  ExampleSet all = std::move(read_);
  read_ = ExampleSet{};
  ExampleSet copies = maker_->Take();
  maker_.reset();
  all.Reserve(all.Size() + copies.Size());
  for (int i = 0; i < copies.Size(); ++i) all.AddFrom(copies, i);
  ExampleSet test = std::move(readTest_);
  readTest_ = ExampleSet{};
  if (settings_.testFolders.empty()) {
    std::tie(all, test) = KeepApart(all, settings_.testShare, settings_.seed);
  }
  if (all.Empty()) {
    phase_ = Phase::Idle;
    outcome_ = Outcome::NoTraining;
    return;
  }
  lesson_.SetExamples(std::move(all), std::move(test));
  phase_ = Phase::Starting;
}

void ExampleCourse::Stop() {
  if (phase_ == Phase::Making || phase_ == Phase::Starting) {
    maker_.reset();
    read_ = ExampleSet{};
    readTest_ = ExampleSet{};
    phase_ = Phase::Idle;
    outcome_ = Outcome::StoppedEarly;
  } else if (phase_ == Phase::Training) {
    lesson_.StopExamplesAfterPass();
  }
}

void ExampleCourse::RunEnded() {
  if (phase_ != Phase::Training) return;
  phase_ = Phase::Counting;
  network_ = lesson_.Network();
  test_ = lesson_.TestExamples();
  training_ = NoFigures(network_.OutputCount);
  if (test_.Empty()) {
    testFigures_.reset();
  } else {
    testFigures_ = NoFigures(network_.OutputCount);
  }
  counted_ = 0;
}

// Training examples first, then the test ones; the run's record is read
// once the figures are complete, as the run left it.
void ExampleCourse::Count(int items) {
  const ExampleSet& training = lesson_.TrainingExamples();
  const int trainingCount = training.Size();
  const int until = std::min(ToCount(), counted_ + items);
  if (counted_ < trainingCount) {
    CountFigures(training_, network_, training, counted_, std::min(until, trainingCount));
  }
  if (until > trainingCount) {
    CountFigures(*testFigures_, network_, test_, std::max(counted_, trainingCount) - trainingCount,
                 until - trainingCount);
  }
  counted_ = until;
  if (counted_ < ToCount()) return;
  const auto& runs = lesson_.Runs();
  if (!runs.empty() && runs.back().examples) {
    passes_ = runs.back().passes;
    interrupted_ = runs.back().interrupted;
  }
  phase_ = Phase::Idle;
  outcome_ = Outcome::Counted;
}

int ExampleCourse::WrongCount() const {
  return testFigures_ ? static_cast<int>(testFigures_->wrong.size()) : 0;
}

WrongExample ExampleCourse::Wrong(int n) const {
  const int i = testFigures_->wrong.at(static_cast<std::size_t>(n));
  return {i, test_.Character(i), AnswerExample(network_, test_, i).lastFiring};
}

}  // namespace ocr
