#include "ui/lesson_window.h"

#include <QAction>
#include <QKeySequence>
#include <QTimer>

#include "ui/window_style.h"

namespace ocr::ui {

LessonWindow::LessonWindow(SharedLesson& lesson, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), lesson_(lesson) {
  setWindowTitle(title);
  setFont(WindowFont());
  setPalette(WindowPalette(palette()));
  setAutoFillBackground(true);
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* close = new QAction(this);
  close->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);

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
  Refresh();
  QWidget::showEvent(event);
}

}  // namespace ocr::ui
