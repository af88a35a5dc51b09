/*
 * Shows the learning curves of the lesson's runs, with a button that clears them. The tab stores
 * no runs of its own: the button changes the lesson, and Refresh hands the chart the lesson's runs
 * and names as they are at that moment.
 */
#include "ui/windows/curve_tab.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "lesson/lesson_texts.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"
#include "ui/forms/controls.h"
#include "ui/windows/tab_texts.h"

namespace ocr::ui {

using tabs::Names;
using tabs::Wrapped;

CurveTab::CurveTab(SharedLesson& lesson, QWidget* parent) : QWidget(parent), lesson_(lesson) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Wrapped(
      this, QStringLiteral("Каждый прогон обучения (и каждое нажатие кнопки эталона) — линия "
                           "своего цвета: сколько шагов исправления сделано за проход и сколько "
                           "эталонов сеть после прохода ещё распознаёт неверно. Наведите указатель "
                           "на точку, чтобы увидеть числа.")));
  Curve = new LearningCurve(this);
  ClearButton = new QPushButton(QStringLiteral("Очистить график"), this);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ClearButton);
  layout->addWidget(Curve, 1);
  layout->addLayout(row);
  // The click only drops the lesson's runs. Nothing is redrawn here; the chart gets the emptied
  // list at the next Refresh.
  ConnectCommand(this, ClearButton, &QPushButton::clicked, [this] { lesson_.Model().ClearRuns(); });
}

void CurveTab::Refresh() { Curve->SetRuns(lesson_.Model().Runs(), Names(lesson_.Model())); }

}  // namespace ocr::ui
