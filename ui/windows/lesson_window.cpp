#include "ui/windows/lesson_window.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"
#include "ui/common/zoom.h"

namespace ocr::ui {
namespace {

// A scroll area that asks for all of its content where the screen has room
// for it, so that the window is laid out as if there were none, and scrolls
// only where the screen is too small (or the scale too large).
class RoomyScrollArea : public QScrollArea {
 public:
  explicit RoomyScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    connect(&Zoom::Instance(), &Zoom::Changed, this, [this] { updateGeometry(); });
  }

  QSize minimumSizeHint() const override {
    const QSize least = QScrollArea::minimumSizeHint();
    if (widget() == nullptr || screen() == nullptr) return least;
    // What the window has around this area: its frame and its menu bar.
    const QWidget* outer = window();
    QSize around = outer->frameGeometry().size() - outer->size();
    if (outer->layout() != nullptr && outer->layout()->menuBar() != nullptr) {
      around.rheight() += outer->layout()->menuBar()->sizeHint().height();
    }
    return widget()
        ->minimumSizeHint()
        .boundedTo(screen()->availableGeometry().size() - around)
        .expandedTo(least);
  }

 protected:
  // The content's new needs become the window's.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

// Holds the window's content for the scroll area, which would otherwise
// take a content with word-wrapped text at its preferred height for the
// width (more than it needs) and scroll where nothing is hidden.
class BodyFrame : public QWidget {
 public:
  explicit BodyFrame(QWidget* body) : body_(body) { body->setParent(this); }

  QSize sizeHint() const override { return body_->sizeHint(); }
  QSize minimumSizeHint() const override { return body_->minimumSizeHint(); }

 protected:
  void resizeEvent(QResizeEvent*) override { body_->setGeometry(rect()); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
  }

 private:
  QWidget* body_;
};

}  // namespace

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

  auto* view = new RoomyScrollArea(this);
  view->setAccessibleName(title);
  body_ = new QWidget;
  view->setWidget(new BodyFrame(body_));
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
