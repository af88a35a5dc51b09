/*
 * Keeps a network together with what has to match it: the templates' names and files, the prepared
 * example sets, the last recognition and the record of runs. Changes of preset, preparation or
 * templates, and loading, first end a run being stepped through, then alter the state, then tell
 * the observer. State and Kept hand the lesson out as plain values; Load and TakeUp put such
 * values back, and Apart builds a second lesson from them.
 */
#include "lesson/lesson.h"

#include <algorithm>
#include <stdexcept>

#include "lesson/example_course.h"

namespace ocr {

// The course gets a reference to a lesson still being built, which works because its constructor
// only stores it. names_ has a place for every possible output from the start; those past the
// built-in templates stay empty until a template joins or a lesson is loaded.
Lesson::Lesson(std::uint64_t seed, TemplateStore& store)
    : store_(store),
      seed_(seed),
      random_(seed),
      names_(kMaxOutputs),
      course_(std::make_unique<ExampleCourse>(*this)) {
  InitPerceptron(network_, random_);
  atLastRestart_ = network_;
  for (int index = 1; index <= kBuiltInTemplateCount; ++index) {
    names_[static_cast<std::size_t>(index - 1)] =
        kBuiltInTemplateNames[static_cast<std::size_t>(index - 1)];
  }
}

// Defined here because destroying course_ needs the complete ExampleCourse, whose header itself
// includes the lesson's.
Lesson::~Lesson() = default;

void Lesson::Tell(LessonChange change) {
  // Runs the observer within the call, so callers tell only once the state it may read is in
  // place.
  if (observer_) observer_(change);
}

const std::string& Lesson::TemplateName(int index) const {
  // Index 0 or less wraps to a huge position, so at() throws for it as it does for one past the
  // end.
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

void Lesson::Restart() {
  // The generator goes on from where it stands and is not seeded again, so the weights of a
  // restart depend on the draws made before it.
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

void Lesson::SetPreparation(Preparation preparation) {
  // Choosing the preparation already in use must not cost the trained weights, which the restart
  // below gives up.
  if (preparation == network_.Input) return;
  EndStepping();
  network_.Input = preparation;
  // The sets hold inputs already prepared, so they have to change along with the network's Input;
  // otherwise it would be trained and tested on inputs of another kind.
  trainingExamples_ = trainingExamples_.PreparedAs(preparation);
  testExamples_ = testExamples_.PreparedAs(preparation);
  if (lastRecognition_) Erase();
  Restart();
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
  // Not reached when Save throws, so the names and the number of outputs then stay as they were.
  JoinUserTemplate(name);
  GlyphRaster blank = BlankPicture();
  newTemplateSaved_ = true;
  return blank;
}

bool Lesson::AddingReplacesAFile(const std::string& name) {
  const std::string file = TemplateFileName(kUserTemplateIndex, name);
  // Saving over this lesson's own user template does not count as replacing a file. The empty name
  // is tested first because there is no such template until one has joined.
  const bool ours = !userTemplateName_.empty() && file == TemplateFile(kUserTemplateIndex);
  return !ours && store_.Has(file);
}

// Like AddTemplate but without saving: the drawing already in the store under this name is the one
// used.
void Lesson::UseExistingTemplate(const std::string& name) {
  CheckUserTemplateName(name);
  EndStepping();
  newTemplateSaved_ = true;
  JoinUserTemplate(name);
}

namespace {

// Why a name was refused, as the user is told.
std::string NameRefusalText(TemplateNameCheck check, const std::string& name) {
  switch (check) {
    case TemplateNameCheck::Empty:
      return "У эталона нет названия.";
    case TemplateNameCheck::TooLong:
      return "Название эталона «" + name + "» длиннее " + std::to_string(kMaxTemplateNameLength) +
             " знаков.";
    case TemplateNameCheck::NotAFileName:
      return "Название эталона «" + name + "» не годится в имя файла.";
    case TemplateNameCheck::InstalledFile:
      return "Название «" + name + "» занято эталоном, установленным вместе с программой.";
    case TemplateNameCheck::Accepted:
      break;
  }
  return {};
}

void Refuse(TemplateNameCheck check, const std::string& name) {
  if (check != TemplateNameCheck::Accepted) throw LessonRefusal(NameRefusalText(check, name));
}

}  // namespace

void Lesson::CheckUserTemplateName(const std::string& name) {
  Refuse(CheckNewTemplateName(name), name);
}

TemplateNameCheck Lesson::CheckChangedName(int index, const std::string& name) {
  // The user template's file follows its name, so that name has to pass the check for new
  // templates; for the others the name is only a caption.
  return index == kUserTemplateIndex ? CheckNewTemplateName(name) : CheckTemplateCaption(name);
}

// The tenth output, named and with its file.
void Lesson::JoinUserTemplate(const std::string& name) {
  userTemplateName_ = name;
  // Only the count is raised here; no weights are drawn and no training is started.
  network_.OutputCount = kMaxOutputs;
  names_[kUserTemplateIndex - 1] = name;
  Tell(LessonChange::Templates);
}

void Lesson::BeginChangeTemplate() {
  EndStepping();
  changedTemplateSaved_ = false;
}

GlyphRaster Lesson::ChangeTemplate(int index, const GlyphRaster& drawing, const std::string& name) {
  if (index < 1 || index > TemplateCount()) {
    throw LessonRefusal("Эталона " + std::to_string(index) + " в уроке нет.");
  }
  // Number and name are checked before stepping ends or a file is written, so a refusal changes
  // nothing. The new name is taken only after the save has succeeded.
  Refuse(CheckChangedName(index, name), name);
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

NoiseTestResult Lesson::NoiseTest(std::uint64_t seed, int samples, NoiseLevels levels) {
  // The pictures are asked of the store at each call, so a template changed since the last test is
  // tested as it is now.
  return RunNoiseTest(network_, TemplatePictures(), seed, samples, levels);
}

std::vector<FailedCopy> Lesson::NoiseFailures(std::uint64_t seed, int percent, int samples) {
  return FailedCopies(network_, TemplatePictures(), seed, percent, samples);
}

const Recognition& Lesson::Recognize(const GlyphRaster& drawing) {
  // Qualified because the member function of the same name hides the free one.
  lastRecognition_ = ocr::Recognize(network_, drawing);
  // A copy, since further training changes network_ while the answer still belongs to the weights
  // that gave it.
  recognisedWith_ = network_;
  Tell(LessonChange::Recognised);
  return *lastRecognition_;
}

std::vector<std::string> Lesson::RecognitionLines() const {
  // Three cases: no lines before a recognition, the error text when there is no winner, and
  // otherwise the result naming the winner.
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
  // Both checks come before anything is changed, so a state that is turned down leaves the lesson
  // whole. This one also makes names.back() below valid: ten outputs mean ten names.
  if (state.names.size() != static_cast<std::size_t>(state.afterTraining.OutputCount)) {
    throw std::invalid_argument("a name for every output");
  }
  // A tenth output is a user template, whose file follows its name: a name
  // that names no file would leave it pointing at another template's file.
  const bool userTemplate = state.afterTraining.OutputCount == kMaxOutputs;
  if (userTemplate) CheckUserTemplateName(state.names.back());
  EndStepping();
  network_ = state.afterTraining;
  // The example sets are not part of a kept state: the lesson's own stay, prepared anew for the
  // loaded network.
  trainingExamples_ = trainingExamples_.PreparedAs(network_.Input);
  testExamples_ = testExamples_.PreparedAs(network_.Input);
  atLastRestart_ = state.afterStartUp;
  seed_ = state.seed;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // Names left from a larger lesson are cleared: loading nine outputs over ten empties the
    // tenth.
    names_[i] = i < state.names.size() ? state.names[i] : std::string();
  }
  // Training goes on from the loaded weights: nothing saved in a dialog
  // before makes the next run start afresh, nor brings in a template the
  // network may not have.
  newTemplateSaved_ = false;
  changedTemplateSaved_ = false;
  if (userTemplate) userTemplateName_ = state.names.back();
  hasTrained_ = true;
  // Cleared directly and not through Erase, so the observer hears of one change, Loaded, once
  // everything is in place.
  lastRecognition_.reset();
  recognisedWith_.reset();
  Tell(LessonChange::Loaded);
}

KeptLesson Lesson::Kept() const {
  KeptLesson kept{State(), runs_, runsMade_};
  if (IsStepping() && !kept.runs.empty() && kept.runs.back().number == run_->number) {
    // Stepping cannot be resumed from a kept lesson, so the run under way is marked as
    // interrupted, in the copy only; the lesson's own record stays as it is and stepping can go
    // on.
    kept.runs.back().interrupted = true;
  }
  return kept;
}

void Lesson::TakeUp(const KeptLesson& kept) {
  // May throw, and comes first so that the runs are then left alone. The observer is told Loaded
  // while the old runs are still there, hence the second call once they are replaced.
  Load(kept.state);
  runs_ = kept.runs;
  // Never below the last run's number: with runsMade 3 and a last run numbered 5 it becomes 5, so
  // that later runs do not repeat a number.
  runsMade_ = std::max(kept.runsMade, runs_.empty() ? 0 : runs_.back().number);
  Tell(LessonChange::Runs);
}

std::unique_ptr<Lesson> Lesson::Apart(const LessonState& state) const {
  // The seed given here matters only until Load replaces it along with the weights drawn from it.
  // The new lesson has no observer yet and shares the store, so a template saved through it is
  // saved for this lesson too.
  auto apart = std::make_unique<Lesson>(seed_.value_or(0), store_);
  apart->Load(state);
  return apart;
}

}  // namespace ocr
