/*
 * Keeps a raster that is painted stretched over the widget, and passes mouse events on as signals
 * with whole-pixel positions. Both ways of changing the picture request a repaint and then emit
 * PictureChanged.
 */
#include "ui/forms/picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/common/qt_text.h"

namespace ocr::ui {
namespace {

// The pixel the pointer is in, in the view's own pixels.
int PixelOf(double coordinate) { return static_cast<int>(std::floor(coordinate)); }

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

const GlyphRaster& PictureView::Picture() {
  // A side of zero is raised to 1, so the raster has at least one pixel.
  if (!picture_) picture_.emplace(std::max(1, width()), std::max(1, height()));
  return *picture_;
}

void PictureView::SetPicture(GlyphRaster picture) {
  picture_ = std::move(picture);
  update();
  emit PictureChanged();
}

void PictureView::SetPixel(int x, int y, Colour colour) {
  // Picture() creates a missing picture here, which is why picture_ can be dereferenced on the
  // next line. An equal colour causes neither repaint nor signal.
  if (Picture().Pixel(x, y) == colour) return;
  picture_->SetPixel(x, y, colour);
  update();
  emit PictureChanged();
}

void PictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect(), ImageOf(Picture()));
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  emit MouseDown(event->button(), PixelOf(event->position().x()), PixelOf(event->position().y()));
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove(PixelOf(event->position().x()), PixelOf(event->position().y()));
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
  emit MouseUp(event->button(), PixelOf(event->position().x()), PixelOf(event->position().y()));
}

}  // namespace ocr::ui
