// A lesson kept in a file and taken up again.

#include "lesson/state_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>

#include "../engine/reference_rule.h"
#include "../support/scratch_files.h"
#include "memory_store.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

using reference::BitIdentical;
using testing_support::MemoryStore;

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool HasNegativeZero(const Perceptron& p) {
  for (int k = 1; k <= kMaxOutputs; ++k) {
    for (const double w : p.Weights[k].Storage()) {
      if (w == 0.0 && std::signbit(w)) return true;
    }
  }
  return false;
}

class StateFile : public testing::Test {
 protected:
  StateFile() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(5, store) {}

  // A lesson with something to keep: a preset, a user template, a run.
  void Teach() {
    lesson.SelectPreset(1);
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
  ASSERT_TRUE(HasNegativeZero(kept.afterStartUp)) << "the round trip must carry a -0.0";
  const std::string text = StateText(kept);
  const LessonState read = ParseState(BytesOf(text));
  EXPECT_TRUE(BitIdentical(read.afterStartUp, kept.afterStartUp));
  EXPECT_TRUE(BitIdentical(read.afterTraining, kept.afterTraining));
  EXPECT_EQ(read.names, kept.names);
  EXPECT_EQ(read.seed, std::optional<std::uint64_t>(5));
  EXPECT_EQ(StateText(read), text);

  // Taken up by another lesson, it is the same lesson.
  MemoryStore otherStore = MemoryStore::Installed(GLYPH_TEMPLATE_DIR);
  Lesson other(99, otherStore);
  other.Load(read);
  EXPECT_TRUE(BitIdentical(other.Network(), lesson.Network()));
  EXPECT_EQ(other.TemplateNames(), lesson.TemplateNames());
  EXPECT_TRUE(other.HasTrained());
  EXPECT_EQ(StateText(other.State()), text);
}

TEST_F(StateFile, WritesAndReadsAFile) {
  Teach();
  testing_support::TempDir dir;
  WriteStateFile(lesson.State(), dir.File("lesson.json"));
  const LessonState read = ReadStateFile(dir.File("lesson.json"));
  EXPECT_TRUE(BitIdentical(read.afterTraining, lesson.Network()));
  EXPECT_EQ(testing_support::FilesIn(dir.Path()), std::vector<std::string>{"lesson.json"});
}

TEST_F(StateFile, AFileThatCannotBeReadNamesItsPath) {
  testing_support::TempDir dir;
  try {
    ReadStateFile(dir.File("missing.json"));
    FAIL() << "read a missing file";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), dir.File("missing.json"));
    EXPECT_EQ(error.Reason(), std::strerror(ENOENT));
  }
  testing_support::WriteBytes(dir.File("text.json"), {'[', '1', ']'});
  try {
    ReadStateFile(dir.File("text.json"));
    FAIL() << "read a foreign file";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), dir.File("text.json"));
    EXPECT_EQ(error.Reason(), "не состояние персептрона: нет поля format со значением 1");
  }
}

// A kept lesson, edited one way to something it must not be.
struct Refusal {
  const char* name;
  void (*edit)(std::string& text);
  const char* reason;  // the start of what the refusal says
};

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class RefusedStates : public StateFile, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedStates, SayWhyAndChangeNothing) {
  Teach();
  std::string text = StateText(lesson.State());
  GetParam().edit(text);
  const LessonState before = lesson.State();
  try {
    lesson.Load(ParseState(BytesOf(text)));
    FAIL() << "took up a state it should refuse";
  } catch (const StateFormatError& error) {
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
                  const auto last = kept.find("],[", kept.find(R"("afterTraining")"));
                  const auto end = kept.find("]]", last);
                  kept.erase(last, end - last);
                },
                "не состояние персептрона: weights — не массив из 10 строк"},
        Refusal{"ShortRow",
                [](std::string& kept) {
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
                "не состояние персептрона: afterStartUp — не объект"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ocr
