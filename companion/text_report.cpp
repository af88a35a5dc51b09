/*
 * Writes a graded run to a stream as tab-separated text. The bias grid comes first, then a block
 * for each drawing, then the grades and the noise table where there are any. Nothing is buffered:
 * Begin, Drawing and End each write straight to the one stream, so the order of the calls is the
 * order of the report.
 */
#include "companion/text_report.h"

#include "engine/recognition.h"
#include "lesson/lesson_texts.h"
#include "lesson/valid_utf8.h"

namespace ocr::companion {

std::string Tabbed(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += '\t';
    line += PrintableText(cells[i]);
  }
  return line;
}

namespace {

// Names and paths come from files and users: a line break in one must not
// forge a line of the report, nor an escape sequence steer the terminal.
std::string Shown(const std::string& line) {
  // The comparison is with the whole line, so a line that merely contains the error text is still
  // made printable.
  return line == kRecognitionErrorText ? WithLineFeeds(line) : PrintableText(line);
}

// Needs r.meant to be set, as it is read unchecked; Drawing tests it before calling. The missing
// winner is ruled out before the last return, which reads the winner's name.
std::string Verdict(const Lesson& lesson, const GradedDrawing& r) {
  std::string line = "Задуман: " + PrintableText(lesson.TemplateName(*r.meant)) + " — ";
  if (r.Right()) return line + "распознан верно";
  if (!r.winnerName) return line + "не распознан";
  return line + "распознан как " + PrintableText(*r.winnerName);
}

// The share right per meant character and in all, then the confusion table.
void PrintGrades(const Lesson& lesson, const Grades& grades, std::ostream& out) {
  out << "\nВерно распознано:\n";
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    // A character that no drawing was meant as gets no line, and so no percentage of zero
    // drawings.
    if (grades.Drawings(k) == 0) continue;
    out << Tabbed(
               {lesson.TemplateName(k),
                std::to_string(grades.RightOnes(k)) + " из " + std::to_string(grades.Drawings(k)),
                PercentText(grades.RightOnes(k), grades.Drawings(k))})
        << '\n';
  }
  out << Tabbed({"Всего",
                 std::to_string(grades.RightOnes()) + " из " + std::to_string(grades.Drawings()),
                 PercentText(grades.RightOnes(), grades.Drawings())})
      << "\n\nЗадуман \\ распознан:\n";
  const auto names = lesson.TemplateNames();
  out << Tabbed(ConfusionHeader(lesson, {""})) << '\n';
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    if (grades.Drawings(k) == 0) continue;
    // Characters count from 1 and the names from 0, so character 3 takes names[2].
    const auto row = grades.ConfusionRow(k, names[static_cast<std::size_t>(k - 1)]);
    out << Tabbed(row) << '\n';
  }
}

}  // namespace

namespace {

class Text final : public Report {
 public:
  explicit Text(std::ostream& out) : out_(out) {}

  void Begin(const Grading& grading) override {
    out_ << kWeightGridCaption << '\n'
         << Tabbed(BiasHeaders()) << '\n'
         << Tabbed(BiasTexts(grading.lesson)) << '\n';
  }

  void Drawing(const Grading& grading, const GradedDrawing& r) override {
    out_ << '\n' << PrintableText(r.file) << '\n';
    if (r.failure) {
      out_ << "не прочитан: " << PrintableText(r.failure->reason) << '\n';
      // A drawing that could not be read ends here, with its name and the reason but no outputs or
      // verdict.
      return;
    }
    out_ << kOutputGridCaption << '\n'
         << Tabbed(grading.lesson.TemplateNames()) << '\n'
         << Tabbed(r.recognition.OutputTexts()) << '\n';
    for (const auto& line : r.lines) out_ << Shown(line) << '\n';
    if (r.meant) out_ << Verdict(grading.lesson, r) << '\n';
  }

  void End(const Grading& grading) override {
    // Grades and noise are independent: either block may appear without the other.
    if (const auto grades = GradesOf(grading)) PrintGrades(grading.lesson, *grades, out_);
    if (grading.noise) {
      out_ << "\nПроверка шумом (seed " << grading.noise->seed << ", по " << grading.noise->samples
           << " копий каждого эталона; узнано копий):\n";
      for (const auto& row : NoiseTable(grading.lesson, *grading.noise)) {
        out_ << Tabbed(row) << '\n';
      }
    }
  }

 private:
  // Borrowed, so the stream must outlive the report.
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<Report> TextReport(std::ostream& out) { return std::make_unique<Text>(out); }

}  // namespace ocr::companion
