#include "tools/companion.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <sstream>
#include <stdexcept>

#include "engine/float_text.h"
#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "templates/bmp_file.h"
#include "templates/template_files.h"

namespace ocr::companion {
namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Enough digits to read back the same double.
std::string JsonNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

template <class Items, class Format>
std::string JsonArray(const Items& items, Format format) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ",";
    first = false;
    out += format(item);
  }
  return out + "]";
}

std::string StateJson(const Perceptron& p) {
  std::string out = "{\"outputCount\":" + std::to_string(p.OutputCount) +
                    ",\"iterationCount\":" + std::to_string(p.IterationCount) +
                    ",\"learningRate\":" + JsonNumber(p.LearningRate) +
                    ",\"passCount\":" + std::to_string(p.PassCount) +
                    ",\"biases\":" + JsonArray(p.Biases.Storage(), JsonNumber) + ",\"weights\":[";
  for (int k = 1; k <= kMaxOutputs; ++k) {
    if (k > 1) out += ",";
    out += JsonArray(p.Weights[k].Storage(), JsonNumber);
  }
  return out + "]}";
}

std::string Tabbed(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line;
}

struct FileFailure {
  std::string path;
  std::string reason;
};

struct DrawingResult {
  std::string file;
  std::optional<FileFailure> failure;
  std::vector<std::string> outputs;
  std::optional<std::string> winner;
  std::vector<std::string> lines;  // the two result lines, or the error text
};

std::uint64_t ParseSeed(const std::string& text) {
  std::size_t used = 0;
  unsigned long long value = 0;
  try {
    value = std::stoull(text, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || text[0] == '-') {
    throw std::invalid_argument("--seed takes a whole number from 0 to 18446744073709551615");
  }
  return value;
}

}  // namespace

std::string HelpText() {
  return R"(Usage: glyph-perceptron-cli [options] [drawing.bmp ...]

Starts the perceptron as the program does, performs one training run over the
templates in a directory exactly as the window's "Обучение" does, prints the
biases as the bias grid shows them, and recognises each drawing given,
printing the outputs and the two result lines as the window shows them.

Options:
  --seed N           seed the random weights with N, so that a run repeats bit
                     for bit (without it: the clock, as the program)
  --rate 0.2|0.7     the learning preset: 0.2 with 3 passes (the default), or
                     0.7 with 6 passes, chosen as in the window's list
  --dir DIR          the directory holding the templates (default: .)
  --user-template NAME
                     also train the tenth template, NAME.bmp in DIR, as after
                     "Ввод нового эталона"
  --dump-state FILE  write the perceptron's state (weights, biases, counter,
                     rate, passes, number of outputs) as JSON, right after
                     start-up and after the training run
  --json             print everything as one JSON object
  --help             show this text

Numbers use the decimal separator of the locale. A file that cannot be read
is reported with its path and reason on standard error; the other files are
still processed, and the exit status is 1. Wrong options give status 2.
)";
}

Options ParseArguments(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(a + " needs a value");
      return arguments[++i];
    };
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--seed") {
      options.seed = ParseSeed(value());
    } else if (a == "--rate") {
      const std::string& rate = value();
      if (rate == "0.2") {
        options.presetPosition = 0;
      } else if (rate == "0.7") {
        options.presetPosition = 1;
      } else {
        throw std::invalid_argument("--rate takes 0.2 or 0.7");
      }
    } else if (a == "--dir") {
      options.directory = value();
    } else if (a == "--user-template") {
      options.userTemplate = value();
      if (CheckNewTemplateName(*options.userTemplate) != TemplateNameCheck::Accepted) {
        throw std::invalid_argument("--user-template: not a name for a new template");
      }
    } else if (a == "--dump-state") {
      options.dumpState = value();
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--") {
      options.drawings.insert(options.drawings.end(),
                              arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              arguments.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      throw std::invalid_argument("unknown option " + a);
    } else {
      options.drawings.push_back(a);
    }
  }
  return options;
}

