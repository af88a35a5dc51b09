// Learning from examples with the companion: its options, the run against
// the lesson's own, folders with what they leave out, and the three forms
// of its report.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../engine/reference_rule.h"
#include "../support/example_helpers.h"
#include "../support/scratch_files.h"
#include "companion/companion.h"
#include "companion/text_report.h"
#include "lesson/example_sources.h"
#include "lesson/lesson.h"
#include "lesson/lesson_texts.h"
#include "lesson/noise_test.h"
#include "lesson/state_file.h"
#include "run_with.h"
#include "templates/bmp_file.h"
#include "templates/picture_reader.h"
#include "templates/template_files.h"

namespace ocr::companion {
namespace {

using nlohmann::json;
using reference::BitIdentical;
using testing_support::TempDir;

// GLYPH_TEMPLATE_DIR is a macro the build has to define as a string literal. Held as a
// std::string, the path can stand in argument lists and be joined with + further down.
const std::string kTemplates = GLYPH_TEMPLATE_DIR;

using runs::Outcome;
using runs::RunWith;

// Takes both spellings of a value, apart and after an equals sign. A repeated --train-on adds to
// the list in the order given, so "a" then "b" must come out as {"a", "b"} and not as the last one
// alone.
TEST(CompanionExampleArguments, AreParsed) {
  const Options o =
      ParseArguments({"--train-on", "a", "--train-on=b", "--test-share", "0.25", "--passes", "12",
                      "--noisy-copies", "4", "--flip-share", "0.05", "--fresh"});
  EXPECT_EQ(o.trainOn, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(o.testShare, 0.25);
  EXPECT_EQ(o.passes, 12);
  EXPECT_EQ(o.noisyCopies, 4);
  EXPECT_EQ(o.flipShare, 0.05);
  EXPECT_TRUE(o.fresh);
  EXPECT_TRUE(o.LearnsFromExamples());
  // --test-on needs a command line of its own here: beside the --test-share used above, the parser
  // would refuse it.
  EXPECT_EQ(ParseArguments({"--train-on", "a", "--test-on", "t"}).testOn,
            std::vector<std::string>{"t"});
  EXPECT_FALSE(ParseArguments({}).LearnsFromExamples());
}

TEST(CompanionExampleArguments, AreRefusedWithAReason) {
  // Each line breaks one rule, and the expected text shows which check answers. With
  // --noisy-copies 2 the run already counts as learning, so --compare with --averaged gets past
  // the "needed only" refusal and meets its own. The limits differ as well: a test share may reach
  // 1, a flip share only 0.5, so 0.6 is out of range for the second alone.
  const std::pair<std::vector<std::string>, std::string> wrong[] = {
      {{"--train-on", "a", "--test-share", "1.5"}, "--test-share: нужно число от 0 до 1"},
      {{"--train-on", "a", "--test-share", "x"}, "--test-share: нужно число от 0 до 1"},
      {{"--noisy-copies", "3", "--flip-share", "0.6"}, "--flip-share: нужно число от 0 до 0.5"},
      {{"--train-on", "a", "--passes", "0"}, "--passes: нужно целое число от 1 до 10000"},
      {{"--noisy-copies", "-1"}, "--noisy-copies: нужно целое число от 0 до 10000"},
      {{"--train-on", "a", "x.bmp"}, "обучение на примерах не сочетается"},
      {{"--train-on", "a", "--noise"}, "обучение на примерах не сочетается"},
      {{"--test-on", "t"}, "--test-on, --test-share, --averaged, --compare и --fresh нужны только"},
      {{"--fresh"}, "--test-on, --test-share, --averaged, --compare и --fresh нужны только"},
      {{"--averaged"}, "--test-on, --test-share, --averaged, --compare и --fresh нужны только"},
      {{"--noisy-copies", "2", "--compare", "--averaged"}, "--compare не сочетается с --averaged"},
      {{"--input", "centre"}, "--input: нужно first, none, frame или mass, а не «centre»"},
      {{"--load-state", "s.json", "--input", "frame"}, "--load-state не сочетается с"},
      {{"--train-on", "a", "--test-on", "t", "--test-share", "0.5"},
       "--test-on не сочетается с --test-share"},
  };
  for (const auto& [arguments, message] : wrong) {
    try {
      ParseArguments(arguments);
      ADD_FAILURE() << arguments[0] << " " << arguments[1] << " accepted";
    } catch (const std::invalid_argument& error) {
      // rfind(message, 0) looks at position 0 only, so this is a test for a prefix: 0 when the
      // reason starts with the text, npos otherwise. What the message adds behind it, such as a
      // list of names, may change freely.
      EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
    }
  }
}

// The companion's run is the lesson's: the same examples, seed and passes
// give the window's network bit for bit and its record of passes.
TEST(CompanionExamples, TrainAsTheLessonDoes) {
  TempDir dir;
  // The share of flipped pixels is a fraction here and a percentage in the lesson: 0.1 on this
  // line is the 10 given to NoisyTemplateCopies below. The two have to be changed together.
  const auto run = RunWith({"--seed", "5", "--dir", kTemplates, "--noisy-copies", "3",
                            "--flip-share", "0.1", "--test-share", "0.34", "--passes", "4",
                            "--dump-state", dir.File("s.json"), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);

  TemplateFolder folder(kTemplates);
  Lesson lesson(5, folder);
  // The run on the templates comes first, because the example run below has fresh = false and goes
  // on from the weights it finds. Without it the networks would start apart, and the report's
  // start, "templates", would not describe this lesson.
  lesson.TrainingRun();
  // The one seed, 5, serves the first weights, the noise, the split and the order of the examples.
  // A different value in one of these places is enough to lose the equality bit for bit.
  auto [training, test] = KeepApart(NoisyTemplateCopies(lesson, 3, 10, 5), 0.34, 5);
  lesson.SetExamples(std::move(training), std::move(test));
  lesson.ExampleRun({.passes = 4, .fresh = false, .orderSeed = 5});

  EXPECT_TRUE(BitIdentical(ReadStateFile(dir.File("s.json")).afterTraining, lesson.Network()));
  const auto& passes = lesson.Runs().back().passes;
  // The sizes are asserted before the loop, which indexes the report by the lesson's count of
  // passes.
  ASSERT_EQ(report["passes"].size(), passes.size());
  for (std::size_t i = 0; i < passes.size(); ++i) {
    EXPECT_EQ(report["passes"][i]["corrections"], passes[i].Corrections());
    EXPECT_EQ(report["passes"][i]["trainingWrong"], passes[i].stillWrong);
    EXPECT_EQ(report["passes"][i]["testWrong"], passes[i].testWrong);
  }
  // Nine templates with 3 copies each make 27 examples. A share of 0.34 keeps one of each three
  // apart (0.34 × 3 = 1.02), which gives 9 to test on and 18 to train on, with all nine characters
  // in the test part.
  EXPECT_EQ(report["examples"]["training"], 18);
  EXPECT_EQ(report["examples"]["test"], 9);
  EXPECT_EQ(report["start"], "templates");
  EXPECT_EQ(report["seed"], 5);
  EXPECT_EQ(report["training"]["count"], 18);
  EXPECT_EQ(report["test"]["count"], 9);
  EXPECT_EQ(report["test"]["characters"].size(), 9u);
  EXPECT_TRUE(report["problems"].empty());
}

// A preparation and averaged weights are the lesson's, in the run, in the
// report and in the network kept; a network kept so grades drawings, loaded
// back, as the lesson that made it recognises them.
TEST(CompanionExamples, PrepareAndAverageAsTheLessonDoes) {
  TempDir dir;
  const auto run = RunWith({"--seed", "7", "--dir", kTemplates, "--input", "frame", "--averaged",
                            "--noisy-copies", "3", "--flip-share", "0.1", "--test-share", "0.34",
                            "--passes", "3", "--dump-state", dir.File("s.json"), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);

  TemplateFolder folder(kTemplates);
  Lesson lesson(7, folder);
  // The preparation is chosen before the first training, so that the template run already works
  // with it, as the companion's does with --input. Set after TrainingRun, it would leave the start
  // weights trained on differently prepared drawings.
  lesson.SetPreparation(Preparation::Frame);
  lesson.TrainingRun();
  auto [training, test] = KeepApart(NoisyTemplateCopies(lesson, 3, 10, 7), 0.34, 7);
  lesson.SetExamples(std::move(training), std::move(test));
  lesson.ExampleRun({.passes = 3, .fresh = false, .orderSeed = 7, .averaged = true});
  // Guards the comparison itself: if the lesson's own network were not averaged, two plain
  // networks could agree below and nothing would be shown about averaging.
  ASSERT_TRUE(lesson.Network().Averaged);

  const LessonState kept = ReadStateFile(dir.File("s.json"));
  EXPECT_TRUE(BitIdentical(kept.afterTraining, lesson.Network()));
  EXPECT_EQ(kept.afterTraining.Input, Preparation::Frame);
  EXPECT_TRUE(kept.afterTraining.Averaged);
  EXPECT_EQ(report["input"], "frame");
  EXPECT_EQ(report["averaged"], true);
  const auto& passes = lesson.Runs().back().passes;
  ASSERT_EQ(report["passes"].size(), passes.size());
  for (std::size_t i = 0; i < passes.size(); ++i) {
    EXPECT_EQ(report["passes"][i]["averagedTrainingWrong"], passes[i].averagedStillWrong);
    EXPECT_EQ(report["passes"][i]["averagedTestWrong"], passes[i].averagedTestWrong);
  }

  // Drawings of every template, off-centre, graded by the kept network.
  std::vector<std::string> drawings;
  // Templates count from 1, while the JSON arrays below count from 0, hence the k - 1 when the net
  // inputs are compared.
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    GlyphRaster moved(kRasterSize, kRasterSize);
    const GlyphRaster picture = lesson.TemplatePicture(k);
    // Moves the picture 3 cells right and 2 down. The bounds keep the target inside the field: on
    // a field 30 wide x ends at 26 and lands on 29. What would fall over the right and lower edges
    // is dropped.
    for (int y = 0; y + 2 < kRasterSize; ++y) {
      for (int x = 0; x + 3 < kRasterSize; ++x) moved.SetPixel(x + 3, y + 2, picture.Pixel(x, y));
    }
    const std::string name = dir.File(std::to_string(k) + ".bmp");
    SavePictureFile(moved, name);
    drawings.push_back(name);
  }
  // No --input is given, and none could be beside --load-state. The frame preparation has to come
  // out of the state file, or the moved drawings would be graded in another way than the lesson
  // sees them.
  std::vector<std::string> arguments = {"--load-state", dir.File("s.json"), "--json"};
  arguments.insert(arguments.end(), drawings.begin(), drawings.end());
  const auto graded = RunWith(arguments);
  ASSERT_EQ(graded.status, 0) << graded.err;
  const json grades = json::parse(graded.out);
  ASSERT_EQ(grades["drawings"].size(), drawings.size());
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    // Both sides read the same file from disk, so a difference can only come from the network or
    // its preparation. The reference is used within this round alone, before the next drawing is
    // recognised.
    const Recognition& seen = lesson.Recognize(ReadDrawingFile(drawings[i]).field);
    const json& d = grades["drawings"][i];
    // The winner is optional: when no output wins, the report has null. Both branches are wrapped
    // in json to give the conditional one type.
    EXPECT_EQ(d["winnerIndex"], seen.winner ? json(*seen.winner) : json(nullptr)) << d.dump();
    for (int k = 1; k <= lesson.TemplateCount(); ++k) {
      EXPECT_EQ(d["netInputs"][static_cast<std::size_t>(k - 1)].get<double>(),
                seen.DrawnNetInput[k])
          << drawings[i] << " output " << k;
    }
  }
}

// --compare prints the lesson's comparison, as text, JSON and CSV alike:
// the rows the window's course makes of the same examples.
TEST(CompanionExamples, CompareAsTheLessonsCourseDoes) {
  const std::vector<std::string> common = {"--seed",         "3", "--dir",        kTemplates,
                                           "--noisy-copies", "4", "--flip-share", "0.15",
                                           "--passes",       "3", "--compare"};
  // Takes its argument by value, so the common options are put in front of a copy, and the three
  // runs differ in nothing but the format.
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), common.begin(), common.end());
    return RunWith(more);
  };
  const auto text = with({});
  const auto asJson = with({"--json"});
  const auto csv = with({"--csv"});
  for (const auto* run : {&text, &asJson, &csv}) ASSERT_EQ(run->status, 0) << run->err;

