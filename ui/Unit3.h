#pragma once

// The change template dialog: the user picks a template, redraws it and
// gives it a new name.

#include <QComboBox>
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

class TForm3 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm3(TForm1& form1, QWidget* parent = nullptr);

  // True from an OK that saved the template until the dialog is next opened.
  bool TemplateSaved = false;
  // The template chosen last: its file and its list position, which is also
  // its column in the output grid. Kept across openings.
  std::string EditedFileName;
  int EditedIndex = 0;

  void FormActivate();
  void ComboBox1Select(int position);
  void Button1Click();  // the eraser
  void Button2Click();  // "Ок!"
  void Image1MouseDown();
  void Image1MouseMove(int x, int y);
  void Image1MouseUp();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  ListComboBox* ComboBox1;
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
  // Whether a template was chosen since this opening; OK writes nothing
  // without one, so the blank field never replaces the template chosen last.
  bool chosenSinceOpening_ = false;
};

// One space and 38 hyphens.
inline const QString kTemplateListPlaceholder =
    QStringLiteral(" --------------------------------------");
inline constexpr const char* kNameMissingForChange = "Вы забыли ввести новое название для эталона!";
inline constexpr const char* kNoTemplateChosen = "Сначала выберите в списке эталон для изменения!";

}  // namespace ocr::ui
