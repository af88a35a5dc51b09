// A lesson as the window and the companion drive it, replayed against the
// plain learning rule.

#include "lesson/lesson.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "../engine/reference_rule.h"
#include "../support/training_loop.h"
#include "engine/recognition.h"
#include "lesson/lesson_texts.h"
#include "lesson/state_file.h"
#include "memory_store.h"

namespace ocr {
namespace {

using reference::BitIdentical;
using testing_support::MemoryStore;

GlyphRaster House() {
  GlyphRaster glyph;
  for (int i = 0; i <= 8; ++i) {
    glyph.SetPixel(14 - i, 4 + i, kBlack);
    glyph.SetPixel(14 + i, 4 + i, kBlack);
  }
  for (int y = 12; y <= 24; ++y) {
    glyph.SetPixel(7, y, kBlack);
    glyph.SetPixel(21, y, kBlack);
  }
  for (int x = 7; x <= 21; ++x) glyph.SetPixel(x, 24, kBlack);
  return glyph;
}

// A template with a few pixels of ink more, as a student redraws it.
GlyphRaster Redrawn(GlyphRaster glyph) {
  for (int i = 0; i < 6; ++i) glyph.SetPixel(2 + i, 27, kBlack);
  return glyph;
}

// The plain model of a lesson: the engine's start-up and restart with the
// same draws, the plain rule for training, the order of a run written out.
struct PlainLesson {
  explicit PlainLesson(std::uint64_t seed) : random(seed) { InitPerceptron(network, random); }

  void Train(const GlyphRaster& picture, int index) {
    reference::Training(network, picture, index);
  }
  void Run(const MemoryStore& store, const std::string& userFile, bool restart,
           bool withUserTemplate) {
    if (restart) RestartTraining(network, random);
    for (int pass = 1; pass <= network.PassCount; ++pass) {
      for (int index = 1; index <= 9; ++index) {
        Train(store.files.at(TemplateFileName(index, "")), index);
      }
      if (withUserTemplate) Train(store.files.at(userFile), 10);
    }
  }

  WeightRandom random;
  Perceptron network;
};

class LessonReplay : public testing::Test {
 protected:
  LessonReplay() : store(MemoryStore::Installed(GLYPH_TEMPLATE_DIR)), lesson(77, store) {
    lesson.SetObserver([this](LessonChange change) { changes.push_back(change); });
  }

  void ExpectSameNetwork(const char* step) {
    ASSERT_TRUE(BitIdentical(lesson.Network(), plain.network))
        << "after " << step << ": counter " << lesson.Network().IterationCount << " against "
        << plain.network.IterationCount;
  }

  long Count(LessonChange change) const {
    return std::count(changes.begin(), changes.end(), change);
  }

  // Recognises as the window does and checks it against the engine on the
  // plain network: every net input to the bit, the winner, the lines.
  void ExpectRecognition(const GlyphRaster& drawing, const std::string& winnerLine) {
    const Recognition& got = lesson.Recognize(drawing);
    const Recognition expected = Recognize(plain.network, drawing);
    for (int k = 1; k <= plain.network.OutputCount; ++k) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got.DrawnNetInput[k]),
                std::bit_cast<std::uint64_t>(expected.DrawnNetInput[k]))
          << k;
    }
    EXPECT_EQ(got.winner, expected.winner);
    ASSERT_EQ(lesson.RecognitionLines().size(), 2u);
    EXPECT_EQ(lesson.RecognitionLines()[0], winnerLine);
    EXPECT_EQ(lesson.RecognitionLines()[1],
              "Количество итераций: " + std::to_string(plain.network.IterationCount));
  }

  MemoryStore store;
  Lesson lesson;
  PlainLesson plain{77};
  std::vector<LessonChange> changes;
};

