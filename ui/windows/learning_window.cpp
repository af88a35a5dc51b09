/*
 * Puts three views of the same lesson into tabs and passes each refresh to the one in front.
 * Changes to the lesson and the showing of the window reach Refresh through the base class;
 * switching tabs and choosing an output reach it from here.
 */
#include "ui/windows/learning_window.h"

#include <QVBoxLayout>

#include "ui/charts/figure_export.h"

namespace ocr::ui {

LearningWindow::LearningWindow(SharedLesson& lesson, QWidget* parent)
    : LessonWindow(lesson, QStringLiteral("Как учится персептрон"), parent) {
  Tabs = new QTabWidget(this);
  CurveView = new CurveTab(lesson, Tabs);
  Stepping = new StepTab(lesson, Tabs);
  Why = new WhyTab(lesson, Tabs);
  Tabs->addTab(CurveView, QStringLiteral("Кривая обучения"));
  Tabs->addTab(Stepping, QStringLiteral("Шаг за шагом"));
  Tabs->addTab(Why, QStringLiteral("Почему такой ответ"));
  auto* outer = new QVBoxLayout(Body());
  outer->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(Tabs);
  // A tab left behind may be out of date, so it is read on coming to the front. While the window
  // is hidden this can wait, since showing it refreshes too.
  connect(Tabs, &QTabWidget::currentChanged, this, [this] {
    if (isVisible()) Refresh();
  });
  connect(Why, &WhyTab::OutputChosen, this, &LearningWindow::Explain);
  AddFigure(this, ExportMenu, CurveView->Curve, QStringLiteral("Кривая обучения"));
  AddFigure(this, ExportMenu, Stepping->StepMaps, QStringLiteral("Веса до и после шага"));
  AddFigure(this, ExportMenu, Why->WhyBars, QStringLiteral("Сетевые входы"));
  AddFigure(this, ExportMenu, Why->ContributionsFigure, QStringLiteral("Вклад пикселей"));
  resize(900, 640);
}

// Only the tab in view is read; the others are when they come into view.
void LearningWindow::Refresh() {
  if (Tabs->currentWidget() == CurveView) {
    CurveView->Refresh();
  } else if (Tabs->currentWidget() == Stepping) {
    Stepping->Refresh();
  } else {
    Why->Refresh();
  }
}

void LearningWindow::Explain(int k) {
  // The choice comes before the switch, because setCurrentWidget emits currentChanged at once and
  // that handler refreshes the tab. With the tab already in front no signal comes, hence the
  // direct Refresh.
  Why->Choose(k);
  if (Tabs->currentWidget() != Why) {
    Tabs->setCurrentWidget(Why);  // read as it comes into view
  } else if (isVisible()) {
    Refresh();
  }
}

}  // namespace ocr::ui
