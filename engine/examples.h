#pragma once

// Learning from examples: many drawings of each of the lesson's characters,
// and the textbook perceptron rule over them. An example is kept compact,
// as the ink of its 30 x 30 field (to show it) and the active inputs of its
// prepared vector (for the rule): some 500 bytes instead of the 16 KB of a
// picture and a vector. No files here; the lesson reads and writes them.

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/glyph_raster.h"
#include "engine/perceptron.h"
#include "engine/preparation.h"

namespace ocr {

class ExampleSet {
 public:
  ExampleSet() = default;
  // Examples the rule sees under `preparation`.
  explicit ExampleSet(Preparation preparation) : preparation_(preparation) {}
  Preparation Prepared() const { return preparation_; }
  // The same examples, in the same order, as the rule sees them under
  // another preparation.
  ExampleSet PreparedAs(Preparation preparation) const;

  // A drawing of the field's size (30 x 30) as an example of character
  // 1..kMaxOutputs; anything but white is ink, as recognition samples it.
  // `origin` says where it came from (a file's path), for the user to find
  // it again. Throws std::invalid_argument for another size or character.
  void Add(const GlyphRaster& picture, int character, std::string origin = {});
  // Example i of another set, as it is kept there, with its origin.
  void AddFrom(const ExampleSet& other, int i);
  // Room for `count` examples of `active` active inputs in all.
  void Reserve(int count, std::size_t active = 0);
  int Size() const { return static_cast<int>(characters_.size()); }
  bool Empty() const { return characters_.empty(); }
  int Character(int i) const { return characters_[static_cast<std::size_t>(i)]; }
  // The examples of one character.
  int CountOf(int character) const;
  // The field as recognition sees it: black ink on white.
  GlyphRaster Picture(int i) const;
  // Where example i came from; empty for one made here (a noisy copy).
  const std::string& Origin(int i) const;
  // The prepared vector's nonzero inputs, 0-based, in increasing order.
  std::span<const std::uint16_t> Active(int i) const;
  // The bytes the set holds, for the memory a class's drawings cost.
  std::size_t Bytes() const;

 private:
  void AddInk(const std::bitset<kInputCount>& ink, int character);
  // The origin of the example just added.
  void AddOrigin(std::string origin);

  Preparation preparation_ = Preparation::FirstInk;
  std::vector<std::uint8_t> characters_;
  std::vector<std::bitset<kInputCount>> ink_;
  std::vector<std::uint32_t> starts_{0};  // example i's inputs: [starts_[i], starts_[i + 1])
  std::vector<std::uint16_t> active_;
  // None until an example has one: sets of noisy copies pay nothing.
  std::vector<std::string> origins_;
};

// The order of pass `pass` (from 1) over `count` examples: 0..count-1
// shuffled by Fisher and Yates from the last place down, each place's draw
// uniform over the places up to it, from xoshiro256** seeded through
// splitmix64 with seed + pass * 0x9E3779B97F4A7C15 (the generator of the
// random weights). The same seed gives the same orders everywhere.
std::vector<int> ExampleOrder(int count, std::uint64_t seed, int pass);

// How the network answers example i, changing nothing.
struct ExampleAnswer {
  bool exact = false;             // every output gives its target
  std::optional<int> lastFiring;  // the program's answer: the last output that fires
  int largest = 0;                // the first output of the largest net input; 0 for none
};
ExampleAnswer AnswerExample(const Perceptron& perceptron, const ExampleSet& examples, int i);

}  // namespace ocr
