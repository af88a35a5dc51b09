#pragma once

// The learning window's second tab: a run stepped through one correction at
// a time, each step's outputs and its weights before and after.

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

class StepTab : public QWidget {
  Q_OBJECT
 public:
  StepTab(SharedLesson& lesson, QWidget* parent);
  void Refresh();

  QPushButton* StepButton;
  QPushButton* FinishTemplateButton;
  QPushButton* FinishPassButton;
  QPushButton* FinishRunButton;
  // The run played at a pace: «Играть» plays the run under way (or a
  // training run, as «Шаг» begins one), «Пауза»/«Продолжить», «Остановить»,
  // and its pace.
  QPushButton* PlayButton;
  QPushButton* PauseButton;
  QPushButton* StopPlayButton;
  QComboBox* PlaySpeed;
  QLabel* PlayStatus;
  QLabel* StepStatus;
  QTableWidget* StepOutputs;  // a row per output: t, y, t − y, net input
  QWidget* StepMaps;          // the maps before and after with their captions and legend
  ValueGrid* Before;
  ValueGrid* After;
  WeightLegend* StepLegend;
  QLabel* StepChange;

 private:
  void BuildButtons(QLayout* layout);
  void BuildPlayRow(QLayout* layout);
  void ShowPlay();
  void BuildOutputs();
  void BuildMaps();
  void ShowNoStep();
  void ShowOutputs(const StepView& step);
  void ShowMaps();

  SharedLesson& lesson_;
  int output_ = 0;  // the output whose maps show, 1-based; 0 for none chosen
};

}  // namespace ocr::ui
