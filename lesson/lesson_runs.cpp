// The lesson's runs: a training run, a template button's training, a run
// over examples, each paced to its end, a few turns a call or a step at a
// time. A run is a sequence of items (templates, or examples in their
// seeded order) behind one cursor, and one turn of the rule at a time: the
// turn corrects the item at the cursor or moves on. What differs between
// templates and examples (how an item is read, how long it is visited, how
// a pass is checked, when the run ends and what it shows) is the item
// kind's policy below.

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

constexpr int kAll = std::numeric_limits<int>::max();

}  // namespace

// ---- The kinds of item ----------------------------------------------------------

// What a kind of item decides for the one turn and the one cursor.
class Lesson::RunItems {
 public:
  virtual ~RunItems() = default;
  virtual bool Examples() const = 0;
  // Makes the item at the cursor ready: its character and input, and what
  // training shows of it when it is to be shown.
  virtual void Arrive(Lesson& lesson, ActiveRun& run) = 0;
  // Whether a visit is one turn (an example), or lasts until the item is
  // answered (a template).
  virtual bool OneTurnAVisit() const = 0;
  // The visit is over: its corrections join the pass.
  virtual void Visited(Lesson& lesson, ActiveRun& run) = 0;
  // The pass is made: its record so far, and how many items its check
  // answers for.
  virtual PassCheck CheckOf(const Lesson& lesson, ActiveRun& run) const = 0;
  // Item n of the check: counted wrong in the pass's record if it is.
  virtual void CheckItem(const Lesson& lesson, const ActiveRun& run, PassCheck& check,
                         int n) const = 0;
  // Whether the run ends after this pass, before its last.
  virtual bool EndsAfter(const PassRecord& pass) const = 0;
  // The run is over: what the main window shows of it.
  virtual void Ended(Lesson& lesson, ActiveRun& run) = 0;
  // The run was ended where it stood.
  virtual void Dropped(Lesson&) {}
};

// Templates, read from their files: each visited until it is answered,
// shown as its button shows it, the pass checked at once.
class Lesson::TemplateItems : public RunItems {
 public:
  bool Examples() const override { return false; }
  void Arrive(Lesson& lesson, ActiveRun& run) override {
    run.character = run.cursor.Item();
    run.picture = lesson.store_.Load(lesson.TemplateFile(run.character));
    run.input.emplace(run.picture, lesson.network_.Input);
    run.views = TemplateViews(run.picture, lesson.network_.Input);
  }
  bool OneTurnAVisit() const override { return false; }
  void Visited(Lesson& lesson, ActiveRun& run) override {
    run.pass.corrections.emplace_back(run.character, run.views.correctionSteps);
    run.visited.push_back(*run.input);
    if (run.stepped) return;
    lesson.lastTraining_ = TrainedTemplate{run.character, run.picture, run.views};
    lesson.hasTrained_ = true;
    lesson.Tell(LessonChange::Trained);
  }
  PassCheck CheckOf(const Lesson&, ActiveRun& run) const override {
    PassCheck check{std::move(run.pass), 0, static_cast<int>(run.visited.size())};
    check.pass.checked = static_cast<int>(check.pass.corrections.size());
    return check;
  }
  void CheckItem(const Lesson& lesson, const ActiveRun& run, PassCheck& check,
                 int n) const override {
    const auto i = static_cast<std::size_t>(n);
    check.pass.stillWrong +=
        !AnswersTemplate(lesson.network_, run.visited[i], check.pass.corrections[i].first);
  }
  bool EndsAfter(const PassRecord&) const override { return false; }
  // One stepped through leaves the main window on the run's last template,
  // as a training run does; one that corrected nothing is not shown.
  void Ended(Lesson& lesson, ActiveRun& run) override {
    if (!run.stepped) return;
    if (lesson.lastStep_ && run.input) {
      lesson.lastTraining_ =
          TrainedTemplate{run.character, std::move(run.picture), std::move(run.views)};
      lesson.hasTrained_ = true;
      lesson.Tell(LessonChange::Trained);
    }
    lesson.Tell(LessonChange::Stepping);
  }
};

