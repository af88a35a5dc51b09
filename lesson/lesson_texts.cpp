/*
 * Turns a lesson's results and settings into Russian wording, table cells and CSV text. Functions
 * here keep no state and return fresh text, reading the lesson, figures or rows passed in without
 * changing them. Shares pass from WholePercent through PercentText into longer sentences and
 * comparison cells, so rounding is decided in one place. Tables are built as cells first; CsvLine
 * then joins a row and passes each cell through CsvCell, the one place where escaping happens.
 * Headers and rows are built by separate functions, so their column order must be changed
 * together.
 */
#include "lesson/lesson_texts.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/float_text.h"
#include "lesson/example_course.h"
#include "lesson/valid_utf8.h"

namespace ocr {

std::vector<std::string> BiasHeaders() {
  std::vector<std::string> headers;
  // Appended piece by piece: GCC 12 warns falsely of overlap on "W" + text + ",0".
  for (int k = 1; k <= kMaxOutputs; ++k) {
    headers.push_back(std::string(1, 'W').append(std::to_string(k)).append(",0"));
  }
  return headers;
}

// Yields kMaxOutputs cells even when fewer outputs are active, so the row lines up with
// BiasHeaders.
std::vector<std::string> BiasTexts(const Lesson& lesson) {
  std::vector<std::string> texts;
  const Perceptron& network = lesson.Network();
  for (int k = 1; k <= kMaxOutputs; ++k) {
    // Biases is indexed from 1 here, and the test on OutputCount comes before the read, so an
    // inactive output's bias is never fetched.
    texts.push_back(lesson.HasTrained() && k <= network.OutputCount ? FloatText(network.Biases[k])
                                                                    : std::string());
  }
  return texts;
}

// The field size is spelled out in the wording, not taken from a constant, so a change of field
// size has to be made here by hand.
std::string ScaledToFieldText(int width, int height) {
  return "рисунок " + std::to_string(width) + " × " + std::to_string(height) +
         " пикселей приведён к полю 30 × 30: каждая клетка поля стала чёрной, если её доля "
         "рисунка в среднем темнее половины, иначе белой";
}

// The factor 100.0 makes the division floating-point, and lround takes halves away from zero: 1 of
// 8 is 12.5 and gives 13. A zero whole must be ruled out by the caller, as PercentText does.
int WholePercent(int part, int whole) {
  return static_cast<int>(std::lround(100.0 * part / whole));
}

std::string PercentText(int part, int whole) {
  if (whole == 0) return "—";
  const int percent = WholePercent(part, whole);
  // These two flags catch rounding that would hide a remainder: 299 of 300 rounds to 100, and 1 of
  // 300 rounds to 0. An exact 100 or 0 sets neither and is written as a whole percent.
  const bool allButSome = percent == 100 && part < whole;
  const bool someOfNone = percent == 0 && part > 0;
  if (!allButSome && !someOfNone) return std::to_string(percent) + " %";
  // Tenths, cut rather than rounded, so that what is not all never reads
  // as all, nor some as none.
  const long long tenths = 1000LL * part / whole;
  // 299 of 300 gives 996 tenths, "99,6 %"; 1 of 300 gives 3, "0,3 %"; 1 of 2000 gives 0 and ends
  // here. A share near the whole has at least 995 tenths, so only a tiny one reaches this case.
  if (tenths == 0) return "< 0,1 %";
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " %";
}

std::string CountText(int count, std::string_view one, std::string_view few,
                      std::string_view many) {
  // The sign is dropped first because % keeps it in C++, and a negative remainder would match none
  // of the ranges below.
  const int lastTwo = std::abs(count) % 100;
  const int last = lastTwo % 10;
  // The teens are tested before the last digit: 111 ends in 1 but takes `many`, while 121 takes
  // `one`.
  const std::string_view noun = lastTwo >= 11 && lastTwo <= 14 ? many
                                : last == 1                    ? one
                                : last >= 2 && last <= 4       ? few
                                                               : many;
  return std::to_string(count) + " " + std::string(noun);
}

std::string PlaySpeedText(int perSecond) {
  // Zero is a mode, not a count, so it is handled before CountText could turn it into a pace of
  // nothing per second.
  if (perSecond == 0) return "полная скорость";
  return CountText(perSecond, "исправление", "исправления", "исправлений") + " в секунду";
}

// With a whole of 0 the bracket holds PercentText's dash: "0 из 0 (—)".
std::string OutOfText(int part, int whole) {
  return std::to_string(part) + " из " + std::to_string(whole) + " (" + PercentText(part, whole) +
         ")";
}

std::string ExampleFiguresText(std::string_view title, const ExampleFigures& figures) {
  return std::string(title) + ": верно " + OutOfText(figures.right, figures.count) +
         " — ответ программы (последний сработавший выход); по наибольшему сетевому входу верно " +
         OutOfText(figures.rightByLargest, figures.count);
}

std::string WithLineFeeds(std::string_view text) {
  std::string shown(text);
  for (auto& c : shown) {
    if (c == '\r') c = '\n';
  }
  return shown;
}

namespace {

// "3 прохода", "6 проходов", "1 проход".
std::string PassesText(int passes) {
  const int lastTwo = passes % 100;
  const int last = passes % 10;
  const char* word = "проходов";
  if (last == 1 && lastTwo != 11) {
    word = "проход";
  } else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
    word = "прохода";
  }
  return std::to_string(passes) + " " + word;
}

}  // namespace

