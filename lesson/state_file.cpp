/*
 * Turns a lesson's state (two networks, output names, seed and, for a full lesson, its record of
 * runs) into JSON text and back. Reading goes in stages: Shape scans the raw bytes for size, depth
 * and repeated keys, then the tree is built, then a reader for each part checks and copies its
 * fields. Input that breaks the format ends in a StateFormatError, which the file readers turn
 * into a TemplateFileError naming the file. Members the writers leave out at their usual values
 * are optional to the readers, so the two sides must change together.
 */
#include "lesson/state_file.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "lesson/lesson_texts.h"
#include "lesson/valid_utf8.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

using nlohmann::json;

json NetworkJson(const Perceptron& p) {
  // All kMaxOutputs rows are written, even those beyond OutputCount, because NetworkOf accepts no
  // other number of rows. Outputs count from 1, so output k's weights stand at index k - 1 of the
  // array.
  json weights = json::array();
  for (int k = 1; k <= kMaxOutputs; ++k) {
    const auto row = p.Weights[k].Storage();
    weights.push_back(std::vector<double>(row.begin(), row.end()));
  }
  const auto biases = p.Biases.Storage();
  json network{{"outputCount", p.OutputCount},
               {"iterationCount", p.IterationCount},
               {"learningRate", p.LearningRate},
               {"passCount", p.PassCount},
               {"biases", std::vector<double>(biases.begin(), biases.end())},
               {"weights", std::move(weights)}};
  // Written only when not the first lesson's, so a network kept as before
  // is the same file, and an older program still reads it.
  if (p.Input != Preparation::FirstInk) network["input"] = std::string(PreparationKey(p.Input));
  if (p.Averaged) network["averaged"] = true;
  return network;
}

[[noreturn]] void NotAState(const std::string& what) {
  throw StateFormatError("не состояние персептрона: " + what);
}

// Root, network, weights, row: nothing in a kept lesson lies deeper but its
// record of runs: root, runs, run, passes, pass, corrections, pair.
constexpr std::size_t kMaxDepth = 4;
// Counted from the root as 1, the record is at level 2, a run at 3, its passes at 4, a pass at 5,
// corrections at 6 and a pair at 7.
constexpr std::size_t kMaxRunsDepth = 7;
// Two networks of ten rows of weights and ten biases, the names and a few
// numbers: no kept lesson holds more values, nor an object more members.
constexpr std::size_t kMaxValues = 2 * (kMaxOutputs * kInputCount + kMaxOutputs) + 64;
// The fullest objects the readers accept, a network and a run, have 8 known members each.
constexpr std::size_t kMaxMembers = 16;

