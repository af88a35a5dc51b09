/*
 * Runs the companion's argument parser and its whole run in-process and checks status, output
 * text, error text and files. RunWith carries an argument list through ParseArguments and Run with
 * string streams in place of the console, and hands back what came out as an Outcome. Texts are
 * matched as fragments, or as a prefix where the beginning matters. The templates come from one
 * shared directory; a test that needs a different set copies it into a TempDir first, so the tests
 * do not depend on each other's order.
 */
#include "tools/companion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/scratch_files.h"
#include "engine/perceptron.h"
#include "templates/bmp_file.h"

namespace ocr::companion {
namespace {

using testing_support::TempDir;

// GLYPH_TEMPLATE_DIR has to be defined by the build as a string literal. Tests here only read from
// this directory.
const std::string kTemplates = GLYPH_TEMPLATE_DIR;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A refusal thrown by ParseArguments is not caught here, so only argument lists that parse yield
// an Outcome; the refusals are tested on ParseArguments directly.
Outcome RunWith(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = Run(ParseArguments(arguments), out, err);
  return {status, out.str(), err.str()};
}

std::string Template(const std::string& file) { return kTemplates + "/" + file; }

TEST(CompanionArguments, AreParsed) {
  // The lone "--" ends the options: "--b.bmp" after it is kept as a drawing although it starts
  // with dashes.
  const Options o = ParseArguments({"--seed", "42", "--rate", "0.7", "--dir", "d", "--json",
                                    "--dump-state", "s.json", "a.bmp", "--", "--b.bmp"});
  EXPECT_EQ(o.seed, 42u);
  // The rate is kept as a position in the list of presets, not as a number: 0.7 is position 1.
  EXPECT_EQ(o.presetPosition, 1);
  EXPECT_EQ(o.directory, "d");
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.dumpState, "s.json");
  EXPECT_EQ(o.drawings, (std::vector<std::string>{"a.bmp", "--b.bmp"}));
}

TEST(CompanionArguments, RefuseWhatTheyDoNotKnow) {
  // One refusal a row: a rate no preset has, a negative seed, a seed that is no number, a missing
  // value, an unknown option, an exponent, a name with a separator, and the name of an installed
  // template.
  const std::vector<std::vector<std::string>> wrong = {{"--rate", "0.5"},
                                                       {"--seed", "-1"},
                                                       {"--seed", "x"},
                                                       {"--seed"},
                                                       {"--frobnicate"},
                                                       {"--seed", "1e3"},
                                                       {"--user-template", "a/b"},
                                                       {"--user-template", "O"}};
  for (const auto& arguments : wrong) {
    // Only the option is printed on failure, so the rows that start with "--seed" look alike in
    // the log.
    EXPECT_THROW(ParseArguments(arguments), std::invalid_argument) << arguments[0];
  }
}

TEST(Companion, HelpExplainsEveryOption) {
  const auto help = RunWith({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--seed", "--rate", "--dir", "--user-template", "--dump-state", "--json"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

TEST(Companion, RecognisesEveryTemplateAfterARun) {
  const auto run =
      RunWith({"--seed", "3", "--dir", kTemplates, Template("O.bmp"), Template("Plus.bmp")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty());
  // Names and outputs are two tab-separated rows with matching columns. The match spans both rows
  // and the result line, so a second output firing beside O would fail it.
  EXPECT_NE(run.out.find(
                "O\tQ\tS\tL\t5\t4\t3\t+\t&\n1\t0\t0\t0\t0\t0\t0\t0\t0\nНарисованный символ: O\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Нарисованный символ: +\nКоличество итераций: "), std::string::npos);
  // rfind with position 0 can match only at the very start, which makes it a prefix test; 0 is the
  // one good result.
  EXPECT_EQ(run.out.rfind("Весовые коэффициенты персептрона:\nW1,0\tW2,0", 0), 0u);
}

TEST(Companion, TheSameSeedRepeatsTheRunAndAnotherDoesNot) {
  const std::vector<std::string> a = {"--seed", "11", "--dir", kTemplates, Template("S.bmp")};
  const auto first = RunWith(a);
  EXPECT_EQ(first.out, RunWith(a).out);
  // The printed biases come from seeded weights, so another seed shows in the text even where the
  // same character is recognised.
  EXPECT_NE(first.out, RunWith({"--seed", "12", "--dir", kTemplates, Template("S.bmp")}).out);
}

TEST(Companion, AnUnreadableDrawingIsReportedAndTheOthersStillRun) {
  TempDir dir;
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the run reads them.
  std::ofstream(dir.File("broken.bmp")) << "not a bitmap";
  const auto run = RunWith({"--seed", "1", "--dir", kTemplates, dir.File("missing.bmp"),
                            dir.File("broken.bmp"), Template("L.bmp")});
  // One bad drawing is enough for status 1, even though the last one is recognised.
  EXPECT_EQ(run.status, 1);
  // A file that cannot be opened is reported with the system's reason, one that opens but holds no
  // bitmap with the program's own.
  EXPECT_NE(run.err.find(dir.File("missing.bmp") + ": " + std::strerror(ENOENT)), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(dir.File("broken.bmp") + ": " + std::string(kInvalidBitmapReason)),
            std::string::npos);
  EXPECT_NE(run.out.find("Нарисованный символ: L"), std::string::npos);
}

TEST(Companion, AMissingTemplateEndsTheRunThere) {
  TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(kTemplates)) {
    if (entry.path().filename() != "Plus.bmp")
      std::filesystem::copy_file(entry.path(), dir.Path() / entry.path().filename());
  }
  const auto run = RunWith({"--seed", "1", "--dir", dir.Path().string(), "--json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(dir.File("Plus.bmp")), std::string::npos);
  // The JSON is still written when training fails and names the file that ended it; the match
  // stops after the path and leaves the reason open.
  EXPECT_NE(run.out.find("\"trainingError\":{\"path\":\"" + dir.File("Plus.bmp")),
            std::string::npos)
      << run.out;
}

TEST(Companion, NothingFiringGivesTheRecognitionErrorText) {
  // After a run every bias is negative, so a blank drawing fires nothing.
  const auto run = RunWith({"--seed", "2", "--json", "--dir", kTemplates, Template("Empty.bmp")});
  // A drawing that is not recognised is a result, not a failure, so the status stays 0.
  ASSERT_EQ(run.status, 0);
  // The JSON keeps the message as one string with an escaped carriage return inside; the plain
  // text below has a real line break in that place.
  EXPECT_NE(
      run.out.find(
          "\"winner\":null,\"lines\":[\"Ошибка распознавания!\\rПопробуйте нарисовать точнее!\"]"),
      std::string::npos)
      << run.out;
  const auto text = RunWith({"--seed", "2", "--dir", kTemplates, Template("Empty.bmp")});
  EXPECT_NE(text.out.find("\nОшибка распознавания!\nПопробуйте нарисовать точнее!\n"),
            std::string::npos);
}

TEST(Companion, JsonCarriesOutputsWinnerLinesAndBiases) {
  const auto run = RunWith({"--seed", "4", "--json", "--dir", kTemplates, Template("4.bmp")});
  ASSERT_EQ(run.status, 0);
  const auto& j = run.out;
  // 0.20000000000000001 is 0.2 written with 17 significant digits, enough to read the same double
  // back. Without --rate the run takes this rate with 3 passes.
  EXPECT_EQ(
      j.rfind("{\"seed\":4,\"learningRate\":0.20000000000000001,\"passCount\":3,\"outputCount\":9",
              0),
      0u)
      << j;
  // The outputs follow the order O Q S L 5 4 3 + &, so a recognised 4 puts its "1" in the sixth
  // place.
  EXPECT_NE(j.find("\"outputs\":[\"0\",\"0\",\"0\",\"0\",\"0\",\"1\",\"0\",\"0\",\"0\"]"),
            std::string::npos);
  EXPECT_NE(j.find("\"winner\":\"4\""), std::string::npos);
  EXPECT_NE(j.find("\"lines\":[\"Нарисованный символ: 4\",\"Количество итераций: "),
            std::string::npos);
  EXPECT_NE(j.find("\"biasHeaders\":[\"W1,0\""), std::string::npos);
}

TEST(Companion, DumpsTheStateAfterStartUpAndAfterTheRun) {
  TempDir dir;
  // No drawing is given: training and the dump happen all the same.
  const auto run = RunWith(
      {"--seed", "9", "--rate", "0.7", "--dir", kTemplates, "--dump-state", dir.File("s.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(dir.File("s.json"));
  // istreambuf_iterator reads every character, white space included; the empty braces make the end
  // iterator.
  const std::string json((std::istreambuf_iterator<char>(in)), {});
  // The expected start-up state is rebuilt with the engine itself: one generator seeded with 9
  // goes first to InitPerceptron, then to SelectLearningPreset. Changing that order, or using two
  // generators, could give other weights.
  Perceptron expected;
  WeightRandom random(9);
  InitPerceptron(expected, random);
  SelectLearningPreset(expected, 1, random);
  char first[64];
  // Rows and inputs are counted from 1 in the engine, so [1][1] is the first number of the first
  // JSON row. The longest %.17g text is 24 characters, which fits the buffer with the label around
  // it.
  std::snprintf(first, sizeof first, "\"weights\":[[%.17g,", expected.Weights[1][1]);
  // The state after start-up has to come first and untrained: counter still 1, and 0.7 with its 6
  // passes already chosen.
  EXPECT_EQ(json.rfind("{\"afterStartUp\":{\"outputCount\":9,\"iterationCount\":1,\"learningRate\":"
                       "0.69999999999999996,"
                       "\"passCount\":6,",
                       0),
            0u)
      << json.substr(0, 200);
  EXPECT_NE(json.find(first), std::string::npos);
  EXPECT_NE(json.find(",\"afterTraining\":{\"outputCount\":9,"), std::string::npos);
  // The ".part" name is used while writing; a finished dump must not leave it behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("s.json.part")));
}

// --dump-state replaces its file as the templates are replaced: whole, with
// nothing followed or removed that is not its own, and the same refusals.
TEST(Companion, DumpStateRefusesWhatATemplateSaveRefuses) {
  TempDir dir;
  const std::string state = dir.File("s.json");
  std::filesystem::create_directory(state);
  auto run = RunWith({"--seed", "1", "--dir", kTemplates, "--dump-state", state});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(state + ": " + std::strerror(EISDIR)), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_directory(state)) << "the directory is still there";
  // remove takes away a directory only when it is empty and throws otherwise, so this also shows
  // that the refused dump put nothing inside. The name must be free for the next run.
  std::filesystem::remove(state);

  testing_support::WriteBytes(dir.File("victim"), testing_support::Bytes(10, 7));
  // The temporary name is already taken by a link. Writing through it would change "victim", and
  // clearing it away would delete something the run did not create.
  std::filesystem::create_symlink(dir.File("victim"), state + ".part");
  run = RunWith({"--seed", "1", "--dir", kTemplates, "--dump-state", state});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::ReadBytes(dir.File("victim")), testing_support::Bytes(10, 7));
  EXPECT_TRUE(std::filesystem::is_symlink(state + ".part"));
  // The exact list shows that no further temporary file was left under another name.
  EXPECT_EQ(testing_support::FilesIn(dir.Path()),
            (std::vector<std::string>{"s.json", "s.json.part", "victim"}));

  const auto before = testing_support::ReadBytes(state);
  // Root may write to a file whatever its mode says, so the refusal can only be seen as an
  // ordinary user.
  testing_support::AsOrdinaryUser(dir.Path(), [&] {
    ::chmod(state.c_str(), 0444);
    // Seed 2 would give a different state than the seed 1 already on disk, so equal bytes below
    // prove that nothing was written.
    const auto refused = RunWith({"--seed", "2", "--dir", kTemplates, "--dump-state", state});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(state + ": " + std::strerror(EACCES)), std::string::npos)
        << refused.err;
    EXPECT_EQ(testing_support::ReadBytes(state), before);
  });
}

TEST(Companion, APipeGivenAsADrawingIsReportedNotWaitedFor) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("drawing.bmp").c_str(), 0644), 0);
  ::alarm(20);  // a blocking open would wait for a writer forever
  const auto run =
      RunWith({"--seed", "1", "--dir", kTemplates, dir.File("drawing.bmp"), kTemplates + "/O.bmp"});
  ::alarm(0);
  EXPECT_EQ(run.status, 1);
  // The reason names the kind of file found, so the pipe was recognised as one and not read as a
  // broken bitmap.
  EXPECT_NE(run.err.find(dir.File("drawing.bmp") + ": это не обычный файл, а именованный канал"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("Нарисованный символ: O"), std::string::npos) << "the others go on";
}

TEST(Companion, TrainsAUserTemplateAsTheTenth) {
  TempDir dir;
  // The set is copied because the tenth template has to lie in the same directory as the nine.
  for (const auto& entry : std::filesystem::directory_iterator(kTemplates)) {
    std::filesystem::copy_file(entry.path(), dir.Path() / entry.path().filename());
  }
  GlyphRaster own;
  // A diagonal of 20 pixels from (5,5) to (24,24).
  for (int i = 5; i < 25; ++i) own.SetPixel(i, i, kBlack);
  SavePictureFile(own, dir.File("Косая.bmp"));
  // The option takes the name without its extension. The same file serves as tenth template and as
  // drawing, so the trained network should answer with that name.
  const auto run = RunWith({"--seed", "6", "--dir", dir.Path().string(), "--user-template", "Косая",
                            dir.File("Косая.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Нарисованный символ: Косая"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace ocr::companion
