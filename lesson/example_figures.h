#pragma once

// How well a network answers a set of examples, as a class reads it: the
// share right by the program's own answer (the last output that fires), the
// share whose largest net input is the right output (what a classifier over
// the same units would answer), and the confusion table.

#include <vector>

#include "engine/examples.h"
#include "engine/perceptron.h"

namespace ocr {

struct ExampleFigures {
  int count = 0;
  int exact = 0;           // every output at its target
  int right = 0;           // the last output that fires is the example's character
  int rightByLargest = 0;  // the output of the largest net input is
  // confusion[meant - 1][recognised]: recognised 0 for none, else 1..n.
  std::vector<std::vector<int>> confusion;
  // The examples whose answer is not their character, in the set's order.
  std::vector<int> wrong;

  int CountOf(int character) const;
  int RightOf(int character) const;
};

// The figures counted a few examples at a time: none yet for a network of
// `outputCount` outputs, then examples [from, to) counted in, in order.
ExampleFigures NoFigures(int outputCount);
void CountFigures(ExampleFigures& figures, const Perceptron& network, const ExampleSet& examples,
                  int from, int to);

}  // namespace ocr
