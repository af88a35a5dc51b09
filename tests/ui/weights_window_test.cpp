// The weights window and keeping drawings, driven as a user does: the grids'
// context menu and the window's shortcuts, the maps' and bars' exact colours
// and values for a known state, and save and open through the file choice.

#include "ui/windows/weights_window.h"

#include <sys/stat.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "engine/float_text.h"
#include "engine/recognition.h"
#include "templates/picture_reader.h"
#include "ui/common/picture_files.h"
#include "ui/common/qt_text.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using ocr::testing_support::ReadBytes;
using testing_support::ChooseFromList;
using testing_support::NameOf;
using testing_support::ProgramTest;
using testing_support::TypeName;

// ---- The colour scale -----------------------------------------------------------

struct ColourCase {
  const char* name;
  double weight;
  double scale;
  Colour expected;
};

class WeightColours : public testing::TestWithParam<ColourCase> {};

TEST_P(WeightColours, AreExact) {
  const ColourCase c = GetParam();
  EXPECT_EQ(WeightColour(c.weight, c.scale), c.expected);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Scale, WeightColours,
    testing::Values(ColourCase{"PositiveZero", 0.0, 0.1, kWhite},
                    ColourCase{"NegativeZero", -0.0, 0.1, kWhite},
                    ColourCase{"FullPositive", 0.1, 0.1, MakeColour(165, 15, 21)},
                    ColourCase{"FullNegative", -0.1, 0.1, MakeColour(8, 48, 107)},
                    ColourCase{"BeyondTheScale", 7.0, 0.1, MakeColour(165, 15, 21)},
                    ColourCase{"HalfPositive", 0.05, 0.1, MakeColour(209, 101, 91)},
                    ColourCase{"HalfNegative", -0.05, 0.1, MakeColour(103, 134, 173)},
                    // The smallest weight is a tint, never white.
                    ColourCase{"TinyPositive", 1e-300, 0.1, MakeColour(252, 187, 161)},
                    ColourCase{"TinyNegative", -1e-300, 0.1, MakeColour(198, 219, 239)},
                    ColourCase{"Infinite", -kInf, 0.1, MakeColour(8, 48, 107)},
                    ColourCase{"NotANumber", std::nan(""), 0.1, MakeColour(160, 160, 160)}),
    [](const auto& param) { return std::string(param.param.name); });

struct ScaleCase {
  double largest;
  double expected;
};

TEST(WeightScale, RoundsTheLargestMagnitudeUpToOneTwoOrFive) {
  const ScaleCase cases[] = {{0.0, 0.01}, {0.005, 0.01}, {0.01, 0.01}, {0.09, 0.1},
                             {-0.1, 0.1}, {0.15, 0.2},   {0.3, 0.5},   {-0.7, 1.0},
                             {1.0, 1.0},  {3.2, 5.0},    {12.0, 20.0}, {60.0, 100.0}};
  for (const ScaleCase c : cases) {
    Perceptron p;
    p.OutputCount = 9;
    p.Weights[4][17] = c.largest;
    p.Weights[9][900] = c.largest / 2;
    EXPECT_DOUBLE_EQ(WeightScale(p), c.expected) << c.largest;
  }
}

TEST(WeightScale, ReadsOnlyActiveRowsAndFiniteWeights) {
  Perceptron p;
  p.OutputCount = 9;
  p.Weights[1][1] = 0.3;
  p.Weights[2][5] = std::nan("");
  p.Weights[3][5] = kInf;
  p.Weights[10][1] = 40.0;  // no output yet
  EXPECT_DOUBLE_EQ(WeightScale(p), 0.5);
}

// ---- The window -----------------------------------------------------------------

class Weights : public ProgramTest {
 protected:
  // Right-clicks the grid where the window system would, and picks the
  // entry from the menu that opens.
  void ChooseFromGridMenu(QWidget* grid, QAction* entry) {
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(grid)->viewport();
    const QPoint at = viewport->rect().center();
    QTest::mouseClick(mainWindow->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      viewport->mapTo(mainWindow, at));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu opened";
    ASSERT_EQ(menu, form1->GridMenu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    Settle();
  }

  void PressOnFocus(int key) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    Settle();
  }

