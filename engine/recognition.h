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
  InputVector DrawnVector;  // as sampled, then aligned
  OutputValues DrawnNetInput;
  OutputValues DrawnOutput;
  int OutputCount = 0;
  // The last output that fired, 1..OutputCount; none when nothing fired.
  std::optional<int> winner;
  PixelMapCells pixelMap;
  std::vector<std::string> vectorText;  // all 30 rows, unaligned

  // Output k's cell text for k = 1..OutputCount: "1" or "0".
  std::vector<std::string> OutputTexts() const;
};

// Changes no weight, bias or counter.
Recognition Recognize(const Perceptron& perceptron, const GlyphRaster& drawn);

// "Нарисованный символ: <name>" and "Количество итераций: <count>".
std::array<std::string, 2> ResultLines(std::string_view templateName, std::int32_t iterationCount);

}  // namespace ocr
