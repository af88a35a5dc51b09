// The lesson's runs: a training run, a template button's training and a run
// stepped through are one run, walked by one cursor, one turn of the rule at
// a time. A run is a stepped run taken to its end without stopping.

#include <algorithm>
#include <limits>

#include "lesson/example_course.h"
#include "lesson/lesson.h"
#include "lesson/lesson_texts.h"

namespace ocr {
namespace {

// Called in a handler, after the lesson is consistent again: training that
// stopped short leaves the lesson in its words.
[[noreturn]] void RethrowInLessonsWords(const Lesson& lesson) {
  try {
    throw;
  } catch (const TrainingStopped& stopped) {
    throw TrainingStoppedError(TrainingStoppedText(lesson, stopped));
  }
}

}  // namespace

std::int32_t PassRecord::Corrections() const {
  std::int32_t sum = 0;
  for (const auto& [index, steps] : corrections) sum += steps;
  return sum;
}

RunRecord& Lesson::NewRun(std::optional<int> templateIndex) {
  RunRecord run;
  run.number = ++runsMade_;
  run.rate = network_.LearningRate;
  run.templateIndex = templateIndex;
  return runs_.emplace_back(std::move(run));
}

// A run that ends before any pass is complete leaves no trace, not even its
// number.
void Lesson::DropIfEmpty(int number) {
  if (runs_.empty() || runs_.back().number != number) return;
  runs_.back().interrupted = true;
  if (!runs_.back().passes.empty()) return;
  runs_.pop_back();
  if (runsMade_ == number) --runsMade_;
}

std::vector<int> Lesson::PassOrder() const {
  std::vector<int> order;
  for (int index = 1; index <= kBuiltInTemplateCount; ++index) order.push_back(index);
  if (newTemplateSaved_) order.push_back(kUserTemplateIndex);
  return order;
}

// A saved template changed what the weights were trained on: they start
// afresh, before every run until a dialog is opened again.
void Lesson::RestartIfTemplatesSaved() {
  if (newTemplateSaved_ || changedTemplateSaved_) Restart();
}

// ---- The run and its cursor -----------------------------------------------------

// A template button's run is one pass of its template; a training run
// starts afresh when the dialogs saved a template, then makes PassCount
// passes.
void Lesson::BeginRun(std::optional<int> templateIndex, bool stepped) {
  if (!templateIndex) RestartIfTemplatesSaved();
  RunCursor cursor =
      templateIndex ? RunCursor({*templateIndex}, 1) : RunCursor(PassOrder(), network_.PassCount);
  run_.emplace(std::move(cursor), NewRun(templateIndex).number, stepped, false);
  runs_.back().stepped = stepped;
  if (run_->cursor.AtEnd()) {
    EndRun();
    return;
  }
  try {
    ArriveAtTemplate();
  } catch (...) {
    DropRun();
    throw;
  }
}

// The template at the cursor, read as its button reads it.
void Lesson::ArriveAtTemplate() {
  ActiveRun& run = *run_;
  run.picture = store_.Load(TemplateFile(run.cursor.Template()));
  run.input.emplace(run.picture);
  run.views = TemplateViews(run.picture);
}

// One turn of the rule at the cursor: a correction, or, when the template
// is answered exactly, on to the next.
bool Lesson::Turn() {
  ActiveRun& run = *run_;
  TrainingTurn turn;
  if (TrainingStep(network_, *run.input, run.cursor.Template(), run.views.correctionSteps, turn)) {
    ++run.views.correctionSteps;
    return true;
  }
  CompleteTemplate();
  return false;
}

// The template at the cursor needs no more correction: its steps join the
// pass, a run (not one stepped through) shows it as its button does, and
// the cursor moves on, closing the pass and the run where they end.
void Lesson::CompleteTemplate() {
  ActiveRun& run = *run_;
  const int index = run.cursor.Template();
  run.pass.corrections.emplace_back(index, run.views.correctionSteps);
  run.passInputs.push_back(*run.input);
  if (!run.stepped) {
    lastTraining_ = TrainedTemplate{index, run.picture, run.views};
    hasTrained_ = true;
    Tell(LessonChange::Trained);
  }
  if (run.cursor.Next()) EndPass();
  if (run.cursor.AtEnd()) {
    EndRun();
  } else {
    ArriveAtTemplate();
  }
}

// How many of the pass's templates the network answers wrongly now: forward
// passes only.
void Lesson::EndPass() {
  ActiveRun& run = *run_;
  PassRecord pass = std::move(run.pass);
  pass.checked = static_cast<int>(pass.corrections.size());
  pass.stillWrong = 0;
  for (std::size_t i = 0; i < run.passInputs.size(); ++i) {
    if (!AnswersTemplate(network_, run.passInputs[i], pass.corrections[i].first)) {
      ++pass.stillWrong;
    }
  }
  runs_.back().passes.push_back(std::move(pass));
  run.pass = PassRecord{};
  run.passInputs.clear();
}

// The run is over. One stepped through leaves the main window on the run's
// last template, as a training run does.
void Lesson::EndRun() {
  ActiveRun run = std::move(*run_);
  run_.reset();
  runs_.back().interrupted = false;
  // The course counts its figures on the network the run left.
  if (run.examples) course_->RunEnded();
  if (run.examples && !run.stepped) {
    // Shown as a template button's training shows its template: the last
    // example corrected.
    if (run.lastCorrected) {
      GlyphRaster picture = trainingExamples_.Picture(*run.lastCorrected);
      TrainingViews views = TemplateViews(picture);
      lastTraining_ = TrainedTemplate{trainingExamples_.Character(*run.lastCorrected),
                                      std::move(picture), std::move(views)};
      hasTrained_ = true;
      Tell(LessonChange::Trained);
    } else {
      Tell(LessonChange::Runs);
    }
    return;
  }
  if (!run.stepped) return;
  if (run.examples) {
    // Each step showed its example already.
    if (lastStep_) Tell(LessonChange::Trained);
    Tell(LessonChange::Stepping);
    return;
  }
  // A stepped run that corrected nothing is not shown (nor kept).
  if (lastStep_ && run.input) {
    lastTraining_ =
        TrainedTemplate{run.cursor.Template(), std::move(run.picture), std::move(run.views)};
    hasTrained_ = true;
    Tell(LessonChange::Trained);
  }
  Tell(LessonChange::Stepping);
}

// Ended where it stands: the passes completed stay recorded.
void Lesson::DropRun() {
  // A pass made is recorded even when its check was under way: the network
  // is still the one the check began on.
  if (run_ && run_->check) CheckExamples(std::numeric_limits<int>::max());
  if (!run_) return;
  DropIfEmpty(run_->number);
  const bool examples = run_->examples;
  run_.reset();
  if (examples) course_->RunEnded();
}

void Lesson::RunToEnd() {
  try {
    while (run_) Turn();
  } catch (...) {
    DropRun();
    RethrowInLessonsWords(*this);
  }
}

void Lesson::TrainTemplate(int index) {
  EndStepping();
  BeginRun(index, false);
  RunToEnd();
}

void Lesson::TrainingRun() {
  EndStepping();
  BeginRun(std::nullopt, false);
  RunToEnd();
}

void Lesson::ClearRuns() {
  // The run being stepped through goes on being recorded.
  if (run_ && !runs_.empty() && runs_.back().number == run_->number) {
    runs_.erase(runs_.begin(), runs_.end() - 1);
  } else {
    runs_.clear();
  }
  Tell(LessonChange::Runs);
}

// ---- Learning from examples ------------------------------------------------------

void Lesson::SetExamples(ExampleSet training, ExampleSet test) {
  for (const ExampleSet* set : {&training, &test}) {
    for (int i = 0; i < set->Size(); ++i) {
      if (set->Character(i) > TemplateCount()) {
        throw std::invalid_argument("an example of a character the lesson does not have");
      }
    }
  }
  EndStepping();
  trainingExamples_ = std::move(training);
  testExamples_ = std::move(test);
}

void Lesson::BeginExampleRun(const ExampleRunSettings& settings, bool stepped) {
  EndStepping();
  if (settings.fresh) Restart();
  const int count = trainingExamples_.Size();
  const std::uint64_t seed = settings.orderSeed;
  RunCursor cursor([count, seed](int pass) { return ExampleOrder(count, seed, pass); },
                   count == 0 ? 0 : settings.passes);
  run_.emplace(std::move(cursor), NewRun(std::nullopt).number, stepped, true);
  runs_.back().examples = true;
  runs_.back().stepped = stepped;
  if (stepped) {
    lastStep_.reset();
    nothingToCorrect_ = false;
    Tell(LessonChange::Stepping);
  }
  if (run_->cursor.AtEnd()) {
    EndRun();
    return;
  }
  if (!stepped) return;
  const int number = run_->number;
  SkipAnswered();
  if (run_) return;
  // Nothing to correct: no run, number and all, as a template run stepped
  // through.
  if (!runs_.empty() && runs_.back().number == number) runs_.pop_back();
  if (runsMade_ == number) --runsMade_;
  nothingToCorrect_ = true;
  Tell(LessonChange::Stepping);
}

bool Lesson::AdvanceExamples(int turns) {
  try {
    for (int budget = turns; budget > 0 && run_ && run_->examples;) {
      if (run_->check) {
        budget -= std::max(1, CheckExamples(budget));
      } else {
        ExampleTurn();
        --budget;
      }
    }
  } catch (...) {
    DropRun();
    RethrowInLessonsWords(*this);
  }
  return run_ && run_->examples;
}

void Lesson::StopExamplesAfterPass() {
  if (run_ && run_->examples) run_->afterPass = [](const PassRecord&) { return false; };
}

std::optional<Lesson::ExampleProgress> Lesson::ExampleRunProgress() const {
  if (!run_ || !run_->examples) return std::nullopt;
  if (run_->check) {
    // The pass is made; its examples are being checked.
    const int perPass = run_->cursor.TemplatesInPass();
    return ExampleProgress{run_->cursor.Pass() - 1, run_->cursor.Passes(), perPass, perPass};
  }
  return ExampleProgress{run_->cursor.Pass(), run_->cursor.Passes(),
                         run_->cursor.PositionInPass() - 1, run_->cursor.TemplatesInPass()};
}

void Lesson::ExampleRun(const ExampleRunSettings& settings,
                        const std::function<bool(const PassRecord&)>& afterPass) {
  BeginExampleRun(settings, false);
  if (run_) run_->afterPass = afterPass;
  while (AdvanceExamples(std::numeric_limits<int>::max())) {
  }
}

// One turn of the textbook rule at the cursor's example, then on to the
// next: an example is corrected at most once a pass.
void Lesson::ExampleTurn() {
  ActiveRun& run = *run_;
  const int i = run.cursor.Template();
  TrainingTurn turn;
  if (ExampleStep(network_, trainingExamples_, i, turn)) {
    ++run.correctionsByCharacter[static_cast<std::size_t>(trainingExamples_.Character(i) - 1)];
    run.lastCorrected = i;
  }
  // The pass's examples are checked in the turns that follow, a few at a
  // time as they were trained.
  if (run.cursor.Next()) BeginPassCheck();
}

// On to the next example, closing the pass, and the run where it ends, at
// once.
void Lesson::NextExample() {
  if (!run_->cursor.Next()) return;
  BeginPassCheck();
  CheckExamples(std::numeric_limits<int>::max());
}

// One correction of the example at the cursor, seen as the step view keeps
// it; the cursor stands at an example that needs one.
void Lesson::StepOnceOverExamples() {
  ActiveRun& run = *run_;
  const int i = run.cursor.Template();
  StepView view;
  view.example = true;
  view.run = run.number;
  view.pass = run.cursor.Pass();
  view.passCount = run.cursor.Passes();
  view.templateIndex = trainingExamples_.Character(i);
  view.positionInPass = run.cursor.PositionInPass();
  view.templatesInPass = run.cursor.TemplatesInPass();
  view.input = InputVector{};
  for (const std::uint16_t m : trainingExamples_.Active(i)) view.input[m + 1] = 1;
  view.before = network_;
  ExampleStep(network_, trainingExamples_, i, view.turn);
  view.after = network_;
  view.stepOfTemplate = 1;
  ++run.correctionsByCharacter[static_cast<std::size_t>(view.templateIndex - 1)];
  run.lastCorrected = i;
  GlyphRaster picture = trainingExamples_.Picture(i);
  TrainingViews views = TemplateViews(picture);
  views.correctionSteps = 1;
  lastTraining_ = TrainedTemplate{view.templateIndex, std::move(picture), std::move(views)};
  hasTrained_ = true;
  lastStep_ = std::move(view);
  NextExample();
  SkipAnswered();
}

// The pass is made: its corrections by character are counted, and how many
// training and test examples the network answers wrongly now is to be
// checked (forward passes only, which change nothing).
void Lesson::BeginPassCheck() {
  ActiveRun& run = *run_;
  PassCheck check;
  for (int k = 1; k <= TemplateCount(); ++k) {
    if (trainingExamples_.CountOf(k) > 0) {
      check.pass.corrections.emplace_back(
          k, run.correctionsByCharacter[static_cast<std::size_t>(k - 1)]);
    }
  }
  run.correctionsByCharacter = {};
  check.pass.checked = trainingExamples_.Size();
  check.pass.testChecked = testExamples_.Size();
  run.check = std::move(check);
}

// Checks up to `most` examples of the pass, training ones first; the pass
// ends with the last. Returns how many it checked.
int Lesson::CheckExamples(int most) {
  PassCheck& check = *run_->check;
  const int training = trainingExamples_.Size();
  const int total = training + testExamples_.Size();
  const int from = check.done;
  const int until = most >= total - from ? total : from + most;
  for (; check.done < until; ++check.done) {
    if (check.done < training) {
      check.pass.stillWrong += !AnswerExample(network_, trainingExamples_, check.done).exact;
    } else {
      check.pass.testWrong += !AnswerExample(network_, testExamples_, check.done - training).exact;
    }
  }
  if (check.done == total) EndExamplePass();
  return until - from;
}

// The checked pass joins the record; the run ends after it when it left no
// training example wrong, when told to, or with its last pass.
void Lesson::EndExamplePass() {
  ActiveRun& run = *run_;
  const PassRecord pass = std::move(run.check->pass);
  run.check.reset();
  runs_.back().passes.push_back(pass);
  const bool goOn = !run.afterPass || run.afterPass(pass);
  if (pass.stillWrong == 0 || !goOn) {
    run.stoppedAfterPass = !goOn && pass.stillWrong != 0 && !run.cursor.AtEnd();
    run.cursor.EndHere();
  }
  if (run.cursor.AtEnd()) {
    const bool stopped = run.stoppedAfterPass;
    EndRun();
    if (stopped) runs_.back().interrupted = true;
  }
}

// ---- Stepping through a run -------------------------------------------------------

// A stepped run that would correct nothing is not begun: it is forgotten,
// number and all, and the lesson says there is nothing to correct.
bool Lesson::BeginStepping() {
  if (run_) return true;
  lastStep_.reset();
  nothingToCorrect_ = false;
  BeginRun(std::nullopt, true);
  Tell(LessonChange::Stepping);
  const int number = runs_.back().number;
  try {
    SkipAnswered();
  } catch (...) {
    DropRun();
    throw;
  }
  if (run_) return true;
  runs_.pop_back();
  if (runsMade_ == number) --runsMade_;
  nothingToCorrect_ = true;
  Tell(LessonChange::Stepping);
  return false;
}

// The templates the network already answers, from the cursor on, are done:
// the run ends by itself after its last correction.
void Lesson::SkipAnswered() {
  if (run_ && run_->examples) {
    while (run_ && AnswerExample(network_, trainingExamples_, run_->cursor.Template()).exact) {
      NextExample();
    }
    return;
  }
  while (run_ && AnswersTemplate(network_, *run_->input, run_->cursor.Template())) {
    CompleteTemplate();
  }
}

// One correction at the cursor, seen as the step view keeps it. The cursor
// stands at a template that needs one.
void Lesson::StepOnce() {
  if (run_->examples) {
    StepOnceOverExamples();
    return;
  }
  ActiveRun& run = *run_;
  StepView view;
  view.run = run.number;
  view.pass = run.cursor.Pass();
  view.passCount = run.cursor.Passes();
  view.templateIndex = run.cursor.Template();
  view.positionInPass = run.cursor.PositionInPass();
  view.templatesInPass = run.cursor.TemplatesInPass();
  view.input = run.input->Vector();
  view.before = network_;
  TrainingStep(network_, *run.input, view.templateIndex, run.views.correctionSteps, view.turn);
  view.after = network_;
  view.stepOfTemplate = ++run.views.correctionSteps;
  lastStep_ = std::move(view);
  lastTraining_ = TrainedTemplate{lastStep_->templateIndex, run.picture, run.views};
  hasTrained_ = true;
  SkipAnswered();
}

// Steps (once, or while the mark of where the cursor stands is the mark it
// had when stepping began), then shows the last step once. False when there
// was nothing to correct.
template <typename Mark>
bool Lesson::StepWhile(Mark mark, bool once) {
  if (!BeginStepping()) return false;
  const auto start = mark(run_->cursor);
  try {
    do {
      StepOnce();
    } while (!once && run_ && mark(run_->cursor) == start);
  } catch (...) {
    EndStepping();
    RethrowInLessonsWords(*this);
  }
  // The end of the run told of it already.
  if (run_) Tell(LessonChange::Trained);
  return true;
}

bool Lesson::Step() {
  return StepWhile([](const RunCursor& cursor) { return cursor.Position(); }, true);
}

void Lesson::FinishTemplate() {
  StepWhile([](const RunCursor& cursor) { return cursor.Position(); }, false);
}

void Lesson::FinishPass() {
  StepWhile([](const RunCursor& cursor) { return cursor.Pass(); }, false);
}

void Lesson::FinishRun() {
  StepWhile([](const RunCursor&) { return 0; }, false);
}

// Whatever else trains, restarts or replaces the network ends the stepping
// where it stands, and what the last step showed no longer holds.
void Lesson::EndStepping() {
  const bool told = run_ || lastStep_ || nothingToCorrect_;
  DropRun();
  lastStep_.reset();
  nothingToCorrect_ = false;
  if (told) Tell(LessonChange::Stepping);
}

}  // namespace ocr
