#pragma once

// The main window: the template field and the input field with their pixel
// maps and vector texts, the output and bias grids, the learning-rate list
// and the command panel.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "lesson/lesson.h"
#include "ui/common/shared_lesson.h"
#include "ui/common/window_style.h"
#include "ui/forms/controls.h"
#include "ui/forms/draw_grid.h"
#include "ui/forms/drawing_field.h"
#include "ui/forms/picture_view.h"

namespace ocr::ui {

class TForm2;
class TForm3;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // Shows the lesson and passes the user's commands to it.
  explicit TForm1(SharedLesson& lesson, QWidget* parent = nullptr);

  // The two dialogs, created after the main window.
  void SetDialogs(TForm2* form2, TForm3* form3);

  const Perceptron& State() const { return lesson_.Model().Network(); }
  // Active outputs and templates: 9 from start-up, 10 once a template was added.
  int OutputCount() const { return State().OutputCount; }
  // The commands of the buttons and the list.
  void TrainTemplate(int templateIndex);
  // All templates, PassCount times over.
  void TrainingRun();
  void EraseInput();
  void Recognize();
  // The input field's picture kept in a BMP file and brought back from one.
  void SaveDrawing();
  void OpenDrawing();
  // A drawing put into the field whole (opened, or an example tried there):
  // what was recognised of the drawing it replaces goes with it.
  void ShowDrawing(const GlyphRaster& picture);

  // ---- Event handlers --------------------------------------------------------
  void FormCreate();
  void FormPaint();
  void Button1Click() { TrainTemplate(1); }
  void Button2Click() { TrainTemplate(2); }
  void Button4Click() { TrainTemplate(3); }
  void Button5Click() { TrainTemplate(4); }
  void Button6Click() { TrainTemplate(5); }
  void Button7Click() { TrainTemplate(6); }
  void Button8Click() { TrainTemplate(7); }
  void Button9Click() { TrainTemplate(8); }
  void Button10Click() { TrainTemplate(9); }
  void Button3Click() { Recognize(); }
  void Button11Click() { TrainingRun(); }
  void Button12Click();
  void Button13Click();
  void Button14Click();
  void Button28Click() { EraseInput(); }
  void ComboBox1Select(int position);
  void Image2MouseDown();
  void Image2MouseMove(int x, int y);
  void Image2MouseUp();

  // ---- Controls ---------------------------------------------------------------
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  PictureView* Image1;
  DrawingField* Image2;
  DrawGrid* DrawGrid1;
  DrawGrid* DrawGrid2;
  Memo* Memo1;
  Memo* Memo2;
  Memo* Memo3;
  StringGrid* StringGrid3;
  StringGrid* StringGrid4;
  ListComboBox* ComboBox1;
  BevelPanel* Panel1;
  EdgeStrip* Splitter1;
  EdgeStrip* Splitter2;
  EdgeStrip* Splitter3;
  EdgeStrip* Splitter4;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* Button8;
  QPushButton* Button9;
  QPushButton* Button10;
  QPushButton* Button11;
  QPushButton* Button12;
  QPushButton* Button13;
  QPushButton* Button14;
  QPushButton* Button28;
  SpinEdit* SpinEdit1;
  // The output and bias grids' context menu, with the window's shortcuts.
  QMenu* GridMenu;
  QAction* ShowWeightsAction;
  QAction* ShowNoiseAction;
  QAction* ShowExamplesAction;
  QAction* ShowLearningAction;
  QAction* SaveDrawingAction;
  QAction* OpenDrawingAction;
  QAction* SaveNetworkAction;
  QAction* OpenNetworkAction;
  // The drawing kept as an example of the character chosen in «Мои
  // примеры», and the field cleared for the next (Ctrl+Return).
  QAction* KeepExampleAction;
  // How a drawing is prepared for the rule, one checkable action each, in
  // the order of kPreparations.
  std::array<QAction*, kPreparations.size()> PreparationActions{};

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The window's construction, step by step.
  void BuildTemplateRow();
  void BuildInputRow();
  void BuildGrids();
  void BuildPanel();
  void BuildEdgeStrips();
  void SetFocusOrder();
  void ConnectCommands();
  void BuildMenu();

  // What the window shows of the lesson, brought up to date after a change.
  void LessonChanged(LessonChange change);
  void ShowTraining();
  void ShowBiases();
  void ShowLoaded();
  void ShowTemplateNames();
  void ShowRecognition();
  void ShowErased();
  void ShowPreparation();

  SharedLesson& lesson_;
  TForm2* form2_ = nullptr;
  TForm3* form3_ = nullptr;
};

}  // namespace ocr::ui
