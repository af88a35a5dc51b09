// Starts the program: reads the command line, moves into the user's own
// template folder, then makes the main window and the two dialogs, hidden.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <iostream>

#include "templates/user_folder.h"
#include "ui/common/guarded_application.h"
#include "ui/common/scale_setting.h"
#include "ui/common/start_up.h"
#include "ui/common/zoom.h"
#include "ui/program_windows.h"

namespace {

void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Обучение однослойного персептрона распознаванию символов, нарисованных мышью.\n"
      "Эталоны хранятся в папке пользователя $XDG_DATA_HOME/glyph-perceptron/templates\n"
      "(по умолчанию ~/.local/share/glyph-perceptron/templates); недостающие эталоны\n"
      "копируются туда из установленных при каждом запуске."));
  parser.addHelpOption();
  parser.addVersionOption();
}

// --help and --version answer without a display, where no window could be
// opened (both end the program). Anything else waits for the application,
// which first takes out Qt's own options (-platform, …).
void AnswerWithoutDisplay(int argc, char** argv) {
  QCoreApplication commandLine(argc, argv);
  ocr::ui::SetUpTextsAndNames(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  (void)parser.parse(QCoreApplication::arguments());
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp();
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
}

}  // namespace

int main(int argc, char** argv) {
  AnswerWithoutDisplay(argc, argv);
  ocr::ui::GuardedApplication application(argc, argv);
  ocr::ui::SetUpApplication();
  ocr::ui::Zoom::Instance().Apply(ocr::ui::SavedScale());

  QCommandLineParser parser;
  DescribeCommandLine(parser);
  parser.process(application);

  if (!ocr::ui::EnterUserTemplateFolder(ocr::ui::InstalledTemplateFolder(), std::cerr)) return 1;
  ocr::ui::ProgramWindows windows;
  windows.KeepLastLessonIn(ocr::LastLessonFile(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  windows.window.show();
  return QApplication::exec();
}
