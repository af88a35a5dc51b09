#pragma once

// Small controls for what Qt has no ready widget for: a string grid
// addressed by column and row, a read-only memo, a list that only a choice
// from it selects, a thickness box, a bevelled panel and the edge strips.
// The picture view and the draw grid have files of their own.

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

// Cell texts by column and row. With a fixed header row, row 0 is the grid's
// header, whose column edges the user can drag; no cell can be edited.
class StringGrid : public QTableWidget {
  Q_OBJECT
 public:
  StringGrid(int columns, int rows, bool fixedHeaderRow, int columnWidth, int rowHeight,
             QWidget* parent = nullptr);

  QString Cell(int column, int row) const;
  void SetCell(int column, int row, const QString& text);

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
  // A fixed-pitch font of the given character height, condensed as far as a
  // line of `characters` digits needs to fit the memo's width beside a
  // vertical scroll bar, fitted again at every new scale (advances round
  // differently in device pixels).
  void UseCondensedFixedPitchFont(int characters, int pixelSize);

 private:
  void FitCondensedFont();
  int fitCharacters_ = 0;
  int fitPixelSize_ = 0;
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
