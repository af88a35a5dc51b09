// The main window as a user meets it: start-up, the views, the template
// buttons, recognition, the learning-rate list, the pen and exit.

#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <memory>

#include "engine/float_text.h"
#include "engine/recognition.h"
#include "templates/template_files.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using testing_support::ExpectTabCycle;
using testing_support::LinesOf;
using testing_support::ProgramTest;

// Stops at the first cell of the 30 by 30 map that differs, so a failed check says that some cell
// is off but not which one. CellColour takes the column first, although the loops run row by row.
bool AllCells(const DrawGrid* grid, Colour colour) {
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 30; ++column) {
      if (grid->CellColour(column, row) != colour) return false;
    }
  }
  return true;
}

// Reads ten columns however many outputs are active, so with nine outputs a comparison also pins
// what the tenth cell holds. In the callers row 0 is the headings and row 1 the values.
QStringList Row(const StringGrid* grid, int row) {
  QStringList cells;
  for (int column = 0; column < 10; ++column) cells << grid->Cell(column, row);
  return cells;
}

// Adds nothing to ProgramTest; it gives the tests below their suite name, while Start, Click, the
// forms and the recorded message boxes come from the base.
class MainWindow : public ProgramTest {};

TEST_F(MainWindow, StartsWithNamesHeadersAndBlankViews) {
  Start();
  EXPECT_EQ(form1->windowTitle(),
            "Распознавание оптических образов (символов) с помощью однослойного персептрона");
  // Nine outputs are active at the start, so the tenth column has no name. The bias grid below
  // differs: it labels all ten columns from the outset.
  EXPECT_EQ(Row(form1->StringGrid3, 0),
            (QStringList{"O", "Q", "S", "L", "5", "4", "3", "+", "&", ""}));
  EXPECT_EQ(Row(form1->StringGrid3, 1), QStringList(10, ""));
  EXPECT_EQ(Row(form1->StringGrid4, 0), (QStringList{"W1,0", "W2,0", "W3,0", "W4,0", "W5,0", "W6,0",
                                                     "W7,0", "W8,0", "W9,0", "W10,0"}));
  EXPECT_EQ(Row(form1->StringGrid4, 1), QStringList(10, ""));
  EXPECT_TRUE(AllCells(form1->DrawGrid1, kAqua));
  EXPECT_TRUE(AllCells(form1->DrawGrid2, kAqua));
  // The two picture fields start with rasters built differently: this one is 185 by 185, the size
  // of the field on screen, while the input field holds the default raster that the pen tests draw
  // on.
  EXPECT_EQ(form1->Image1->Picture(), GlyphRaster(185, 185)) << "the template field shows white";
  EXPECT_EQ(form1->Image2->Picture(), GlyphRaster());
  EXPECT_TRUE(LinesOf(form1->Memo1).isEmpty());
  EXPECT_TRUE(LinesOf(form1->Memo2).isEmpty());
  EXPECT_TRUE(LinesOf(form1->Memo3).isEmpty());
  EXPECT_EQ(form1->ComboBox1->currentText(), "0.2");
  EXPECT_EQ(form1->SpinEdit1->Value(), 1);
  const Perceptron& p = form1->State();
  EXPECT_EQ(p.IterationCount, 1);
  // The comparison is exact: the rate must be the very double that the literal 0.2 gives, not one
  // close to it.
  EXPECT_EQ(p.LearningRate, 0.2);
  EXPECT_EQ(p.PassCount, 3);
  EXPECT_EQ(form1->OutputCount(), 9);
  // Outputs count from 1, so index 10 is the tenth output. It is not active yet, but its bias must
  // be zero all the same.
  EXPECT_EQ(p.Biases[10], 0.0);
  EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(MainWindow, StartsWithoutTheBlankRasterAndStillHasALearningRate) {
  // The file has to go before Start, because start-up is when its absence is reported.
  std::filesystem::remove(Dir() / "Empty.bmp");
  Start();
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString(File("Empty.bmp"))))
      << boxes.errors[0].toStdString();
  EXPECT_TRUE(form1->isVisible());
  EXPECT_EQ(form1->State().LearningRate, 0.2);
  EXPECT_EQ(form1->OutputCount(), 9);
  EXPECT_EQ(form1->State().IterationCount, 1);
  EXPECT_EQ(form1->StringGrid3->Cell(0, 0), "O");
  // With no blank raster to load, the input field falls back to the same 185 by 185 white raster
  // that the template field starts with, instead of the default-sized one.
  EXPECT_EQ(form1->Image2->Picture(), GlyphRaster(185, 185)) << "blank from the first paint";
  Click(form1->Button1);  // training terminates: the rate is not zero
  EXPECT_EQ(form1->StringGrid4->Cell(0, 1).isEmpty(), false);
}

