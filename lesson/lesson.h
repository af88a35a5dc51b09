#pragma once

// A lesson: one perceptron being taught the templates, and everything the
// teaching goes by. The window and the command-line companion both show a
// lesson and pass their commands to it; neither trains, restarts or names
// anything itself. No Qt, and no files but through the store it is handed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/examples.h"
#include "engine/glyph_raster.h"
#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "engine/weight_random.h"
#include "lesson/noise_test.h"
#include "lesson/run_cursor.h"
#include "lesson/template_store.h"
#include "templates/template_files.h"

namespace ocr {

class ExampleCourse;

// The most passes of a run over examples, unless told otherwise.
inline constexpr int kDefaultExamplePasses = 30;

// What a command changed, for those who show the lesson.
enum class LessonChange {
  Trained,     // a template was trained: LastTraining()
  Restarted,   // the weights were drawn afresh and the counter went back to 1
  Templates,   // the templates' names or number
  Recognised,  // LastRecognition()
  Erased,      // no recognition any more
  Loaded,      // a kept lesson replaced the network, names and recognition
  Runs,        // the record of the runs was cleared
  Stepping,    // stepping through a run began or ended
};

// The last template trained: the picture read from its file and what the
// training shows of it.
struct TrainedTemplate {
  int index = 0;
  GlyphRaster picture;
  TrainingViews views;
};

// One pass of a run as the learning curve shows it: the correction steps of
// each template in the order trained, and how many of the pass's templates
// the network still answered wrongly once the pass was over.
// A pass over examples records its corrections by character, the training
// examples still answered wrongly after it, and the test examples answered
// wrongly.
struct PassRecord {
  std::vector<std::pair<int, std::int32_t>> corrections;  // template index, steps
  int stillWrong = 0;
  int checked = 0;  // the templates (or training examples) of the pass
  int testWrong = 0;
  int testChecked = 0;  // 0: no examples kept apart for testing
  // A run that averages its weights: the same counts by the average of the
  // weights so far, which is what the run leaves to recognise with.
  bool averaged = false;
  int averagedStillWrong = 0;
  int averagedTestWrong = 0;
  std::int32_t Corrections() const;
  friend bool operator==(const PassRecord&, const PassRecord&) = default;
};

// A training run, or a template button's training (one pass of one
// template), numbered in the order of the session.
struct RunRecord {
  int number = 0;
  double rate = 0.0;
  std::optional<int> templateIndex;  // a template button's
  bool stepped = false;              // made step by step
  bool examples = false;             // over examples, not the templates
  bool averaged = false;             // leaves the average of its weights
  bool interrupted = false;          // ended before its last pass
  std::vector<PassRecord> passes;    // the passes that were completed
  friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

// Where stepping through a run stands, and what the last step did.
struct StepView {
  bool example = false;  // a step over examples, not the templates
  int run = 0;           // the run's number
  int pass = 1;          // 1..PassCount
  int passCount = 0;
  int character = 0;       // the output the item corrected is meant as
  int positionInPass = 0;  // 1.. among the pass's items
  int templatesInPass = 0;
  std::int32_t stepOfTemplate = 0;  // 1.. for this item in this pass
  TrainingTurn turn;                // t, net input and y before, and the correction
  InputVector input{};              // the item's aligned vector
  Perceptron before;
  Perceptron after;
};

// A lesson as it can be kept and taken up again.
struct LessonState {
  std::optional<std::uint64_t> seed;  // none when nobody knows it
  std::vector<std::string> names;     // one per output
  Perceptron afterStartUp;            // the weights the training started from
  Perceptron afterTraining;
};

// A lesson as it can be kept whole: its network and names, and the record
// of its runs (the learning curve) numbered as they were.
struct KeptLesson {
  LessonState state;
  std::vector<RunRecord> runs;
  int runsMade = 0;  // the next run gets the next number
};

// Training that stopped short (the engine's TrainingStopped): what() tells
// the user why and how to go on, in Russian. The network stays as the last
// correction left it; the passes completed stay recorded.
class TrainingStoppedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command the lesson refuses as it was given (a name outside the rule for
// names, say): what() tells the user why, in Russian. The lesson is as it
// was before the command.
class LessonRefusal : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class Lesson {
 public:
  using Observer = std::function<void(LessonChange)>;

  // Start-up: the perceptron's start-up values with weights drawn from a
  // generator seeded with `seed`, and the nine templates' names.
  Lesson(std::uint64_t seed, TemplateStore& store);
  ~Lesson();
  Lesson(const Lesson&) = delete;
  Lesson& operator=(const Lesson&) = delete;

  // Told after every command that changed something, before the command
  // returns.
  void SetObserver(Observer observer) { observer_ = std::move(observer); }

  // ---- What the lesson is ------------------------------------------------------
  const Perceptron& Network() const { return network_; }
  int TemplateCount() const { return network_.OutputCount; }
  // Index 1..10; empty for a template that has none yet.
  const std::string& TemplateName(int index) const;
  // Names 1..TemplateCount().
  std::vector<std::string> TemplateNames() const;
  // The file of template `index`: the installed name for 1..9, and for 10
  // the name the user template was saved under, not the name it shows now.
  std::string TemplateFile(int index) const;
  // Whether the last opening of the new template dialog ended with a saved
  // template, and the same of the change template dialog. Either makes the
  // next training run start afresh; the first makes it train the user
  // template.
  bool NewTemplateSaved() const { return newTemplateSaved_; }
  bool ChangedTemplateSaved() const { return changedTemplateSaved_; }
  // Whether a template was trained (or a trained state loaded): until then
  // the bias grid shows nothing.
  bool HasTrained() const { return hasTrained_; }
  const std::optional<TrainedTemplate>& LastTraining() const { return lastTraining_; }
  // None at start and after an erase.
  const std::optional<Recognition>& LastRecognition() const { return lastRecognition_; }
  LessonState State() const;
  // The lesson as a lesson file keeps it: a run being stepped through is
  // kept with the passes it completed, as ended there.
  KeptLesson Kept() const;
  // Every run of the session since the record was last cleared, oldest
  // first; the one being stepped through grows as it goes.
  const std::vector<RunRecord>& Runs() const { return runs_; }
  // The network the last recognition was made with (the weights may have
  // changed since); none when LastRecognition() is none.
  const std::optional<Perceptron>& RecognisedWith() const { return recognisedWith_; }
  // Whether a run is being stepped through.
  bool IsStepping() const { return run_.has_value() && run_->stepped; }
  // Whether the last stepping command found nothing to correct: the network
  // already answered every template of a run exactly, so no run began.
  bool NothingToCorrect() const { return nothingToCorrect_; }
  // The last step of the run being stepped through; none before its first.
  const std::optional<StepView>& LastStep() const { return lastStep_; }

  // ---- Commands ------------------------------------------------------------------
  // Reads the template's file and trains on it until it is answered exactly.
  // A file that cannot be read throws TemplateFileError and changes nothing.
  void TrainTemplate(int index);
  // Starts afresh if a template was saved in the dialogs' last openings,
  // then trains PassCount passes over the nine templates in the order of
  // their buttons, each pass followed by the user template while it takes
  // part. A template that cannot be read ends the run there, throwing.
  // Every training command throws TrainingStoppedError where the rule could
  // not go on.
  void TrainingRun();
  // The templates of one pass: the nine in the order of their buttons, then
  // the user template while it takes part.
  std::vector<int> PassOrder() const;
  // Forgets the runs recorded so far; the next run still gets the next number.
  void ClearRuns();

  // Stepping through a training run: the same run as TrainingRun(), one
  // correction step per Step(). Each step shows as a template button's
  // training does; the run ends by itself after its last correction. Any
  // other training, a preset, a template dialog or another network ends it
  // where it stands. A template that cannot be read ends it too, throwing
  // TemplateFileError. Returns false when there was nothing to correct: then
  // no run begins and none is recorded (NothingToCorrect()).
  bool Step();
  // Up to `count` steps, shown once, at the last: for a run played at a
  // pace. False as Step().
  bool Steps(int count);
  // Begins stepping through a training run, or through template `index`'s
  // button training, as that command would make it, ending any stepping
  // first; no step is made yet. False when there is nothing to correct.
  bool StepThrough(std::optional<int> templateIndex = std::nullopt);
  // The number of the run being stepped through; 0 when none is.
  int SteppedRun() const { return IsStepping() ? run_->number : 0; }
  // Steps until the template being trained is answered exactly, or until
  // the pass, or the run, is over.
  void FinishTemplate();
  void FinishPass();
  void FinishRun();
  // The same, with no step shown on the way: a run over examples goes on
  // as one made at once (the main window then shows its last example
  // corrected, as after such a run).
  void FinishRunAtOnce();
  void EndStepping();

  // Position 0 or 1 of the learning-rate list; any choice starts afresh.
  void SelectPreset(int position);
  // How drawings are prepared for the rule, in training and recognition
  // alike. Another choice starts afresh (the weights learnt mean nothing
  // under it) and forgets the last recognition; the examples are prepared
  // anew.
  Preparation InputPreparation() const { return network_.Input; }
  void SetPreparation(Preparation preparation);
  // The blank picture, read from its file.
  GlyphRaster BlankPicture();
  // Template `index`'s picture, read from its file.
  GlyphRaster TemplatePicture(int index);

  // The new template dialog is opened: a template saved at an earlier
  // opening no longer takes part in the runs.
  void BeginNewTemplate();
  // Saves the drawing as the user template under `name` (checked with
  // CheckNewTemplateName; a refused name throws LessonRefusal and changes
  // nothing), makes it the tenth output and names it, then reads the
  // blank picture, which it returns: only then is the template saved for the
  // next run. A file that cannot be written or read throws
  // TemplateFileError; a template on disk has joined by then.
  GlyphRaster AddTemplate(const GlyphRaster& drawing, const std::string& name);
  // Whether saving a new template under `name` would replace a file that is
  // not this lesson's user template: a drawing, say, kept under that name,
  // or a template of another session. Those who add a template ask first.
  bool AddingReplacesAFile(const std::string& name);
  // The same for a user template whose file is already there: nothing is
  // written or read.
  void UseExistingTemplate(const std::string& name);

  // The change template dialog is opened.
  void BeginChangeTemplate();
  // Saves the drawing over template `index`'s file, gives it `name`, then
  // reads the blank picture and returns it. A name CheckChangedName refuses,
  // or no such template, throws LessonRefusal and changes nothing.
  GlyphRaster ChangeTemplate(int index, const GlyphRaster& drawing, const std::string& name);
  // Whether template `index` may be renamed `name`: a caption of at most
  // kMaxTemplateNameLength characters; the tenth's also a new template's
  // name, since a kept lesson finds the tenth's file by its name.
  static TemplateNameCheck CheckChangedName(int index, const std::string& name);

  // Noisy copies of every template (their pictures read from their files)
  // recognised with the current weights; changes nothing. A template that
  // cannot be read throws TemplateFileError.
  NoiseTestResult NoiseTest(std::uint64_t seed, int samples = kNoiseSamples,
                            NoiseLevels levels = kCoarseNoiseLevels);
  // The same test of the weights this lesson started from, trained on the
  // templates (a training run) under another preparation, in a lesson of
  // its own: this one changes nothing. Throws as a training run does.
  NoiseTestResult NoiseTestUnder(Preparation preparation, std::uint64_t seed,
                                 int samples = kNoiseSamples,
                                 NoiseLevels levels = kCoarseNoiseLevels) const;
  // The copies at one level that were not recognised as their template.
  std::vector<FailedCopy> NoiseFailures(std::uint64_t seed, int percent,
                                        int samples = kNoiseSamples);

  // Recognises a drawing with the current weights; changes no weight.
  const Recognition& Recognize(const GlyphRaster& drawing);
  // "Нарисованный символ: …" and "Количество итераций: …" for the last
  // recognition, or the error text when no output fired.
  std::vector<std::string> RecognitionLines() const;
  void Erase();

  // ---- Learning from examples --------------------------------------------------
  // The examples the next example run trains on, and those kept apart to
  // test it, never trained on. Every example's character is one of the
  // lesson's (std::invalid_argument otherwise). Ends any stepping.
  void SetExamples(ExampleSet training, ExampleSet test);
  const ExampleSet& TrainingExamples() const { return trainingExamples_; }
  const ExampleSet& TestExamples() const { return testExamples_; }

  struct ExampleRunSettings {
    int passes = kDefaultExamplePasses;
    bool fresh = false;           // from weights drawn afresh, as a preset choice draws them
    std::uint64_t orderSeed = 1;  // the passes' orders (ExampleOrder)
    // Leaves the average of the weights after every example of every pass
    // to recognise with (the rule underneath unchanged).
    bool averaged = false;
  };
  // The textbook perceptron at the current rate: pass after pass over the
  // training examples, each pass in its seeded order, one correction step
  // for each example answered wrongly, until a pass leaves none wrong or
  // the passes are made. Each pass joins the run's record with the test
  // examples' count beside it; `afterPass` is told of each and may end the
  // run there (false), which leaves it recorded as interrupted. The main
  // window then shows the last example corrected as a template's training.
  void ExampleRun(const ExampleRunSettings& settings,
                  const std::function<bool(const PassRecord&)>& afterPass = {});
  // The same run a few turns at a time, for a window that stays alive while
  // it learns: begun, then advanced by up to `turns` examples at a call,
  // each trained on or checked at a pass's end (false once the run is
  // over), and stopped after the pass under way. A
  // run begun `stepped` goes on by Step() and the finish commands instead,
  // one correction at a time, each shown as a template's step is; when no
  // example needs correcting it is not begun (NothingToCorrect()).
  void BeginExampleRun(const ExampleRunSettings& settings, bool stepped);
  bool AdvanceExamples(int turns);
  void StopExamplesAfterPass();
  bool IsLearningFromExamples() const;
  struct ExampleProgress {
    int pass = 0;  // 1..passes
    int passes = 0;
    int done = 0;  // examples of the pass already visited
    int perPass = 0;
  };
  std::optional<ExampleProgress> ExampleRunProgress() const;

  // The examples course, from its sources to its figures: the only one
  // that gives the lesson its examples.
  ExampleCourse& Course() { return *course_; }
  const ExampleCourse& Course() const { return *course_; }

  // Takes up a kept lesson: its network, names and seed. The runs then go on
  // from its weights; a tenth output's file is the one its name gives. A
  // tenth name that names no file is refused (std::invalid_argument), as
  // the new template dialog refuses it.
  void Load(const LessonState& state);
  // Takes up a kept lesson whole: as Load(), then the record of its runs,
  // the next run numbered after them. Throws as Load() does, changing
  // nothing.
  void TakeUp(const KeptLesson& kept);
  // A lesson of its own on the same templates, taken up at `state`: for
  // runs that must leave this one as it is.
  std::unique_ptr<Lesson> Apart(const LessonState& state) const;

 private:
  class RunItems;
  class TemplateItems;
  class ExampleItems;
  // A pass made and being checked: its record so far, and how many of its
  // items (for examples: training ones, then test ones) are checked.
  struct PassCheck {
    PassRecord pass;
    int done = 0;
    int total = 0;
  };
  // The run under way: a training run or a template button's, for the
  // length of the command, or one paced or stepped through, between
  // commands. Its items are templates or examples, behind one cursor.
  struct ActiveRun {
    ActiveRun(RunCursor c, int n, bool isStepped, std::unique_ptr<RunItems> kind);
    ~ActiveRun();
    ActiveRun(ActiveRun&&) noexcept;
    ActiveRun& operator=(ActiveRun&&) noexcept;
    RunCursor cursor;
    int number = 0;
    bool stepped = false;
    std::unique_ptr<RunItems> items;
    // The item at the cursor: its input, and what training shows of it (its
    // corrections in this visit among them).
    int character = 0;
    std::optional<TrainingInput> input;
    GlyphRaster picture;
    TrainingViews views;
    PassRecord pass;                     // the pass under way
    std::vector<TrainingInput> visited;  // its templates' inputs, to check
    std::array<std::int32_t, kMaxOutputs> correctionsByCharacter{};
    std::optional<int> lastCorrected;        // the item
    std::optional<PassCheck> check;          // of the pass just made
    std::unique_ptr<WeightAverage> average;  // a run that averages
    Perceptron checkAveraged;                // the average a pass is checked by
    std::function<bool(const PassRecord&)> afterPass;
    bool stoppedAfterPass = false;
  };

  static void CheckUserTemplateName(const std::string& name);
  void RestartIfTemplatesSaved();
  void BeginRun(std::optional<int> templateIndex, bool stepped);
  void Open(RunCursor cursor, bool stepped, std::unique_ptr<RunItems> items,
            std::optional<int> templateIndex, bool averaged = false);
  void KeepAverage(const ActiveRun& run);
  bool BeginSteppedRun();
  void Arrive();
  bool Turn(StepView* step);
  StepView StepBefore() const;
  void CompleteVisit();
  bool Advance(int turns);
  int CheckSome(int most);
  void EndPass();
  void EndRun();
  void DropRun();
  bool BeginStepping();
  void SkipAnswered();
  template <typename Mark>
  bool StepWhile(Mark mark, int most);
  RunRecord& NewRun(std::optional<int> templateIndex);
  void ForgetRun(int number);
  void DropIfEmpty(int number);
  std::vector<GlyphRaster> TemplatePictures();
  void JoinUserTemplate(const std::string& name);
  void Restart();
  void Tell(LessonChange change);

  TemplateStore& store_;
  std::optional<std::uint64_t> seed_;
  WeightRandom random_;
  Perceptron network_;
  Perceptron atLastRestart_;
  std::vector<std::string> names_;  // 10 of them, index - 1
  std::string userTemplateName_;
  bool newTemplateSaved_ = false;
  bool changedTemplateSaved_ = false;
  bool hasTrained_ = false;
  std::optional<TrainedTemplate> lastTraining_;
  std::optional<Recognition> lastRecognition_;
  std::optional<Perceptron> recognisedWith_;
  std::vector<RunRecord> runs_;
  int runsMade_ = 0;
  std::optional<ActiveRun> run_;
  std::optional<StepView> lastStep_;
  bool nothingToCorrect_ = false;
  ExampleSet trainingExamples_;
  ExampleSet testExamples_;
  Observer observer_;
  std::unique_ptr<ExampleCourse> course_;
};

}  // namespace ocr
