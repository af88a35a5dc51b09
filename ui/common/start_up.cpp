#include "ui/common/start_up.h"

#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <system_error>

#include "templates/file_io.h"
#include "templates/user_folder.h"
#include "ui/common/message_boxes.h"
#include "ui/common/window_style.h"

namespace ocr::ui {

void SetUpApplication() { SetUpApplication(QLibraryInfo::path(QLibraryInfo::TranslationsPath)); }

void SetUpTextsAndNames(const QString& qtTexts) {
  // The whole interface is Russian, so Qt's own texts (context menus, the
  // spin boxes' steps, the command-line help) are too, whatever the locale.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                       QStringLiteral("_"), qtTexts)) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
  QCoreApplication::setApplicationName(QStringLiteral("glyph-perceptron"));
  QCoreApplication::setApplicationVersion(QStringLiteral(GLYPH_VERSION));
  QCoreApplication::setOrganizationName(QStringLiteral("Glyph Perceptron"));
}

void SetUpApplication(const QString& qtTexts) {
  SetUpTextsAndNames(qtTexts);
  // Every window carries the program's icon, in the sizes drawn for it.
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/net.glyphperceptron.GlyphPerceptron.png").arg(size),
                 QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
  // The desktop knows the program by its menu entry. No display name: Qt
  // would append it to every window's caption, and the captions are exact.
  QGuiApplication::setDesktopFileName(QStringLiteral("net.glyphperceptron.GlyphPerceptron"));
  QApplication::setFont(WindowFont());
}

std::filesystem::path InstalledTemplateFolder() {
  return ocr::InstalledTemplateFolder(
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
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
