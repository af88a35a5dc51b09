/*
 * Tallies a network's answers into a confusion table and running totals, range by range. NoFigures
 * fixes the table's size, CountFigures takes from that size which characters may be counted, and
 * CountOf and RightOf read single rows back for characters 1..n.
 */
#include "lesson/example_figures.h"

#include <algorithm>
#include <numeric>

namespace ocr {

int ExampleFigures::CountOf(int character) const {
  const auto& row = confusion[static_cast<std::size_t>(character - 1)];
  return std::accumulate(row.begin(), row.end(), 0);
}

int ExampleFigures::RightOf(int character) const {
  return confusion[static_cast<std::size_t>(character - 1)][static_cast<std::size_t>(character)];
}

ExampleFigures NoFigures(int outputCount) {
  const auto n = static_cast<std::size_t>(std::max(outputCount, 0));
  ExampleFigures figures;
  figures.confusion.assign(n, std::vector<int>(n + 1, 0));
  return figures;
}

void CountFigures(ExampleFigures& figures, const Perceptron& network, const ExampleSet& examples,
                  int from, int to) {
  const auto n = figures.confusion.size();
  for (int i = std::max(from, 0); i < std::min(to, examples.Size()); ++i) {
    const int meant = examples.Character(i);
    if (meant < 1 || static_cast<std::size_t>(meant) > n) continue;
    const ExampleAnswer answer = AnswerExample(network, examples, i);
    ++figures.count;
    figures.exact += answer.exact;
    figures.rightByLargest += answer.largest == meant;
    const int recognised = answer.lastFiring.value_or(0);
    // Rows start at character 1, columns at "none": a 3 taken for a 5 adds to confusion[2][5], and
    // a 3 that fires no output adds to confusion[2][0].
    ++figures.confusion[static_cast<std::size_t>(meant - 1)][static_cast<std::size_t>(recognised)];
    if (recognised == meant) {
      ++figures.right;
    } else {
      figures.wrong.push_back(i);
    }
  }
}

}  // namespace ocr
