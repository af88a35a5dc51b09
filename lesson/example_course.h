#pragma once

// The examples course from the sources chosen to the figures: the folders
// read, the noisy copies made, a share kept apart (or a test folder read),
// the sets handed to the lesson, the run, and the figures counted on the
// network as the run left it. One course for the window and the companion:
// the same sources and defaults give the same examples, run and figures in
// both. It goes a few items at a call, so a window stays alive meanwhile;
// the lesson owns it, and its results are part of the lesson's state.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/examples.h"
#include "lesson/comparison.h"
#include "lesson/example_figures.h"
#include "lesson/example_sources.h"
#include "lesson/lesson.h"

namespace ocr {

// What a course is made of. The defaults are both front ends' defaults.
struct CourseSettings {
  std::vector<std::string> folders;      // drawings sorted into folders by character
  std::string userExamples;              // the user's own examples, read when the folder exists
  std::vector<std::string> testFolders;  // to test with; none: a share is kept apart
  int copies = 20;                       // noisy copies of each template
  int flippedPercent = 10;               // of their pixels
  double testShare = 0.25;               // of each character's examples, without test folders
  std::uint64_t seed = 1;                // the copies, the share and the passes' orders
  int passes = kDefaultExamplePasses;
  bool fresh = false;     // from weights drawn afresh
  bool stepped = false;   // the run stepped through: no figures are counted
  bool averaged = false;  // recognise with the average of the run's weights
  // Instead of the run: the same run under every preparation, with and
  // without averaging, side by side; the lesson's network stays as it is.
  bool compare = false;
};

// What was noticed of an example file: left out (and why), or taken after
// being brought to the field.
struct CourseNote {
  std::string path;  // full
  std::string reason;
  bool leftOut = true;
};

// A test example the network answers wrongly.
struct WrongExample {
  int index = 0;  // in the test set
  int meant = 0;
  std::optional<int> recognised;  // none: no output fires
};

class ExampleCourse {
 public:
  enum class Phase {
    Idle,       // nothing begun, or over: see Outcome()
    Reading,    // the folders' drawings are being read
    Making,     // the noisy copies are being made
    Starting,   // the sets go to the lesson and the run begins
    Training,   // the lesson's run
    Counting,   // the figures, on the network the run left
    Comparing,  // the runs of a comparison, row after row
  };
  enum class Outcome {
    None,              // no course yet, or one under way
    NoExample,         // there was no example at all
    NoTraining,        // every example was kept apart: none to train on
    StoppedEarly,      // stopped before the run began: nothing was trained
    Stepping,          // the run was handed over to be stepped through
    NothingToCorrect,  // the stepped run had nothing to correct
    Counted,           // the figures are there
    Compared,          // the comparison's rows are there
  };

  explicit ExampleCourse(Lesson& lesson) : lesson_(lesson) {}

  // Everything goes by Advance(), the folders' reading too. A template that
  // cannot be read (when copies are asked for) throws TemplateFileError and
  // begins nothing.
  void Begin(const CourseSettings& settings);
  // Up to `items` more copies made, examples trained on or checked, or
  // figures counted; a drawing read counts as kReadCost items. A change of
  // phase takes a call of its own. False once the course is over. Throws as
  // the lesson's run does.
  bool Advance(int items);
  // Reading a drawing from its file costs about as much as this many turns
  // of the rule or copies made.
  static constexpr int kReadCost = 4;
  // Before the run: nothing is trained. In the run: it ends after the pass
  // under way, and the figures are counted.
  void Stop();
  // The run ended, as it finished or as something else ended it: the
  // figures are those of the network as it is now.
  void RunEnded();

  Phase CurrentPhase() const { return phase_; }
  Outcome Result() const { return outcome_; }
  const CourseSettings& Settings() const { return settings_; }
  const std::vector<CourseNote>& Notes() const { return notes_; }
  // While the folders are read: the drawings read so far.
  int DrawingsRead() const { return drawingsRead_; }
  // While the copies are made.
  int CopiesMade() const;
  int CopiesToMake() const;
  // While the figures are counted: training examples first, then test ones.
  int Counted() const { return counted_; }
  int ToCount() const;

  // Once counted: the sets' sizes, the run's passes and the figures.
  int TrainingCount() const { return lesson_.TrainingExamples().Size(); }
  int TestCount() const { return test_.Size(); }
  const ExampleFigures& TrainingFigures() const { return training_; }
  // None without a test set.
  const std::optional<ExampleFigures>& TestFigures() const { return testFigures_; }
  const std::vector<PassRecord>& Passes() const { return passes_; }
  bool Interrupted() const { return interrupted_; }
  // The test examples answered wrongly, in the set's order, and their
  // pictures.
  int WrongCount() const;
  WrongExample Wrong(int n) const;
  GlyphRaster TestPicture(int index) const { return test_.Picture(index); }
  // The file a test example was read from; empty for a noisy copy.
  const std::string& TestOrigin(int index) const { return test_.Origin(index); }

  // While comparing and once compared (until the next course begins).
  const Comparison* Compared() const { return comparison_.get(); }
  // Row `row` of the comparison becomes the lesson's network, its figures
  // the course's. Ends any run.
  void UseComparedRow(int row);

 private:
  // A folder to read, and where its drawings go.
  struct Source {
    std::string folder;
    bool test = false;
    bool mustExist = true;
  };
  void ReadSome(int items);
  void Gathered(ExampleFolderReader& reader, bool test);
  void Start();
  void Count(int items);

  Lesson& lesson_;
  CourseSettings settings_;
  Phase phase_ = Phase::Idle;
  Outcome outcome_ = Outcome::None;
  std::vector<CourseNote> notes_;
  std::vector<Source> sources_;
  std::size_t nextSource_ = 0;
  std::optional<ExampleFolderReader> reader_;
  int drawingsRead_ = 0;
  ExampleSet read_;
  ExampleSet readTest_;
  std::optional<NoisyCopyMaker> maker_;
  // The network and test set the figures are for, as the run left them.
  Perceptron network_;
  ExampleSet test_;
  ExampleFigures training_;
  std::optional<ExampleFigures> testFigures_;
  std::vector<PassRecord> passes_;
  bool interrupted_ = false;
  int counted_ = 0;
  std::unique_ptr<Comparison> comparison_;
};

}  // namespace ocr
