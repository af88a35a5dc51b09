/*
 * Writes graded drawings as CSV straight to the caller's stream, keeping no rows of its own. Begin
 * puts out the header, Drawing one row per file as it comes, and End the confusion and noise
 * tables, with an empty row before each. Begin and End both look at the drawing count: at zero
 * there is no header, and a noise table then starts the output without an empty row.
 */
#include "companion/csv_report.h"

#include "lesson/valid_utf8.h"

namespace ocr::companion {

namespace {

// A share as a whole number of percent, which a spreadsheet reads as a
// number whatever its decimal separator.
std::string Percent(int part, int whole) { return std::to_string(WholePercent(part, whole)); }

// Cells arrive as raw text; quoting happens here alone, so a caller that quoted its own would have
// it done twice.
void Row(std::ostream& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << CsvCell(cells[i]);
  out << "\r\n";
}

void PrintNoise(const Grading& grading, std::ostream& out) {
  if (!grading.noise) return;
  out << "\r\n";
  for (const auto& row : NoiseTable(grading.lesson, *grading.noise)) Row(out, row);
}

}  // namespace

namespace {

class Csv final : public Report {
 public:
  explicit Csv(std::ostream& out) : out_(out) {}

  void Begin(const Grading& grading) override {
    if (grading.drawingCount > 0) Row(out_, {"файл", "задуман", "распознан", "верно"});
  }

  void Drawing(const Grading& grading, const GradedDrawing& d) override {
    const std::string meant = d.meant ? grading.lesson.TemplateName(*d.meant) : "";
    if (d.failure) {
      Row(out_, {d.file, meant, "не прочитан", ""});
      return;
    }
    const std::string recognised = d.winnerName.value_or("нет");
    // The last cell stays empty for an ungraded drawing, so "нет" there means a wrong answer,
    // while in the cell before it means no winner.
    Row(out_, {d.file, meant, recognised, d.Graded() ? (d.Right() ? "да" : "нет") : ""});
  }

  void End(const Grading& grading) override {
    if (grading.drawingCount == 0) {
      // The noise test alone: its table is the whole file.
      if (grading.noise) {
        for (const auto& row : NoiseTable(grading.lesson, *grading.noise)) Row(out_, row);
      }
      return;
    }
    if (const auto grades = GradesOf(grading)) PrintGrades(grading.lesson, *grades);
    PrintNoise(grading, out_);
  }

 private:
  void PrintGrades(const Lesson& lesson, const Grades& grades) {
    out_ << "\r\n";
    const auto names = lesson.TemplateNames();
    Row(out_, ConfusionHeader(lesson, {"задуман \\ распознан"},
                              {kTotalHeader, "верно", kRightPercentHeader}));
    for (int k = 1; k <= lesson.TemplateCount(); ++k) {
      // Skipping characters without drawings also keeps a zero whole out of the percentage below.
      if (grades.Drawings(k) == 0) continue;
      std::vector<std::string> row = grades.ConfusionRow(k, names[static_cast<std::size_t>(k - 1)]);
      row.push_back(std::to_string(grades.Drawings(k)));
      row.push_back(std::to_string(grades.RightOnes(k)));
      row.push_back(Percent(grades.RightOnes(k), grades.Drawings(k)));
      Row(out_, row);
    }
    // Label, one column per template and one for none: 3 templates give 5 cells, and the three
    // totals make 8.
    std::vector<std::string> total(names.size() + 2, "");
    total.front() = "всего";
    total.push_back(std::to_string(grades.Drawings()));
    total.push_back(std::to_string(grades.RightOnes()));
    total.push_back(Percent(grades.RightOnes(), grades.Drawings()));
    Row(out_, total);
  }

  std::ostream& out_;
};

}  // namespace

std::unique_ptr<Report> CsvReport(std::ostream& out) { return std::make_unique<Csv>(out); }

}  // namespace ocr::companion