// Examples of the lesson's sets: one turn each a pass, their corrections
// counted by character; the pass checked on the training and test examples,
// a few at a time; the run over once a pass leaves none wrong.
class Lesson::ExampleItems : public RunItems {
 public:
  bool Examples() const override { return true; }
  void Arrive(Lesson& lesson, ActiveRun& run) override {
    const int i = run.cursor.Item();
    run.character = lesson.trainingExamples_.Character(i);
    run.input.emplace(lesson.trainingExamples_, i);
    run.views = TrainingViews{};
    // Pictures only where each step is seen: a paced run visits thousands.
    if (!run.stepped) return;
    run.picture = lesson.trainingExamples_.Picture(i);
    run.views = TemplateViews(run.picture, lesson.network_.Input);
  }
  bool OneTurnAVisit() const override { return true; }
  void Visited(Lesson&, ActiveRun& run) override {
    run.correctionsByCharacter[static_cast<std::size_t>(run.character - 1)] +=
        run.views.correctionSteps;
  }
  PassCheck CheckOf(const Lesson& lesson, ActiveRun& run) const override {
    PassCheck check;
    for (int k = 1; k <= lesson.TemplateCount(); ++k) {
      if (lesson.trainingExamples_.CountOf(k) == 0) continue;
      check.pass.corrections.emplace_back(
          k, run.correctionsByCharacter[static_cast<std::size_t>(k - 1)]);
    }
    run.correctionsByCharacter = {};
    check.pass.checked = lesson.trainingExamples_.Size();
    check.pass.testChecked = lesson.testExamples_.Size();
    if (run.average) {
      check.pass.averaged = true;
      run.checkAveraged = run.average->Of(lesson.network_);
    }
    check.total = check.pass.checked + check.pass.testChecked;
    return check;
  }
  void CheckItem(const Lesson& lesson, const ActiveRun& run, PassCheck& check,
                 int n) const override {
    const int training = lesson.trainingExamples_.Size();
    const bool isTraining = n < training;
    const ExampleSet& set = isTraining ? lesson.trainingExamples_ : lesson.testExamples_;
    const int i = isTraining ? n : n - training;
    const bool wrong = !AnswerExample(lesson.network_, set, i).exact;
    (isTraining ? check.pass.stillWrong : check.pass.testWrong) += wrong;
    if (!run.average) return;
    const bool averagedWrong = !AnswerExample(run.checkAveraged, set, i).exact;
    (isTraining ? check.pass.averagedStillWrong : check.pass.averagedTestWrong) += averagedWrong;
  }
  bool EndsAfter(const PassRecord& pass) const override { return pass.stillWrong == 0; }
  // The course counts its figures on the network the run left.
  void Dropped(Lesson& lesson) override { lesson.course_->RunEnded(); }
  // Shown as a template button's training shows its template: the last
  // example corrected. Stepped, each step showed its example already.
  void Ended(Lesson& lesson, ActiveRun& run) override {
    lesson.course_->RunEnded();
    if (run.stepped) {
      if (lesson.lastStep_) lesson.Tell(LessonChange::Trained);
      lesson.Tell(LessonChange::Stepping);
      return;
    }
    if (!run.lastCorrected) {
      lesson.Tell(LessonChange::Runs);
      return;
    }
    GlyphRaster picture = lesson.trainingExamples_.Picture(*run.lastCorrected);
    TrainingViews views = TemplateViews(picture, lesson.network_.Input);
    lesson.lastTraining_ = TrainedTemplate{lesson.trainingExamples_.Character(*run.lastCorrected),
                                           std::move(picture), std::move(views)};
    lesson.hasTrained_ = true;
    lesson.Tell(LessonChange::Trained);
  }
};

Lesson::ActiveRun::ActiveRun(RunCursor c, int n, bool isStepped, std::unique_ptr<RunItems> kind)
    : cursor(std::move(c)), number(n), stepped(isStepped), items(std::move(kind)) {}
Lesson::ActiveRun::~ActiveRun() = default;
Lesson::ActiveRun::ActiveRun(ActiveRun&&) noexcept = default;
Lesson::ActiveRun& Lesson::ActiveRun::operator=(ActiveRun&&) noexcept = default;

std::int32_t PassRecord::Corrections() const {
  std::int32_t sum = 0;
  for (const auto& [index, steps] : corrections) sum += steps;
  return sum;
}

// ---- The record of the runs -----------------------------------------------------

RunRecord& Lesson::NewRun(std::optional<int> templateIndex) {
  RunRecord run;
  run.number = ++runsMade_;
  run.rate = network_.LearningRate;
  run.templateIndex = templateIndex;
  return runs_.emplace_back(std::move(run));
}

