/*
 * Shows modal message boxes through a replaceable MessageBoxes object: callers go through Boxes(),
 * which hands out the Qt one until SetBoxes puts another in its place.
 */
#include "ui/message_boxes.h"

#include <QMessageBox>

namespace ocr::ui {
namespace {

const QString kProgramTitle = QStringLiteral("Персептрон");

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, QString(text).replace(QChar('\r'), QChar('\n')),
                  QMessageBox::NoButton, parent);
  box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
  box.exec();
}

class QtBoxes : public MessageBoxes {
 public:
  void Message(QWidget* parent, const QString& text) override {
    ShowBox(parent, QMessageBox::NoIcon, kProgramTitle, text);
  }
  void Error(QWidget* parent, const QString& text) override {
    ShowBox(parent, QMessageBox::Critical, QStringLiteral("Ошибка"), text);
  }
};

QtBoxes qtBoxes;
MessageBoxes* current = &qtBoxes;

}  // namespace

MessageBoxes& Boxes() { return *current; }

// Null brings the Qt boxes back. The pointer is only borrowed, so the object must outlive its use
// here.
void SetBoxes(MessageBoxes* boxes) { current = boxes ? boxes : &qtBoxes; }

}  // namespace ocr::ui
