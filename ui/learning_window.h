#pragma once

// «Как учится персептрон»: the learning itself. The learning curve of every
// run of the session (corrections per pass, and templates still answered
// wrongly after it), a training run stepped through one correction at a
// time, and why the last recognition gave the net inputs it gave. It follows
// the main window live and reads nothing while it is hidden.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <optional>
#include <vector>

#include "lesson/lesson.h"
#include "ui/shared_lesson.h"
#include "ui/value_grid.h"
#include "ui/weight_scale.h"

namespace ocr::ui {

class NetInputBars;

// A run's label on the chart: «Прогон 3, скорость 0.7», with what kind of
// run it was when it was not a whole training run.
QString RunLabel(const RunRecord& run, const std::vector<QString>& names);

// Two plots over the passes: the correction steps made in each pass, and
// the templates still answered wrongly after it; a line of one colour per
// run in both, and a legend.
class LearningCurve : public QWidget {
  Q_OBJECT
 public:
  // Ten colours tell ten runs apart: the chart shows the last ten.
  static constexpr std::size_t kShownRuns = 10;

  explicit LearningCurve(QWidget* parent = nullptr);
  // `names`: the templates' names, index - 1.
  void SetRuns(const std::vector<RunRecord>& runs, std::vector<QString> names);
  // The runs shown, oldest first.
  const std::vector<RunRecord>& Runs() const { return runs_; }
  // Runs recorded before those shown.
  std::size_t RunsLeftOut() const { return leftOut_; }
  // The point of pass `pass` (from 1) of run i in the upper plot
  // (corrections) and in the lower one (still wrong).
  QPoint CorrectionsPoint(std::size_t run, int pass) const;
  QPoint StillWrongPoint(std::size_t run, int pass) const;
  // What hovering says: a line for every point under the pointer.
  QString TextAt(const QPoint& at) const;
  // The whole of a pass, as hovering and screen readers tell it.
  QString PassText(std::size_t run, int pass) const;
  // The largest count the upper plot shows.
  int CorrectionsTop() const;
  QSize sizeHint() const override { return {640, 420}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect UpperPlot() const;
  QRect LowerPlot() const;
  int PassesShown() const;
  int X(int pass) const;
  void DrawPlot(QPainter& painter, const QRect& plot, const QString& title, int top,
                bool corrections) const;

  std::vector<RunRecord> runs_;
  std::size_t leftOut_ = 0;
  std::vector<QString> names_;
};

class LearningWindow : public QWidget {
  Q_OBJECT
 public:
  explicit LearningWindow(SharedLesson& lesson, QWidget* parent = nullptr);

  // Shows the lesson now (the window does this by itself after every
  // change, at the next turn of the event loop).
  void Refresh();
  // Opens the "why" tab on output k.
  void Explain(int k);

  QTabWidget* Tabs;
  // The learning curve.
  LearningCurve* Curve;
  QPushButton* ClearButton;
  // One correction at a time.
  QPushButton* StepButton;
  QPushButton* FinishTemplateButton;
  QPushButton* FinishPassButton;
  QPushButton* FinishRunButton;
  QLabel* StepStatus;
  QTableWidget* StepOutputs;  // a row per output: t, y, t − y, net input
  ValueGrid* Before;
  ValueGrid* After;
  WeightLegend* StepLegend;
  QLabel* StepChange;
  // Why this answer.
  QLabel* WhyStatus;
  NetInputBars* WhyBars;
  QComboBox* WhyOutput;
  ValueGrid* Contributions;
  WeightLegend* WhyLegend;
  QLabel* WhySum;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildCurveTab();
  QWidget* BuildStepTab();
  QWidget* BuildWhyTab();
  void StateChanged();
  void ShowCurve();
  void ShowStep();
  void ShowStepMaps();
  void ShowWhy();
  void ShowContributions();
  std::vector<QString> Names() const;

  SharedLesson& lesson_;
  bool refreshPending_ = false;
  int stepOutput_ = 0;
  int whyOutput_ = 0;  // the output explained, 1-based; 0: the winner, or the first  // the output
                       // whose maps the step shows, 1-based; 0 for none chosen
};

}  // namespace ocr::ui
