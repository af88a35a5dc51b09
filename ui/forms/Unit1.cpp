#include "ui/forms/Unit1.h"

#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QPainter>

#include "engine/recognition.h"
#include "lesson/lesson_texts.h"
#include "templates/bmp_file.h"
#include "templates/picture_reader.h"
#include "ui/common/message_boxes.h"
#include "ui/common/network_files.h"
#include "ui/common/picture_files.h"
#include "ui/common/qt_text.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"

namespace ocr::ui {
TForm1::TForm1(SharedLesson& lesson, QWidget* parent) : QWidget(parent), lesson_(lesson) {
  setWindowTitle(QStringLiteral(
      "Распознавание оптических образов (символов) с помощью однослойного персептрона"));
  setFont(WindowFont());
  setPalette(WindowPalette(palette()));
  setAutoFillBackground(true);
  setFixedSize(797, 597);
  move(181, 125);  // where it stands when it is a window of its own
  BuildTemplateRow();
  BuildInputRow();
  BuildGrids();
  BuildPanel();
  BuildEdgeStrips();
  SetFocusOrder();
  ConnectCommands();
  BuildMenu();
  connect(&lesson_, &SharedLesson::Changed, this, &TForm1::LessonChanged);
  FormCreate();
  FormPaint();  // the maps of the blank fields, ready for the first paint
}

void TForm1::SetDialogs(TForm2* form2, TForm3* form3) {
  form2_ = form2;
  form3_ = form3;
}

// The template field, its pixel map and its vector.
void TForm1::BuildTemplateRow() {
  Label3 = MakeLabel(this, QStringLiteral("Эталоны символов"), {48, 8});
  Image1 = new PictureView(this);
  Image1->setGeometry(16, 24, 185, 185);
  Label4 = MakeLabel(this, QStringLiteral("Сетка пикселей эталонов символов"), {216, 8});
  DrawGrid1 = new DrawGrid(this);
  DrawGrid1->setGeometry(216, 24, 185, 185);
  Label5 = MakeLabel(this, QStringLiteral("Входной вектор персептрона"), {416, 8});
  Memo2 = new Memo(this);
  Memo2->setGeometry(416, 24, 161, 185);
  NameByLabel(Label3, Image1);
  NameByLabel(Label4, DrawGrid1);
  NameByLabel(Label5, Memo2);
}

// The input field, its pixel map and its vector.
void TForm1::BuildInputRow() {
  Label6 = MakeLabel(this, QStringLiteral("Поле ввода символов"), {48, 216});
  Image2 = new DrawingField(this);
  Image2->setGeometry(16, 232, 185, 185);
  Label7 = MakeLabel(this, QStringLiteral("Сетка пикселей вводимых символов"), {216, 216});
  DrawGrid2 = new DrawGrid(this);
  DrawGrid2->setGeometry(216, 232, 185, 185);
  Label8 = MakeLabel(this, QStringLiteral("Вх. вектор вводимого символа"), {416, 216});
  Memo3 = new Memo(this);
  Memo3->setGeometry(416, 232, 161, 185);
  NameByLabel(Label6, Image2);
  NameByLabel(Label7, DrawGrid2);
  NameByLabel(Label8, Memo3);
}

// The output and bias grids and the learning-rate list.
void TForm1::BuildGrids() {
  Label1 = MakeLabel(this, Text(kOutputGridCaption), {16, 424});
  StringGrid3 = new StringGrid(10, 2, true, 35, 20, this);
  StringGrid3->setGeometry(16, 440, 369, 49);
  StringGrid3->setFont(GridFont(12));
  Label2 = MakeLabel(this, Text(kWeightGridCaption), {16, 496});
  StringGrid4 = new StringGrid(10, 2, false, 30, 20, this);
  StringGrid4->setGeometry(16, 512, 313, 49);
  StringGrid4->setFont(GridFont(11));
  Label9 = MakeLabel(this, QStringLiteral("Скорость обучения персептрона:"), {16, 568});
  ComboBox1 = new ListComboBox(this);
  ComboBox1->setGeometry(192, 568, 97, 21);
  for (const std::string_view rate : kLearningRateTexts) {
    ComboBox1->addItem(QString::fromUtf8(rate.data(), static_cast<qsizetype>(rate.size())));
  }
  ComboBox1->setCurrentIndex(0);

  Memo2->UseCondensedFixedPitchFont(kRasterSize, 10);
  Memo3->UseCondensedFixedPitchFont(kRasterSize, 10);
  NameByLabel(Label1, StringGrid3);
  NameByLabel(Label2, StringGrid4);
  NameByLabel(Label9, ComboBox1);
}

// The command panel: the template buttons, the commands, the result and the
// pen's thickness.
void TForm1::BuildPanel() {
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
  Image2->SetThicknessBox(SpinEdit1);
  Button14 = MakeButton(Panel1, QStringLiteral("Выход"), {16, 392, 161, 25});
  NameByLabel(Label10, SpinEdit1);
}

void TForm1::BuildEdgeStrips() {
  Splitter1 = new EdgeStrip(Qt::Vertical, this);
  Splitter1->setGeometry(0, 3, 3, 591);
  Splitter2 = new EdgeStrip(Qt::Horizontal, this);
  Splitter2->setGeometry(0, 0, 797, 3);
  Splitter3 = new EdgeStrip(Qt::Vertical, this);
  Splitter3->setGeometry(794, 3, 3, 591);
  Splitter4 = new EdgeStrip(Qt::Horizontal, this);
  Splitter4->setGeometry(0, 594, 797, 3);
}

void TForm1::SetFocusOrder() {
  SetTabOrder({StringGrid3, StringGrid4, Button1,  Button2, Button4,  Button5,  Button6, Button7,
               Button8,     Button9,     Button10, Button3, Button28, Button11, Memo1,   SpinEdit1,
               Button12,    Button13,    Button14, Memo2,   Memo3,    ComboBox1});
}

void TForm1::ConnectCommands() {
  const std::pair<QPushButton*, void (TForm1::*)()> clicks[] = {
      {Button1, &TForm1::Button1Click},   {Button2, &TForm1::Button2Click},
      {Button4, &TForm1::Button4Click},   {Button5, &TForm1::Button5Click},
      {Button6, &TForm1::Button6Click},   {Button7, &TForm1::Button7Click},
      {Button8, &TForm1::Button8Click},   {Button9, &TForm1::Button9Click},
      {Button10, &TForm1::Button10Click}, {Button3, &TForm1::Button3Click},
      {Button11, &TForm1::Button11Click}, {Button12, &TForm1::Button12Click},
      {Button13, &TForm1::Button13Click}, {Button14, &TForm1::Button14Click},
      {Button28, &TForm1::Button28Click}};
  for (const auto& [button, handler] : clicks) {
    ConnectCommand(this, button, &QPushButton::clicked, [this, handler] { (this->*handler)(); });
  }
  ConnectCommand(this, ComboBox1, &QComboBox::activated,
                 [this](int position) { ComboBox1Select(position); });
  Image2->ConnectHandlers(this, &TForm1::Image2MouseDown, &TForm1::Image2MouseMove,
                          &TForm1::Image2MouseUp);

  // A changed raster repaints the window, and the repaint redraws both maps.
  // The map is brought up to date at once as well: a map that changed only
  // inside the repaint would need a second pass, which on X first waits for
  // the server to take the first.
  const auto pictureChanged = [this] {
    FormPaint();  // a map whose picture did not change stays as it is
    update();
  };
  connect(Image1, &PictureView::PictureChanged, this, pictureChanged);
  connect(Image2, &PictureView::PictureChanged, this, pictureChanged);
}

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
  ShowNoiseAction =
      makeAction(QStringLiteral("Проверка шумом…"), QKeySequence(Qt::CTRL | Qt::Key_N));
  ShowLearningAction =
      makeAction(QStringLiteral("Как учится персептрон…"), QKeySequence(Qt::CTRL | Qt::Key_L));
  ShowExamplesAction =
      makeAction(QStringLiteral("Обучение на примерах…"), QKeySequence(Qt::CTRL | Qt::Key_E));
  GridMenu->addSeparator();
  SaveDrawingAction =
      makeAction(QStringLiteral("Сохранить рисунок…"), QKeySequence(Qt::CTRL | Qt::Key_S));
  OpenDrawingAction =
      makeAction(QStringLiteral("Открыть рисунок…"), QKeySequence(Qt::CTRL | Qt::Key_O));
  GridMenu->addSeparator();
  const NetworkActions network = AddNetworkActions(this, lesson_);
  SaveNetworkAction = network.save;
  OpenNetworkAction = network.open;
  GridMenu->addAction(SaveNetworkAction);
  GridMenu->addAction(OpenNetworkAction);
  // Not in the grids' menu: found in the menu bar («Урок»), working
  // wherever the focus is in the window, so a class's drawings go one key
  // each.
  KeepExampleAction = new QAction(QStringLiteral("Сохранить рисунок как пример"), this);
  KeepExampleAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  KeepExampleAction->setShortcutContext(Qt::WindowShortcut);
  addAction(KeepExampleAction);
  // Not in the grids' menu: a lesson's setting, found in the menu bar.
  auto* preparations = new QActionGroup(this);
  for (std::size_t i = 0; i < kPreparations.size(); ++i) {
    const Preparation preparation = kPreparations[i];
    QString caption = Text(PreparationText(preparation));
    caption[0] = caption[0].toUpper();
    auto* action = new QAction(caption, this);
    action->setCheckable(true);
    action->setChecked(preparation == lesson_.Model().InputPreparation());
    preparations->addAction(action);
    ConnectCommand(this, action, &QAction::triggered,
                   [this, preparation] { lesson_.Model().SetPreparation(preparation); });
    PreparationActions[i] = action;
  }
  ConnectCommand(this, SaveDrawingAction, &QAction::triggered, [this] { SaveDrawing(); });
  ConnectCommand(this, OpenDrawingAction, &QAction::triggered, [this] { OpenDrawing(); });
  for (StringGrid* grid : {StringGrid3, StringGrid4}) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { GridMenu->popup(grid->viewport()->mapToGlobal(at)); });
  }
}

