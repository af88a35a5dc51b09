/*
 * Classifies a drawn glyph and breaks one output's net input into its terms. Recognize samples the
 * raster, prepares that vector in place and passes it through the forward pass and the step,
 * keeping every stage in the result. ExplainNetInput takes a vector already prepared and redoes
 * the sum for one output.
 */
#include "engine/recognition.h"

#include "engine/float_text.h"

namespace ocr {

Recognition Recognize(const Perceptron& perceptron, const GlyphRaster& drawn) {
  Recognition result;
  const int n = perceptron.OutputCount;
  result.OutputCount = n;
  result.DrawnVector = SampleRaster(drawn);
  result.pixelMap = PixelMap(drawn);
  // The text shows what the rule reads where that is still a picture; the
  // flat shift keeps no rows, so then it shows the drawing as sampled.
  if (KeepsRows(perceptron.Input)) {
    PrepareVector(result.DrawnVector, perceptron.Input);
    result.vectorText = VectorText(result.DrawnVector, 1, kRasterSize);
  } else {
    result.vectorText = VectorText(result.DrawnVector, 1, kRasterSize);
    PrepareVector(result.DrawnVector, perceptron.Input);
  }
  ForwardPass(perceptron, result.DrawnVector, result.DrawnNetInput);
  StepActivation(result.DrawnNetInput, result.DrawnOutput, n);
  // The scan has no early exit, so a higher output replaces a lower one: if 2 and 5 fire, winner
  // is 5.
  for (int k = 1; k <= n; ++k) {
    if (result.DrawnOutput[k] == 1.0) result.winner = k;
  }
  return result;
}

NetInputTerms ExplainNetInput(const Perceptron& perceptron, const InputVector& aligned, int k) {
  NetInputTerms terms;
  const auto& weights = perceptron.Weights[k];
  for (int j = 1; j <= kInputCount; ++j) {
    if (aligned[j] == 0) continue;
    // Counted before the sign is known: a zero weight under ink raises drawn but neither
    // positiveCount nor negativeCount.
    ++terms.drawn;
    const double c = static_cast<double>(aligned[j]) * weights[j];
    terms.contribution[j] = c;
    if (c > 0.0) {
      terms.positive += c;
      ++terms.positiveCount;
    } else if (c < 0.0) {
      terms.negative += c;
      ++terms.negativeCount;
    }
  }
  terms.bias = perceptron.Biases[k];
  // Taken from the forward pass, not from positive + negative + bias: doubles added in another
  // order can round differently, and this value decides fires.
  OutputValues netInput;
  ForwardPass(perceptron, aligned, netInput);
  terms.netInput = netInput[k];
  terms.fires = Fires(terms.netInput);
  return terms;
}

std::vector<std::string> Recognition::OutputTexts() const {
  std::vector<std::string> texts;
  for (int k = 1; k <= OutputCount; ++k) texts.push_back(FloatText(DrawnOutput[k]));
  return texts;
}

std::array<std::string, 2> ResultLines(std::string_view templateName, std::int32_t iterationCount) {
  return {std::string("Нарисованный символ: ").append(templateName),
          "Количество итераций: " + std::to_string(iterationCount)};
}

}  // namespace ocr
