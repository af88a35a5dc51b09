/*
 * Holds the drawing and hover code that concrete charts build on. A subclass supplies Points();
 * when a tool tip event arrives, event() hands AnswerToolTip a callback to TextAt, which searches
 * those points afresh. Hover text is therefore right only while Points() gives the positions that
 * were painted. The two drawing helpers save and restore the painter, so a caller's pen and brush
 * survive them.
 */
#include "ui/charts/chart.h"

#include <cmath>

#include "ui/common/window_style.h"

namespace ocr::ui {

double RoundScale(double value, double least) {
  // Written as a negation so that NaN also returns `least`. With a positive `least`, zero and
  // negative values stop here too and never reach log10.
  if (!(value > least)) return least;
  const double decade = std::pow(10.0, std::floor(std::log10(value)));
  for (const double step : {1.0, 2.0, 5.0}) {
    if (step * decade >= value) return step * decade;
  }
  // Reached above five decades: 37 ends at 50, but 70 passes 10, 20 and 50 and gets 100.
  return 10.0 * decade;
}

Chart::Chart(const QString& name, QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAccessibleName(name);
}

QString Chart::TextAt(const QPoint& at) const {
  QStringList lines;
  for (const Point& point : Points()) {
    // The reach is a diamond of 6 pixels: an offset of (3, 3) hits, (5, 2) misses.
    if ((point.at - at).manhattanLength() <= kPointRadius + 2) lines << point.text;
  }
  return lines.join(QChar('\n'));
}

void Chart::Describe(const QStringList& lines, const QString& none, const QString& separator) {
  setAccessibleDescription(lines.isEmpty() ? none : lines.join(separator));
}

void Chart::DrawRules(QPainter& painter, const QRect& plot, int rules,
                      const std::function<QString(int)>& label) {
  painter.save();
  // `rules` must be at least 1, since it divides below.
  for (int i = 0; i <= rules; ++i) {
    const int y = plot.bottom() - plot.height() * i / rules;
    painter.setPen(QColor(210, 210, 210));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, y - 8, plot.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     label(i));
  }
  painter.restore();
}

void Chart::DrawSeries(QPainter& painter, const std::vector<QPoint>& points, const QColor& colour,
                       double width, int radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, width));
  painter.setBrush(colour);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) painter.drawLine(points[i - 1], points[i]);
    painter.drawEllipse(points[i], radius, radius);
  }
  painter.restore();
}

bool Chart::event(QEvent* event) {
  return AnswerToolTip(this, event, [this](QPoint at) { return TextAt(at); }) ||
         QWidget::event(event);
}

}  // namespace ocr::ui
