/*
 * Hands Recognize networks whose answers are known beforehand and compares the winner, the outputs
 * and their texts. FiringOutputs builds networks ruled by their biases alone, so those tests
 * depend on no training; the later ones train on Stroke and then recognize it again, in place or
 * moved. The last two tests pin the exact wording of the result and error texts.
 */
#include "engine/recognition.h"

#include <gtest/gtest.h>

#include "../support/training_loop.h"

namespace ocr {
namespace {

// Weights that make output k fire exactly when given by `fires`, for any
// drawing: all weights zero, bias 0 (fires) or -1 (does not).
Perceptron FiringOutputs(int n, std::initializer_list<int> fires) {
  // With zero weights each net input equals its bias, and the threshold is net >= 0, so a bias of
  // exactly 0.0 fires.
  Perceptron p;
  p.OutputCount = n;
  p.IterationCount = 17;
  p.LearningRate = 0.2;
  for (int k = 1; k <= n; ++k) p.Biases[k] = -1.0;
  for (int k : fires) p.Biases[k] = 0.0;
  return p;
}

// A vertical stroke: column 10, rows 5 to 19, fifteen black pixels.
GlyphRaster Stroke() {
  GlyphRaster raster;
  for (int i = 5; i < 20; ++i) raster.SetPixel(10, i, kBlack);
  return raster;
}

struct WinnerCase {
  const char* name;
  int n;
  std::vector<int> fires;
  std::optional<int> winner;
};

class WinnerRule : public testing::TestWithParam<WinnerCase> {};

TEST_P(WinnerRule, TheLastFiringOutputWins) {
  const auto& c = GetParam();
  // FiringOutputs takes an initializer_list, which a vector cannot become, so the case's biases
  // are set afterwards.
  Perceptron p = FiringOutputs(c.n, {});
  for (int k : c.fires) p.Biases[k] = 0.0;
  const Recognition r = Recognize(p, Stroke());
  EXPECT_EQ(r.winner, c.winner);
  const auto texts = r.OutputTexts();
  // Stops the test on a wrong size, since the loop below indexes texts by k - 1.
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(c.n));
  for (int k = 1; k <= c.n; ++k) {
    const bool fired = std::find(c.fires.begin(), c.fires.end(), k) != c.fires.end();
    EXPECT_EQ(texts[static_cast<std::size_t>(k - 1)], fired ? "1" : "0") << k;
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinnerRule,
    testing::Values(WinnerCase{"only_first", 9, {1}, 1}, WinnerCase{"two_and_five", 9, {2, 5}, 5},
                    WinnerCase{"none", 9, {}, std::nullopt},
                    WinnerCase{"all_ten", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
                    WinnerCase{"no_outputs", 0, {}, std::nullopt}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(Recognize, WithNineOutputsDoesNotComputeTheTenth) {
  Perceptron p = FiringOutputs(9, {3});
  // Bias 5.0 would fire and, as the last output, beat 3 if the tenth were computed.
  p.Biases[10] = 5.0;
  const Recognition r = Recognize(p, Stroke());
  EXPECT_EQ(r.winner, 3);
  EXPECT_EQ(r.DrawnOutput[10], 0.0);
  EXPECT_EQ(r.OutputTexts().size(), 9u);
}

TEST(Recognize, ABlankDrawingFiresWhereTheBiasIsNotNegative) {
  Perceptron p = FiringOutputs(9, {});
  // -0.0 >= 0.0 holds, so output 4 fires too; 6 wins by coming later.
  p.Biases[4] = -0.0;
  p.Biases[6] = 0.3;
  for (int j = 1; j <= kInputCount; ++j) p.Weights[7][j] = 1.0;  // no ink, so no help
  const Recognition r = Recognize(p, GlyphRaster());
  EXPECT_EQ(r.winner, 6);
  EXPECT_EQ(r.DrawnOutput[4], 1.0);
  EXPECT_EQ(r.DrawnOutput[7], 0.0);
}

TEST(Recognize, ShowsThirtyUnalignedRowsAndTheAlignedVector) {
  const Recognition r = Recognize(FiringOutputs(9, {1}), Stroke());
  ASSERT_EQ(r.vectorText.size(), 30u);
  EXPECT_EQ(r.vectorText[5], "000000000010000000000000000000");
  EXPECT_EQ(r.pixelMap, PixelMap(Stroke()));
  // The stroke's first pixel, element 5 * 30 + 10 + 1 = 161 unaligned, moves to 1; the pixel a row
  // below moves from 191 to 31.
  EXPECT_EQ(r.DrawnVector[1], 1) << "aligned";
  EXPECT_EQ(r.DrawnVector[31], 1);
}

TEST(Recognize, ChangesNothingAndRepeatsItself) {
  WeightRandom random(3);
  Perceptron p;
  InitPerceptron(p, random);
  Training(p, Stroke(), 2);
  const Perceptron before = p;
  const Recognition first = Recognize(p, Stroke());
  const Recognition second = Recognize(p, Stroke());
  EXPECT_EQ(p, before);
  EXPECT_EQ(first.winner, 2);
  EXPECT_EQ(first.DrawnNetInput, second.DrawnNetInput);
}

TEST(Recognize, NamesATrainedTemplateMovedWithinTheField) {
  WeightRandom random(12);
  Perceptron p;
  InitPerceptron(p, random);
  Training(p, Stroke(), 7);
  GlyphRaster moved;
  // Twelve columns right and eight rows down, so rows 13 to 27 still fit, and alignment gives the
  // vector trained on.
  for (int i = 5; i < 20; ++i) moved.SetPixel(22, i + 8, kBlack);
  const Recognition r = Recognize(p, moved);
  EXPECT_EQ(r.winner, 7);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(r.DrawnOutput[k], k == 7 ? 1.0 : 0.0);
}

TEST(ResultLines, NameTheTemplateAndTheCount) {
  const auto lines = ResultLines("Q", 1);
  EXPECT_EQ(lines[0], "Нарисованный символ: Q");
  EXPECT_EQ(lines[1], "Количество итераций: 1");
  EXPECT_EQ(ResultLines("Эталон", 4711)[1], "Количество итераций: 4711");
}

TEST(RecognitionError, IsOneTextJoinedByACarriageReturn) {
  EXPECT_EQ(kRecognitionErrorText, "Ошибка распознавания!\rПопробуйте нарисовать точнее!");
}

}  // namespace
}  // namespace ocr
