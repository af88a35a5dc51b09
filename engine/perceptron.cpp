#include "engine/perceptron.h"

#include <bit>
#include <cmath>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ocr {

ActiveInputs ActiveInputs::Of(const InputVector& x) {
  ActiveInputs active;
  const std::int32_t* e = x.Storage().data();
  int count = 0;
  bool binary = true;
  // One pass in blocks of four: ink is sparse, so most blocks are passed over
  // on a single test.
  static_assert(kInputCount % 4 == 0);
  for (std::size_t m = 0; m < kInputCount; m += 4) {
#if defined(__SSE2__)
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + m));
    const int zeros = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, _mm_setzero_si128())));
    unsigned nonzero = ~static_cast<unsigned>(zeros) & 0xFu;
    if (nonzero == 0) continue;
    const int ones = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, _mm_set1_epi32(1))));
    binary = binary && (nonzero & ~static_cast<unsigned>(ones)) == 0;
#else
    unsigned nonzero = 0;
    for (unsigned i = 0; i < 4; ++i) {
      nonzero |= unsigned{e[m + i] != 0} << i;
      binary = binary && (e[m + i] == 0 || e[m + i] == 1);
    }
    if (nonzero == 0) continue;
#endif
    for (; nonzero != 0; nonzero &= nonzero - 1) {
      active.positions[static_cast<std::size_t>(count++)] =
          static_cast<std::uint16_t>(m + static_cast<std::size_t>(std::countr_zero(nonzero)));
    }
  }
  active.count = count;
  active.binary = binary;
  if (!binary) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      active.values[i] = static_cast<double>(e[active.positions[i]]);
    }
  }
  return active;
}

ActiveInputs ActiveInputs::OfRaster(const GlyphRaster& raster) {
  if (!raster.CoversField()) {
    InputVector x = SampleRaster(raster);
    AlignVector(x);
    return Of(x);
  }
  return OfField(raster);
}

namespace {

// For each byte of an ink mask, the offsets of its set bits in increasing
// order and how many there are: a row's ink is listed eight pixels at a time
// with no branch on the pixels, which a glyph's scattered strokes would make
// unpredictable.
struct ByteBits {
  std::array<std::array<std::uint16_t, 8>, 256> offsets{};
  std::array<std::uint8_t, 256> counts{};
};

constexpr ByteBits MakeByteBits() {
  ByteBits table;
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint8_t count = 0;
    for (std::uint16_t bit = 0; bit < 8; ++bit) {
      if (byte & (1u << bit)) table.offsets[byte][count++] = bit;
    }
    table.counts[byte] = count;
  }
  return table;
}

constexpr ByteBits kByteBits = MakeByteBits();

static_assert(kRasterSize > 16 && kRasterSize <= 32, "a row's ink mask is two 16-pixel blocks");

#if defined(__SSE2__)
// Bit i set: pixel i of the 16 from `pixels` is not white.
std::uint32_t InkOf16(const Colour* pixels) {
  const __m128i white = _mm_set1_epi32(static_cast<int>(kWhite));
  const auto* p = reinterpret_cast<const __m128i*>(pixels);
  const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(p), white),
                                      _mm_cmpeq_epi32(_mm_loadu_si128(p + 1), white));
  const __m128i high = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(p + 2), white),
                                       _mm_cmpeq_epi32(_mm_loadu_si128(p + 3), white));
  return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high))) & 0xFFFFu;
}
#else
std::uint32_t InkOf16(const Colour* pixels) {
  std::uint32_t ink = 0;
  for (std::uint32_t i = 0; i < 16; ++i) ink |= std::uint32_t{pixels[i] != kWhite} << i;
  return ink;
}
#endif

// Bit x set: pixel x of the row is not white. The second block overlaps the
// first so that no read leaves the row.
std::uint32_t RowInk(const Colour* row) {
  return InkOf16(row) | InkOf16(row + kRasterSize - 16) << (kRasterSize - 16);
}

}  // namespace

// The field's ink straight from the pixels, row by row as the elements are
// numbered.
ActiveInputs ActiveInputs::OfField(const GlyphRaster& raster) {
  ActiveInputs active;
  std::size_t count = 0;
  for (int y = 0; y < kRasterSize; ++y) {
    const std::uint32_t ink = RowInk(raster.Row(y));
    if (ink == 0) continue;
    const auto first = static_cast<std::uint16_t>(ElementOfPixel(0, y) - 1);
    for (int byte = 0; byte * 8 < kRasterSize; ++byte) {
      const std::uint32_t bits = (ink >> (8 * byte)) & 0xFFu;
      const auto base = static_cast<std::uint16_t>(first + 8 * byte);
      // Always eight stores, into the slack past the last position if need be.
      const auto& offsets = kByteBits.offsets[bits];
      for (std::size_t i = 0; i < 8; ++i) {
        active.positions[count + i] = static_cast<std::uint16_t>(base + offsets[i]);
      }
      count += kByteBits.counts[bits];
    }
  }
  // Aligned: the first ink moves to element 1.
  if (count > 0) {
    const std::uint16_t shift = active.positions[0];
    for (std::size_t i = 0; i < count; ++i) active.positions[i] -= shift;
  }
  active.count = static_cast<int>(count);
  active.binary = true;
  return active;
}