// A bias longer than its narrow cell is read whole by hovering over it.
TEST_F(MainWindow, ABiasTooLongForItsCellIsShownWholeOnHover) {
  Start();
  Click(form1->Button5);
  // Chosen for its length: a sign, "0." and 16 decimals make the 19 characters asserted below.
  // ChangeNetwork puts it in output 1, which column 0 shows.
  ChangeNetwork([](Perceptron& p) { p.Biases[1] = -0.0600000000000001; });
  StringGrid* grid = form1->StringGrid4;
  const QString whole = grid->Cell(0, 1);
  ASSERT_EQ(whole.size(), 19) << whole.toStdString();
  ASSERT_GT(grid->fontMetrics().horizontalAdvance(whole), grid->columnWidth(0))
      << "the case needs a number that does not fit";
  // Looks the cell up by its text to get its rectangle. Exactly one match is required, otherwise
  // the hover might land on a different cell that happens to show the same number.
  const QList<QTableWidgetItem*> cells = grid->findItems(whole, Qt::MatchExactly);
  ASSERT_EQ(cells.size(), 1);
  const QPoint at = grid->visualItemRect(cells[0]).center();
  // The tooltip event is sent straight to the viewport, so the test need not wait for the hover
  // delay. It carries the same point twice, in viewport and in screen coordinates.
  QHelpEvent hover(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &hover);
  EXPECT_EQ(QToolTip::text(), whole);
}

