/*
 * Carries a course from folders of drawings to figures, one small portion per call of Advance. The
 * phases run from reading through making copies to handing both sets to the lesson; after that the
 * course trains and counts, compares preparations, or leaves the lesson stepping. Advance returns
 * false once the phase is Idle, and outcome_ then tells how the course ended. Stop may end it
 * sooner, and Begin clears everything for the next one.
 */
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
void ExampleCourse::Begin(const CourseSettings& settings) {
  if (phase_ == Phase::Training) {
    // phase_ leaves Training first, so a RunEnded reached from the lesson's call would do nothing.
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
  sources_.clear();
  nextSource_ = 0;
  reader_.reset();
  drawingsRead_ = 0;
  comparison_.reset();
  maker_.emplace(lesson_, settings.copies, settings.flippedPercent, settings.seed);
  // The user's own folder may be missing without a note; the folders named in the settings may
  // not.
  if (!settings.userExamples.empty()) sources_.push_back({settings.userExamples, false, false});
  for (const std::string& folder : settings.folders) sources_.push_back({folder, false, true});
  for (const std::string& folder : settings.testFolders) sources_.push_back({folder, true, true});
  // Set last, so an exception while preparing leaves the course Idle.
  phase_ = Phase::Reading;
}

// A folder at a time, a few drawings at a call; what a folder leaves out,
// and what it brought to the field, is noted. A folder that cannot be
// listed is noted too: the others still count.
void ExampleCourse::ReadSome(int items) {
  // A call either opens the next folder or reads from the open one, never both.
  if (!reader_) {
    if (nextSource_ == sources_.size()) {
      // Drawings from test folders alone are not enough to go on: there would be nothing to train
      // with.
      if (read_.Empty() && maker_->Total() == 0) {
        maker_.reset();
        phase_ = Phase::Idle;
        outcome_ = Outcome::NoExample;
        return;
      }
      phase_ = Phase::Making;
      return;
    }
    // Advanced before the folder is opened, so one that fails is not tried again.
    const Source& source = sources_[nextSource_++];
    std::error_code error;
    // With an error code the check does not throw: a folder that cannot be examined counts as
    // absent.
    if (!source.mustExist && !std::filesystem::is_directory(source.folder, error)) return;
    try {
      reader_.emplace(lesson_, source.folder);
    } catch (const TemplateFileError& failure) {
      notes_.push_back({failure.FullPath(), failure.Reason(), true});
    }
    return;
  }
  const int before = reader_->FilesRead();
  // At least one drawing is read, or a small items would never finish the folder.
  const bool more = reader_->Read(std::max(1, items / kReadCost));
  // The reader counts its own folder only; adding the difference keeps a total across folders.
  drawingsRead_ += reader_->FilesRead() - before;
  if (more) return;
  // nextSource_ already points past the folder being read, hence the - 1.
  Gathered(*reader_, sources_[nextSource_ - 1].test);
  reader_.reset();
}

// Moves the paths, and for the first folder the examples, out of the reader, so the reader must be
// dropped afterwards.
void ExampleCourse::Gathered(ExampleFolderReader& reader, bool test) {
  ExamplesFound& found = reader.Found();
  for (auto& problem : found.problems) {
    notes_.push_back({std::move(problem.path), std::move(problem.reason), true});
  }
  // Scaled drawings are noted but still used, unlike the problems above.
  for (auto& path : found.scaled) notes_.push_back({std::move(path), kScaledExampleText, false});
  ExampleSet& into = test ? readTest_ : read_;
  if (into.Empty()) {
    into = std::move(found.examples);  // a copy of tens of thousands would hold up a turn
    return;
  }
  into.Reserve(into.Size() + found.examples.Size());
  for (int i = 0; i < found.examples.Size(); ++i) into.AddFrom(found.examples, i);
}

int ExampleCourse::CopiesMade() const { return maker_ ? maker_->Made() : 0; }
int ExampleCourse::CopiesToMake() const { return maker_ ? maker_->Total() : 0; }

int ExampleCourse::ToCount() const { return lesson_.TrainingExamples().Size() + test_.Size(); }

bool ExampleCourse::Advance(int items) {
  // Zero or a negative count would make no headway in the phases below.
  items = std::max(items, 1);
  switch (phase_) {
    case Phase::Idle:
      return false;
    case Phase::Reading:
      ReadSome(items);
      break;
    case Phase::Making:
      // Start takes a call of its own after the last copy; with no copies to make it is reached at
      // once.
      if (maker_->Made() < maker_->Total()) {
        maker_->Make(items);
      } else {
        Start();
      }
      break;
    case Phase::Starting:
      // Tested before stepped, so a comparison wins if both are set. One seed serves both the
      // order of examples and the start weights, and each row sets averaging for itself.
      if (settings_.compare) {
        phase_ = Phase::Comparing;
        comparison_ = std::make_unique<Comparison>(
            lesson_, Lesson::ExampleRunSettings{settings_.passes, false, settings_.seed, false},
            settings_.seed);
        break;
      }
      if (settings_.stepped) {
        // The course is over for Advance here: the caller steps the lesson from now on.
        phase_ = Phase::Idle;
        lesson_.BeginExampleRun(
            {settings_.passes, settings_.fresh, settings_.seed, settings_.averaged}, true);
        outcome_ = lesson_.NothingToCorrect() ? Outcome::NothingToCorrect : Outcome::Stepping;
        break;
      }
      // A run over at once (no pass to make) is counted all the same.
      phase_ = Phase::Training;
      lesson_.BeginExampleRun(
          {settings_.passes, settings_.fresh, settings_.seed, settings_.averaged}, false);
      break;
    case Phase::Training:
      if (!lesson_.AdvanceExamples(items)) RunEnded();
      break;
    case Phase::Counting:
      Count(items);
      break;
    case Phase::Comparing:
      // comparison_ is kept after the last row, because UseComparedRow reads from it.
      if (!comparison_->Advance(items)) {
        phase_ = Phase::Idle;
        outcome_ = Outcome::Compared;
      }
      break;
  }
  return phase_ != Phase::Idle;
}

// The drawings first, as they were read, then the copies; the test folders'
// drawings, or a share of each character kept apart, to test with.
void ExampleCourse::Start() {
  ExampleSet all = std::move(read_);
  // A moved-from set has no promised content, so it is emptied explicitly.
  read_ = ExampleSet{};
  ExampleSet copies = maker_->Take();
  maker_.reset();
  all.Reserve(all.Size() + copies.Size());
  for (int i = 0; i < copies.Size(); ++i) all.AddFrom(copies, i);
  ExampleSet test = std::move(readTest_);
  readTest_ = ExampleSet{};
  // The choice hangs on the folders named, not on what they held: test folders without a usable
  // drawing leave the test set empty, and no share is taken.
  if (settings_.testFolders.empty()) {
    std::tie(all, test) = KeepApart(all, settings_.testShare, settings_.seed);
  }
  // Checked before SetExamples, so the lesson keeps its former examples when nothing is left to
  // train with.
  if (all.Empty()) {
    phase_ = Phase::Idle;
    outcome_ = Outcome::NoTraining;
    return;
  }
  lesson_.SetExamples(std::move(all), std::move(test));
  phase_ = Phase::Starting;
}

void ExampleCourse::Stop() {
  // In Starting the lesson already holds the new examples, and they stay there; in the two earlier
  // phases it has not been touched.
  if (phase_ == Phase::Reading || phase_ == Phase::Making || phase_ == Phase::Starting) {
    reader_.reset();
    maker_.reset();
    read_ = ExampleSet{};
    readTest_ = ExampleSet{};
    phase_ = Phase::Idle;
    outcome_ = Outcome::StoppedEarly;
  } else if (phase_ == Phase::Training) {
    // Only a request: the phase stays Training, so Advance must still be called until the run ends
    // and its figures are counted.
    lesson_.StopExamplesAfterPass();
  } else if (phase_ == Phase::Comparing) {
    // The rows made stay; the one under way is not made.
    phase_ = Phase::Idle;
    outcome_ = comparison_->Rows().empty() ? Outcome::StoppedEarly : Outcome::Compared;
  }
}

void ExampleCourse::UseComparedRow(int row) {
  // Needs a comparison made since the last Begin; at() throws for a row that was not finished.
  const ComparisonRow& chosen = comparison_->Rows().at(static_cast<std::size_t>(row));
  // The lesson may have gained a template since the comparison was made.
  const LessonState state = comparison_->StateOf(row);
  // Refused before Load, so the lesson stays as it was. The stored network has one output per
  // template of its time and would not fit another number.
  if (state.afterTraining.OutputCount != lesson_.TemplateCount()) {
    throw LessonRefusal("Сравнение сделано для " + std::to_string(state.afterTraining.OutputCount) +
                        " эталонов, а в уроке их теперь " +
                        std::to_string(lesson_.TemplateCount()) + ": сравните подготовки заново.");
  }
  lesson_.Load(state);
  network_ = lesson_.Network();
  test_ = lesson_.TestExamples();
  training_ = chosen.training;
  testFigures_ = chosen.test;
  // A compared row keeps only the number of its passes, not their records, so there is no list to
  // show.
  passes_.clear();
  interrupted_ = false;
}

void ExampleCourse::RunEnded() {
  // A second call would reset the count already under way.
  if (phase_ != Phase::Training) return;
  phase_ = Phase::Counting;
  // Copies, so that the figures and Wrong go on describing this run even if the lesson changes
  // later.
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
  // With 100 training and 20 test examples, counted_ 90 and items 20, until is 110: training
  // examples 90 to 99 are counted, then test examples 0 to 9.
  const int until = std::min(ToCount(), counted_ + items);
  if (counted_ < trainingCount) {
    CountFigures(training_, network_, training, counted_, std::min(until, trainingCount));
  }
  if (until > trainingCount) {
    // testFigures_ is set here: until can pass trainingCount only when test_ holds examples, and
    // RunEnded then made the figures.
    CountFigures(*testFigures_, network_, test_, std::max(counted_, trainingCount) - trainingCount,
                 until - trainingCount);
  }
  counted_ = until;
  if (counted_ < ToCount()) return;
  const auto& runs = lesson_.Runs();
  // The last record is used only if it is a run over examples; otherwise passes_ stays as Begin
  // cleared it.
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

// n counts from 0 and must be below WrongCount(). The figures keep only positions in test_, so the
// network's answer is worked out again from the copies made when the run ended or the row was
// taken over.
WrongExample ExampleCourse::Wrong(int n) const {
  const int i = testFigures_->wrong.at(static_cast<std::size_t>(n));
  return {i, test_.Character(i), AnswerExample(network_, test_, i).lastFiring};
}

}  // namespace ocr