  WeightsWindow* OpenWeights() {
    PressOnFocus(Qt::Key_G);
    WeightsWindow* window = windows->Weights();
    EXPECT_NE(window, nullptr);
    if (window != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    Settle();
    return window;
  }

  // Every cell of every active output's map against the state's weights.
  void ExpectMapsShowTheState(const WeightsWindow& window) {
    const Perceptron& p = form1->State();
    const double scale = WeightScale(p);
    EXPECT_EQ(window.Legend->accessibleDescription(),
              QStringLiteral("от %1 до %2").arg(Text(FloatText(-scale)), Text(FloatText(scale))));
    for (int k = 1; k <= kMaxOutputs; ++k) {
      const auto& column = window.Outputs[static_cast<std::size_t>(k - 1)];
      ASSERT_EQ(column.box->isVisible(), k <= p.OutputCount) << k;
      if (k > p.OutputCount) continue;
      EXPECT_EQ(column.name->text(), form1->StringGrid3->Cell(k - 1, 0));
      EXPECT_EQ(column.bias->text(),
                QStringLiteral("Смещение: ") + QString::fromStdString(FloatText(p.Biases[k])));
      for (int y = 0; y < kRasterSize; ++y) {
        for (int x = 0; x < kRasterSize; ++x) {
          ASSERT_EQ(column.map->CellColour(x, y),
                    WeightColour(p.Weights[k][ElementOfPixel(x, y)], scale))
              << "output " << k << " at " << x << ", " << y;
        }
      }
    }
  }

  void ExpectBarsShowTheLastRecognition(const WeightsWindow& window) {
    const auto& last = lesson->Model().LastRecognition();
    ASSERT_TRUE(last.has_value());
    // What a screen reader is told: every output's net input, then the winner.
    QStringList told;
    for (int k = 1; k <= last->OutputCount; ++k) {
      told << QStringLiteral("%1: %2").arg(form1->StringGrid3->Cell(k - 1, 0),
                                           Text(FloatText(last->DrawnNetInput[k])));
    }
    if (last->winner) {
      told << QStringLiteral("победитель: %1").arg(form1->StringGrid3->Cell(*last->winner - 1, 0));
    }
    EXPECT_EQ(window.Bars->accessibleDescription(), told.join(QStringLiteral("; ")));
    for (int k = 1; k <= last->OutputCount; ++k) {
      const QRect bar = window.Bars->BarRect(k - 1);
      // Fired outputs reach right of the threshold, the others left of it.
      if (last->DrawnNetInput[k] >= 0.0) {
        EXPECT_EQ(bar.left(), window.Bars->ThresholdX()) << k;
      } else {
        EXPECT_EQ(bar.right() + 1, window.Bars->ThresholdX()) << k;
      }
    }
  }

  void DrawAndRecognise(const char* file) {
    form1->SpinEdit1->setValue(1);
    DrawRaster(form1->Image2, LoadPictureFile(file));
    Click(form1->Button3);
    Settle();
  }
};

TEST_F(Weights, OpensFromBothGridsMenusAndTheShortcutTheMenuNames) {
  Start();
  EXPECT_EQ(windows->Weights(), nullptr) << "nothing is made before it is asked for";
  EXPECT_EQ(form1->ShowWeightsAction->text(), QStringLiteral("Показать веса…"));
  EXPECT_EQ(form1->ShowWeightsAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  for (QWidget* grid :
       {static_cast<QWidget*>(form1->StringGrid3), static_cast<QWidget*>(form1->StringGrid4)}) {
    ChooseFromGridMenu(grid, form1->ShowWeightsAction);
    ASSERT_NE(windows->Weights(), nullptr);
    EXPECT_TRUE(windows->Weights()->isVisible());
    EXPECT_EQ(windows->Weights()->windowTitle(), QStringLiteral("Веса персептрона"));
    windows->Weights()->close();
    EXPECT_FALSE(windows->Weights()->isVisible());
  }
  ActivateMain();
  WeightsWindow* window = OpenWeights();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // Its own Escape closes it, through the focus as any key.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                  Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(Weights, ShowExactColoursForKnownWeights) {
  Start(5);
  ChangeNetwork([](Perceptron& p) {
    for (int k = 1; k <= kMaxOutputs; ++k) p.Weights[k].Fill(0.0);
    p.Weights[1][ElementOfPixel(0, 0)] = 0.5;
    p.Weights[1][ElementOfPixel(1, 0)] = -0.5;
    p.Weights[2][ElementOfPixel(29, 29)] = -0.25;
    p.Weights[3][ElementOfPixel(3, 4)] = -0.0;
  });
  WeightsWindow* window = OpenWeights();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Legend->accessibleDescription(),
            QStringLiteral("от %1 до %2").arg(Text(FloatText(-0.5)), Text(FloatText(0.5))));
  EXPECT_EQ(window->Outputs[0].map->CellColour(0, 0), MakeColour(165, 15, 21));
  EXPECT_EQ(window->Outputs[0].map->CellColour(1, 0), MakeColour(8, 48, 107));
  EXPECT_EQ(window->Outputs[0].map->CellColour(2, 0), kWhite);
  EXPECT_EQ(window->Outputs[1].map->CellColour(29, 29), MakeColour(103, 134, 173));
  EXPECT_EQ(window->Outputs[2].map->CellColour(3, 4), kWhite);
  EXPECT_EQ(window->Legend->SwatchWeight(0), -0.5);
  EXPECT_EQ(window->Legend->SwatchWeight(WeightLegend::kSwatches / 2), 0.0);
  EXPECT_EQ(window->Legend->SwatchWeight(WeightLegend::kSwatches - 1), 0.5);
  ExpectMapsShowTheState(*window);
  EXPECT_EQ(window->Bars->accessibleDescription(), QStringLiteral("распознавания ещё не было"))
      << "no recognition yet";
}

TEST_F(Weights, FollowTrainingPresetRecognitionEraseAndANewTemplate) {
  Start(11);
  WeightsWindow* window = OpenWeights();
  ASSERT_NE(window, nullptr);
  ExpectMapsShowTheState(*window);
  ActivateMain();

  Click(form1->Button11);  // a training run
  Settle();
  ExpectMapsShowTheState(*window);
  for (int k = 1; k <= form1->OutputCount(); ++k) {
    // In the bias grid's number format: the grid shows the same text now.
    EXPECT_EQ(window->Outputs[static_cast<std::size_t>(k - 1)].bias->text(),
              QStringLiteral("Смещение: ") + form1->StringGrid4->Cell(k - 1, 1));
  }

  ChooseFromList(form1->ComboBox1, 1);
  Settle();
  EXPECT_EQ(form1->State().IterationCount, 1);
  ExpectMapsShowTheState(*window);

  Click(form1->Button11);
  Settle();
  DrawAndRecognise("L.bmp");
  ExpectBarsShowTheLastRecognition(*window);
  ASSERT_TRUE(lesson->Model().LastRecognition()->winner.has_value());
  EXPECT_TRUE(window->Bars->accessibleDescription().endsWith(QStringLiteral("победитель: L")));

  Click(form1->Button28);  // erase
  Settle();
  EXPECT_EQ(window->Bars->accessibleDescription(), QStringLiteral("распознавания ещё не было"));

  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, LoadPictureFile("Plus.bmp"));
    TypeName(form2->Edit1, QStringLiteral("Крест"));
    Click(form2->Button1);
  });
  Settle();
  ASSERT_EQ(form1->OutputCount(), kMaxOutputs);
  EXPECT_EQ(window->Outputs[9].name->text(), QStringLiteral("Крест"));
  ExpectMapsShowTheState(*window);
  Click(form1->Button11);
  Settle();
  ExpectMapsShowTheState(*window);
}