TEST_F(LessonReplay, AWholeLessonIsThePlainRuleBitForBit) {
  // Two template buttons, then a training run from the weights they left.
  lesson.TrainTemplate(4);
  plain.Train(store.files.at("L.bmp"), 4);
  lesson.TrainTemplate(9);
  plain.Train(store.files.at("Ampersant.bmp"), 9);
  ExpectSameNetwork("two template buttons");
  lesson.TrainingRun();
  plain.Run(store, "", false, false);
  ExpectSameNetwork("the first run");
  EXPECT_EQ(Count(LessonChange::Trained), 2 + 27) << "the observer hears of every template";
  EXPECT_EQ(Count(LessonChange::Restarted), 0);
  // The last template a run trains is answered exactly.
  ExpectRecognition(store.files.at("Ampersant.bmp"), "Нарисованный символ: &");

  // The rate 0.7 throws the training away.
  lesson.SelectPreset(1);
  SelectLearningPreset(plain.network, 1, plain.random);
  ExpectSameNetwork("the preset 0.7");

  // A template of the user's own joins, and the next runs start afresh
  // with ten templates.
  lesson.BeginNewTemplate();
  const GlyphRaster blank = lesson.AddTemplate(House(), "Домик");
  EXPECT_EQ(blank, store.files.at("Empty.bmp"));
  EXPECT_EQ(store.files.at("Домик.bmp"), House());
  plain.network.OutputCount = 10;
  ExpectSameNetwork("the new template");
  EXPECT_EQ(lesson.TemplateNames().back(), "Домик");
  lesson.TrainingRun();
  plain.Run(store, "Домик.bmp", true, true);
  ExpectSameNetwork("the run with the user template");
  ExpectRecognition(House(), "Нарисованный символ: Домик");

  // Q redrawn and renamed; the user template trained by its button; a run
  // after both dialogs saved.
  lesson.BeginChangeTemplate();
  lesson.ChangeTemplate(2, Redrawn(store.files.at("Q.bmp")), "Кью");
  EXPECT_EQ(lesson.TemplateName(2), "Кью");
  lesson.TrainTemplate(10);
  plain.Train(House(), 10);
  ExpectSameNetwork("the user template's button");
  lesson.TrainingRun();
  plain.Run(store, "Домик.bmp", true, true);
  ExpectSameNetwork("the run after both dialogs");

  // The new template dialog opened again and closed: the user template
  // leaves the runs, the changed one still makes them start afresh.
  lesson.BeginNewTemplate();
  lesson.TrainingRun();
  plain.Run(store, "Домик.bmp", true, false);
  ExpectSameNetwork("the run after the new template dialog was closed");
  lesson.TrainTemplate(2);
  plain.Train(store.files.at("Q.bmp"), 2);
  EXPECT_EQ(store.files.at("Q.bmp"), Redrawn(LoadPictureFile(GLYPH_TEMPLATE_DIR "/Q.bmp")));
  ExpectRecognition(store.files.at("Q.bmp"), "Нарисованный символ: Кью");

  lesson.Erase();
  EXPECT_FALSE(lesson.LastRecognition().has_value());
  EXPECT_TRUE(lesson.RecognitionLines().empty());
  ExpectSameNetwork("the erase");
  EXPECT_EQ(Count(LessonChange::Restarted), 4);
}

TEST_F(LessonReplay, ARunEndsAtATemplateThatCannotBeRead) {
  store.files.erase("Plus.bmp");
  EXPECT_THROW(lesson.TrainingRun(), TemplateFileError);
  for (int index = 1; index <= 7; ++index) {
    plain.Train(store.files.at(TemplateFileName(index, "")), index);
  }
  ExpectSameNetwork("a run that ended at +");
  EXPECT_EQ(lesson.LastTraining()->index, 7);
}

