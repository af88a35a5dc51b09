/*
 * Stores examples in parallel arrays and runs the perceptron over them in place. The active inputs
 * of all examples lie end to end in one array, and a second array of bounds tells where each
 * example's share begins and ends. Every way of adding an example appends its character, ink,
 * inputs and bound together and records the origin last, because the origin's place is worked out
 * from the number of characters.
 */
#include "engine/examples.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "engine/active_inputs.h"
#include "engine/field_scaling.h"

namespace ocr {
namespace {

// The rule's view of an example: its ink, binary, where the set keeps it.
Ink InputsOf(const ExampleSet& examples, int i) {
  // The view points into the set's own storage, so it holds only until the set next grows. The
  // values may be null because a binary view never reads them.
  const auto active = examples.Active(i);
  return {active.data(), static_cast<int>(active.size()), true, nullptr};
}

// Outputs count from 1: character 3 of 5 gives 0, 0, 1, 0, 0. A character above n leaves every
// target at 0.
OutputValues Targets(int character, int n) {
  OutputValues target{};
  for (int k = 1; k <= n; ++k) target[k] = k == character ? 1.0 : 0.0;
  return target;
}

}  // namespace

void ExampleSet::Add(const GlyphRaster& picture, int character, std::string origin) {
  if (!IsFieldSized(picture)) throw std::invalid_argument("an example is a 30 x 30 field");
  if (character < 1 || character > kMaxOutputs) {
    throw std::invalid_argument("an example's character is 1..10");
  }
  // The ink is kept as sampled, before any preparation, so that Picture shows the drawing where it
  // stood and PreparedAs can prepare it afresh.
  const InputVector sampled = SampleRaster(picture);
  std::bitset<kInputCount> ink;
  for (int j = 1; j <= kInputCount; ++j) ink[static_cast<std::size_t>(j - 1)] = sampled[j] != 0;
  if (preparation_ != Preparation::FirstInk) {
    AddInk(ink, character);
    AddOrigin(std::move(origin));
    return;
  }
  const ActiveInputs aligned = ActiveInputs::OfRaster(picture);
  characters_.push_back(static_cast<std::uint8_t>(character));
  ink_.push_back(ink);
  // Only the first `count` positions are copied; what lies after them is slack, not inputs.
  active_.insert(active_.end(), aligned.positions.begin(),
                 aligned.positions.begin() + aligned.count);
  // The end of this example is also the start of the next: examples of 5 and 3 inputs give bounds
  // 0, 5, 8.
  starts_.push_back(static_cast<std::uint32_t>(active_.size()));
  AddOrigin(std::move(origin));
}

// Runs after the character is appended, so size() - 1 is the new example's index. If the third
// example is the first with an origin, the resize fills in two empty ones before it.
void ExampleSet::AddOrigin(std::string origin) {
  if (origin.empty() && origins_.empty()) return;
  origins_.resize(characters_.size() - 1);
  origins_.push_back(std::move(origin));
}

// The empty text is static because a reference to it is returned. It serves the sets that never
// stored an origin.
const std::string& ExampleSet::Origin(int i) const {
  static const std::string none;
  const auto index = static_cast<std::size_t>(i);
  return index < origins_.size() ? origins_[index] : none;
}

void ExampleSet::AddInk(const std::bitset<kInputCount>& ink, int character) {
  InputVector x{};
  for (std::size_t m = 0; m < kInputCount; ++m) x.Storage()[m] = ink[m] ? 1 : 0;
  PrepareVector(x, preparation_);
  characters_.push_back(static_cast<std::uint8_t>(character));
  ink_.push_back(ink);
  // Positions alone are enough, as the rule reads each listed input as 1. Going upwards keeps them
  // in the increasing order the sums rely on.
  for (std::size_t m = 0; m < kInputCount; ++m) {
    if (x.Storage()[m] != 0) active_.push_back(static_cast<std::uint16_t>(m));
  }
  starts_.push_back(static_cast<std::uint32_t>(active_.size()));
}

void ExampleSet::AddFrom(const ExampleSet& other, int i) {
  const auto index = static_cast<std::size_t>(i);
  if (other.preparation_ != preparation_) {
    // The checked access comes first in either branch, so a bad index throws before this set has
    // changed.
    AddInk(other.ink_.at(index), other.characters_[index]);
  } else {
    characters_.push_back(other.characters_.at(index));
    ink_.push_back(other.ink_[index]);
    const auto active = other.Active(i);
    active_.insert(active_.end(), active.begin(), active.end());
    starts_.push_back(static_cast<std::uint32_t>(active_.size()));
  }
  AddOrigin(other.Origin(i));
}

ExampleSet ExampleSet::PreparedAs(Preparation preparation) const {
  if (preparation == preparation_) return *this;
  ExampleSet prepared(preparation);
  // The present number of inputs is only an estimate, since another preparation may leave a
  // different number; the array grows if it must.
  prepared.Reserve(Size(), active_.size());
  for (int i = 0; i < Size(); ++i) prepared.AddFrom(*this, i);
  return prepared;
}

void ExampleSet::Reserve(int count, std::size_t active) {
  const auto n = static_cast<std::size_t>(std::max(count, 0));
  characters_.reserve(n);
  ink_.reserve(n);
  // One more bound than examples, for the leading 0.
  starts_.reserve(n + 1);
  active_.reserve(active);
}

int ExampleSet::CountOf(int character) const {
  int count = 0;
  for (const std::uint8_t c : characters_) count += c == character;
  return count;
}

GlyphRaster ExampleSet::Picture(int i) const {
  GlyphRaster picture(kRasterSize, kRasterSize);
  const auto& ink = ink_[static_cast<std::size_t>(i)];
  // Element j of the sampled vector is pixel (x, y) as SampleRaster lays it.
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x) {
      const auto j = static_cast<std::size_t>(ElementOfPixel(x, y) - 1);
      picture.SetPixel(x, y, ink[j] ? kBlack : kWhite);
    }
  }
  return picture;
}

