#pragma once

// What the learning curve and the noise chart share: a white ground, plots
// ruled with their values, series of points joined by lines, every point
// telling its values when the pointer rests on it, and a description that
// screen readers read instead.

#include <QPainter>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace ocr::ui {

// Up to the next 1, 2 or 5 times a power of ten, at least `least`: a
// scale's end that reads as a round number.
double RoundScale(double value, double least);

class Chart : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPointRadius = 4;

  // What hovering at `at` tells: a line for every point under the pointer.
  QString TextAt(const QPoint& at) const;

 protected:
  Chart(const QString& name, QWidget* parent);

  // A point as drawn, and what hovering over it tells.
  struct Point {
    QPoint at;
    QString text;
  };
  // Every point shown, in the order hovering tells them.
  virtual std::vector<Point> Points() const = 0;

  // The description read out instead of the picture: the lines, or `none`.
  void Describe(const QStringList& lines, const QString& none, const QString& separator);
  // Rules across `plot` at `rules` + 1 even heights from its bottom, each
  // with `label(i)` to its left.
  static void DrawRules(QPainter& painter, const QRect& plot, int rules,
                        const std::function<QString(int)>& label);
  // The points joined by lines, each a dot of `radius`.
  static void DrawSeries(QPainter& painter, const std::vector<QPoint>& points, const QColor& colour,
                         double width, int radius);

  bool event(QEvent* event) override;
};

}  // namespace ocr::ui