// A first pass over the bytes that builds nothing: it refuses nesting deeper
// than the format has before anything deeper exists (the parser itself keeps
// its own stack, so nothing here recurses), more values or members than a
// kept lesson has before a tree of them is built, and a key given twice in
// one object, which the tree would silently keep once.
class Shape final : public nlohmann::json_sax<json> {
 public:
  // Set before a callback returns false to stop the scan; ParseLesson takes its error text from
  // here.
  std::string refusal;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    // Arrays push an empty set of keys too, so that End can pop one entry whichever kind of
    // container closes. Value must run before Deeper: it may set runsFloor_ from the depth outside
    // the container, and Deeper chooses its limit by that.
    keys_.emplace_back();
    return Value(true) && Deeper();
  }
  bool key(string_t& key) override {
    // The companion's --json report is the file people mistake for one.
    if (depth_ == 1 && (key == "biasHeaders" || key == "drawings")) {
      refusal =
          "это отчёт об оценке рисунков (--json), а не сеть; сеть записывают «Сохранить сеть…» "
          "и --dump-state";
      return false;
    }
    // Checked before the insertion, so a set never grows past kMaxMembers: the 17th key is
    // refused, whether new or repeated.
    if (keys_.back().size() == kMaxMembers) {
      refusal = "в объекте больше " + std::to_string(kMaxMembers) + " полей";
      return false;
    }
    // Only a "runs" directly under the root opens the record. The flag lasts until the next value,
    // which Value uses to learn whether an array or object really begins there.
    entersRuns_ = depth_ == 1 && key == "runs";
    if (keys_.back().insert(key).second) return true;
    refusal = "поле " + PrintableText(key) + " дважды в одном объекте";
    return false;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override {
    keys_.emplace_back();
    return Value(true) && Deeper();
  }
  bool end_array() override { return End(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // JSON may escape half of a surrogate pair alone; no text has one, so
    // no name does: what the schema says as well.
    refusal = std::string_view(error.what()).find("surrogate") != std::string_view::npos
                  ? "строка с половиной суррогатной пары (\\ud800–\\udfff) не текст (байт " +
                        std::to_string(position) + ")"
                  : "не JSON (ошибка в байте " + std::to_string(position) + ")";
    // The words "не JSON" at the start of the refusal matter: ParseLesson looks for them to decide
    // whether to put its own prefix in front.
    return false;
  }

 private:
  // The record of runs, and what lies in it, is counted on its own.
  bool InRuns() const { return runsFloor_ != 0 && depth_ >= runsFloor_; }
  // Counts one value against the budget of the place it stands in. When "runs" opens at depth 1,
  // runsFloor_ becomes 2, but the depth is still 1, so the array itself counts among the ordinary
  // values and only its contents go to runValues_. ValuesIn counts the same way for the writer,
  // which adds up the runs without their array.
  bool Value(bool opens = false) {
    if (entersRuns_) {
      entersRuns_ = false;
      if (opens) runsFloor_ = depth_ + 1;
    }
    if (InRuns()) {
      if (++runValues_ <= kMaxRunValues) return true;
      refusal = "в записи прогонов больше " + std::to_string(kMaxRunValues) + " значений";
      return false;
    }
    if (++values_ <= kMaxValues) return true;
    refusal = "больше " + std::to_string(kMaxValues) + " значений";
    return false;
  }
  bool Deeper() {
    // The depth about to be entered is compared, so the array of runs already gets the larger
    // limit.
    const std::size_t most =
        runsFloor_ != 0 && depth_ + 1 >= runsFloor_ ? kMaxRunsDepth : kMaxDepth;
    if (++depth_ <= most) return true;
    refusal = "вложенность глубже " + std::to_string(most) + " уровней";
    return false;
  }
  bool End() {
    keys_.pop_back();
    // Closing the array of runs brings the depth from 2 to 1, below the floor, and later members
    // count as ordinary values again. With a floor of 0 the comparison is never true, the depth
    // being unsigned.
    if (--depth_ < runsFloor_) runsFloor_ = 0;
    return true;
  }

  std::size_t depth_ = 0;
  // Both counts run over the whole document and are not reset when a container closes.
  std::size_t values_ = 0;
  std::size_t runValues_ = 0;
  bool entersRuns_ = false;
  std::size_t runsFloor_ = 0;  // the depth of the record of runs; 0 outside it
  // One set for each container now open, the innermost last.
  std::vector<std::set<std::string>> keys_;
};

// Every member of an object is one the format knows.
void OnlyKnownMembers(const json& object, std::initializer_list<const char*> known,
                      const std::string& part) {
  // An unknown member is an error rather than ignored, so a field added to a writer must also be
  // added to the list its reader passes here.
  for (const auto& member : object.items()) {
    const std::string& key = member.key();
    if (std::none_of(known.begin(), known.end(), [&](const char* name) { return key == name; })) {
      NotAState(part + "лишнее поле " + PrintableText(key));
    }
  }
}

// Fills storage from an array of exactly its size of bounded numbers.
void ReadNumbers(const json& array, std::span<double> storage, const char* name) {
  // An absent member arrives here as null, by way of Member, and fails as not being an array.
  if (!array.is_array() || array.size() != storage.size()) {
    NotAState(std::string(name) + " — не массив из " + std::to_string(storage.size()) + " чисел");
  }
  static const std::string bound = std::to_string(static_cast<int>(kMaxStateMagnitude));
  for (std::size_t i = 0; i < storage.size(); ++i) {
    // The type is tested first because get<double>() throws json's own exception on text or null.
    // The negated comparison would refuse a NaN as well, which a plain "greater than" would let
    // through.
    if (!array[i].is_number() || !(std::fabs(array[i].get<double>()) <= kMaxStateMagnitude)) {
      NotAState(std::string(name) + " — не все элементы числа от -" + bound + " до " + bound);
    }
    storage[i] = array[i].get<double>();
  }
}

// A whole number however it is written: 9, 9.0 and 9e0 are one number to
// JSON and to the schema.
std::optional<std::int64_t> WholeNumber(const json& value) {
  // json's is_number_integer() is true for unsigned values too, so those are excluded here and get
  // their own range test below.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (!value.is_number_float()) return std::nullopt;
  const double x = value.get<double>();
  // The bound keeps the cast to 64 bits defined. So 9.0 gives 9, while 9.5 and 1e19 give nothing;
  // the callers accept no more than INT32_MAX anyway.
  if (std::trunc(x) != x || !(std::fabs(x) < 0x1p62)) return std::nullopt;
  return static_cast<std::int64_t>(x);
}

std::int32_t ReadCount(const json& network, const char* name, std::int32_t least,
                       std::int32_t most) {
  const auto it = network.find(name);
  // An absent member, a wrong type, a fraction and a number out of range all end in the same
  // message. The range test also makes the narrowing cast below lossless.
  const auto n = it == network.end() ? std::nullopt : WholeNumber(*it);
  if (!n || *n < least || *n > most) {
    NotAState(std::string(name) + " — нет целого числа от " + std::to_string(least) + " до " +
              std::to_string(most));
  }
  return static_cast<std::int32_t>(*n);
}

// The seed: a whole number from 0 to 2^64 - 1, however it is written.
std::optional<std::uint64_t> SeedNumber(const json& value) {
  // Tried first because seeds above INT64_MAX fit only the unsigned form; reading them as signed
  // would change their value.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    return n < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(n));
  }
  if (!value.is_number_float()) return std::nullopt;
  const double x = value.get<double>();
  // The upper bound is exclusive: 2^64 itself is a double but does not fit the result. 1e19 is
  // taken here, although WholeNumber refuses it.
  if (std::trunc(x) != x || !(x >= 0.0) || !(x < 0x1p64)) return std::nullopt;
  return static_cast<std::uint64_t>(x);
}

