/*
 * Counts graded drawings in a table of meant against recognised character and lays that table and
 * the noise test out as rows of text. Add puts a drawing into one cell. The sums and ConfusionRow
 * work from the cells on each call, so there is no separate total to keep in step.
 */
#include "companion/grading.h"

namespace ocr::companion {

int Grades::Drawings(int meant) const {
  int sum = 0;
  for (const int n : counts[static_cast<std::size_t>(meant - 1)]) sum += n;
  return sum;
}

int Grades::Drawings() const {
  int sum = 0;
  for (int k = 1; k <= static_cast<int>(counts.size()); ++k) sum += Drawings(k);
  return sum;
}

int Grades::RightOnes() const {
  int sum = 0;
  for (int k = 1; k <= static_cast<int>(counts.size()); ++k) sum += RightOnes(k);
  return sum;
}

std::vector<std::string> Grades::ConfusionRow(int meant, const std::string& name) const {
  const auto& row = counts[static_cast<std::size_t>(meant - 1)];
  std::vector<std::string> cells = {name};
  for (std::size_t recognised = 1; recognised < row.size(); ++recognised) {
    cells.push_back(std::to_string(row[recognised]));
  }
  // None is shown last though it is stored first: with two characters, counts {1, 4, 0} under the
  // name A give A, 4, 0, 1.
  cells.push_back(std::to_string(row[0]));
  return cells;
}

void Grades::Add(const GradedDrawing& drawing) {
  if (!drawing.Graded()) return;
  // No winner falls into column 0. meant must lie in 1..counts.size(), or the index leaves the
  // table.
  ++counts[static_cast<std::size_t>(*drawing.meant - 1)]
          [static_cast<std::size_t>(drawing.recognition.winner.value_or(0))];
}

std::optional<Grades> GradesOf(const Grading& grading) {
  // Default-made Grades have no rows, sum to 0 and so give none too.
  if (grading.grades.Drawings() == 0) return std::nullopt;
  return grading.grades;
}

std::vector<std::vector<std::string>> NoiseTable(const Lesson& lesson,
                                                 const NoiseTestResult& noise) {
  std::vector<std::string> header = {"шум, %", "пикселей"};
  const auto names = lesson.TemplateNames();
  header.insert(header.end(), names.begin(), names.end());
  header.push_back("всего");
  std::vector<std::vector<std::string>> table = {header};
  for (std::size_t level = 0; level < noise.percents.size(); ++level) {
    std::vector<std::string> row = {std::to_string(noise.percents[level]),
                                    std::to_string(FlippedPixels(noise.percents[level]))};
    for (const int n : noise.recognised[level]) row.push_back(std::to_string(n));
    row.push_back(std::to_string(noise.Total(level)));
    table.push_back(std::move(row));
  }
  return table;
}

}  // namespace ocr::companion
