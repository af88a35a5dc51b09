/*
 * Runs a glyph-recognising perceptron from the command line: one training run over template
 * pictures, or a saved state in its place, then a grade for the given drawings, printed as text or
 * JSON. ParseArguments turns the words of the command line into Options, and Run takes one Session
 * through StartUp and TrainingRun, or through LoadState, then DumpState if asked, Grade and a
 * printer. The order matters, because each step reads what the earlier ones left in the Session. A
 * file that cannot be used becomes a line on the error stream and a FileFailure in the results,
 * while a bad command line leaves ParseArguments as std::invalid_argument.
 */
#include "tools/companion.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>

#include "engine/float_text.h"
#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "templates/bmp_file.h"
#include "templates/file_io.h"
#include "templates/template_files.h"

namespace ocr::companion {
namespace {

using nlohmann::json;

// Opens each error line, and also stands as argv[0] for getopt_long, which skips that place.
constexpr const char* kProgram = "glyph-perceptron-cli";
// Far larger than any state the companion writes (about 200 KB).
constexpr off_t kMaxStateFileSize = 16 * 1024 * 1024;

// ---- Text for JSON ----------------------------------------------------------------

// The length of the valid UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  // Plain char may be signed, and a byte such as 0xE2 would then compare as negative, so each byte
  // is widened from unsigned char. The caller must pass an i below text.size().
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 80 to F0 8F would spell code points below U+10000, which fit in three bytes: F0 8F BF BF
    // would be U+FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    // Continuation bytes standing alone (80 to BF), C0 and C1, which could only begin overlong
    // forms, and F5 and above.
    return 0;
  }
  // The length is tested first, so a sequence cut off by the end of the text is refused before
  // byte(i + 1) is read. Only the second byte has a range that depends on the lead; the later ones
  // are all 80 to BF. E2 82 AC passes with length 3, E2 82 alone gives 0.
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// Valid UTF-8 always: a byte that is no part of a valid sequence (a file
// name in another encoding) is written as the four characters \xHH.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, i);
    if (length == 0) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      // Byte 0xE9 on its own gives b >> 4 = 14 and b & 0xF = 9, so the text gets \xE9. Only this
      // one byte is passed over, and decoding starts again at the next.
      const auto b = static_cast<unsigned char>(text[i]);
      out.append("\\x").push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

// Names and paths go through here or ValidUtf8 before they enter a JSON value, because
// json::dump() throws on a string that is not UTF-8.
json ValidUtf8Array(const std::vector<std::string>& texts) {
  json array = json::array();
  for (const auto& text : texts) array.push_back(ValidUtf8(text));
  return array;
}

// ---- The perceptron's state as JSON -------------------------------------------------

json StateJson(const Perceptron& p) {
  json weights = json::array();
  // Rows for all kMaxOutputs outputs are written, not just the active ones, since StateOf demands
  // exactly that many. Outputs count from 1 and the JSON array from 0, so output 1 is weights[0].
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

// Throws in every case. LoadState catches it and makes the text the reason of a file error.
[[noreturn]] void NotAState(const std::string& what) {
  throw std::invalid_argument("не состояние персептрона: " + what);
}

// Fills storage from an array of exactly its size of finite numbers.
void ReadNumbers(const json& array, std::span<double> storage, const char* name) {
  // The storage sets the size wanted, so a state from a network of another shape is refused. A
  // missing key arrives here as null and fails as no array.
  if (!array.is_array() || array.size() != storage.size()) {
    NotAState(std::string(name) + " — не массив из " + std::to_string(storage.size()) + " чисел");
  }
  for (std::size_t i = 0; i < storage.size(); ++i) {
    // The type is tested before get<double>(), which throws on a non-number. JSON has no NaN or
    // infinity, and the library writes them as null, which is refused here too. A throw midway
    // leaves storage partly filled, which does no harm while the caller drops the whole
    // Perceptron.
    if (!array[i].is_number() || !std::isfinite(array[i].get<double>())) {
      NotAState(std::string(name) + " — не все элементы конечные числа");
    }
    storage[i] = array[i].get<double>();
  }
}

// Reads a whole number from least to most, both included; 3.0 is refused because JSON's parser
// makes it a floating-point number. The comparison is done in 64 bits, so a value too large for
// int32_t is rejected instead of being cut down to one that fits.
std::int32_t ReadCount(const json& state, const char* name, std::int32_t least, std::int32_t most) {
  const auto it = state.find(name);
  if (it == state.end() || !it->is_number_integer() || it->get<std::int64_t>() < least ||
      it->get<std::int64_t>() > most) {
    NotAState(std::string(name) + " — нет целого числа от " + std::to_string(least) + " до " +
              std::to_string(most));
  }
  return static_cast<std::int32_t>(it->get<std::int64_t>());
}

// Throws std::invalid_argument naming what is wrong.
Perceptron StateOf(const json& state) {
  // Checked before anything else, since find and value need an object. A file without
  // afterTraining passes null and stops here.
  if (!state.is_object()) NotAState("состояние — не объект");
  Perceptron p;
  p.OutputCount = ReadCount(state, "outputCount", kBuiltInTemplateCount, kMaxOutputs);
  p.IterationCount = ReadCount(state, "iterationCount", 1, INT32_MAX);
  p.PassCount = ReadCount(state, "passCount", 1, INT32_MAX);
  const auto rate = state.find("learningRate");
  if (rate == state.end() || !rate->is_number()) NotAState("learningRate — не число");
  p.LearningRate = rate->get<double>();
  // The rate and the pass count must match the same preset: 0.2 with 6 passes is refused although
  // both numbers occur in the list. Exact comparison of the rate works because the JSON writer
  // prints doubles so that they read back as the same value.
  bool preset = false;
  for (const auto& known : kLearningPresets) {
    preset = preset || (known.rate == p.LearningRate && known.passes == p.PassCount);
  }
  if (!preset) NotAState("скорость и число проходов не из списка (0.2 и 3 или 0.7 и 6)");
  ReadNumbers(state.value("biases", json()), p.Biases.Storage(), "biases");
  const json& weights = state.value("weights", json());
  if (!weights.is_array() || weights.size() != kMaxOutputs) {
    NotAState("weights — не массив из " + std::to_string(kMaxOutputs) + " строк");
  }
  // The reverse of StateJson's shift: array row k - 1 fills the weights of output k.
  for (int k = 1; k <= kMaxOutputs; ++k) {
    ReadNumbers(weights[static_cast<std::size_t>(k - 1)], p.Weights[k].Storage(), "weights");
  }
  return p;
}

// ---- One run, step by step ---------------------------------------------------------

struct FileFailure {
  std::string path;
  std::string reason;
};

// If failure is set, the recognition keeps its defaults and winnerName and lines stay empty, so
// the printers look at failure first. winnerName is set only when the recognition has a winner.
struct DrawingResult {
  std::string file;
  std::optional<FileFailure> failure;
  Recognition recognition;
  std::optional<std::string> winnerName;
  std::vector<std::string> lines;  // the two result lines, or the error text
};

// What the steps hand on to each other.
struct Session {
  // Kept with the results so that a run seeded from the clock can be repeated: the JSON output and
  // the dump both name the seed used.
  std::optional<std::uint64_t> seed;  // none for a loaded state that names none
  Perceptron afterStartUp;
  Perceptron state;
  std::vector<std::string> names;
  bool trained = false;  // a template was trained, so the bias grid shows biases
  std::optional<FileFailure> trainingFailure;
  std::vector<DrawingResult> drawings;
  int status = kExitOk;
};

// Writes a file error to the error stream and hands it back as a record for the results, so both
// tell the same path and reason. It keeps a reference, so the stream must outlive it.
class Reporter {
 public:
  explicit Reporter(std::ostream& err) : err_(err) {}
  FileFailure operator()(const TemplateFileError& error) {
    err_ << kProgram << ": " << error.FullPath() << ": " << error.Reason() << '\n';
    return FileFailure{error.FullPath(), error.Reason()};
  }

 private:
  std::ostream& err_;
};

// Start-up, then the user's choices in the order a user makes them: the rate
// from the list, then a new template.
Session StartUp(const Options& options) {
  Session session;
  session.seed = options.seed.value_or(WeightRandom::ClockSeed());
  // One generator serves all the steps below, so their order decides which random numbers each
  // receives. Moving a call would change the weights that a given seed produces.
  WeightRandom random(*session.seed);
  Perceptron& p = session.state;
  InitPerceptron(p, random);
  // Position 0 needs no call, as InitPerceptron's own settings are kept for it.
  if (options.presetPosition != 0) SelectLearningPreset(p, options.presetPosition, random);
  session.names.assign(kBuiltInTemplateNames.begin(), kBuiltInTemplateNames.end());
  if (options.userTemplate) {
    // The tenth output must be active, and its name in the list, before training restarts.
    // LoadState and Grade count on one name per active output.
    p.OutputCount = kMaxOutputs;
    session.names.push_back(*options.userTemplate);
    RestartTraining(p, random);
  }
  // A copy, taken before training changes the state, so the dump can show both.
  session.afterStartUp = p;
  return session;
}

// The window's training run; it ends at a template that cannot be read.
void TrainingRun(Session& session, const Options& options, Reporter& report) {
  const std::filesystem::path dir(options.directory);
  const std::string userName = options.userTemplate.value_or("");
  Trainer trainer(session.state);
  for (const int index :
       TrainingRunOrder(session.state.PassCount, options.userTemplate.has_value())) {
    GlyphRaster raster;
    try {
      // The picture is loaded before the trainer sees it, so a failure leaves the training done so
      // far as it was. The run then stops with trainingFailure set, and Run grades nothing. The
      // trained flag stays true if an earlier template went through, and the biases are then still
      // printed.
      raster = LoadPictureFile((dir / TemplateFileName(index, userName)).string());
    } catch (const TemplateFileError& error) {
      session.trainingFailure = report(error);
      return;
    }
    trainer.Training(raster, index);
    session.trained = true;
  }
}

// A state that --dump-state wrote, in place of start-up and training run.
Session LoadState(const std::string& file, Reporter& report) {
  Session session;
  try {
    const auto bytes = ReadRegularFile(file, kMaxStateFileSize, "слишком большой файл состояния");
    std::string why;
    try {
      const json dump = json::parse(bytes.begin(), bytes.end());
      // The object test must come first, since value() throws on any other kind of JSON. A missing
      // format reads as null, which equals no number.
      if (!dump.is_object() || dump.value("format", json()) != kJsonFormat) {
        NotAState("нет поля format со значением " + std::to_string(kJsonFormat));
      }
      session.state = StateOf(dump.value("afterTraining", json()));
      // The loaded state counts as the start as well, so a dump made after loading holds the same
      // network under both keys.
      session.afterStartUp = session.state;
      const json& names = dump.value("names", json());
      // Grade indexes the names by the winning output, so a list shorter than OutputCount would be
      // read past its end.
      if (!names.is_array() ||
          names.size() != static_cast<std::size_t>(session.state.OutputCount)) {
        NotAState("names — не по названию на каждый выход");
      }
      for (const auto& name : names) {
        if (!name.is_string()) NotAState("names — не строки");
        session.names.push_back(name.get<std::string>());
      }
      // The seed is optional: null, as DumpState writes for a session without one, or anything but
      // an unsigned integer leaves it unset.
      const auto seed = dump.find("seed");
      if (seed != dump.end() && seed->is_number_unsigned())
        session.seed = seed->get<std::uint64_t>();
    } catch (const json::exception& error) {
      why = std::string("не JSON (") + error.what() + ")";
    } catch (const std::invalid_argument& error) {
      why = error.what();
    }
    // Bad content is thrown on as a file error, so it meets an unreadable file in the outer catch
    // and both are reported once, in the same way. trained is still false then, so no biases are
    // shown.
    if (!why.empty()) throw TemplateFileError(FileAction::Read, FullPathOf(file), why);
  } catch (const TemplateFileError& error) {
    session.trainingFailure = report(error);
    return session;
  }
  session.trained = true;
  return session;
}

// The session is not const because a failed write sets its status. The run goes on after that, and
// the drawings are still graded.
void DumpState(Session& session, const std::string& file, Reporter& report) {
  json dump{{"format", kJsonFormat},
            {"seed", session.seed ? json(*session.seed) : json(nullptr)},
            {"names", ValidUtf8Array(session.names)},
            {"afterStartUp", StateJson(session.afterStartUp)},
            {"afterTraining", StateJson(session.state)}};
  // Must stay a named variable: the span passed to WriteFileAtomically only points into it.
  const std::string text = dump.dump() + "\n";
  try {
    WriteFileAtomically(file,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } catch (const TemplateFileError& error) {
    report(error);
    session.status = kExitFileFailed;
  }
}

// Needs a trained or loaded state, which Run sees to. A drawing that cannot be read still gets an
// entry, so the results keep the order and number of the command line, and the rest are graded.
// Success never sets the status back, so one failure is enough for kExitFileFailed.
void Grade(Session& session, const std::vector<std::string>& drawings, Reporter& report) {
  for (const auto& file : drawings) {
    DrawingResult result{file, std::nullopt, {}, std::nullopt, {}};
    try {
      result.recognition = Recognize(session.state, LoadPictureFile(file));
      if (result.recognition.winner) {
        // Winners count from 1 and names from 0: winner 3 is names[2].
        result.winnerName = session.names[static_cast<std::size_t>(*result.recognition.winner - 1)];
        const auto lines = ResultLines(*result.winnerName, session.state.IterationCount);
        result.lines.assign(lines.begin(), lines.end());
      } else {
        result.lines.emplace_back(kRecognitionErrorText);
      }
    } catch (const TemplateFileError& error) {
      result.failure = report(error);
      session.status = kExitFileFailed;
    }
    session.drawings.push_back(std::move(result));
  }
}

// ---- Output ------------------------------------------------------------------------

std::vector<std::string> BiasHeaders() {
  std::vector<std::string> headers;
  for (int k = 1; k <= kMaxOutputs; ++k) {
    // Gives W1,0 for the first output, W2,0 for the second and so on.
    headers.push_back(std::string(1, 'W').append(std::to_string(k)).append(",0"));
  }
  return headers;
}

// Row 1 of the bias grid: the biases of the active outputs once trained.
std::vector<std::string> BiasTexts(const Session& session) {
  std::vector<std::string> texts;
  for (int k = 1; k <= kMaxOutputs; ++k) {
    // Cells without a bias are empty texts, not left out, so the row always has as many cells as
    // BiasHeaders.
    texts.push_back(session.trained && k <= session.state.OutputCount
                        ? FloatText(session.state.Biases[k])
                        : "");
  }
  return texts;
}

// Becomes null when nothing failed, so the key is present in either case.
json FailureJson(const std::optional<FileFailure>& failure) {
  if (!failure) return nullptr;
  return json{{"path", ValidUtf8(failure->path)}, {"reason", ValidUtf8(failure->reason)}};
}

void PrintJson(const Session& session, std::ostream& out) {
  const Perceptron& p = session.state;
  std::vector<double> biases;
  // Only the active outputs get a number here, while biasTexts has a cell for each of the
  // kMaxOutputs columns, so the two arrays may differ in length.
  for (int k = 1; k <= p.OutputCount; ++k) biases.push_back(p.Biases[k]);
  json drawings = json::array();
  for (const auto& r : session.drawings) {
    json drawing{{"file", ValidUtf8(r.file)}, {"error", FailureJson(r.failure)}};
    // A drawing that failed carries only file and error; a reader of the JSON must test error
    // before it looks for the other keys.
    if (!r.failure) {
      std::vector<double> netInputs, outputs;
      for (int k = 1; k <= r.recognition.OutputCount; ++k) {
        netInputs.push_back(r.recognition.DrawnNetInput[k]);
        outputs.push_back(r.recognition.DrawnOutput[k]);
      }
      drawing["netInputs"] = netInputs;
      drawing["outputs"] = outputs;
      drawing["outputTexts"] = r.recognition.OutputTexts();
      drawing["winnerIndex"] = r.recognition.winner ? json(*r.recognition.winner) : json(nullptr);
      drawing["winner"] = r.winnerName ? json(ValidUtf8(*r.winnerName)) : json(nullptr);
      drawing["lines"] = ValidUtf8Array(r.lines);
    }
    drawings.push_back(std::move(drawing));
  }
  const json result{{"format", kJsonFormat},
                    {"seed", session.seed ? json(*session.seed) : json(nullptr)},
                    {"learningRate", p.LearningRate},
                    {"passCount", p.PassCount},
                    {"outputCount", p.OutputCount},
                    {"iterationCount", p.IterationCount},
                    {"names", ValidUtf8Array(session.names)},
                    {"biasHeaders", BiasHeaders()},
                    {"biases", session.trained ? json(biases) : json::array()},
                    {"biasTexts", BiasTexts(session)},
                    {"trainingError", FailureJson(session.trainingFailure)},
                    {"drawings", std::move(drawings)}};
  out << result.dump() << '\n';
}

// Puts the tab before each cell but the first, so the line has no trailing tab and an empty list
// gives an empty line.
std::string Tabbed(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line;
}

// The two bias rows come first, even when training failed and no drawing follows. Text is written
// as it is, without the UTF-8 repair the JSON needs.
void PrintText(const Session& session, std::ostream& out) {
  out << "Весовые коэффициенты персептрона:\n"
      << Tabbed(BiasHeaders()) << '\n'
      << Tabbed(BiasTexts(session)) << '\n';
  for (const auto& r : session.drawings) {
    out << '\n' << r.file << '\n';
    if (r.failure) {
      out << "не прочитан: " << r.failure->reason << '\n';
      continue;
    }
    out << "Выход персептрона:\n"
        << Tabbed(session.names) << '\n'
        << Tabbed(r.recognition.OutputTexts()) << '\n';
    for (const auto& line : r.lines) {
      // Changed in a copy, since the session is const here and its lines keep the carriage return
      // for the JSON.
      std::string shown = line;
      for (auto& c : shown) {
        if (c == '\r') c = '\n';  // the message box's line break
      }
      out << shown << '\n';
    }
  }
}

// ---- The command line ----------------------------------------------------------------

std::uint64_t ParseSeed(const char* text) {
  const std::string_view digits(text);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Digits only: from_chars takes no sign and no space, but say so plainly.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw std::invalid_argument("--seed: нужно целое число от 0 до 18446744073709551615, а не «" +
                                std::string(digits) + "»");
  }
  return value;
}

// Starts at 256, above every character code, so a long option cannot be mistaken for a short one
// such as 'h'. ParseArguments relies on this when it tests optopt >= kSeed.
enum OptionCode : int {
  kSeed = 256,
  kRate,
  kDir,
  kUserTemplate,
  kDumpState,
  kLoadState,
  kJson,
  kVersion,
};

// With a null flag pointer getopt_long returns the last field as its result. The row of nulls ends
// the table and must stay last.
constexpr option kLongOptions[] = {
    {"seed", required_argument, nullptr, kSeed},
    {"rate", required_argument, nullptr, kRate},
    {"dir", required_argument, nullptr, kDir},
    {"user-template", required_argument, nullptr, kUserTemplate},
    {"dump-state", required_argument, nullptr, kDumpState},
    {"load-state", required_argument, nullptr, kLoadState},
    {"json", no_argument, nullptr, kJson},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Turns a code back into what the user typed, for messages: kSeed gives --seed. A code outside the
// table is shown as a short option.
std::string LongNameOf(int code) {
  for (const auto& o : kLongOptions) {
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  }
  return std::string("-") + static_cast<char>(code);
}

}  // namespace

// Written by hand, so a change to kLongOptions, the presets or the exit codes needs the same
// change here.
std::string HelpText() {
  return R"(Использование: glyph-perceptron-cli [ПАРАМЕТРЫ] [РИСУНОК.bmp ...]

Запускает персептрон так же, как программа glyph-perceptron, выполняет одно
обучение по эталонам из папки точно так же, как кнопка «Обучение» в окне,
выводит весовые коэффициенты так, как их показывает таблица коэффициентов, и
распознаёт каждый данный рисунок, выводя выходы персептрона и две строки
результата так, как их показывает окно.

Параметры:
  --seed=N           начальное значение для случайных весов: с ним обучение
                     повторяется бит в бит (без него — от часов, как в
                     программе; использованное значение выводит --json)
  --rate=0.2|0.7     скорость обучения, как в списке окна: 0.2 и 3 прохода
                     (по умолчанию) или 0.7 и 6 проходов
  --dir=ПАПКА        папка с эталонами (по умолчанию текущая)
  --user-template=ИМЯ
                     обучить и десятому эталону, ИМЯ.bmp из папки эталонов,
                     как после «Ввод нового эталона»
  --dump-state=ФАЙЛ  записать состояние персептрона (веса, смещения, счётчик
                     итераций, скорость, число проходов, число выходов,
                     названия эталонов) в JSON: после запуска и после обучения
  --load-state=ФАЙЛ  начать с состояния, записанного --dump-state (после
                     обучения), без обучения; не сочетается с --seed, --rate,
                     --dir и --user-template
  --json             вывести всё одним объектом JSON
  -h, --help         показать эту справку и выйти
  --version          показать версию и выйти

Значение параметра можно дать и через пробел: --seed 7.

Числа в тексте выводятся с десятичным разделителем региональных настроек, в
JSON — числами JSON. Файл, который не удалось прочитать, называется в потоке
ошибок с полным путём и причиной; остальные рисунки всё равно распознаются.

Коды завершения:
  0  всё прочитано и записано
  1  какой-то рисунок не прочитан или состояние не записано
  2  неверная командная строка
  3  обучение не завершено (эталон не прочитан) или состояние для --load-state
     отвергнуто: ни один рисунок не оценён
)";
}

// GLYPH_VERSION must be a macro for a string literal, as it is joined to its neighbours at compile
// time.
std::string VersionText() { return "glyph-perceptron-cli " GLYPH_VERSION "\n"; }

Options ParseArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> storage;
  storage.reserve(arguments.size() + 1);
  storage.emplace_back(kProgram);
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  // getopt_long wants writable char pointers ending in null, so argv points into the strings of
  // storage. Storage must not grow or change from here on, or those pointers would dangle.
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  Options options;
  // Needed because --rate=0.2 sets position 0, which looks the same as no --rate at all, and
  // --load-state must refuse both rates.
  bool rateGiven = false;
  opterr = 0;  // the messages go into the exception, worded as getopt's
  optind = 0;  // start afresh: the parser keeps its place between calls
  for (;;) {
    // The leading colon makes a missing argument return ':' instead of '?', so the two errors can
    // be told apart.
    const int code = ::getopt_long(argc, argv.data(), ":h", kLongOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case kSeed:
        options.seed = ParseSeed(optarg);
        break;
      case kRate:
        if (std::string_view(optarg) == "0.2") {
          options.presetPosition = 0;
        } else if (std::string_view(optarg) == "0.7") {
          options.presetPosition = 1;
        } else {
          throw std::invalid_argument("--rate: нужно 0.2 или 0.7, а не «" + std::string(optarg) +
                                      "»");
        }
        rateGiven = true;
        break;
      case kDir:
        options.directory = optarg;
        break;
      case kUserTemplate:
        options.userTemplate = optarg;
        // Checked while parsing, so an unfit name is refused before any template is opened.
        if (CheckNewTemplateName(*options.userTemplate) != TemplateNameCheck::Accepted) {
          throw std::invalid_argument("--user-template: «" + *options.userTemplate +
                                      "» не годится в названия нового эталона");
        }
        break;
      case kDumpState:
        options.dumpState = optarg;
        break;
      case kLoadState:
        options.loadState = optarg;
        break;
      case kJson:
        options.json = true;
        break;
      case 'h':
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case ':':
        throw std::invalid_argument("option '" + LongNameOf(optopt) + "' requires an argument");
      default:  // '?'
        // A known long option that was given a value it does not take, such as --json=1.
        if (optopt >= kSeed) {
          throw std::invalid_argument("option '" + LongNameOf(optopt) +
                                      "' doesn't allow an argument");
        }
        if (optopt != 0) {
          throw std::invalid_argument(std::string("invalid option -- '") +
                                      static_cast<char>(optopt) + "'");
        }
        // An unknown long option leaves optopt at 0, so its text is taken from storage; optind has
        // already moved past it.
        throw std::invalid_argument("unrecognized option '" +
                                    storage[static_cast<std::size_t>(optind - 1)] + "'");
    }
  }
  // By default getopt_long moves the plain words behind the options, so drawings may stand
  // anywhere on the line and keep their order.
  for (int i = optind; i < argc; ++i) options.drawings.push_back(argv[static_cast<std::size_t>(i)]);
  if (options.loadState &&
      (options.seed || rateGiven || options.userTemplate || options.directory != ".")) {
    throw std::invalid_argument(
        "--load-state не сочетается с --seed, --rate, --dir и --user-template");
  }
  return options;
}

