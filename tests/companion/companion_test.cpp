/*
 * Checks the companion from its command line to its reports: arguments are parsed or refused, a
 * network is trained or loaded from a state file, drawings are graded, and the exit status,
 * standard output and standard error are compared with what is expected. Where exact numbers
 * matter, the same work is done directly with the engine or a Lesson from the same seed and
 * compared without a tolerance. State files carry a network from one run to the next, sometimes
 * edited in between. What a test writes goes into a TempDir of its own, so the tests do not depend
 * on their order.
 */
#include "companion/companion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/scratch_files.h"
#include "../support/training_loop.h"
#include "companion/grading.h"
#include "engine/float_text.h"
#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "lesson/lesson_texts.h"
#include "lesson/noise_test.h"
#include "lesson/state_file.h"
#include "lesson/template_store.h"
#include "run_with.h"
#include "templates/bmp_file.h"
#include "templates/picture_reader.h"
#include "templates/template_files.h"

namespace ocr::companion {
namespace {

using nlohmann::json;
using testing_support::Bytes;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Goes through ReadBytes, so the text is the file byte for byte; the known hashes and the
// comparisons of whole state files below rely on that.
std::string ReadText(const std::string& path) {
  const auto bytes = testing_support::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

const std::string kTemplates = GLYPH_TEMPLATE_DIR;

using runs::Outcome;
using runs::RunWith;

std::string Template(const std::string& file) { return kTemplates + "/" + file; }

TEST(CompanionArguments, AreParsed) {
  // After a bare -- everything is a drawing, so "--b.bmp" is taken as a file and not refused as an
  // unknown option. The rate 0.7 becomes position 1 because presets count from 0, where 0.2
  // stands.
  const Options o = ParseArguments({"--seed", "42", "--rate", "0.7", "--dir", "d", "--json",
                                    "--dump-state", "s.json", "a.bmp", "--", "--b.bmp"});
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.presetPosition, 1);
  EXPECT_EQ(o.directory, "d");
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.dumpState, "s.json");
  EXPECT_EQ(o.drawings, (std::vector<std::string>{"a.bmp", "--b.bmp"}));
}

TEST(CompanionArguments, TakeAValueAfterAnEqualsSignOrASpace) {
  const Options joined = ParseArguments({"--seed=42", "--rate=0.7", "--dir=d", "a.bmp"});
  // Here the drawing stands before the options, so the test also shows that the two may come in
  // any order.
  const Options apart = ParseArguments({"a.bmp", "--seed", "42", "--rate", "0.7", "--dir", "d"});
  for (const Options* o : {&joined, &apart}) {
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->presetPosition, 1);
    EXPECT_EQ(o->directory, "d");
    EXPECT_EQ(o->drawings, std::vector<std::string>{"a.bmp"});
  }
  // The largest number 64 bits can hold is still a seed. One more, ending in 616, is refused in
  // the table of the next test, so the two together fix the limit and rule out a silent wrap to 0.
  EXPECT_EQ(ParseArguments({"--seed", "18446744073709551615"}).seed, 18446744073709551615u);
  EXPECT_TRUE(ParseArguments({"--version"}).version);
  EXPECT_TRUE(ParseArguments({"-h"}).help);
  EXPECT_EQ(ParseArguments({"--load-state", "s.json"}).loadState, "s.json");
}

// A command line and the beginning of the message it must be refused with; the rest of the message
// is not compared.
struct WrongLine {
  std::vector<std::string> arguments;
  const char* message;
};

TEST(CompanionArguments, AreRefusedWithTheUsualMessages) {
  // The seeds " -1" and "+1" are here because strtoull and its like skip blanks and accept a sign,
  // and would turn -1 into a huge number. Only digits may pass.
  const WrongLine wrong[] = {
      {{"--frobnicate"}, "нераспознанный ключ «--frobnicate»"},
      {{"--seed"}, "ключ «--seed» требует аргумент"},
      {{"--json=yes"}, "ключ «--json» должен использоваться без аргумента"},
      {{"-x"}, "неверный ключ — «x»"},
      {{"--seed", " -1"}, "--seed: нужно целое число"},
      {{"--seed", "+1"}, "--seed: нужно целое число"},
      {{"--seed", "18446744073709551616"}, "--seed: нужно целое число"},
      {{"--load-state", "s.json", "--seed", "1"}, "--load-state не сочетается"},
  };
  for (const auto& line : wrong) {
    try {
      ParseArguments(line.arguments);
      ADD_FAILURE() << line.arguments[0] << " accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()).rfind(line.message, 0), 0u) << error.what();
    }
  }
}

// Without --dir the run reads the user's own templates where the program
// keeps them, and the installed ones before the program ever ran.
TEST(CompanionArguments, TheTemplateFolderDefaultsToTheUsersOwnThenTheInstalledOnes) {
  TempDir home;
  const std::string installed = "/usr/share/glyph-perceptron/templates";
  const std::string own = (home.Path() / ".local/share/glyph-perceptron/templates").string();
  const std::string data = (home.Path() / "data").string();
  // The user's own folder does not exist yet, so the installed one is chosen, even though there is
  // a home to look in. Once the folder is made below, the same call answers with it.
  EXPECT_EQ(DefaultTemplateFolder(nullptr, home.Path().c_str(), installed), installed);
  // An empty home must not end in an error or an empty path: some folder is still named.
  EXPECT_EQ(DefaultTemplateFolder(nullptr, "", installed).empty(), false);
  std::filesystem::create_directories(own);
  EXPECT_EQ(DefaultTemplateFolder(nullptr, home.Path().c_str(), installed), own);
  // A relative XDG_DATA_HOME counts as not set, so the folder under the home is found again.
  EXPECT_EQ(DefaultTemplateFolder("relative", home.Path().c_str(), installed), own);
  // An absolute XDG_DATA_HOME decides alone. The templates under ~/.local/share exist by now, yet
  // they are not fallen back on: as long as the data folder has none, the installed ones are used.
  EXPECT_EQ(DefaultTemplateFolder(data.c_str(), home.Path().c_str(), installed), installed);
  std::filesystem::create_directories(data + "/glyph-perceptron/templates");
  EXPECT_EQ(DefaultTemplateFolder(data.c_str(), home.Path().c_str(), installed),
            data + "/glyph-perceptron/templates");
  // The option stays empty when --dir is not given, so a folder the user named can be told from
  // the default.
  EXPECT_FALSE(ParseArguments({"a.bmp"}).directory.has_value());
  EXPECT_THROW(ParseArguments({"--load-state", "s.json", "--dir", "."}), std::invalid_argument);
}

TEST(CompanionArguments, RefuseWhatTheyDoNotKnow) {
  // Among these, 0.5 is a number but no preset, a/b would lead out of the template folder, O is
  // already the name of a built-in template, and --noise-levels has no meaning without --noise,
  // even with a value it knows.
  const std::vector<std::vector<std::string>> wrong = {{"--rate", "0.5"},
                                                       {"--seed", "-1"},
                                                       {"--seed", "x"},
                                                       {"--seed"},
                                                       {"--frobnicate"},
                                                       {"--seed", "1e3"},
                                                       {"--user-template", "a/b"},
                                                       {"--user-template", "O"},
                                                       {"--noise", "--noise-levels", "medium"},
                                                       {"--noise-levels", "fine"}};
  for (const auto& arguments : wrong) {
    EXPECT_THROW(ParseArguments(arguments), std::invalid_argument) << arguments[0];
  }
}

