// A lesson kept in a file and taken up again.

#include "lesson/state_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../engine/reference_rule.h"
#include "../support/example_helpers.h"
#include "../support/scratch_files.h"
#include "memory_store.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

using reference::BitIdentical;
using testing_support::MemoryStore;

// A view of the text's own bytes, not a copy, so the text has to outlive the span. A temporary
// passed straight on, as in ParseState(BytesOf(StateText(kept))), lives until that whole
// expression is done.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Looks through the weights, not the biases, of every output. -0.0 == 0.0 is true, so the
// comparison finds zeros of both signs and only the sign bit tells them apart.
bool HasNegativeZero(const Perceptron& p) {
  for (int k = 1; k <= kMaxOutputs; ++k) {
    for (const double w : p.Weights[k].Storage()) {
      if (w == 0.0 && std::signbit(w)) return true;
    }
  }
  return false;
}

// The lesson draws its weights from seed 5 and keeps its templates in memory. The edits further
// down search the written text for "seed":5, so another seed here would leave them nothing to
// replace. The store is declared before the lesson that is built on it.
class StateFile : public testing::Test {
 protected:
  StateFile() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(5, store) {}

  // A lesson with something to keep: a preset, a user template, a run.
  void Teach() {
    // The preset decides the "passCount":6 that later edits look for in the text.
    lesson.SelectPreset(1);
    // The user template is the same picture as «L», under another name. Two outputs then claim one
    // picture, so at least one of the two is still answered wrongly after every pass of the
    // training run; the MoreWrongThanChecked edit relies on that.
    store.files["Мой.bmp"] = store.files.at("L.bmp");
    lesson.UseExistingTemplate("Мой");
    lesson.TrainingRun();
  }

  MemoryStore store;
  Lesson lesson;
};

TEST_F(StateFile, ReadsBackBitForBit) {
  Teach();
  const LessonState kept = lesson.State();
  // Without a negative zero in the network, the bitwise comparison below would pass even if the
  // text dropped the sign of zero.
  ASSERT_TRUE(HasNegativeZero(kept.afterStartUp)) << "the round trip must carry a -0.0";
  const std::string text = StateText(kept);
  const LessonState read = ParseState(BytesOf(text));
  EXPECT_TRUE(BitIdentical(read.afterStartUp, kept.afterStartUp));
  EXPECT_TRUE(BitIdentical(read.afterTraining, kept.afterTraining));
  EXPECT_EQ(read.names, kept.names);
  EXPECT_EQ(read.seed, std::optional<std::uint64_t>(5));
  // Writing the read state once more and comparing the texts also covers the written fields that
  // have no check of their own here.
  EXPECT_EQ(StateText(read), text);

  // Taken up by another lesson, it is the same lesson.
  MemoryStore otherStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  // Seed 99 gives this lesson different weights to begin with, so any agreement below has to come
  // from Load. Its store has no file for the user template: the name alone is taken up.
  Lesson other(99, otherStore);
  other.Load(read);
  EXPECT_TRUE(BitIdentical(other.Network(), lesson.Network()));
  EXPECT_EQ(other.TemplateNames(), lesson.TemplateNames());
  EXPECT_TRUE(other.HasTrained());
  // The text includes the seed, so the other lesson must now write 5 and no longer its own 99.
  EXPECT_EQ(StateText(other.State()), text);
}

TEST_F(StateFile, WritesAndReadsAFile) {
  Teach();
  testing_support::TempDir dir;
  WriteStateFile(lesson.State(), dir.File("lesson.json"));
  const LessonState read = ReadStateFile(dir.File("lesson.json"));
  EXPECT_TRUE(BitIdentical(read.afterTraining, lesson.Network()));
  // The directory must hold the written file and nothing else; a helper file left beside it would
  // fail here.
  EXPECT_EQ(testing_support::FilesIn(dir.Path()), std::vector<std::string>{"lesson.json"});
}

// Two ways to fail, a file that is not there and a file with foreign contents, have to arrive as
// the same exception type with the path in it, so that a caller can handle both in one place.
TEST_F(StateFile, AFileThatCannotBeReadNamesItsPath) {
  testing_support::TempDir dir;
  try {
    ReadStateFile(dir.File("missing.json"));
    FAIL() << "read a missing file";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), dir.File("missing.json"));
    // For a missing file the reason is the system's own wording for ENOENT, word for word.
    EXPECT_EQ(error.Reason(), std::strerror(ENOENT));
  }
  // [1] is valid JSON but an array, so it gets past the JSON syntax and is refused for having no
  // format field. Parsed from memory such a text throws StateFormatError; read from a file, the
  // same reason comes with the path.
  testing_support::WriteBytes(dir.File("text.json"), {'[', '1', ']'});
  try {
    ReadStateFile(dir.File("text.json"));
    FAIL() << "read a foreign file";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), dir.File("text.json"));
    EXPECT_EQ(error.Reason(), "не состояние персептрона: нет поля format со значением 1");
  }
}

