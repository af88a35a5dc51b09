#pragma once

// The learning window's third tab: why the last recognition gave the net
// inputs it gave, each pixel's part in one output's net input.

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