TEST_F(MainWindow, TemplateButtonsTrainTheirTemplatesAndShowNineBiases) {
  Start();
  // Listed in template order, so entry index - 1 trains template index. Button3 is absent because
  // it starts recognition; template 3 therefore belongs to Button4, and the numbers run one ahead
  // from there.
  const QPushButton* buttons[] = {form1->Button1, form1->Button2, form1->Button4,
                                  form1->Button5, form1->Button6, form1->Button7,
                                  form1->Button8, form1->Button9, form1->Button10};
  for (int index = 1; index <= 9; ++index) {
    Click(const_cast<QPushButton*>(buttons[index - 1]));
    // Loaded from disk again, so the window's picture is compared with the file and not with
    // something the window itself handed out.
    const GlyphRaster expected = LoadPictureFile(TemplateFileName(index, ""));
    EXPECT_EQ(form1->Image1->Picture(), expected) << index;
    EXPECT_EQ(LinesOf(form1->Memo2).size(), 16) << index;
    // The map catches up with the picture during a repaint, so pending events must be processed
    // before its cells are read. Row 12 serves as the sample.
    Settle();
    for (int column = 0; column < 30; ++column) {
      EXPECT_EQ(form1->DrawGrid1->CellColour(column, 12), PixelMap(expected).Cell(column, 12));
    }
    // Bias k stands in column k - 1, so column 0 shows Biases[1] and column 8 shows Biases[9]. The
    // cell must hold the full text that FloatText gives for the number.
    for (int k = 1; k <= 9; ++k) {
      EXPECT_EQ(form1->StringGrid4->Cell(k - 1, 1).toStdString(),
                FloatText(form1->State().Biases[k]));
    }
    EXPECT_EQ(form1->StringGrid4->Cell(9, 1), "") << "the tenth output is not active";
    // Asks the engine directly instead of clicking the recognition button, so the input field
    // plays no part. The network is not reset between rounds: template 2 is trained on top of what
    // template 1 left, and only the template just trained is asked for.
    const auto result = Recognize(form1->State(), expected);
    EXPECT_EQ(result.winner, index) << "training stops once the template is answered exactly";
  }
  EXPECT_EQ(form1->Button10->text(), "&&") << "shows one ampersand, no mnemonic";
  EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(MainWindow, TheSameButtonTwiceMakesNoCorrectionTheSecondTime) {
  Start(3);
  Click(form1->Button5);
  // The first click ends with the template answered exactly, so the second run finds nothing to
  // correct. The iteration count and the bias row would both give away a correction.
  const int count = form1->State().IterationCount;
  const QStringList biases = Row(form1->StringGrid4, 1);
  Click(form1->Button5);
  EXPECT_EQ(form1->State().IterationCount, count);
  EXPECT_EQ(Row(form1->StringGrid4, 1), biases);
}

TEST_F(MainWindow, WithTenOutputsATemplateButtonShowsTenBiases) {
  Start();
  // Changes the network behind the window's back. The tenth cell is the one that matters here,
  // since with nine outputs it stays empty after training.
  ChangeNetwork([](Perceptron& p) { p.OutputCount = 10; });
  Click(form1->Button2);
  for (int column = 0; column < 10; ++column)
    EXPECT_FALSE(form1->StringGrid4->Cell(column, 1).isEmpty());
}

TEST_F(MainWindow, AMissingTemplateFileIsReportedAndChangesNothing) {
  Start();
  Click(form1->Button1);
  // Removed only after a first successful training, so that there is a picture, a bias row and a
  // trained state that the failing click could spoil.
  std::filesystem::remove(Dir() / "Q.bmp");
  // A copy, not a reference, so the click below cannot change what the state is compared with.
  const Perceptron before = form1->State();
  const GlyphRaster shown = form1->Image1->Picture();
  const QStringList biases = Row(form1->StringGrid4, 1);
  Click(form1->Button2);
  ASSERT_EQ(boxes.errors.size(), 1);
  // Only the beginning is fixed: the heading line and the full path. Whatever reason follows the
  // path is left open here.
  EXPECT_TRUE(boxes.errors[0].startsWith("Не удалось прочитать файл\n" +
                                         QString::fromStdString(File("Q.bmp"))))
      << boxes.errors[0].toStdString();
  EXPECT_EQ(form1->State(), before);
  EXPECT_EQ(form1->Image1->Picture(), shown);
  EXPECT_EQ(Row(form1->StringGrid4, 1), biases);
  Click(form1->Button4);
  EXPECT_EQ(boxes.errors.size(), 1) << "the other buttons keep working";
  EXPECT_EQ(form1->Image1->Picture(), LoadPictureFile("S.bmp"));
}

// Named pipes in place of the blank picture and of a template: reported
// like any unreadable file, never waited on.
TEST_F(MainWindow, PipesNamedLikeItsFilesAreReportedNotWaitedFor) {
  for (const char* name : {"Empty.bmp", "O.bmp"}) {
    std::filesystem::remove(Dir() / name);
    // mkfifo fails when the name is taken, hence the removal first. Nothing ever opens the pipe
    // for writing, so a plain blocking open for reading would wait for good. The alarm set after
    // the loop would then end the process through the default action of SIGALRM; alarm(0) at the
    // end cancels it so that it does not strike a later test.
    ASSERT_EQ(::mkfifo(File(name).c_str(), 0644), 0);
  }
  ::alarm(30);  // a blocking open would hang the program: end the test instead
  Start();
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_EQ(boxes.errors[0], "Не удалось прочитать файл\n" +
                                 QString::fromStdString(File("Empty.bmp")) +
                                 "\n\nэто не обычный файл, а именованный канал.");
  Click(form1->Button1);
  ASSERT_EQ(boxes.errors.size(), 2);
  EXPECT_TRUE(boxes.errors[1].contains(QString::fromStdString(File("O.bmp"))));
  Click(form1->Button2);
  EXPECT_EQ(boxes.errors.size(), 2) << "the other templates still train";
  // Entry 0 is the O template, whose file is now a pipe, so the dialog has to report it as well.
  // The count is checked inside the callback, while the dialog is still open.
  WithDialog(form1->Button12, form3, [&] {
    testing_support::ChooseFromList(form3->ComboBox1, 0);
    EXPECT_EQ(boxes.errors.size(), 3);
  });
  ::alarm(0);
}

// What the window shows, read back from the window system rather than from
// the grids: each repaint brings both maps on screen up to date in one pass.
TEST_F(MainWindow, TheMapsOnScreenFollowThePictures) {
  Start();
  // The grabbed image is measured in device pixels and mapTo answers in logical ones. The two
  // agree only at a ratio of 1, so at any other ratio the test would sample the wrong points.
  if (form1->devicePixelRatioF() != 1.0) GTEST_SKIP() << "reads window pixels at a ratio of 1";
  const auto onScreen = [this](const DrawGrid* grid, int column, int row) {
    // Grabbing by the main window's id makes the image start at that window's corner, the same
    // origin that mapTo(mainWindow, ...) uses for the cell's centre.
    const QImage shown = mainWindow->screen()->grabWindow(mainWindow->winId()).toImage();
    const QPoint centre = grid->mapTo(mainWindow, DrawGrid::CellRect(column, row).center());
    // Drops the alpha byte, which a screen grab need not fill the way QColor does; the expected
    // colours are masked in the same way.
    return shown.pixel(centre) & 0xFFFFFF;
  };
  const auto rgb = [](Colour colour) { return ToQColor(colour).rgb() & 0xFFFFFF; };
  EXPECT_EQ(onScreen(form1->DrawGrid1, 0, 0), rgb(kAqua)) << "the first paint shows the blank maps";
  EXPECT_EQ(onScreen(form1->DrawGrid2, 29, 29), rgb(kAqua));

  DrawRaster(form1->Image2, LoadPictureFile("L.bmp"));
  Settle();
  // Checks the map's own value first, so that a failure on the next line points at the painting
  // and not at the map.
  ASSERT_EQ(form1->DrawGrid2->CellColour(10, 12), kBlack);
  EXPECT_EQ(onScreen(form1->DrawGrid2, 10, 12), rgb(kBlack)) << "the pen's ink";
  EXPECT_EQ(onScreen(form1->DrawGrid2, 0, 0), rgb(kAqua));

  Click(form1->Button1);  // the O template into the template field
  Settle();
  // Counts the cells that are not background. Without it the loop would also pass if both the map
  // and the screen had stayed blank.
  int inked = 0;
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 30; ++column) {
      const Colour cell = form1->DrawGrid1->CellColour(column, row);
      ASSERT_EQ(onScreen(form1->DrawGrid1, column, row), rgb(cell)) << column << ", " << row;
      inked += cell != kAqua;
    }
  }
  EXPECT_GT(inked, 0);

  Click(form1->Button28);  // erase: white until the repaint, then aqua again
  Settle();
  EXPECT_EQ(onScreen(form1->DrawGrid2, 10, 12), rgb(kAqua));
}

// The output grid's header row: a column's right edge can be dragged.
TEST_F(MainWindow, AnOutputColumnResizesByDraggingItsHeaderEdge) {
  Start();
  QHeaderView* header = form1->StringGrid3->horizontalHeader();
  ASSERT_EQ(header->sectionSize(0), 35);
  ASSERT_EQ(header->height(), 20);
  // The first section covers x = 0 to 34, so offset 34 is its last pixel, inside the grip for
  // resizing. Dragging it 20 pixels to the right must give 35 + 20 = 55 and leave the neighbour at
  // 35.
  const QPoint edge(header->sectionViewportPosition(0) + 34, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
  QTest::mouseMove(header->viewport(), edge + QPoint(20, 0));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(20, 0));
  EXPECT_EQ(header->sectionSize(0), 55);
  EXPECT_EQ(header->sectionSize(1), 35);
  EXPECT_EQ(form1->StringGrid3->Cell(0, 0), "O");
}