// A network at the bound, whatever is drawn, gives finite net inputs.
TEST_F(StateFile, TheBoundKeepsEveryNetInputFinite) {
  LessonState state = lesson.State();
  for (int k = 1; k <= kMaxOutputs; ++k) {
    // Odd outputs get the upper bound and even ones the lower. Every weight of an output takes the
    // sign of its bias, so weights and bias do not cancel each other: 900 weights of 1000 add up
    // to 900,000 in size.
    state.afterTraining.Biases[k] = k % 2 ? kMaxStateMagnitude : -kMaxStateMagnitude;
    for (double& w : state.afterTraining.Weights[k].Storage()) w = state.afterTraining.Biases[k];
  }
  // Going through the text also shows that the bound itself is accepted, on both sides, and not
  // only values inside it.
  const LessonState read = ParseState(BytesOf(StateText(state)));
  lesson.Load(read);
  const Recognition& all = lesson.Recognize(GlyphRaster(kRasterSize, kRasterSize, kBlack));
  // All kMaxOutputs rows were filled, but only the outputs this lesson has templates for are
  // checked.
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    EXPECT_TRUE(std::isfinite(all.DrawnNetInput[k])) << k;
  }
}

// Every network training can leave, the reader takes back: from the worst
// networks it accepts, «O», «L» and «Обучение» either train or stop with
// the reason before a value or the counter passes a bound.
TEST_F(StateFile, TrainingFromTheWorstAcceptedNetworksLeavesANetworkItReadsBack) {
  // Each function gives the value for output k and input i, with i = -1 standing for the bias. In
  // "alternating", output 1 has the bias -1000, since (1 - 1) % 2 is 0, then weights of +1000,
  // -1000 and so on; output 2 has them the other way round.
  const std::vector<std::pair<const char*, double (*)(int, int)>> networks = {
      {"every value +1000", [](int, int) { return kMaxStateMagnitude; }},
      {"every value -1000", [](int, int) { return -kMaxStateMagnitude; }},
      {"alternating",
       [](int k, int i) { return (k + i) % 2 ? kMaxStateMagnitude : -kMaxStateMagnitude; }},
      {"rows alternating",
       [](int k, int) { return k % 2 ? kMaxStateMagnitude : -kMaxStateMagnitude; }}};
  // From 1 the counter has its whole range ahead; from three below the bound it has almost none,
  // so training soon runs into it.
  for (const std::int32_t counter : {1, kMaxStateIterationCount - 3}) {
    for (const auto& [name, value] : networks) {
      SCOPED_TRACE(std::string(name) + ", counter " + std::to_string(counter));
      // The lesson is shared by all the cases, so this state still holds what the last case left.
      // The loop below overwrites every bias and weight and the counter is set after it, so none
      // of that training carries over.
      LessonState state = lesson.State();
      for (int k = 1; k <= kMaxOutputs; ++k) {
        state.afterTraining.Biases[k] = value(k, -1);
        auto row = state.afterTraining.Weights[k].Storage();
        for (int i = 0; i < kInputCount; ++i) row[static_cast<std::size_t>(i)] = value(k, i);
      }
      state.afterTraining.IterationCount = counter;
      // The commands below run one after another on this network without another Load, so each
      // begins with what the one before left, even when that one stopped with an error.
      lesson.Load(ParseState(BytesOf(StateText(state))));
      int stopped = 0;
      for (const auto& command : std::vector<std::function<void()>>{
               [&] { lesson.TrainTemplate(1); }, [&] { lesson.TrainTemplate(4); },
               [&] { lesson.TrainingRun(); }}) {
        try {
          command();
        } catch (const TrainingStoppedError& error) {
          ++stopped;
          // «Не усвоен» means not learnt. A stop is allowed here only because a value or the
          // counter would pass its bound, not because training went on without success.
          EXPECT_EQ(std::string(error.what()).find("не усвоен"), std::string::npos) << error.what();
        }
        // Checked after a stopped command as well as a finished one: a network left halfway
        // through training must be just as readable.
        const LessonState kept = lesson.State();
        const LessonState read = ParseState(BytesOf(StateText(kept)));
        EXPECT_EQ(StateText(read), StateText(kept));
      }
      // Only the nearly full counter is sure to stop some command. From 1, stopping and finishing
      // are both accepted, so nothing is asked of the count.
      if (counter != 1) {
        EXPECT_GT(stopped, 0) << "the counter fills up";
      }
    }
  }
}

// A kept lesson, edited one way to something it must not be.
struct Refusal {
  const char* name;
  void (*edit)(std::string& text);
  const char* reason;  // the start of what the refusal says
};

