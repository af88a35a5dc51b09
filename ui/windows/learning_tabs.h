#pragma once

// The learning window's three tabs: the learning curve, a training run
// stepped through one correction at a time, and why the last recognition
// gave the net inputs it gave. Each reads the lesson when asked to.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "lesson/lesson.h"
#include "ui/charts/learning_curve.h"
#include "ui/charts/net_input_bars.h"
#include "ui/charts/value_grid.h"
#include "ui/charts/weight_scale.h"
#include "ui/common/shared_lesson.h"

namespace ocr::ui {

class CurveTab : public QWidget {
  Q_OBJECT
 public:
  CurveTab(SharedLesson& lesson, QWidget* parent);
  void Refresh();

  LearningCurve* Curve;
  QPushButton* ClearButton;

 private:
  SharedLesson& lesson_;
};

class StepTab : public QWidget {
  Q_OBJECT
 public:
  StepTab(SharedLesson& lesson, QWidget* parent);
  void Refresh();

  QPushButton* StepButton;
  QPushButton* FinishTemplateButton;
  QPushButton* FinishPassButton;
  QPushButton* FinishRunButton;
  QLabel* StepStatus;
  QTableWidget* StepOutputs;  // a row per output: t, y, t − y, net input
  QWidget* StepMaps;          // the maps before and after with their captions and legend
  ValueGrid* Before;
  ValueGrid* After;
  WeightLegend* StepLegend;
  QLabel* StepChange;

 private:
  void BuildButtons(QLayout* layout);
  void BuildOutputs();
  void BuildMaps();
  void ShowNoStep();
  void ShowOutputs(const StepView& step);
  void ShowMaps();

  SharedLesson& lesson_;
  int output_ = 0;  // the output whose maps show, 1-based; 0 for none chosen
};

class WhyTab : public QWidget {
  Q_OBJECT
 public:
  WhyTab(SharedLesson& lesson, QWidget* parent);
  void Refresh();
  // Explains output k (1-based).
  void Choose(int k);

  QLabel* WhyStatus;
  NetInputBars* WhyBars;
  QComboBox* WhyOutput;
  QWidget* ContributionsFigure;  // the map with its caption and legend
  ValueGrid* Contributions;
  WeightLegend* WhyLegend;
  QLabel* WhySum;

 signals:
  // A click on output k's bar.
  void OutputChosen(int k);

 private:
  QLayout* BuildContributions();
  void ShowContributions();

  SharedLesson& lesson_;
  int output_ = 0;  // the output explained, 1-based; 0: the winner, or the first
};

}  // namespace ocr::ui
