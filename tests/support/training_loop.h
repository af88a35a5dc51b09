#pragma once

// The rule's public turn repeated as a template's training repeats it, for
// tests and benchmarks that train one template or one example at a time
// without a lesson.

#include "engine/examples.h"
#include "engine/perceptron.h"

namespace ocr {

// Turns on one template until one corrects nothing: what training shows of
// it, with its correction steps. Throws as TrainingStep does.
inline TrainingViews Training(Perceptron& perceptron, const GlyphRaster& raster,
                              int templateIndex) {
  TrainingViews views = TemplateViews(raster);
  const TrainingInput input(raster);
  TrainingTurn turn;
  while (TrainingStep(perceptron, input, templateIndex, views.correctionSteps, turn)) {
    ++views.correctionSteps;
  }
  return views;
}

// One turn of the textbook rule on example i: a visit of a run over examples.
inline bool ExampleStep(Perceptron& perceptron, const ExampleSet& examples, int i,
                        TrainingTurn& turn) {
  return TrainingStep(perceptron, TrainingInput(examples, i), examples.Character(i), 0, turn);
}

}  // namespace ocr
