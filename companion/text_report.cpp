#include "companion/text_report.h"

#include "lesson/lesson_texts.h"

namespace ocr::companion {
namespace {

std::string Tabbed(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line;
}

}  // namespace

void PrintText(const Grading& grading, std::ostream& out) {
  out << "Весовые коэффициенты персептрона:\n"
      << Tabbed(BiasHeaders()) << '\n'
      << Tabbed(BiasTexts(grading.lesson)) << '\n';
  for (const auto& r : grading.drawings) {
    out << '\n' << r.file << '\n';
    if (r.failure) {
      out << "не прочитан: " << r.failure->reason << '\n';
      continue;
    }
    out << "Выход персептрона:\n"
        << Tabbed(grading.lesson.TemplateNames()) << '\n'
        << Tabbed(r.recognition.OutputTexts()) << '\n';
    for (const auto& line : r.lines) out << WithLineFeeds(line) << '\n';
  }
}

}  // namespace ocr::companion
