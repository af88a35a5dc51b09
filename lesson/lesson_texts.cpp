#include "lesson/lesson_texts.h"

#include <cmath>

#include "engine/float_text.h"

namespace ocr {

std::vector<std::string> BiasHeaders() {
  std::vector<std::string> headers;
  // Appended piece by piece: GCC 12 warns falsely of overlap on "W" + text + ",0".
  for (int k = 1; k <= kMaxOutputs; ++k) {
    headers.push_back(std::string(1, 'W').append(std::to_string(k)).append(",0"));
  }
  return headers;
}

std::vector<std::string> BiasTexts(const Lesson& lesson) {
  std::vector<std::string> texts;
  const Perceptron& network = lesson.Network();
  for (int k = 1; k <= kMaxOutputs; ++k) {
    texts.push_back(lesson.HasTrained() && k <= network.OutputCount ? FloatText(network.Biases[k])
                                                                    : std::string());
  }
  return texts;
}

std::string PercentText(int part, int whole) {
  if (whole == 0) return "—";
  return std::to_string(std::lround(100.0 * part / whole)) + " %";
}

std::string WithLineFeeds(std::string_view text) {
  std::string shown(text);
  for (auto& c : shown) {
    if (c == '\r') c = '\n';
  }
  return shown;
}

std::string RateText(double rate) {
  for (int i = 0; i < kLearningPresetCount; ++i) {
    if (kLearningPresets[i].rate == rate) return std::string(kLearningRateTexts[i]);
  }
  return FloatText(rate, ".");
}

}  // namespace ocr