// Every option the parser takes is explained, at the start of a line of
// the option table, and no line is wider than a terminal.
TEST(Companion, HelpExplainsEveryOption) {
  const auto help = RunWith({"--help"});
  EXPECT_EQ(help.status, 0);
  const std::vector<std::string> options = OptionNames();
  // Keeps the loop below from passing on an empty or nearly empty list of options.
  ASSERT_GE(options.size(), 12u);
  for (const std::string& option : options) {
    // An option either opens an indented line of the table or follows another spelling after a
    // comma. The blank required behind it there keeps a longer option with the same beginning from
    // counting as this one.
    EXPECT_TRUE(help.out.find("\n  " + option) != std::string::npos ||
                help.out.find(", " + option + " ") != std::string::npos)
        << option;
  }
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    std::size_t columns = 0;
    // Counts characters, not bytes: in UTF-8 a byte of the form 10xxxxxx only continues a
    // character. The letter п is D0 BF, of which D0 is counted and BF is not. Counted by bytes,
    // Russian lines would look about twice as wide as they are.
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 79u) << line;
  }
  // The noise test and the presets are told from the lesson's own numbers.
  EXPECT_NE(help.out.find("0.7 и 6 проходов"), std::string::npos);
  // The number is taken from the constant the noise test uses, so a change there that does not
  // reach the help text is noticed here.
  EXPECT_NE(help.out.find("по " + std::to_string(kNoiseSamples) + " копий"), std::string::npos);
  EXPECT_NE(help.out.find("противоположные (чёрный ↔ белый)"), std::string::npos);
}

TEST(Companion, AnUnknownOptionIsRefusedWithTheKnownOnes) {
  try {
    ParseArguments({"--frobnicate"});
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("«--frobnicate»; ключи: --seed, --rate"),
              std::string::npos)
        << error.what();
  }
}

TEST(Companion, RecognisesEveryTemplateAfterARun) {
  const auto run =
      RunWith({"--seed", "3", "--dir", kTemplates, Template("O.bmp"), Template("Plus.bmp")});
  EXPECT_EQ(run.status, 0) << run.err;
  // A run in which everything was read leaves standard error empty, so scripts can take any text
  // there as a sign that something needs attention.
  EXPECT_TRUE(run.err.empty());
  // The nine outputs stand in the order of the names, so the row for O has its 1 in the first
  // column. Header, outputs and verdict are matched as one piece, which also fixes that they
  // follow each other directly.
  EXPECT_NE(run.out.find(
                "O\tQ\tS\tL\t5\t4\t3\t+\t&\n1\t0\t0\t0\t0\t0\t0\t0\t0\nНарисованный символ: O\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Нарисованный символ: +\nКоличество итераций: "), std::string::npos);
  EXPECT_EQ(run.out.rfind("Весовые коэффициенты персептрона:\nW1,0\tW2,0", 0), 0u);
}

TEST(Companion, TheSameSeedRepeatsTheRunAndAnotherDoesNot) {
  const std::vector<std::string> a = {"--seed", "11", "--dir", kTemplates, Template("S.bmp")};
  // The whole output is compared, weights included. The other seed shows that the seed has an
  // effect at all; without it a fixed start would pass as well.
  const auto first = RunWith(a);
  EXPECT_EQ(first.out, RunWith(a).out);
  EXPECT_NE(first.out, RunWith({"--seed", "12", "--dir", kTemplates, Template("S.bmp")}).out);
}

TEST(Companion, AnUnreadableDrawingIsReportedAndTheOthersStillRun) {
  TempDir dir;
  std::ofstream(dir.File("broken.bmp")) << "not a bitmap";
  const auto run = RunWith({"--seed", "1", "--dir", kTemplates, dir.File("missing.bmp"),
                            dir.File("broken.bmp"), Template("L.bmp")});
  EXPECT_EQ(run.status, 1);
  // The reason is taken from strerror and not written out, because the system's wording depends on
  // the locale the tests run in.
  EXPECT_NE(run.err.find(dir.File("missing.bmp") + ": " + std::strerror(ENOENT)), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(dir.File("broken.bmp") + ": " + std::string(kInvalidBitmapReason)),
            std::string::npos);
  EXPECT_NE(run.out.find("Нарисованный символ: L"), std::string::npos);
}

// A run that did not complete writes no network: a good one kept under the
// name stays, and what is loaded from it later is what was trained.
TEST(Companion, ARunThatFailedReplacesNoNetwork) {
  TempDir dir;
  const std::string good = dir.File("good.json");
  ASSERT_EQ(RunWith({"--seed", "1", "--dir", kTemplates, "--dump-state", good}).status, 0);
  const auto before = testing_support::ReadBytes(good);
  TempDir empty;
  // Three ways to end without a trained network: a folder with no templates, the same with an
  // examples folder that is empty, and a state file that does not exist. Each is then asked to
  // dump over the good file.
  for (const std::vector<std::string>& failing :
       {std::vector<std::string>{"--seed", "2", "--dir", empty.Path().string()},
        std::vector<std::string>{"--seed", "2", "--dir", empty.Path().string(), "--train-on",
                                 empty.Path().string()},
        std::vector<std::string>{"--load-state", empty.File("none.json")}}) {
    auto arguments = failing;
    arguments.insert(arguments.end(), {"--dump-state", good});
    const auto run = RunWith(arguments);
    EXPECT_EQ(run.status, kExitNotTrained) << run.err;
    EXPECT_NE(run.err.find(good + ": состояние не записано: "), std::string::npos) << run.err;
    // Compared byte for byte: a dump that emptied the file first and failed afterwards would be
    // caught here, as would one that wrote the untrained weights.
    EXPECT_EQ(testing_support::ReadBytes(good), before) << failing[1];
  }
}

// An untrained network would grade at random: a run that cannot complete
// grades nothing and says why.
TEST(Companion, AMissingTemplateEndsTheRunThereAndGradesNothing) {
  TempDir dir;
  // Plus is the eighth of the nine templates, so the run gets through seven before it fails. That
  // makes it a network trained in part, which must not grade either.
  for (const auto& entry : std::filesystem::directory_iterator(kTemplates)) {
    if (entry.path().filename() != "Plus.bmp")
      std::filesystem::copy_file(entry.path(), dir.Path() / entry.path().filename());
  }
  const auto run =
      RunWith({"--seed", "1", "--dir", dir.Path().string(), "--json", Template("O.bmp")});
  EXPECT_EQ(run.status, kExitNotTrained);
  EXPECT_NE(run.err.find(dir.File("Plus.bmp") + ": " + std::strerror(ENOENT)), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("рисунки не оценены"), std::string::npos) << run.err;
  // The report is still a complete JSON document. It names the file that stopped the run, and its
  // list of drawings is there but empty.
  const json j = json::parse(run.out);
  EXPECT_EQ(j["trainingError"]["path"], dir.File("Plus.bmp"));
  EXPECT_TRUE(j["drawings"].empty());

  // With no template at all, the first one in the order of training, O.bmp, is the one reported.
  TempDir empty;
  const auto text = RunWith({"--seed", "1", "--dir", empty.Path().string(), Template("O.bmp")});
  EXPECT_EQ(text.status, kExitNotTrained);
  EXPECT_EQ(text.out.find("Нарисованный символ"), std::string::npos) << text.out;
  EXPECT_NE(text.err.find(empty.File("O.bmp")), std::string::npos) << text.err;
}

TEST(Companion, NothingFiringGivesTheRecognitionErrorText) {
  // After a run every bias is negative, so a blank drawing fires nothing.
  const auto run = RunWith({"--seed", "2", "--json", "--dir", kTemplates, Template("Empty.bmp")});
  ASSERT_EQ(run.status, 0);
  const json drawing = json::parse(run.out)["drawings"][0];
  EXPECT_TRUE(drawing["winner"].is_null());
  EXPECT_TRUE(drawing["winnerIndex"].is_null());
  // The message has two lines parted by a carriage return. JSON passes the text on as it is, while
  // the text report below must print a line feed there, or a terminal would write the second line
  // over the first.
  EXPECT_EQ(drawing["lines"],
            json::array({"Ошибка распознавания!\rПопробуйте нарисовать точнее!"}));
  const auto text = RunWith({"--seed", "2", "--dir", kTemplates, Template("Empty.bmp")});
  EXPECT_NE(text.out.find("\nОшибка распознавания!\nПопробуйте нарисовать точнее!\n"),
            std::string::npos);
}