// Changes the first match only. In a kept state afterStartUp is written before afterTraining, so
// an edit of "weights" or "biases" lands in the starting network unless the search starts further
// on. When the text is not found, ASSERT_NE records the failure and leaves this function, not the
// calling test.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class RefusedStates : public StateFile, public testing::WithParamInterface<Refusal> {};

// Parsing and taking up are in one try block, so it does not matter which of them refuses. The
// state is noted before the attempt and compared as text after it, so a refusal that had already
// changed part of the lesson would show.
TEST_P(RefusedStates, SayWhyAndChangeNothing) {
  Teach();
  std::string text = StateText(lesson.State());
  GetParam().edit(text);
  const LessonState before = lesson.State();
  try {
    lesson.Load(ParseState(BytesOf(text)));
    FAIL() << "took up a state it should refuse";
  } catch (const StateFormatError& error) {
    // rfind with position 0 can match only at the very start, so this is a prefix test. The table
    // can leave out the changeable end of a message, such as the JSON parser's own details after
    // "не JSON (".
    EXPECT_EQ(std::string(error.what()).rfind(GetParam().reason, 0), 0u) << error.what();
  }
  EXPECT_EQ(StateText(lesson.State()), StateText(before));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RefusedStates,
    testing::Values(
        Refusal{"NoJson", [](std::string& kept) { kept.resize(kept.size() / 2); }, "не JSON ("},
        Refusal{"Foreign", [](std::string& kept) { kept = R"({"name":"drawing","width":30})"; },
                "не состояние персептрона: нет поля format"},
        Refusal{"OtherFormat",
                [](std::string& kept) { Replace(kept, R"("format":1)", R"("format":2)"); },
                "не состояние персептрона: нет поля format со значением 1"},
        Refusal{"NineRows",
                [](std::string& kept) {
                  // The erased span runs from the closing bracket of the first row to the double
                  // bracket that ends the weights. The text stays valid JSON, with a single row
                  // where ten are asked for.
                  const auto last = kept.find("],[", kept.find(R"("afterTraining")"));
                  const auto end = kept.find("]]", last);
                  kept.erase(last, end - last);
                },
                "не состояние персептрона: weights — не массив из 10 строк"},
        Refusal{"ShortRow",
                [](std::string& kept) {
                  // The added 0 makes the first row 901 numbers long; the count has to be exactly
                  // 900.
                  Replace(kept, R"("weights":[[)",
                          R"("weights":[[)"
                          "0,");
                },
                "не состояние персептрона: weights — не массив из 900 чисел"},
        Refusal{"NineBiases",
                [](std::string& kept) { Replace(kept, R"("biases":[)", R"("biases":[0,)"); },
                "не состояние персептрона: biases — не массив из 10 чисел"},
        Refusal{"TextWeight",
                [](std::string& kept) { Replace(kept, R"("weights":[[)", R"("weights":[["0",)"); },
                "не состояние персептрона: weights"},
        Refusal{"TextCount",
                [](std::string& kept) {
                  // The old number becomes the value of an added field x, which keeps the text
                  // valid JSON. The refusal must still name iterationCount, whose value is now a
                  // text, and not the unknown x.
                  Replace(kept, R"("iterationCount":)",
                          R"("iterationCount":"1",)"
                          R"("x":)");
                },
                "не состояние персептрона: iterationCount"},
        Refusal{"NamesNotTexts",
                [](std::string& kept) { Replace(kept, R"("names":[")", R"("names":[1,")"); },
                "не состояние персептрона: names"},
        Refusal{"NameMissing",
                [](std::string& kept) { Replace(kept, R"("names":["O",)", R"("names":[)"); },
                "не состояние персептрона: names — не по названию на каждый выход"},
        Refusal{"NoStartUp",
                [](std::string& kept) { Replace(kept, R"("afterStartUp")", R"("beforeStartUp")"); },
                "не состояние персептрона: afterStartUp — не объект"},
        // What a hostile file tries: nesting to exhaust the stack, sums that
        // overflow, keys the schema does not have or has once, numbers out of
        // range, bytes after the document.
        Refusal{
            "DeepNesting",
            [](std::string& kept) { kept = std::string(300000, '[') + std::string(300000, ']'); },
            "не состояние персептрона: вложенность глубже 4 уровней"},
        Refusal{"DeepInsideAMember",
                [](std::string& kept) { Replace(kept, R"("seed":5)", R"("seed":[[[[1]]]])"); },
                "не состояние персептрона: вложенность глубже 4 уровней"},
        Refusal{"HugeWeight",
                [](std::string& kept) {
                  // 12 is the length of "weights":[[, so at points to the first digit or sign of
                  // the first weight, and the number ends at the next comma or bracket. 1e308 is
                  // still a finite double, but two of them add up to infinity, so checking each
                  // value for being finite would not be enough.
                  const auto at = kept.find(R"("weights":[[)") + 12;
                  kept.replace(at, kept.find_first_of(",]", at) - at, "1e308");
                },
                "не состояние персептрона: weights — не все элементы числа от -1000 до 1000"},
        Refusal{"WeightAboveTheBound",
                [](std::string& kept) {
                  // The search starts at afterTraining, so this edit tries the bound on the
                  // trained network, where HugeWeight tries it on the starting one. Doubles just
                  // beyond 1000 are about 1.14e-13 apart, so this text reads as the very next
                  // double past -1000: the smallest overstep there is.
                  const auto row = kept.find(R"("weights":[[)", kept.find(R"("afterTraining")"));
                  const auto end = kept.find_first_of(",]", row + 12);
                  kept.replace(row + 12, end - row - 12, "-1000.0000000000001");
                },
                "не состояние персептрона: weights — не все элементы числа от -1000 до 1000"},
        Refusal{"BiasAboveTheBound",
                [](std::string& kept) {
                  // 10 is the length of "biases":[, so the first bias is the number replaced.
                  const auto at = kept.find(R"("biases":[)") + 10;
                  kept.replace(at, kept.find_first_of(",]", at) - at, "-1e17");
                },
                "не состояние персептрона: biases — не все элементы числа от -1000 до 1000"},
        Refusal{"ExtraKey",
                [](std::string& kept) { Replace(kept, R"("format":1)", R"("format":1,"x":0)"); },
                "не состояние персептрона: лишнее поле x"},
        Refusal{"ExtraKeyOfANetwork",
                [](std::string& kept) { Replace(kept, R"("biases":)", R"("x":[],"biases":)"); },
                "не состояние персептрона: afterStartUp: лишнее поле x"},
        Refusal{"ExtraKeyWithALineBreak",
                [](std::string& kept) { Replace(kept, R"("format":1)", R"("format":1,"a\nb":0)"); },
                "не состояние персептрона: лишнее поле a\\x0Ab"},
        Refusal{"SecondTraining",
                [](std::string& kept) {
                  // 15 is the length of "afterStartUp":, so from is where that network's value
                  // starts, and it ends before the comma of the next member. The copy is a valid
                  // network in itself; only its key, now there twice, is wrong. It goes in two
                  // characters before the end of the text, still inside the outer object.
                  const auto from = kept.find(R"("afterStartUp":)") + 15;
                  const auto to = kept.find(R"(,"afterTraining":)");
                  kept.insert(kept.size() - 2,
                              R"(,"afterTraining":)" + kept.substr(from, to - from));
                },
                "не состояние персептрона: поле afterTraining дважды в одном объекте"},
        Refusal{"NegativeSeed",
                [](std::string& kept) { Replace(kept, R"("seed":5)", R"("seed":-5)"); },
                "не состояние персептрона: seed — не целое число от 0 до 18446744073709551615"},
        Refusal{"SeedBeyond64Bits",
                [](std::string& kept) {
                  // This is 2 to the power 64, one more than the largest seed that fits. Wrapped
                  // to 64 bits it would become 0, and rounded to a double it would look like an
                  // ordinary whole number.
                  Replace(kept, R"("seed":5)", R"("seed":18446744073709551616)");
                },
                "не состояние персептрона: seed"},
        Refusal{"NoSeed", [](std::string& kept) { Replace(kept, R"(,"seed":5)", ""); },
                "не состояние персептрона: seed"},
        Refusal{"FormatAsAFraction",
                [](std::string& kept) { Replace(kept, R"("format":1)", R"("format":1.5)"); },
                "не состояние персептрона: нет поля format со значением 1"},
        Refusal{"RateAndPassesOfTwoPresets",
                [](std::string& kept) { Replace(kept, R"("passCount":6)", R"("passCount":3)"); },
                "не состояние персептрона: скорость и число проходов не из списка"},
        Refusal{"CounterAboveTheBound",
                [](std::string& kept) {
                  // 17 is the length of "iterationCount":. The number may be the last member of
                  // its object, so the search for its end also stops at a brace. 2147483648 is one
                  // above the bound and would turn negative in a 32-bit integer.
                  const auto at = kept.find(R"("iterationCount":)") + 17;
                  kept.replace(at, kept.find_first_of(",}", at) - at, "2147483648");
                },
                "не состояние персептрона: iterationCount — нет целого числа от 1 до 2147483647"},
        Refusal{"CounterAFraction",
                [](std::string& kept) {
                  // A fraction is refused only when it is not whole: 2.5 is, while AcceptedStates
                  // has 10.0 taken for 10.
                  const auto at = kept.find(R"("iterationCount":)") + 17;
                  kept.replace(at, kept.find_first_of(",}", at) - at, "2.5");
                },
                "не состояние персептрона: iterationCount"},
        Refusal{"EmptyName",
                [](std::string& kept) { Replace(kept, R"("names":["O",)", R"("names":["",)"); },
                "не состояние персептрона: names — название пустое или длиннее 10 знаков"},
        // Valid JSON, but half of a surrogate pair is no text.
        Refusal{
            "HalfASurrogatePair",
            [](std::string& kept) { Replace(kept, R"("names":["O",)", R"("names":["\ud800",)"); },
            "не состояние персептрона: строка с половиной суррогатной пары"},
        Refusal{
            "ElevenEmoji",
            [](std::string& kept) {
              // Each emoji is one character written as a pair of escapes: six in the first piece
              // and five in the second. That makes eleven, one over the limit even when a pair
              // counts once.
              Replace(
                  kept, R"("names":["O",)",
                  R"("names":["\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00)"
                  R"(\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00",)");
            },
            "не состояние персептрона: names — название пустое или длиннее 10 знаков"},
        Refusal{"LongName",
                [](std::string& kept) {
                  // Eleven letters, one more than a name may have; in UTF-8 they take 22 bytes.
                  Replace(kept, R"("names":["O",)", R"("names":["Одиннадцать",)");
                },
                "не состояние персептрона: names — название пустое или длиннее 10 знаков"},
        Refusal{"TenthNameAPath",
                [](std::string& kept) { Replace(kept, R"("Мой"])", R"("../x"])"); },
                "не состояние персептрона: names — десятое название не годится"},
        // Refused as it is read, before a tree of it is built.
        Refusal{"AMillionValues",
                [](std::string& kept) {
                  // The million zeros sit under a field x that would be refused anyway. The
                  // expected reason is the number of values and not the unknown field, which shows
                  // that the count is kept while reading.
                  std::string extra = R"("x":[0)";
                  for (int i = 1; i < 1000000; ++i) extra += ",0";
                  Replace(kept, R"("format":1)", R"("format":1,)" + extra + "]");
                },
                "не состояние персептрона: больше 18084 значений"},
        Refusal{"ManyMembers",
                [](std::string& kept) {
                  // The keys k0, k1 and so on all differ, so none of them is refused as a repeated
                  // field. The limit of 16 fields is passed long before the limit on values, so
                  // that is the reason given.
                  std::string extra;
                  for (int i = 0; i < 100000; ++i) extra += ",\"k" + std::to_string(i) + "\":0";
                  Replace(kept, R"("format":1)", R"("format":1)" + extra);
                },
                "не состояние персептрона: в объекте больше 16 полей"},
        Refusal{"UnknownPreparation",
                [](std::string& kept) {
                  // Teach leaves the default preparation, which is not written, so the added input
                  // is the only one and not a repeated field.
                  Replace(kept, R"("afterTraining":{)", R"("afterTraining":{"input":"centre",)");
                },
                "не состояние персептрона: input — не first, none, frame или mass"},
        Refusal{"PreparationNull",
                [](std::string& kept) {
                  // Leaving the field out means the default, but a null in its place is not the
                  // same as leaving it out.
                  Replace(kept, R"("afterTraining":{)", R"("afterTraining":{"input":null,)");
                },
                "не состояние персептрона: input — не first, none, frame или mass"},
        Refusal{"AveragedNotABoolean",
                [](std::string& kept) {
                  // The number 1 is not taken for true: a flag must be a JSON boolean.
                  Replace(kept, R"("afterTraining":{)", R"("afterTraining":{"averaged":1,)");
                },
                "не состояние персептрона: averaged — не true или false"},
        Refusal{"BytesAfterANul", [](std::string& kept) { kept += std::string("\0{}", 3); },
                "не JSON ("},
        Refusal{"TextAfterTheDocument", [](std::string& kept) { kept += "[]"; }, "не JSON ("}),
    [](const auto& param) { return std::string(param.param.name); });

