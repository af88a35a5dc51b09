#include "lesson/state_file.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "lesson/valid_utf8.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

using nlohmann::json;

// Far larger than any kept lesson (about 200 KB).
constexpr off_t kMaxStateFileSize = 16 * 1024 * 1024;

json NetworkJson(const Perceptron& p) {
  json weights = json::array();
  for (int k = 1; k <= kMaxOutputs; ++k) {
    const auto row = p.Weights[k].Storage();
    weights.push_back(std::vector<double>(row.begin(), row.end()));
  }
  const auto biases = p.Biases.Storage();
  return json{{"outputCount", p.OutputCount},
              {"iterationCount", p.IterationCount},
              {"learningRate", p.LearningRate},
              {"passCount", p.PassCount},
              {"biases", std::vector<double>(biases.begin(), biases.end())},
              {"weights", std::move(weights)}};
}

[[noreturn]] void NotAState(const std::string& what) {
  throw StateFormatError("не состояние персептрона: " + what);
}

// Fills storage from an array of exactly its size of finite numbers.
void ReadNumbers(const json& array, std::span<double> storage, const char* name) {
  if (!array.is_array() || array.size() != storage.size()) {
    NotAState(std::string(name) + " — не массив из " + std::to_string(storage.size()) + " чисел");
  }
  for (std::size_t i = 0; i < storage.size(); ++i) {
    if (!array[i].is_number() || !std::isfinite(array[i].get<double>())) {
      NotAState(std::string(name) + " — не все элементы конечные числа");
    }
    storage[i] = array[i].get<double>();
  }
}

std::int32_t ReadCount(const json& network, const char* name, std::int32_t least,
                       std::int32_t most) {
  const auto it = network.find(name);
  if (it == network.end() || !it->is_number_integer() || it->get<std::int64_t>() < least ||
      it->get<std::int64_t>() > most) {
    NotAState(std::string(name) + " — нет целого числа от " + std::to_string(least) + " до " +
              std::to_string(most));
  }
  return static_cast<std::int32_t>(it->get<std::int64_t>());
}

const json& Member(const json& object, const char* name) {
  static const json kNothing;
  const auto it = object.find(name);
  return it == object.end() ? kNothing : *it;
}

Perceptron NetworkOf(const json& network, const char* part) {
  if (!network.is_object()) NotAState(std::string(part) + " — не объект");
  Perceptron p;
  p.OutputCount = ReadCount(network, "outputCount", kBuiltInTemplateCount, kMaxOutputs);
  p.IterationCount = ReadCount(network, "iterationCount", 1, INT32_MAX);
  p.PassCount = ReadCount(network, "passCount", 1, INT32_MAX);
  const json& rate = Member(network, "learningRate");
  if (!rate.is_number()) NotAState("learningRate — не число");
  p.LearningRate = rate.get<double>();
  bool preset = false;
  for (const auto& known : kLearningPresets) {
    preset = preset || (known.rate == p.LearningRate && known.passes == p.PassCount);
  }
  if (!preset) NotAState("скорость и число проходов не из списка (0.2 и 3 или 0.7 и 6)");
  ReadNumbers(Member(network, "biases"), p.Biases.Storage(), "biases");
  const json& weights = Member(network, "weights");
  if (!weights.is_array() || weights.size() != kMaxOutputs) {
    NotAState("weights — не массив из " + std::to_string(kMaxOutputs) + " строк");
  }
  for (int k = 1; k <= kMaxOutputs; ++k) {
    ReadNumbers(weights[static_cast<std::size_t>(k - 1)], p.Weights[k].Storage(), "weights");
  }
  return p;
}

}  // namespace

std::string StateText(const LessonState& state) {
  json names = json::array();
  for (const auto& name : state.names) names.push_back(ValidUtf8(name));
  const json dump{{"format", kStateFormat},
                  {"seed", state.seed ? json(*state.seed) : json(nullptr)},
                  {"names", std::move(names)},
                  {"afterStartUp", NetworkJson(state.afterStartUp)},
                  {"afterTraining", NetworkJson(state.afterTraining)}};
  return dump.dump() + "\n";
}

LessonState ParseState(std::span<const std::uint8_t> bytes) {
  json dump;
  try {
    dump = json::parse(bytes.begin(), bytes.end());
  } catch (const json::exception& error) {
    throw StateFormatError(std::string("не JSON (") + error.what() + ")");
  }
  if (!dump.is_object() || Member(dump, "format") != kStateFormat) {
    NotAState("нет поля format со значением " + std::to_string(kStateFormat));
  }
  LessonState state;
  state.afterTraining = NetworkOf(Member(dump, "afterTraining"), "afterTraining");
  state.afterStartUp = NetworkOf(Member(dump, "afterStartUp"), "afterStartUp");
  const json& names = Member(dump, "names");
  if (!names.is_array() ||
      names.size() != static_cast<std::size_t>(state.afterTraining.OutputCount)) {
    NotAState("names — не по названию на каждый выход");
  }
  for (const auto& name : names) {
    if (!name.is_string()) NotAState("names — не строки");
    state.names.push_back(name.get<std::string>());
  }
  const json& seed = Member(dump, "seed");
  if (seed.is_number_unsigned()) state.seed = seed.get<std::uint64_t>();
  return state;
}

LessonState ReadStateFile(const std::string& fileName) {
  const auto bytes = ReadRegularFile(fileName, kMaxStateFileSize, "слишком большой файл состояния");
  try {
    return ParseState(bytes);
  } catch (const StateFormatError& error) {
    throw TemplateFileError(FileAction::Read, FullPathOf(fileName), error.what());
  }
}

void WriteStateFile(const LessonState& state, const std::string& fileName) {
  const std::string text = StateText(state);
  WriteFileAtomically(fileName,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace ocr
