// libFuzzer target for the reader of kept lessons. Whatever the bytes,
// parsing must not crash, recurse or read out of bounds; a state it accepts
// must write back to a text that reads as the same state, give finite net
// inputs for any drawing, and train to an end or to a stop the reader's
// bounds call for, leaving a network it reads back.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "../support/training_loop.h"
#include "engine/recognition.h"
#include "lesson/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ocr::LessonState state;
  try {
    state = ocr::ParseState({data, size});
  } catch (const ocr::StateFormatError&) {
    return 0;
  }
  const std::string text = ocr::StateText(state);
  const ocr::LessonState again =
      ocr::ParseState({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (ocr::StateText(again) != text || again.names != state.names) std::abort();
  // Every pixel black: each net input is the bias and the whole row.
  const ocr::Recognition all = ocr::Recognize(
      state.afterTraining, ocr::GlyphRaster(ocr::kRasterSize, ocr::kRasterSize, ocr::kBlack));
  for (int k = 1; k <= state.afterTraining.OutputCount; ++k) {
    if (!std::isfinite(all.DrawnNetInput[k])) std::abort();
  }
  // Training from it ends within the rule's bound, its counter unwrapped,
  // or stops where a kept lesson's bounds would be passed; either way the
  // network it leaves is one the reader takes back.
  ocr::LessonState trained = state;
  for (int k = 1; k <= trained.afterTraining.OutputCount; ++k) {
    ocr::GlyphRaster stroke;
    for (int i = 0; i < 12; ++i) stroke.SetPixel(3 + i + k, 2 + i, ocr::kBlack);
    const std::int32_t before = trained.afterTraining.IterationCount;
    try {
      ocr::Training(trained.afterTraining, stroke, k);
    } catch (const ocr::TrainingStopped& stopped) {
      if (stopped.Why() == ocr::TrainingStopped::Reason::CorrectionLimit) std::abort();
    }
    if (trained.afterTraining.IterationCount < before) std::abort();
    const std::string kept = ocr::StateText(trained);
    try {
      (void)ocr::ParseState({reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size()});
    } catch (const ocr::StateFormatError&) {
      std::abort();
    }
  }
  return 0;
}
