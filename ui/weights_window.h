#pragma once

// «Веса персептрона»: what each output has learned, as a 30 x 30 map of its
// weights in a diverging colour scale beside its bias, and how close each
// output came at the last recognition. It follows the main window live and
// reads nothing while it is hidden.

#include <QAction>
#include <QLabel>
#include <QWidget>
#include <array>
#include <optional>

#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "ui/draw_grid.h"
#include "ui/shared_lesson.h"
#include "ui/value_grid.h"
#include "ui/weight_scale.h"

namespace ocr::ui {

// The net input of every output at the last recognition: a bar from the
// firing threshold 0 for each, its value in the bias grid's format, the
// winner marked.
class NetInputBars : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 18;
  explicit NetInputBars(QWidget* parent = nullptr);

  struct Row {
    QString name;
    double netInput = 0.0;
  };
  // None: no recognition since start or the last erase.
  void Show(const std::vector<Row>& rows, std::optional<int> winner);
  const std::vector<Row>& Rows() const { return rows_; }
  std::optional<int> Winner() const { return winner_; }
  // The bar of row i (0-based) in the widget's own pixels; empty for a zero.
  QRect BarRect(int i) const;
  // The whole row i, name, bar and value.
  QRect RowRect(int i) const;
  int ThresholdX() const;
  // The output whose row is marked as chosen (1-based); none to mark none.
  void SetChosen(std::optional<int> k);

 signals:
  // A click on output k's row (1-based).
  void RowChosen(int k);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::vector<Row> rows_;
  std::optional<int> winner_;
  std::optional<int> chosen_;
  std::array<QWidget*, kMaxOutputs> rowWidgets_{};
};

class WeightsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit WeightsWindow(SharedLesson& lesson, QWidget* parent = nullptr);

  // Shows the lesson's current state now (the window does this by
  // itself after every change, at the next turn of the event loop).
  void Refresh();

  // ---- Controls ---------------------------------------------------------------
  struct OutputColumn {
    QWidget* box;
    QLabel* name;
    ValueGrid* map;
    QLabel* bias;
  };
  std::array<OutputColumn, kMaxOutputs> Outputs;
  WeightLegend* Legend;
  QLabel* BarsLabel;
  NetInputBars* Bars;
  QAction* SaveNetworkAction;
  QAction* OpenNetworkAction;

 signals:
  // A click on an output's bar: why it has the net input it has.
  void ExplainRequested(int k);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void StateChanged();

  SharedLesson& lesson_;
  bool refreshPending_ = false;
};

}  // namespace ocr::ui
