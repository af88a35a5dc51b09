#include "ui/common/zoom.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

// Qt sets a screen's scale factor only from the environment, before the
// application starts; its high-DPI layer can change it at run time, but
// offers that through its private API only.
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtGui/private/qwindow_p.h>

#include "ui/common/scale_setting.h"

namespace ocr::ui {

Zoom& Zoom::Instance() {
  static Zoom zoom;
  return zoom;
}

Zoom::Zoom() {
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->installEventFilter(this);
}

bool Zoom::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* window = static_cast<QWidget*>(watched);
    const Qt::WindowType type = window->windowType();
    if (window->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
      // Once it is shown, with its frame and its own last word on its size.
      QTimer::singleShot(0, window, [window] { FitOnScreen(window); });
    }
  }
  return QObject::eventFilter(watched, event);
}

int Zoom::Next(int step) const {
  const auto at = std::find(kScales.begin(), kScales.end(), scale_);
  if (at == kScales.end()) return 100;
  const auto index = at - kScales.begin() + step;
  return index < 0 || index >= static_cast<long>(kScales.size()) ? scale_ : kScales[index];
}

void Zoom::Apply(int percent) {
  if (percent == scale_) return;
  // A window keeps its size in device pixels across a new ratio, so its
  // size in the program's pixels is taken now and given back after.
  struct Kept {
    QPointer<QWidget> window;
    QSize size;
  };
  std::vector<Kept> kept;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->windowHandle() != nullptr) kept.push_back({window, window->size()});
  }

  scale_ = percent;
  const qreal factor = percent / 100.0;
  for (QScreen* screen : QGuiApplication::screens()) {
    QHighDpiScaling::setScreenFactor(screen, factor);
  }
  if (!watchingScreens_) {
    watchingScreens_ = true;
    connect(qApp, &QGuiApplication::screenAdded, this,
            [this](QScreen* screen) { QHighDpiScaling::setScreenFactor(screen, scale_ / 100.0); });
  }

  for (const Kept& window : kept) {
    if (window.window == nullptr) continue;
    QWindow* handle = window.window->windowHandle();
    handle->resize(window.size);
    window.window->resize(window.size);
    // What Qt does when a window moves to a screen of another ratio: its
    // widgets hear of it (styles and fonts cached per ratio) and the window
    // is painted anew into a buffer of the new ratio.
    QWindowPrivate::get(handle)->emitScreenChangedRecursion(handle->screen());
  }
  emit Changed(percent);
  for (const Kept& window : kept) {
    if (window.window == nullptr || !window.window->isVisible()) continue;
    // A window's least size may have changed with its screen's room.
    if (QLayout* layout = window.window->layout()) layout->activate();
    FitOnScreen(window.window);
  }
}

void FitOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  const QSize frame = window->frameGeometry().size() - window->size();
  const QSize size =
      window->size().boundedTo(room.size() - frame).expandedTo(window->minimumSize());
  if (size != window->size()) window->resize(size);
  const QSize outer = size + frame;
  QPoint corner = window->frameGeometry().topLeft();
  corner.setX(std::max(room.left(), std::min(corner.x(), room.right() + 1 - outer.width())));
  corner.setY(std::max(room.top(), std::min(corner.y(), room.bottom() + 1 - outer.height())));
  if (corner != window->frameGeometry().topLeft()) window->move(corner);
}

}  // namespace ocr::ui
