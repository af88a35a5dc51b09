#pragma once

// Each user's own template folder. The program reads and writes its
// templates in its working directory; started from a menu or from any
// folder, it works in this one, filled from the installed templates.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/glyph_raster.h"

namespace ocr {

// $XDG_DATA_HOME/glyph-perceptron/templates; an unset, empty or relative
// XDG_DATA_HOME means ~/.local/share. Either variable may be null. Throws
// TemplateFileError when there is no home folder to go by.
std::filesystem::path UserTemplateFolder(const char* xdgDataHome, const char* home);

// $XDG_DATA_HOME/glyph-perceptron/examples: the examples a user keeps from
// the window, in a folder per character, as a folder of drawings is sorted.
std::filesystem::path UserExamplesFolder(const char* xdgDataHome, const char* home);

// $XDG_DATA_HOME/glyph-perceptron/last-lesson.json: the lesson the window
// had when it last closed.
std::filesystem::path LastLessonFile(const char* xdgDataHome, const char* home);

// Saves a drawing as the next example in `folder` (made, for this user only,
// when missing): 1.bmp, 2.bmp, ..., under the first number no name has, so
// that nothing is ever replaced, and whole or not at all. A `folder` that
// is a link is refused: the examples stay inside the examples folder.
// Returns its path. Throws TemplateFileError.
std::filesystem::path SaveNewExample(const GlyphRaster& picture,
                                     const std::filesystem::path& folder);

// The files kept as examples in `folder`, a character's folder of the
// examples folder: its regular files, never a link or what one names, and
// nothing at all when the folder itself is a link to somewhere else.
// Sorted as their numbers go (2.bmp before 10.bmp). What killed saves left
// there goes first (RemoveDeadWritersFiles).
std::vector<std::filesystem::path> KeptExampleFiles(const std::filesystem::path& folder);

struct KeptExample {
  std::filesystem::path file;
  GlyphRaster field;  // what the file gives the field (ReadDrawingFile)
};

// The examples kept in `folder`: those of KeptExampleFiles(folder) that read
// as drawings, in the same order. Anything else there is no example this
// program kept, and is neither shown nor offered for deletion.
std::vector<KeptExample> KeptExamples(const std::filesystem::path& folder);

// Deletes one of KeptExampleFiles(folder), only while it is one: a regular
// file right in `folder`, which is no link. Throws TemplateFileError with
// the reason otherwise, or when the system refuses.
void DeleteKeptExample(const std::filesystem::path& folder, const std::string& fileName);

// The installed templates of a program in `programFolder` (its bin/):
// share/glyph-perceptron/templates beside it, in an installation and in a
// build tree alike.
std::filesystem::path InstalledTemplateFolder(const std::filesystem::path& programFolder);

// Makes the folder (and its missing parents, for this user only) and copies
// into it every installed template it lacks. A name that is there, whatever
// it is (a changed template, a link, a dangling link, a directory), is never
// replaced, followed or removed: templates the user changed or added
// survive, and a deleted one comes back. Temporary files of writes whose
// process died are removed (RemoveDeadWritersFiles). Any number of
// simultaneous calls all succeed. Throws TemplateFileError.
void PrepareUserTemplateFolder(const std::filesystem::path& installed,
                               const std::filesystem::path& folder);

}  // namespace ocr