// Both grids: a mouse drag selects a range of cells, and no cell can be
// edited, neither by a double click nor by typing.
TEST_F(MainWindow, GridsSelectRangesAndEditNothing) {
  Start();
  Click(form1->Button1);  // biases into row 1 of the bias grid
  // Row 1 of the grid's cells: the output grid's header row is fixed.
  const std::pair<StringGrid*, int> grids[] = {{form1->StringGrid3, 0}, {form1->StringGrid4, 1}};
  for (const auto& [grid, row] : grids) {
    SCOPED_TRACE(grid->accessibleName().toStdString());
    // Cell and SetCell count the headings as row 0 in both grids, so (1, 1) is a value cell in
    // each. The row in the pair is the model's row, which is 0 in the output grid because its
    // headings are a separate header. The known "0" would show any 7 or 8 that got through.
    grid->SetCell(1, 1, "0");
    const QRect first = grid->visualRect(grid->model()->index(row, 0));
    const QRect third = grid->visualRect(grid->model()->index(row, 2));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    // The pointer jumps from column 0 straight to column 2, and the selection must still be one
    // block that includes column 1.
    QTest::mouseMove(grid->viewport(), third.center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    const auto ranges = grid->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].leftColumn(), 0);
    EXPECT_EQ(ranges[0].rightColumn(), 2);
    EXPECT_EQ(ranges[0].topRow(), row);
    EXPECT_EQ(ranges[0].bottomRow(), row);

    const QRect second = grid->visualRect(grid->model()->index(row, 1));
    // Tries the usual ways into an item view's editor in turn: a double click, plain typing and
    // F2. Return would commit an open editor, so a change would reach the cell checked below.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QTest::keyClicks(grid, "7");
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, "8");
    QTest::keyClick(grid, Qt::Key_Return);
    // Qt's item views make the editor a child of the viewport, and a line edit is the default one
    // for text.
    EXPECT_TRUE(grid->viewport()->findChildren<QLineEdit*>().isEmpty()) << "an editor opened";
    EXPECT_EQ(grid->Cell(1, 1), "0");
  }
}

TEST_F(MainWindow, ADrawnTemplateIsRecognisedByName) {
  Start(5);
  Click(form1->Button11);  // a training run over the nine templates
  // Kept because recognition quotes the training's iteration count in its result and must not add
  // to it.
  const int count = form1->State().IterationCount;
  DrawRaster(form1->Image2, LoadPictureFile("L.bmp"));
  Settle();
  EXPECT_EQ(form1->Image2->Picture(), LoadPictureFile("L.bmp"));
  EXPECT_EQ(form1->DrawGrid2->CellColour(10, 12), kBlack) << "the map follows the pen";
  Click(form1->Button3);
  EXPECT_EQ(LinesOf(form1->Memo1),
            (QStringList{"Нарисованный символ: L", QString("Количество итераций: %1").arg(count)}));
  // L is the fourth name in the heading row, so only the fourth output fires. The tenth cell stays
  // empty because nine outputs are active.
  EXPECT_EQ(Row(form1->StringGrid3, 1),
            (QStringList{"0", "0", "0", "1", "0", "0", "0", "0", "0", ""}));
  EXPECT_EQ(LinesOf(form1->Memo3).size(), 30);
  EXPECT_TRUE(boxes.messages.isEmpty());

  // The name shown is the template's name as it is now, given in the change
  // template dialog (the picture saved unchanged).
  WithDialog(form1->Button12, form3, [&] {
    // List entries count from 0, so entry 3 is L, the template whose heading in column 3 is
    // checked after the dialog closes.
    testing_support::ChooseFromList(form3->ComboBox1, 3);
    testing_support::TypeName(form3->Edit1, "Уголок");
    Click(form3->Button2);
  });
  EXPECT_EQ(form1->StringGrid3->Cell(3, 0), "Уголок");
  Click(form1->Button3);
  EXPECT_EQ(LinesOf(form1->Memo1)[0], "Нарисованный символ: Уголок");
  EXPECT_EQ(form1->State().IterationCount, count) << "recognition changes no counter";
}

