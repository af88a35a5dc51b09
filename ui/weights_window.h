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

namespace ocr::ui {

// The colour scale: white for a zero weight (+0.0 or -0.0); blues for
// negative and reds for positive weights, from a light tint just above zero
// to the full colour at `scale` and beyond, so that the three never look
// alike. A weight that is no number shows grey.
Colour WeightColour(double weight, double scale);
// The scale's end for the active rows' weights: their largest magnitude,
// rounded up to 1, 2 or 5 times a power of ten (0.01 at the least), so that
// the legend reads in round numbers and all maps share it.
double WeightScale(const Perceptron& perceptron);

// The colour scale from -scale to +scale, with its values.
class WeightLegend : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSwatches = 21;
  explicit WeightLegend(QWidget* parent = nullptr);
  void SetScale(double scale);
  double Scale() const { return scale_; }
  // Swatch i's rectangle in the legend's own pixels; swatch 10 is zero.
  static QRect SwatchRect(int i);
  // The weight that swatch i stands for.
  double SwatchWeight(int i) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_ = 0.01;
};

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
  int ThresholdX() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Row> rows_;
  std::optional<int> winner_;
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
    DrawGrid* map;
    QLabel* bias;
  };
  std::array<OutputColumn, kMaxOutputs> Outputs;
  WeightLegend* Legend;
  QLabel* BarsLabel;
  NetInputBars* Bars;
  QAction* SaveNetworkAction;
  QAction* OpenNetworkAction;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void StateChanged();

  SharedLesson& lesson_;
  bool refreshPending_ = false;
};

}  // namespace ocr::ui
