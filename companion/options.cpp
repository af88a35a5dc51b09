#include "companion/options.h"

#include <getopt.h>

#include <algorithm>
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

// A number in [low, high] given as `name`'s value, or a message that says so.
double ParseShare(const char* name, const char* text, double low, double high) {
  std::string_view digits(text);
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      !(value >= low && value <= high)) {
    throw std::invalid_argument(std::string(name) + ": нужно число от " + FloatText(low, ".") +
                                " до " + FloatText(high, ".") + " (с точкой), а не «" +
                                std::string(digits) + "»");
  }
  return value;
}

int ParseCount(const char* name, const char* text, int low, int high) {
  std::string_view digits(text);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      value < low || value > high) {
    throw std::invalid_argument(std::string(name) + ": нужно целое число от " +
                                std::to_string(low) + " до " + std::to_string(high) + ", а не «" +
                                std::string(digits) + "»");
  }
  return value;
}

enum OptionCode : int {
  kSeed = 256,
  kRate,
  kDir,
  kUserTemplate,
  kDumpState,
  kLoadState,
  kJson,
  kVersion,
  kMeant,
  kCsv,
  kNoise,
  kTrainOn,
  kTestOn,
  kTestShare,
  kPasses,
  kNoisyCopies,
  kFlipShare,
  kFresh,
};

constexpr option kLongOptions[] = {
    {"seed", required_argument, nullptr, kSeed},
    {"rate", required_argument, nullptr, kRate},
    {"dir", required_argument, nullptr, kDir},
    {"user-template", required_argument, nullptr, kUserTemplate},
    {"dump-state", required_argument, nullptr, kDumpState},
    {"load-state", required_argument, nullptr, kLoadState},
    {"json", no_argument, nullptr, kJson},
    {"meant", required_argument, nullptr, kMeant},
    {"csv", no_argument, nullptr, kCsv},
    {"noise", no_argument, nullptr, kNoise},
    {"train-on", required_argument, nullptr, kTrainOn},
    {"test-on", required_argument, nullptr, kTestOn},
    {"test-share", required_argument, nullptr, kTestShare},
    {"passes", required_argument, nullptr, kPasses},
    {"noisy-copies", required_argument, nullptr, kNoisyCopies},
    {"flip-share", required_argument, nullptr, kFlipShare},
    {"fresh", no_argument, nullptr, kFresh},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

std::string LongNameOf(int code) {
  for (const auto& o : kLongOptions) {
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  }
  return std::string("-") + static_cast<char>(code);
}

// One option that getopt_long found, with its argument.
void TakeOption(int code, const char* argument, Options& options) {
  switch (code) {
    case kSeed:
      options.seed = ParseSeed(argument);
      break;
    case kRate: {
      const auto* found = std::find(std::begin(kLearningRateTexts), std::end(kLearningRateTexts),
                                    std::string_view(argument));
      if (found == std::end(kLearningRateTexts)) {
        throw std::invalid_argument("--rate: нужно " + std::string(kLearningRateTexts[0]) +
                                    " или " + std::string(kLearningRateTexts[1]) + ", а не «" +
                                    std::string(argument) + "»");
      }
      options.presetPosition = static_cast<int>(found - std::begin(kLearningRateTexts));
      break;
    }
    case kDir:
      options.directory = argument;
      break;
    case kUserTemplate:
      options.userTemplate = argument;
      if (CheckNewTemplateName(*options.userTemplate) != TemplateNameCheck::Accepted) {
        throw std::invalid_argument("--user-template: «" + *options.userTemplate +
                                    "» не годится в названия нового эталона");
      }
      break;
    case kDumpState:
      options.dumpState = argument;
      break;
    case kLoadState:
      options.loadState = argument;
      break;
    case kJson:
      options.json = true;
      break;
    case kMeant:
      options.meant = argument;
      break;
    case kCsv:
      options.csv = true;
      break;
    case kNoise:
      options.noise = true;
      break;
    case kTrainOn:
      options.trainOn.emplace_back(argument);
      break;
    case kTestOn:
      options.testOn.emplace_back(argument);
      break;
    case kTestShare:
      options.testShare = ParseShare("--test-share", argument, 0.0, 1.0);
      break;
    case kPasses:
      options.passes = ParseCount("--passes", argument, 1, kMaxExamplePasses);
      break;
    case kNoisyCopies:
      options.noisyCopies = ParseCount("--noisy-copies", argument, 0, kMaxNoisyCopies);
      break;
    case kFlipShare:
      options.flipShare = ParseShare("--flip-share", argument, 0.0, 0.5);
      break;
    case kFresh:
      options.fresh = true;
      break;
    case 'h':
      options.help = true;
      break;
    case kVersion:
      options.version = true;
      break;
  }
}

// What getopt_long refused (':' a missing argument, '?' anything else),
// worded as getopt's own messages are in Russian.
[[noreturn]] void RefuseOption(int code, const std::string& word) {
  if (code == ':') {
    throw std::invalid_argument("ключ «" + LongNameOf(optopt) + "» требует аргумент");
  }
  if (optopt >= kSeed) {
    throw std::invalid_argument("ключ «" + LongNameOf(optopt) +
                                "» должен использоваться без аргумента");
  }
  if (optopt != 0) {
    throw std::invalid_argument(std::string("неверный ключ — «") + static_cast<char>(optopt) + "»");
  }
  std::string known;
  for (const std::string& name : OptionNames()) known += (known.empty() ? "" : ", ") + name;
  throw std::invalid_argument("нераспознанный ключ «" + PrintableText(word) + "»; ключи: " + known);
}

}  // namespace

