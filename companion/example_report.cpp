/*
 * Prints the outcome of learning from examples as text, JSON or CSV, only reading the outcome it
 * is given. Text and CSV print nothing after a training error, and a comparison takes the place of
 * their usual tables. JSON puts out one object in every case, with the error or the comparison
 * inside it. All three forms share the walk over characters that have examples, and text and CSV
 * also share the cells of a pass, so a change to either shows in several outputs.
 */
#include "companion/example_report.h"

#include <nlohmann/json.hpp>

#include "companion/csv_report.h"
#include "companion/text_report.h"
#include "engine/float_text.h"
#include "lesson/lesson_texts.h"
#include "lesson/valid_utf8.h"

namespace ocr::companion {
namespace {

using nlohmann::json;

// Templates leaves the switch for the return after it, which gives every value a text; with no
// default case, a compiler can still warn when a new enumerator is not handled.
std::string StartText(ExampleStart start) {
  switch (start) {
    case ExampleStart::Fresh:
      return kFreshWeightsText;
    case ExampleStart::Loaded:
      return "от загруженной сети";
    case ExampleStart::Templates:
      break;
  }
  return "от весов после обучения по эталонам";
}

// Fixed words for the JSON "start" value, kept apart from the Russian wording so that the wording
// can change without breaking scripts.
const char* StartName(ExampleStart start) {
  switch (start) {
    case ExampleStart::Fresh:
      return "fresh";
    case ExampleStart::Loaded:
      return "loaded";
    case ExampleStart::Templates:
      break;
  }
  return "templates";
}

// A row per character with examples: its name, then its counts.
template <class Cells>
void ForEachCharacter(const Lesson& lesson, const ExampleFigures& figures, Cells cells) {
  // Characters are numbered from 1, as TemplateName takes them, while the rows of confusion start
  // at 0. Empty figures give no call at all, and a character passed on has a count above zero to
  // divide by.
  for (int k = 1; k <= static_cast<int>(figures.confusion.size()); ++k) {
    if (figures.CountOf(k) > 0) cells(k, lesson.TemplateName(k));
  }
}

// Column 0 of a confusion row counts the examples where no character was recognised; it moves to
// the end to stand under the table's last heading. A row of 1, 7, 2 comes out as "7", "2", "1".
// The number k must lie between 1 and the number of rows.
std::vector<std::string> ConfusionCells(const ExampleFigures& figures, int k) {
  const auto& row = figures.confusion[static_cast<std::size_t>(k - 1)];
  std::vector<std::string> cells;
  for (std::size_t recognised = 1; recognised < row.size(); ++recognised) {
    cells.push_back(std::to_string(row[recognised]));
  }
  cells.push_back(std::to_string(row[0]));
  return cells;
}

void PrintFiguresText(const Lesson& lesson, const std::string& title, const ExampleFigures& f,
                      std::ostream& out) {
  out << '\n' << ExampleFiguresText(title, f) << '\n';
  ForEachCharacter(lesson, f, [&](int k, const std::string& name) {
    out << Tabbed({name, std::to_string(f.RightOf(k)) + " из " + std::to_string(f.CountOf(k)),
                   PercentText(f.RightOf(k), f.CountOf(k))})
        << '\n';
  });
  out << Tabbed(ConfusionHeader(lesson, {"Задуман \\ распознан"})) << '\n';
  ForEachCharacter(lesson, f, [&](int k, const std::string& name) {
    std::vector<std::string> row = {name};
    const auto counts = ConfusionCells(f, k);
    row.insert(row.end(), counts.begin(), counts.end());
    out << Tabbed(row) << '\n';
  });
}

// A set without figures becomes null rather than a missing key, so a script finds the same keys in
// every report.
json FiguresJson(const Lesson& lesson, const std::optional<ExampleFigures>& figures) {
  if (!figures) return nullptr;
  const ExampleFigures& f = *figures;
  json characters = json::array();
  json confusion = json::array();
  ForEachCharacter(lesson, f, [&](int k, const std::string& name) {
    characters.push_back(
        json{{"name", ValidUtf8(name)}, {"count", f.CountOf(k)}, {"right", f.RightOf(k)}});
    // Here the count for none gets a key of its own instead of a place at the end: a row of 1, 7,
    // 2 gives recognised [7, 2] and none 1. The row must hold at least that first count.
    const auto& row = f.confusion[static_cast<std::size_t>(k - 1)];
    confusion.push_back(json{{"meant", ValidUtf8(name)},
                             {"recognised", std::vector<int>(row.begin() + 1, row.end())},
                             {"none", row[0]}});
  });
  return json{{"count", f.count}, {"right", f.right},         {"rightByLargest", f.rightByLargest},
              {"exact", f.exact}, {"characters", characters}, {"confusion", confusion}};
}

void CsvRow(std::ostream& out, const std::vector<std::string>& cells) { out << CsvLine(cells); }

// Pass i's row: its number, corrections, training and test examples wrong
// (`none` without a test set), and with averaging the same by the average.
std::vector<std::string> PassCells(const ExampleOutcome& o, std::size_t i, const char* none) {
  const PassRecord& pass = o.passes[i];
  // Without a test set the count says nothing, and a 0 would read as a perfect pass, so `none`
  // stands in: a dash in text, an empty cell in CSV.
  const auto test = [&](int wrong) { return o.testCount > 0 ? std::to_string(wrong) : none; };
  std::vector<std::string> row = {std::to_string(i + 1), std::to_string(pass.Corrections()),
                                  std::to_string(pass.stillWrong), test(pass.testWrong)};
  // Both headers add two columns under this same flag: a row has 4 cells without averaging and 6
  // with it, and the three places must change together.
  if (o.averaged) {
    row.insert(row.end(), {std::to_string(pass.averagedStillWrong), test(pass.averagedTestWrong)});
  }
  return row;
}

std::string Whole(int part, int whole) { return std::to_string(WholePercent(part, whole)); }

void PrintComparisonText(const ExampleOutcome& o, std::ostream& out) {
  out << ComparisonHeadText(o.trainingCount, o.testCount, o.lesson.Network().LearningRate) << '\n';
  out << Tabbed(ComparisonHeader()) << '\n';
  for (const ComparisonRow& row : o.compared) out << Tabbed(ComparisonCells(row)) << '\n';
}

}  // namespace

// After a training error the output stays empty; Run's caller has had the reason on the error
// stream by then.
void PrintExamplesText(const ExampleOutcome& o, std::ostream& out) {
  if (o.trainingError) return;
  if (!o.compared.empty()) {
    PrintComparisonText(o, out);
    return;
  }
  out << "Обучение на примерах: " << o.trainingCount << " для обучения, " << o.testCount
      << " для проверки; скорость " << FloatText(o.lesson.Network().LearningRate) << "; "
      << StartText(o.start) << "; " << kPreparationCaption << ": «"
      << PreparationText(o.lesson.InputPreparation()) << "»"
      << (o.averaged ? std::string("; ") + kAveragedText : std::string()) << '\n';
  std::vector<std::string> header = {"Проход", "Исправлений", "Неверно (обучение)",
                                     "Неверно (проверка)"};
  if (o.averaged) {
    header.insert(header.end(), {"Средние: неверно (обучение)", "Средние: неверно (проверка)"});
  }
  out << Tabbed(header) << '\n';
  for (std::size_t i = 0; i < o.passes.size(); ++i) out << Tabbed(PassCells(o, i, "—")) << '\n';
  if (o.training) PrintFiguresText(o.lesson, kTrainingSetTitle, *o.training, out);
  if (o.test) PrintFiguresText(o.lesson, kTestSetTitle, *o.test, out);
}

// There is no early return here, unlike in the other two forms. After an error or for a
// comparison, RunExamples leaves the passes and figures unset, so they come out as an empty array
// and nulls.
void PrintExamplesJson(const ExampleOutcome& o, std::ostream& out) {
  json passes = json::array();
  for (std::size_t i = 0; i < o.passes.size(); ++i) {
    const PassRecord& pass = o.passes[i];
    json record{{"pass", i + 1},
                {"corrections", pass.Corrections()},
                {"trainingWrong", pass.stillWrong},
                {"testWrong", o.testCount > 0 ? json(pass.testWrong) : json(nullptr)}};
    if (o.averaged) {
      record["averagedTrainingWrong"] = pass.averagedStillWrong;
      record["averagedTestWrong"] = o.testCount > 0 ? json(pass.averagedTestWrong) : json(nullptr);
    }
    passes.push_back(std::move(record));
  }
  json problems = json::array();
  for (const FileFailure& problem : o.problems) {
    problems.push_back(
        json{{"path", ValidUtf8(problem.path)}, {"reason", ValidUtf8(problem.reason)}});
  }
  std::vector<std::string> names;
  // Names and paths may hold bytes that are not UTF-8, which JSON text must be, so they are
  // converted before they go in.
  for (const auto& name : o.lesson.TemplateNames()) names.push_back(ValidUtf8(name));
  json compared = json::array();
  for (const ComparisonRow& row : o.compared) {
    // Only the totals of a set go into a comparison row; the counts by character and the confusion
    // table are left out.
    const auto figures = [](const std::optional<ExampleFigures>& f) {
      return f ? json{{"count", f->count},
                      {"right", f->right},
                      {"rightByLargest", f->rightByLargest}}
               : json(nullptr);
    };
    compared.push_back(json{{"input", PreparationKey(row.preparation)},
                            {"averaged", row.averaged},
                            {"passes", row.passes},
                            {"seconds", row.seconds},
                            {"training", figures(row.training)},
                            {"test", figures(row.test)}});
  }
  json report{
      {"format", kJsonFormat},
      {"seed", o.seed ? json(*o.seed) : json(nullptr)},
      {"learningRate", o.lesson.Network().LearningRate},
      {"start", StartName(o.start)},
      {"input", PreparationKey(o.lesson.InputPreparation())},
      {"averaged", o.averaged},
      {"names", names},
      {"trainingError", o.trainingError ? json{{"path", ValidUtf8(o.trainingError->path)},
                                               {"reason", ValidUtf8(o.trainingError->reason)}}
                                        : json(nullptr)},
      {"problems", problems},
      {"examples", json{{"training", o.trainingCount}, {"test", o.testCount}}},
      {"passes", passes},
      {"training", FiguresJson(o.lesson, o.training)},
      {"test", FiguresJson(o.lesson, o.test)}};
  // The key exists only when there are rows, so its presence tells a comparison from an ordinary
  // run.
  if (!o.compared.empty()) report["comparison"] = std::move(compared);
  // The -1 keeps the object on one line, and false leaves Cyrillic letters as they are instead of
  // escaping them. With the replace handler a stray invalid byte becomes a replacement character;
  // by default dump would throw and the whole report would be lost.
  out << report.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

// An ordinary run gives three tables in one file, parted by empty rows: the passes, the figures by
// set and character, and the confusion counts.
void PrintExamplesCsv(const ExampleOutcome& o, std::ostream& out) {
  if (o.trainingError) return;
  if (!o.compared.empty()) {
    out << ComparisonCsv(o.compared);
    return;
  }
  std::vector<std::string> header = {"проход", "исправлений", "неверно (обучение)",
                                     "неверно (проверка)"};
  if (o.averaged) {
    header.insert(header.end(), {"средние: неверно (обучение)", "средние: неверно (проверка)"});
  }
  CsvRow(out, header);
  for (std::size_t i = 0; i < o.passes.size(); ++i) CsvRow(out, PassCells(o, i, ""));
  out << "\r\n";
  CsvRow(out, {"набор", "символ", "всего", "верно", "верно, %", "по наибольшему входу",
               "по наибольшему входу, %"});
  // The pairs hold pointers to the optionals, so no figures are copied; the first star below
  // reaches the optional, the second its figures. A set without figures adds no rows.
  for (const auto& [set, figures] : {std::pair{"обучение", &o.training}, {"проверка", &o.test}}) {
    if (!*figures) continue;
    const ExampleFigures& f = **figures;
    ForEachCharacter(o.lesson, f, [&](int k, const std::string& name) {
      // The largest-input count exists only for a set as a whole, so a character's row leaves its
      // last two cells empty to keep all seven columns; the total row after it fills them.
      CsvRow(out, {set, name, std::to_string(f.CountOf(k)), std::to_string(f.RightOf(k)),
                   Whole(f.RightOf(k), f.CountOf(k)), "", ""});
    });
    CsvRow(out,
           {set, "всего", std::to_string(f.count), std::to_string(f.right), Whole(f.right, f.count),
            std::to_string(f.rightByLargest), Whole(f.rightByLargest, f.count)});
  }
  out << "\r\n";
  // An absent set is passed as a null pointer, since taking the address through an empty optional
  // would not be valid.
  out << ConfusionCsv(o.lesson, o.training ? &*o.training : nullptr, o.test ? &*o.test : nullptr);
}

}  // namespace ocr::companion