// What the published schema allows, the reader takes: a whole number
// written as a fraction is the same number.
struct Accepted {
  const char* name;
  void (*edit)(std::string& text);
};

class AcceptedStates : public StateFile, public testing::WithParamInterface<Accepted> {};

TEST_P(AcceptedStates, ReadAsTheSameLesson) {
  Teach();
  const std::string text = StateText(lesson.State());
  std::string edited = text;
  GetParam().edit(edited);
  // Makes sure the edit took hold; an unchanged text would pass the comparison below without
  // testing anything.
  ASSERT_NE(edited, text);
  const LessonState read = ParseState(BytesOf(edited));
  // Written again, the state has the usual spelling: 10.0 comes back as 10 and 6e0 as 6, so the
  // result equals the text before the edit.
  EXPECT_EQ(StateText(read), text);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, AcceptedStates,
    testing::Values(
        Accepted{"FormatAsAFraction",
                 [](std::string& kept) { Replace(kept, R"("format":1)", R"("format":1.0)"); }},
        Accepted{"CountsAsFractions",
                 [](std::string& kept) {
                   Replace(kept, R"("outputCount":10)", R"("outputCount":10.0)");
                   Replace(kept, R"("passCount":6)", R"("passCount":6e0)");
                 }},
        Accepted{"SeedAsAFraction",
                 [](std::string& kept) { Replace(kept, R"("seed":5)", R"("seed":5.0)"); }}),
    [](const auto& param) { return std::string(param.param.name); });

