/*
 * Wraps a client form it doesn't own in a scroll area under a menu bar, whose menus largely reuse
 * the form's own actions. A scale picked in the menu goes to the shared Zoom object and is then
 * saved. Zoom's Changed signal comes back here to update the scale menu and refit the window, so a
 * change made elsewhere has the same effect. The constructor has to build the menus before any
 * fitting, because the window's height includes the menu bar.
 */
#include "ui/main_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>

#include "lesson/lesson_texts.h"
#include "ui/charts/figure_export.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"
#include "ui/common/zoom.h"

namespace ocr::ui {

MainWindow::MainWindow(TForm1& client) : client_(client) {
  setWindowTitle(client.windowTitle());
  setWindowIcon(client.windowIcon());
  setFont(WindowFont());
  // The client area keeps its fixed size; the window is that and the menus
  // wherever it fits, and scrolls over it on a screen too small for it.
  ClientView = new QScrollArea(this);
  ClientView->setFrameShape(QFrame::NoFrame);
  ClientView->setFocusPolicy(Qt::NoFocus);  // the client's own controls take the focus
  ClientView->setWidget(&client);
  setCentralWidget(ClientView);
  move(181, 125);

  FileMenu = menuBar()->addMenu(texts::FileMenu());
  // These are the client's own QAction objects, not copies, so a menu entry shares its shortcut,
  // text and enabled state with the client.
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
  // Leaving through close() runs closeEvent, which also closes the manual.
  connect(ExitAction, &QAction::triggered, this, &QWidget::close);

  ViewMenu = menuBar()->addMenu(QStringLiteral("&Вид"));
  ViewMenu->addActions({client.ShowWeightsAction, client.ShowLearningAction, client.ShowNoiseAction,
                        client.ShowExamplesAction});
  ViewMenu->addSeparator();
  BuildScaleMenu();

  LessonMenu = menuBar()->addMenu(QStringLiteral("&Урок"));
  LessonMenu->addAction(client.KeepExampleAction);
  PreparationMenu = LessonMenu->addMenu(Text(kPreparationCaption));
  // QMenu hides its actions' tooltips unless told otherwise.
  PreparationMenu->setToolTipsVisible(true);
  for (QAction* action : client.PreparationActions) PreparationMenu->addAction(action);

  HelpMenu = menuBar()->addMenu(texts::HelpMenu());
  ManualAction = HelpMenu->addAction(texts::Manual());
  ManualAction->setShortcut(QKeySequence(Qt::Key_F1));
  ConnectCommand(this, ManualAction, &QAction::triggered, [this] { ShowManual(); });
  AboutAction = HelpMenu->addAction(QStringLiteral("О программе"));
  ConnectCommand(this, AboutAction, &QAction::triggered, [this] { ShowAbout(); });
}

// setWidget made the client a child of the scroll area, and Qt deletes children with their parent.
// The client is only borrowed, so it must be detached here or it would be destroyed along with the
// window.
MainWindow::~MainWindow() {
  // Taken back before the window's children are deleted.
  ClientView->takeWidget();
  client_.setParent(nullptr);
}

// Larger and smaller by a step from any of the program's windows, or a
// scale chosen from the list; the one shown is checked.
void MainWindow::BuildScaleMenu() {
  ScaleMenu = ViewMenu->addMenu(QStringLiteral("Масштаб"));
  // `percent` is a callable evaluated at each trigger, so a step starts from the scale in force
  // then, not from the one at menu creation.
  const auto addCommand = [this](const QString& text, QList<QKeySequence> keys, auto percent) {
    QAction* action = ScaleMenu->addAction(text);
    action->setShortcuts(keys);
    // The default context would answer only while this window is active.
    action->setShortcutContext(Qt::ApplicationShortcut);
    ConnectCommand(this, action, &QAction::triggered, [this, percent] { ChooseScale(percent()); });
    return action;
  };
  Zoom& zoom = Zoom::Instance();
  // Ctrl+= is Ctrl++ without Shift on keyboards that have + over =.
  ZoomInAction =
      addCommand(QStringLiteral("Увеличить"),
                 {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                 [&zoom] { return zoom.Next(+1); });
  ZoomOutAction = addCommand(QStringLiteral("Уменьшить"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                             [&zoom] { return zoom.Next(-1); });
  ZoomResetAction = addCommand(QStringLiteral("Обычный размер"),
                               {QKeySequence(Qt::CTRL | Qt::Key_0)}, [] { return 100; });
  ScaleMenu->addSeparator();
  auto* scales = new QActionGroup(this);
  for (std::size_t i = 0; i < kScales.size(); ++i) {
    const int percent = kScales[i];
    QAction* action = ScaleMenu->addAction(QStringLiteral("%1 %").arg(percent));
    action->setCheckable(true);
    scales->addAction(action);
    ConnectCommand(this, action, &QAction::triggered, [this, percent] { ChooseScale(percent); });
    ScaleActions[i] = action;
  }
  // Changed reports later changes only, so the scale already applied at start-up is read here. All
  // the scale actions must exist by now, since ShowScale uses them.
  ShowScale(zoom.Scale());
  connect(&zoom, &Zoom::Changed, this, [this](int percent) {
    ShowScale(percent);
    FitToScreen();
  });
}

// setChecked emits no triggered signal, so updating the marks cannot call ChooseScale again. A
// percentage absent from kScales leaves every entry unchecked and both steps enabled.
void MainWindow::ShowScale(int percent) {
  for (std::size_t i = 0; i < kScales.size(); ++i) {
    ScaleActions[i]->setChecked(kScales[i] == percent);
  }
  ZoomInAction->setEnabled(percent != kScales.back());
  ZoomOutAction->setEnabled(percent != kScales.front());
}

// Width and height are limited separately. With a full size of 797 × 622, 1366 × 600 available and
// a 2 × 30 frame, the limit is 1364 × 570 and the window becomes 797 × 570. When everything fits,
// minimum equals maximum and the size is fixed; otherwise the user can enlarge it up to the full
// size.
void MainWindow::FitToScreen() {
  const QSize full(client_.width(), client_.height() + menuBar()->heightForWidth(client_.width()));
  QSize fits = full;
  if (const QScreen* room = screen(); room != nullptr) {
    const QSize frame = frameGeometry().size() - size();
    fits = full.boundedTo(room->availableGeometry().size() - frame);
  }
  setMaximumSize(full);
  setMinimumSize(fits);
  resize(fits);
}

void MainWindow::showEvent(QShowEvent* event) {
  FitToScreen();
  QMainWindow::showEvent(event);
}

void MainWindow::ShowManual() {
  if (manual_ == nullptr) manual_ = new HelpWindow(this);
  // show() alone would leave an already open manual behind other windows.
  manual_->show();
  manual_->raise();
  manual_->activateWindow();
}

void MainWindow::ShowAbout() { Boxes().Message(this, AboutText()); }

void MainWindow::ChooseScale(int percent) {
  Zoom::Instance().Apply(percent);
  // The file is written only if the saved scale differs. A failed write gives a message, but the
  // scale applied above stays in force for this session.
  if (SavedScale() == percent || SaveScale(percent)) return;
  Boxes().Error(this, QStringLiteral("Не удалось записать файл\n%1\n\nМасштаб %2 % не сохранён "
                                     "для следующего запуска.")
                          .arg(SettingsFile())
                          .arg(percent));
}

// The manual closes with the program's window (the lesson's windows do
// too: see program_windows.h).
void MainWindow::closeEvent(QCloseEvent* event) {
  if (manual_ != nullptr) manual_->close();
  QMainWindow::closeEvent(event);
}

}  // namespace ocr::ui
