// The command-line companion and the window, given the same seed, the same
// choices and the same drawing, show the same outputs, lines and biases.

#include <QKeyEvent>
#include <sstream>

#include "companion/companion.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using testing_support::LinesOf;
using testing_support::ProgramTest;

// One set of choices made on both sides: rateSeven takes the preset at position 1, userTemplate
// adds a tenth template, and the drawing "own" stands for the glyph built in the test instead of a
// file.
struct Scenario {
  const char* name;
  bool rateSeven;
  bool userTemplate;
  const char* drawing;  // a template, moved one pixel right and down
};

class CompanionMatchesWindow : public ProgramTest, public testing::WithParamInterface<Scenario> {};

// Joins the first cells of a row with tabs, the way the tool prints its rows, so both can be
// compared as one string.
QString Joined(const StringGrid* grid, int row, int columns) {
  QStringList cells;
  for (int c = 0; c < columns; ++c) cells << grid->Cell(c, row);
  return cells.join('\t');
}

TEST_P(CompanionMatchesWindow, ShowsWhatTheWindowShows) {
  const Scenario s = GetParam();
  constexpr std::uint64_t kSeed = 77;
  // Both sides start from seed 77; any difference in the order of random draws would show in the
  // biases.
  Start(kSeed);
  GlyphRaster own;
  // A rising diagonal from (6,24) to (23,7).
  for (int i = 6; i < 24; ++i) own.SetPixel(i, 30 - i, kBlack);
  // Preset and tenth template are chosen before the training click, since the run takes both into
  // account.
  if (s.rateSeven) testing_support::ChooseFromList(form1->ComboBox1, 1);
  if (s.userTemplate) {
    WithDialog(form1->Button13, form2, [&] {
      DrawRaster(form2->Image1, own);
      for (const QChar c : QStringLiteral("Косая")) {
        // The letter travels in the event's text, so no key code for it is needed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(form2->Edit1, &press);
      }
      Click(form2->Button1);
    });
    // Without a saved template the window would train nine and the tool ten, and the comparison
    // would mean nothing.
    ASSERT_TRUE(lesson->Model().NewTemplateSaved());
  }
  Click(form1->Button11);

  const GlyphRaster source = std::string(s.drawing) == "own" ? own : LoadPictureFile(s.drawing);
  GlyphRaster moved;
  // The loops stop at 28 so that x + 1 and y + 1 end at 29; the last source row and column are
  // dropped, and row and column 0 stay blank.
  for (int y = 0; y < 29; ++y) {
    for (int x = 0; x < 29; ++x) moved.SetPixel(x + 1, y + 1, source.Pixel(x, y));
  }
  DrawRaster(form1->Image2, moved);
  // The tool reads the picture the window actually holds, not the one the test meant to draw.
  SavePictureFile(form1->Image2->Picture(), File("drawing.bmp"));
  Click(form1->Button3);

  companion::Options options;
  options.seed = kSeed;
  options.presetPosition = s.rateSeven ? 1 : 0;
  if (s.userTemplate) options.userTemplate.emplace("Косая");
  options.directory = Dir().string();
  options.drawings = {File("drawing.bmp")};
  std::ostringstream out, err;
  ASSERT_EQ(companion::Run(options, out, err), 0) << err.str();
  const QStringList lines = QString::fromStdString(out.str()).split('\n');

  const int n = form1->OutputCount();
  QString biases = Joined(form1->StringGrid4, 1, 10);
  EXPECT_EQ(lines[2], biases);
  const qsizetype at = lines.indexOf("Выход персептрона:");
  ASSERT_GE(at, 0) << out.str();
  EXPECT_EQ(lines[at + 1], Joined(form1->StringGrid3, 0, n));
  EXPECT_EQ(lines[at + 2], Joined(form1->StringGrid3, 1, n));
  // When nothing fires the window tells it in a box, as one text with a carriage return, while the
  // tool prints two lines; joining them with '\r' makes them comparable.
  if (boxes.messages.isEmpty()) {
    EXPECT_EQ(lines.mid(at + 3, 2), LinesOf(form1->Memo1));
  } else {
    EXPECT_EQ(lines.mid(at + 3, 2).join('\r'), boxes.messages.last());
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CompanionMatchesWindow,
                         testing::Values(Scenario{"start_up_preset", false, false, "S.bmp"},
                                         Scenario{"rate_seven", true, false, "Q.bmp"},
                                         Scenario{"user_template", false, true, "own"},
                                         Scenario{"user_template_rate_seven", true, true, "3.bmp"}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace ocr::ui