TEST_F(LessonReplay, AFileThatCannotBeReadEndsTheCommandThere) {
  store.files.erase("Empty.bmp");
  lesson.BeginNewTemplate();
  // The template is saved and joins, but the dialog's field cannot be
  // blanked: the template is not saved for the next run yet.
  EXPECT_THROW(lesson.AddTemplate(House(), "Домик"), TemplateFileError);
  EXPECT_EQ(lesson.TemplateCount(), 10);
  EXPECT_FALSE(lesson.NewTemplateSaved());
  // A template button whose file is missing changes nothing.
  store.files.erase("O.bmp");
  const auto before = changes.size();
  EXPECT_THROW(lesson.TrainTemplate(1), TemplateFileError);
  EXPECT_EQ(changes.size(), before);
  EXPECT_FALSE(lesson.HasTrained());
  plain.network.OutputCount = 10;
  ExpectSameNetwork("a button whose file is missing");
}

TEST_F(LessonReplay, RefusesANameThatCannotBeAFileName) {
  for (const char* name : {"", "..", "a/b", "Plus", "Empty", "Жук длинноеимя", "abcdefghijk"}) {
    EXPECT_THROW(lesson.AddTemplate(House(), name), LessonRefusal) << name;
    EXPECT_THROW(lesson.UseExistingTemplate(name), LessonRefusal) << name;
  }
  EXPECT_EQ(lesson.TemplateCount(), 9);
  EXPECT_EQ(store.files.size(), 10u) << "nothing written";
}

// A kept lesson's tenth name is its file's name: one that names no file of
// the folder is refused, and the user template keeps the file it had.
TEST_F(LessonReplay, ATenthNameThatNamesNoFileIsRefusedOnLoading) {
  lesson.AddTemplate(House(), "Домик");
  LessonState state = lesson.State();
  ASSERT_EQ(state.names.size(), 10u);
  for (const char* name : {"", "..", "a/b", "Plus", "Empty"}) {
    state.names.back() = name;
    EXPECT_THROW(lesson.Load(state), std::invalid_argument) << name;
    EXPECT_EQ(lesson.TemplateFile(10), "Домик.bmp") << name;
    EXPECT_EQ(lesson.TemplateName(10), "Домик") << name;
  }
  state.names.back() = "Дом";
  lesson.Load(state);
  EXPECT_EQ(lesson.TemplateFile(10), "Дом.bmp");
}

TEST_F(LessonReplay, AChangedTemplateKeepsItsNameUnlessGivenOne) {
  const auto file = store.files.at("Q.bmp");
  for (const char* name : {"", "abcdefghijk", "Жук длинноеимя"}) {
    EXPECT_THROW(lesson.ChangeTemplate(2, House(), name), LessonRefusal) << name;
  }
  EXPECT_THROW(lesson.ChangeTemplate(0, House(), "Домик"), LessonRefusal);
  EXPECT_THROW(lesson.ChangeTemplate(10, House(), "Домик"), LessonRefusal) << "nine templates";
  EXPECT_EQ(store.files.at("Q.bmp"), file) << "nothing written";
  EXPECT_EQ(lesson.TemplateName(2), "Q");
  EXPECT_FALSE(lesson.ChangedTemplateSaved());
  lesson.ChangeTemplate(2, House(), "Домик");
  EXPECT_EQ(lesson.TemplateName(2), "Домик");
  EXPECT_EQ(lesson.TemplateFile(2), "Q.bmp") << "the file stays the button's";
}

// A kept lesson finds the tenth template's file by its name: renaming it
// to a name that names no file would leave a lesson no reader takes.
TEST_F(LessonReplay, TheTenthTemplateIsRenamedOnlyToAFileName) {
  lesson.AddTemplate(House(), "Домик");
  for (const char* name : {"a/b", "O", "Empty", ".."}) {
    EXPECT_THROW(lesson.ChangeTemplate(10, House(), name), LessonRefusal) << name;
    EXPECT_EQ(lesson.TemplateName(10), "Домик") << name;
  }
  EXPECT_NO_THROW(lesson.ChangeTemplate(1, House(), "a/b")) << "a caption names no file";
  lesson.ChangeTemplate(10, House(), "Дворец");
  EXPECT_EQ(lesson.TemplateName(10), "Дворец");
}

