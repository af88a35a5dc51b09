#pragma once

// The texts a lesson is shown with, the same in the window and in the
// companion's reports.

#include <string>
#include <string_view>
#include <vector>

#include "lesson/comparison.h"
#include "lesson/example_figures.h"
#include "lesson/lesson.h"
#include "lesson/noise_test.h"

namespace ocr {

// The bias grid's header row: "W1,0" to "W10,0".
std::vector<std::string> BiasHeaders();

// The bias grid's second row, ten cells: the biases of the active outputs in
// the user's number format once a template was trained, empty otherwise.
std::vector<std::string> BiasTexts(const Lesson& lesson);

// A share of a whole as both front ends write it: whole percent, "37 %";
// a dash when there is no whole.
// Whole percent, but a share that is not all never reads "100 %" and one
// that is not none never "0 %": then tenths, cut ("99,7 %", "< 0,1 %").
std::string PercentText(int part, int whole);
// A count with its noun in the form Russian gives that number: "1 пример",
// "2 примера", "5 примеров", "11 примеров", "21 пример".
std::string CountText(int count, std::string_view one, std::string_view few, std::string_view many);
// A played run's pace: "1 исправление в секунду", "25 исправлений в
// секунду"; 0 is "полная скорость", the run made at once.
std::string PlaySpeedText(int perSecond);
// The same share as a whole number of percent, rounded alike; whole > 0.
int WholePercent(int part, int whole);
// "12 из 18 (67 %)".
std::string OutOfText(int part, int whole);

// How many of a set of examples are right, by the program's answer and by
// the largest net input: "Проверка: верно 12 из 18 (67 %) — ответ программы
// (…); по наибольшему сетевому входу верно 15 из 18 (83 %)".
std::string ExampleFiguresText(std::string_view title, const ExampleFigures& figures);

// The examples' two sets, and the confusion table's columns beyond the
// characters, as both front ends write them.
inline constexpr const char* kTrainingSetTitle = "Обучение";
inline constexpr const char* kTestSetTitle = "Проверка";
inline constexpr const char* kNoAnswerHeader = "нет";  // no output fires
inline constexpr const char* kTotalHeader = "всего";
inline constexpr const char* kRightPercentHeader = "верно, %";
// Where a run over examples starts from when it draws its weights afresh.
inline constexpr const char* kFreshWeightsText = "от новых случайных весов";

// How a drawing is prepared for the rule, as the window's menu and the
// companion's reports name it.
std::string_view PreparationText(Preparation preparation);
inline constexpr const char* kPreparationCaption = "Подготовка рисунка";
// A run that recognises with the average of its weights, and one that
// recognises with the weights the rule left.
inline constexpr const char* kAveragedText = "средние веса";
inline constexpr const char* kRuleWeightsText = "веса правила";

// A comparison's table, as the window and the companion show it: the
// preparation, the weights, the passes made, the share right by the
// program's answer and by the largest net input on the training and the
// test examples, and the seconds the row took.
std::vector<std::string> ComparisonHeader();
// What a comparison was made of, above its table: the sets, the rate, the
// start every row shares.
std::string ComparisonHeadText(int trainingCount, int testCount, double rate);
std::vector<std::string> ComparisonCells(const ComparisonRow& row);
// A confusion table's header: `first` (the corner cells), the lesson's
// names, then «нет», then `after`.
std::vector<std::string> ConfusionHeader(const Lesson& lesson, std::vector<std::string> first,
                                         const std::vector<std::string>& after = {});

// One CSV cell (RFC 4180): quoted when it holds a comma, a quote or a line
// break, and never a formula: a text a spreadsheet would take for one (one
// starting with = or @, a tab or a carriage return, or with + or - and
// more after it) gets a leading apostrophe; a name + or - alone is written
// as it is.
std::string CsvCell(const std::string& text);
// A CSV line of cells, ending in CR LF.
std::string CsvLine(const std::vector<std::string>& cells);
// The examples course's confusion tables as CSV, as both front ends write
// them: the header («набор», «задуман \ распознан», the names, «нет»), then
// a row per character with examples, the training set's, then the test
// set's; a set that is not there (null) has no rows.
std::string ConfusionCsv(const Lesson& lesson, const ExampleFigures* training,
                         const ExampleFigures* test);
// A comparison as CSV: its header, then its rows.
std::string ComparisonCsv(const std::vector<ComparisonRow>& rows);
// The test examples the lesson's course answers wrongly, those at `listed`
// places of its list (ExampleCourse::Wrong): the header («задуман»,
// «распознан как», «файл»), then a row each, the file empty for a noisy
// copy. As cells, for a table, and as CSV.
std::vector<std::vector<std::string>> WrongExampleRows(const Lesson& lesson,
                                                       const std::vector<int>& listed);
std::string WrongExamplesCsv(const Lesson& lesson, const std::vector<int>& listed);

// A name that differs from one of the lesson's only in case, said beside
// it: " (регистр букв важен: «L»)".
std::string CaseMattersText(std::string_view name);

// What a picture of another size became, as both front ends say it: "рисунок
// 300 × 300 пикселей приведён к полю 30 × 30: …" (lower case, no full stop).
std::string ScaledToFieldText(int width, int height);
// The same for a drawing among many, said beside its path.
inline constexpr const char* kScaledExampleText = "рисунок другого размера приведён к полю 30 × 30";

// A text with the message box's line break (a lone carriage return) written
// as a line feed, for a terminal.
std::string WithLineFeeds(std::string_view text);

// The learning-rate list's entries, by position: the window's list and the
// companion's --rate take them.
inline constexpr std::string_view kLearningRateTexts[kLearningPresetCount] = {"0.2", "0.7"};
// The list's pairs of rate and passes: "0.2 и 3 прохода или 0.7 и 6 проходов".
std::string PresetPairsText();

// The captions of the main window's output and weight grids, which the
// companion's text report follows.
inline constexpr std::string_view kOutputGridCaption = "Выход персептрона:";
inline constexpr std::string_view kWeightGridCaption = "Весовые коэффициенты персептрона:";

// Whether an output fires at a net input: "срабатывает" or "не срабатывает".
std::string_view FiringWords(double netInput);
// The firing rule: "выход срабатывает при сетевом входе от 0 и выше".
std::string FiringRuleText();

// What the noise test makes and counts, from its constants: "по 20 копий
// каждого эталона, в которых от 0 % до 50 % из 900 пикселей (шагом 5 %)
// заменены на противоположные (чёрный ↔ белый)".
std::string NoiseTestText();

// Why training stopped short, and how to go on: for the error box and the
// companion.
std::string TrainingStoppedText(const Lesson& lesson, const TrainingStopped& stopped);

}  // namespace ocr
