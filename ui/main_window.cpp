#include "ui/main_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>

#include "lesson/lesson_texts.h"
#include "ui/charts/figure_export.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"

namespace ocr::ui {

MainWindow::MainWindow(TForm1& client) : client_(client) {
  setWindowTitle(client.windowTitle());
  setWindowIcon(client.windowIcon());
  setFont(WindowFont());
  setCentralWidget(&client);
  // The client area keeps its fixed size; the window is that and the menus.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(181, 125);

  FileMenu = menuBar()->addMenu(texts::FileMenu());
  FileMenu->addActions({client.SaveDrawingAction, client.OpenDrawingAction});
  FileMenu->addSeparator();
  FileMenu->addActions({client.SaveNetworkAction, client.OpenNetworkAction});
  FileMenu->addSeparator();
  ExportMenu = FileMenu->addMenu(texts::ExportMenu());
  AddFigure(&client, ExportMenu, client.DrawGrid1, client.Label4->text());
  AddFigure(&client, ExportMenu, client.DrawGrid2, client.Label7->text());
  FileMenu->addSeparator();
  ExitAction = FileMenu->addAction(QStringLiteral("Выход"));
  ExitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(ExitAction, &QAction::triggered, this, &QWidget::close);

  ViewMenu = menuBar()->addMenu(QStringLiteral("&Вид"));
  ViewMenu->addActions({client.ShowWeightsAction, client.ShowLearningAction, client.ShowNoiseAction,
                        client.ShowExamplesAction});
  ViewMenu->addSeparator();
  ScaleMenu = ViewMenu->addMenu(QStringLiteral("Масштаб"));
  auto* scales = new QActionGroup(this);
  const int saved = SavedScale();
  for (std::size_t i = 0; i < kScales.size(); ++i) {
    const int percent = kScales[i];
    QAction* action = ScaleMenu->addAction(QStringLiteral("%1 %").arg(percent));
    action->setCheckable(true);
    action->setChecked(percent == saved);
    scales->addAction(action);
    ConnectCommand(this, action, &QAction::triggered, [this, percent] { ChooseScale(percent); });
    ScaleActions[i] = action;
  }

  LessonMenu = menuBar()->addMenu(QStringLiteral("&Урок"));
  LessonMenu->addAction(client.KeepExampleAction);
  PreparationMenu = LessonMenu->addMenu(Text(kPreparationCaption));
  PreparationMenu->setToolTipsVisible(true);
  for (QAction* action : client.PreparationActions) PreparationMenu->addAction(action);

  HelpMenu = menuBar()->addMenu(texts::HelpMenu());
  ManualAction = HelpMenu->addAction(texts::Manual());
  ManualAction->setShortcut(QKeySequence(Qt::Key_F1));
  ConnectCommand(this, ManualAction, &QAction::triggered, [this] { ShowManual(); });
  AboutAction = HelpMenu->addAction(QStringLiteral("О программе"));
  ConnectCommand(this, AboutAction, &QAction::triggered, [this] { ShowAbout(); });
}

MainWindow::~MainWindow() {
  // Taken back before the window's children are deleted.
  takeCentralWidget();
  client_.setParent(nullptr);
}

void MainWindow::ShowManual() {
  if (manual_ == nullptr) manual_ = new HelpWindow(this);
  manual_->show();
  manual_->raise();
  manual_->activateWindow();
}

void MainWindow::ShowAbout() { Boxes().Message(this, AboutText()); }

void MainWindow::ChooseScale(int percent) {
  if (!SaveScale(percent)) {
    Boxes().Error(
        this,
        QStringLiteral("Не удалось записать файл\n%1\n\nМасштаб не сохранён.").arg(SettingsFile()));
    return;
  }
  Boxes().Message(this, QStringLiteral("Масштаб %1 % будет применён при следующем запуске "
                                       "программы.")
                            .arg(percent));
}

// The manual closes with the program's window (the lesson's windows do
// too: see program_windows.h).
void MainWindow::closeEvent(QCloseEvent* event) {
  if (manual_ != nullptr) manual_->close();
  QMainWindow::closeEvent(event);
}

}  // namespace ocr::ui