void TForm1::FormCreate() {
  // A missing blank raster is reported, and the rest of the start-up still
  // runs: the names and headers belong with the lesson's outputs.
  RunCommand(this, [this] { Image2->SetPicture(lesson_.Model().BlankPicture()); });
  ShowTemplateNames();
  const auto headers = BiasHeaders();
  for (int n = 1; n <= kMaxOutputs; ++n) {
    StringGrid4->SetCell(n - 1, 0, Text(headers[static_cast<std::size_t>(n - 1)]));
  }
}

void TForm1::paintEvent(QPaintEvent*) { FormPaint(); }

void TForm1::FormPaint() {
  DrawGrid1->ShowPixelMap(PixelMap(Image1->Picture()));
  DrawGrid2->ShowPixelMap(PixelMap(Image2->Picture()));
}

// ---- Commands ------------------------------------------------------------------------

void TForm1::TrainTemplate(int templateIndex) { lesson_.Model().TrainTemplate(templateIndex); }

void TForm1::TrainingRun() { lesson_.Model().TrainingRun(); }

void TForm1::EraseInput() {
  Image2->SetPicture(lesson_.Model().BlankPicture());
  lesson_.Model().Erase();
}

void TForm1::Recognize() {
  const Recognition& result = lesson_.Model().Recognize(Image2->Picture());
  if (!result.winner) Boxes().Message(this, Text(kRecognitionErrorText));
}

