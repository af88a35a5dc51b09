#pragma once

// A 30 x 30 map of values, one per pixel of the aligned field (a weight, or
// what a drawn pixel adds), in the weights' colour scale. Cells can be
// marked, and every cell tells its row, column and exact value on hover.

#include <QString>
#include <bitset>

#include "engine/one_based.h"
#include "ui/forms/draw_grid.h"

namespace ocr::ui {

class ValueGrid : public DrawGrid {
  Q_OBJECT
 public:
  using Values = OneBased<double, kInputCount>;
  using Marks = std::bitset<kInputCount>;  // by element - 1

  // `what` names the values in the hover text: «вес», «вклад».
  explicit ValueGrid(QString what, QWidget* parent = nullptr);

  void SetValues(const Values& values, double scale, Marks marks = {});
  // Nothing to show: white cells that tell nothing on hover.
  void Clear();
  // The cell under a point of the grid, as (column, row) from 0; none off
  // the cells.
  static std::optional<QPoint> CellAt(const QPoint& at);
  // What hovering over a point says: empty off the cells and when nothing
  // is shown.
  QString TextAt(const QPoint& at) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString what_;
  Values values_{};
  Marks marks_;
  bool shown_ = false;
};

}  // namespace ocr::ui