const json& Member(const json& object, const char* name) {
  // A shared null stands for an absent member, so callers need only their usual type check. json's
  // find() also gives end() on a value that is no object, so an array or number may be passed. The
  // result refers into the object, which must outlive it.
  static const json kNothing;
  const auto it = object.find(name);
  return it == object.end() ? kNothing : *it;
}

Perceptron NetworkOf(const json& network, const char* part) {
  if (!network.is_object()) NotAState(std::string(part) + " — не объект");
  Perceptron p;
  p.OutputCount = ReadCount(network, "outputCount", kBuiltInTemplateCount, kMaxOutputs);
  p.IterationCount = ReadCount(network, "iterationCount", 1, kMaxStateIterationCount);
  p.PassCount = ReadCount(network, "passCount", 1, INT32_MAX);
  const json& rate = Member(network, "learningRate");
  if (!rate.is_number()) NotAState("learningRate — не число");
  p.LearningRate = rate.get<double>();
  // Rate and pass count are checked as a pair: two values that each occur in the list are still
  // refused if they do not occur there together.
  if (!PresetPosition(p.LearningRate, p.PassCount))
    NotAState("скорость и число проходов не из списка (" + PresetPairsText() + ")");
  ReadNumbers(Member(network, "biases"), p.Biases.Storage(), "biases");
  const json& weights = Member(network, "weights");
  if (!weights.is_array() || weights.size() != kMaxOutputs) {
    NotAState("weights — не массив из " + std::to_string(kMaxOutputs) + " строк");
  }
  // Rows above OutputCount are read and bounded like the others, so they survive saving and
  // loading.
  for (int k = 1; k <= kMaxOutputs; ++k) {
    ReadNumbers(weights[static_cast<std::size_t>(k - 1)], p.Weights[k].Storage(), "weights");
  }
  // Tested with contains() first, since operator[] on a const object must not be given an absent
  // key. Without the member, Input stays as Perceptron sets it.
  if (network.contains("input")) {
    const json& input = network["input"];
    const auto preparation =
        input.is_string() ? PreparationOfKey(input.get<std::string>()) : std::nullopt;
    if (!preparation) NotAState("input — не first, none, frame или mass");
    p.Input = *preparation;
  }
  if (network.contains("averaged")) {
    const json& averaged = network["averaged"];
    if (!averaged.is_boolean()) NotAState("averaged — не true или false");
    p.Averaged = averaged.get<bool>();
  }
  OnlyKnownMembers(network,
                   {"outputCount", "iterationCount", "learningRate", "passCount", "biases",
                    "weights", "input", "averaged"},
                   std::string(part) + ": ");
  return p;
}

// ---- The record of runs --------------------------------------------------------------