// How drawings are prepared and whether the weights are averaged travel with
// the network; a network of a new lesson's kind is written as it always was.
TEST_F(StateFile, KeepsHowDrawingsArePreparedAndWhetherTheWeightsAreAveraged) {
  Teach();
  const std::string plain = StateText(lesson.State());
  // Both fields are left out while they have their defaults, and a text without input reads as
  // FirstInk. Writing them always would change the text of every plain lesson.
  EXPECT_EQ(plain.find("\"input\""), std::string::npos);
  EXPECT_EQ(plain.find("\"averaged\""), std::string::npos);
  EXPECT_EQ(ParseState(BytesOf(plain)).afterTraining.Input, Preparation::FirstInk);

  lesson.SetPreparation(Preparation::Frame);
  lesson.SetExamples(NoisyTemplateCopies(lesson, 2, 10, 1), {});
  lesson.ExampleRun({.passes = 2, .fresh = false, .orderSeed = 1, .averaged = true});
  ASSERT_TRUE(lesson.Network().Averaged);
  const std::string text = StateText(lesson.State());
  EXPECT_NE(text.find(R"("input":"frame")"), std::string::npos);
  EXPECT_NE(text.find(R"("averaged":true)"), std::string::npos);
  const LessonState read = ParseState(BytesOf(text));
  EXPECT_EQ(read.afterTraining.Input, Preparation::Frame);
  EXPECT_TRUE(read.afterTraining.Averaged);
  // The preparation belongs to both networks, since the starting one must see drawings the same
  // way. Being averaged is a mark of the training just done, so the starting network does not
  // carry it.
  EXPECT_EQ(read.afterStartUp.Input, Preparation::Frame);
  EXPECT_FALSE(read.afterStartUp.Averaged);

  MemoryStore otherStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  Lesson other(99, otherStore);
  other.Load(read);
  EXPECT_EQ(other.InputPreparation(), Preparation::Frame);
  const GlyphRaster drawing = lesson.TrainingExamples().Picture(3);
  const Recognition& here = lesson.Recognize(drawing);
  const Recognition& there = other.Recognize(drawing);
  // Equal vectors show that the other lesson really prepares drawings by the frame and does not
  // merely report that setting; equal net inputs add that its weights are the same.
  EXPECT_EQ(there.DrawnVector, here.DrawnVector);
  EXPECT_EQ(there.DrawnNetInput, here.DrawnNetInput);
  EXPECT_EQ(StateText(other.State()), text);
}