TEST_F(MainWindow, NothingFiringAsksToDrawMorePrecisely) {
  Start();
  ChangeNetwork([](Perceptron& p) {
    for (int k = 1; k <= 9; ++k) p.Biases[k] = -1.0;
  });
  DrawRaster(form1->Image2, LoadPictureFile("O.bmp"));
  // With the weights at zero the picture contributes nothing, and each output's sum is just its
  // bias of -1 set above, so none of the nine fires whatever is drawn.
  ChangeNetwork([](Perceptron& p) {
    for (int k = 1; k <= 9; ++k) {
      for (int j = 1; j <= kInputCount; ++j) p.Weights[k][j] = 0.0;
    }
  });
  // A marker line: it tells a memo that was left alone from one that was cleared, which an empty
  // memo could not do.
  form1->Memo1->AddLine("earlier result");
  Click(form1->Button3);
  EXPECT_EQ(boxes.messages, QStringList{"Ошибка распознавания!\rПопробуйте нарисовать точнее!"});
  EXPECT_EQ(LinesOf(form1->Memo1), QStringList{"earlier result"});
  // The outputs are written even though recognition failed: nine zeros, not the empty cells of a
  // fresh window.
  EXPECT_EQ(Row(form1->StringGrid3, 1),
            (QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", ""}));
}

TEST_F(MainWindow, EraseBlanksTheInputAndKeepsTheTraining) {
  Start();
  Click(form1->Button1);
  DrawRaster(form1->Image2, LoadPictureFile("O.bmp"));
  Click(form1->Button3);
  // A marker in the inactive tenth column. Erasing writes zeros only to the active outputs, so
  // with nine of them the text must survive.
  form1->StringGrid3->SetCell(9, 1, "keep");
  const Perceptron before = form1->State();
  const QStringList memo2 = LinesOf(form1->Memo2);

  Click(form1->Button28);
  // Must be read before Settle. Erasing fills the map with white directly; the next repaint then
  // recomputes it from the blank raster and turns it aqua, as checked at the end of this test.
  EXPECT_TRUE(AllCells(form1->DrawGrid2, kWhite)) << "white until the repaint";
  EXPECT_TRUE(LinesOf(form1->Memo1).isEmpty());
  EXPECT_TRUE(LinesOf(form1->Memo3).isEmpty());
  EXPECT_EQ(Row(form1->StringGrid3, 1),
            (QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "keep"}));
  EXPECT_EQ(form1->Image2->Picture(), GlyphRaster());
  EXPECT_EQ(form1->State(), before);
  // Memo2 and the template picture come from training, not from the input, so erasing leaves both
  // as they were.
  EXPECT_EQ(LinesOf(form1->Memo2), memo2);
  EXPECT_EQ(form1->Image1->Picture(), LoadPictureFile("O.bmp"));
  Settle();
  EXPECT_TRUE(AllCells(form1->DrawGrid2, kAqua)) << "the repaint draws the blank raster's map";
}

TEST_F(MainWindow, EraseWithTenOutputsWritesAllTenColumns) {
  Start();
  ChangeNetwork([](Perceptron& p) { p.OutputCount = 10; });
  Click(form1->Button28);
  EXPECT_EQ(Row(form1->StringGrid3, 1), QStringList(10, "0"));
}

TEST_F(MainWindow, EraseWithoutTheBlankRasterErasesNothing) {
  Start();
  DrawRaster(form1->Image2, LoadPictureFile("3.bmp"));
  // Recognition fills the memos first, so that there is a result that the failed erase must leave
  // in place.
  Click(form1->Button3);
  const QStringList memo1 = LinesOf(form1->Memo1);
  // Start has already gone through with the file present. The error that follows shows that
  // erasing needs the file on disk again.
  std::filesystem::remove(Dir() / "Empty.bmp");
  Click(form1->Button28);
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_EQ(form1->Image2->Picture(), LoadPictureFile("3.bmp"));
  EXPECT_EQ(LinesOf(form1->Memo1), memo1);
  EXPECT_EQ(LinesOf(form1->Memo3).size(), 30);
}

TEST_F(MainWindow, ARepaintBringsThePixelMapsBackInLine) {
  Start();
  // Puts both maps out of step with their pictures, which are still blank. QWidget::repaint paints
  // at once, so the maps can be checked without Settle.
  form1->DrawGrid1->FillAll(kBlack);
  form1->DrawGrid2->FillAll(kBlack);
  form1->repaint();
  EXPECT_TRUE(AllCells(form1->DrawGrid1, kAqua));
  EXPECT_TRUE(AllCells(form1->DrawGrid2, kAqua));
}

TEST_F(MainWindow, ChoosingAPresetFromTheListResetsTheTraining) {
  Start();
  Click(form1->Button1);
  Click(form1->Button2);
  // A copy of the trained network, kept to show below that output 1's weights really were
  // replaced.
  const Perceptron trained = form1->State();
  form1->ComboBox1->setFocus();
  QTest::keyClick(form1->ComboBox1, Qt::Key_Down);  // the arrow key chooses "0.7"
  EXPECT_EQ(form1->ComboBox1->currentText(), "0.7");
  EXPECT_EQ(form1->State().LearningRate, 0.7);
  // The number of passes belongs to the preset: 3 goes with the start-up rate of 0.2, and 6 with
  // 0.7.
  EXPECT_EQ(form1->State().PassCount, 6);
  EXPECT_EQ(form1->State().IterationCount, 1);
  EXPECT_NE(form1->State().Weights[1], trained.Weights[1]);

  // Choosing the preset already in force still discards the training.
  Click(form1->Button1);
  // Entry 1 is "0.7", which is already current, so the list's index does not change. The reset
  // therefore has to follow from the act of choosing, not from a change of index.
  testing_support::ChooseFromList(form1->ComboBox1, 1);
  EXPECT_EQ(form1->State().IterationCount, 1);
  EXPECT_EQ(form1->State().LearningRate, 0.7);
}

// Typed text, however the edit ends, chooses nothing: the keys go to the
// focused combo box as the window system delivers them.
enum class EditEnd { Return, Enter, Tab, ShiftTab, ClickElsewhere, OtherWindow };

// Carries the way the edit ends as its parameter, so that one test body runs once for each EditEnd
// listed in the instantiation below.
class TypingIntoTheRateList : public ProgramTest, public testing::WithParamInterface<EditEnd> {};

TEST_P(TypingIntoTheRateList, RunsNothing) {
  Start();
  Click(form1->Button1);
  const Perceptron before = form1->State();
  form1->ComboBox1->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(testing_support::FocusedControl({form1->ComboBox1}), form1->ComboBox1);
  // Selects the old text so that the typing replaces it; otherwise the keys could be added to
  // "0.2". They go to whichever widget really holds the focus, which in an editable combo box can
  // be its inner line edit.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "0.7");
  // The typed text equals a list entry on purpose: even a perfect match must not count as choosing
  // that preset.
  ASSERT_EQ(form1->ComboBox1->currentText(), "0.7");
  switch (GetParam()) {
    case EditEnd::Return:
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      break;
    case EditEnd::Enter:
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
      break;
    case EditEnd::Tab:
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      break;
    case EditEnd::ShiftTab:
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
      break;
    case EditEnd::ClickElsewhere:
      // This button erases the input, which leaves the network as it was, so the comparison with
      // the earlier state still holds.
      QTest::mouseClick(form1->Button28, Qt::LeftButton);  // also takes the focus
      form1->Memo1->setFocus(Qt::MouseFocusReason);
      break;
    case EditEnd::OtherWindow:
      // The dialog is opened and closed with nothing done in it; only the loss and return of
      // activation matter here.
      WithDialog(form1->Button13, form2, [] {});
      ActivateMain();
      break;
  }
  Settle();
  EXPECT_TRUE(form1->State() == before) << "the training was thrown away";
  EXPECT_TRUE(boxes.errors.isEmpty());

  // A choice from the list still chooses.
  form1->ComboBox1->setFocus(Qt::TabFocusReason);
  // The box already reads "0.7", yet its current entry must still be "0.2". Only then does one
  // press of Down land on "0.7"; had the typing moved the current entry, Down would start from
  // there and go past it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(form1->ComboBox1->currentText(), "0.7");
  EXPECT_EQ(form1->State().LearningRate, 0.7);
  EXPECT_EQ(form1->State().IterationCount, 1) << "the preset was chosen afresh";
}

// A new EditEnd needs an entry here as well as its case in the switch; without the entry it is
// never run.
INSTANTIATE_TEST_SUITE_P(Ends, TypingIntoTheRateList,
                         testing::Values(EditEnd::Return, EditEnd::Enter, EditEnd::Tab,
                                         EditEnd::ShiftTab, EditEnd::ClickElsewhere,
                                         EditEnd::OtherWindow));

TEST_F(MainWindow, ThePenDrawsWithTheChosenThickness) {
  Start();
  QTest::mousePress(form1->Image2, Qt::LeftButton, Qt::NoModifier, {70, 70});
  QTest::mouseRelease(form1->Image2, Qt::LeftButton, Qt::NoModifier, {70, 70});
  EXPECT_EQ(form1->Image2->Picture(), GlyphRaster()) << "a click without a move draws nothing";

  form1->SpinEdit1->setValue(4);
  QTest::mousePress(form1->Image2, Qt::RightButton, Qt::NoModifier, {70, 70});
  QTest::mouseMove(form1->Image2, {70, 70});
  QTest::mouseRelease(form1->Image2, Qt::RightButton, Qt::NoModifier, {70, 70});
  GlyphRaster expected;
  // The field shows each raster pixel 6 screen pixels wide, so 70 / 6 gives 11 in both directions.
  // Thickness 4 then lays a diagonal of four pixels, from (11, 11) to (14, 14).
  for (int i = 11; i <= 14; ++i) expected.SetPixel(i, i, kBlack);
  EXPECT_EQ(form1->Image2->Picture(), expected) << "the right button draws too";

  // An empty box counts as its minimum: the user empties it with the keys.
  QTest::mouseClick(form1->SpinEdit1, Qt::LeftButton);
  // Select all and Backspace leave the box without text, a state that setValue cannot produce. The
  // stroke that follows must then be one pixel thick.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  ASSERT_TRUE(form1->SpinEdit1->text().isEmpty());
  // (QTest reads a point of 0, 0 as the widget's centre; 1, 1 is in pixel 0, 0.)
  QTest::mousePress(form1->Image2, Qt::MiddleButton, Qt::NoModifier, {1, 1});
  QTest::mouseMove(form1->Image2, {1, 1});
  // 183 / 6 gives 30, one past the last column, 29, so nothing is drawn. The pixels between this
  // move and the one before are not filled in either: the expected raster gains only (0, 0).
  QTest::mouseMove(form1->Image2, {183, 60});  // column 30: outside
  QTest::mouseRelease(form1->Image2, Qt::MiddleButton, Qt::NoModifier, {183, 60});
  expected.SetPixel(0, 0, kBlack);
  EXPECT_EQ(form1->Image2->Picture(), expected);

  QTest::mouseMove(form1->Image2, {100, 100});
  EXPECT_EQ(form1->Image2->Picture(), expected) << "the pen is up after the release";
}

TEST_F(MainWindow, ThePenFollowsAHeldButtonOutsideTheField) {
  Start();
  form1->SpinEdit1->setValue(2);
  QTest::mousePress(form1->Image2, Qt::LeftButton, Qt::NoModifier, {10, 70});
  // Here -7 / 6 truncates to -1, so thickness 2 covers (-1, 11) and (0, 12). The first lies
  // outside and is dropped, the second is drawn. Rounding down to -2 would leave both outside and
  // the raster blank.
  QTest::mouseMove(form1->Image2, {-7, 70});
  QTest::mouseRelease(form1->Image2, Qt::LeftButton, Qt::NoModifier, {-7, 70});
  GlyphRaster expected;
  expected.SetPixel(0, 12, kBlack);
  EXPECT_EQ(form1->Image2->Picture(), expected);
}

TEST_F(MainWindow, ExitClosesTheWindowAndWritesNothing) {
  Start();
  // Trains first, so that there is something the program could save on its way out. The
  // directory's paths before and after would show a file that was added or removed.
  Click(form1->Button1);
  std::vector<std::string> before;
  for (const auto& e : std::filesystem::directory_iterator(Dir()))
    before.push_back(e.path().string());
  Click(form1->Button14);
  EXPECT_FALSE(form1->isVisible());
  std::vector<std::string> after;
  for (const auto& e : std::filesystem::directory_iterator(Dir()))
    after.push_back(e.path().string());
  EXPECT_EQ(after, before);
}

TEST_F(MainWindow, ControlsSitWhereTheLayoutPutsThemAndCarryTheirNames) {
  Start();
  EXPECT_EQ(form1->size(), QSize(797, 597));
  EXPECT_EQ(form1->Image2->geometry(), QRect(16, 232, 185, 185));
  EXPECT_EQ(form1->DrawGrid1->geometry(), QRect(216, 24, 185, 185));
  EXPECT_EQ(form1->Panel1->geometry(), QRect(592, 24, 193, 425));
  EXPECT_EQ(form1->Button3->geometry(), QRect(16, 208, 161, 25));
  EXPECT_EQ(form1->Button3->cursor().shape(), Qt::PointingHandCursor);
  // The map is for display only. Being disabled, it takes neither mouse nor keyboard input, and it
  // has no place in the tab order checked further down.
  EXPECT_FALSE(form1->DrawGrid1->isEnabled());
  EXPECT_EQ(form1->Image2->accessibleName(), "Поле ввода символов");
  EXPECT_EQ(form1->StringGrid3->accessibleName(), "Выход персептрона:");
  EXPECT_EQ(form1->ComboBox1->accessibleName(), "Скорость обучения персептрона:");
  EXPECT_EQ(form1->SpinEdit1->accessibleName(), "Толщина рисуемой линии:");
  EXPECT_FALSE(form1->Memo1->accessibleName().isEmpty());
  // The button's text doubles the ampersand to keep Qt from reading it as a mnemonic; the
  // accessible name is spoken as it stands, so it has just one.
  EXPECT_EQ(form1->Button10->accessibleName(), "&");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form1->Button28)->text(QAccessible::Name),
            "Стереть");
}

