/*
 * Matches names from outside with a lesson's characters, which are numbered from 1, and words the
 * messages for names that fail. Drawings reach the same lookup through the last folder of their
 * path.
 */
#include "lesson/character_names.h"

#include <filesystem>

namespace ocr {

std::optional<int> TemplateNamed(const Lesson& lesson, const std::string& name) {
  // FolderOf gives an empty name for a bare "anna.bmp".
  if (name.empty()) return std::nullopt;
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    if (name == lesson.TemplateName(k)) return k;
  }
  // A pass of its own, so that any character's name wins over an earlier character's file name.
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
    // Other bytes pass unchanged, which keeps multibyte UTF-8 letters whole.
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

// An exact name matches here too, so the answer speaks of case only after TemplateNamed has found
// nothing.
std::optional<std::string> NameInOtherCase(const Lesson& lesson, const std::string& name) {
  const std::string folded = LatinLowerCase(name);
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    for (const std::string& valid : {lesson.TemplateName(k), FileStem(lesson, k)}) {
      if (LatinLowerCase(valid) == folded) return valid;
    }
  }
  return std::nullopt;
}

}  // namespace ocr
