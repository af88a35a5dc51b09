#pragma once

// Small controls for what Qt has no ready widget for: a picture view that
// reports the mouse in its own pixels, a draw grid whose cells the program
// fills, a string grid addressed by column and row, a read-only memo, a
// thickness box, a bevelled panel and the edge strips.

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "engine/glyph_raster.h"

namespace ocr::ui {

// Holds one picture and shows it stretched to the view's size, without
// smoothing, so that every raster pixel stays a sharp block.
class PictureView : public QWidget {
  Q_OBJECT
 public:
  explicit PictureView(QWidget* parent = nullptr);

  // A view that holds no picture yet is given a blank white one of its own
  // size the first time it is read or painted.
  const GlyphRaster& Picture();
  bool HasPicture() const { return picture_.has_value(); }
  void SetPicture(GlyphRaster picture);
  void SetPixel(int x, int y, Colour colour);

 signals:
  // Positions in the view's own pixels; moves go on outside the view while a
  // button pressed on it is held.
  void MouseDown(Qt::MouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(Qt::MouseButton button, int x, int y);
  void PictureChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::optional<GlyphRaster> picture_;
};

// 30 x 30 cells of 5 x 5 pixels with 1-pixel lines; takes no input. A cell
// keeps the colour last filled into it.
class DrawGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCellSize = 5;
  static constexpr int kLineWidth = 1;
  static constexpr int kBorder = 2;  // sunken, around the lines and cells

  explicit DrawGrid(QWidget* parent = nullptr);

  Colour CellColour(int column, int row) const;
  void FillCell(int column, int row, Colour colour);
  void FillAll(Colour colour);
  void ShowPixelMap(const PixelMapCells& cells);
  // The cell's rectangle in the grid's own pixels.
  static QRect CellRect(int column, int row);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetCells(const std::function<Colour(int column, int row)>& colourOf);

  std::array<Colour, kInputCount> cells_;
};

// Cell texts by column and row. With a fixed header row, row 0 is the grid's
// header, whose column edges the user can drag; no cell can be edited.
class StringGrid : public QTableWidget {
  Q_OBJECT
 public:
  StringGrid(int columns, int rows, bool fixedHeaderRow, int columnWidth, int rowHeight,
             QWidget* parent = nullptr);

  QString Cell(int column, int row) const;
  void SetCell(int column, int row, const QString& text);
  bool HasFixedHeaderRow() const { return fixedHeaderRow_; }

 private:
  bool fixedHeaderRow_;
};

// Read-only lines of text.
class Memo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit Memo(QWidget* parent = nullptr);
  void Clear();
  void AddLine(const QString& line);
  QStringList Lines() const;
  // A fixed-pitch font of the given character height, condensed as far as a
  // line of `characters` digits needs to fit the memo's width beside a
  // vertical scroll bar.
  void UseCondensedFixedPitchFont(int characters, int pixelSize);
};

// A drop-down list with an editable text field, where only a choice from the
// list (by mouse or arrow key) is a selection; typed text, Return included,
// chooses nothing.
class ListComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ListComboBox(QWidget* parent = nullptr);
};

// Whole numbers from a minimum to a maximum in steps of 1. Its value is the
// whole number in its text, or its minimum when the text is no whole number.
class SpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  SpinEdit(int minimum, int maximum, QWidget* parent = nullptr);
  int Value() const;
  // The text field, where the user types.
  QLineEdit* TextField() const { return lineEdit(); }
};

// A panel with a raised outer and a lowered inner bevel.
class BevelPanel : public QFrame {
  Q_OBJECT
 public:
  explicit BevelPanel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A 3-pixel strip along a window edge that shows a resize cursor and resizes
// nothing.
class EdgeStrip : public QWidget {
  Q_OBJECT
 public:
  EdgeStrip(Qt::Orientation orientation, QWidget* parent = nullptr);
};

QColor ToQColor(Colour colour);

}  // namespace ocr::ui
