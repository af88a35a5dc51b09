#pragma once

// «Веса персептрона»: what each output has learned, as a 30 x 30 map of its
// weights in a diverging colour scale beside its bias, and how close each
// output came at the last recognition. It follows the main window live and
// reads nothing while it is hidden.

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QWidget>
#include <array>
#include <optional>

#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "ui/charts/net_input_bars.h"
#include "ui/charts/value_grid.h"
#include "ui/charts/weight_scale.h"
#include "ui/common/shared_lesson.h"
#include "ui/forms/draw_grid.h"
#include "ui/windows/lesson_window.h"

namespace ocr::ui {

class WeightsWindow : public LessonWindow {
  Q_OBJECT
 public:
  explicit WeightsWindow(SharedLesson& lesson, QWidget* parent = nullptr);

  void Refresh() override;

  // ---- Controls ---------------------------------------------------------------
  struct OutputColumn {
    QWidget* box;
    QLabel* name;
    ValueGrid* map;
    QLabel* bias;
  };
  std::array<OutputColumn, kMaxOutputs> Outputs;
  WeightLegend* Legend;
  QWidget* MapsFigure;  // the maps with their names, biases and legend
  QWidget* BarsFigure;  // the net input bars with their caption
  QLabel* BarsLabel;
  NetInputBars* Bars;
  QAction* SaveNetworkAction;
  QAction* OpenNetworkAction;

 signals:
  // A click on an output's bar: why it has the net input it has.
  void ExplainRequested(int k);

 private:
  QLayout* BuildMaps(QWidget* content);
  QLayout* BuildLegend(QWidget* content);
  void BuildBars(QWidget* content);
};

}  // namespace ocr::ui