std::string PresetPairsText() {
  std::string text;
  // Rate text and pass count are paired by index alone, so kLearningRateTexts and kLearningPresets
  // must stay in the same order.
  for (int i = 0; i < kLearningPresetCount; ++i) {
    if (i > 0) text += " или ";
    text += std::string(kLearningRateTexts[i]) + " и " + PassesText(kLearningPresets[i].passes);
  }
  return text;
}

std::string_view FiringWords(double netInput) {
  return Fires(netInput) ? "срабатывает" : "не срабатывает";
}

std::string FiringRuleText() {
  return "выход срабатывает при сетевом входе от " + FloatText(kFiringThreshold) + " и выше";
}

std::string NoiseTestText() {
  // The levels start at 0, so the highest is one step fewer than their count: 11 levels of 5 end
  // at 50.
  const int top = (kNoiseLevelCount - 1) * kNoiseLevelStep;
  // No line break inside "5 %": the spaces before % are no-break ones.
  return "по " + std::to_string(kNoiseSamples) +
         " копий каждого эталона, в которых от 0\u00A0% до " + std::to_string(top) + "\u00A0% из " +
         std::to_string(kInputCount) + " пикселей (шагом " + std::to_string(kNoiseLevelStep) +
         "\u00A0%) заменены на противоположные (чёрный ↔ белый)";
}

std::string TrainingStoppedText(const Lesson& lesson, const TrainingStopped& stopped) {
  std::string text = "Обучение остановлено: ";
  const int index = stopped.TemplateIndex();
  // An index outside the lesson's templates is shown as a bare number, so TemplateName is only
  // asked for names in range.
  const std::string name = index >= 1 && index <= lesson.TemplateCount()
                               ? "«" + lesson.TemplateName(index) + "»"
                               : std::to_string(index);
  if (stopped.Why() == TrainingStopped::Reason::CounterFull) {
    text += "счётчик шагов коррекции достиг наибольшего значения (" +
            std::to_string(std::numeric_limits<std::int32_t>::max()) + ")";
  } else if (stopped.Why() == TrainingStopped::Reason::ValueLimit) {
    text += "шаг коррекции для эталона " + name + " вывел бы вес или смещение за пределы ±" +
            std::to_string(static_cast<int>(kMaxValueMagnitude));
  } else {
    text += "эталон " + name + " не усвоен за " + std::to_string(kMaxCorrectionsPerTemplate) +
            " шагов коррекции";
  }
  return text +
         ". Сеть осталась такой, какой её сделал последний шаг; чтобы начать заново, "
         "выберите скорость обучения.";
}

// `first` is taken by value and grown into the result, leaving the caller's vector alone.
std::vector<std::string> ConfusionHeader(const Lesson& lesson, std::vector<std::string> first,
                                         const std::vector<std::string>& after) {
  const auto names = lesson.TemplateNames();
  first.insert(first.end(), names.begin(), names.end());
  first.push_back(kNoAnswerHeader);
  first.insert(first.end(), after.begin(), after.end());
  return first;
}

std::string CsvCell(const std::string& text) {
  // Repairing the encoding comes first, so the checks and quoting below work on the text that is
  // really written.
  std::string cell = ValidUtf8(text);
  const bool formula =
      !cell.empty() &&
      (std::string_view("=@\t\r").find(cell.front()) != std::string_view::npos ||
       (std::string_view("+-").find(cell.front()) != std::string_view::npos && cell.size() > 1));
  // The apostrophe goes in before quoting so that it lands inside the quotes: =A,B becomes
  // "'=A,B". The checks above test for an empty cell first, since front() needs a character.
  if (formula) cell.insert(cell.begin(), '\'');
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  // A quote inside a quoted cell is doubled: a"b is written "a""b".
  for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i != 0) line += ',';
    line += CsvCell(cells[i]);
  }
  return line + "\r\n";
}

