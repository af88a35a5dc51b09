/*
 * Adding a template starts with activation telling the lesson that a new one begins. OK then
 * checks the name, asks before an existing file is replaced, and hands the drawing to the lesson.
 * A refusal at either step returns early, so the dialog stays open with its drawing.
 */
#include "ui/forms/Unit2.h"

#include "templates/template_files.h"
#include "ui/common/message_boxes.h"

namespace ocr::ui {

TForm2::TForm2(SharedLesson& lesson, QWidget* parent)
    : TemplateDialog(lesson, {QStringLiteral("Ввод нового эталона"), {300, 306}, {366, 231}},
                     parent) {
  MakeDrawingControls({QStringLiteral("Поле ввода нового эталона:"), 16, 64,
                       QStringLiteral("Название нового эталона:"), 96, 192},
                      {Label2, Label1, Button2, Label3, Button1});
  SetTabOrder({SpinEdit1, Edit1, Button1, Button2});
  ConnectCommand(this, Button1, &QPushButton::clicked, [this] { Button1Click(); });
  ConnectCommand(this, Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

void TForm2::FormActivate() { lesson_.Model().BeginNewTemplate(); }

void TForm2::Button1Click() {
  const std::string name = Edit1->text().toStdString();
  if (RefuseName(CheckNewTemplateName(name), kNameMissingForNewTemplate)) return;
  // A drawing kept under the same name would otherwise be lost silently.
  if (lesson_.Model().AddingReplacesAFile(name) &&
      !AskToReplace(this, QString::fromStdString(TemplateFileName(kUserTemplateIndex, name)))) {
    return;
  }
  // The field takes the picture the lesson returns, and only then does the dialog close as
  // accepted.
  Image1->SetPicture(lesson_.Model().AddTemplate(Image1->Picture(), name));
  accept();
}

void TForm2::Button2Click() { Image1->ToggleEraser(Button2); }

}  // namespace ocr::ui
