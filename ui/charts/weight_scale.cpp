/*
 * Turns weights into colours and picks the scale they are measured against. WeightScale finds a
 * round upper end for a perceptron's weights, WeightColour maps one weight against such an end,
 * and WeightLegend paints sample swatches through the same WeightColour, so the legend cannot
 * drift from the maps.
 */
#include "ui/charts/weight_scale.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "engine/float_text.h"
#include "ui/common/qt_text.h"
#include "ui/forms/controls.h"

namespace ocr::ui {
namespace {

// Red, green and blue from 0 to 255 at the two ends of a blend, kept as doubles for the
// interpolation.
struct Tint {
  double light[3];
  double strong[3];
};
// Light to strong: ColorBrewer's Reds and Blues, which read apart for most
// eyes, colour-blind ones included.
constexpr Tint kPositive{{252, 187, 161}, {165, 15, 21}};
constexpr Tint kNegative{{198, 219, 239}, {8, 48, 107}};
constexpr Colour kNotANumber = MakeColour(160, 160, 160);

}  // namespace

Colour WeightColour(double weight, double scale) {
  if (std::isnan(weight)) return kNotANumber;
  if (weight == 0.0) return kWhite;
  // The scale must be above zero, as WeightScale's result is. Magnitudes beyond it stop at 1. A
  // weight of 0.5 on a scale of 1 gives t = 0.5 and the red (209, 101, 91).
  const double t = std::min(std::abs(weight) / scale, 1.0);
  const Tint& tint = weight > 0.0 ? kPositive : kNegative;
  std::uint8_t channel[3];
  for (int c = 0; c < 3; ++c) {
    channel[c] = static_cast<std::uint8_t>(
        std::lround(tint.light[c] + (tint.strong[c] - tint.light[c]) * t));
  }
  return MakeColour(channel[0], channel[1], channel[2]);
}

double WeightScale(const Perceptron& perceptron) {
  double largest = 0.0;
  // Rows count from 1, and the clamp keeps k within the weight rows whatever OutputCount holds.
  for (int k = 1; k <= std::clamp(perceptron.OutputCount, 0, kMaxOutputs); ++k) {
    for (const double w : perceptron.Weights[k].Storage()) {
      if (std::isfinite(w)) largest = std::max(largest, std::abs(w));
    }
  }
  constexpr double kLeast = 0.01;
  // Also covers weights that are all zero, for which the logarithm below would be minus infinity.
  if (largest <= kLeast) return kLeast;
  // A largest weight of 0.37 has the decade 0.1; 0.1 and 0.2 are too small, so the scale is 0.5.
  // For 7 the decade is 1 and the scale 10.
  const double decade = std::pow(10.0, std::floor(std::log10(largest)));
  for (const double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * decade >= largest) return step * decade;
  }
  return 10.0 * decade;
}

// ---- WeightLegend ---------------------------------------------------------------

namespace {
constexpr int kSwatchWidth = 14;
constexpr int kSwatchHeight = 14;
constexpr int kLegendMargin = 24;  // room for the first and last value
}  // namespace

WeightLegend::WeightLegend(QWidget* parent) : QWidget(parent) {
  setFixedSize(2 * kLegendMargin + kSwatches * kSwatchWidth, kSwatchHeight + 18);
}

void WeightLegend::SetScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  setAccessibleDescription(
      QStringLiteral("от %1 до %2").arg(Text(FloatText(-scale_)), Text(FloatText(scale_))));
  update();
}

QRect WeightLegend::SwatchRect(int i) {
  return QRect(kLegendMargin + i * kSwatchWidth, 0, kSwatchWidth, kSwatchHeight);
}

double WeightLegend::SwatchWeight(int i) const {
  const int middle = kSwatches / 2;
  // Swatch 0 is -scale, the middle one 0 and the last +scale; on a scale of 0.5, swatch 15 stands
  // for 0.25.
  return scale_ * static_cast<double>(i - middle) / static_cast<double>(middle);
}

void WeightLegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < kSwatches; ++i) {
    painter.fillRect(SwatchRect(i), ToQColor(WeightColour(SwatchWeight(i), scale_)));
  }
  painter.setPen(palette().color(QPalette::WindowText));
  // One pixel less each way, because drawRect with a thin pen reaches one pixel past the
  // rectangle's width and height.
  painter.drawRect(SwatchRect(0).united(SwatchRect(kSwatches - 1)).adjusted(0, 0, -1, -1));
  const int middle = kSwatches / 2;
  // Labels stand at both ends, the middle and halfway between. These swatches are 70 pixels apart
  // and each label is 48 wide, so the labels do not overlap.
  for (const int i : {0, middle / 2, middle, middle + middle / 2, kSwatches - 1}) {
    const QRect swatch = SwatchRect(i);
    const QRect text(swatch.center().x() - kLegendMargin, kSwatchHeight + 2, 2 * kLegendMargin, 16);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, Text(FloatText(SwatchWeight(i))));
  }
}

}  // namespace ocr::ui