json PassJson(const PassRecord& pass) {
  json corrections = json::array();
  // Each pair becomes a two-number array: output 3 corrected 12 times is [3,12].
  for (const auto& [index, steps] : pass.corrections) corrections.push_back({index, steps});
  json record{{"corrections", std::move(corrections)},
              {"stillWrong", pass.stillWrong},
              {"checked", pass.checked},
              {"testWrong", pass.testWrong},
              {"testChecked", pass.testChecked}};
  // There is no separate flag in a pass: PassOf takes either of these members as the sign of
  // averaging and then demands both.
  if (pass.averaged) {
    record["averagedStillWrong"] = pass.averagedStillWrong;
    record["averagedTestWrong"] = pass.averagedTestWrong;
  }
  return record;
}

json RunJson(const RunRecord& run) {
  json passes = json::array();
  for (const PassRecord& pass : run.passes) passes.push_back(PassJson(pass));
  json record{{"number", run.number}, {"rate", run.rate}, {"passes", std::move(passes)}};
  // Left out for a run with no template of its own; RunOf then leaves templateIndex empty.
  if (run.templateIndex) record["template"] = *run.templateIndex;
  // Flags only when set: the record of a plain run stays short.
  const std::pair<const char*, bool> flags[] = {{"stepped", run.stepped},
                                                {"examples", run.examples},
                                                {"averaged", run.averaged},
                                                {"interrupted", run.interrupted}};
  for (const auto& [name, set] : flags) {
    if (set) record[name] = true;
  }
  return record;
}

// The values a reader counts in a part of the file: each number, text,
// flag, array and object.
std::size_t ValuesIn(const json& value) {
  // Counts the value itself and all it holds, but not the keys. A pass with the one correction
  // [3,12] and its four plain counts gives 9: the object, the outer array, the pair, its two
  // numbers and the four counts.
  std::size_t count = 1;
  if (value.is_structured()) {
    for (const auto& item : value) count += ValuesIn(item);
  }
  return count;
}

// The newest runs that fit the reader's bound, oldest first.
json RunsJson(const std::vector<RunRecord>& runs) {
  std::vector<json> kept;
  std::size_t values = 0;
  // Goes from the newest run back and stops at the first that does not fit, even if an older,
  // shorter one would, so the kept runs are an unbroken tail of the record. If the newest alone is
  // too large, the array is empty.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    json record = RunJson(*run);
    values += ValuesIn(record);
    // Equality is allowed, as in Shape::Value; a looser test here would write files that
    // ParseLesson refuses.
    if (values > kMaxRunValues) break;
    kept.push_back(std::move(record));
  }
  json array = json::array();
  for (auto record = kept.rbegin(); record != kept.rend(); ++record) {
    array.push_back(std::move(*record));
  }
  return array;
}

// Like ReadCount but from 0, with a prefix telling which run and pass is wrong. Callers pass one
// count as the upper bound of another.
std::int32_t CountOf(const json& object, const char* name, const std::string& part,
                     std::int32_t most = INT32_MAX) {
  const auto it = object.find(name);
  const auto n = it == object.end() ? std::nullopt : WholeNumber(*it);
  if (!n || *n < 0 || *n > most) {
    NotAState(part + name + " — нет целого числа от 0 до " + std::to_string(most));
  }
  return static_cast<std::int32_t>(*n);
}

bool FlagOf(const json& object, const char* name, const std::string& part) {
  // Absent means false, which is how RunJson writes an unset flag. A present member must still be
  // a real boolean: 1 or "true" is refused.
  if (!object.contains(name)) return false;
  if (!object[name].is_boolean()) NotAState(part + name + " — не true или false");
  return object[name].get<bool>();
}