std::string ConfusionCsv(const Lesson& lesson, const ExampleFigures* training,
                         const ExampleFigures* test) {
  std::string csv = CsvLine(ConfusionHeader(lesson, {"набор", "задуман \\ распознан"}));
  for (const auto& [set, figures] : {std::pair{"обучение", training}, {"проверка", test}}) {
    if (figures == nullptr) continue;
    for (int k = 1; k <= static_cast<int>(figures->confusion.size()); ++k) {
      if (figures->CountOf(k) == 0) continue;
      // Characters are numbered from 1 but rows of `confusion` from 0. Within a row, entry 0
      // counts the examples with no answer and entry n those recognised as character n.
      const auto& counts = figures->confusion[static_cast<std::size_t>(k - 1)];
      std::vector<std::string> row = {set, lesson.TemplateName(k)};
      for (std::size_t recognised = 1; recognised < counts.size(); ++recognised) {
        row.push_back(std::to_string(counts[recognised]));
      }
      // Entry 0 goes last because ConfusionHeader puts its column after the names: counts {2, 7,
      // 1} are written 7, 1, 2.
      row.push_back(std::to_string(counts[0]));
      csv += CsvLine(row);
    }
  }
  return csv;
}

// Rows follow the order of `listed`; an empty list leaves just the header row.
std::vector<std::vector<std::string>> WrongExampleRows(const Lesson& lesson,
                                                       const std::vector<int>& listed) {
  const ExampleCourse& course = lesson.Course();
  std::vector<std::vector<std::string>> rows = {{"задуман", "распознан как", "файл"}};
  for (const int place : listed) {
    // `place` is a position in the course's list of wrong answers, while wrong.index is the test
    // example's own number, which TestOrigin needs. The two must not be swapped.
    const WrongExample wrong = course.Wrong(place);
    rows.push_back({lesson.TemplateName(wrong.meant),
                    wrong.recognised ? lesson.TemplateName(*wrong.recognised) : kNoAnswerHeader,
                    course.TestOrigin(wrong.index)});
  }
  return rows;
}

std::string WrongExamplesCsv(const Lesson& lesson, const std::vector<int>& listed) {
  std::string csv;
  // The first row is already the header, so none is added here.
  for (const auto& row : WrongExampleRows(lesson, listed)) csv += CsvLine(row);
  return csv;
}

std::string ComparisonCsv(const std::vector<ComparisonRow>& rows) {
  std::string csv = CsvLine(ComparisonHeader());
  for (const ComparisonRow& row : rows) csv += CsvLine(ComparisonCells(row));
  return csv;
}

std::string CaseMattersText(std::string_view name) {
  return " (регистр букв важен: «" + std::string(name) + "»)";
}

std::string_view PreparationText(Preparation preparation) {
  switch (preparation) {
    case Preparation::FirstInk:
      return "как задано";
    case Preparation::AsDrawn:
      return "как нарисовано";
    case Preparation::Frame:
      return "рамка по центру";
    case Preparation::Mass:
      return "центр масс по центру";
  }
  // Reached only by a value outside the cases above, which gets an empty label.
  return "";
}

std::string ComparisonHeadText(int trainingCount, int testCount, double rate) {
  return "Сравнение подготовок рисунка: " + std::to_string(trainingCount) + " для обучения, " +
         std::to_string(testCount) + " для проверки; скорость " + FloatText(rate) +
         "; каждая строка " + kFreshWeightsText + " (те же для всех) и с теми же проходами";
}

std::vector<std::string> ComparisonHeader() {
  return {kPreparationCaption,
          "Веса",
          "Проходов",
          "Обучение: верно",
          "по наибольшему входу",
          "Проверка: верно",
          "по наибольшему входу",
          "Время, с"};
}

// The cells must match ComparisonHeader in number and order.
std::vector<std::string> ComparisonCells(const ComparisonRow& row) {
  const auto share = [](const ExampleFigures* f, bool largest) {
    // A missing set gives a dash, the same sign PercentText gives for a set of no examples.
    return f ? PercentText(largest ? f->rightByLargest : f->right, f->count) : std::string("—");
  };
  const ExampleFigures* test = row.test ? &*row.test : nullptr;
  // Seconds are rounded to thousandths before formatting: 1.23456 becomes 1.235.
  return {std::string(PreparationText(row.preparation)),
          row.averaged ? kAveragedText : kRuleWeightsText,
          std::to_string(row.passes),
          share(&row.training, false),
          share(&row.training, true),
          share(test, false),
          share(test, true),
          FloatText(std::round(row.seconds * 1000) / 1000)};
}

}  // namespace ocr
