/*
 * Turns the command line into Options and writes the help, both from one table, so that an option,
 * its help and its rules change together. ParseArguments lets getopt_long walk the words, calls
 * the table entry's take function for each option found and sets its bit in Given; the words left
 * over become drawings. CheckCombination runs last, because its rules concern the whole command
 * line and not the order of the options. A refused option, value or combination leaves as
 * std::invalid_argument with a message in Russian. An option's index in the table is also its bit
 * in Given and, with kFirstCode added, its getopt code.
 */
#include "companion/options.h"

#include <getopt.h>

#include <algorithm>
#include <bitset>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/float_text.h"
#include "lesson/lesson_texts.h"
#include "lesson/valid_utf8.h"
#include "templates/file_io.h"
#include "templates/template_files.h"
#include "templates/user_folder.h"

namespace ocr::companion {
namespace {

constexpr const char* kProgram = "glyph-perceptron-cli";

// The whole of `text` as a number of type T, or none: no sign where T has
// none, no space, nothing after it.
template <typename T>
std::optional<T> Whole(std::string_view text) {
  T value{};
  // from_chars ignores the locale, so a fraction needs a point: "0,5" stops at the comma, end
  // falls short of the text's end and the result is none. A number too large for T sets error and
  // gives none as well.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value is read as unsigned 64-bit, so "-1" and 18446744073709551616 are both refused rather
// than wrapped round.
std::uint64_t ParseSeed(const char* text) {
  const auto value = Whole<std::uint64_t>(text);
  if (!value) {
    throw std::invalid_argument("--seed: нужно целое число от 0 до 18446744073709551615, а не «" +
                                std::string(text) + "»");
  }
  return *value;
}

// A number in [low, high] given as `name`'s value, or a message that says so.
double ParseShare(const char* name, const char* text, double low, double high) {
  const auto value = Whole<double>(text);
  // The range test is written as a negated "inside" because from_chars also reads "nan": each
  // comparison with it is false, so it is refused here, while "value < low || value > high" would
  // let it through.
  if (!value || !(*value >= low && *value <= high)) {
    throw std::invalid_argument(std::string(name) + ": нужно число от " + FloatText(low, ".") +
                                " до " + FloatText(high, ".") + " (с точкой), а не «" +
                                std::string(text) + "»");
  }
  return *value;
}

// Both bounds are allowed values. The caller passes the option's name with its dashes, since it
// opens the message.
int ParseCount(const char* name, const char* text, int low, int high) {
  const auto value = Whole<int>(text);
  if (!value || *value < low || *value > high) {
    throw std::invalid_argument(std::string(name) + ": нужно целое число от " +
                                std::to_string(low) + " до " + std::to_string(high) + ", а не «" +
                                std::string(text) + "»");
  }
  return *value;
}

// Returns the position in kLearningRateTexts, not the rate itself. The texts are compared whole,
// so "0.20" does not match "0.2".
int ParseRate(const char* text) {
  const auto* found = std::find(std::begin(kLearningRateTexts), std::end(kLearningRateTexts),
                                std::string_view(text));
  if (found == std::end(kLearningRateTexts)) {
    throw std::invalid_argument("--rate: нужно " + std::string(kLearningRateTexts[0]) + " или " +
                                std::string(kLearningRateTexts[1]) + ", а не «" +
                                std::string(text) + "»");
  }
  return static_cast<int>(found - std::begin(kLearningRateTexts));
}

std::string UserTemplate(const char* text) {
  if (CheckNewTemplateName(text) != TemplateNameCheck::Accepted) {
    throw std::invalid_argument("--user-template: «" + std::string(text) +
                                "» не годится в названия нового эталона");
  }
  return text;
}

// What goes with what: the groups an option belongs to.
enum Rule : unsigned {
  // Each rule is one bit, so an entry can carry several joined with |, and a test with & finds it
  // in any of them. This bit only supplies names for a message; whether the run learns from
  // examples is asked of Options.
  kStartsExamples = 1u << 0,    // learning from examples begins with it
  kOnlyWithExamples = 1u << 1,  // means nothing without learning from examples
  kNotWithExamples = 1u << 2,   // grading, which learning from examples is not
  kNotWithLoad = 1u << 3,       // training choices a loaded state already made
  kLoadOnlyForNoise = 1u << 4,  // with a loaded state, for the noise test alone
};

Preparation ParsePreparation(std::string_view text) {
  if (const auto preparation = PreparationOfKey(text)) return *preparation;
  throw std::invalid_argument("--input: нужно first, none, frame или mass, а не «" +
                              PrintableText(text) + "»");
}

NoiseLevels ParseNoiseLevels(std::string_view text) {
  if (text == "coarse") return kCoarseNoiseLevels;
  if (text == "fine") return kFineNoiseLevels;
  throw std::invalid_argument("--noise-levels: нужно coarse или fine, а не «" +
                              PrintableText(text) + "»");
}

// Every option: its name and value, what it sets, its help and its rules.
struct OptionSpec {
  const char* name;   // without "--"
  const char* value;  // the help's name of its value; none for a flag
  // A plain function pointer, so the lambdas in the table must capture nothing. argument is null
  // for a flag; an entry with a value gets the text getopt_long found.
  void (*take)(Options& options, const char* argument);
  // A function and not a text, because some helps are put together from the settings' defaults
  // when the help is printed.
  std::string (*help)();
  unsigned rules = 0;
  // Naming the other option in one of the two entries is enough: CheckCombination looks at the
  // options given, whatever their order. The name is written without dashes and must be in the
  // table, or IndexOf throws.
  const char* notWith = nullptr;  // an option it does not go with
};

std::string RateHelp() {
  return "скорость обучения, как в списке окна (по умолчанию первая): " + PresetPairsText();
}
std::string NoiseHelp() {
  return "проверка шумом: " + NoiseTestText() +
         ", и сколько из них сеть ещё узнаёт; копии задаёт --seed (с --load-state тоже), сеть не "
         "меняется";
}
std::string ShareHelp() {
  return "или доля P (от 0 до 1) примеров каждого символа, отложенная для проверки (по умолчанию " +
         FloatText(CourseSettings{}.testShare, ".") + ", без --test-on)";
}
std::string PassesHelp() {
  return "проходов по примерам, не больше (по умолчанию " +
         std::to_string(CourseSettings{}.passes) +
         "); обучение кончается раньше, когда все примеры верны";
}
std::string CopiesHelp() {
  return "добавить к примерам по N зашумлённых копий каждого эталона, как в проверке шумом (по "
         "умолчанию " +
         std::to_string(CourseSettings{}.copies) + " с --train-on)";
}
std::string FlipHelp() {
  // The setting is in percent while the option takes a share: 20 percent is shown as 0.2.
  return "доля заменённых пикселей в этих копиях, от 0 до 0.5 (по умолчанию " +
         FloatText(CourseSettings{}.flippedPercent / 100.0, ".") + ")";
}

// The options in the order the help lists them; "help" is also -h.
const OptionSpec kOptions[] = {
    {"seed", "N", [](Options& o, const char* a) { o.seed = ParseSeed(a); },
     [] {
       return std::string(
           "начальное значение для случайных весов: с ним обучение повторяется бит "
           "в бит (без него — от часов, как в программе; использованное значение "
           "выводит --json)");
     },
     kLoadOnlyForNoise},
    {"rate", "0.2|0.7", [](Options& o, const char* a) { o.presetPosition = ParseRate(a); },
     RateHelp, kNotWithLoad},
    {"dir", "ПАПКА", [](Options& o, const char* a) { o.directory = a; },
     [] {
       return std::string(
           "папка с эталонами (по умолчанию папка эталонов пользователя, если она "
           "есть, иначе установленные эталоны; какая взята, выводится в поток "
           "ошибок)");
     },
     kLoadOnlyForNoise},
    {"user-template", "ИМЯ", [](Options& o, const char* a) { o.userTemplate = UserTemplate(a); },
     [] {
       return std::string(
           "обучить и десятому эталону, ИМЯ.bmp из папки эталонов, как после «Ввод "
           "нового эталона»");
     },
     kNotWithLoad},
    {"dump-state", "ФАЙЛ", [](Options& o, const char* a) { o.dumpState = a; },
     [] {
       return std::string(
           "записать состояние персептрона (веса, смещения, счётчик итераций, "
           "скорость, число проходов, число выходов, названия эталонов) в JSON: "
           "после запуска и после обучения; не записывается, если обучение или "
           "загрузка не завершены");
     }},
    {"load-state", "ФАЙЛ", [](Options& o, const char* a) { o.loadState = a; },
     [] {
       return std::string(
           "начать с состояния, записанного --dump-state (после обучения), без "
           "обучения; не сочетается с --rate и --user-template, а с --seed и --dir "
           "— только для --noise");
     }},
    {"meant", "ИМЯ", [](Options& o, const char* a) { o.meant = a; },
     [] {
       return std::string(
           "все рисунки задуманы как эталон ИМЯ (без этого ключа задуманный символ "
           "берётся из названия папки рисунка: drawings/L/anna.bmp задуман как L; "
           "папка Plus или Ampersant значит + или &; регистр букв важен)");
     },
     kNotWithExamples},
    {"json", nullptr, [](Options& o, const char*) { o.json = true; },
     [] { return std::string("вывести всё одним объектом JSON"); }, 0, "csv"},
    {"csv", nullptr, [](Options& o, const char*) { o.csv = true; },
     [] {
       return std::string(
           "вывести оценки таблицей CSV для электронной таблицы: по строке на "
           "рисунок, затем таблицу ошибок");
     }},
    {"noise", nullptr, [](Options& o, const char*) { o.noise = true; }, NoiseHelp,
     kNotWithExamples},
    {"noise-levels", "coarse|fine",
     [](Options& o, const char* a) { o.noiseLevels = ParseNoiseLevels(a); },
     [] {
       return std::string(
           "уровни проверки шумом: coarse — от 0 до 50 % шагом 5 % (по умолчанию), fine — от 0 "
           "до 10 % шагом 1 %, чтобы увидеть, где копии начинают не узнаваться; только с --noise");
     },
     kNotWithExamples},
    {"train-on", "ПАПКА", [](Options& o, const char* a) { o.trainOn.emplace_back(a); },
     [] {
       return std::string(
           "обучить сеть на примерах (после обучения по эталонам или "
           "--load-state): рисунки в папках, названных по символам, как для "
           "оценки; ключ можно повторять");
     },
     kStartsExamples},
    {"test-on", "ПАПКА", [](Options& o, const char* a) { o.testOn.emplace_back(a); },
     [] { return std::string("примеры для проверки, на которых сеть не обучается"); },
     kOnlyWithExamples, "test-share"},
    {"test-share", "P",
     [](Options& o, const char* a) { o.testShare = ParseShare("--test-share", a, 0.0, 1.0); },
     ShareHelp, kOnlyWithExamples},
    {"passes", "N",
     [](Options& o, const char* a) { o.passes = ParseCount("--passes", a, 1, kMaxExamplePasses); },
     PassesHelp},
    {"noisy-copies", "N",
     [](Options& o, const char* a) {
       // 0 is accepted and is not the same as leaving the option out: main takes the course's
       // default number of copies only when no number was given and the run learns from examples.
       o.noisyCopies = ParseCount("--noisy-copies", a, 0, kMaxNoisyCopies);
     },
     CopiesHelp, kStartsExamples},
    {"flip-share", "P",
     [](Options& o, const char* a) { o.flipShare = ParseShare("--flip-share", a, 0.0, 0.5); },
     FlipHelp},
    {"input", "first|none|frame|mass",
     [](Options& o, const char* a) { o.input = ParsePreparation(a); },
     [] {
       return std::string(
           "как готовить рисунок для сети, при обучении и при распознавании: first — "
           "сдвинуть к первой закрашенной клетке, как в новом уроке (по умолчанию), none — как "
           "нарисован, frame — рамку рисунка в центр поля, mass — центр масс в центр поля; "
           "сеть из --load-state готовит рисунки так, как записано в ней");
     },
     kNotWithLoad},
    {"averaged", nullptr, [](Options& o, const char*) { o.averaged = true; },
     [] {
       return std::string(
           "распознавать средними весами обучения на примерах (усреднённый персептрон): "
           "среднее весов после каждого примера каждого прохода");
     },
     kOnlyWithExamples},
    {"compare", nullptr, [](Options& o, const char*) { o.compare = true; },
     [] {
       return std::string(
           "вместо одного обучения на примерах сравнить все способы подготовки рисунка со "
           "средними весами и без них: те же примеры, те же начальные веса (новые случайные по "
           "--seed) и те же проходы; таблица долей верных ответов и времени; сеть урока не "
           "меняется");
     },
     kOnlyWithExamples, "averaged"},
    {"fresh", nullptr, [](Options& o, const char*) { o.fresh = true; },
     [] { return std::string("обучать на примерах ") + kFreshWeightsText; }, kOnlyWithExamples},
    {"help", nullptr, [](Options& o, const char*) { o.help = true; },
     [] { return std::string("показать эту справку и выйти"); }},
    {"version", nullptr, [](Options& o, const char*) { o.version = true; },
     [] { return std::string("показать версию и выйти"); }},
};
// Sizes the Given bitset and bounds the getopt codes, so a new table entry needs no change
// elsewhere for either.
constexpr int kOptionCount = static_cast<int>(std::size(kOptions));
// getopt_long's code of option i: above every character.
constexpr int kFirstCode = 256;

int IndexOf(std::string_view name) {
  for (int i = 0; i < kOptionCount; ++i) {
    if (name == kOptions[i].name) return i;
  }
  // Reached only through a name misspelt in this code, not through the user's input, hence
  // logic_error and not the invalid_argument that main reports as a usage error.
  throw std::logic_error("no option --" + std::string(name));
}

// The table as getopt_long reads it.
const std::vector<option>& LongOptions() {
  static const std::vector<option> options = [] {
    std::vector<option> table;
    for (int i = 0; i < kOptionCount; ++i) {
      // With a null flag pointer getopt_long returns the last field, so the option found comes
      // back as kFirstCode + i: 256 for the first entry, 257 for the second. Starting above every
      // character keeps these codes apart from 'h', ':' and '?'.
      table.push_back({kOptions[i].name, kOptions[i].value ? required_argument : no_argument,
                       nullptr, kFirstCode + i});
    }
    // getopt_long has no length argument and stops at this all-zero entry.
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
  }();
  return options;
}

std::string LongNameOf(int code) {
  if (code >= kFirstCode && code < kFirstCode + kOptionCount) {
    return std::string("--") + kOptions[code - kFirstCode].name;
  }
  return std::string("-") + static_cast<char>(code);
}

// What getopt_long refused (':' a missing argument, '?' anything else),
// worded as getopt's own messages are in Russian.
[[noreturn]] void RefuseOption(int code, const std::string& word) {
  // Only long options take a value here, so optopt holds a table code and the message can name the
  // option in full even if the user shortened it.
  if (code == ':') {
    throw std::invalid_argument("ключ «" + LongNameOf(optopt) + "» требует аргумент");
  }
  // A table code with '?' means the option is known but was given a value it does not take, as in
  // --json=1.
  if (optopt >= kFirstCode) {
    throw std::invalid_argument("ключ «" + LongNameOf(optopt) +
                                "» должен использоваться без аргумента");
  }
  // A character here is an unknown short option, such as 'x' for -x.
  if (optopt != 0) {
    throw std::invalid_argument(std::string("неверный ключ — «") + static_cast<char>(optopt) + "»");
  }
  // optopt is 0 when a long name matched nothing, or was a shortening that fits several options,
  // as --no fits --noise and --noisy-copies. There is no code to name it by, so the message quotes
  // the word itself and lists the options.
  std::string known;
  for (const std::string& name : OptionNames()) known += (known.empty() ? "" : ", ") + name;
  throw std::invalid_argument("нераспознанный ключ «" + PrintableText(word) + "»; ключи: " + known);
}

using Given = std::bitset<kOptionCount>;

// The options of a rule, as a sentence names them: "--a, --b и --c".
std::string NamesOf(unsigned rule, const char* last = " и ") {
  std::vector<std::string> names;
  for (const auto& spec : kOptions) {
    if (spec.rules & rule) names.push_back(std::string("--") + spec.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Commas stand between the names except before the final one, which takes last:
    // kStartsExamples with " или " gives "--train-on или --noisy-copies". A single name stands
    // alone, because i == 0 is tested first.
    text += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
  }
  return text;
}

// Asks what was typed, not what the options hold, so an option given with its default value still
// counts.
bool AnyGiven(const Given& given, unsigned rule) {
  for (int i = 0; i < kOptionCount; ++i) {
    if (given[static_cast<std::size_t>(i)] && (kOptions[i].rules & rule)) return true;
  }
  return false;
}

// The rules of what goes with what, as the table gives them.
void CheckCombination(const Options& options, const Given& given) {
  const bool examples = options.LearnsFromExamples();
  // Learning from examples and grading are separate kinds of run, so drawings named on the command
  // line are refused along with the grading options.
  if (examples && (!options.drawings.empty() || AnyGiven(given, kNotWithExamples))) {
    throw std::invalid_argument("обучение на примерах не сочетается с рисунками для оценки, " +
                                NamesOf(kNotWithExamples) +
                                ": папку для проверки дают с --test-on");
  }
  if (!examples && AnyGiven(given, kOnlyWithExamples)) {
    throw std::invalid_argument(NamesOf(kOnlyWithExamples) +
                                " нужны только для обучения на примерах (" +
                                NamesOf(kStartsExamples, " или ") + ")");
  }
  // Looks at pairs from the side that carries notWith. --csv --json is refused through the entry
  // of json, although the entry of csv names nothing.
  for (int i = 0; i < kOptionCount; ++i) {
    if (kOptions[i].notWith == nullptr || !given[static_cast<std::size_t>(i)]) continue;
    if (given[static_cast<std::size_t>(IndexOf(kOptions[i].notWith))]) {
      throw std::invalid_argument(std::string("--") + kOptions[i].name + " не сочетается с --" +
                                  kOptions[i].notWith);
    }
  }
  // Learning from examples with --noise-levels was already refused above, so this concerns grading
  // runs only.
  if (given[static_cast<std::size_t>(IndexOf("noise-levels"))] && !options.noise) {
    throw std::invalid_argument("--noise-levels нужен только с --noise");
  }
  // A loaded state rules out the kNotWithLoad options altogether. --seed and --dir pass if
  // something still uses them: --load-state with --seed 7 alone is refused, but is accepted once
  // --noise is added or the run learns from examples.
  if (options.loadState && (AnyGiven(given, kNotWithLoad) ||
                            (AnyGiven(given, kLoadOnlyForNoise) && !options.noise && !examples))) {
    throw std::invalid_argument("--load-state не сочетается с " + NamesOf(kNotWithLoad) + ", а с " +
                                NamesOf(kLoadOnlyForNoise) + " — только для --noise");
  }
}

std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx and are not counted:
    // "ИМЯ" is 6 bytes but 3 characters. Counting bytes would put the Russian help's columns out
    // of line.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// `text`'s words from `column` on, going on at `indent` up to the help's
// width.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t column) {
  constexpr std::size_t kWidth = 79;
  std::string filled;
  std::istringstream words(text);
  std::string word;
  bool first = true;
  while (words >> word) {
    // The 1 is the space before the word. From column 70 a word of 8 characters ends at 79 and
    // stays, while one of 9 goes to the next line. The first word is never moved, so a word wider
    // than the line cannot cause an empty one.
    if (!first && column + 1 + CodePoints(word) > kWidth) {
      filled += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      filled += ' ';
      ++column;
    }
    filled += word;
    column += CodePoints(word);
    first = false;
  }
  return filled;
}

// The options' part of the help: a line an option, its help beside it or,
// for a long option, below it.
std::string OptionsHelp() {
  constexpr std::size_t kIndent = 21;
  std::string text;
  for (const auto& spec : kOptions) {
    std::string left =
        std::string(spec.name) == "help" ? "  -h, --help" : std::string("  --") + spec.name;
    if (spec.value != nullptr) left += std::string("=") + spec.value;
    // At least one space must separate the option from its help. "  --seed=N" is 10 characters and
    // gets 11 spaces; "  --user-template=ИМЯ" is 21, fills the column, and its help starts on the
    // next line.
    if (CodePoints(left) + 1 > kIndent) {
      text += left + "\n" + std::string(kIndent, ' ');
    } else {
      text += left + std::string(kIndent - CodePoints(left), ' ');
    }
    text += Wrapped(spec.help(), kIndent, kIndent) + "\n";
  }
  return text;
}

}  // namespace

std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const auto& spec : kOptions) names.push_back(std::string("--") + spec.name);
  return names;
}

