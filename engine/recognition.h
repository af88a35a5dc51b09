#pragma once

// Classifying a drawn glyph with the current weights.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/glyph_raster.h"
#include "engine/perceptron.h"

namespace ocr {

// One text joined by a lone carriage return, as the message box shows it.
inline constexpr std::string_view kRecognitionErrorText =
    "Ошибка распознавания!\rПопробуйте нарисовать точнее!";

struct Recognition {
  InputVector DrawnVector;  // as sampled, then prepared (aligned, as a rule)
  OutputValues DrawnNetInput;
  OutputValues DrawnOutput;
  int OutputCount = 0;
  // The last output that fired, 1..OutputCount; none when nothing fired.
  std::optional<int> winner;
  PixelMapCells pixelMap;
  std::vector<std::string> vectorText;  // all 30 rows, unaligned (prepared when rows are kept)

  // Output k's cell text for k = 1..OutputCount: "1" or "0".
  std::vector<std::string> OutputTexts() const;
};

// Changes no weight, bias or counter.
Recognition Recognize(const Perceptron& perceptron, const GlyphRaster& drawn);

// Why output k has the net input it has: what each pixel of the aligned
// vector adds (x[j] * w[k][j], zero where nothing is drawn), those sums
// grouped by sign, the bias, and the net input itself as the forward pass
// sums it.
struct NetInputTerms {
  OneBased<double, kInputCount> contribution{};
  int drawn = 0;  // inputs that are 1
  double positive = 0.0;
  int positiveCount = 0;
  double negative = 0.0;
  int negativeCount = 0;
  double bias = 0.0;
  double netInput = 0.0;
  bool fires = false;
};
NetInputTerms ExplainNetInput(const Perceptron& perceptron, const InputVector& aligned, int k);

// "Нарисованный символ: <name>" and "Количество итераций: <count>".
std::array<std::string, 2> ResultLines(std::string_view templateName, std::int32_t iterationCount);

}  // namespace ocr
