#include <cmath>
#include <filesystem>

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
  cells.push_back(std::to_string(row[0]));
  return cells;
}

void Grades::Add(const GradedDrawing& drawing) {
  if (!drawing.Graded()) return;
  ++counts[static_cast<std::size_t>(*drawing.meant - 1)]
          [static_cast<std::size_t>(drawing.recognition.winner.value_or(0))];
}

std::optional<Grades> GradesOf(const Grading& grading) {
  if (grading.grades.Drawings() == 0) return std::nullopt;
  return grading.grades;
}

std::optional<int> TemplateNamed(const Lesson& lesson, const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    if (name == lesson.TemplateName(k)) return k;
  }
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    if (name + ".bmp" == lesson.TemplateFile(k)) return k;
  }
  return std::nullopt;
}

std::string FolderOf(const std::string& file) {
  return std::filesystem::path(file).parent_path().filename().string();
}

std::optional<int> MeantByFolder(const Lesson& lesson, const std::string& file) {
  return TemplateNamed(lesson, FolderOf(file));
}

namespace {

std::string FileStem(const Lesson& lesson, int k) {
  const std::string file = lesson.TemplateFile(k);
  return file.ends_with(".bmp") ? file.substr(0, file.size() - 4) : file;
}

std::string LatinLowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string TemplateNamesText(const Lesson& lesson) {
  std::string text;
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    if (k > 1) text += ", ";
    text += lesson.TemplateName(k);
    if (FileStem(lesson, k) != lesson.TemplateName(k)) text += " или " + FileStem(lesson, k);
  }
  return text;
}

std::optional<std::string> NameInOtherCase(const Lesson& lesson, const std::string& name) {
  const std::string folded = LatinLowerCase(name);
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    for (const std::string& valid : {lesson.TemplateName(k), FileStem(lesson, k)}) {
      if (LatinLowerCase(valid) == folded) return valid;
    }
  }
  return std::nullopt;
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
