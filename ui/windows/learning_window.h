#pragma once

// «Как учится персептрон»: the learning itself, in three tabs (the learning
// curve, a run stepped through, why this answer). It follows the main
// window live and reads only the tab in view, and nothing while hidden.

#include <QTabWidget>

#include "ui/windows/curve_tab.h"
#include "ui/windows/lesson_window.h"
#include "ui/windows/step_tab.h"
#include "ui/windows/why_tab.h"

namespace ocr::ui {

class LearningWindow : public LessonWindow {
  Q_OBJECT
 public:
  explicit LearningWindow(SharedLesson& lesson, QWidget* parent = nullptr);

  void Refresh() override;
  // Opens the "why" tab on output k.
  void Explain(int k);

  QTabWidget* Tabs;
  CurveTab* CurveView;
  StepTab* Stepping;
  WhyTab* Why;
};

}  // namespace ocr::ui
