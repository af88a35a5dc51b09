/*
 * Maps template indexes to bare file names and decides which names a template may take. A name for
 * a new file passes the caption check first, then a byte scan and a comparison with the installed
 * files; a caption alone is held only to the length rule. Nothing here touches the disk, so
 * acceptance does not tell whether the file already exists.
 */
#include "templates/template_files.h"

#include <stdexcept>

namespace ocr {

std::string TemplateFileName(int index, std::string_view userTemplateName) {
  // Indexes count from 1 and the array from 0: index 8 reads slot 7, "Plus.bmp".
  if (index >= 1 && index <= static_cast<int>(kBuiltInTemplateFiles.size())) {
    return std::string(kBuiltInTemplateFiles[static_cast<std::size_t>(index - 1)]);
  }
  if (index == 10) return std::string(userTemplateName) + ".bmp";
  throw std::out_of_range("template index outside 1..10");
}

}  // namespace ocr

namespace ocr {

TemplateNameCheck CheckNewTemplateName(std::string_view name) {
  if (const auto caption = CheckTemplateCaption(name); caption != TemplateNameCheck::Accepted) {
    return caption;
  }
  if (name == "." || name == "..") return TemplateNameCheck::NotAFileName;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const bool c0 = byte < 0x20 || byte == 0x7F;
    // U+0080..U+009F in UTF-8.
    const bool c1 = byte == 0xC2 && i + 1 < name.size() &&
                    static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    // A slash can be sought byte by byte, since UTF-8 builds multi-byte characters only from bytes
    // of 0x80 and above.
    if (c0 || c1 || byte == '/') return TemplateNameCheck::NotAFileName;
  }
  const std::string file = std::string(name) + ".bmp";
  // Whole file names are compared, case included: "Plus" is refused, while "+" passes and becomes
  // "+.bmp".
  if (file == kEmptyFileName) return TemplateNameCheck::InstalledFile;
  for (const auto installed : kBuiltInTemplateFiles) {
    if (file == installed) return TemplateNameCheck::InstalledFile;
  }
  return TemplateNameCheck::Accepted;
}

std::size_t TemplateNameLength(std::string_view name) {
  std::size_t characters = 0;
  // The bytes C3 A9 count once: C3 masks to C0, A9 to 80.
  for (const char byte : name) {
    // Every byte but a continuation byte starts a character.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
  }
  return characters;
}

TemplateNameCheck CheckTemplateCaption(std::string_view name) {
  if (name.empty()) return TemplateNameCheck::Empty;
  if (TemplateNameLength(name) > kMaxTemplateNameLength) return TemplateNameCheck::TooLong;
  return TemplateNameCheck::Accepted;
}

bool IsTemplateCaption(std::string_view name) {
  const std::size_t characters = TemplateNameLength(name);
  return characters >= 1 && characters <= kMaxTemplateNameLength;
}

}  // namespace ocr