std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const auto& o : kLongOptions) {
    if (o.name != nullptr) names.push_back(std::string("--") + o.name);
  }
  return names;
}

std::string DefaultTemplateFolder(const char* xdgDataHome, const char* home,
                                  const std::string& installed) {
  try {
    const std::filesystem::path own = UserTemplateFolder(xdgDataHome, home);
    std::error_code error;
    if (std::filesystem::is_directory(own, error)) return own.string();
  } catch (const TemplateFileError&) {
    // no home folder to go by: the installed templates
  }
  return installed;
}

namespace {

std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Puts `text` where `key` stands in the help, its words going on at the
// options' indent (or a paragraph's) up to the help's width.
void Fill(std::string& help, std::string_view key, const std::string& text,
          std::size_t indent = 21) {
  constexpr std::size_t kWidth = 79;
  const std::size_t at = help.find(key);
  std::string filled;
  std::size_t column = indent;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (!filled.empty() && column + 1 + CodePoints(word) > kWidth) {
      filled += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!filled.empty()) {
      filled += ' ';
      ++column;
    }
    filled += word;
    column += CodePoints(word);
  }
  help.replace(at, key.size(), filled);
}

std::string HelpTemplate();

}  // namespace

std::string HelpText() {
  std::string help = HelpTemplate();
  Fill(help, "{rate}",
       "скорость обучения, как в списке окна (по умолчанию первая): " + PresetPairsText());
  Fill(help, "{noise}",
       "проверка шумом: " + NoiseTestText() +
           ", и сколько из них сеть ещё узнаёт; копии задаёт --seed (с --load-state тоже), сеть "
           "не меняется");
  // The course's defaults, which the window's examples window shows too.
  const CourseSettings course;
  Fill(help, "{share}",
       "или доля P (от 0 до 1) примеров каждого символа, отложенная для проверки (по умолчанию " +
           FloatText(course.testShare, ".") + ", без --test-on)");
  Fill(help, "{passes}",
       "проходов по примерам, не больше (по умолчанию " + std::to_string(course.passes) +
           "); обучение кончается раньше, когда все примеры верны");
  Fill(help, "{copies}",
       "добавить к примерам по N зашумлённых копий каждого эталона, как в проверке шумом (по "
       "умолчанию " +
           std::to_string(course.copies) + " с --train-on)");
  Fill(help, "{flip}",
       "доля заменённых пикселей в этих копиях, от 0 до 0.5 (по умолчанию " +
           FloatText(course.flippedPercent / 100.0, ".") + ")");
  Fill(help, "{course}",
       "Копии, отложенная доля и порядок примеров в проходах задаются --seed, а без него — "
       "начальным значением " +
           std::to_string(course.seed) +
           ", как в окне «Обучение на примерах»; там же те же значения по умолчанию.",
       0);
  return help;
}