TEST_F(Weights, ClosingChangesNothingAndAClosedWindowReadsNothing) {
  Start(3);
  WeightsWindow* window = OpenWeights();
  ASSERT_NE(window, nullptr);
  const Perceptron state = form1->State();
  const QString output = form1->StringGrid3->Cell(0, 1);
  // Closed as the window manager closes it: a close event, which it accepts.
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  Settle();
  EXPECT_EQ(form1->State(), state);
  EXPECT_EQ(form1->StringGrid3->Cell(0, 1), output);
  // Hidden, it keeps what it showed: nothing is read for it.
  const Colour shown = window->Outputs[0].map->CellColour(10, 10);
  ActivateMain();
  Click(form1->Button11);
  Settle();
  EXPECT_EQ(window->Outputs[0].map->CellColour(10, 10), shown);
  // Reopened, it shows the state as it is now.
  window = OpenWeights();
  ExpectMapsShowTheState(*window);
}

TEST_F(Weights, GoWithTheMainWindowsExit) {
  Start();
  WeightsWindow* window = OpenWeights();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose))
      << "the main window alone ends the program";
  ActivateMain();
  Click(form1->Button14);
  Settle();
  EXPECT_FALSE(form1->isVisible());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(Weights, TheWindowsControlsAreNamed) {
  Start();
  WeightsWindow* window = OpenWeights();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Outputs[0].map->accessibleName(), QStringLiteral("Веса выхода O"));
  // Read with its value, as the eye reads it.
  EXPECT_EQ(window->Outputs[0].bias->accessibleName(),
            QStringLiteral("Смещение выхода O: %1")
                .arg(QString::fromStdString(FloatText(lesson->Model().Network().Biases[1]))));
  EXPECT_EQ(window->Legend->accessibleName(), QStringLiteral("Шкала весов:"));
  EXPECT_FALSE(window->Bars->accessibleName().isEmpty());
}