// The bound itself is still accepted; one more is refused by the CounterAboveTheBound edit.
TEST_F(StateFile, TheCounterIsTakenUpToItsBound) {
  LessonState state = lesson.State();
  state.afterTraining.IterationCount = kMaxStateIterationCount;
  EXPECT_EQ(ParseState(BytesOf(StateText(state))).afterTraining.IterationCount,
            kMaxStateIterationCount);
}

// ---- A whole lesson ------------------------------------------------------------------

// A lesson with runs of every kind: the training run, a template button, a
// run over examples kept apart and averaged, and one being stepped through.
class LessonFile : public StateFile {
 protected:
  // Leaves four runs in a fixed order: 1 the training run made by Teach, 2 the template button for
  // output 4, 3 the run over examples, 4 the one being stepped. The edits of RefusedLessons and
  // the messages they expect name runs by these numbers, so a run added or moved here changes them
  // too.
  void TeachEveryKindOfRun() {
    Teach();
    lesson.TrainTemplate(4);
    lesson.SetExamples(NoisyTemplateCopies(lesson, 3, 15, 1),
                       NoisyTemplateCopies(lesson, 2, 20, 2));
    lesson.ExampleRun({.passes = 3, .fresh = true, .orderSeed = 4, .averaged = true});
    lesson.SelectPreset(0);
    // Five steps begin the run but do not finish it. The check after the loop matters: a run that
    // had ended would not be kept as interrupted.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(lesson.Step());
    ASSERT_TRUE(lesson.IsStepping());
  }
};