PassRecord PassOf(const json& record, int outputs, const std::string& part) {
  if (!record.is_object()) NotAState(part + "не объект");
  PassRecord pass;
  const json& corrections = Member(record, "corrections");
  if (!corrections.is_array()) NotAState(part + "corrections — не массив");
  for (const json& pair : corrections) {
    if (!pair.is_array() || pair.size() != 2) {
      NotAState(part + "corrections — не пары [выход, исправления]");
    }
    const auto index = WholeNumber(pair[0]);
    const auto steps = WholeNumber(pair[1]);
    // Both optionals are tested before they are dereferenced, and the ranges make the casts below
    // lossless. An output number must exist in the trained network, whose OutputCount is passed
    // in.
    if (!index || *index < 1 || *index > outputs || !steps || *steps < 0 || *steps > INT32_MAX) {
      NotAState(part + "corrections — выход не от 1 до " + std::to_string(outputs) +
                " или число исправлений не целое от 0");
    }
    pass.corrections.emplace_back(static_cast<int>(*index), static_cast<std::int32_t>(*steps));
  }
  // The checked count is read first because it bounds the wrong ones: with 9 checked, a stillWrong
  // of 10 is refused. The test pair below follows the same order.
  pass.checked = CountOf(record, "checked", part);
  pass.stillWrong = CountOf(record, "stillWrong", part, pass.checked);
  pass.testChecked = CountOf(record, "testChecked", part);
  pass.testWrong = CountOf(record, "testWrong", part, pass.testChecked);
  pass.averaged = record.contains("averagedStillWrong") || record.contains("averagedTestWrong");
  if (pass.averaged) {
    pass.averagedStillWrong = CountOf(record, "averagedStillWrong", part, pass.checked);
    pass.averagedTestWrong = CountOf(record, "averagedTestWrong", part, pass.testChecked);
  }
  OnlyKnownMembers(record,
                   {"corrections", "stillWrong", "checked", "testWrong", "testChecked",
                    "averagedStillWrong", "averagedTestWrong"},
                   part);
  return pass;
}

RunRecord RunOf(const json& record, int outputs, int after, const std::string& part) {
  if (!record.is_object()) NotAState(part + "не объект");
  RunRecord run;
  run.number = CountOf(record, "number", part);
  // Numbers must rise strictly, and the first must be at least 1, as `after` is then 0. Gaps are
  // allowed, and the record need not begin at 1, since RunsJson drops the oldest runs.
  if (run.number <= after) NotAState(part + "number — не больше номера прогона перед ним");
  const json& rate = Member(record, "rate");
  if (!rate.is_number() || !(rate.get<double>() > 0.0) || !(rate.get<double>() <= 1000.0)) {
    NotAState(part + "rate — не число больше 0 и не больше 1000");
  }
  run.rate = rate.get<double>();
  if (record.contains("template")) {
    const auto index = WholeNumber(record["template"]);
    if (!index || *index < 1 || *index > outputs) {
      NotAState(part + "template — не целое число от 1 до " + std::to_string(outputs));
    }
    run.templateIndex = static_cast<int>(*index);
  }
  run.stepped = FlagOf(record, "stepped", part);
  run.examples = FlagOf(record, "examples", part);
  run.averaged = FlagOf(record, "averaged", part);
  run.interrupted = FlagOf(record, "interrupted", part);
  const json& passes = Member(record, "passes");
  if (!passes.is_array()) NotAState(part + "passes — не массив");
  for (std::size_t i = 0; i < passes.size(); ++i) {
    run.passes.push_back(
        PassOf(passes[i], outputs, part + "проход " + std::to_string(i + 1) + ": "));
  }
  // Checked last, so a wrong or absent known field is reported before an extra one.
  OnlyKnownMembers(
      record,
      {"number", "rate", "passes", "template", "stepped", "examples", "averaged", "interrupted"},
      part);
  return run;
}

// The root's members of a kept network.
json StateJson(const LessonState& state) {
  json names = json::array();
  // json's dump() throws on text that is not UTF-8, so names pass through ValidUtf8 before they
  // enter the tree.
  for (const auto& name : state.names) names.push_back(ValidUtf8(name));
  return json{{"format", kStateFormat},
              {"seed", state.seed ? json(*state.seed) : json(nullptr)},
              {"names", std::move(names)},
              {"afterStartUp", NetworkJson(state.afterStartUp)},
              {"afterTraining", NetworkJson(state.afterTraining)}};
}

}  // namespace

// Without the record of runs. ParseLesson still reads such text, as a lesson with no runs and
// runsMade 0.
std::string StateText(const LessonState& state) { return StateJson(state).dump() + "\n"; }

std::string LessonText(const KeptLesson& lesson) {
  json dump = StateJson(lesson.state);
  dump["runs"] = RunsJson(lesson.runs);
  // Kept apart from the array, which may hold fewer runs than were made.
  dump["runsMade"] = lesson.runsMade;
  return dump.dump() + "\n";
}

