// Starts the program: reads the command line, moves into the user's own
// template folder, then makes the main window and the two dialogs, hidden.

#include <QApplication>
#include <QCommandLineParser>
#include <iostream>

#include "ui/program_windows.h"
#include "ui/start_up.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Обучение однослойного персептрона распознаванию символов, нарисованных мышью.\n"
      "Эталоны хранятся в папке пользователя $XDG_DATA_HOME/glyph-perceptron/templates\n"
      "(по умолчанию ~/.local/share/glyph-perceptron/templates); недостающие эталоны\n"
      "копируются туда из установленных при каждом запуске."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(application);

  if (!ocr::ui::EnterUserTemplateFolder(ocr::ui::InstalledTemplateFolder(), std::cerr)) return 1;
  ocr::ui::ProgramWindows windows;
  windows.form1.show();
  return QApplication::exec();
}