// Kept and taken up by another lesson, the lesson is whole: its network,
// names and seed as a kept network, and every run of its curve, numbered
// as they were; the next run is numbered after them. The companion reads
// the same file as the network it keeps.
TEST_F(LessonFile, ComesBackWhole) {
  TeachEveryKindOfRun();
  const KeptLesson kept = lesson.Kept();
  ASSERT_EQ(kept.runs.size(), 4u);
  EXPECT_TRUE(kept.runs.back().interrupted) << "the run being stepped through ends there";
  EXPECT_FALSE(lesson.Runs().back().interrupted) << "and goes on in the lesson itself";
  const std::string text = LessonText(kept);
  const KeptLesson read = ParseLesson(BytesOf(text));
  EXPECT_EQ(read.runs, kept.runs);
  EXPECT_EQ(read.runsMade, 4);
  EXPECT_EQ(LessonText(read), text);
  EXPECT_EQ(StateText(ParseState(BytesOf(text))), StateText(lesson.State()));

  MemoryStore otherStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  otherStore.files["Мой.bmp"] = otherStore.files.at("L.bmp");
  Lesson other(99, otherStore);
  // Gives the other lesson a run of its own, so that the comparison of runs below shows TakeUp
  // replaces the record and does not add to it.
  other.TrainingRun();
  other.TakeUp(read);
  EXPECT_TRUE(BitIdentical(other.Network(), lesson.Network()));
  EXPECT_EQ(other.TemplateNames(), lesson.TemplateNames());
  EXPECT_EQ(other.Runs(), kept.runs);
  // The run that was being stepped through comes back as a finished entry of the record, not as
  // one to go on with.
  EXPECT_FALSE(other.IsStepping());
  other.TrainTemplate(2);
  // Numbering goes on from the four runs made in the kept lesson; the run this lesson made before
  // TakeUp does not count.
  EXPECT_EQ(other.Runs().back().number, 5);

  testing_support::TempDir dir;
  WriteLessonFile(kept, dir.File("урок.json"));
  EXPECT_EQ(ReadLessonFile(dir.File("урок.json")).runs, kept.runs);
}

// The longest record is kept from its newest run back, as far as the
// reader's bound goes: every lesson file written reads back.
TEST_F(LessonFile, ALongRecordKeepsItsNewestRuns) {
  Teach();
  KeptLesson kept = lesson.Kept();
  // Runs over examples of 30 passes each, every character corrected.
  PassRecord pass;
  pass.checked = 900;
  pass.testChecked = 300;
  // Ten corrections for each pass are what makes the record too long: 400 runs of 30 passes give
  // 120,000 pairs, or 240,000 numbers, where the reader takes at most 200,000 values in the runs.
  for (int k = 1; k <= 10; ++k) pass.corrections.emplace_back(k, 1000 + k);
  kept.runs.clear();
  for (int n = 1; n <= 400; ++n) {
    RunRecord run;
    run.number = n;
    run.rate = 0.7;
    run.examples = true;
    run.passes.assign(30, pass);
    kept.runs.push_back(std::move(run));
    // Changed after the run is stored, so it shows in the next one: run 1 has 0 wrong, run 2 has
    // 1. With its number too, each run differs from the others, and a wrong choice of runs would
    // be noticed.
    pass.stillWrong = n % 900;
  }
  // One more than the last number in the record. The count must come back as it was given, not be
  // worked out again from the runs that were kept.
  kept.runsMade = 401;
  const KeptLesson read = ParseLesson(BytesOf(LessonText(kept)));
  // Some runs must have been dropped, or the limit was not tested. It also keeps the comparison
  // from the back in range, as read is now the shorter list; the next check makes sure that a good
  // part survived.
  ASSERT_LT(read.runs.size(), kept.runs.size());
  ASSERT_GT(read.runs.size(), 100u);
  EXPECT_TRUE(std::equal(read.runs.rbegin(), read.runs.rend(), kept.runs.rbegin()));
  EXPECT_EQ(read.runsMade, kept.runsMade);
}

// The whole record of runs replaced by `value`.
void ReplaceRuns(std::string& text, const std::string& value) {
  // 7 is the length of "runs": without the bracket, so the replaced part begins at the opening
  // bracket and reaches to the comma before runsMade. A value of any JSON kind can therefore stand
  // in its place.
  const auto from = text.find(R"("runs":[)") + 7;
  text.replace(from, text.find(R"(,"runsMade")") - from, value);
}

class RefusedLessons : public LessonFile, public testing::WithParamInterface<Refusal> {};

