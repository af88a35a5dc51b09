/*
 * Runs the dialog that redraws and renames an existing template. Each opening rebuilds the list
 * from the main window's names; a choice loads that template's file into the field, and OK writes
 * the field back to the same file and changes the displayed name. EditedIndex and EditedFileName
 * carry the choice from the list to OK, and chosenSinceOpening_ tells whether they belong to the
 * current opening.
 */
#include "ui/Unit3.h"

#include <QShowEvent>

#include "templates/bmp_file.h"
#include "templates/template_files.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"
#include "ui/pen_field.h"

namespace ocr::ui {

TForm3::TForm3(TForm1& form1, QWidget* parent) : QDialog(parent), form1_(form1) {
  EdgeStrip* strips[4];
  SetUpDialog(this, QStringLiteral("Изменение эталона"), {311, 274}, {363, 268}, strips);
  Splitter1 = strips[0];
  Splitter2 = strips[1];
  Splitter3 = strips[2];
  Splitter4 = strips[3];

  Label4 = MakeLabel(this, QStringLiteral("Выберете эталон для изменения:"), {16, 16});
  ComboBox1 = new ListComboBox(this);
  ComboBox1->setGeometry(16, 32, 145, 21);
  ComboBox1->setEditText(kTemplateListPlaceholder);
  Label1 = MakeLabel(this, QStringLiteral("Поле для изменения эталона:"), {16, 56});
  Image1 = new PictureView(this);
  Image1->setGeometry(16, 72, 185, 185);
  Image1->SetPicture(GlyphRaster());
  Label2 = MakeLabel(this, QStringLiteral("Толщина рисуемой линии:"), {216, 16});
  SpinEdit1 = new SpinEdit(kMinPenThickness, kMaxPenThickness, this);
  SpinEdit1->setGeometry(216, 32, 137, 22);
  Button1 = MakeButton(this, kEraserCaption, {216, 72, 137, 25});
  Label3 = MakeLabel(this, QStringLiteral("Новое название эталона:"), {216, 104});
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(216, 120, 137, 21);
  Edit1->setMaxLength(10);
  Button2 = MakeButton(this, QStringLiteral("Ок!"), {216, 232, 137, 25});

  NameByLabel(Label4, ComboBox1);
  NameByLabel(Label1, Image1);
  NameByLabel(Label2, SpinEdit1);
  NameByLabel(Label3, Edit1);
  setTabOrder(SpinEdit1, Button1);
  setTabOrder(Button1, Edit1);
  setTabOrder(Edit1, Button2);
  setTabOrder(Button2, ComboBox1);
  // The list's text field sits first in the focus chain, having been made
  // first; the dialog opens on the first control of its tab order instead.
  SpinEdit1->setFocus();

  ConnectCommand(this, ComboBox1, &QComboBox::activated,
                 [this](int position) { ComboBox1Select(position); });
  ConnectCommand(this, Button1, &QPushButton::clicked, [this] { Button1Click(); });
  ConnectCommand(this, Button2, &QPushButton::clicked, [this] { Button2Click(); });
  ConnectPen(this, Image1, &TForm3::Image1MouseDown, &TForm3::Image1MouseMove,
             &TForm3::Image1MouseUp);
}

void TForm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A restored window also gets a show event, a spontaneous one; resetting then would throw away
  // the user's choice.
  if (!event->spontaneous()) FormActivate();
}

void TForm3::FormActivate() {
  TemplateSaved = false;
  chosenSinceOpening_ = false;
  ComboBox1->clear();
  // The list is filled anew because names and the output count can change between openings.
  // Position 0 is template 1.
  for (int column = 0; column < form1_.OutputCount(); ++column) {
    ComboBox1->addItem(form1_.TemplateName(column + 1));
  }
  // Qt makes the first item current when it is added to an empty list, so the selection is removed
  // here. That also empties the text field, which is why the placeholder is set afterwards.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(kTemplateListPlaceholder);
}

void TForm3::ComboBox1Select(int position) {
  EditedIndex = position;
  EditedFileName = ChoiceFileName(position, form1_.UserTemplateName());
  chosenSinceOpening_ = true;
  Image1->SetPicture(LoadPictureFile(EditedFileName));
}

void TForm3::Button2Click() {
  const QString name = Edit1->text();
  if (name.isEmpty()) {
    Boxes().Message(this, QString::fromUtf8(kNameMissingForChange));
    return;
  }
  // EditedFileName outlives an opening. Without this check OK could write the field over the
  // template chosen last time.
  if (!chosenSinceOpening_) {
    Boxes().Message(this, QString::fromUtf8(kNoTemplateChosen));
    return;
  }
  // Saved before the renaming, so a failed write that throws leaves the old name and the flag
  // unset.
  SavePictureFile(Image1->Picture(), EditedFileName);
  TemplateSaved = true;
  // EditedIndex is a list position, so position 2 renames template 3. The file keeps its name.
  form1_.SetTemplateName(EditedIndex + 1, name);
  Image1->SetPicture(LoadPictureFile(std::string(kEmptyFileName)));
  accept();
}

void TForm3::Button1Click() { ToggleEraser(Button1, pen); }

void TForm3::Image1MouseDown() { pen.MouseDown(); }

void TForm3::Image1MouseMove(int x, int y) { PlotOnField(Image1, pen, x, y, SpinEdit1->Value()); }

void TForm3::Image1MouseUp() { pen.MouseUp(); }

}  // namespace ocr::ui