namespace {

std::string HelpTemplate() {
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
  --rate=0.2|0.7     {rate}
  --dir=ПАПКА        папка с эталонами (по умолчанию папка эталонов
                     пользователя, если она есть, иначе установленные
                     эталоны; какая взята, выводится в поток ошибок)
  --user-template=ИМЯ
                     обучить и десятому эталону, ИМЯ.bmp из папки эталонов,
                     как после «Ввод нового эталона»
  --dump-state=ФАЙЛ  записать состояние персептрона (веса, смещения, счётчик
                     итераций, скорость, число проходов, число выходов,
                     названия эталонов) в JSON: после запуска и после обучения
  --load-state=ФАЙЛ  начать с состояния, записанного --dump-state (после
                     обучения), без обучения; не сочетается с --rate и
                     --user-template, а с --seed и --dir — только для --noise
  --meant=ИМЯ        все рисунки задуманы как эталон ИМЯ (без этого ключа
                     задуманный символ берётся из названия папки рисунка:
                     drawings/L/anna.bmp задуман как L; папка Plus или
                     Ampersant значит + или &; регистр букв важен)
  --json             вывести всё одним объектом JSON
  --csv              вывести оценки таблицей CSV для электронной таблицы: по
                     строке на рисунок, затем таблицу ошибок
  --noise            {noise}
  --train-on=ПАПКА   обучить сеть на примерах (после обучения по эталонам или
                     --load-state): рисунки в папках, названных по символам,
                     как для оценки; ключ можно повторять
  --test-on=ПАПКА    примеры для проверки, на которых сеть не обучается
  --test-share=P     {share}
  --passes=N         {passes}
  --noisy-copies=N   {copies}
  --flip-share=P     {flip}
  --fresh            обучать на примерах от новых случайных весов
  -h, --help         показать эту справку и выйти
  --version          показать версию и выйти

Значение параметра можно дать и через пробел: --seed 7.

{course}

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

}  // namespace

std::string VersionText() { return "glyph-perceptron-cli " GLYPH_VERSION "\n"; }

Options ParseArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> storage;
  storage.reserve(arguments.size() + 1);
  storage.emplace_back(kProgram);
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  Options options;
  bool rateGiven = false;
  opterr = 0;  // the messages go into the exception, in Russian
  optind = 0;  // start afresh: the parser keeps its place between calls
  for (;;) {
    const int code = ::getopt_long(argc, argv.data(), ":h", kLongOptions, nullptr);
    if (code == -1) break;
    if (code == ':' || code == '?') {
      RefuseOption(code, storage[static_cast<std::size_t>(optind - 1)]);
    }
    TakeOption(code, optarg, options);
    rateGiven = rateGiven || code == kRate;
  }
  for (int i = optind; i < argc; ++i) options.drawings.push_back(argv[static_cast<std::size_t>(i)]);
  if (options.json && options.csv) {
    throw std::invalid_argument("--json не сочетается с --csv");
  }
  const bool examples = options.LearnsFromExamples();
  if (examples && (!options.drawings.empty() || options.meant || options.noise)) {
    throw std::invalid_argument(
        "обучение на примерах не сочетается с рисунками для оценки, --meant и --noise: "
        "папку для проверки дают с --test-on");
  }
  if (!examples && (!options.testOn.empty() || options.testShare || options.fresh)) {
    throw std::invalid_argument(
        "--test-on, --test-share и --fresh нужны только для обучения на примерах "
        "(--train-on или --noisy-copies)");
  }
  if (!options.testOn.empty() && options.testShare) {
    throw std::invalid_argument("--test-on не сочетается с --test-share");
  }
  if (options.loadState && (((options.seed || options.directory) && !options.noise && !examples) ||
                            rateGiven || options.userTemplate)) {
    throw std::invalid_argument(
        "--load-state не сочетается с --rate и --user-template, а с --seed и --dir — только "
        "для --noise");
  }
  return options;
}

}  // namespace ocr::companion
