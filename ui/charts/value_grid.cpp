#include "ui/charts/value_grid.h"

#include <QPainter>

#include "engine/float_text.h"
#include "ui/charts/weight_scale.h"
#include "ui/common/window_style.h"
#include "ui/forms/controls.h"

namespace ocr::ui {

ValueGrid::ValueGrid(QString what, QWidget* parent) : DrawGrid(parent), what_(std::move(what)) {
  setMouseTracking(true);
}

void ValueGrid::SetValues(const Values& values, double scale, Marks marks) {
  values_ = values;
  marks_ = marks;
  shown_ = true;
  PixelMapCells cells;
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x) {
      cells.SetCell(x, y, WeightColour(values_[ElementOfPixel(x, y)], scale));
    }
  }
  ShowPixelMap(cells);
  update();  // the marks may have changed where the colours did not
}

void ValueGrid::Clear() {
  values_ = {};
  marks_.reset();
  shown_ = false;
  FillAll(kWhite);
  update();
}

std::optional<QPoint> ValueGrid::CellAt(const QPoint& at) {
  const QRect first = CellRect(0, 0);
  constexpr int pitch = kCellSize + kLineWidth;
  const int dx = at.x() - first.left();
  const int dy = at.y() - first.top();
  if (dx < 0 || dy < 0) return std::nullopt;
  const int column = dx / pitch;
  const int row = dy / pitch;
  if (column >= kRasterSize || row >= kRasterSize) return std::nullopt;
  // The lines between cells belong to the cell before them: no gaps in
  // what the pointer is told.
  return QPoint(column, row);
}

QString ValueGrid::TextAt(const QPoint& at) const {
  const auto cell = CellAt(at);
  if (!shown_ || !cell) return {};
  const double value = values_[ElementOfPixel(cell->x(), cell->y())];
  QString text = QStringLiteral("Строка %1, столбец %2: %3 %4")
                     .arg(cell->y() + 1)
                     .arg(cell->x() + 1)
                     .arg(what_, QString::fromStdString(FloatText(value)));
  if (marks_[static_cast<std::size_t>(ElementOfPixel(cell->x(), cell->y()) - 1)]) {
    text += QStringLiteral(" (изменён шагом)");
  }
  return text;
}

bool ValueGrid::event(QEvent* event) {
  return AnswerToolTip(this, event, [this](QPoint at) { return TextAt(at); }) ||
         DrawGrid::event(event);
}

void ValueGrid::paintEvent(QPaintEvent* event) {
  DrawGrid::paintEvent(event);
  if (marks_.none()) return;
  // A dot in the middle of a marked cell, dark on light colours and light on
  // dark ones, so that it shows on every colour of the scale.
  QPainter painter(this);
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x) {
      if (!marks_[static_cast<std::size_t>(ElementOfPixel(x, y) - 1)]) continue;
      const QColor cell = ToQColor(CellColour(x, y));
      const bool dark = cell.lightness() < 128;
      painter.fillRect(CellRect(x, y).adjusted(1, 1, -1, -1), dark ? Qt::white : Qt::black);
    }
  }
}

}  // namespace ocr::ui