int Run(const Options& options, std::ostream& out, std::ostream& err) {
  // Help comes before version if both are given, and either returns before any file is touched.
  if (options.help) {
    out << HelpText();
    return kExitOk;
  }
  if (options.version) {
    out << VersionText();
    return kExitOk;
  }
  Reporter report(err);
  Session session;
  if (options.loadState) {
    session = LoadState(*options.loadState, report);
  } else {
    session = StartUp(options);
    TrainingRun(session, options, report);
  }
  // After a training run that broke off, the state reached so far is still written. After a
  // refused load there is no state worth keeping, and writing one could replace a good file.
  if (options.dumpState && !(options.loadState && session.trainingFailure)) {
    DumpState(session, *options.dumpState, report);
  }
  if (session.trainingFailure) {
    // An untrained network would grade by chance: no grade at all instead.
    err << kProgram << ": "
        << (options.loadState ? "состояние не загружено" : "обучение не завершено")
        << ", рисунки не оценены\n";
    // Overwrites what DumpState may have set, so status 3 wins over 1 when both apply.
    session.status = kExitNotTrained;
  } else {
    Grade(session, options.drawings, report);
  }
  // Printed after failures as well: the JSON then gives the reason in trainingError and an empty
  // list of drawings.
  if (options.json) {
    PrintJson(session, out);
  } else {
    PrintText(session, out);
  }
  return session.status;
}

}  // namespace ocr::companion