// ---- Keeping drawings -----------------------------------------------------------

class Drawings : public ProgramTest {
 protected:
  // Ctrl+key in the main window: the drawing commands.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    ProgramTest::Press(key, modifiers);
  }
  GlyphRaster Drawn() {
    form1->SpinEdit1->setValue(2);
    DrawRaster(form1->Image2, LoadPictureFile("S.bmp"));
    Settle();
    return form1->Image2->Picture();
  }
};

TEST_F(Drawings, SaveAndOpenRoundTripExactly) {
  Start(2);
  Click(form1->Button11);
  const GlyphRaster drawn = Drawn();
  const Recognition fromDrawing = Recognize(form1->State(), drawn);
  boxes.fileName = QString::fromStdString(File("мой рисунок.bmp"));
  Press(Qt::Key_S);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  EXPECT_EQ(boxes.fileDialogs, QStringList{QStringLiteral("Сохранить рисунок")});
  // The template format, byte for byte as the template writer writes it.
  SavePictureFile(drawn, File("reference.bmp"));
  EXPECT_EQ(ReadBytes(File("мой рисунок.bmp")), ReadBytes(File("reference.bmp")));

  Click(form1->Button28);
  Settle();
  ASSERT_NE(form1->Image2->Picture(), drawn);
  Press(Qt::Key_O);
  EXPECT_EQ(boxes.fileDialogs.last(), QStringLiteral("Открыть рисунок"));
  EXPECT_EQ(form1->Image2->Picture(), drawn);
  EXPECT_EQ(form1->DrawGrid2->CellColour(15, 15), PixelMap(drawn).Cell(15, 15));
  Click(form1->Button3);
  ASSERT_TRUE(lesson->Model().LastRecognition().has_value());
  EXPECT_EQ(lesson->Model().LastRecognition()->winner, fromDrawing.winner);
  EXPECT_EQ(lesson->Model().LastRecognition()->DrawnNetInput, fromDrawing.DrawnNetInput);
}

// A drawing opened in the field takes the answer about the old one with
// it: no «Нарисованный символ» or outputs beside a drawing they are not of.
TEST_F(Drawings, AnOpenedDrawingTakesTheOldAnswerWithIt) {
  Start();
  DrawRaster(form1->Image2, LoadPictureFile("L.bmp"));
  Click(form1->Button3);
  ASSERT_TRUE(lesson->Model().LastRecognition());
  ASSERT_FALSE(form1->Memo1->toPlainText().isEmpty());
  boxes.fileName = QString::fromStdString(std::string(GLYPH_TEMPLATE_DIR) + "/O.bmp");
  Press(Qt::Key_O);
  Settle();
  EXPECT_EQ(form1->Image2->Picture(), LoadPictureFile("O.bmp"));
  EXPECT_FALSE(lesson->Model().LastRecognition());
  EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(form1->Memo3->toPlainText().isEmpty());
  for (int column = 0; column < form1->OutputCount(); ++column) {
    EXPECT_EQ(form1->StringGrid3->Cell(column, 1), QStringLiteral("0")) << column;
  }
  EXPECT_EQ(form1->DrawGrid2->CellColour(5, 5), PixelMap(LoadPictureFile("O.bmp")).Cell(5, 5));
  Click(form1->Button3);
  EXPECT_EQ(lesson->Model().LastRecognition()->pixelMap, PixelMap(LoadPictureFile("O.bmp")));
}

TEST_F(Drawings, ANameWithoutSuffixGetsBmp) {
  Start();
  const GlyphRaster drawn = Drawn();
  boxes.fileName = QString::fromStdString(File("без суффикса"));
  Press(Qt::Key_S);
  EXPECT_EQ(LoadPictureFile(File("без суффикса.bmp")), drawn);
}

