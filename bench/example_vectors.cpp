// Writes the comparison's examples as the rule sees them, for bench/compare
// to give scikit-learn the very vectors this engine trains on:
//   example_vectors <file> [first|none|frame|mass]
// The file: two little-endian 32-bit counts (training, test), then for each
// example its character (one byte) and its 900 inputs (one byte each).

#include <cstdio>
#include <fstream>
#include <iostream>

#include "bench/example_data.h"

int main(int argc, char** argv) {
  using namespace ocr;
  const auto preparation = argc == 3 ? PreparationOfKey(argv[2]) : Preparation::FirstInk;
  if (argc < 2 || argc > 3 || !preparation) {
    std::cerr << "usage: example_vectors <file> [first|none|frame|mass]\n";
    return 2;
  }
  const ExampleSet training =
      bench::NoisyExampleSet(bench::kTrainingExamples, 1).PreparedAs(*preparation);
  const ExampleSet test = bench::NoisyExampleSet(bench::kTestExamples, 2).PreparedAs(*preparation);
  std::ofstream out(argv[1], std::ios::binary);
  for (const std::uint32_t count :
       {static_cast<std::uint32_t>(training.Size()), static_cast<std::uint32_t>(test.Size())}) {
    for (int byte = 0; byte < 4; ++byte) out.put(static_cast<char>((count >> (8 * byte)) & 0xFF));
  }
  for (const ExampleSet* set : {&training, &test}) {
    for (int i = 0; i < set->Size(); ++i) {
      out.put(static_cast<char>(set->Character(i)));
      char inputs[kInputCount] = {};
      for (const std::uint16_t m : set->Active(i)) inputs[m] = 1;
      out.write(inputs, kInputCount);
    }
  }
  return out ? 0 : 1;
}
