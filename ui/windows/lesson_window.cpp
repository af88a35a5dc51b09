#include "ui/windows/lesson_window.h"

#include <QAction>
#include <QKeySequence>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"

namespace ocr::ui {

LessonWindow::LessonWindow(SharedLesson& lesson, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), lesson_(lesson) {
  setWindowTitle(title);
  setFont(WindowFont());
  setPalette(WindowPalette(palette()));
  setAutoFillBackground(true);
  setAttribute(Qt::WA_QuitOnClose, false);

  Menus = new QMenuBar(this);
  FileMenu = Menus->addMenu(texts::FileMenu());
  ExportMenu = FileMenu->addMenu(texts::ExportMenu());
  FileMenu->addSeparator();
  CloseAction = FileMenu->addAction(QStringLiteral("Закрыть"));
  CloseAction->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)});
  connect(CloseAction, &QAction::triggered, this, &QWidget::close);
  addAction(CloseAction);
  HelpMenu = Menus->addMenu(texts::HelpMenu());
  ManualAction = HelpMenu->addAction(texts::Manual());
  ManualAction->setShortcut(QKeySequence(Qt::Key_F1));
  connect(ManualAction, &QAction::triggered, this, [this] {
    if (showManual_) showManual_();
  });
  addAction(ManualAction);

  auto* view = new QScrollArea(this);
  view->setFrameShape(QFrame::NoFrame);
  view->setWidgetResizable(true);
  view->setAccessibleName(title);
  body_ = new QWidget;
  view->setWidget(body_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setMenuBar(Menus);
  outer->addWidget(view);

  // One command often changes the lesson many times (a training run trains
  // 27 templates): the window reads it once, after the command.
  connect(&lesson_, &SharedLesson::Changed, this, [this](LessonChange change) {
    Changed(change);
    if (!isVisible() || refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
      refreshPending_ = false;
      if (isVisible()) Refresh();
    });
  });
}

void LessonWindow::Changed(LessonChange) {}

void LessonWindow::showEvent(QShowEvent* event) {
  // A window with no picture to export offers no empty «Экспорт».
  ExportMenu->menuAction()->setVisible(!ExportMenu->isEmpty());
  Refresh();
  QWidget::showEvent(event);
}

}  // namespace ocr::ui