// The vector texts as the user sees them, whatever fonts the machine has:
// characters 10 pixels high, every digit as wide as the others, and a whole
// line of 30 inside the memo beside its scroll bar, drawn as narrow as
// measured.
TEST_F(MainWindow, VectorTextLinesFitTheirMemosAtTheirHeight) {
  Start();
  Click(form1->Button1);
  GlyphRaster frame;
  for (int i = 0; i < 30; ++i) {
    // Blackens the top row and the right-hand column. The full top row makes the first line of
    // text thirty ones, so a line of full length is really shown in the memo.
    frame.SetPixel(i, 0, kBlack);
    frame.SetPixel(29, i, kBlack);
  }
  DrawRaster(form1->Image2, frame);
  Click(form1->Button3);
  ASSERT_EQ(LinesOf(form1->Memo3).size(), 30);
  ASSERT_EQ(LinesOf(form1->Memo3)[0], QString(30, '1'));
  Settle();
  for (auto* memo : {form1->Memo2, form1->Memo3}) {
    SCOPED_TRACE(memo->accessibleName().toStdString());
    const QFont font = memo->font();
    // QFontInfo describes the font that was actually matched, while QFont only holds the request,
    // so this holds on a machine that had to substitute one.
    EXPECT_EQ(QFontInfo(font).pixelSize(), 10);
    const QFontMetricsF metrics(font);
    for (const char digit : {'1', '2', '5', '8', '9'}) {
      EXPECT_EQ(metrics.horizontalAdvance(QChar(digit)), metrics.horizontalAdvance(QChar('0')))
          << digit;
    }
    // Memo3 has 30 lines and must show its scroll bar, which narrows the room for text. Memo2 is
    // excused because training a single template gives it only 16 lines.
    EXPECT_TRUE(memo->verticalScrollBar()->isVisible() || memo == form1->Memo2);
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0) << "a line is wider than the memo";
    // The viewport's width already leaves out the scroll bar; the document keeps its margin on
    // both sides, hence twice.
    const qreal room = memo->viewport()->width() - 2 * memo->document()->documentMargin();
    // Thirty zeros can stand for a line of other digits because the loop above found their widths
    // equal.
    EXPECT_LE(metrics.horizontalAdvance(QString(30, '0')), room);

    // The glyphs are drawn as narrow as they are measured.
    QImage image(400, 20, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before the search for ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(0, 15), QString(30, '0'));
    painter.end();
    int rightmost = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Only pixels darker than 160 out of 255 count as ink, so the faint fringe of smoothed
        // glyphs does not push the right edge outwards.
        if (qGray(image.pixel(x, y)) < 160) rightmost = std::max(rightmost, x);
      }
    }
    // Proves that something was drawn: on an empty image rightmost stays at -1 and would pass the
    // check below.
    EXPECT_GT(rightmost, 0);
    EXPECT_LT(rightmost, room) << "the drawn line reaches beyond the memo";
  }
}

