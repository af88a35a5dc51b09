#pragma once

// What the new template and the change template dialogs have in common: the
// frame with its edge strips, a drawing field with its thickness box and
// eraser, a name field of ten characters and the OK button; each opening
// runs the dialog's FormActivate.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/controls.h"
#include "ui/drawing_field.h"
#include "ui/shared_lesson.h"
#include "ui/window_style.h"

namespace ocr::ui {

class TemplateDialog : public QDialog {
  Q_OBJECT
 public:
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
  // Where the drawing controls go: the field's label and its top, the
  // eraser's top, the name label's and the name field's tops, the OK
  // button's top. The field sits at the left, the rest in the right column.
  struct Placement {
    QString fieldLabel;
    int fieldLabelTop;
    int eraserTop;
    QString nameLabel;
    int nameLabelTop;
    int okTop;
  };
  struct DrawingControls {
    QLabel* fieldLabel;
    QLabel* thicknessLabel;
    QPushButton* eraser;
    QLabel* nameLabel;
    QPushButton* ok;
  };

  TemplateDialog(SharedLesson& lesson, const Frame& frame, QWidget* parent);
  // Makes the drawing controls in the order the dialog's focus chain takes
  // them, and connects the pen.
  DrawingControls MakeDrawingControls(const Placement& placement);

  void showEvent(QShowEvent* event) override;

  SharedLesson& lesson_;
};

}  // namespace ocr::ui