// The noise test under another preparation trains a lesson of its own
// from the start weights: a template that joined since the last restart
// takes part there as here, and nothing of this lesson changes.
TEST_F(LessonReplay, ATestUnderAnotherPreparationTakesANewTemplateAlong) {
  lesson.TrainingRun();
  lesson.AddTemplate(House(), "Домик");
  const std::string before = LessonText(lesson.Kept());
  const NoiseTestResult result = lesson.NoiseTestUnder(Preparation::Frame, 1, 4);
  ASSERT_FALSE(result.recognised.empty());
  EXPECT_EQ(result.recognised.front().size(), 10u) << "the tenth template takes part";
  EXPECT_EQ(LessonText(lesson.Kept()), before);
}

// The companion's --user-template: the file is there already.
TEST_F(LessonReplay, AnExistingUserTemplateIsTrainedFromItsFile) {
  store.files["Домик.bmp"] = House();
  lesson.UseExistingTemplate("Домик");
  EXPECT_EQ(lesson.TemplateFile(10), "Домик.bmp");
  lesson.TrainingRun();
  plain.network.OutputCount = 10;
  plain.Run(store, "Домик.bmp", true, true);
  ExpectSameNetwork("a run with an existing user template");
}

// The texts both front ends show.
TEST_F(LessonReplay, BiasTextsFollowTheTraining) {
  EXPECT_EQ(BiasHeaders().front(), "W1,0");
  EXPECT_EQ(BiasHeaders().back(), "W10,0");
  EXPECT_EQ(BiasTexts(lesson), std::vector<std::string>(10, "")) << "nothing trained yet";
  lesson.TrainTemplate(3);
  const auto texts = BiasTexts(lesson);
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(texts[static_cast<std::size_t>(k - 1)].empty()) << k;
  EXPECT_EQ(texts[9], "");
  EXPECT_EQ(WithLineFeeds(kRecognitionErrorText),
            "Ошибка распознавания!\nПопробуйте нарисовать точнее!");
}

}  // namespace
}  // namespace ocr

namespace ocr {
namespace {

// A share that is not all never reads as all, nor some as none; a count
// takes its noun's form.
TEST(LessonTexts, SharesAndCountsReadAsTheyAre) {
  const std::tuple<int, int, const char*> shares[] = {
      {2761, 2769, "99,7 %"}, {2769, 2769, "100 %"},  {1, 3, "33 %"},     {2, 3, "67 %"},
      {0, 5, "0 %"},          {1, 2000, "< 0,1 %"},   {3, 1000, "0,3 %"}, {0, 0, "—"},
      {199, 200, "99,5 %"},   {9999, 10000, "99,9 %"}};
  for (const auto& [part, whole, text] : shares) {
    EXPECT_EQ(PercentText(part, whole), text) << part << " of " << whole;
  }
  const std::pair<int, const char*> counts[] = {
      {1, "1 пример"},     {2, "2 примера"},      {4, "4 примера"},    {5, "5 примеров"},
      {11, "11 примеров"}, {12, "12 примеров"},   {14, "14 примеров"}, {21, "21 пример"},
      {22, "22 примера"},  {111, "111 примеров"}, {201, "201 пример"}, {0, "0 примеров"}};
  for (const auto& [count, text] : counts) {
    EXPECT_EQ(CountText(count, "пример", "примера", "примеров"), text);
  }
  const std::pair<int, const char*> speeds[] = {{1, "1 исправление в секунду"},
                                                {2, "2 исправления в секунду"},
                                                {25, "25 исправлений в секунду"},
                                                {0, "полная скорость"}};
  for (const auto& [speed, text] : speeds) EXPECT_EQ(PlaySpeedText(speed), text);
}

}  // namespace
}  // namespace ocr