int Run(const Options& options, std::ostream& out, std::ostream& err) {
  if (options.help) {
    out << HelpText();
    return 0;
  }
  int status = 0;
  const auto report = [&](const TemplateFileError& error) {
    err << "glyph-perceptron-cli: " << error.FullPath() << ": " << error.Reason() << '\n';
    status = 1;
    return FileFailure{error.FullPath(), error.Reason()};
  };

  // Start-up, then the user's choices in the order a user makes them: the
  // rate from the list, a new template, the training run.
  WeightRandom random = options.seed ? WeightRandom(*options.seed) : WeightRandom::FromClock();
  Perceptron p;
  InitPerceptron(p, random);
  if (options.presetPosition != 0) SelectLearningPreset(p, options.presetPosition, random);
  std::vector<std::string> names(kBuiltInTemplateNames.begin(), kBuiltInTemplateNames.end());
  const std::string userName = options.userTemplate.value_or("");
  if (options.userTemplate) {
    p.OutputCount = kMaxOutputs;
    names.push_back(userName);
    RandomizeWeights(p, p.OutputCount, random);
    p.IterationCount = 1;
  }
  const Perceptron afterStartUp = p;

  const std::filesystem::path dir(options.directory);
  std::optional<FileFailure> trainingFailure;
  bool biasesShown = false;
  for (int pass = 1; pass <= p.PassCount && !trainingFailure; ++pass) {
    const int last = options.userTemplate ? kUserTemplateIndex : kBuiltInTemplateCount;
    for (int index = 1; index <= last; ++index) {
      GlyphRaster raster;
      try {
        raster = LoadPictureFile((dir / TemplateFileName(index, userName)).string());
      } catch (const TemplateFileError& error) {
        trainingFailure = report(error);  // the run ends at this template
        break;
      }
      Training(p, raster, index);
      biasesShown = true;
    }
  }

  std::vector<std::string> headers;
  std::vector<std::string> biases;
  for (int k = 1; k <= kMaxOutputs; ++k) {
    headers.push_back(std::string(1, 'W').append(std::to_string(k)).append(",0"));
    biases.push_back(biasesShown && k <= p.OutputCount ? FloatText(p.Biases[k]) : "");
  }

  if (options.dumpState) {
    const std::string json = "{\"afterStartUp\":" + StateJson(afterStartUp) +
                             ",\"afterTraining\":" + StateJson(p) + "}\n";
    try {
      WriteFileAtomically(
          *options.dumpState,
          std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    } catch (const TemplateFileError& error) {
      report(error);
    }
  }

  std::vector<DrawingResult> results;
  for (const auto& file : options.drawings) {
    DrawingResult result{file, std::nullopt, {}, std::nullopt, {}};
    try {
      const Recognition recognition = Recognize(p, LoadPictureFile(file));
      result.outputs = recognition.OutputTexts();
      if (recognition.Winner) {
        result.winner = names[static_cast<std::size_t>(*recognition.Winner - 1)];
        const auto lines = ResultLines(*result.winner, p.IterationCount);
        result.lines.assign(lines.begin(), lines.end());
      } else {
        result.lines.emplace_back(kRecognitionErrorText);
      }
    } catch (const TemplateFileError& error) {
      result.failure = report(error);
    }
    results.push_back(std::move(result));
  }

  if (options.json) {
    const auto failureJson = [](const std::optional<FileFailure>& f) {
      return f ? "{\"path\":" + JsonString(f->path) + ",\"reason\":" + JsonString(f->reason) + "}"
               : std::string("null");
    };
    out << "{\"seed\":" << (options.seed ? std::to_string(*options.seed) : "null")
        << ",\"learningRate\":" << JsonNumber(p.LearningRate) << ",\"passCount\":" << p.PassCount
        << ",\"outputCount\":" << p.OutputCount << ",\"iterationCount\":" << p.IterationCount
        << ",\"names\":" << JsonArray(names, JsonString)
        << ",\"biasHeaders\":" << JsonArray(headers, JsonString)
        << ",\"biases\":" << JsonArray(biases, JsonString)
        << ",\"trainingError\":" << failureJson(trainingFailure) << ",\"drawings\":[";
    for (std::size_t i = 0; i < results.size(); ++i) {
      const auto& r = results[i];
      out << (i ? "," : "") << "{\"file\":" << JsonString(r.file)
          << ",\"error\":" << failureJson(r.failure)
          << ",\"outputs\":" << JsonArray(r.outputs, JsonString)
          << ",\"winner\":" << (r.winner ? JsonString(*r.winner) : "null")
          << ",\"lines\":" << JsonArray(r.lines, JsonString) << "}";
    }
    out << "]}\n";
    return status;
  }

  out << "Весовые коэффициенты персептрона:\n" << Tabbed(headers) << '\n' << Tabbed(biases) << '\n';
  for (const auto& r : results) {
    out << '\n' << r.file << '\n';
    if (r.failure) {
      out << "не прочитан: " << r.failure->reason << '\n';
      continue;
    }
    std::vector<std::string> shownNames(names.begin(), names.end());
    out << "Выход персептрона:\n" << Tabbed(shownNames) << '\n' << Tabbed(r.outputs) << '\n';
    for (const auto& line : r.lines) {
      std::string shown = line;
      for (auto& c : shown) {
        if (c == '\r') c = '\n';  // the message box's line break
      }
      out << shown << '\n';
    }
  }
  return status;
}

}  // namespace ocr::companion
