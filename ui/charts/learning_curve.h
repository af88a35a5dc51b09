#pragma once

// The learning curve of every run of the session: the correction steps made
// in each pass, and the templates still answered wrongly after it.

#include <QString>
#include <vector>

#include "lesson/lesson.h"
#include "ui/charts/chart.h"

namespace ocr::ui {

// A run's label on the chart: «Прогон 3, скорость 0.7», with what kind of
// run it was when it was not a whole training run.
QString RunLabel(const RunRecord& run, const std::vector<QString>& names);

// Two plots over the passes, a line of one colour per run in both, and a
// legend.
class LearningCurve : public Chart {
  Q_OBJECT
 public:
  // Ten colours tell ten runs apart: the chart shows the last ten.
  static constexpr std::size_t kShownRuns = 10;

  explicit LearningCurve(QWidget* parent = nullptr);
  // `names`: the templates' names, index - 1.
  void SetRuns(const std::vector<RunRecord>& runs, std::vector<QString> names);
  // The point of pass `pass` (from 1) of run i in the upper plot
  // (corrections) and in the lower one (still wrong).
  QPoint CorrectionsPoint(std::size_t run, int pass) const;
  QPoint WrongPoint(int pass, int wrong) const;
  QPoint StillWrongPoint(std::size_t run, int pass) const;
  // An example run's test examples answered wrongly after the pass.
  QPoint TestWrongPoint(std::size_t run, int pass) const;
  // The whole of a pass, as hovering and screen readers tell it.
  QString PassText(std::size_t run, int pass) const;
  // The largest count the upper plot shows.
  int CorrectionsTop() const;
  int WrongTop() const;
  bool HasExampleRuns() const;
  QSize sizeHint() const override { return {640, 420}; }

 protected:
  std::vector<Point> Points() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect UpperPlot() const;
  QRect LowerPlot() const;
  int PassesShown() const;
  int X(int pass) const;
  void DrawPlot(QPainter& painter, const QRect& plot, const QString& title, int top,
                bool corrections) const;
  void DrawLegend(QPainter& painter) const;

  std::vector<RunRecord> runs_;
  std::size_t leftOut_ = 0;
  std::vector<QString> names_;
};

}  // namespace ocr::ui
