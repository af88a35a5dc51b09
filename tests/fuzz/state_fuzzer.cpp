// libFuzzer target for the reader of kept lessons. Whatever the bytes,
// parsing must not crash, recurse or read out of bounds; a state it accepts
// must write back to a text that reads as the same state, give finite net
// inputs for any drawing, and train to an end.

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
  // Training from it ends within the rule's bound, its counter unwrapped.
  ocr::Perceptron trained = state.afterTraining;
  ocr::GlyphRaster stroke;
  for (int i = 0; i < 12; ++i) stroke.SetPixel(3 + i, 2 + i, ocr::kBlack);
  try {
    ocr::Training(trained, stroke, 1);
  } catch (const ocr::TrainingStopped&) {
    std::abort();
  }
  if (trained.IterationCount < state.afterTraining.IterationCount) std::abort();
  return 0;
}