  TemplateFolder folder(kTemplates);
  Lesson lesson(3, folder);
  lesson.TrainingRun();
  // The settings repeat the options above, with --flip-share 0.15 as 15 percent. No test share is
  // given on either side, so the defaults of the companion and of the course have to agree too.
  CourseSettings settings;
  settings.copies = 4;
  settings.flippedPercent = 15;
  settings.passes = 3;
  settings.seed = 3;
  settings.compare = true;
  lesson.Course().Begin(settings);
  // The course works in steps; Advance returns true while there is more to do, so the empty loop
  // runs it to its end. Compared() is read only after that.
  while (lesson.Course().Advance(1000)) {
  }
  ASSERT_NE(lesson.Course().Compared(), nullptr);
  const auto& rows = lesson.Course().Compared()->Rows();
  // Eight rows fit the four values --input takes (first, none, frame, mass), each without and with
  // averaging.
  ASSERT_EQ(rows.size(), 8u);

  const json report = json::parse(asJson.out);
  ASSERT_EQ(report["comparison"].size(), rows.size());
  EXPECT_TRUE(report["passes"].empty());
  std::istringstream lines(text.out);
  std::string line;
  std::getline(lines, line);
  // Four copies of nine templates are 36 examples; a quarter of them, 9, is kept apart and 27
  // remain.
  EXPECT_EQ(line.rfind("Сравнение подготовок рисунка: 27 для обучения, 9 для проверки", 0), 0u)
      << line;
  std::getline(lines, line);
  EXPECT_EQ(line, Tabbed(ComparisonHeader()));
  std::istringstream csvLines(csv.out);
  std::getline(csvLines, line);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const json& row = report["comparison"][r];
    EXPECT_EQ(row["input"], PreparationKey(rows[r].preparation));
    EXPECT_EQ(row["averaged"], rows[r].averaged);
    EXPECT_EQ(row["passes"], rows[r].passes);
    EXPECT_EQ(row["training"]["right"], rows[r].training.right);
    EXPECT_EQ(row["test"]["right"], rows[r].test->right);
    EXPECT_EQ(row["test"]["rightByLargest"], rows[r].test->rightByLargest);
    // The text and the CSV say the same row, all but its time.
    std::vector<std::string> cells = ComparisonCells(rows[r]);
    // The last cell is the time a row took, which differs from run to run. The tab added to the
    // prefix below closes the last compared cell, so that a 3 there cannot pass for a 35.
    cells.pop_back();
    std::getline(lines, line);
    EXPECT_EQ(line.rfind(Tabbed(cells) + "\t", 0), 0u) << line;
    std::getline(csvLines, line);
    EXPECT_EQ(line.rfind(PreparationText(rows[r].preparation), 0), 0u) << line;
  }
}