// A run that never was leaves no trace, not even its number.
void Lesson::ForgetRun(int number) {
  if (!runs_.empty() && runs_.back().number == number) runs_.pop_back();
  if (runsMade_ == number) --runsMade_;
}

// A run that ends before any pass is complete is forgotten.
void Lesson::DropIfEmpty(int number) {
  if (runs_.empty() || runs_.back().number != number) return;
  runs_.back().interrupted = true;
  if (runs_.back().passes.empty()) ForgetRun(number);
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

void Lesson::ClearRuns() {
  // The run being stepped through goes on being recorded.
  if (run_ && !runs_.empty() && runs_.back().number == run_->number) {
    runs_.erase(runs_.begin(), runs_.end() - 1);
  } else {
    runs_.clear();
  }
  Tell(LessonChange::Runs);
}

// ---- The run, its cursor and its turn ---------------------------------------------

// The run begins at its first item; one with nothing to walk is over at once.
void Lesson::Open(RunCursor cursor, bool stepped, std::unique_ptr<RunItems> items,
                  std::optional<int> templateIndex, bool averaged) {
  if (stepped) {
    lastStep_.reset();
    nothingToCorrect_ = false;
  }
  RunRecord& record = NewRun(templateIndex);
  record.stepped = stepped;
  record.examples = items->Examples();
  record.averaged = averaged;
  run_.emplace(std::move(cursor), record.number, stepped, std::move(items));
  if (averaged) run_->average = std::make_unique<WeightAverage>();
  if (run_->cursor.AtEnd()) {
    EndRun();
    return;
  }
  try {
    Arrive();
  } catch (...) {
    DropRun();
    throw;
  }
}

// A template button's run is one pass of its template; a training run
// starts afresh when the dialogs saved a template, then makes PassCount
// passes.
void Lesson::BeginRun(std::optional<int> templateIndex, bool stepped) {
  if (!templateIndex) RestartIfTemplatesSaved();
  RunCursor cursor =
      templateIndex ? RunCursor({*templateIndex}, 1) : RunCursor(PassOrder(), network_.PassCount);
  Open(std::move(cursor), stepped, std::make_unique<TemplateItems>(), templateIndex);
}

void Lesson::Arrive() { run_->items->Arrive(*this, *run_); }

// What a step shows before its turn.
StepView Lesson::StepBefore() const {
  const ActiveRun& run = *run_;
  StepView view;
  view.example = run.items->Examples();
  view.run = run.number;
  view.pass = run.cursor.Pass();
  view.passCount = run.cursor.Passes();
  view.character = run.character;
  view.positionInPass = run.cursor.PositionInPass();
  view.templatesInPass = run.cursor.ItemsInPass();
  view.input = run.input->Vector();
  view.before = network_;
  return view;
}

// One turn of the rule at the cursor: a correction, or the item answered.
// A visit that is over moves the cursor on. With a `step` to fill, the
// turn is a step: kept as the step view keeps it, and shown as a template's
// training.
bool Lesson::Turn(StepView* step) {
  ActiveRun& run = *run_;
  if (step != nullptr) *step = StepBefore();
  TrainingTurn turn;
  const bool corrected = run.average ? TrainingStep(network_, *run.input, run.character,
                                                    run.views.correctionSteps, turn, *run.average)
                                     : TrainingStep(network_, *run.input, run.character,
                                                    run.views.correctionSteps, turn);
  if (corrected) {
    ++run.views.correctionSteps;
    run.lastCorrected = run.cursor.Item();
  }
  if (step != nullptr) {
    step->turn = turn;
    step->after = network_;
    step->stepOfTemplate = run.views.correctionSteps;
    lastStep_ = std::move(*step);
    lastTraining_ = TrainedTemplate{run.character, run.picture, run.views};
    hasTrained_ = true;
  }
  if (!corrected || run.items->OneTurnAVisit()) CompleteVisit();
  return corrected;
}

// The visit joins the pass; the cursor moves on, to the pass's check where
// the pass ends.
void Lesson::CompleteVisit() {
  ActiveRun& run = *run_;
  run.items->Visited(*this, run);
  if (!run.cursor.Next()) {
    Arrive();
    return;
  }
  run.check = run.items->CheckOf(*this, run);
  run.pass = PassRecord{};
}

// Checks up to `most` items of the pass just made (forward passes only,
// which change nothing); the pass ends with the last. Returns how many.
int Lesson::CheckSome(int most) {
  ActiveRun& run = *run_;
  PassCheck& check = *run.check;
  const int from = check.done;
  const int until = most >= check.total - from ? check.total : from + most;
  for (; check.done < until; ++check.done) run.items->CheckItem(*this, run, check, check.done);
  if (check.done == check.total) EndPass();
  return until - from;
}

// The checked pass joins the record; the run ends after it when its kind
// says so, when told to, or with its last pass.
void Lesson::EndPass() {
  ActiveRun& run = *run_;
  const PassRecord pass = std::move(run.check->pass);
  run.check.reset();
  run.visited.clear();
  runs_.back().passes.push_back(pass);
  const bool goOn = !run.afterPass || run.afterPass(pass);
  if (run.items->EndsAfter(pass) || !goOn) {
    run.stoppedAfterPass = !goOn && pass.stillWrong != 0 && !run.cursor.AtEnd();
    run.cursor.EndHere();
  }
  if (!run.cursor.AtEnd()) {
    Arrive();
    return;
  }
  const bool stopped = run.stoppedAfterPass;
  EndRun();
  if (stopped) runs_.back().interrupted = true;
}

// A run that averages leaves the average to recognise with.
void Lesson::KeepAverage(const ActiveRun& run) {
  if (run.average && run.average->Turns() > 0) network_ = run.average->Of(network_);
}

// The run is over.
void Lesson::EndRun() {
  ActiveRun run = std::move(*run_);
  run_.reset();
  KeepAverage(run);
  runs_.back().interrupted = false;
  run.items->Ended(*this, run);
}

// Ended where it stands: the passes completed stay recorded, a pass made
// among them even when its check was under way (the network is still the
// one the check began on).
void Lesson::DropRun() {
  if (run_ && run_->check) CheckSome(kAll);
  if (!run_) return;
  DropIfEmpty(run_->number);
  KeepAverage(*run_);
  const std::unique_ptr<RunItems> items = std::move(run_->items);
  run_.reset();
  items->Dropped(*this);
}

// Up to `turns` turns, each a turn of the rule or an item of a pass's
// check; false once the run is over.
bool Lesson::Advance(int turns) {
  try {
    for (int budget = turns; budget > 0 && run_;) {
      budget -= run_->check ? std::max(1, CheckSome(budget)) : (Turn(nullptr), 1);
    }
  } catch (...) {
    DropRun();
    RethrowInLessonsWords(*this);
  }
  return run_.has_value();
}

// A training run's passes from the start weights, in a lesson of its own
// that prepares drawings another way; no restart, whatever the dialogs saved.
NoiseTestResult Lesson::NoiseTestUnder(Preparation preparation, std::uint64_t seed, int samples,
                                       NoiseLevels levels) const {
  LessonState state = State();
  // A template that joined since the last restart trains from the start
  // weights' row as it stands, as the lesson's own outputs do.
  state.afterStartUp.OutputCount = network_.OutputCount;
  state.afterStartUp.Input = preparation;
  state.afterStartUp.Averaged = false;
  state.afterTraining = state.afterStartUp;
  const std::unique_ptr<Lesson> apart = Apart(state);
  apart->newTemplateSaved_ = newTemplateSaved_;  // the user template takes part as here
  apart->Open(RunCursor(apart->PassOrder(), apart->network_.PassCount), false,
              std::make_unique<TemplateItems>(), std::nullopt);
  apart->Advance(kAll);
  return apart->NoiseTest(seed, samples, levels);
}

void Lesson::TrainTemplate(int index) {
  EndStepping();
  BeginRun(index, false);
  Advance(kAll);
}

void Lesson::TrainingRun() {
  EndStepping();
  BeginRun(std::nullopt, false);
  Advance(kAll);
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
  trainingExamples_ = training.Prepared() == network_.Input ? std::move(training)
                                                            : training.PreparedAs(network_.Input);
  testExamples_ =
      test.Prepared() == network_.Input ? std::move(test) : test.PreparedAs(network_.Input);
}

void Lesson::BeginExampleRun(const ExampleRunSettings& settings, bool stepped) {
  EndStepping();
  if (settings.fresh) Restart();
  const int count = trainingExamples_.Size();
  const std::uint64_t seed = settings.orderSeed;
  RunCursor cursor([count, seed](int pass) { return ExampleOrder(count, seed, pass); },
                   count == 0 ? 0 : settings.passes);
  Open(std::move(cursor), stepped, std::make_unique<ExampleItems>(), std::nullopt,
       settings.averaged);
  if (stepped) BeginSteppedRun();
}

bool Lesson::IsLearningFromExamples() const { return run_ && run_->items->Examples(); }

bool Lesson::AdvanceExamples(int turns) {
  if (!IsLearningFromExamples()) return false;
  return Advance(turns);
}

void Lesson::StopExamplesAfterPass() {
  if (IsLearningFromExamples()) run_->afterPass = [](const PassRecord&) { return false; };
}

std::optional<Lesson::ExampleProgress> Lesson::ExampleRunProgress() const {
  if (!IsLearningFromExamples()) return std::nullopt;
  if (run_->check) {
    // The pass is made; its examples are being checked.
    const int perPass = run_->cursor.ItemsInPass();
    return ExampleProgress{run_->cursor.Pass() - 1, run_->cursor.Passes(), perPass, perPass};
  }
  return ExampleProgress{run_->cursor.Pass(), run_->cursor.Passes(),
                         run_->cursor.PositionInPass() - 1, run_->cursor.ItemsInPass()};
}

void Lesson::ExampleRun(const ExampleRunSettings& settings,
                        const std::function<bool(const PassRecord&)>& afterPass) {
  BeginExampleRun(settings, false);
  if (run_) run_->afterPass = afterPass;
  Advance(kAll);
}

// ---- Stepping through a run -------------------------------------------------------

// A stepped run that would correct nothing is not begun: it is forgotten,
// number and all, and the lesson says there is nothing to correct.
bool Lesson::BeginSteppedRun() {
  const int number = runsMade_;
  Tell(LessonChange::Stepping);
  try {
    SkipAnswered();
  } catch (...) {
    DropRun();
    throw;
  }
  if (run_) return true;
  ForgetRun(number);
  nothingToCorrect_ = true;
  Tell(LessonChange::Stepping);
  return false;
}

bool Lesson::BeginStepping() {
  if (run_) return true;
  BeginRun(std::nullopt, true);
  return BeginSteppedRun();
}

// The items the network already answers, from the cursor on, are done (a
// pass ended meanwhile is checked at once): the run ends by itself after
// its last correction.
void Lesson::SkipAnswered() {
  while (run_) {
    if (run_->check) {
      CheckSome(kAll);
    } else if (AnswersTemplate(network_, *run_->input, run_->character)) {
      Turn(nullptr);
    } else {
      return;
    }
  }
}

// Steps (up to `most` times, while the mark of where the cursor stands is
// the mark it had when stepping began), then shows the last step once.
// False when there was nothing to correct.
template <typename Mark>
bool Lesson::StepWhile(Mark mark, int most) {
  if (!BeginStepping()) return false;
  const auto start = mark(run_->cursor);
  StepView step;
  try {
    do {
      Turn(&step);
      SkipAnswered();
    } while (--most > 0 && run_ && mark(run_->cursor) == start);
  } catch (...) {
    EndStepping();
    RethrowInLessonsWords(*this);
  }
  // The end of the run told of it already.
  if (run_) Tell(LessonChange::Trained);
  return true;
}

bool Lesson::Step() { return Steps(1); }

bool Lesson::Steps(int count) {
  if (count <= 0) return IsStepping();
  return StepWhile([](const RunCursor&) { return 0; }, count);
}

void Lesson::FinishTemplate() {
  StepWhile([](const RunCursor& cursor) { return cursor.Position(); }, kAll);
}

void Lesson::FinishPass() {
  StepWhile([](const RunCursor& cursor) { return cursor.Pass(); }, kAll);
}

void Lesson::FinishRun() {
  StepWhile([](const RunCursor&) { return 0; }, kAll);
}

void Lesson::FinishRunAtOnce() {
  if (!IsStepping()) return;
  if (!run_->items->Examples()) {
    FinishRun();
    return;
  }
  // Nobody watches each step now: the rest is made as a run made at once,
  // which visits thousands of examples without their pictures.
  run_->stepped = false;
  Advance(kAll);
  Tell(LessonChange::Stepping);
}

bool Lesson::StepThrough(std::optional<int> templateIndex) {
  EndStepping();
  BeginRun(templateIndex, true);
  return BeginSteppedRun();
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
