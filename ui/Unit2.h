#pragma once

// The new template dialog: the user draws a tenth template and names it.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "ui/controls.h"
#include "ui/pen.h"
#include "ui/picture_view.h"
#include "ui/window_style.h"

namespace ocr::ui {

class TForm1;

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(TForm1& form1, QWidget* parent = nullptr);

  // True from an OK that saved the template until the dialog is next opened.
  bool TemplateSaved = false;

  // The name under which OK last saved the user template; empty before the
  // first. The name field also holds refused and abandoned names, so the
  // file is never taken from it.
  const std::string& SavedTemplateName() const { return savedTemplateName_; }

  void FormActivate();
  void Button1Click();  // "Ок!"
  void Button2Click();  // the eraser
  void Image1MouseDown();
  void Image1MouseMove(int x, int y);
  void Image1MouseUp();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  PictureView* Image1;
  SpinEdit* SpinEdit1;
  QPushButton* Button1;
  QPushButton* Button2;
  QLineEdit* Edit1;
  EdgeStrip* Splitter1;
  EdgeStrip* Splitter2;
  EdgeStrip* Splitter3;
  EdgeStrip* Splitter4;

  Pen pen;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TForm1& form1_;
  std::string savedTemplateName_;
};

// Texts of the dialogs' own messages.
inline constexpr const char* kNameMissingForNewTemplate =
    "Вы забыли ввести название для нового эталона!";
inline constexpr const char* kNameNotAFileName =
    "Название эталона не может быть «.» или «..» и не может содержать «/» и управляющие "
    "символы!";
inline constexpr const char* kNameOfInstalledFile =
    "Это название занято эталоном, установленным вместе с программой. Введите другое "
    "название!";

}  // namespace ocr::ui
