#include "templates/template_files.h"

#include <stdexcept>

namespace ocr {

std::string TemplateFileName(int index, std::string_view userTemplateName) {
  if (index >= 1 && index <= static_cast<int>(kBuiltInTemplateFiles.size())) {
    return std::string(kBuiltInTemplateFiles[static_cast<std::size_t>(index - 1)]);
  }
  if (index == 10) return std::string(userTemplateName) + ".bmp";
  throw std::out_of_range("template index outside 1..10");
}

std::string ChoiceFileName(int position, std::string_view text) {
  if (position == 7) return "Plus.bmp";
  if (position == 8) return "Ampersant.bmp";
  return std::string(text) + ".bmp";
}

}  // namespace ocr