std::string DefaultTemplateFolder(const char* xdgDataHome, const char* home,
                                  const std::string& installed) {
  try {
    const std::filesystem::path own = UserTemplateFolder(xdgDataHome, home);
    std::error_code error;
    // The user's folder wins by merely existing, even when it is empty. The error_code form does
    // not throw, so a folder that is missing or cannot be examined counts as absent and the
    // installed one is used.
    if (std::filesystem::is_directory(own, error)) return own.string();
  } catch (const TemplateFileError&) {
    // no home folder to go by: the installed templates
  }
  return installed;
}

std::string HelpText() {
  // Default-made settings supply the seed shown below, so the help follows a change of the
  // default.
  const CourseSettings course;
  // A raw string keeps its line breaks as typed, so these paragraphs are wrapped by hand; only the
  // parts that pass through Wrapped are filled to the width.
  return R"(Использование: glyph-perceptron-cli [ПАРАМЕТРЫ] [РИСУНОК ...]

Запускает персептрон так же, как программа glyph-perceptron, выполняет одно
обучение по эталонам из папки точно так же, как кнопка «Обучение» в окне,
выводит весовые коэффициенты так, как их показывает таблица коэффициентов, и
распознаёт каждый данный рисунок, выводя выходы персептрона и две строки
результата так, как их показывает окно. Рисунок — файл BMP, PNG, JPEG, GIF,
PBM, PGM или PPM; он читается так же, как его читает окно.

Параметры:
)" + OptionsHelp() +
         "\n" + R"(Значение параметра можно дать и через пробел: --seed 7.

)" +
         Wrapped(
             "Копии, отложенная доля и порядок примеров в проходах задаются --seed, а без "
             "него — начальным значением " +
                 std::to_string(course.seed) +
                 ", как в окне «Обучение на примерах»; там же те же значения по умолчанию.",
             0, 0) +
         R"(