TEST_F(Drawings, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  Start();
  const GlyphRaster drawn = Drawn();
  const auto original = ReadBytes(File("O.bmp"));
  boxes.fileName = QString::fromStdString(File("O.bmp"));
  boxes.answer = false;
  Press(Qt::Key_S);
  ASSERT_EQ(boxes.questions.size(), 1);
  EXPECT_TRUE(boxes.questions[0].contains(QString::fromStdString(File("O.bmp"))));
  EXPECT_EQ(ReadBytes(File("O.bmp")), original);
  boxes.answer = true;
  Press(Qt::Key_S);
  EXPECT_EQ(boxes.questions.size(), 2);
  EXPECT_EQ(LoadPictureFile(File("O.bmp")), drawn);
}

// A link under the chosen name is asked about like a file, whatever it
// points to; saving writes what it names and keeps the link, and a link
// that names no file a save may write is refused with the reason.
TEST_F(Drawings, ALinkUnderTheNameIsAskedAboutAndFollowed) {
  Start();
  const GlyphRaster drawn = Drawn();
  ocr::testing_support::WriteBytes(File("target"), {1, 2, 3});
  std::filesystem::create_symlink(File("nowhere.bmp"), File("dangling.bmp"));
  std::filesystem::create_symlink(File("loop.bmp"), File("loop.bmp"));
  std::filesystem::create_symlink(File("target"), File("to-file.bmp"));
  ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0666), 0);
  std::filesystem::create_symlink(File("pipe"), File("to-pipe.bmp"));
  int asked = 0;
  for (const char* name : {"dangling.bmp", "to-file.bmp", "loop.bmp", "to-pipe.bmp"}) {
    boxes.fileName = QString::fromStdString(File(name));
    boxes.answer = false;
    Press(Qt::Key_S);
    ASSERT_EQ(boxes.questions.size(), ++asked) << name;
    boxes.answer = true;
    Press(Qt::Key_S);
    ASSERT_EQ(boxes.questions.size(), ++asked) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(File(name))) << name;
  }
  EXPECT_EQ(LoadPictureFile(File("nowhere.bmp")), drawn);
  EXPECT_EQ(LoadPictureFile(File("target")), drawn);
  EXPECT_TRUE(std::filesystem::is_fifo(File("pipe")));
  ASSERT_EQ(boxes.errors.size(), 2) << boxes.errors.join("\n").toStdString();
  EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString(File("loop.bmp"))));
  EXPECT_TRUE(boxes.errors[0].contains(QString::fromLocal8Bit(std::strerror(ELOOP))));
  EXPECT_TRUE(boxes.errors[1].contains(QString::fromStdString(File("to-pipe.bmp"))));
  EXPECT_TRUE(boxes.errors[1].contains(QStringLiteral("именованный канал")));
}

TEST_F(Drawings, ACancelledChoiceDoesNothing) {
  Start();
  const GlyphRaster drawn = Drawn();
  const auto files = std::distance(std::filesystem::directory_iterator(Dir()), {});
  boxes.fileName.clear();
  Press(Qt::Key_S);
  Press(Qt::Key_O);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), files);
  EXPECT_EQ(form1->Image2->Picture(), drawn);
  EXPECT_TRUE(boxes.errors.isEmpty());
}

