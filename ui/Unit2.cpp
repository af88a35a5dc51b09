/*
 * Runs the dialog in which a tenth template is drawn and named. Showing it clears TemplateSaved;
 * OK checks the name, writes the raster to disk, then updates the main window's output count and
 * name and sets the flag again. The main window's training run reads that flag to decide whether
 * to restart the perceptron and which templates to train.
 */
#include "ui/Unit2.h"

#include <QShowEvent>

#include "templates/bmp_file.h"
#include "templates/template_files.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"
#include "ui/pen_field.h"

namespace ocr::ui {

TForm2::TForm2(TForm1& form1, QWidget* parent) : QDialog(parent), form1_(form1) {
  EdgeStrip* strips[4];
  SetUpDialog(this, QStringLiteral("Ввод нового эталона"), {300, 306}, {366, 231}, strips);
  Splitter1 = strips[0];
  Splitter2 = strips[1];
  Splitter3 = strips[2];
  Splitter4 = strips[3];

  Label2 = MakeLabel(this, QStringLiteral("Поле ввода нового эталона:"), {16, 16});
  Image1 = new PictureView(this);
  Image1->setGeometry(16, 32, 185, 185);
  // Starts with a default raster, so building the dialog needs no file.
  Image1->SetPicture(GlyphRaster());
  Label1 = MakeLabel(this, QStringLiteral("Толщина рисуемой линии:"), {216, 16});
  SpinEdit1 = new SpinEdit(kMinPenThickness, kMaxPenThickness, this);
  SpinEdit1->setGeometry(216, 32, 137, 22);
  Button2 = MakeButton(this, kEraserCaption, {216, 64, 137, 25});
  Label3 = MakeLabel(this, QStringLiteral("Название нового эталона:"), {216, 96});
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(216, 112, 137, 21);
  Edit1->setMaxLength(10);
  Button1 = MakeButton(this, QStringLiteral("Ок!"), {216, 192, 137, 25});

  NameByLabel(Label2, Image1);
  NameByLabel(Label1, SpinEdit1);
  NameByLabel(Label3, Edit1);
  setTabOrder(SpinEdit1, Edit1);
  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Button2);

  ConnectCommand(this, Button1, &QPushButton::clicked, [this] { Button1Click(); });
  ConnectCommand(this, Button2, &QPushButton::clicked, [this] { Button2Click(); });
  ConnectPen(this, Image1, &TForm2::Image1MouseDown, &TForm2::Image1MouseMove,
             &TForm2::Image1MouseUp);
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. They are not a new opening and must not clear TemplateSaved.
  if (!event->spontaneous()) FormActivate();
}

void TForm2::FormActivate() { TemplateSaved = false; }

// A refused name returns early and leaves the dialog open with the drawing intact.
void TForm2::Button1Click() {
  const QString name = Edit1->text();
  switch (CheckNewTemplateName(name.toStdString())) {
    case TemplateNameCheck::Empty:
      Boxes().Message(this, QString::fromUtf8(kNameMissingForNewTemplate));
      return;
    case TemplateNameCheck::NotAFileName:
      Boxes().Message(this, QString::fromUtf8(kNameNotAFileName));
      return;
    case TemplateNameCheck::InstalledFile:
      Boxes().Message(this, QString::fromUtf8(kNameOfInstalledFile));
      return;
    case TemplateNameCheck::Accepted:
      break;
  }
  // Saved first: only a template that is on disk joins the perceptron.
  SavePictureFile(Image1->Picture(), TemplateFileName(kUserTemplateIndex, name.toStdString()));
  // Set before the two calls below, whose signals may lead a listener to ask for UserTemplateName.
  // A later template takes the same tenth place and replaces this name.
  savedTemplateName_ = name.toStdString();
  form1_.SetOutputCount(kMaxOutputs);
  form1_.SetTemplateName(kUserTemplateIndex, name);
  // Blanks the field for the next opening; the raster has been saved by now.
  Image1->SetPicture(LoadPictureFile(std::string(kEmptyFileName)));
  TemplateSaved = true;
  accept();
}

void TForm2::Button2Click() { ToggleEraser(Button2, pen); }

void TForm2::Image1MouseDown() { pen.MouseDown(); }

void TForm2::Image1MouseMove(int x, int y) { PlotOnField(Image1, pen, x, y, SpinEdit1->Value()); }

void TForm2::Image1MouseUp() { pen.MouseUp(); }

}  // namespace ocr::ui