// Numbers as JSON numbers, exact; the texts the window shows beside them.
TEST(Companion, JsonCarriesNumbersAndTheWindowsTexts) {
  const auto run = RunWith({"--seed", "4", "--json", "--dir", kTemplates, Template("4.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  const json j = json::parse(run.out);
  EXPECT_EQ(j["format"], kJsonFormat);
  EXPECT_EQ(j["seed"], 4u);
  EXPECT_EQ(j["learningRate"].get<double>(), 0.2);
  EXPECT_EQ(j["passCount"], 3);
  EXPECT_EQ(j["outputCount"], 9);
  EXPECT_EQ(j["biasHeaders"][0], "W1,0");

  // The same run by hand: every number must be the engine's, to the bit.
  Perceptron p;
  // The weights are drawn from one generator started with the seed, so this has to make the same
  // calls in the same order as the companion: first the start weights, then the training.
  WeightRandom random(4);
  InitPerceptron(p, random);
  // The templates go round inside the passes, 3 × 9 = 27 calls in all. Training each template
  // three times in a row would be the same number of calls but would give other weights, since
  // each step starts from what the last one left.
  for (int pass = 1; pass <= 3; ++pass) {
    for (int index = 1; index <= 9; ++index) {
      Training(p, LoadPictureFile(Template(std::string(kBuiltInTemplateFiles[index - 1]))), index);
    }
  }
  const Recognition expected = Recognize(p, LoadPictureFile(Template("4.bmp")));
  EXPECT_EQ(j["iterationCount"], p.IterationCount);
  for (int k = 1; k <= 9; ++k) {
    // The engine's arrays count from 1 and the JSON arrays from 0. The values are compared with
    // ==, so the report has to write doubles with enough digits to read back exactly.
    const auto at = static_cast<std::size_t>(k - 1);
    EXPECT_EQ(j["biases"][at].get<double>(), p.Biases[k]) << k;
    EXPECT_EQ(j["biasTexts"][at], FloatText(p.Biases[k])) << k;
  }
  const json& drawing = j["drawings"][0];
  for (int k = 1; k <= 9; ++k) {
    const auto at = static_cast<std::size_t>(k - 1);
    EXPECT_EQ(drawing["netInputs"][at].get<double>(), expected.DrawnNetInput[k]) << k;
    EXPECT_EQ(drawing["outputs"][at].get<double>(), expected.DrawnOutput[k]) << k;
    EXPECT_TRUE(drawing["outputs"][at].is_number());
    // The 4 is the sixth name in the order O, Q, S, L, 5, 4, so only output 6 may be 1.
    EXPECT_EQ(drawing["outputTexts"][at], k == 6 ? "1" : "0");
  }
  EXPECT_EQ(drawing["winnerIndex"], 6);
  EXPECT_EQ(drawing["winner"], "4");
  EXPECT_EQ(drawing["lines"][0], "Нарисованный символ: 4");
}

TEST(Companion, ARunWithoutASeedSaysTheSeedThatRepeatsIt) {
  const auto first = RunWith({"--json", "--dir", kTemplates, Template("S.bmp")});
  ASSERT_EQ(first.status, 0) << first.err;
  const json j = json::parse(first.out);
  // The seed is checked to be unsigned and read as 64 bits: a seed from the upper half of the
  // range would not survive as a signed number, and the second run would start from another one.
  ASSERT_TRUE(j["seed"].is_number_unsigned());
  const auto again = RunWith({"--json", "--seed", std::to_string(j["seed"].get<std::uint64_t>()),
                              "--dir", kTemplates, Template("S.bmp")});
  EXPECT_EQ(again.out, first.out);
}

TEST(Companion, JsonIsValidUtf8WhateverTheFileNames) {
  TempDir dir;
  // FF never occurs in UTF-8, and C3 opens a character of two bytes that the bracket after it
  // cannot complete. Both kinds of bad byte have to be replaced, or the report could not be
  // parsed.
  const std::string name = dir.File("bad\xFF\xC3(.bmp");  // no UTF-8
  const auto run = RunWith({"--seed", "1", "--json", "--dir", kTemplates, name});
  EXPECT_EQ(run.status, kExitFileFailed);
  const json j = json::parse(run.out);  // throws on invalid UTF-8
  // A byte that is not UTF-8 is shown as four plain characters, a backslash, an x and two hex
  // digits, so the name still tells which file was meant.
  EXPECT_EQ(j["drawings"][0]["file"], dir.File("bad\\xFF\\xC3(.bmp"));
  EXPECT_EQ(j["drawings"][0]["error"]["reason"], std::strerror(ENOENT));
}

// Train once, grade many times: a dumped state, loaded, grades exactly as
// the run that dumped it, and dumps again to the same state.
TEST(Companion, ALoadedStateGradesAsTheRunThatDumpedIt) {
  TempDir dir;
  // Trained with the preset 0.7, which is not the default. The second run is given no rate, so the
  // rate and the number of passes in its report can only come from the state file.
  const auto trained =
      RunWith({"--seed", "9", "--rate", "0.7", "--json", "--dir", kTemplates, "--dump-state",
               dir.File("s.json"), Template("Q.bmp"), Template("Ampersant.bmp")});
  ASSERT_EQ(trained.status, 0) << trained.err;
  const auto loaded =
      RunWith({"--load-state", dir.File("s.json"), "--json", "--dump-state", dir.File("again.json"),
               Template("Q.bmp"), Template("Ampersant.bmp")});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  // Whole outputs are compared, so the seed, the weights and every number of the two drawings have
  // to survive the way through the file.
  EXPECT_EQ(loaded.out, trained.out);
  const json first = json::parse(ReadText(dir.File("s.json")));
  const json second = json::parse(ReadText(dir.File("again.json")));
  EXPECT_EQ(second["afterTraining"].dump(), first["afterTraining"].dump());
  // -0.0 and 0.0 compare as equal but differ in their bits, so a writer that dropped the sign
  // would break the promise of an equal state without any number looking wrong.
  EXPECT_NE(ReadText(dir.File("s.json")).find("-0.0,"), std::string::npos)
      << "a negative zero weight stays -0.0";
}

// A class's drawings, sorted into folders by what was meant: L (one right,
// one recognised as O, one recognised as nothing), Plus (+, right), and two
// that mean nothing: a folder l (not guessed as L) and one named misc.
class LabelledDrawings : public testing::Test {
 protected:
  // The folders L and l exist side by side, so the fixture needs a file system that tells upper
  // from lower case.
  LabelledDrawings() {
    for (const char* folder : {"L", "Plus", "l", "misc"}) {
      std::filesystem::create_directory(dir.Path() / folder);
    }
    // The order here is the order of `drawings`, and the JSON and CSV tests expect their rows in
    // just this order. A new copy put in the middle would shift them.
    const std::pair<const char*, const char*> copies[] = {
        {"L.bmp", "L/anna.bmp"},       {"O.bmp", "L/boris.bmp"}, {"Empty.bmp", "L/vera.bmp"},
        {"Plus.bmp", "Plus/gleb.bmp"}, {"L.bmp", "l/dina.bmp"},  {"Q.bmp", "misc/egor.bmp"}};
    for (const auto& [from, to] : copies) {
      std::filesystem::copy_file(Template(from), dir.File(to));
      drawings.push_back(dir.File(to));
    }
  }
  // The seed is fixed, so the verdicts written out in the tests stay the same. The extra options
  // go before the drawings, and a test may add to `drawings` before it calls this.
  Outcome Grade(std::vector<std::string> more) {
    std::vector<std::string> arguments = {"--seed", "9", "--dir", kTemplates};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), drawings.begin(), drawings.end());
    return RunWith(arguments);
  }
  TempDir dir;
  std::vector<std::string> drawings;
};

TEST_F(LabelledDrawings, TheTextReportGradesEachAndSumsUpWithAConfusionTable) {
  const auto run = Grade({});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* verdict : {"Задуман: L — распознан верно\n", "Задуман: L — распознан как O\n",
                              "Задуман: L — не распознан\n", "Задуман: + — распознан верно\n"}) {
    EXPECT_NE(run.out.find(verdict), std::string::npos) << verdict << run.out;
  }
  // Only the four drawings from L and Plus are summed up. The 33 % is 1 of 3, rounded. The
  // confusion table has a row for each character that was meant and a column for all nine, with
  // "нет" at the end for a drawing that nothing fired on.
  const std::string summary =
      "\nВерно распознано:\n"
      "L\t1 из 3\t33 %\n"
      "+\t1 из 1\t100 %\n"
      "Всего\t2 из 4\t50 %\n"
      "\nЗадуман \\ распознан:\n"
      "\tO\tQ\tS\tL\t5\t4\t3\t+\t&\tнет\n"
      "L\t1\t0\t0\t1\t0\t0\t0\t0\t0\t1\n"
      "+\t0\t0\t0\t0\t0\t0\t0\t1\t0\t0\n";
  // Stops the test when the output is shorter than the summary: the subtraction on the next line
  // is unsigned and would wrap round, and substr would throw.
  ASSERT_GE(run.out.size(), summary.size());
  EXPECT_EQ(run.out.substr(run.out.size() - summary.size()), summary) << run.out;
  std::size_t verdicts = 0;
  // The colon belongs to the search: the heading of the confusion table starts with the same word
  // but has no colon right after it, so it is not counted as a verdict.
  for (auto at = run.out.find("Задуман:"); at != std::string::npos;
       at = run.out.find("Задуман:", at + 1)) {
    ++verdicts;
  }
  EXPECT_EQ(verdicts, 4u) << "the drawings meant as nothing have no verdict";
}

