#pragma once

// The weights' colour scale, shared by every map of weights or of what
// weights add.

#include <QWidget>

#include "engine/glyph_raster.h"
#include "engine/perceptron.h"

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
  // Swatch i's rectangle in the legend's own pixels; swatch 10 is zero.
  static QRect SwatchRect(int i);
  // The weight that swatch i stands for.
  double SwatchWeight(int i) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_ = 0.01;
};

}  // namespace ocr::ui