// ---- What the window shows of the lesson ------------------------------------------------

void TForm1::LessonChanged(LessonChange change) {
  switch (change) {
    case LessonChange::Trained:
      ShowTraining();
      break;
    case LessonChange::Templates:
      ShowTemplateNames();
      break;
    case LessonChange::Loaded:
      ShowLoaded();
      break;
    case LessonChange::Recognised:
      ShowRecognition();
      break;
    case LessonChange::Erased:
      ShowErased();
      break;
    case LessonChange::Restarted:
      ShowPreparation();
      break;  // the bias grid keeps what the last training showed
    case LessonChange::Runs:
    case LessonChange::Stepping:
      break;  // shown in the learning window
  }
}

void TForm1::ShowPreparation() {
  const Preparation now = lesson_.Model().InputPreparation();
  for (std::size_t i = 0; i < kPreparations.size(); ++i) {
    PreparationActions[i]->setChecked(kPreparations[i] == now);
  }
}

// The template as its button shows it: its picture, pixel map and vector,
// and the biases it left.
void TForm1::ShowTraining() {
  const TrainedTemplate& trained = *lesson_.Model().LastTraining();
  Image1->SetPicture(trained.picture);
  DrawGrid1->ShowPixelMap(trained.views.pixelMap);
  Memo2->Clear();
  for (const auto& line : trained.views.vectorText) Memo2->AddLine(Text(line));
  ShowBiases();
}

