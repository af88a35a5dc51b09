#include "engine/active_inputs.h"

#include <bit>
#include <cmath>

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

ActiveInputs ActiveInputs::OfRaster(const GlyphRaster& raster, Preparation preparation) {
  if (!raster.CoversField() || preparation != Preparation::FirstInk) {
    InputVector x = SampleRaster(raster);
    PrepareVector(x, preparation);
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

}  // namespace ocr