// The lesson is in the middle of a stepped run while the refused text is tried. Comparing its kept
// text before and after covers that run and the whole record as well as the network.
TEST_P(RefusedLessons, SayWhyAndChangeNothing) {
  TeachEveryKindOfRun();
  std::string text = LessonText(lesson.Kept());
  GetParam().edit(text);
  const std::string before = LessonText(lesson.Kept());
  try {
    lesson.TakeUp(ParseLesson(BytesOf(text)));
    FAIL() << "took up a lesson it should refuse";
  } catch (const StateFormatError& error) {
    EXPECT_EQ(std::string(error.what()).rfind(GetParam().reason, 0), 0u) << error.what();
  }
  EXPECT_EQ(LessonText(lesson.Kept()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RefusedLessons,
    testing::Values(
        Refusal{"RunsAnObject", [](std::string& kept) { ReplaceRuns(kept, R"({"a":1})"); },
                "не состояние персептрона: runs — не массив"},
        Refusal{"RunsAText", [](std::string& kept) { ReplaceRuns(kept, R"("все")"); },
                "не состояние персептрона: runs — не массив"},
        Refusal{"NumbersGoingBack",
                [](std::string& kept) { Replace(kept, R"({"number":2,)", R"({"number":1,)"); },
                "не состояние персептрона: runs: прогон 2: number — не больше номера"},
        Refusal{"TemplateOfNoOutput",
                [](std::string& kept) { Replace(kept, R"("template":4)", R"("template":11)"); },
                "не состояние персептрона: runs: прогон 2: template — не целое число от 1 до 10"},
        Refusal{"MoreWrongThanChecked",
                [](std::string& kept) {
                  // The first pass with nothing wrong is in run 2: in run 1 «L» and the user
                  // template share one picture, so some template stays wrong. The template button
                  // checks a single template, which is why the message allows only 0 to 1, and 11
                  // is refused.
                  Replace(kept, R"("stillWrong":0,"testChecked":0,"testWrong":0})",
                          R"("stillWrong":11,"testChecked":0,"testWrong":0})");
                },
                "не состояние персептрона: runs: прогон 2: проход 1: stillWrong — нет целого "
                "числа от 0 до 1"},
        Refusal{"CorrectionsOfNoOutput",
                [](std::string& kept) {
                  // Outputs are counted from 1, so a correction for output 0 belongs to none.
                  Replace(kept, R"("corrections":[[1,)", R"("corrections":[[0,)");
                },
                "не состояние персептрона: runs: прогон 1: проход 1: corrections"},
        Refusal{
            "AMemberRunsDoNotHave",
            [](std::string& kept) { Replace(kept, R"({"number":2,)", R"({"number":2,"x":1,)"); },
            "не состояние персептрона: runs: прогон 2: лишнее поле x"},
        Refusal{"FlagNotAFlag",
                [](std::string& kept) { Replace(kept, R"("stepped":true)", R"("stepped":1)"); },
                "не состояние персептрона: runs: прогон 4: stepped — не true или false"},
        Refusal{"FewerMadeThanKept",
                [](std::string& kept) { Replace(kept, R"("runsMade":4)", R"("runsMade":3)"); },
                "не состояние персептрона: runsMade — меньше номера последнего прогона"},
        Refusal{"DeepInsideTheRuns",
                [](std::string& kept) {
                  // A normal pair of corrections already lies at level 7: lesson, runs, run,
                  // passes, pass, corrections, pair. The added brackets open level 8 and are
                  // refused there.
                  Replace(kept, R"("corrections":[[1,)", R"("corrections":[[[[1]],)");
                },
                "не состояние персептрона: вложенность глубже 7 уровней"},
        Refusal{"AMillionValuesInTheRuns",
                [](std::string& kept) {
                  // A million pairs make two million numbers, all of them well formed, so only
                  // their count can be the reason.
                  std::string extra = R"([1,0])";
                  for (int i = 1; i < 1000000; ++i) extra += R"(,[1,0])";
                  Replace(kept, R"("corrections":[)", R"("corrections":[)" + extra + ",");
                },
                "не состояние персептрона: в записи прогонов больше 200000 значений"}),
    [](const auto& refusal) { return refusal.param.name; });

// A file far larger than any kept lesson is refused by its size, unread.
TEST_F(StateFile, AFileFarLargerThanAnyLessonIsRefusedUnread) {
  testing_support::TempDir dir;
  // The stream has to be closed by the end of its block before the file is resized; text still in
  // its buffer would otherwise be written later.
  const std::string file = dir.File("huge.json");
  {
    std::ofstream out(file);
    out << StateText(lesson.State());
  }
  // Growing the file fills it up with zero bytes to just one byte over the limit.
  std::filesystem::resize_file(file, kMaxStateFileSize + 1);
  try {
    ReadStateFile(file);
    FAIL() << "read";
  } catch (const TemplateFileError& error) {
    // The zero bytes after the document would make it invalid JSON too. Getting the size as the
    // reason shows that it was checked before the contents.
    EXPECT_EQ(error.Reason(), "слишком большой файл состояния");
  }
}

}  // namespace
}  // namespace ocr
