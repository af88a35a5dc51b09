#pragma once

// The learning window's first tab: the learning curve of every run.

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

}  // namespace ocr::ui
