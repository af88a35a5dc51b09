/*
 * Builds the frame and drawing controls that the template dialogs share, and handles refused
 * names. The constructor sets up only the window and its edge strips; MakeDrawingControls must run
 * before the mouse handlers can work, because it creates Image1. Mouse signals go from the field
 * to the dialog's handlers and back into the field's pen.
 */
#include "ui/forms/template_dialog.h"

#include <QShowEvent>
#include <QValidator>

#include "templates/template_files.h"
#include "ui/common/message_boxes.h"
#include "ui/forms/pen.h"

namespace ocr::ui {
namespace {

// Builds a dialog's frame: caption, place, size, font and silver background,
// and the four edge strips.
void SetUpDialog(QDialog* dialog, const QString& caption, QPoint position, QSize client,
                 EdgeStrip* strips[4]) {
  dialog->setWindowTitle(caption);
  dialog->setFont(WindowFont());
  dialog->setPalette(WindowPalette(dialog->palette()));
  dialog->setAutoFillBackground(true);
  // With a fixed size, the strips and controls can be placed once, in absolute pixels.
  dialog->setFixedSize(client);
  dialog->move(position);
  dialog->setModal(true);
  strips[0] = new EdgeStrip(Qt::Vertical, dialog);
  // The side strips start 3 pixels down and are 6 shorter than the window, which leaves the
  // corners to the top and bottom strips.
  strips[0]->setGeometry(0, 3, 3, client.height() - 6);
  strips[1] = new EdgeStrip(Qt::Horizontal, dialog);
  strips[1]->setGeometry(0, 0, client.width(), 3);
  strips[2] = new EdgeStrip(Qt::Vertical, dialog);
  strips[2]->setGeometry(client.width() - 3, 3, 3, client.height() - 6);
  strips[3] = new EdgeStrip(Qt::Horizontal, dialog);
  strips[3]->setGeometry(0, client.height() - 3, client.width(), 3);
}

}  // namespace

TemplateDialog::TemplateDialog(SharedLesson& lesson, const Frame& frame, QWidget* parent)
    : QDialog(parent), lesson_(lesson) {
  EdgeStrip* strips[4];
  SetUpDialog(this, frame.caption, frame.position, frame.client, strips);
  // The order is the one SetUpDialog fills in: left, top, right, bottom.
  Splitter1 = strips[0];
  Splitter2 = strips[1];
  Splitter3 = strips[2];
  Splitter4 = strips[3];
}

namespace {

// At most kMaxTemplateNameLength characters, as a kept lesson's names.
class NameLengthValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Invalid makes QLineEdit reject a typed edit at once, where Intermediate would let it stand.
  State validate(QString& input, int&) const override {
    return TemplateNameLength(input.toStdString()) <= kMaxTemplateNameLength ? Acceptable : Invalid;
  }
};

}  // namespace

// The members of Names are references to pointers, so each assignment through them fills the
// derived dialog's own field.
void TemplateDialog::MakeDrawingControls(const Placement& placement, const Names& names) {
  names.fieldLabel = MakeLabel(this, placement.fieldLabel, {16, placement.fieldLabelTop});
  Image1 = new DrawingField(this);
  Image1->setGeometry(16, placement.fieldLabelTop + 16, 185, 185);
  // Set before the first read, since Picture() would otherwise create a raster of the view's own
  // size, 185 x 185.
  Image1->SetPicture(GlyphRaster());
  names.thicknessLabel = MakeLabel(this, QStringLiteral("Толщина рисуемой линии:"), {216, 16});
  SpinEdit1 = new SpinEdit(kMinPenThickness, kMaxPenThickness, this);
  SpinEdit1->setGeometry(216, 32, 137, 22);
  Image1->SetThicknessBox(SpinEdit1);
  names.eraser = MakeButton(this, kEraserCaption, {216, placement.eraserTop, 137, 25});
  names.nameLabel = MakeLabel(this, placement.nameLabel, {216, placement.nameLabelTop});
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(216, placement.nameLabelTop + 16, 137, 21);
  // Counted as the rule for names counts, in characters: QLineEdit's own
  // limit counts UTF-16 units, two for an emoji.
  Edit1->setMaxLength(static_cast<int>(2 * kMaxTemplateNameLength));
  Edit1->setValidator(new NameLengthValidator(Edit1));
  names.ok = MakeButton(this, QStringLiteral("Ок!"), {216, placement.okTop, 137, 25});

  NameByLabel(names.fieldLabel, Image1);
  NameByLabel(names.thicknessLabel, SpinEdit1);
  NameByLabel(names.nameLabel, Edit1);
  Image1->ConnectHandlers(this, &TemplateDialog::Image1MouseDown, &TemplateDialog::Image1MouseMove,
                          &TemplateDialog::Image1MouseUp);
}

// A refusing case picks its text and leaves the switch for the message below; Accepted returns
// before it. A new TemplateNameCheck value needs a case here.
bool TemplateDialog::RefuseName(TemplateNameCheck check, const char* emptyText) {
  const char* text = nullptr;
  switch (check) {
    case TemplateNameCheck::Empty:
      text = emptyText;
      break;
    case TemplateNameCheck::TooLong:
      text = kNameTooLong;
      break;
    case TemplateNameCheck::NotAFileName:
      text = kNameNotAFileName;
      break;
    case TemplateNameCheck::InstalledFile:
      text = kNameOfInstalledFile;
      break;
    case TemplateNameCheck::Accepted:
      return false;
  }
  Boxes().Message(this, QString::fromUtf8(text));
  return true;
}

void TemplateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored. It must not run FormActivate again, as the dialog was not newly opened.
  if (!event->spontaneous()) FormActivate();
}

}  // namespace ocr::ui
