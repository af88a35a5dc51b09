#pragma once

// How a lesson's characters are named outside it: by a folder of drawings
// or a word on a command line. A name means a character when it is the
// character's name or the name of its template file without ".bmp" (Plus
// for +, Ampersant for &); the case of letters matters, and nothing else is
// guessed.

#include <optional>
#include <string>

#include "lesson/lesson.h"

namespace ocr {

// The character a name means; none for anything else.
std::optional<int> TemplateNamed(const Lesson& lesson, const std::string& name);
// The folder a drawing lies in, by its last name ("L" for drawings/L/anna.bmp).
std::string FolderOf(const std::string& file);
// The character a drawing's folder names (drawings/L/anna.bmp: L).
std::optional<int> MeantByFolder(const Lesson& lesson, const std::string& file);

// The names TemplateNamed takes, for a message: "O, Q, S, L, 5, 4, 3, + или
// Plus, & или Ampersant".
std::string TemplateNamesText(const Lesson& lesson);
// Why a name is no character's, for a message: a character's name when it
// differs only in the case of its Latin letters ("l" is not "L"), else
// nothing.
std::optional<std::string> NameInOtherCase(const Lesson& lesson, const std::string& name);

}  // namespace ocr