Числа в тексте выводятся с десятичным разделителем региональных настроек, в
JSON — числами JSON. Для рисунков с задуманным символом выводится, распознан
ли он верно, доля верных по каждому символу и всего, и таблица ошибок
(задуман × распознан, со столбцом «нет»); рисунки без задуманного символа в
итоги не входят, а папка, названная не как эталон, не угадывается: о ней
говорится в потоке ошибок вместе с названиями эталонов. Файл, который не
удалось прочитать, называется в потоке ошибок с полным путём и причиной;
остальные рисунки всё равно распознаются.

Обучение на примерах выводит по строке на проход (исправления, неверные
примеры обучения и проверки: пример неверен, пока хоть один выход не равен
своей цели), затем долю верных ответов программы (последний сработавший
выход) и по наибольшему сетевому входу, по символам и всего, и таблицу
ошибок для обучения и для проверки.

Коды завершения:
  0  всё прочитано и записано
  1  какой-то рисунок не прочитан или состояние не записано
  2  неверная командная строка
  3  обучение не завершено (эталон не прочитан, нет ни одного примера) или
     состояние для --load-state отвергнуто: ни один рисунок не оценён
)";
}

// GLYPH_VERSION must be defined as a string literal, since it is joined to its neighbours at
// compile time.
std::string VersionText() { return "glyph-perceptron-cli " GLYPH_VERSION "\n"; }

