#pragma once

// What the program does before it makes its windows: it sets up the
// application, and moves into the user's own template folder.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <iosfwd>

namespace ocr::ui {

// What the program sets for the whole application before it makes a window:
// Qt's own texts in Russian (from Qt's translations folder, or `qtTexts`;
// without them Qt's texts stay English), its names, version and icon, and
// the window font as everyone's default, so that no widget lays out its
// first text in another font (and loads that font for nothing).
void SetUpApplication();
void SetUpApplication(const QString& qtTexts);
// Only the texts and names, which need no display: enough for --help and
// --version.
void SetUpTextsAndNames(const QString& qtTexts);

// The installed templates: share/glyph-perceptron/templates beside the
// program's bin folder, in an installation and in a build tree alike.
std::filesystem::path InstalledTemplateFolder();

// Prepares the user's template folder from the installed templates and makes
// it the working directory. A failure is shown in an error box and written
// to `err`; the result is then false.
bool EnterUserTemplateFolder(const std::filesystem::path& installed, std::ostream& err);

}  // namespace ocr::ui