// Another network: its names, its biases, its number of outputs, and no
// recognition yet.
// The list shows the rate the lesson now trains at; choosing in it would
// start afresh, so it is only shown.
void TForm1::ShowLoaded() {
  const Perceptron& network = lesson_.Model().Network();
  if (const auto position = PresetPosition(network.LearningRate, network.PassCount)) {
    ComboBox1->setCurrentIndex(*position);
  }
  ShowTemplateNames();
  ShowBiases();
  ShowErased();
  ShowPreparation();
  for (int column = OutputCount(); column < kMaxOutputs; ++column) {
    StringGrid3->SetCell(column, 1, QString());
  }
}

void TForm1::ShowBiases() {
  const auto texts = BiasTexts(lesson_.Model());
  // Every column: one that a loaded network no longer has is emptied.
  for (int k = 1; k <= kMaxOutputs; ++k) {
    StringGrid4->SetCell(k - 1, 1, Text(texts[static_cast<std::size_t>(k - 1)]));
  }
}

// Row 0 of the output grid holds the templates' names.
void TForm1::ShowTemplateNames() {
  for (int k = 1; k <= kMaxOutputs; ++k) {
    StringGrid3->SetCell(k - 1, 0, Text(lesson_.Model().TemplateName(k)));
  }
}

void TForm1::ShowRecognition() {
  const Recognition& result = *lesson_.Model().LastRecognition();
  DrawGrid2->ShowPixelMap(result.pixelMap);
  Memo3->Clear();
  for (const auto& line : result.vectorText) Memo3->AddLine(Text(line));
  const auto texts = result.OutputTexts();
  for (int k = 1; k <= result.OutputCount; ++k) {
    StringGrid3->SetCell(k - 1, 1, Text(texts[static_cast<std::size_t>(k - 1)]));
  }
  if (result.winner) {
    Memo1->Clear();
    for (const auto& line : lesson_.Model().RecognitionLines()) Memo1->AddLine(Text(line));
  }
}

void TForm1::ShowErased() {
  Memo1->Clear();
  Memo3->Clear();
  for (int column = 0; column < OutputCount(); ++column)
    StringGrid3->SetCell(column, 1, QStringLiteral("0"));
  // White until the repaint that follows draws the blank raster's map.
  DrawGrid2->FillAll(kWhite);
}

void TForm1::Button12Click() {
  if (form3_) form3_->exec();
}

void TForm1::Button13Click() {
  if (form2_) form2_->exec();
}

// The program's window, whatever holds this client area.
void TForm1::Button14Click() { window()->close(); }

void TForm1::ComboBox1Select(int position) { lesson_.Model().SelectPreset(position); }

void TForm1::SaveDrawing() {
  // Named after what it was recognised as, if it was.
  const auto& recognised = lesson_.Model().LastRecognition();
  const QString name = recognised && recognised->winner
                           ? Text(lesson_.Model().TemplateName(*recognised->winner))
                           : QStringLiteral("рисунок");
  const QString fileName = FileToReplace(this, QStringLiteral("Сохранить рисунок"),
                                         FileKind::Picture, QStringLiteral(".bmp"), name);
  if (!fileName.isEmpty()) SavePictureFile(Image2->Picture(), PathOf(fileName));
}

void TForm1::OpenDrawing() {
  const QString fileName =
      Boxes().OpenFileName(this, QStringLiteral("Открыть рисунок"), FileKind::Picture);
  if (fileName.isEmpty()) return;
  // The field and its map change, and the answer about the drawing it
  // replaces goes. A picture of another size is brought to the field, and
  // the window says so.
  const DrawingFromFile drawing = ReadDrawingFile(PathOf(fileName));
  ShowDrawing(drawing.field);
  if (drawing.brought) Boxes().Message(this, ScaledPictureText(drawing.width, drawing.height));
}

void TForm1::ShowDrawing(const GlyphRaster& picture) {
  Image2->SetPicture(picture);
  if (lesson_.Model().LastRecognition()) lesson_.Model().Erase();
}

void TForm1::Image2MouseDown() { Image2->PenDown(); }

// The main window's pen has no eraser: it always draws black.
void TForm1::Image2MouseMove(int x, int y) { Image2->PenMove(x, y); }

void TForm1::Image2MouseUp() { Image2->PenUp(); }

}  // namespace ocr::ui
