#pragma once

// Which file holds which template. Names are bare: they resolve against the
// process's working directory.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ocr {

inline constexpr std::string_view kEmptyFileName = "Empty.bmp";

// Template names at start-up, index 1..9; also the captions of their buttons.
inline constexpr std::array<std::string_view, 9> kBuiltInTemplateNames = {"O", "Q", "S", "L", "5",
                                                                          "4", "3", "+", "&"};

inline constexpr std::array<std::string_view, 9> kBuiltInTemplateFiles = {
    "O.bmp", "Q.bmp", "S.bmp", "L.bmp", "5.bmp", "4.bmp", "3.bmp", "Plus.bmp", "Ampersant.bmp"};

// Index 1..9 gives the installed file; 10 gives the user template's name as
// typed, followed by ".bmp". Throws std::out_of_range for other indexes.
std::string TemplateFileName(int index, std::string_view userTemplateName);

}  // namespace ocr

namespace ocr {

enum class TemplateNameCheck {
  Accepted,
  Empty,
  // Could leave the working directory or is no valid file name: "/", a NUL
  // or another control character, "." or "..".
  NotAFileName,
  // Would replace a file installed with the program.
  InstalledFile,
  // Longer than kMaxTemplateNameLength characters: no kept lesson takes it.
  TooLong,
};

// Checks the name of a new template, which becomes its file name followed by
// ".bmp". Spaces and letters of any script are accepted as typed.
TemplateNameCheck CheckNewTemplateName(std::string_view name);

// Checks a template's new caption, which names no file: Empty, TooLong or
// Accepted.
TemplateNameCheck CheckTemplateCaption(std::string_view name);

// The longest name a template is given, in characters: the dialogs' name
// fields take no more.
inline constexpr std::size_t kMaxTemplateNameLength = 10;

// A name's length in characters: code points of UTF-8, an emoji one.
std::size_t TemplateNameLength(std::string_view name);

// Whether a name can caption a template, as the dialogs name one: not empty
// and at most kMaxTemplateNameLength characters (code points of UTF-8).
bool IsTemplateCaption(std::string_view name);

}  // namespace ocr