TEST_F(LabelledDrawings, JsonAndCsvCarryTheSameGrades) {
  const auto asJson = Grade({"--json"});
  ASSERT_EQ(asJson.status, 0) << asJson.err;
  const json j = json::parse(asJson.out);
  // null stands for "nothing meant": the drawings from l and misc are neither right nor wrong,
  // which false would claim.
  const json meant = {"L", "L", "L", "+", nullptr, nullptr};
  const json right = {true, false, false, true, nullptr, nullptr};
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    EXPECT_EQ(j["drawings"][i]["meant"], meant[i]) << i;
    EXPECT_EQ(j["drawings"][i]["right"], right[i]) << i;
  }
  // The extra brackets are needed: the preprocessor does not see braces as grouping and would
  // split the macro's arguments at the commas inside them.
  EXPECT_EQ(j["grades"]["total"], (json{{"drawings", 4}, {"right", 2}, {"share", 0.5}}));
  EXPECT_EQ(j["grades"]["characters"][0]["meant"], "L");
  EXPECT_EQ(j["grades"]["characters"][0]["right"], 1);
  EXPECT_EQ(j["grades"]["confusion"][0],
            (json{{"meant", "L"}, {"recognised", {1, 0, 0, 1, 0, 0, 0, 0, 0}}, {"none", 1}}));
  EXPECT_EQ(j["grades"]["confusion"][1]["meant"], "+");

  const auto asCsv = Grade({"--csv"});
  ASSERT_EQ(asCsv.status, 0) << asCsv.err;
  // Drawings with nothing meant keep their row: the recognised character is given, and the cells
  // before and after it stay empty. An empty line parts the two tables, and the total row leaves
  // the ten columns of the confusion table blank, so that 4, 2 and 50 stand under their own
  // headings.
  const std::string expected =
      "файл,задуман,распознан,верно\r\n" + drawings[0] + ",L,L,да\r\n" + drawings[1] +
      ",L,O,нет\r\n" + drawings[2] + ",L,нет,нет\r\n" + drawings[3] + ",+,+,да\r\n" + drawings[4] +
      ",,L,\r\n" + drawings[5] +
      ",,Q,\r\n"
      "\r\n"
      "задуман \\ распознан,O,Q,S,L,5,4,3,+,&,нет,всего,верно,\"верно, %\"\r\n"
      "L,1,0,0,1,0,0,0,0,0,1,3,1,33\r\n"
      "+,0,0,0,0,0,0,0,1,0,0,1,1,100\r\n"
      "всего,,,,,,,,,,,4,2,50\r\n";
  EXPECT_EQ(asCsv.out, expected);
}

// Folders that name no character are not guessed, and not passed over in
// silence either: each is told once, with the names there are.
TEST_F(LabelledDrawings, FoldersThatNameNoCharacterAreToldOnce) {
  drawings.push_back(dir.File("l/dina.bmp"));  // twice: told once all the same
  const auto run = Grade({});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string names = "названия: O, Q, S, L, 5, 4, 3, + или Plus, & или Ampersant";
  // Standard error is compared as a whole, so a second notice for the repeated drawing would fail
  // here. The hint about case belongs to l alone, since misc is like no name in any case.
  EXPECT_EQ(run.err,
            "glyph-perceptron-cli: папка «l» — не название эталона (регистр букв важен: «L»); " +
                names +
                "; рисунки из неё не оценены\n"
                "glyph-perceptron-cli: папка «misc» — не название эталона; " +
                names + "; рисунки из неё не оценены\n");
}

// Without one folder named for a character, a plain folder of pictures is
// no mistake; a folder named for one in another case is.
TEST_F(LabelledDrawings, APlainFolderOfPicturesIsNoMistake) {
  // Only drawings whose folder means nothing are given here, so a notice would trouble everyone
  // who keeps pictures in an ordinary folder.
  const auto plain = RunWith({"--seed", "9", "--dir", kTemplates, dir.File("misc/egor.bmp")});
  EXPECT_EQ(plain.err, "");
  const auto near = RunWith({"--seed", "9", "--dir", kTemplates, dir.File("l/dina.bmp")});
  EXPECT_NE(near.err.find("папка «l» — не название эталона (регистр букв важен: «L»)"),
            std::string::npos)
      << near.err;
}

TEST_F(LabelledDrawings, MeantForAWholeListAndNeverGuessed) {
  const auto all = Grade({"--json", "--meant", "L"});
  ASSERT_EQ(all.status, 0) << all.err;
  const json j = json::parse(all.out);
  // --meant overrides the folders, so all six drawings are meant as L, those in l and misc too.
  // Right are the two copies of L.bmp, L/anna.bmp and l/dina.bmp; the plus, right when its folder
  // was asked, now counts as wrong.
  EXPECT_EQ(j["grades"]["total"]["drawings"], 6);
  EXPECT_EQ(j["grades"]["total"]["right"], 2);
  EXPECT_EQ(Grade({"--json", "--meant", "Plus"}).status, 0) << "the file's name means + too";
  const auto unknown = Grade({"--meant", "l"});
  // A name that does not exist is a mistake in the command line, so the run ends with the usage
  // status and prints no report.
  EXPECT_EQ(unknown.status, kExitUsage);
  EXPECT_NE(unknown.err.find("--meant: «l» — не название эталона (регистр букв важен: «L»); "
                             "названия: O, Q, S, L, 5, 4, 3, + или Plus, & или Ampersant\n"),
            std::string::npos)
      << unknown.err;
  EXPECT_EQ(unknown.out, "");
  EXPECT_THROW(ParseArguments({"--json", "--csv"}), std::invalid_argument);
  // With nothing meant, nothing is summed up.
  const auto plain = RunWith({"--seed", "9", "--json", "--dir", kTemplates, Template("O.bmp")});
  EXPECT_TRUE(json::parse(plain.out)["grades"].is_null());
}

// Known answers: what a seeded run keeps, byte for byte, at both presets
// (FNV-1a of the state file, with its counter for a readable failure). The
// README and --help promise that a seed repeats a run bit for bit.
std::uint64_t Fnv1a(const std::string& bytes) {
  // The start value and the factor are those of 64-bit FNV-1a, and the "a" means that the byte is
  // mixed in before the multiplication. The product is meant to overflow: unsigned arithmetic
  // wraps modulo 2^64.
  std::uint64_t hash = 0xcbf29ce484222325;
  // Without the cast a byte from 0x80 up would be negative where char is signed, and its sign bits
  // would flip the upper part of the hash. The same file would then hash differently from platform
  // to platform.
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return hash;
}

