/*
 * Changing a template starts from a list that each activation refills, dropping the earlier
 * choice. Picking an entry loads its picture into the field, and OK passes the picture and name to
 * the lesson once all its checks succeed.
 */
#include "ui/forms/Unit3.h"

#include "ui/common/message_boxes.h"

namespace ocr::ui {

TForm3::TForm3(SharedLesson& lesson, QWidget* parent)
    : TemplateDialog(lesson, {QStringLiteral("Изменение эталона"), {311, 274}, {363, 268}},
                     parent) {
  Label4 = MakeLabel(this, QStringLiteral("Выберете эталон для изменения:"), {16, 16});
  ComboBox1 = new ListComboBox(this);
  ComboBox1->setGeometry(16, 32, 145, 21);
  ComboBox1->setEditText(kTemplateListPlaceholder);
  MakeDrawingControls({QStringLiteral("Поле для изменения эталона:"), 56, 72,
                       QStringLiteral("Новое название эталона:"), 104, 232},
                      {Label1, Label2, Button1, Label3, Button2});
  NameByLabel(Label4, ComboBox1);
  SetTabOrder({SpinEdit1, Button1, Edit1, Button2, ComboBox1});
  // The list's text field sits first in the focus chain, having been made
  // first; the dialog opens on the first control of its tab order instead.
  SpinEdit1->setFocus();

  // The activated signal comes from the user's choice alone, so resetting the index in
  // FormActivate does not load a picture.
  ConnectCommand(this, ComboBox1, &QComboBox::activated,
                 [this](int position) { ComboBox1Select(position); });
  ConnectCommand(this, Button1, &QPushButton::clicked, [this] { Button1Click(); });
  ConnectCommand(this, Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

void TForm3::FormActivate() {
  lesson_.Model().BeginChangeTemplate();
  chosenSinceOpening_ = false;
  ComboBox1->clear();
  for (const auto& name : lesson_.Model().TemplateNames()) {
    ComboBox1->addItem(QString::fromStdString(name));
  }
  // Qt selects the first item added to an empty list. Clearing that selection also empties the
  // edit text, so the placeholder has to be set afterwards.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(kTemplateListPlaceholder);
}

// List positions count from 0 and the lesson's templates from 1: the third entry arrives as
// position 2 and loads template 3. OK adds the same 1 to EditedIndex.
void TForm3::ComboBox1Select(int position) {
  EditedIndex = position;
  chosenSinceOpening_ = true;
  Image1->SetPicture(lesson_.Model().TemplatePicture(position + 1));
}

void TForm3::Button2Click() {
  const std::string name = Edit1->text().toStdString();
  if (name.empty()) {
    Boxes().Message(this, QString::fromUtf8(kNameMissingForChange));
    return;
  }
  if (!chosenSinceOpening_) {
    Boxes().Message(this, QString::fromUtf8(kNoTemplateChosen));
    return;
  }
  // This check needs the template's number, so it follows the test that one was chosen.
  if (RefuseName(Lesson::CheckChangedName(EditedIndex + 1, name), kNameMissingForChange)) return;
  Image1->SetPicture(lesson_.Model().ChangeTemplate(EditedIndex + 1, Image1->Picture(), name));
  accept();
}

void TForm3::Button1Click() { Image1->ToggleEraser(Button1); }

}  // namespace ocr::ui
