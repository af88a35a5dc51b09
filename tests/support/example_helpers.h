#pragma once

// Examples made and counted at once, for tests that replay what the
// lesson's course makes and counts a few at a time.

#include "lesson/example_figures.h"
#include "lesson/example_sources.h"

namespace ocr {

// Every noisy copy NoisyCopyMaker makes, made in one go.
inline ExampleSet NoisyTemplateCopies(Lesson& lesson, int copies, int percent, std::uint64_t seed) {
  NoisyCopyMaker maker(lesson, copies, percent, seed);
  maker.Make(maker.Total());
  return maker.Take();
}

// A network's figures on a whole set, counted in one go.
inline ExampleFigures FiguresOf(const Perceptron& network, const ExampleSet& examples) {
  ExampleFigures figures = NoFigures(network.OutputCount);
  CountFigures(figures, network, examples, 0, examples.Size());
  return figures;
}

}  // namespace ocr
