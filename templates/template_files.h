#pragma once

// Which file holds which template. Names are bare: they resolve against the
// process's working directory.

#include <array>
#include <string>
#include <string_view>

namespace ocr {

inline constexpr std::string_view kEmptyFileName = "Empty.bmp";

// Template names at start-up, index 1..9; also the captions of their buttons.
inline constexpr std::array<std::string_view, 9> kBuiltInTemplateNames = {
    "O", "Q", "S", "L", "5", "4", "3", "+", "&"};

inline constexpr std::array<std::string_view, 9> kBuiltInTemplateFiles = {
    "O.bmp", "Q.bmp", "S.bmp", "L.bmp", "5.bmp", "4.bmp", "3.bmp", "Plus.bmp", "Ampersant.bmp"};

// Index 1..9 gives the installed file; 10 gives the user template's name as
// typed, followed by ".bmp". Throws std::out_of_range for other indexes.
std::string TemplateFileName(int index, std::string_view userTemplateName);

// The file of the entry at a 0-based position of the change-template list:
// "Plus.bmp" at 7, "Ampersant.bmp" at 8, otherwise the entry's text and ".bmp".
std::string ChoiceFileName(int position, std::string_view text);

}  // namespace ocr