void ForwardPass(const Perceptron& perceptron, const ActiveInputs& x, OutputValues& netInput) {
  // All ten sums run side by side, each in increasing input order: the
  // order of every single sum is the rule's. A zero input is skipped,
  // because adding its zero product never changes a sum that started at
  // +0.0; with inputs of 1 the product is the weight itself. Rows above
  // OutputCount are summed but never written.
  double sums[kMaxOutputs] = {};
  const double* rows[kMaxOutputs];
  for (int k = 0; k < kMaxOutputs; ++k) rows[k] = perceptron.Weights[k + 1].Storage().data();
  const auto count = static_cast<std::size_t>(x.count);
  if (x.binary) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t m = x.positions[i];
      for (int k = 0; k < kMaxOutputs; ++k) sums[k] += rows[k][m];
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t m = x.positions[i];
      for (int k = 0; k < kMaxOutputs; ++k) sums[k] += x.values[i] * rows[k][m];
    }
  }
  for (int k = 1; k <= perceptron.OutputCount; ++k)
    netInput[k] = sums[k - 1] + perceptron.Biases[k];
}

void ForwardPass(const Perceptron& perceptron, const InputVector& aligned, OutputValues& netInput) {
  ForwardPass(perceptron, ActiveInputs::Of(aligned), netInput);
}

void StepActivation(const OutputValues& netInput, OutputValues& output, int n) {
  for (int k = 1; k <= n; ++k) output[k] = netInput[k] >= 0.0 ? 1.0 : 0.0;
}

void CorrectionStep(Perceptron& perceptron, const ActiveInputs& x, const OutputValues& target,
                    const OutputValues& output) {
  const double rate = perceptron.LearningRate;
  for (int k = 1; k <= perceptron.OutputCount; ++k) {
    const double delta = rate * (target[k] - output[k]);
    const std::uint32_t bit = std::uint32_t{1} << (k - 1);
    auto w = perceptron.Weights[k].Storage();
    perceptron.Biases[k] += delta;
    if (!x.binary || !std::isfinite(delta)) {
      // The rule as written, for inputs other than 0 and 1 or a delta that
      // is no number: every input counts then, zeros included.
      std::array<double, kInputCount> inputs{};
      for (std::size_t i = 0; i < static_cast<std::size_t>(x.count); ++i) {
        inputs[x.positions[i]] = x.binary ? 1.0 : x.values[i];
      }
      for (std::size_t m = 0; m < w.size(); ++m) w[m] += delta * inputs[m];
      perceptron.negativeZeroFreeRows &= ~bit;
      continue;
    }
    // At a zero input the rule adds delta * 0: +0.0 when delta is +0.0 or
    // positive, which turns a -0.0 weight into +0.0, and -0.0 otherwise,
    // which changes nothing. So a row needs its zero inputs visited only
    // while it may still hold a negative zero.
    if (!std::signbit(delta) && !(perceptron.negativeZeroFreeRows & bit)) {
      for (auto& weight : w) weight += 0.0;
      perceptron.negativeZeroFreeRows |= bit;
    }
    if (delta != 0.0) {
      for (int i = 0; i < x.count; ++i) w[x.positions[static_cast<std::size_t>(i)]] += delta;
    }
  }
}

namespace {

bool OutputsMatch(const OutputValues& output, const OutputValues& target, int n) {
  for (int k = 1; k <= n; ++k) {
    if (output[k] != target[k]) return false;
  }
  return true;
}

}  // namespace

std::int32_t TrainOnVector(Perceptron& perceptron, const InputVector& aligned, int templateIndex) {
  return TrainOnVector(perceptron, ActiveInputs::Of(aligned), templateIndex);
}

std::int32_t TrainOnVector(Perceptron& perceptron, const ActiveInputs& x, int templateIndex) {
  const int n = perceptron.OutputCount;
  if (n < 0 || n > kMaxOutputs) throw std::logic_error("OutputCount outside 0..10");
  if (!(perceptron.LearningRate > 0.0) || !std::isfinite(perceptron.LearningRate)) {
    throw std::logic_error("training needs a positive learning rate");
  }
  OutputValues target;
  for (int k = 1; k <= n; ++k) target[k] = k == templateIndex ? 1.0 : 0.0;

  OutputValues netInput;
  OutputValues output;
  ForwardPass(perceptron, x, netInput);
  StepActivation(netInput, output, n);
  std::int32_t steps = 0;
  while (!OutputsMatch(output, target, n)) {
    ++perceptron.IterationCount;
    ++steps;
    CorrectionStep(perceptron, x, target, output);
    ForwardPass(perceptron, x, netInput);
    StepActivation(netInput, output, n);
  }
  return steps;
}

TrainingViews Training(Perceptron& perceptron, const GlyphRaster& raster, int templateIndex) {
  const InputVector x = SampleRaster(raster);
  TrainingViews views;
  views.pixelMap = PixelMap(raster);
  views.vectorText = VectorText(x, kTrainingFirstTextRow, kTrainingLastTextRow);
  // The rule reads the aligned vector's ink straight from the raster.
  views.correctionSteps = TrainOnVector(perceptron, ActiveInputs::OfRaster(raster), templateIndex);
  return views;
}

std::vector<int> TrainingRunOrder(int passCount, bool withUserTemplate) {
  std::vector<int> order;
  for (int pass = 1; pass <= passCount; ++pass) {
    for (int index = 1; index <= kBuiltInTemplateCount; ++index) order.push_back(index);
    if (withUserTemplate) order.push_back(kUserTemplateIndex);
  }
  return order;
}

}  // namespace ocr