// The shortcuts belong to the window: they work on whichever control Tab
// has brought the focus to, the text fields of the rate list and the
// thickness included.
TEST_F(Drawings, TheShortcutsWorkWhereverTheFocusIs) {
  Start();
  boxes.fileName.clear();  // every choice is cancelled
  constexpr int kStops = 22;
  for (int stop = 0; stop < kStops; ++stop) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const auto where = NameOf(focus);
    boxes.fileDialogs.clear();
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(boxes.fileDialogs,
              QStringList({QStringLiteral("Сохранить рисунок"), QStringLiteral("Открыть рисунок")}))
        << "focus on " << where;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  ASSERT_EQ(windows->Weights(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_NE(windows->Weights(), nullptr);
  EXPECT_TRUE(windows->Weights()->isVisible());
}

// Drawings from any paint program: BMP of any layout, PNG, JPEG open; a
// picture of another size is brought to the field by the documented rule,
// and the window says so.
TEST_F(Drawings, AnyPictureOpensAndOneOfAnotherSizeIsBroughtToTheField) {
  Start();
  const GlyphRaster ell = LoadPictureFile("L.bmp");
  QImage large(300, 300, QImage::Format_RGB32);
  large.fill(Qt::white);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (ell.Pixel(x / 10, y / 10) != kWhite) large.setPixel(x, y, qRgb(0, 0, 0));
    }
  }
  ASSERT_TRUE(large.save(QString::fromStdString(File("large.png"))));
  ASSERT_TRUE(large.convertToFormat(QImage::Format_Mono)
                  .save(QString::fromStdString(File("one-bit.bmp")), "BMP"));
  QImage exact(30, 30, QImage::Format_RGB32);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const Colour c = ell.Pixel(x, y);
      exact.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
    }
  }
  ASSERT_TRUE(exact.save(QString::fromStdString(File("exact.png"))));
  for (const char* name : {"large.png", "one-bit.bmp"}) {
    boxes.messages.clear();
    form1->Image2->SetPicture(GlyphRaster());
    boxes.fileName = QString::fromStdString(File(name));
    Press(Qt::Key_O);
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
    EXPECT_EQ(boxes.messages, QStringList{ScaledPictureText(300, 300)}) << name;
    EXPECT_EQ(form1->Image2->Picture(), ell) << name;
  }
  boxes.messages.clear();
  boxes.fileName = QString::fromStdString(File("exact.png"));
  Press(Qt::Key_O);
  EXPECT_TRUE(boxes.messages.isEmpty()) << "a picture of the field's size is taken as it is";
  EXPECT_EQ(form1->Image2->Picture(), ell);
  // A lossy picture's noise is no ink: brought to the field, and said.
  boxes.fileName = QString::fromStdString(std::string(GLYPH_PICTURES_DIR) + "/ell.jpg");
  Press(Qt::Key_O);
  EXPECT_EQ(boxes.messages, QStringList{ScaledPictureText(30, 30)});
  EXPECT_EQ(form1->Image2->Picture(),
            ReadDrawingFile(std::string(GLYPH_PICTURES_DIR) + "/ell.png").field);
  boxes.messages.clear();
  form1->Image2->SetPicture(ell);
  // What the field shows is what is recognised: the grid and the vector follow.
  Click(form1->Button3);
  EXPECT_EQ(lesson->Model().LastRecognition()->pixelMap, PixelMap(ell));
}

// A refused write and unreadable files: the box names the file and the
// reason, and nothing changes.
struct FailureCase {
  const char* name;
  bool save;
  const char* file;
  const char* reason;
};

class DrawingFailures : public Drawings, public testing::WithParamInterface<FailureCase> {};

