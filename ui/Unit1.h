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
#include <optional>
#include <string>

#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "engine/weight_random.h"
#include "ui/controls.h"
#include "ui/draw_grid.h"
#include "ui/pen.h"
#include "ui/picture_view.h"
#include "ui/window_style.h"

namespace ocr::ui {

class TForm2;
class TForm3;
class WeightsWindow;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // The generator is seeded once at start-up; a test passes a fixed seed to
  // repeat a whole run bit for bit.
  explicit TForm1(WeightRandom random = WeightRandom::FromClock(), QWidget* parent = nullptr);

  // The two dialogs, created after the main window.
  void SetDialogs(TForm2* form2, TForm3* form3);
  TForm2* Form2() const { return form2_; }
  TForm3* Form3() const { return form3_; }

  // The perceptron; the one instance of the program.
  const Perceptron& State() const { return perceptron_; }
  Perceptron& State() { return perceptron_; }
  // Active outputs and templates: 9 from start-up, 10 once a template was added.
  int OutputCount() const { return perceptron_.OutputCount; }
  void SetOutputCount(int count);

  // Template names live in row 0 of the output grid, column index - 1.
  QString TemplateName(int templateIndex) const;
  void SetTemplateName(int templateIndex, const QString& name);
  // The name the user template was saved under in the new template dialog
  // (empty before the first); its file is this name followed by ".bmp".
  std::string UserTemplateName() const;

  // Trains on the raster as template `templateIndex` and shows its pixel map
  // and vector text.
  void Training(const GlyphRaster& raster, int templateIndex);
  // Loads the template's file into Image1, trains on it, shows the biases.
  void TrainTemplate(int templateIndex);
  void ShowBiases();
  // All templates, PassCount times over.
  void TrainingRun();
  void EraseInput();
  void Recognize();
  // What the last recognition computed; none at start and after an erase.
  const std::optional<Recognition>& LastRecognition() const { return lastRecognition_; }

  // Beside the windows of the original design: the weights window, opened
  // (made on first use) and raised; and the input field's picture kept in a
  // BMP file and brought back from one.
  void ShowWeights();
  WeightsWindow* Weights() const { return weights_; }
  void SaveDrawing();
  void OpenDrawing();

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
  PictureView* Image2;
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
  QAction* SaveDrawingAction;
  QAction* OpenDrawingAction;

  Pen pen;

 signals:
  // After every call of Training, with the template's index.
  void TemplateTrained(int templateIndex);
  // After anything the weights window shows changed: a training, a preset
  // choice, a recognition, an erase, a template's name or the output count.
  void StateChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();

  Perceptron perceptron_;
  WeightRandom random_;
  std::optional<Trainer> run_;  // while a training run goes on
  std::optional<Recognition> lastRecognition_;
  WeightsWindow* weights_ = nullptr;
  TForm2* form2_ = nullptr;
  TForm3* form3_ = nullptr;
};

}  // namespace ocr::ui