std::span<const std::uint16_t> ExampleSet::Active(int i) const {
  // The extra bound makes i + 1 valid for the last example too.
  const auto begin = starts_[static_cast<std::size_t>(i)];
  const auto end = starts_[static_cast<std::size_t>(i) + 1];
  return {active_.data() + begin, end - begin};
}

// Counts capacity rather than size, so room reserved but not yet filled is included.
std::size_t ExampleSet::Bytes() const {
  return characters_.capacity() * sizeof(std::uint8_t) +
         ink_.capacity() * sizeof(std::bitset<kInputCount>) +
         starts_.capacity() * sizeof(std::uint32_t) + active_.capacity() * sizeof(std::uint16_t) +
         std::accumulate(
             origins_.begin(), origins_.end(), origins_.capacity() * sizeof(std::string),
             [](std::size_t sum, const std::string& origin) {
               // A short text lives inside the string itself.
               return sum +
                      (origin.capacity() > std::string().capacity() ? origin.capacity() + 1 : 0);
             });
}

std::vector<int> ExampleOrder(int count, std::uint64_t seed, int pass) {
  std::vector<int> order(static_cast<std::size_t>(count < 0 ? 0 : count));
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The product and sum wrap modulo 2^64, which unsigned arithmetic defines, so any pass gives a
  // valid seed.
  WeightRandom random(seed + static_cast<std::uint64_t>(pass) * 0x9E3779B97F4A7C15ull);
  // For 4 examples the draws are from 4, 3 and then 2 places. The first place is left with no
  // choice and takes no draw.
  for (std::size_t i = order.size(); i > 1; --i) {
    const std::size_t j = random.Uniform(static_cast<std::uint32_t>(i));
    std::swap(order[i - 1], order[j]);
  }
  return order;
}

TrainingInput::TrainingInput(const ExampleSet& examples, int i) : ones_(examples.Active(i)) {}

ExampleAnswer AnswerExample(const Perceptron& perceptron, const ExampleSet& examples, int i) {
  const int n = perceptron.OutputCount;
  OutputValues netInput{};
  OutputValues output{};
  ForwardPass(perceptron, InputsOf(examples, i), netInput);
  StepActivation(netInput, output, n);
  const OutputValues target = Targets(examples.Character(i), n);
  ExampleAnswer answer;
  // Holds until some output misses its target, so with no outputs it stays true.
  answer.exact = true;
  for (int k = 1; k <= n; ++k) {
    if (output[k] != target[k]) answer.exact = false;
    // A later firing output replaces an earlier one: if 2 and 5 fire, the answer is 5.
    if (Fires(netInput[k])) answer.lastFiring = k;
    // The strict comparison keeps the first of equals: net inputs 0.4, 0.9, 0.9 give 2. The test
    // for 0 lets output 1 in, however negative its net input.
    if (answer.largest == 0 || netInput[k] > netInput[answer.largest]) answer.largest = k;
  }
  return answer;
}

}  // namespace ocr