KeptLesson ParseLesson(std::span<const std::uint8_t> bytes) {
  // Strict: the whole input is the document, nothing may follow it. The
  // parser takes a NUL byte for the end of its input, so one is refused here.
  const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (nul != bytes.end()) {
    throw StateFormatError("не JSON (нулевой байт " + std::to_string(nul - bytes.begin()) + ")");
  }
  Shape shape;
  // The tree below is built only from bytes Shape has accepted, so its size and depth are already
  // bounded and no repeated key can vanish in it.
  if (!json::sax_parse(bytes.begin(), bytes.end(), &shape)) {
    if (shape.refusal.starts_with("не JSON")) throw StateFormatError(shape.refusal);
    NotAState(shape.refusal);
  }
  const json dump = json::parse(bytes.begin(), bytes.end());
  const json& format = Member(dump, "format");
  // Member gives null for a root that is no object, so taking format before this test does no
  // harm; WholeNumber then yields nothing, which differs from kStateFormat.
  if (!dump.is_object() || WholeNumber(format) != std::optional<std::int64_t>(kStateFormat)) {
    NotAState("нет поля format со значением " + std::to_string(kStateFormat));
  }
  LessonState state;
  // Read before the names and runs, because its OutputCount fixes how many names there must be and
  // which output numbers a run may mention.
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
    if (!IsTemplateCaption(state.names.back())) {
      NotAState("names — название пустое или длиннее " + std::to_string(kMaxTemplateNameLength) +
                " знаков");
    }
  }
  // The tenth output's file follows its name, as the lesson takes it up.
  if (state.names.size() == kMaxOutputs &&
      CheckNewTemplateName(state.names.back()) != TemplateNameCheck::Accepted) {
    NotAState("names — десятое название не годится как имя файла эталона");
  }
  const json& seed = Member(dump, "seed");
  // Member returns null both for "seed": null and for no seed at all. Only the first is allowed,
  // so the failing branch asks contains() as well.
  if (const auto number = SeedNumber(seed)) {
    state.seed = *number;
  } else if (!seed.is_null() || !dump.contains("seed")) {
    NotAState("seed — не целое число от 0 до 18446744073709551615 и не null");
  }
  KeptLesson lesson{std::move(state), {}, 0};
  if (dump.contains("runs")) {
    const json& runs = dump["runs"];
    if (!runs.is_array()) NotAState("runs — не массив");
    const int outputs = lesson.state.afterTraining.OutputCount;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      lesson.runs.push_back(RunOf(runs[i], outputs,
                                  lesson.runs.empty() ? 0 : lesson.runs.back().number,
                                  "runs: прогон " + std::to_string(i + 1) + ": "));
    }
  }
  const int last = lesson.runs.empty() ? 0 : lesson.runs.back().number;
  // Without the member, the last run's number serves: after runs 4 and 5 it is 5. A written value
  // may be higher, but 4 would be refused, as a run numbered 5 already exists.
  lesson.runsMade = dump.contains("runsMade") ? CountOf(dump, "runsMade", "") : last;
  if (lesson.runsMade < last) NotAState("runsMade — меньше номера последнего прогона");
  OnlyKnownMembers(
      dump, {"format", "seed", "names", "afterStartUp", "afterTraining", "runs", "runsMade"}, "");
  return lesson;
}

// The record of runs is checked before it is dropped, so a bad run makes the state unreadable here
// too.
LessonState ParseState(std::span<const std::uint8_t> bytes) { return ParseLesson(bytes).state; }

KeptLesson ReadLessonFile(const std::string& fileName) {
  // Outside the try, so errors of reading the file itself pass through unchanged; only a format
  // error is rewrapped with the full path.
  const auto bytes = ReadRegularFile(fileName, kMaxStateFileSize, "слишком большой файл состояния");
  try {
    return ParseLesson(bytes);
  } catch (const StateFormatError& error) {
    throw TemplateFileError(FileAction::Read, FullPathOf(fileName), error.what());
  }
}

LessonState ReadStateFile(const std::string& fileName) { return ReadLessonFile(fileName).state; }

void WriteStateFile(const LessonState& state, const std::string& fileName) {
  // The text is complete before the file is touched, so an exception while building it leaves the
  // file alone. It needs a named variable, as the span only points into it.
  const std::string text = StateText(state);
  WriteFileAtomically(fileName,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void WriteLessonFile(const KeptLesson& lesson, const std::string& fileName) {
  const std::string text = LessonText(lesson);
  WriteFileAtomically(fileName,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace ocr
