/*
 * Builds the main window at fixed coordinates and joins its controls to one perceptron. A template
 * button loads that template's raster into Image1 and trains on it. A training run repeats this
 * for a list of templates through one Trainer held in run_, and recognition reads the raster in
 * Image2. The pictures are the source and the two pixel maps are derived from them, so a changed
 * picture and a repaint both lead to FormPaint. Results go to the grids and memos first, then
 * StateChanged tells listeners to look again.
 */
#include "ui/Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "engine/float_text.h"
#include "engine/recognition.h"
#include "templates/bmp_file.h"
#include "templates/template_files.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/message_boxes.h"
#include "ui/pen_field.h"
#include "ui/weights_window.h"

namespace ocr::ui {
namespace {

// Passes the length along because a string_view need not end in a null character.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The order matters: FormCreate writes into the grids and the input field that BuildControls
// makes, and FormPaint reads both pictures.
TForm1::TForm1(WeightRandom random, QWidget* parent) : QWidget(parent), random_(random) {
  BuildControls();
  FormCreate();
  FormPaint();  // the maps of the blank fields, ready for the first paint
}

// The dialogs take a reference to this window, so they are made after it. Until this call both
// pointers are null, and the code that uses them checks for that.
void TForm1::SetDialogs(TForm2* form2, TForm3* form3) {
  form2_ = form2;
  form3_ = form3;
}

void TForm1::BuildControls() {
  setWindowTitle(QStringLiteral(
      "Распознавание оптических образов (символов) с помощью однослойного персептрона"));
  setFont(WindowFont());
  setPalette(WindowPalette(palette()));
  setAutoFillBackground(true);
  // The children sit at absolute coordinates with no layout to move them, so the size is fixed.
  // The edge strips below depend on it: 797 - 3 = 794 for the right one, 597 - 3 = 594 for the
  // bottom one.
  setFixedSize(797, 597);
  move(181, 125);

  Label3 = MakeLabel(this, QStringLiteral("Эталоны символов"), {48, 8});
  Image1 = new PictureView(this);
  Image1->setGeometry(16, 24, 185, 185);
  Label4 = MakeLabel(this, QStringLiteral("Сетка пикселей эталонов символов"), {216, 8});
  DrawGrid1 = new DrawGrid(this);
  DrawGrid1->setGeometry(216, 24, 185, 185);
  Label5 = MakeLabel(this, QStringLiteral("Входной вектор персептрона"), {416, 8});
  Memo2 = new Memo(this);
  Memo2->setGeometry(416, 24, 161, 185);
  Label6 = MakeLabel(this, QStringLiteral("Поле ввода символов"), {48, 216});
  Image2 = new PictureView(this);
  Image2->setGeometry(16, 232, 185, 185);
  Label7 = MakeLabel(this, QStringLiteral("Сетка пикселей вводимых символов"), {216, 216});
  DrawGrid2 = new DrawGrid(this);
  DrawGrid2->setGeometry(216, 232, 185, 185);
  Label8 = MakeLabel(this, QStringLiteral("Вх. вектор вводимого символа"), {416, 216});
  Memo3 = new Memo(this);
  Memo3->setGeometry(416, 232, 161, 185);
  Label1 = MakeLabel(this, QStringLiteral("Выход персептрона:"), {16, 424});
  // Column k - 1 belongs to output k: row 0 holds the template's name, row 1 the output's value.
  // StringGrid4 uses the same columns, with a header in row 0 and the bias in row 1.
  StringGrid3 = new StringGrid(10, 2, true, 35, 20, this);
  StringGrid3->setGeometry(16, 440, 369, 49);
  StringGrid3->setFont(GridFont(12));
  Label2 = MakeLabel(this, QStringLiteral("Весовые коэффициенты персептрона:"), {16, 496});
  StringGrid4 = new StringGrid(10, 2, false, 30, 20, this);
  StringGrid4->setGeometry(16, 512, 313, 49);
  StringGrid4->setFont(GridFont(11));
  Label9 = MakeLabel(this, QStringLiteral("Скорость обучения персептрона:"), {16, 568});
  ComboBox1 = new ListComboBox(this);
  ComboBox1->setGeometry(192, 568, 97, 21);
  ComboBox1->addItems({QStringLiteral("0.2"), QStringLiteral("0.7")});
  // Shows the first rate without applying it: the handler is connected further down, to a signal
  // that Qt sends for a user's choice and not for this call.
  ComboBox1->setCurrentIndex(0);

  Memo2->UseCondensedFixedPitchFont(kRasterSize, 10);
  Memo3->UseCondensedFixedPitchFont(kRasterSize, 10);

  // The buttons and Memo1 are children of the panel, so their coordinates count from its corner:
  // Button1 at (16, 16) appears at (608, 40) in the window.
  Panel1 = new BevelPanel(this);
  Panel1->setGeometry(592, 24, 193, 425);
  Button1 = MakeButton(Panel1, QStringLiteral("O"), {16, 16, 33, 25});
  Button2 = MakeButton(Panel1, QStringLiteral("Q"), {48, 16, 33, 25});
  Button4 = MakeButton(Panel1, QStringLiteral("S"), {80, 16, 33, 25});
  Button5 = MakeButton(Panel1, QStringLiteral("L"), {112, 16, 33, 25});
  Button6 = MakeButton(Panel1, QStringLiteral("5"), {144, 16, 33, 25});
  Button7 = MakeButton(Panel1, QStringLiteral("4"), {16, 40, 33, 25});
  Button8 = MakeButton(Panel1, QStringLiteral("3"), {48, 40, 33, 25});
  Button9 = MakeButton(Panel1, QStringLiteral("+"), {80, 40, 33, 25});
  // "&&" shows one ampersand; a single one would mark a keyboard mnemonic.
  Button10 = MakeButton(Panel1, QStringLiteral("&&"), {112, 40, 33, 25});
  Button10->setAccessibleName(QStringLiteral("&"));
  Button28 = MakeButton(Panel1, QStringLiteral("Стереть"), {16, 80, 161, 25});
  Button11 = MakeButton(Panel1, QStringLiteral("Обучение"), {16, 112, 161, 25});
  Button12 = MakeButton(Panel1, QStringLiteral("Изменить эталон"), {16, 144, 161, 25});
  Button13 = MakeButton(Panel1, QStringLiteral("Ввод нового эталона"), {16, 176, 161, 25});
  Button3 = MakeButton(Panel1, QStringLiteral("Распознавание"), {16, 208, 161, 25});
  Memo1 = new Memo(Panel1);
  Memo1->setGeometry(16, 248, 161, 81);
  Memo1->setAccessibleName(QStringLiteral("Результат распознавания"));
  Label10 = MakeLabel(Panel1, QStringLiteral("Толщина рисуемой линии:"), {17, 338});
  SpinEdit1 = new SpinEdit(kMinPenThickness, kMaxPenThickness, Panel1);
  SpinEdit1->setGeometry(16, 355, 121, 22);
  Button14 = MakeButton(Panel1, QStringLiteral("Выход"), {16, 392, 161, 25});

  Splitter1 = new EdgeStrip(Qt::Vertical, this);
  Splitter1->setGeometry(0, 3, 3, 591);
  Splitter2 = new EdgeStrip(Qt::Horizontal, this);
  Splitter2->setGeometry(0, 0, 797, 3);
  Splitter3 = new EdgeStrip(Qt::Vertical, this);
  Splitter3->setGeometry(794, 3, 3, 591);
  Splitter4 = new EdgeStrip(Qt::Horizontal, this);
  Splitter4->setGeometry(0, 594, 797, 3);

  NameByLabel(Label3, Image1);
  NameByLabel(Label4, DrawGrid1);
  NameByLabel(Label5, Memo2);
  NameByLabel(Label6, Image2);
  NameByLabel(Label7, DrawGrid2);
  NameByLabel(Label8, Memo3);
  NameByLabel(Label1, StringGrid3);
  NameByLabel(Label2, StringGrid4);
  NameByLabel(Label9, ComboBox1);
  NameByLabel(Label10, SpinEdit1);

  const QWidget* focusOrder[] = {StringGrid3, StringGrid4, Button1, Button2,   Button4,  Button5,
                                 Button6,     Button7,     Button8, Button9,   Button10, Button3,
                                 Button28,    Button11,    Memo1,   SpinEdit1, Button12, Button13,
                                 Button14,    Memo2,       Memo3,   ComboBox1};
  // setTabOrder links one pair at a time, so the pairs must be given in sequence, each starting
  // with the widget that ended the last. The 22 widgets make 21 calls.
  for (std::size_t i = 1; i < std::size(focusOrder); ++i) {
    setTabOrder(const_cast<QWidget*>(focusOrder[i - 1]), const_cast<QWidget*>(focusOrder[i]));
  }

  ConnectCommand(this, Button1, &QPushButton::clicked, [this] { Button1Click(); });
  ConnectCommand(this, Button2, &QPushButton::clicked, [this] { Button2Click(); });
  ConnectCommand(this, Button4, &QPushButton::clicked, [this] { Button4Click(); });
  ConnectCommand(this, Button5, &QPushButton::clicked, [this] { Button5Click(); });
  ConnectCommand(this, Button6, &QPushButton::clicked, [this] { Button6Click(); });
  ConnectCommand(this, Button7, &QPushButton::clicked, [this] { Button7Click(); });
  ConnectCommand(this, Button8, &QPushButton::clicked, [this] { Button8Click(); });
  ConnectCommand(this, Button9, &QPushButton::clicked, [this] { Button9Click(); });
  ConnectCommand(this, Button10, &QPushButton::clicked, [this] { Button10Click(); });
  ConnectCommand(this, Button3, &QPushButton::clicked, [this] { Button3Click(); });
  ConnectCommand(this, Button11, &QPushButton::clicked, [this] { Button11Click(); });
  ConnectCommand(this, Button12, &QPushButton::clicked, [this] { Button12Click(); });
  ConnectCommand(this, Button13, &QPushButton::clicked, [this] { Button13Click(); });
  ConnectCommand(this, Button14, &QPushButton::clicked, [this] { Button14Click(); });
  ConnectCommand(this, Button28, &QPushButton::clicked, [this] { Button28Click(); });
  // The activated signal also comes when the user picks the entry that is already current, so
  // choosing the same rate again runs the preset again.
  ConnectCommand(this, ComboBox1, &QComboBox::activated,
                 [this](int position) { ComboBox1Select(position); });
  ConnectPen(this, Image2, &TForm1::Image2MouseDown, &TForm1::Image2MouseMove,
             &TForm1::Image2MouseUp);
  // Must follow the creation of both grids, since the menu is attached to them.
  BuildMenu();

  // A changed raster repaints the window, and the repaint redraws both maps.
  // The map is brought up to date at once as well: a map that changed only
  // inside the repaint would need a second pass, which on X first waits for
  // the server to take the first.
  const auto pictureChanged = [this] {
    FormPaint();  // a map whose picture did not change stays as it is
    update();
  };
  // Connected before FormCreate runs, so loading the blank raster there already goes through this
  // handler. The handler needs both pictures and both draw grids to exist.
  connect(Image1, &PictureView::PictureChanged, this, pictureChanged);
  connect(Image2, &PictureView::PictureChanged, this, pictureChanged);
}

// Makes one QAction per command and gives it to both the window and the menu, so a shortcut and a
// menu entry trigger the same slot.
void TForm1::BuildMenu() {
  GridMenu = new QMenu(this);
  const auto makeAction = [this](const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);  // the shortcut works wherever the focus is in the window
    GridMenu->addAction(action);
    return action;
  };
  ShowWeightsAction =
      makeAction(QStringLiteral("Показать веса…"), QKeySequence(Qt::CTRL | Qt::Key_G));
  GridMenu->addSeparator();
  SaveDrawingAction =
      makeAction(QStringLiteral("Сохранить рисунок…"), QKeySequence(Qt::CTRL | Qt::Key_S));
  OpenDrawingAction =
      makeAction(QStringLiteral("Открыть рисунок…"), QKeySequence(Qt::CTRL | Qt::Key_O));
  ConnectCommand(this, ShowWeightsAction, &QAction::triggered, [this] { ShowWeights(); });
  ConnectCommand(this, SaveDrawingAction, &QAction::triggered, [this] { SaveDrawing(); });
  ConnectCommand(this, OpenDrawingAction, &QAction::triggered, [this] { OpenDrawing(); });
  for (StringGrid* grid : {StringGrid3, StringGrid4}) {
    // With this policy Qt sends customContextMenuRequested instead of calling the grid's own
    // context menu event.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the reported position is relative to the viewport, not to the frame, so
    // the viewport has to do the mapping. Otherwise the menu would open off the pointer by the
    // frame's width.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { GridMenu->popup(grid->viewport()->mapToGlobal(at)); });
  }
}

void TForm1::FormCreate() {
  // A missing blank raster is reported, and the rest of the start-up still
  // runs: the perceptron must never stay without a learning rate, and the
  // names and headers belong with its outputs.
  RunCommand(this, [this] { Image2->SetPicture(LoadPictureFile(std::string(kEmptyFileName))); });
  InitPerceptron(perceptron_, random_);
  // Template indices start at 1 and the name table at 0: entry 0 becomes template 1, whose name
  // goes back to column 0 of the grid.
  for (int column = 0; column < kBuiltInTemplateCount; ++column) {
    SetTemplateName(column + 1, Text(kBuiltInTemplateNames[static_cast<std::size_t>(column)]));
  }
  // Fills all the headers at once, from "W1,0" to "W10,0", although the tenth bias appears only
  // after the output count has been raised.
  for (int n = 1; n <= kMaxOutputs; ++n) {
    StringGrid4->SetCell(n - 1, 0, QStringLiteral("W%1,0").arg(n));
  }
}

void TForm1::paintEvent(QPaintEvent*) { FormPaint(); }

// The weights window belongs to this one: it closes with it.
void TForm1::closeEvent(QCloseEvent* event) {
  if (weights_ != nullptr) weights_->close();
  QWidget::closeEvent(event);
}

// Derives both maps from the pictures afresh. Whatever else was put into a draw grid, such as the
// white fill of EraseInput, therefore lasts only until the next repaint.
void TForm1::FormPaint() {
  DrawGrid1->ShowPixelMap(PixelMap(Image1->Picture()));
  DrawGrid2->ShowPixelMap(PixelMap(Image2->Picture()));
}

void TForm1::Training(const GlyphRaster& raster, int templateIndex) {
  // During a training run the step goes through the run's Trainer; a single button click finds
  // run_ empty and trains on the perceptron directly. Both return the same kind of views, so the
  // display code below serves either.
  const TrainingViews views = run_ ? run_->Training(raster, templateIndex)
                                   : ocr::Training(perceptron_, raster, templateIndex);
  DrawGrid1->ShowPixelMap(views.pixelMap);
  Memo2->Clear();
  for (const auto& line : views.vectorText) Memo2->AddLine(QString::fromStdString(line));
  // Listeners are called after the training step and the display update, so they see the new
  // state; TemplateTrained goes out before StateChanged.
  emit TemplateTrained(templateIndex);
  emit StateChanged();
}

void TForm1::TrainTemplate(int templateIndex) {
  // Loading comes first, so a load that throws leaves the perceptron untrained and the old picture
  // in place. Training then reads the raster back from Image1, which keeps the shown picture and
  // the trained one the same.
  Image1->SetPicture(LoadPictureFile(TemplateFileName(templateIndex, UserTemplateName())));
  Training(Image1->Picture(), templateIndex);
  ShowBiases();
}

// Empty both when there is no dialog yet and when no user template has been saved.
std::string TForm1::UserTemplateName() const {
  return form2_ ? form2_->SavedTemplateName() : std::string();
}

QString TForm1::TemplateName(int templateIndex) const {
  return StringGrid3->Cell(templateIndex - 1, 0);
}

// Changes the displayed name only. The user template's file name is kept by TForm2, so renaming
// that template in the change dialog does not move its file.
void TForm1::SetTemplateName(int templateIndex, const QString& name) {
  StringGrid3->SetCell(templateIndex - 1, 0, name);
  emit StateChanged();
}

void TForm1::SetOutputCount(int count) {
  perceptron_.OutputCount = count;
  emit StateChanged();
}

void TForm1::ShowBiases() {
  // Biases are counted from 1 and columns from 0, so Biases[1] goes to column 0. Columns beyond
  // the active outputs are left alone.
  for (int k = 1; k <= OutputCount(); ++k) {
    StringGrid4->SetCell(k - 1, 1, QString::fromStdString(FloatText(perceptron_.Biases[k])));
  }
}

void TForm1::TrainingRun() {
  // Both flags stay set until their dialog is next opened, so each run before that restarts the
  // perceptron again, not just the first one.
  const bool newTemplate = form2_ && form2_->TemplateSaved;
  const bool changedTemplate = form3_ && form3_->TemplateSaved;
  if (newTemplate || changedTemplate) RestartTraining(perceptron_, random_);
  // The clicks below train through one Trainer, for as long as the run lasts.
  run_.emplace(perceptron_);
  // Empties run_ on every way out, including an exception from a template file that cannot be
  // loaded. Without it later single clicks would still go through the finished run's Trainer.
  const struct RunEnds {
    std::optional<Trainer>& run;
    ~RunEnds() { run.reset(); }
  } runEnds{run_};
  // The nine buttons' click actions, and the user's template after them.
  using Click = void (TForm1::*)();
  // The position in this table is the template index minus 1, not the button's number: entry 2 is
  // Button4Click, which trains template 3, because Button3 starts recognition.
  static constexpr Click kButtonClicks[] = {
      &TForm1::Button1Click, &TForm1::Button2Click, &TForm1::Button4Click,
      &TForm1::Button5Click, &TForm1::Button6Click, &TForm1::Button7Click,
      &TForm1::Button8Click, &TForm1::Button9Click, &TForm1::Button10Click};
  // The order holds template indices counted from 1. Index 3 calls entry 2 of the table; index 10
  // has no button and goes to TrainTemplate directly.
  for (const int index : TrainingRunOrder(perceptron_.PassCount, newTemplate)) {
    if (index <= kBuiltInTemplateCount) {
      (this->*kButtonClicks[index - 1])();
    } else {
      TrainTemplate(index);
    }
  }
}

// Resets the input side and leaves the weights and biases as they are. The raster is loaded first,
// so if that throws, the old results stay beside the old drawing.
void TForm1::EraseInput() {
  Image2->SetPicture(LoadPictureFile(std::string(kEmptyFileName)));
  Memo1->Clear();
  Memo3->Clear();
  for (int column = 0; column < OutputCount(); ++column)
    StringGrid3->SetCell(column, 1, QStringLiteral("0"));
  // White until the repaint that follows draws the blank raster's map.
  DrawGrid2->FillAll(kWhite);
  // Cleared before the signal, so that a listener asking for LastRecognition already finds none.
  lastRecognition_.reset();
  emit StateChanged();
}

void TForm1::Recognize() {
  const Recognition result = ocr::Recognize(perceptron_, Image2->Picture());
  DrawGrid2->ShowPixelMap(result.pixelMap);
  Memo3->Clear();
  for (const auto& line : result.vectorText) Memo3->AddLine(QString::fromStdString(line));
  const auto texts = result.OutputTexts();
  // Outputs count from 1, the texts and columns from 0: output 1 is texts[0] in column 0.
  for (int k = 1; k <= result.OutputCount; ++k) {
    StringGrid3->SetCell(k - 1, 1, QString::fromStdString(texts[static_cast<std::size_t>(k - 1)]));
  }
  // The winner is a template index, so its name comes from the grid and follows any renaming.
  // Memo1 is rewritten only when there is a winner.
  if (result.winner) {
    const QString name = TemplateName(*result.winner);
    Memo1->Clear();
    for (const auto& line : ResultLines(name.toStdString(), perceptron_.IterationCount)) {
      Memo1->AddLine(QString::fromStdString(line));
    }
  }
  // Stored and announced before the error message, so listeners are up to date by the time the
  // message appears.
  lastRecognition_ = result;
  emit StateChanged();
  if (!result.winner) Boxes().Message(this, Text(kRecognitionErrorText));
}

// The result of exec is not needed: the dialog writes new names through its reference to this
// window and leaves TemplateSaved for TrainingRun to read.
void TForm1::Button12Click() {
  if (form3_) form3_->exec();
}

void TForm1::Button13Click() {
  if (form2_) form2_->exec();
}

// Goes through closeEvent, so the weights window closes as well.
void TForm1::Button14Click() { close(); }

// The position stands for the rate, 0 for "0.2" and 1 for "0.7", so the entries of ComboBox1 must
// keep the order SelectLearningPreset expects.
void TForm1::ComboBox1Select(int position) {
  SelectLearningPreset(perceptron_, position, random_);
  emit StateChanged();
}

void TForm1::ShowWeights() {
  // Made once and kept as a child of this window; later calls bring the same window back to the
  // front.
  if (weights_ == nullptr) {
    weights_ = new WeightsWindow(*this, this);
    // The program ends with its main window, whether this one is open or not.
    weights_->setAttribute(Qt::WA_QuitOnClose, false);
  }
  weights_->show();
  weights_->raise();
  weights_->activateWindow();
}

namespace {

// Turns the name into the 8-bit encoding that Qt uses for file names on this system.
std::string PathOf(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

}  // namespace

void TForm1::SaveDrawing() {
  QString fileName = Boxes().SaveFileName(this, QStringLiteral("Сохранить рисунок"));
  if (fileName.isEmpty()) return;
  // "a" becomes "a.bmp", while "a.txt" keeps its own suffix. This has to come before the check for
  // an existing file, or typing "a" would overwrite an existing "a.bmp" without a question.
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".bmp");
  if (QFileInfo::exists(fileName) &&
      !Boxes().Ask(this, QStringLiteral("Файл %1 уже существует. Заменить его?")
                             .arg(QFileInfo(fileName).absoluteFilePath()))) {
    return;
  }
  SavePictureFile(Image2->Picture(), PathOf(fileName));
}

// Earlier outputs, texts and the last recognition stay until Recognize or EraseInput replaces
// them.
void TForm1::OpenDrawing() {
  const QString fileName = Boxes().OpenFileName(this, QStringLiteral("Открыть рисунок"));
  if (fileName.isEmpty()) return;
  // As if drawn: the field and its map change, nothing else.
  Image2->SetPicture(LoadPictureFile(PathOf(fileName)));
}

void TForm1::Image2MouseDown() { pen.MouseDown(); }

// Reads the thickness on every move, so a new value applies from the next move on.
void TForm1::Image2MouseMove(int x, int y) {
  // The main window's pen has no eraser: it always draws black.
  PlotOnField(Image2, pen, x, y, SpinEdit1->Value());
}

void TForm1::Image2MouseUp() { pen.MouseUp(); }

}  // namespace ocr::ui
