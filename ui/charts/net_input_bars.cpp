/*
 * Draws one row per network output: its name, a bar growing from a threshold line, and the value
 * as text. Show copies the rows and the winner, refreshes the accessible texts and asks for a
 * repaint; paintEvent then works only from that stored state. RowRect, ThresholdX and BarRect hold
 * the geometry that painting uses. Rows count from 0 inside, while the winner, the chosen output
 * and the RowChosen signal count from 1, so each crossing adds or takes 1.
 */
#include "ui/charts/net_input_bars.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "engine/float_text.h"
#include "lesson/lesson_texts.h"
#include "ui/charts/weight_scale.h"
#include "ui/common/qt_text.h"
#include "ui/forms/controls.h"

namespace ocr::ui {

namespace {
constexpr int kNameWidth = 64;
constexpr int kValueWidth = 150;
constexpr int kBarsWidth = 360;
}  // namespace

NetInputBars::NetInputBars(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kNameWidth + kBarsWidth + kValueWidth, kRowHeight * kMaxOutputs + 4);
  // These children paint nothing: each lies over a painted row to carry its accessible name. They
  // must let the mouse through, or presses would land on them and not on mousePressEvent below.
  for (QWidget*& row : rowWidgets_) {
    row = new QWidget(this);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->hide();
  }
}

QRect NetInputBars::RowRect(int i) const { return QRect(0, i * kRowHeight, width(), kRowHeight); }

void NetInputBars::SetChosen(std::optional<int> k) {
  if (chosen_ == k) return;
  chosen_ = k;
  update();
}

void NetInputBars::mousePressEvent(QMouseEvent* event) {
  // With rows 18 pixels high, a press at y = 40 gives row 2 and so emits output 3. A press below
  // the last row emits nothing.
  const int i = event->position().toPoint().y() / kRowHeight;
  if (event->button() == Qt::LeftButton && i >= 0 && i < static_cast<int>(rows_.size())) {
    emit RowChosen(i + 1);
  }
  QWidget::mousePressEvent(event);
}

void NetInputBars::Show(const std::vector<Row>& rows, std::optional<int> winner) {
  rows_ = rows;
  winner_ = winner;
  QStringList values;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    values << QStringLiteral("%1: %2").arg(rows_[i].name, Text(FloatText(rows_[i].netInput)));
  }
  // The winner counts from 1 and must lie within the rows given, since it indexes them here
  // without a check.
  if (winner_) values << QStringLiteral("победитель: %1").arg(rows_[*winner_ - 1].name);
  for (std::size_t i = 0; i < rowWidgets_.size(); ++i) {
    QWidget* row = rowWidgets_[i];
    row->setVisible(i < rows_.size());
    if (i >= rows_.size()) continue;
    row->setGeometry(RowRect(static_cast<int>(i)));
    const double net = rows_[i].netInput;
    QString name = QStringLiteral("Выход %1: сетевой вход %2, %3")
                       .arg(rows_[i].name, Text(FloatText(net)), Text(FiringWords(net)));
    if (winner_ && *winner_ == static_cast<int>(i) + 1) name += QStringLiteral(", победитель");
    row->setAccessibleName(name);
  }
  setAccessibleDescription(values.isEmpty() ? QStringLiteral("распознавания ещё не было")
                                            : values.join(QStringLiteral("; ")));
  update();
}

// The middle of the bar column: 64 + 360 / 2 = 244.
int NetInputBars::ThresholdX() const { return kNameWidth + kBarsWidth / 2; }

QRect NetInputBars::BarRect(int i) const {
  // The longest finite magnitude sets the scale for all bars. Infinite values and NaN are left
  // out, as either would spoil the division for the others.
  double largest = 0.0;
  for (const Row& row : rows_) {
    if (std::isfinite(row.netInput)) largest = std::max(largest, std::abs(row.netInput));
  }
  const double net = rows_[static_cast<std::size_t>(i)].netInput;
  // 178 pixels, so that the longest bar stops 2 short of the column's edge. For net inputs 2 and
  // -4 the largest is 4, and the bars are 89 and 178 long.
  const int half = kBarsWidth / 2 - 2;
  int length = half;
  // NaN gets no bar, and an infinite value keeps the full half set above. When no finite value
  // differs from zero, the length is 0 rather than the result of 0 / 0.
  if (std::isnan(net)) {
    length = 0;
  } else if (std::isfinite(net)) {
    length = largest > 0.0 ? static_cast<int>(std::lround(std::abs(net) / largest * half)) : 0;
  }
  const int top = i * kRowHeight + 3;
  const int height = kRowHeight - 6;
  // A bar that fires starts at the threshold and runs right; the other kind ends just before it,
  // so its left edge moves by its length.
  return Fires(net) ? QRect(ThresholdX(), top, length, height)
                    : QRect(ThresholdX() - length, top, length, height);
}

void NetInputBars::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor text = palette().color(QPalette::WindowText);
  if (rows_.empty()) {
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Распознавания ещё не было"));
    return;
  }
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const Row& row = rows_[static_cast<std::size_t>(i)];
    const bool won = winner_ && *winner_ == i + 1;
    QFont font = this->font();
    font.setBold(won);
    painter.setFont(font);
    painter.setPen(text);
    const int top = i * kRowHeight;
    painter.drawText(QRect(0, top, kNameWidth - 6, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     row.name);
    // Fired: the colour of positive weights; not fired: of negative ones.
    const Colour fill = WeightColour(Fires(row.netInput) ? 1.0 : -1.0, 1.0);
    // A weight of 1 on a scale of 1 gives the full colour, so only the bar's length tells the
    // magnitude.
    painter.fillRect(BarRect(i), ToQColor(fill));
    QString value = Text(FloatText(row.netInput));
    if (won) value += QStringLiteral("  — победитель");
    painter.drawText(QRect(kNameWidth + kBarsWidth + 6, top, kValueWidth - 6, kRowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, value);
    if (won) {
      painter.drawRect(QRect(0, top, width() - 1, kRowHeight - 1));
    }
    if (chosen_ && *chosen_ == i + 1) {
      painter.save();
      painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
      // The pen is 2 pixels wide, so the frame is drawn 1 pixel inside the row to keep it from
      // spilling into its neighbours.
      painter.drawRect(RowRect(i).adjusted(1, 1, -1, -1));
      painter.restore();
    }
  }
  // The threshold: an output fires at a net input of 0 and above.
  painter.setPen(QPen(text, 1, Qt::DashLine));
  // Drawn after the rows, so that the bars do not cover it.
  painter.drawLine(ThresholdX(), 0, ThresholdX(), static_cast<int>(rows_.size()) * kRowHeight);
}

}  // namespace ocr::ui