// The three windows carry the program's icon; the smallest one is drawn on
// whole pixels, so it keeps a handful of colours and no blurred edges.
TEST_F(MainWindow, EveryWindowCarriesTheProgramsIcon) {
  Start();
  // The element type is spelled out because the three forms are pointers to different classes,
  // from which no common type could be deduced.
  for (const QWidget* window : std::initializer_list<const QWidget*>{form1, form2, form3}) {
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull()) << window->windowTitle().toStdString();
    EXPECT_EQ(icon.availableSizes().size(), 6);
  }
  const QImage small = QApplication::windowIcon().pixmap(QSize(16, 16)).toImage();
  ASSERT_EQ(small.size(), QSize(16, 16));
  // Collects the distinct colours. Scaling a larger icon down would blend neighbouring pixels into
  // many in-between shades and break the limit of 8.
  QSet<QRgb> colours;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) colours.insert(small.pixel(x, y));
  }
  EXPECT_LE(colours.size(), 8) << "blurred edges at 16 pixels";
  EXPECT_EQ(small.pixel(3, 8) & 0xFFFFFF, 0u) << "the L's stroke";
  EXPECT_EQ(small.pixel(5, 8) & 0xFFFFFF, 0x00FFFFu) << "the field";
}

// Removes the mnemonic ampersands, which can stand in the middle of a word and would defeat the
// searches with contains. Separators have no text worth comparing and are left out.
QStringList ActionTexts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << QString(action->text()).remove(QChar('&'));
  }
  return texts;
}

