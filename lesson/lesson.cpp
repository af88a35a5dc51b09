#include "lesson/lesson.h"

#include <stdexcept>

namespace ocr {

Lesson::Lesson(std::uint64_t seed, TemplateStore& store)
    : store_(store), seed_(seed), random_(seed), names_(kMaxOutputs) {
  InitPerceptron(network_, random_);
  atLastRestart_ = network_;
  for (int index = 1; index <= kBuiltInTemplateCount; ++index) {
    names_[static_cast<std::size_t>(index - 1)] =
        kBuiltInTemplateNames[static_cast<std::size_t>(index - 1)];
  }
}

void Lesson::Tell(LessonChange change) {
  if (observer_) observer_(change);
}

const std::string& Lesson::TemplateName(int index) const {
  return names_.at(static_cast<std::size_t>(index - 1));
}

std::vector<std::string> Lesson::TemplateNames() const {
  return {names_.begin(), names_.begin() + TemplateCount()};
}

std::string Lesson::TemplateFile(int index) const {
  return TemplateFileName(index, userTemplateName_);
}

LessonState Lesson::State() const {
  return LessonState{seed_, TemplateNames(), atLastRestart_, network_};
}

// ---- Training -------------------------------------------------------------------

namespace {

InputVector AlignedInput(const GlyphRaster& picture) {
  InputVector input = SampleRaster(picture);
  AlignVector(input);
  return input;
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

// How many of the pass's templates the network answers wrongly now: forward
// passes only.
void Lesson::EndPass(RunRecord& run, PassRecord pass,
                     const std::vector<InputVector>& inputs) const {
  pass.checked = static_cast<int>(pass.corrections.size());
  pass.stillWrong = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!AnswersTemplate(network_, inputs[i], pass.corrections[i].first)) ++pass.stillWrong;
  }
  run.passes.push_back(std::move(pass));
}

// Reads and trains one template as its button does, and notes its steps.
void Lesson::TrainOne(int index, PassRecord& pass, std::vector<InputVector>& inputs) {
  GlyphRaster picture = store_.Load(TemplateFile(index));
  inputs.push_back(AlignedInput(picture));
  TrainingViews views = Training(network_, picture, index);
  pass.corrections.emplace_back(index, views.correctionSteps);
  lastTraining_ = TrainedTemplate{index, std::move(picture), std::move(views)};
  hasTrained_ = true;
  Tell(LessonChange::Trained);
}

void Lesson::TrainTemplate(int index) {
  EndStepping();
  const int number = NewRun(index).number;
  PassRecord pass;
  std::vector<InputVector> inputs;
  try {
    TrainOne(index, pass, inputs);
  } catch (...) {
    DropIfEmpty(number);
    throw;
  }
  EndPass(runs_.back(), std::move(pass), inputs);
}

std::vector<int> Lesson::PassOrder() const {
  std::vector<int> order;
  for (int index = 1; index <= kBuiltInTemplateCount; ++index) order.push_back(index);
  if (newTemplateSaved_) order.push_back(kUserTemplateIndex);
  return order;
}

std::vector<int> Lesson::TrainingRunOrder() const {
  const std::vector<int> pass = PassOrder();
  std::vector<int> order;
  for (int i = 0; i < network_.PassCount; ++i) order.insert(order.end(), pass.begin(), pass.end());
  return order;
}

// A saved template changed what the weights were trained on: they start
// afresh, before every run until a dialog is opened again.
void Lesson::RestartIfTemplatesSaved() {
  if (newTemplateSaved_ || changedTemplateSaved_) Restart();
}

void Lesson::TrainingRun() {
  EndStepping();
  RestartIfTemplatesSaved();
  const std::vector<int> pass = PassOrder();
  const int number = NewRun(std::nullopt).number;
  try {
    for (int i = 0; i < network_.PassCount; ++i) {
      PassRecord record;
      std::vector<InputVector> inputs;
      for (const int index : pass) TrainOne(index, record, inputs);
      EndPass(runs_.back(), std::move(record), inputs);
    }
  } catch (...) {
    DropIfEmpty(number);
    throw;
  }
}

void Lesson::ClearRuns() {
  // The run being stepped through goes on being recorded.
  if (stepping_ && !runs_.empty() && runs_.back().number == stepping_->run) {
    runs_.erase(runs_.begin(), runs_.end() - 1);
  } else {
    runs_.clear();
  }
  Tell(LessonChange::Runs);
}

// ---- Stepping through a run ----------------------------------------------------------

void Lesson::BeginStepping() {
  RestartIfTemplatesSaved();
  Stepping stepping;
  stepping.order = TrainingRunOrder();
  stepping.perPass = PassOrder().size();
  stepping.run = NewRun(std::nullopt).number;
  runs_.back().stepped = true;
  stepping_ = std::move(stepping);
  lastStep_.reset();
  Tell(LessonChange::Stepping);
  try {
    ArriveAtTemplate();
    AdvanceStepping();
  } catch (...) {
    EndStepping();
    throw;
  }
}

// The template at the stepping's position, read as the run reads it.
void Lesson::ArriveAtTemplate() {
  Stepping& s = *stepping_;
  if (s.position >= s.order.size()) return;
  s.picture = store_.Load(TemplateFile(s.order[s.position]));
  s.input = AlignedInput(s.picture);
  s.views = TemplateViews(s.picture);
}

// Past every template that needs no correction, closing the passes that
// end on the way; the run ends after its last.
void Lesson::AdvanceStepping() {
  while (stepping_) {
    Stepping& s = *stepping_;
    if (s.position < s.order.size()) {
      const int index = s.order[s.position];
      if (!AnswersTemplate(network_, s.input, index)) return;
      s.pass.corrections.emplace_back(index, s.views.correctionSteps);
      s.passInputs.push_back(s.input);
      ++s.position;
      if (s.position % s.perPass == 0) {
        EndPass(runs_.back(), std::move(s.pass), s.passInputs);
        s.pass = PassRecord{};
        s.passInputs.clear();
      }
    }
    if (s.position >= s.order.size()) {
      // The run's last template, as «Обучение» leaves it in the main window.
      if (!s.order.empty()) {
        lastTraining_ = TrainedTemplate{s.order.back(), std::move(s.picture), std::move(s.views)};
        hasTrained_ = true;
      }
      runs_.back().interrupted = false;
      stepping_.reset();
      if (lastTraining_) Tell(LessonChange::Trained);
      Tell(LessonChange::Stepping);
      return;
    }
    ArriveAtTemplate();
  }
}

bool Lesson::Step() {
  if (!stepping_) BeginStepping();
  if (!stepping_) return false;
  Stepping& s = *stepping_;
  const int index = s.order[s.position];
  StepView view;
  view.run = s.run;
  view.passCount = network_.PassCount;
  view.pass = static_cast<int>(s.position / s.perPass) + 1;
  view.templateIndex = index;
  view.positionInPass = static_cast<int>(s.position % s.perPass) + 1;
  view.templatesInPass = static_cast<int>(s.perPass);
  view.input = s.input;
  view.before = network_;
  view.turn = TrainingStep(network_, s.input, index);
  view.after = network_;
  view.stepOfTemplate = ++s.views.correctionSteps;
  lastStep_ = std::move(view);
  lastTraining_ = TrainedTemplate{index, s.picture, s.views};
  hasTrained_ = true;
  Tell(LessonChange::Trained);
  try {
    AdvanceStepping();
  } catch (...) {
    EndStepping();
    throw;
  }
  return true;
}

void Lesson::FinishTemplate() {
  if (!stepping_) BeginStepping();
  if (!stepping_) return;
  const std::size_t at = stepping_->position;
  while (stepping_ && stepping_->position == at) Step();
}

void Lesson::FinishPass() {
  if (!stepping_) BeginStepping();
  if (!stepping_) return;
  const std::size_t pass = stepping_->position / stepping_->perPass;
  while (stepping_ && stepping_->position / stepping_->perPass == pass) Step();
}

void Lesson::FinishRun() {
  if (!stepping_) BeginStepping();
  while (stepping_) Step();
}

// Whatever else trains, restarts or replaces the network ends the stepping
// where it stands, and what the last step showed no longer holds.
void Lesson::EndStepping() {
  const bool told = stepping_ || lastStep_;
  if (stepping_) DropIfEmpty(stepping_->run);
  stepping_.reset();
  lastStep_.reset();
  if (told) Tell(LessonChange::Stepping);
}

void Lesson::Restart() {
  RestartTraining(network_, random_);
  atLastRestart_ = network_;
  Tell(LessonChange::Restarted);
}

void Lesson::SelectPreset(int position) {
  EndStepping();
  SelectLearningPreset(network_, position, random_);
  atLastRestart_ = network_;
  Tell(LessonChange::Restarted);
}

// ---- Templates -------------------------------------------------------------------

GlyphRaster Lesson::BlankPicture() { return store_.Load(std::string(kEmptyFileName)); }

GlyphRaster Lesson::TemplatePicture(int index) { return store_.Load(TemplateFile(index)); }

void Lesson::BeginNewTemplate() {
  EndStepping();
  newTemplateSaved_ = false;
}

GlyphRaster Lesson::AddTemplate(const GlyphRaster& drawing, const std::string& name) {
  CheckUserTemplateName(name);
  EndStepping();
  // Saved first: only a template that is on disk joins the perceptron.
  store_.Save(drawing, TemplateFileName(kUserTemplateIndex, name));
  JoinUserTemplate(name);
  GlyphRaster blank = BlankPicture();
  newTemplateSaved_ = true;
  return blank;
}

bool Lesson::AddingReplacesAFile(const std::string& name) {
  const std::string file = TemplateFileName(kUserTemplateIndex, name);
  const bool ours = !userTemplateName_.empty() && file == TemplateFile(kUserTemplateIndex);
  return !ours && store_.Has(file);
}

void Lesson::UseExistingTemplate(const std::string& name) {
  CheckUserTemplateName(name);
  EndStepping();
  newTemplateSaved_ = true;
  JoinUserTemplate(name);
}

void Lesson::CheckUserTemplateName(const std::string& name) {
  if (CheckNewTemplateName(name) != TemplateNameCheck::Accepted) {
    throw std::invalid_argument("no name for a new template: " + name);
  }
}

// The tenth output, named and with its file.
void Lesson::JoinUserTemplate(const std::string& name) {
  userTemplateName_ = name;
  network_.OutputCount = kMaxOutputs;
  names_[kUserTemplateIndex - 1] = name;
  Tell(LessonChange::Templates);
}

void Lesson::BeginChangeTemplate() {
  EndStepping();
  changedTemplateSaved_ = false;
}

GlyphRaster Lesson::ChangeTemplate(int index, const GlyphRaster& drawing, const std::string& name) {
  if (index < 1 || index > TemplateCount()) throw std::out_of_range("no such template");
  EndStepping();
  store_.Save(drawing, TemplateFile(index));
  changedTemplateSaved_ = true;
  names_[static_cast<std::size_t>(index - 1)] = name;
  Tell(LessonChange::Templates);
  return BlankPicture();
}

// ---- Recognition -------------------------------------------------------------------

std::vector<GlyphRaster> Lesson::TemplatePictures() {
  std::vector<GlyphRaster> pictures;
  for (int k = 1; k <= TemplateCount(); ++k) pictures.push_back(TemplatePicture(k));
  return pictures;
}

NoiseTestResult Lesson::NoiseTest(std::uint64_t seed, int samples) {
  return RunNoiseTest(network_, TemplatePictures(), seed, samples);
}

std::vector<FailedCopy> Lesson::NoiseFailures(std::uint64_t seed, int percent, int samples) {
  return FailedCopies(network_, TemplatePictures(), seed, percent, samples);
}

const Recognition& Lesson::Recognize(const GlyphRaster& drawing) {
  lastRecognition_ = ocr::Recognize(network_, drawing);
  recognisedWith_ = network_;
  Tell(LessonChange::Recognised);
  return *lastRecognition_;
}

std::vector<std::string> Lesson::RecognitionLines() const {
  if (!lastRecognition_) return {};
  if (!lastRecognition_->winner) return {std::string(kRecognitionErrorText)};
  const auto lines = ResultLines(TemplateName(*lastRecognition_->winner), network_.IterationCount);
  return {lines.begin(), lines.end()};
}

void Lesson::Erase() {
  lastRecognition_.reset();
  recognisedWith_.reset();
  Tell(LessonChange::Erased);
}

// ---- Kept lessons ----------------------------------------------------------------------

void Lesson::Load(const LessonState& state) {
  if (state.names.size() != static_cast<std::size_t>(state.afterTraining.OutputCount)) {
    throw std::invalid_argument("a name for every output");
  }
  EndStepping();
  network_ = state.afterTraining;
  atLastRestart_ = state.afterStartUp;
  seed_ = state.seed;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    names_[i] = i < state.names.size() ? state.names[i] : std::string();
  }
  // Training goes on from the loaded weights: nothing saved in a dialog
  // before makes the next run start afresh, nor brings in a template the
  // network may not have.
  newTemplateSaved_ = false;
  changedTemplateSaved_ = false;
  // A tenth output is a user template, whose file follows its name.
  if (state.afterTraining.OutputCount == kMaxOutputs &&
      CheckNewTemplateName(state.names.back()) == TemplateNameCheck::Accepted) {
    userTemplateName_ = state.names.back();
  }
  hasTrained_ = true;
  lastRecognition_.reset();
  recognisedWith_.reset();
  Tell(LessonChange::Loaded);
}

void Lesson::ReplaceNetwork(const Perceptron& network) {
  EndStepping();
  network_ = network;
  Tell(LessonChange::Replaced);
}

}  // namespace ocr
