// The fields and pixel grids at fractional and double device-pixel ratios:
// no smoothing, solid cells, and a pen that still maps the field's logical
// pixels. CTest runs these again with QT_SCALE_FACTOR 1.5 and 2.

#include <QPixmap>
#include <QTest>

#include "ui/windows/weights_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using testing_support::ProgramTest;

class Scaled : public ProgramTest {
 protected:
  // Read from the form itself, so each test calls Start() before using it.
  qreal Ratio() const { return form1->devicePixelRatioF(); }
};

TEST_F(Scaled, RunsAtTheRequestedScale) {
  Start();
  const double requested = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                               ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                               : 1.0;
  EXPECT_DOUBLE_EQ(Ratio(), requested);
}

TEST_F(Scaled, ThePenMapsLogicalFieldPixels) {
  Start();
  // One pixel per press, to match the single SetPixel for each point below.
  form1->SpinEdit1->setValue(1);
  // Points are in logical pixels whatever the ratio: 70 / 6.1 gives column 11. Were device pixels
  // used at ratio 2, 140 / 6.1 would give column 22.
  const std::pair<QPoint, PenPixel> cases[] = {
      {{1, 1}, {0, 0}}, {{70, 70}, {11, 11}}, {{7, 184}, {1, 29}}, {{182, 63}, {29, 10}}};
  GlyphRaster expected;
  for (const auto& [point, pixel] : cases) {
    QTest::mousePress(form1->Image2, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseMove(form1->Image2, point);
    QTest::mouseRelease(form1->Image2, Qt::LeftButton, Qt::NoModifier, point);
    expected.SetPixel(pixel.x, pixel.y, kBlack);
  }
  // The whole raster is compared, so a stray pixel fails as surely as a missing one.
  EXPECT_EQ(form1->Image2->Picture(), expected);
}

TEST_F(Scaled, APictureViewShowsOnlyItsOwnColours) {
  Start();
  GlyphRaster checkerboard;
  for (int y = 0; y < 30; ++y) {
    // Neighbours differ both across and down, so any interpolation between cells would leave a
    // grey pixel.
    for (int x = 0; x < 30; ++x) checkerboard.SetPixel(x, y, (x + y) % 2 ? kBlack : kWhite);
  }
  form1->Image2->SetPicture(checkerboard);
  const QImage shot = form1->Image2->grab().toImage();
  // The grab is in device pixels: 185 logical pixels become 370 at ratio 2, and 277.5 rounds to
  // 278 at 1.5.
  EXPECT_EQ(shot.width(), qRound(185 * Ratio()));
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
      ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << "smoothed at " << x << ", " << y;
    }
  }
}

// Every device pixel wholly inside a cell has the cell's colour, and the
// grey lines between the cells are solid across the middle of the grid.
void ExpectSolidCells(DrawGrid* grid, qreal ratio) {
  const QImage shot = grid->grab().toImage();
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 30; ++column) {
      const QRect cell = DrawGrid::CellRect(column, row);
      // The expected colour comes from the grid itself, so this checks how cells are painted, not
      // which colour they were given.
      const QRgb expected = ToQColor(grid->CellColour(column, row)).rgb() & 0xFFFFFF;
      // Rounding inward leaves out device pixels that a cell shares with a line. A cell over
      // logical 7 to 10 at ratio 1.5 spans 10.5 to 16.5, so pixels 11 to 15 are checked. The + 1
      // is needed because QRect's right() and bottom() name the last pixel inside.
      const int left = static_cast<int>(std::ceil(cell.left() * ratio));
      const int top = static_cast<int>(std::ceil(cell.top() * ratio));
      const int right = static_cast<int>(std::floor((cell.right() + 1) * ratio)) - 1;
      const int bottom = static_cast<int>(std::floor((cell.bottom() + 1) * ratio)) - 1;
      for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
          ASSERT_EQ(shot.pixel(x, y) & 0xFFFFFF, expected)
              << column << ", " << row << " at " << x << ", " << y;
        }
      }
    }
  }
  const QRgb grey = qRgb(128, 128, 128) & 0xFFFFFF;
  const QRect middle = DrawGrid::CellRect(15, 15);
  // Thirty cells have 31 lines, counting both outer ones.
  for (int line = 0; line <= 30; ++line) {
    const int at = DrawGrid::kBorder + line * (DrawGrid::kCellSize + DrawGrid::kLineWidth);
    const int first = static_cast<int>(std::ceil(at * ratio));
    const int last = static_cast<int>(std::floor((at + DrawGrid::kLineWidth) * ratio)) - 1;
    // Two logical pixels into cell 15, so the scan crosses each line between its junctions. The
    // same offset serves as x and y, which relies on columns and rows having equal spacing.
    const int across = static_cast<int>((middle.top() + 2) * ratio);
    // A line that covers no whole device pixel gives last below first and is passed over.
    for (int d = first; d <= last; ++d) {
      ASSERT_EQ(shot.pixel(d, across) & 0xFFFFFF, grey) << "vertical line " << line;
      ASSERT_EQ(shot.pixel(across, d) & 0xFFFFFF, grey) << "horizontal line " << line;
    }
  }
}

TEST_F(Scaled, PixelMapCellsAndLinesAreSolidColours) {
  Start();
  Click(form1->Button10);  // the & template in the template grid
  Settle();
  ExpectSolidCells(form1->DrawGrid1, Ratio());
}

TEST_F(Scaled, WeightMapCellsAndLinesAreSolidColours) {
  Start();
  Click(form1->Button11);
  Settle();
  Press(Qt::Key_G, Qt::ControlModifier);
  // The shortcut opens the weights window, which must be on screen before its maps are grabbed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->Weights()));
  Settle();
  for (const auto& output : windows->Weights()->Outputs) {
    // Outputs whose box is hidden are skipped.
    if (output.box->isVisible()) ExpectSolidCells(output.map, Ratio());
  }
}

}  // namespace
}  // namespace ocr::ui
