#include "companion/companion.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "companion/csv_report.h"
#include "companion/example_report.h"
#include "companion/grading.h"
#include "companion/json_report.h"
#include "companion/text_report.h"
#include "lesson/example_course.h"
#include "lesson/lesson.h"
#include "lesson/lesson_texts.h"
#include "lesson/state_file.h"
#include "lesson/valid_utf8.h"
#include "templates/bmp_file.h"
#include "templates/file_io.h"
#include "templates/picture_reader.h"

namespace ocr::companion {
namespace {

constexpr const char* kProgram = "glyph-perceptron-cli";

// What befell a file, said on standard error: "program: path: what".
void SayOfFile(std::ostream& err, const std::string& path, const std::string& what) {
  err << kProgram << ": " << PrintableText(path) << ": " << PrintableText(what) << '\n';
}

class Reporter {
 public:
  explicit Reporter(std::ostream& err) : err_(err) {}
  FileFailure operator()(const TemplateFileError& error) {
    SayOfFile(err_, error.FullPath(), error.Reason());
    return FileFailure{error.FullPath(), error.Reason()};
  }

 private:
  std::ostream& err_;
};

// The user's choices in the order a user makes them (the rate from the
// list, then a new template), then one training run, unless the examples'
// run starts from fresh weights and so needs none (nor the templates).
void TrainLesson(Lesson& lesson, const Options& options, Grading& grading, Reporter& report) {
  if (options.presetPosition != 0) lesson.SelectPreset(options.presetPosition);
  if (options.input) lesson.SetPreparation(*options.input);
  if (options.userTemplate) lesson.UseExistingTemplate(*options.userTemplate);
  if (options.fresh) return;
  try {
    lesson.TrainingRun();
  } catch (const TemplateFileError& error) {
    grading.trainingFailure = report(error);
  }
}

void LoadLesson(Lesson& lesson, const std::string& file, Grading& grading, Reporter& report) {
  try {
    const LessonState state = ReadStateFile(file);
    lesson.Load(state);
    grading.seed = state.seed;
  } catch (const TemplateFileError& error) {
    grading.trainingFailure = report(error);
    grading.seed.reset();
  }
}

// Writes the lesson to --dump-state's file, only when its training or
// loading completed: a network nobody trained would replace a good one and
// then be graded as if it were.
void DumpState(const Lesson& lesson, const Options& options, bool completed, Reporter& report,
               std::ostream& err, int& status) {
  const std::string& file = *options.dumpState;
  if (!completed) {
    SayOfFile(err, FullPathOf(file),
              std::string("состояние не записано: ") +
                  (options.loadState ? "состояние не загружено" : "обучение не завершено"));
    return;
  }
  // What killed writers of this program left in the folder goes first,
  // whatever file they wrote; nothing of any other program.
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  RemoveDeadWritersFiles(folder.empty() ? "." : folder.string());
  try {
    WriteStateFile(lesson.State(), file);
  } catch (const TemplateFileError& error) {
    report(error);
    status = kExitFileFailed;
  }
}

// A name that is no template's, said with the names there are.
std::string NotANameText(const Lesson& lesson, const std::string& name) {
  std::string text = "«" + PrintableText(name) + "» — не название эталона";
  if (const auto other = NameInOtherCase(lesson, name)) {
    text += CaseMattersText(PrintableText(*other));
  }
  return text + "; названия: " + PrintableText(TemplateNamesText(lesson));
}

// The folders of the drawings that name no template, told once each: their
// drawings are recognised but left out of the grades. Told when the run
// grades by folders (some folder names a template), or when a folder's name
// is a template's in another case; a plain folder of pictures is not.
void TellUngradedFolders(const Lesson& lesson, const std::vector<std::string>& drawings,
                         std::ostream& err) {
  bool byFolders = false;
  std::vector<std::string> others;
  std::unordered_set<std::string> seen;
  for (const auto& file : drawings) {
    std::string folder = FolderOf(file);
    if (!seen.insert(folder).second) continue;
    if (TemplateNamed(lesson, folder)) {
      byFolders = true;
    } else {
      others.push_back(std::move(folder));
    }
  }
  for (const auto& folder : others) {
    if (!byFolders && !NameInOtherCase(lesson, folder)) continue;
    err << kProgram << ": папка " << NotANameText(lesson, folder)
        << "; рисунки из неё не оценены\n";
  }
}

// Each drawing is reported as soon as it is graded and then forgotten.
void Grade(Lesson& lesson, const std::vector<std::string>& drawings, std::optional<int> meant,
           Grading& grading, Report& out, Reporter& report, std::ostream& err, int& status) {
  for (const auto& file : drawings) {
    GradedDrawing result{file, std::nullopt, {}, std::nullopt, {}, std::nullopt};
    result.meant = meant ? meant : MeantByFolder(lesson, file);
    try {
      // Read as the window reads it; brought to the field, and said: never cropped.
      const DrawingFromFile drawing = ReadDrawingFile(file);
      if (drawing.brought) SayOfFile(err, file, ScaledToFieldText(drawing.width, drawing.height));
      result.recognition = lesson.Recognize(drawing.field);
      if (result.recognition.winner)
        result.winnerName = lesson.TemplateName(*result.recognition.winner);
      result.lines = lesson.RecognitionLines();
    } catch (const TemplateFileError& error) {
      result.failure = report(error);
      status = kExitFileFailed;
    }
    grading.grades.Add(result);
    out.Drawing(grading, result);
  }
}

std::unique_ptr<Report> ReportFor(const Options& options, std::ostream& out) {
  if (options.json) return JsonReport(out);
  if (options.csv) return CsvReport(out);
  return TextReport(out);
}

// The course as the options give it, the course's defaults for the rest.
CourseSettings CourseOf(const Options& options) {
  CourseSettings course;
  course.folders = options.trainOn;
  course.testFolders = options.testOn;
  course.copies = options.noisyCopies.value_or(options.trainOn.empty() ? 0 : course.copies);
  course.flippedPercent = static_cast<int>(std::lround(options.flipShare * 100));
  course.testShare = options.testShare.value_or(course.testShare);
  if (options.seed) course.seed = *options.seed;
  course.passes = options.passes;
  course.fresh = options.fresh;
  course.averaged = options.averaged;
  course.compare = options.compare;
  return course;
}

// Learning from examples after the training or loading: the lesson's course
// run to its end, then its passes and figures printed in the form asked for.
int RunExamples(Lesson& lesson, const Options& options, std::uint64_t seed,
                std::optional<FileFailure> trainingError, std::ostream& out, std::ostream& err) {
  ExampleOutcome outcome{lesson,
                         seed,
                         options.fresh       ? ExampleStart::Fresh
                         : options.loadState ? ExampleStart::Loaded
                                             : ExampleStart::Templates,
                         std::move(trainingError),
                         {},
                         0,
                         0,
                         {},
                         std::nullopt,
                         std::nullopt,
                         options.averaged,
                         {}};
  int status = kExitOk;
  const auto print = [&] {
    if (options.json) {
      PrintExamplesJson(outcome, out);
    } else if (options.csv) {
      PrintExamplesCsv(outcome, out);
    } else {
      PrintExamplesText(outcome, out);
    }
  };
  // Nothing to train on: said, the run's outcome saying why.
  const auto untrained = [&](FileFailure failure) {
    if (failure.path.empty()) {
      err << kProgram << ": " << failure.reason << '\n';
    } else {
      SayOfFile(err, failure.path, failure.reason);
    }
    outcome.trainingError = std::move(failure);
    print();
    return kExitNotTrained;
  };
  if (outcome.trainingError) {
    err << kProgram << ": "
        << (options.loadState ? "состояние не загружено" : "обучение не завершено")
        << ", обучение на примерах не начато\n";
    print();
    return kExitNotTrained;
  }
  ExampleCourse& course = lesson.Course();
  try {
    course.Begin(CourseOf(options));
  } catch (const TemplateFileError& error) {
    return untrained(FileFailure{error.FullPath(), error.Reason()});
  }
  // What the folders left out is said once they are read, before the run.
  std::size_t said = 0;
  const auto sayNotes = [&] {
    for (; said < course.Notes().size(); ++said) {
      const CourseNote& note = course.Notes()[said];
      SayOfFile(err, note.path, note.leftOut ? note.reason + "; не взят" : note.reason);
      if (!note.leftOut) continue;
      outcome.problems.push_back(FileFailure{note.path, note.reason});
      status = kExitFileFailed;
    }
  };
  for (bool more = true; more;) {
    try {
      more = course.Advance(std::numeric_limits<int>::max());
    } catch (const TrainingStoppedError& error) {
      // The passes made are counted all the same.
      err << kProgram << ": " << error.what() << '\n';
      status = kExitNotTrained;
    }
    sayNotes();
  }
  const auto result = course.Result();
  if (result == ExampleCourse::Outcome::NoExample || result == ExampleCourse::Outcome::NoTraining) {
    return untrained(FileFailure{"", "нет ни одного примера для обучения"});
  }
  outcome.trainingCount = course.TrainingCount();
  outcome.testCount = lesson.TestExamples().Size();
  if (course.Compared() != nullptr) {
    outcome.compared = course.Compared()->Rows();
    print();
    return status;
  }
  outcome.passes = course.Passes();
  outcome.training = course.TrainingFigures();
  outcome.test = course.TestFigures();
  print();
  return status;
}

}  // namespace

int Run(const Options& options, std::ostream& out, std::ostream& err) {
  if (options.help) {
    out << HelpText();
    return kExitOk;
  }
  if (options.version) {
    out << VersionText();
    return kExitOk;
  }
  Reporter report(err);
  TemplateFolder folder(options.directory.value_or("."));
  const std::uint64_t seed = options.seed.value_or(WeightRandom::ClockSeed());
  Lesson lesson(seed, folder);
  Grading grading{lesson, seed, std::nullopt, 0, {}, std::nullopt};
  int status = kExitOk;
  if (options.loadState) {
    LoadLesson(lesson, *options.loadState, grading, report);
  } else {
    TrainLesson(lesson, options, grading, report);
  }
  if (options.LearnsFromExamples()) {
    status = RunExamples(lesson, options, seed, grading.trainingFailure, out, err);
    if (options.dumpState) {
      DumpState(lesson, options, status != kExitNotTrained, report, err, status);
    }
    return status;
  }
  if (options.dumpState) {
    DumpState(lesson, options, !grading.trainingFailure, report, err, status);
  }
  std::optional<int> meant;
  if (grading.trainingFailure) {
    // An untrained network would grade by chance: no grade at all instead.
    err << kProgram << ": "
        << (options.loadState ? "состояние не загружено" : "обучение не завершено")
        << ", рисунки не оценены\n";
    status = kExitNotTrained;
  } else {
    grading.drawingCount = options.drawings.size();
    if (options.meant) {
      meant = TemplateNamed(lesson, *options.meant);
      if (!meant) {
        // Not guessed: a near name (l for L) would grade every drawing wrong.
        err << kProgram << ": --meant: " << NotANameText(lesson, *options.meant) << '\n';
        return kExitUsage;
      }
    }
  }
  if (!grading.trainingFailure && !meant) TellUngradedFolders(lesson, options.drawings, err);
  grading.grades = Grades(lesson.TemplateCount());
  // A run that could not train or load prints nothing but its reasons; the
  // JSON object alone still comes, its trainingError saying why, for the
  // scripts that read it.
  std::ostringstream nowhere;
  const auto printed = ReportFor(options, grading.trainingFailure && !options.json ? nowhere : out);
  printed->Begin(grading);
  if (!grading.trainingFailure) {
    Grade(lesson, options.drawings, meant, grading, *printed, report, err, status);
  }
  if (options.noise && !grading.trainingFailure) {
    const std::uint64_t noiseSeed = options.seed.value_or(seed);
    try {
      grading.noise = lesson.NoiseTest(noiseSeed, kNoiseSamples, options.noiseLevels);
    } catch (const TemplateFileError& error) {
      report(error);
      status = kExitFileFailed;
    }
  }
  printed->End(grading);
  return status;
}

}  // namespace ocr::companion
