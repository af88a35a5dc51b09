#include "companion/text_report.h"

#include "engine/recognition.h"
#include "lesson/lesson_texts.h"
#include "lesson/valid_utf8.h"

namespace ocr::companion {
namespace {

std::string Tabbed(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + PrintableText(cells[i]);
  return line;
}

// Names and paths come from files and users: a line break in one must not
// forge a line of the report, nor an escape sequence steer the terminal.
std::string Shown(const std::string& line) {
  return line == kRecognitionErrorText ? WithLineFeeds(line) : PrintableText(line);
}

}  // namespace

void PrintText(const Grading& grading, std::ostream& out) {
  out << "Весовые коэффициенты персептрона:\n"
      << Tabbed(BiasHeaders()) << '\n'
      << Tabbed(BiasTexts(grading.lesson)) << '\n';
  for (const auto& r : grading.drawings) {
    out << '\n' << PrintableText(r.file) << '\n';
    if (r.failure) {
      out << "не прочитан: " << PrintableText(r.failure->reason) << '\n';
      continue;
    }
    out << "Выход персептрона:\n"
        << Tabbed(grading.lesson.TemplateNames()) << '\n'
        << Tabbed(r.recognition.OutputTexts()) << '\n';
    for (const auto& line : r.lines) out << Shown(line) << '\n';
  }
}

}  // namespace ocr::companion
