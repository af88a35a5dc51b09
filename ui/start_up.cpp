/*
 * Finds the installed templates relative to the program's own folder and makes the user's template
 * folder the working directory. A TemplateFileError there is told on the error stream and in a
 * message box, and returned as false; other exceptions go on to the caller.
 */
#include "ui/start_up.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <system_error>

#include "templates/file_io.h"
#include "templates/user_folder.h"
#include "ui/message_boxes.h"

namespace ocr::ui {

std::filesystem::path InstalledTemplateFolder() {
  // A program in /usr/bin gets /usr/share/glyph-perceptron/templates: cleanPath resolves the .. in
  // the text, without asking whether the folder exists.
  const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/../share/glyph-perceptron/templates"));
  return std::filesystem::path(folder.toStdString());
}

bool EnterUserTemplateFolder(const std::filesystem::path& installed, std::ostream& err) {
  try {
    const auto folder = UserTemplateFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    PrepareUserTemplateFolder(installed, folder);
    if (::chdir(folder.c_str()) != 0) {
      throw TemplateFileError(FileAction::Read, folder.string(),
                              std::system_category().message(errno));
    }
    return true;
  } catch (const TemplateFileError& error) {
    err << "glyph-perceptron: " << error.FullPath() << ": " << error.Reason() << '\n';
    Boxes().Error(nullptr, QStringLiteral("Не удалось подготовить папку эталонов.\n\n") +
                               QString::fromStdString(error.UserText()));
    return false;
  }
}

}  // namespace ocr::ui
