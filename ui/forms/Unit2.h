#pragma once

// The new template dialog: the user draws a tenth template and names it.

#include <QLabel>
#include <QPushButton>
#include <string>

#include "ui/forms/template_dialog.h"

namespace ocr::ui {

class TForm2 : public TemplateDialog {
  Q_OBJECT
 public:
  explicit TForm2(SharedLesson& lesson, QWidget* parent = nullptr);

  void FormActivate() override;
  void Button1Click();  // "Ок!"
  void Button2Click();  // the eraser

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QPushButton* Button1;
  QPushButton* Button2;
};

}  // namespace ocr::ui