// The context menu that a control opens itself, read while it is open.
QStringList ContextMenuOf(QWidget* control) {
  QStringList texts;
  // Queued before the event is sent, because a menu run with exec keeps sendEvent from returning
  // until it closes. The timer fires inside the menu's own loop, copies the texts and closes it.
  // Capturing by reference works since this function is still waiting at that moment. If no menu
  // opens, the list stays empty.
  QTimer::singleShot(0, [&] {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      texts = ActionTexts(popup);
      popup->close();
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          control->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(control, &event);
  return texts;
}

// Qt's own texts are Russian too, whatever the machine's locale.
TEST_F(MainWindow, QtsOwnTextsAreRussian) {
  Start();
  // createStandardContextMenu hands its menu over to the caller, hence the unique_ptr. The memo's
  // menu can be built without being opened; QSpinBox offers no such call, which is why its menu
  // goes through ContextMenuOf.
  const std::unique_ptr<QMenu> memoMenu(form1->Memo1->createStandardContextMenu());
  const QString memo = ActionTexts(memoMenu.get()).join(" | ");
  EXPECT_TRUE(memo.contains("Копировать")) << memo.toStdString();
  EXPECT_TRUE(memo.contains("Выделить всё")) << memo.toStdString();
  EXPECT_FALSE(memo.contains("Copy") || memo.contains("Select")) << memo.toStdString();

  const QString spin = ContextMenuOf(form1->SpinEdit1).join(" | ");
  // An empty text would pass the checks for missing English words, so the menu must first be shown
  // to have been read.
  EXPECT_FALSE(spin.isEmpty());
  EXPECT_FALSE(spin.contains("Step") || spin.contains("Copy")) << spin.toStdString();
  EXPECT_TRUE(spin.contains("Шаг")) << spin.toStdString();

  const std::unique_ptr<QMenu> nameMenu(form2->Edit1->createStandardContextMenu());
  const QString name = ActionTexts(nameMenu.get()).join(" | ");
  EXPECT_TRUE(name.contains("Вставить")) << name.toStdString();
  EXPECT_FALSE(name.contains("Paste") || name.contains("Undo")) << name.toStdString();
}

TEST_F(MainWindow, TabAndShiftTabGoRoundEveryControlInTheLaidOutOrder) {
  Start();
  // The list is the order itself, walked forwards and backwards. A new control that takes the
  // focus has to be entered at its place here, and each grid counts as a single stop.
  ExpectTabCycle(
      mainWindow,
      {form1->StringGrid3, form1->StringGrid4, form1->Button1,  form1->Button2,  form1->Button4,
       form1->Button5,     form1->Button6,     form1->Button7,  form1->Button8,  form1->Button9,
       form1->Button10,    form1->Button3,     form1->Button28, form1->Button11, form1->Memo1,
       form1->SpinEdit1,   form1->Button12,    form1->Button13, form1->Button14, form1->Memo2,
       form1->Memo3,       form1->ComboBox1});
}

TEST_F(MainWindow, ArrowKeysStillMoveWithinAGrid) {
  Start();
  StringGrid* grid = form1->StringGrid4;
  grid->setFocus(Qt::TabFocusReason);
  // Qt's setCurrentCell takes the row first, unlike Cell and SetCell, which take the column first.
  // From (0, 0), Right and then Down must end in column 1, row 1, with the focus still on the
  // grid.
  grid->setCurrentCell(0, 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentColumn(), 1);
  EXPECT_EQ(grid->currentRow(), 1);
}

}  // namespace
}  // namespace ocr::ui
