/*
 * Trains one row per pairing of preparation and averaging, each in a separate lesson held in
 * work_. Advance opens a row when work_ is empty, gives it turns, and on the run's end turns it
 * into figures and empties work_ again. The number of finished rows is also the index of the one
 * under way.
 */
#include "lesson/comparison.h"

namespace ocr {

// The examples, names and start weights are copied, but the lesson is held by reference and must
// outlive the comparison.
Comparison::Comparison(const Lesson& lesson, const Lesson::ExampleRunSettings& run,
                       std::uint64_t startSeed)
    : lesson_(lesson),
      run_(run),
      training_(lesson.TrainingExamples()),
      test_(lesson.TestExamples()),
      start_(lesson.Network()),
      names_(lesson.TemplateNames()) {
  WeightRandom random(startSeed);
  RestartTraining(start_, random);
  // The weights were drawn just above; a row's run must keep them, not start afresh.
  run_.fresh = false;
}

Comparison::~Comparison() = default;

LessonState Comparison::StateOf(int row) const {
  LessonState state = lesson_.State();
  state.names = names_;
  // at() throws for a row not yet made, so the plain index below is in range.
  state.afterStartUp = rows_.at(static_cast<std::size_t>(row)).start;
  state.afterTraining = rows_[static_cast<std::size_t>(row)].network;
  return state;
}

// A lesson of its own for the row, on the same templates and examples.
void Comparison::BeginRow() {
  const int row = RowUnderWay();
  LessonState state = lesson_.State();
  // The templates as the comparison began, whatever joined since.
  state.names = names_;
  state.afterStartUp = start_;
  state.afterStartUp.Input = PreparationOfRow(row);
  state.afterTraining = state.afterStartUp;
  work_ = lesson_.Apart(state);
  work_->SetExamples(training_, test_);
  Lesson::ExampleRunSettings settings = run_;
  // Row 5 is 5 % 4 = 1, AsDrawn, and averaged because 5 >= 4.
  settings.averaged = AveragedRow(row);
  work_->BeginExampleRun(settings, false);
  spent_ = {};
}

void Comparison::EndRow() {
  const int row = RowUnderWay();
  ComparisonRow made;
  made.preparation = PreparationOfRow(row);
  made.averaged = AveragedRow(row);
  made.network = work_->Network();
  made.start = work_->State().afterStartUp;
  const int n = made.network.OutputCount;
  made.training = NoFigures(n);
  CountFigures(made.training, made.network, work_->TrainingExamples(), 0,
               work_->TrainingExamples().Size());
  if (!work_->TestExamples().Empty()) {
    made.test = NoFigures(n);
    CountFigures(*made.test, made.network, work_->TestExamples(), 0, work_->TestExamples().Size());
  }
  if (!work_->Runs().empty()) made.passes = static_cast<int>(work_->Runs().back().passes.size());
  // This moves RowUnderWay on to the next row, so everything that depends on the index comes
  // before it.
  rows_.push_back(std::move(made));
  work_.reset();
}

bool Comparison::Advance(int turns) {
  if (RowUnderWay() == kRows) return false;
  const auto began = std::chrono::steady_clock::now();
  if (!work_) {
    BeginRow();
  } else if (!work_->AdvanceExamples(turns)) {
    // Time is summed within calls only, so pauses between them do not count.
    spent_ += std::chrono::steady_clock::now() - began;
    const auto counting = std::chrono::steady_clock::now();
    EndRow();
    // Set after EndRow, since the row exists only then and its counting belongs to its time.
    rows_.back().seconds =
        std::chrono::duration<double>(spent_ + (std::chrono::steady_clock::now() - counting))
            .count();
    return RowUnderWay() < kRows;
  }
  spent_ += std::chrono::steady_clock::now() - began;
  return true;
}

std::optional<Lesson::ExampleProgress> Comparison::Progress() const {
  return work_ ? work_->ExampleRunProgress() : std::nullopt;
}

}  // namespace ocr
