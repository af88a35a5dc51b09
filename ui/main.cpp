// Starts the program: the main window first, then the two dialogs, hidden.

#include <QApplication>

#include "ui/program_windows.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();

  ocr::ui::ProgramWindows windows;
  windows.form1.show();
  return QApplication::exec();
}