// The rate is kept as the text handed to --rate. The hash belongs to the whole state file, which
// makes it the strictest of the checks and the least telling one.
struct KnownRun {
  const char* rate;
  std::int32_t iterations;
  std::uint64_t stateHash;
};

class KnownRuns : public testing::TestWithParam<KnownRun> {};

TEST_P(KnownRuns, ASeededRunKeepsTheKnownState) {
  TempDir dir;
  const auto run = RunWith({"--seed", "1", "--rate", GetParam().rate, "--dir", kTemplates,
                            "--dump-state", dir.File("s.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string state = ReadText(dir.File("s.json"));
  // Checked before the hash because it can be read: a wrong counter says that training took
  // another course. A right counter with a wrong hash points to the weights or to how the file is
  // written, for even a changed space alters the hash.
  EXPECT_EQ(json::parse(state)["afterTraining"]["iterationCount"], GetParam().iterations);
  EXPECT_EQ(Fnv1a(state), GetParam().stateHash);
}

// The test names come from the position in the list, so the slow preset has to stay first.
INSTANTIATE_TEST_SUITE_P(Presets, KnownRuns,
                         testing::Values(KnownRun{"0.2", 15, 0xe3c6408f3c66188b},
                                         KnownRun{"0.7", 12, 0xd038b1c50143f7bf}),
                         [](const auto& param) { return param.index == 0 ? "Slow" : "Fast"; });

// The noise test of a loaded network: the same table in all three formats,
// the counts the lesson's own noise test gives for the seed, and a network
// left as it was (it dumps to the same state).
TEST(Companion, TheNoiseTestOfALoadedNetworkInEveryFormat) {
  TempDir dir;
  const auto trained =
      RunWith({"--seed", "9", "--dir", kTemplates, "--dump-state", dir.File("s.json")});
  ASSERT_EQ(trained.status, 0) << trained.err;
  // --dir is needed although the network is loaded, because the noise test distorts the template
  // pictures, and a state file does not stand in for them. The seed 44 belongs to the noise and
  // not to the network, which came from seed 9.
  const auto run = RunWith({"--load-state", dir.File("s.json"), "--seed", "44", "--noise", "--json",
                            "--dir", kTemplates, "--dump-state", dir.File("again.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Dumped after the noise test, the state is the same byte for byte. The seed kept in it is also
  // still the one of the training, not 44.
  EXPECT_EQ(ReadText(dir.File("again.json")), ReadText(dir.File("s.json")));

  // The Lesson works on a copy of the templates, so nothing it may do in its folder reaches the
  // ones the other tests read.
  testing_support::TempDir copy;
  for (const auto& entry : std::filesystem::directory_iterator(kTemplates)) {
    std::filesystem::copy_file(entry.path(), copy.Path() / entry.path().filename());
  }
  TemplateFolder folder(copy.Path());
  Lesson lesson(1, folder);
  // The expected counts come from the lesson's own noise test on the same network with the same
  // seed, so no table of numbers has to be kept here.
  lesson.Load(ReadStateFile(dir.File("s.json")));
  const NoiseTestResult expected = lesson.NoiseTest(44);
  const json noise = json::parse(run.out)["noise"];
  EXPECT_EQ(noise["seed"], 44);
  EXPECT_EQ(noise["samples"], kNoiseSamples);
  ASSERT_EQ(noise["levels"].size(), expected.percents.size());
  for (std::size_t level = 0; level < expected.percents.size(); ++level) {
    EXPECT_EQ(noise["levels"][level]["percent"], expected.percents[level]);
    EXPECT_EQ(noise["levels"][level]["recognised"], json(expected.recognised[level]));
    EXPECT_EQ(noise["levels"][level]["total"], expected.Total(level));
  }

  const auto text =
      RunWith({"--load-state", dir.File("s.json"), "--seed", "44", "--noise", "--dir", kTemplates});
  const auto csv = RunWith({"--load-state", dir.File("s.json"), "--seed", "44", "--noise", "--csv",
                            "--dir", kTemplates});
  // The third level flips 90 pixels, which is 10 % of the 30 × 30 = 900 in the field. The row is
  // built as percentage, pixels, the count for each character and then the total.
  std::string row = std::to_string(expected.percents[2]) + "\t90";
  std::string csvRow = std::to_string(expected.percents[2]) + ",90";
  for (const int n : expected.recognised[2]) {
    row += "\t" + std::to_string(n);
    csvRow += "," + std::to_string(n);
  }
  EXPECT_NE(text.out.find("seed 44, по 20 копий"), std::string::npos) << text.out;
  // The line breaks at both ends pin the whole row, so extra cells before or behind it would not
  // go unnoticed.
  EXPECT_NE(text.out.find("\n" + row + "\t" + std::to_string(expected.Total(2)) + "\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(csv.out.find("\r\n" + csvRow + "," + std::to_string(expected.Total(2)) + "\r\n"),
            std::string::npos)
      << csv.out;
  EXPECT_EQ(csv.out.rfind("\"шум, %\",пикселей,O,Q,S,L,5,4,3,+,&,всего\r\n", 0), 0u) << csv.out;
  // Fine levels, 0 to 10 % by 1 %, as the noise window's second list.
  const auto fine = RunWith({"--load-state", dir.File("s.json"), "--seed", "44", "--noise",
                             "--noise-levels", "fine", "--json", "--dir", kTemplates});
  ASSERT_EQ(fine.status, 0) << fine.err;
  const NoiseTestResult fineExpected = lesson.NoiseTest(44, kNoiseSamples, kFineNoiseLevels);
  const json fineLevels = json::parse(fine.out)["noise"]["levels"];
  // 0 to 10 % in steps of one are eleven levels, both ends included, so a level's index is also
  // its percentage.
  ASSERT_EQ(fineLevels.size(), 11u);
  for (std::size_t level = 0; level < fineLevels.size(); ++level) {
    EXPECT_EQ(fineLevels[level]["percent"], static_cast<int>(level));
    EXPECT_EQ(fineLevels[level]["recognised"], json(fineExpected.recognised[level]));
  }
  // --seed and --dir with --load-state serve the noise test only.
  EXPECT_THROW(ParseArguments({"--load-state", "s.json", "--seed", "1"}), std::invalid_argument);
  EXPECT_THROW(ParseArguments({"--load-state", "s.json", "--dir", "d"}), std::invalid_argument);
}

// A CSV cell with a comma, a quote or a line break is quoted.
TEST(CsvReport, QuotesWhatWouldBreakARow) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "L");
  // One name with all three characters that matter in a CSV: a comma, a pair of quotes and a line
  // break. In the expected cell the quotes are doubled, the line break stays as it is, and the
  // quotes around it hold the row together.
  const std::string odd = dir.File("L/a,\"b\"\nc.bmp");
  std::filesystem::copy_file(Template("L.bmp"), odd);
  const auto run = RunWith({"--seed", "9", "--csv", "--dir", kTemplates, odd});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\r\n\"" + dir.File("L/a,\"\"b\"\"\nc.bmp") + "\",L,L,да\r\n"),
            std::string::npos)
      << run.out;
}

// A kept lesson from a run, changed by `edit` and written back.
void EditDumpedState(const std::string& file, const std::function<void(LessonState&)>& edit) {
  // The file is written by a real run and again by WriteStateFile, so a test changes only what it
  // is about and the rest stays valid. An ASSERT that fails here leaves this helper only: the
  // calling test goes on.
  const auto run = RunWith({"--seed", "9", "--dir", kTemplates, "--dump-state", file});
  ASSERT_EQ(run.status, 0) << run.err;
  LessonState state = ReadStateFile(file);
  edit(state);
  WriteStateFile(state, file);
}

// A stream that copies a drawing into place once the report names the one
// before it: a report that keeps every drawing until the end never sees it.
class AppearingDrawing : public std::stringbuf {
 public:
  AppearingDrawing(std::string before, std::string from, std::string to)
      : before_(std::move(before)), from_(std::move(from)), to_(std::move(to)) {}

 protected:
  // The text is passed on first and searched afterwards, so that the piece just written counts.
  // The search covers everything written so far, because the name may arrive in several pieces.
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    const auto written = std::stringbuf::xsputn(text, n);
    // copied_ does more than save time: without it the next write would copy again, and copy_file
    // throws when the target exists.
    if (!copied_ && str().find(before_) != std::string::npos) {
      std::filesystem::copy_file(from_, to_);
      copied_ = true;
    }
    return written;
  }
  // A stream buffer takes text in blocks through xsputn, but a single character that finds no room
  // comes here. Both ways look for the name, so it is noticed whichever the report uses.
  int overflow(int c) override {
    const int written = std::stringbuf::overflow(c);
    if (!copied_ && str().find(before_) != std::string::npos) {
      std::filesystem::copy_file(from_, to_);
      copied_ = true;
    }
    return written;
  }

 private:
  std::string before_, from_, to_;
  bool copied_ = false;
};

// Reports stream: each drawing is written as soon as it is graded, before
// the next is read, so that memory stays flat however large the class.
TEST(Companion, EachDrawingIsReportedBeforeTheNextIsRead) {
  for (const char* format : {"", "--json", "--csv"}) {
    TempDir dir;
    std::filesystem::copy_file(Template("O.bmp"), dir.File("first.bmp"));
    // second.bmp does not exist when the run starts. It appears once the name of the first drawing
    // has been written, so a report that collected its lines, or read ahead, would find no file
    // and the run would not end with kExitOk.
    AppearingDrawing buffer(dir.File("first.bmp"), Template("L.bmp"), dir.File("second.bmp"));
    std::ostream out(&buffer);
    std::ostringstream err;
    std::vector<std::string> arguments = {
        "--seed", "3", "--dir", kTemplates, dir.File("first.bmp"), dir.File("second.bmp")};
    if (*format) arguments.push_back(format);
    // Run is called directly because the test needs its own stream behind `out`; an empty format
    // means the text report.
    EXPECT_EQ(companion::Run(ParseArguments(arguments), out, err), kExitOk) << format << err.str();
  }
}

// A drawing of another size is brought to the field as the window brings
// it, and the companion says so: never a silent crop of its corner.
TEST(Companion, ADrawingOfAnotherSizeIsBroughtToTheFieldAndToldSo) {
  TempDir dir;
  const GlyphRaster ell = LoadPictureFile(Template("L.bmp"));
  GlyphRaster large(300, 300);
  for (int y = 0; y < 300; ++y) {
    // Each cell of the field becomes a block of 10 × 10 pixels: the pixel at (137, 42) takes its
    // colour from cell (13, 4). Such blocks are wholly black or wholly white, so scaling down has
    // to give back exactly the same L.
    for (int x = 0; x < 300; ++x) large.SetPixel(x, y, ell.Pixel(x / 10, y / 10));
  }
  SavePictureFile(large, dir.File("large.bmp"));
  const auto run = RunWith(
      {"--seed", "3", "--dir", kTemplates, "--json", dir.File("large.bmp"), Template("L.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole of standard error is compared: the template beside it, already 30 × 30, must not get
  // a notice.
  EXPECT_EQ(run.err, "glyph-perceptron-cli: " + dir.File("large.bmp") +
                         ": рисунок 300 × 300 пикселей приведён к полю 30 × 30: каждая клетка "
                         "поля стала чёрной, если её доля рисунка в среднем темнее половины, "
                         "иначе белой\n");
  const json report = json::parse(run.out);
  EXPECT_EQ(report["drawings"][0]["netInputs"], report["drawings"][1]["netInputs"])
      << "graded as the L it shows";
}

// Pictures other programs save are read as the window reads them: each
// layout of one L gives the field the templates' own BMP of it gives; a
// lossy one is brought to the field and said; a damaged one is refused
// with the reason the window gives.
TEST(Companion, PicturesFromOtherProgramsAreReadAsTheWindowReadsThem) {
  TempDir dir;
  const std::string pictures = GLYPH_PICTURES_DIR;
  // The field read from the PNG is saved in the program's own format and graded first. Its net
  // inputs are the measure for the other layouts.
  SavePictureFile(ReadDrawingFile(pictures + "/ell.png").field, dir.File("own.bmp"));
  Bytes damaged = ReadBytes(Template("L.bmp"));
  // Cut off after 100 bytes, the file still begins as a bitmap but breaks off in the middle.
  damaged.resize(100);
  WriteBytes(dir.File("damaged.bmp"), damaged);
  std::vector<std::string> arguments = {"--seed",   "3",      "--dir",
                                        kTemplates, "--json", dir.File("own.bmp")};
  const char* layouts[] = {
      "ell.png",      "ell-palette.png", "ell-transparent.png", "ell.jpg",      "ell.gif",
      "ell-1bit.bmp", "ell-v5.bmp",      "ell-top-down.bmp",    "ell-rle8.bmp", "ell.pgm"};
  for (const char* layout : layouts) arguments.push_back(pictures + "/" + layout);
  arguments.push_back(dir.File("damaged.bmp"));
  const auto run = RunWith(arguments);
  EXPECT_EQ(run.status, kExitFileFailed) << run.err;
  const json report = json::parse(run.out);
  // Two more than the layouts: own.bmp in front and damaged.bmp at the end. Drawing 0 is therefore
  // the measure, and drawing i belongs to layouts[i - 1].
  ASSERT_EQ(report["drawings"].size(), std::size(layouts) + 2);
  for (std::size_t i = 1; i <= std::size(layouts); ++i) {
    EXPECT_EQ(report["drawings"][i]["netInputs"], report["drawings"][0]["netInputs"])
        << layouts[i - 1];
  }
  // The expected reason is fetched from the reader itself, so the two programs are held to the
  // same words without these being repeated here. If nothing is thrown, FAIL ends the test.
  try {
    ReadDrawingFile(dir.File("damaged.bmp"));
    FAIL() << "the window read the damaged picture";
  } catch (const TemplateFileError& refusal) {
    EXPECT_NE(run.err.find(dir.File("damaged.bmp") + ": " + refusal.Reason() + "\n"),
              std::string::npos)
        << run.err;
  }
  // The JPEG is 30 × 30 like the field and is reported all the same: its compression leaves greys,
  // which have to be decided into black and white.
  EXPECT_NE(run.err.find(pictures + "/ell.jpg: " + ScaledToFieldText(30, 30) + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("ell.png"), std::string::npos) << "a lossless 30 x 30 is taken as it is";
}

// A name a spreadsheet would run as a formula stays a text in the CSV,
// also behind a tab or a carriage return.
TEST(Companion, CsvCellsNeverStartAFormula) {
  TempDir dir;
  const std::vector<std::string> names = {"=1+1", "+", "-2", "@SUM(A1)", "\t=1", "\r=1"};
  EditDumpedState(dir.File("s.json"), [&](LessonState& state) {
    for (std::size_t i = 0; i < names.size(); ++i) state.names[i] = names[i];
  });
  const auto run =
      RunWith({"--load-state", dir.File("s.json"), "--dir", kTemplates, "--csv", "--noise"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string header = run.out.substr(0, run.out.find("\r\n"));
  // An apostrophe in front makes a cell plain text. The name that is a lone + stays as it is, and
  // so does the built-in + later in the row. The last of the six names is quoted as well, since a
  // carriage return could break the row; it does not end the header taken above, which is cut at
  // the first CR LF.
  EXPECT_EQ(header, "\"шум, %\",пикселей,'=1+1,+,'-2,'@SUM(A1),'\t=1,\"'\r=1\",3,+,&,всего");
}

// Names come from files: one with a line break, an escape sequence and a NUL
// must not forge a line of the text report or reach the terminal raw.
TEST(Companion, TheTextReportShowsNamesAndPathsWithoutControlCharacters) {
  TempDir dir;
  // Ten characters, as the dialogs take a name.
  const std::string forged = std::string("O\nQ\x1b[2J") + '\0' + "!";
  EditDumpedState(dir.File("s.json"), [&](LessonState& state) { state.names[0] = forged; });
  // The file name holds a line break and then the words of a verdict for Q. Printed raw, it would
  // look like a second recognised drawing.
  const std::string drawing = dir.File("a\nНарисованный символ: Q.bmp");
  std::filesystem::copy_file(Template("O.bmp"), drawing);
  // The second drawing does not exist, so that a path with a line break also goes to standard
  // error, where the same escaping is expected.
  const auto run = RunWith({"--load-state", dir.File("s.json"), drawing, dir.File("c\nd.bmp")});
  ASSERT_EQ(run.status, kExitFileFailed) << run.err;
  std::istringstream lines(run.out);
  // One drawing is graded, so one line may begin with the verdict's words. A count of 2 would mean
  // that the file name had forged one.
  int verdicts = 0;
  for (std::string line; std::getline(lines, line);) {
    verdicts += line.starts_with("Нарисованный символ:");
  }
  EXPECT_EQ(verdicts, 1) << run.out;
  const std::string shown = "O\\x0AQ\\x1B[2J\\x00!";
  EXPECT_NE(run.out.find("Нарисованный символ: " + shown + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(dir.File("a\\x0AНарисованный символ: Q.bmp") + "\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.err.find(dir.File("c\\x0Ad.bmp") + ": "), std::string::npos) << run.err;
  for (const std::string* text : {&run.out, &run.err}) {
    EXPECT_EQ(text->find('\x1b'), std::string::npos);
    EXPECT_EQ(text->find('\0'), std::string::npos);
  }
}

// The largest weights a kept lesson may hold still give numbers, never null.
TEST(Companion, ANetworkAtTheBoundReportsFiniteNetInputs) {
  TempDir dir;
  EditDumpedState(dir.File("s.json"), [](LessonState& state) {
    // Goes up to kMaxOutputs and not just to the nine outputs in use, so every row the file stores
    // is at the bound.
    for (int k = 1; k <= kMaxOutputs; ++k) {
      state.afterTraining.Biases[k] = kMaxStateMagnitude;
      for (double& w : state.afterTraining.Weights[k].Storage()) w = kMaxStateMagnitude;
    }
  });
  // A white cell adds nothing to a net input, so a wholly black field is the worst case: all 900
  // weights and the bias add up. Were the sum to become infinite, JSON would have no number for it
  // and the library would write null.
  SavePictureFile(GlyphRaster(kRasterSize, kRasterSize, kBlack), dir.File("black.bmp"));
  const auto run = RunWith({"--load-state", dir.File("s.json"), "--json", dir.File("black.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  const json net = json::parse(run.out)["drawings"][0]["netInputs"];
  ASSERT_EQ(net.size(), 9u);
  for (const auto& value : net) EXPECT_TRUE(value.is_number()) << run.out;
}

// The name becomes part of the test's name, where only letters, digits and underscores may stand.
// The reason is what follows the path in the message, compared from its start.
struct BadState {
  const char* name;
  const char* content;
  const char* reason;
};

class RefusedStates : public testing::TestWithParam<BadState> {};

TEST_P(RefusedStates, AreReportedAndNothingIsGraded) {
  TempDir dir;
  std::ofstream(dir.File("s.json")) << GetParam().content;
  const auto run = RunWith({"--load-state", dir.File("s.json"), Template("O.bmp")});
  EXPECT_EQ(run.status, kExitNotTrained);
  EXPECT_NE(run.err.find(dir.File("s.json") + ": " + GetParam().reason), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "") << "a refused run prints nothing but its reasons";
  const auto csv = RunWith({"--load-state", dir.File("s.json"), "--csv", Template("O.bmp")});
  // The CSV report is tried too, because it could easily print its header before the state is
  // read.
  EXPECT_EQ(csv.status, kExitNotTrained);
  EXPECT_EQ(csv.out, "");
}

// Each text is right up to the field it is about, so that this check is reached and no earlier one
// answers. The cases also show the order: OddPreset has no biases, yet the rate is reported, and
// ShortBiases has no weights, yet the biases are. Ten biases are expected beside nine outputs
// because the place for the tenth is always stored.
INSTANTIATE_TEST_SUITE_P(
    Contents, RefusedStates,
    testing::Values(BadState{"NotJson", "weights!", "не JSON"},
                    BadState{"Foreign", R"({"afterTraining":{}})",
                             "не состояние персептрона: нет поля format"},
                    BadState{"NoWeights",
                             R"({"format":1,"afterTraining":{"outputCount":9,"iterationCount":1,)"
                             R"("learningRate":0.2,"passCount":3,"biases":[0,0,0,0,0,0,0,0,0,0]}})",
                             "не состояние персептрона: weights"},
                    BadState{"ShortBiases",
                             R"({"format":1,"afterTraining":{"outputCount":9,"iterationCount":1,)"
                             R"("learningRate":0.2,"passCount":3,"biases":[0,0]}})",
                             "не состояние персептрона: biases"},
                    BadState{"OddPreset",
                             R"({"format":1,"afterTraining":{"outputCount":9,"iterationCount":1,)"
                             R"("learningRate":0.5,"passCount":3}})",
                             "не состояние персептрона: скорость"},
                    BadState{"ElevenOutputs", R"({"format":1,"afterTraining":{"outputCount":11}})",
                             "не состояние персептрона: outputCount"},
                    // What people mistake for a network: the --json report.
                    BadState{"AReport",
                             R"({"biasHeaders":["W1,0"],"biasTexts":[""],"biases":[],)"
                             R"("drawings":[{"netInputs":[[[[1]]]]}]})",
                             "не состояние персептрона: это отчёт об оценке рисунков (--json), а "
                             "не сеть; сеть записывают «Сохранить сеть…» и --dump-state"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Companion, DumpsTheStateAfterStartUpAndAfterTheRun) {
  TempDir dir;
  const auto run = RunWith(
      {"--seed", "9", "--rate", "0.7", "--dir", kTemplates, "--dump-state", dir.File("s.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  const json state = json::parse(ReadText(dir.File("s.json")));
  Perceptron expected;
  // The generator is handed on from the first weights to the choice of the preset. The same calls
  // in the same order are needed for the weights to agree with those the companion dumped.
  WeightRandom random(9);
  InitPerceptron(expected, random);
  SelectLearningPreset(expected, 1, random);
  const json& start = state["afterStartUp"];
  EXPECT_EQ(state["format"], kStateFormat);
  EXPECT_EQ(state["seed"], 9u);
  EXPECT_EQ(state["names"][8], "&");
  EXPECT_EQ(start["outputCount"], 9);
  EXPECT_EQ(start["iterationCount"], 1);
  EXPECT_EQ(start["learningRate"].get<double>(), 0.7);
  EXPECT_EQ(start["passCount"], 6);
  // Steps of 97 from 1 to 874 look at 10 of the 900 weights, enough to notice a row that is
  // shifted or drawn in another order.
  for (int j = 1; j <= kInputCount; j += 97) {
    EXPECT_EQ(start["weights"][0][static_cast<std::size_t>(j - 1)].get<double>(),
              expected.Weights[1][j]);
  }
  // Ten rows although only nine outputs are in use: the row for a user's own character is stored
  // in any case.
  EXPECT_EQ(start["weights"].size(), 10u);
  EXPECT_EQ(start["weights"][9].size(), 900u);
  EXPECT_GT(state["afterTraining"]["iterationCount"].get<int>(), 1);
  // The dumped file is alone in its folder, so the temporary file it was written through is gone.
  EXPECT_EQ(testing_support::FilesIn(dir.Path()), std::vector<std::string>{"s.json"});
}

// --dump-state replaces its file as the templates are replaced: whole, with
// nothing followed or removed that is not its own, and the same refusals.
// A dump first clears its folder of what killed writes left, of any file.
TEST(Companion, DumpingRemovesWhatKilledWritesLeftInItsFolder) {
  TempDir dir;
  const pid_t dead = ::fork();
  // The child leaves with _exit, which runs no exit handlers and flushes no buffers inherited from
  // the test. The parent then waits for it: until that is done the number still belongs to a
  // process, and the file below would not count as a dead writer's.
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  // The name carries the program's mark and the number of the process that wrote it. It belongs to
  // other.json, not to the file dumped here, and has to go all the same.
  const std::string leftover = ".other.json.glyph-perceptron-tmp-" + std::to_string(dead) + "-3";
  std::ofstream(dir.File(leftover)) << "{";
  std::ofstream(dir.File("mine.txt")) << "kept";
  // Another program's temporary file: a dead writer's, but not this one's.
  const std::string notes = ".notes.txt.tmp-" + std::to_string(dead) + "-1";
  std::ofstream(dir.File(notes)) << "notes";
  const auto run =
      RunWith({"--seed", "4", "--dir", kTemplates, "--dump-state", dir.File("s.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Only the marked leftover is gone. The other temporary file has the number of the same dead
  // process in its name, so it is the mark and not the number alone that decides.
  EXPECT_EQ(testing_support::FilesIn(dir.Path()),
            (std::vector<std::string>{notes, "mine.txt", "s.json"}));
}

TEST(Companion, DumpStateRefusesWhatATemplateSaveRefuses) {
  TempDir dir;
  const std::string state = dir.File("s.json");
  std::filesystem::create_directory(state);
  auto run = RunWith({"--seed", "1", "--dir", kTemplates, "--dump-state", state});
  EXPECT_EQ(run.status, 1);
  // The target is a directory, and the system's own reason is passed on with the path.
  EXPECT_NE(run.err.find(state + ": " + std::strerror(EISDIR)), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_directory(state)) << "the directory is still there";
  std::filesystem::remove(state);

  testing_support::WriteBytes(dir.File("victim"), testing_support::Bytes(10, 7));
  // A link lies under the name a simple writer might take for its temporary file. Opened for
  // writing, it would lead to the victim and overwrite it, so the checks below look at the
  // victim's content and at the link itself.
  std::filesystem::create_symlink(dir.File("victim"), state + ".part");
  run = RunWith({"--seed", "1", "--dir", kTemplates, "--dump-state", state});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::ReadBytes(dir.File("victim")), testing_support::Bytes(10, 7));
  EXPECT_TRUE(std::filesystem::is_symlink(state + ".part"));
  EXPECT_EQ(testing_support::FilesIn(dir.Path()),
            (std::vector<std::string>{"s.json", "s.json.part", "victim"}));

  const auto before = testing_support::ReadBytes(state);
  // The templates are copied beside the state so that the ordinary user in the next step can read
  // them, wherever the originals lie.
  const auto templates = testing_support::CopyInto(kTemplates, dir.Path());
  // Root passes the permission checks, and a file with mode 0444 would refuse nothing, so this
  // part runs as an ordinary user. Putting a new file in place of the old one needs rights on the
  // folder only, which is why the mode of the file has to be looked at separately.
  testing_support::AsOrdinaryUser(dir.Path(), [&] {
    ::chmod(state.c_str(), 0444);
    const auto refused =
        RunWith({"--seed", "2", "--dir", templates.string(), "--dump-state", state});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(state + ": " + std::strerror(EACCES)), std::string::npos)
        << refused.err;
    EXPECT_EQ(testing_support::ReadBytes(state), before);
  });
}

// --dump-state onto a pipe, a socket or a device, or a link to one, leaves
// it as it is; a new file gets the umask's mode, a replaced one keeps its
// own.
TEST(Companion, DumpStateReplacesNothingButAFileOrALink) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe.json").c_str(), 0666), 0);
  std::filesystem::create_symlink(dir.File("pipe.json"), dir.File("to-pipe.json"));
  std::vector<std::pair<std::string, std::string>> targets = {
      {dir.File("pipe.json"), "это не обычный файл, а именованный канал"},
      {dir.File("to-pipe.json"), "это не обычный файл, а именованный канал"}};
  // Device 1, 3 is the null device on Linux. The link named stdout leads to it, as a path given
  // for "print it" often does; replacing the node would leave an ordinary file in its place.
  if (::geteuid() == 0) {  // only root makes device nodes
    ASSERT_EQ(::mknod(dir.File("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    std::filesystem::create_symlink(dir.File("null"), dir.File("stdout"));
    targets.emplace_back(dir.File("null"), "это не обычный файл, а устройство");
    targets.emplace_back(dir.File("stdout"), "это не обычный файл, а устройство");
  }
  for (const auto& [target, reason] : targets) {
    const auto run = RunWith({"--seed", "2", "--dir", kTemplates, "--dump-state", target});
    EXPECT_EQ(run.status, 1) << target;
    EXPECT_NE(run.err.find(target + ": " + reason), std::string::npos) << run.err;
    struct stat info {};
    // lstat does not follow a link, so for the two links it shows whether the link itself is still
    // there; stat would only tell about what it leads to.
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode)) << target << " was replaced";
  }
  // The mask belongs to the whole process, so it is put back right after the run and before the
  // first ASSERT, which could leave the test early. Under 077 a file asked for with 0666 gets
  // 0600, which is the mode expected.
  const mode_t mask = ::umask(077);
  const auto run =
      RunWith({"--seed", "2", "--dir", kTemplates, "--dump-state", dir.File("new.json")});
  ::umask(mask);
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("new.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // 0640 differs from the 0600 the file was made with, so the check below can tell a mode that was
  // kept from one that was set anew.
  ASSERT_EQ(::chmod(dir.File("new.json").c_str(), 0640), 0);
  std::filesystem::create_symlink(dir.File("new.json"), dir.File("kept.json"));
  ASSERT_EQ(
      RunWith({"--seed", "3", "--dir", kTemplates, "--dump-state", dir.File("kept.json")}).status,
      0);
  ASSERT_EQ(::stat(dir.File("new.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("kept.json")));
  // The seed 3 was dumped through the link, and it is found in the file the link leads to.
  // Together with the check before it, this shows that the link was followed and not replaced.
  EXPECT_EQ(ReadStateFile(dir.File("new.json")).seed, std::optional<std::uint64_t>(3));
}

TEST(Companion, APipeGivenAsADrawingIsReportedNotWaitedFor) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("drawing.bmp").c_str(), 0644), 0);
  ::alarm(20);  // a blocking open would wait for a writer forever
  // The default action of the alarm's signal is to end the process, so a run that hangs fails
  // within 20 seconds instead of holding up the tests. The call with 0 takes the alarm back, or it
  // would strike a later test.
  const auto run =
      RunWith({"--seed", "1", "--dir", kTemplates, dir.File("drawing.bmp"), kTemplates + "/O.bmp"});
  ::alarm(0);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(dir.File("drawing.bmp") + ": это не обычный файл, а именованный канал"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("Нарисованный символ: O"), std::string::npos) << "the others go on";
}

TEST(Companion, TrainsAUserTemplateAsTheTenth) {
  TempDir dir;
  // The user's template has to lie in the same folder as the nine built-in ones, so they are
  // copied to where it can be added.
  for (const auto& entry : std::filesystem::directory_iterator(kTemplates)) {
    std::filesystem::copy_file(entry.path(), dir.Path() / entry.path().filename());
  }
  GlyphRaster own;
  // A diagonal of 20 pixels from (5, 5) to (24, 24), a shape of its own beside the built-in
  // characters.
  for (int i = 5; i < 25; ++i) own.SetPixel(i, i, kBlack);
  SavePictureFile(own, dir.File("Косая.bmp"));
  // The option takes the name without .bmp, and the name is at once the file's and the
  // character's. It is in Cyrillic, so this also covers names outside ASCII on the way from the
  // command line to the report.
  const auto run = RunWith({"--seed", "6", "--dir", dir.Path().string(), "--user-template", "Косая",
                            dir.File("Косая.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Нарисованный символ: Косая"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace ocr::companion