Options ParseArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> storage;
  storage.reserve(arguments.size() + 1);
  // getopt_long takes the first word for the program's name and skips it, while arguments starts
  // at the first real argument.
  storage.emplace_back(kProgram);
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken only after storage is complete: if it grew afterwards, its strings
  // could move and leave argv dangling. The copies are needed because getopt_long wants writable
  // char pointers.
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  Options options;
  Given given;
  opterr = 0;  // the messages go into the exception, in Russian
  optind = 0;  // start afresh: the parser keeps its place between calls
  for (;;) {
    // The leading colon makes a missing value come back as ':' instead of '?', which RefuseOption
    // relies on to tell the two apart.
    int code = ::getopt_long(argc, argv.data(), ":h", LongOptions().data(), nullptr);
    if (code == -1) break;
    if (code == ':' || code == '?') {
      // optind has already moved past an unrecognised long option, so the word before it is the
      // one to quote.
      RefuseOption(code, storage[static_cast<std::size_t>(optind - 1)]);
    }
    if (code == 'h') code = kFirstCode + IndexOf("help");
    const auto index = static_cast<std::size_t>(code - kFirstCode);
    // Options apply from left to right, so the last of a repeated single value stands. A value
    // that take refuses throws from here and no Options are returned.
    kOptions[index].take(options, optarg);
    given.set(index);
  }
  // getopt_long moves words that are not options to the end of argv, so drawings may stand between
  // options. The move changes argv and not storage, which is why argv is read here.
  for (int i = optind; i < argc; ++i) options.drawings.push_back(argv[static_cast<std::size_t>(i)]);
  CheckCombination(options, given);
  return options;
}

}  // namespace ocr::companion
