#pragma once

// The change template dialog: the user picks a template, redraws it and
// gives it a new name.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "ui/forms/template_dialog.h"

namespace ocr::ui {

class TForm3 : public TemplateDialog {
  Q_OBJECT
 public:
  explicit TForm3(SharedLesson& lesson, QWidget* parent = nullptr);

  void FormActivate() override;
  void ComboBox1Select(int position);
  void Button1Click();  // the eraser
  void Button2Click();  // "Ок!"

  // The template chosen last: its list position, which is also its column
  // in the output grid. Kept across openings.
  int EditedIndex = 0;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  ListComboBox* ComboBox1;
  QPushButton* Button1;
  QPushButton* Button2;

 private:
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