TEST_P(DrawingFailures, AreReportedAndChangeNothing) {
  const FailureCase c = GetParam();
  Start();
  std::filesystem::create_directory(Dir() / "папка.bmp");
  { std::ofstream(File("не рисунок.bmp")) << "not a picture at all"; }
  {
    // The first 100 bytes of a template: never its memory's leftovers as ink.
    const auto whole = ReadBytes("L.bmp");
    std::ofstream(File("обрезанный.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), 100);
  }
  const GlyphRaster drawn = Drawn();
  const auto files = std::distance(std::filesystem::directory_iterator(Dir()), {});
  boxes.fileName = QString::fromStdString(File(c.file));
  boxes.answer = true;
  Press(c.save ? Qt::Key_S : Qt::Key_O);
  ASSERT_EQ(boxes.errors.size(), 1) << c.name;
  EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString(File(c.file)))) << c.name;
  EXPECT_TRUE(boxes.errors[0].contains(QString::fromUtf8(c.reason)))
      << boxes.errors[0].toStdString();
  EXPECT_EQ(form1->Image2->Picture(), drawn);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), files);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DrawingFailures,
    testing::Values(FailureCase{"SaveOverAFolder", true, "папка.bmp", "Is a directory"},
                    FailureCase{"OpenMissing", false, "нет такого.bmp", "No such file"},
                    FailureCase{"OpenNotAPicture", false, "не рисунок.bmp", ""},
                    FailureCase{"OpenADamagedPicture", false, "обрезанный.bmp",
                                "данные пикселей за концом файла"},
                    FailureCase{"OpenAFolder", false, "папка.bmp", "Is a directory"}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- The real file dialogs and question -------------------------------------------

// The program's own Qt boxes, answered as a user answers them: keys typed
// into the focused field of whichever modal window is open.
class RealBoxes : public Drawings {
 protected:
  void SetUp() override {
    Drawings::SetUp();
    SetBoxes(nullptr);
  }
  void TearDown() override {
    *alive_ = false;  // a poll still pending answers nothing any more
    Drawings::TearDown();
  }

  // Once a modal window of type Box is open and active, runs `answer` on
  // it; polls from the event loop, never blocking the modal loop it waits
  // for.
  template <class Box>
  void WhenOpen(std::function<void(Box*)> answer, int triesLeft = 500) {
    QTimer::singleShot(10, [this, alive = alive_, answer, triesLeft] {
      if (!*alive) return;
      auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
      if (box != nullptr && box->isVisible()) {
        box->activateWindow();  // as a window manager makes it
        if (QApplication::activeWindow() == box && QApplication::focusWidget() != nullptr) {
          answer(box);
          return;
        }
      }
      if (triesLeft > 0) {
        WhenOpen<Box>(answer, triesLeft - 1);
      } else {
        ADD_FAILURE() << "no " << Box::staticMetaObject.className() << " opened";
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      }
    });
  }

  // In the file dialog: the name typed into its focused field, then Return.
  // A folder typed first (and Return) goes there, as in any file dialog.
  void ChooseFile(const char* name, QString* directory = nullptr, QString* title = nullptr,
                  const QString& folder = QString()) {
    WhenOpen<QFileDialog>([name, directory, title, folder](QFileDialog* dialog) {
      if (directory != nullptr) *directory = dialog->directory().absolutePath();
      if (title != nullptr) *title = dialog->windowTitle();
      const auto typeAndReturn = [](const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        // Keys go where the window system sends them: to the name
        // completer's list while it is open, else to the focused field.
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup != nullptr ? popup : QApplication::focusWidget(), Qt::Key_Return);
      };
      if (!folder.isEmpty()) {
        typeAndReturn(folder + QChar('/'));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
      }
      typeAndReturn(QString::fromUtf8(name));
    });
  }

  static QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

  // A closed modal window hands the activation back to the main window, as
  // a window manager does; keys then go to its focused control.
  void PressInMainWindow(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    Press(key, modifiers);
  }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The first file dialog starts where a user can see (the pictures folder,
// else home), never in the hidden template folder; the next ones start in
// the folder of the last file chosen.
TEST_F(RealBoxes, SaveStartsWhereAUserCanSeeAsksInItsOwnWordsAndDefaultsToNo) {
  Start();
  const GlyphRaster drawn = Drawn();
  const auto original = ReadBytes(File("O.bmp"));
  QString directory;
  QString title;
  QString question;
  ChooseFile("O.bmp", &directory, &title, QString::fromStdString(Dir().string()));
  WhenOpen<QMessageBox>([&question](QMessageBox* box) {
    question = box->text();
    // Return takes the default answer, «Нет».
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  PressInMainWindow(Qt::Key_S);
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  EXPECT_EQ(Canonical(directory),
            Canonical(QFileInfo(pictures).isDir() ? pictures : QDir::homePath()));
  EXPECT_EQ(title, QStringLiteral("Сохранить рисунок"));
  EXPECT_TRUE(question.contains(QString::fromStdString(File("O.bmp")))) << question.toStdString();
  EXPECT_EQ(ReadBytes(File("O.bmp")), original);

  // The network's dialog starts where the last file was chosen, too.
  WhenOpen<QFileDialog>([&directory](QFileDialog* dialog) {
    directory = dialog->directory().absolutePath();
    dialog->close();
  });
  PressInMainWindow(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Canonical(directory), Canonical(QString::fromStdString(Dir().string())));

  // A new name, typed without a suffix: saved as .bmp, with no question.
  ChooseFile("kept");
  PressInMainWindow(Qt::Key_S);
  EXPECT_EQ(LoadPictureFile(File("kept.bmp")), drawn);

  Click(form1->Button28);
  Settle();
  ASSERT_NE(form1->Image2->Picture(), drawn);
  ChooseFile("kept.bmp", nullptr, &title);
  PressInMainWindow(Qt::Key_O);
  EXPECT_EQ(title, QStringLiteral("Открыть рисунок"));
  EXPECT_EQ(form1->Image2->Picture(), drawn);
}

}  // namespace
}  // namespace ocr::ui
