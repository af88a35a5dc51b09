#pragma once

// What the new template and the change template dialogs have in common: the
// frame with its edge strips, a drawing field with its thickness box and
// eraser, a name field of ten characters and the OK button; each opening
// runs the dialog's FormActivate.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "templates/template_files.h"
#include "ui/common/shared_lesson.h"
#include "ui/common/window_style.h"
#include "ui/forms/controls.h"
#include "ui/forms/drawing_field.h"

namespace ocr::ui {

class TemplateDialog : public QDialog {
  Q_OBJECT
 public:
  // Runs each time the main window opens the dialog.
  virtual void FormActivate() = 0;
  void Image1MouseDown() { Image1->PenDown(); }
  void Image1MouseMove(int x, int y) { Image1->PenMove(x, y); }
  void Image1MouseUp() { Image1->PenUp(); }

  DrawingField* Image1 = nullptr;
  SpinEdit* SpinEdit1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  EdgeStrip* Splitter1;
  EdgeStrip* Splitter2;
  EdgeStrip* Splitter3;
  EdgeStrip* Splitter4;

 protected:
  struct Frame {
    QString caption;
    QPoint position;
    QSize client;
  };
  // Where the drawing controls go: the field's label (the field below it),
  // and in the right column the eraser, the name's label (the name field
  // below it) and the OK button, by their tops.
  struct Placement {
    QString fieldLabel;
    int fieldLabelTop;
    int eraserTop;
    QString nameLabel;
    int nameLabelTop;
    int okTop;
  };
  // The dialog's own names of the drawing controls.
  struct Names {
    QLabel*& fieldLabel;
    QLabel*& thicknessLabel;
    QPushButton*& eraser;
    QLabel*& nameLabel;
    QPushButton*& ok;
  };

  TemplateDialog(SharedLesson& lesson, const Frame& frame, QWidget* parent);
  // Makes the drawing controls in the order the dialog's focus chain takes
  // them, and connects the pen.
  void MakeDrawingControls(const Placement& placement, const Names& names);

  void showEvent(QShowEvent* event) override;
  // Shows the dialog's message for a refused name, however the name came
  // into the field (typed, pasted, set by an assistive tool): true when the
  // name is refused and OK must stop.
  bool RefuseName(TemplateNameCheck check, const char* emptyText);

  SharedLesson& lesson_;
};

// Texts of the dialogs' own messages about names.
inline constexpr const char* kNameMissingForNewTemplate =
    "Вы забыли ввести название для нового эталона!";
inline constexpr const char* kNameNotAFileName =
    "Название эталона не может быть «.» или «..» и не может содержать «/» и управляющие "
    "символы!";
inline constexpr const char* kNameOfInstalledFile =
    "Это название занято эталоном, установленным вместе с программой. Введите другое "
    "название!";

inline constexpr const char* kNameTooLong = "Название эталона не может быть длиннее 10 знаков!";

}  // namespace ocr::ui