// Folders give their drawings; what they leave out is said on standard
// error with its path, and the run still trains on the rest (exit 1).
TEST(CompanionExamples, TrainOnFoldersAndSayWhatIsLeftOut) {
  TempDir dir;
  TemplateFolder folder(kTemplates);
  Lesson lesson(1, folder);
  // Makes the folders on the way first, then saves a noisy copy of template k. The sample number
  // sets the copies of one template apart.
  const auto put = [&](const std::string& name, int k, int sample) {
    std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
    SavePictureFile(NoisyCopy(lesson.TemplatePicture(k), 9, k, 5, sample), dir.File(name));
  };
  for (int sample = 0; sample < 3; ++sample) {
    put("train/L/" + std::to_string(sample) + ".bmp", 4, sample);
    put("train/Plus/" + std::to_string(sample) + ".bmp", 8, sample);
    // Samples 10 to 12 are used for the test folder, so its drawings are asked for under other
    // numbers than the training ones, 0 to 2.
    put("test/L/" + std::to_string(sample) + ".bmp", 4, sample + 10);
  }
  // Differs from the folder Plus by case alone, so this needs a file system that tells the two
  // apart. Its drawing must not be counted: the report below says 6 for training, three L and
  // three Plus, not 7.
  put("train/plus/odd.bmp", 8, 20);
  // Begins with the two letters of a BMP file, with no bitmap behind them, so the reader has to
  // refuse it for its content.
  std::ofstream(dir.File("train/L/broken.bmp")) << "BM not a picture";
  // With --noisy-copies 0 the examples are those of the folders alone, which makes the counts 6
  // and 3 exact.
  const auto run = RunWith({"--seed", "2", "--dir", kTemplates, "--train-on", dir.File("train"),
                            "--test-on", dir.File("test"), "--passes", "5", "--noisy-copies", "0"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(dir.File("train/plus") + ": папка не названа по символу урока " +
                         "(регистр букв важен: «Plus»)"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(dir.File("train/L/broken.bmp") + ": "), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Обучение на примерах: 6 для обучения, 3 для проверки; скорость 0.2; "
                         "от весов после обучения по эталонам"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nПроверка: верно "), std::string::npos) << run.out;
}

// Templates are read only for what needs them: from fresh weights with no
// noisy copies, a class folder is learnt with no template file at all.
TEST(CompanionExamples, FromFreshWeightsWithoutCopiesNoTemplateIsRead) {
  TempDir dir;
  TemplateFolder folder(kTemplates);
  Lesson lesson(1, folder);
  // Two characters with four drawings each make 8 examples. The default quarter keeps one of each
  // four apart: 6 to train on and 2 to test, as the report must say.
  for (const int k : {1, 4}) {
    for (int sample = 0; sample < 4; ++sample) {
      const std::string name =
          dir.File("class/" + lesson.TemplateName(k) + "/" + std::to_string(sample) + ".bmp");
      std::filesystem::create_directories(std::filesystem::path(name).parent_path());
      SavePictureFile(NoisyCopy(lesson.TemplatePicture(k), 3, k, 5, sample), name);
    }
  }
  // The folder exists and is empty, so an attempt to read a template would fail and name a path
  // inside it. The last check looks for just such a path, with its slash.
  std::filesystem::create_directory(dir.File("no-templates"));
  const auto run = RunWith({"--seed", "2", "--dir", dir.File("no-templates"), "--train-on",
                            dir.File("class"), "--noisy-copies", "0", "--fresh", "--passes", "5"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("6 для обучения, 2 для проверки"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("от новых случайных весов"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("no-templates/"), std::string::npos) << run.err;
}

// A lesson whose ten characters are the digits 0 to 9 (renamed in the
// window, the tenth its own template) learns from folders named 0 to 9.
TEST(CompanionExamples, ATenDigitLessonLearnsFromFolders) {
  TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(kTemplates)) {
    std::filesystem::copy_file(entry.path(), dir.File(entry.path().filename().string()));
  }
  TemplateFolder folder(dir.Path().string());
  Lesson lesson(3, folder);
  // The tenth template is a copy of L, so outputs 4 and 10 are taught the same picture. That is
  // why the test looks at counts and names and never at how many drawings are recognised.
  std::filesystem::copy_file(dir.File("L.bmp"), dir.File("9.bmp"));
  lesson.UseExistingTemplate("9");
  lesson.TrainingRun();
  LessonState state = lesson.State();
  // Names go by position: the first belongs to output 1. The tenth stays "9", the name its
  // template file already has.
  state.names = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  WriteStateFile(state, dir.File("digits.json"));
  for (int digit = 0; digit <= 9; ++digit) {
    // Folder 0 gets copies of template 1, the O, and so on up to folder 9 with template 10: the
    // digit is always one less than the template's number.
    const GlyphRaster picture = lesson.TemplatePicture(digit + 1);
    for (int sample = 0; sample < 2; ++sample) {
      const std::string name =
          "drawings/" + std::to_string(digit) + "/" + std::to_string(sample) + ".bmp";
      std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
      SavePictureFile(NoisyCopy(picture, 4, digit + 1, 5, sample), dir.File(name));
    }
  }
  // --seed and --dir are refused beside --load-state alone, but are taken here, where examples are
  // learnt. With --test-share 0 all 10 × 2 = 20 drawings train.
  const auto run = RunWith({"--load-state", dir.File("digits.json"), "--dir", dir.Path().string(),
                            "--seed", "2", "--train-on", dir.File("drawings"), "--passes", "5",
                            "--noisy-copies", "0", "--test-share", "0", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  EXPECT_EQ(report["names"].size(), 10u);
  EXPECT_EQ(report["names"][9], "9");
  EXPECT_EQ(report["start"], "loaded");
  EXPECT_EQ(report["examples"]["training"], 20);
  EXPECT_EQ(report["training"]["characters"].size(), 10u);
  EXPECT_EQ(report["training"]["characters"][0]["name"], "0");
}

// No example to train on: nothing is trained, and the run says why (3).
TEST(CompanionExamples, WithNoExampleNothingIsTrained) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("empty"));
  // A folder that exists but holds nothing, unlike "nowhere" below, which does not exist. Both
  // must end with 3, and here neither a report nor a state file may be left behind.
  const auto run = RunWith({"--seed", "2", "--dir", kTemplates, "--train-on", dir.File("empty"),
                            "--noisy-copies", "0", "--dump-state", dir.File("s.json")});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("нет ни одного примера для обучения"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("s.json")));
  const auto missing = RunWith({"--seed", "2", "--dir", kTemplates, "--train-on",
                                dir.File("nowhere"), "--noisy-copies", "0", "--json"});
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find(dir.File("nowhere")), std::string::npos) << missing.err;
  // With --json a run that trained nothing still prints a document that parses, and the reason
  // stands in trainingError.
  EXPECT_FALSE(json::parse(missing.out)["trainingError"].is_null());
}

// From fresh weights, as the lesson draws them; the CSV's numbers are
// numbers, its rows the text's.
TEST(CompanionExamples, StartFreshAndWriteCsv) {
  const auto run = RunWith({"--seed", "4", "--dir", kTemplates, "--noisy-copies", "2", "--passes",
                            "3", "--test-share", "0", "--fresh", "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  // getline takes off the line feed only, so the carriage return of the CSV line ending is still
  // there and is part of the expected text.
  EXPECT_EQ(line, "проход,исправлений,неверно (обучение),неверно (проверка)\r");
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("1,", 0), 0u) << line;
  // Two copies of nine templates, with nothing kept apart, make 18 training examples in the total
  // row.
  EXPECT_NE(run.out.find("обучение,всего,18,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("набор,задуман \\ распознан,O,Q,S,L,5,4,3,+,&,нет\r\n"),
            std::string::npos);
  // The same run without --test-share. A quarter of two copies is half an example, and still one
  // of the two is kept apart, which gives 9 and 9.
  const auto text = RunWith(
      {"--seed", "4", "--dir", kTemplates, "--noisy-copies", "2", "--passes", "3", "--fresh"});
  EXPECT_NE(text.out.find("9 для обучения, 9 для проверки"), std::string::npos)
      << "a quarter of each character kept apart: " << text.out;
  EXPECT_NE(text.out.find("от новых случайных весов"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace ocr::companion
