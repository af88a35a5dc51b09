// Starts the program: the main window first, then the two dialogs, hidden.

#include <QApplication>

#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ocr::ui::SetUpApplication();

  ocr::ui::TForm1 form1;
  ocr::ui::TForm2 form2(form1, &form1);
  ocr::ui::TForm3 form3(form1, &form1);
  form1.SetDialogs(&form2, &form3);
  form1.show();
  return QApplication::exec();
}
