/*
 * Keeps a raster picture, paints it stretched over the whole widget and passes mouse events on as
 * signals in widget coordinates. SetPicture and SetPixel schedule a repaint and emit
 * PictureChanged.
 */
#include "ui/picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace ocr::ui {
namespace {

QImage ImageOf(const GlyphRaster& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width(); ++x) {
      const Colour c = picture.Pixel(x, y);
      line[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
    }
  }
  return image;
}

// The pixel the pointer is in, in the view's own pixels.
int PixelOf(double coordinate) { return static_cast<int>(std::floor(coordinate)); }

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

const GlyphRaster& PictureView::Picture() {
  // Made on first use at the widget's size then, at least 1 × 1; a later resize only stretches it.
  if (!picture_) picture_.emplace(std::max(1, width()), std::max(1, height()));
  return *picture_;
}

void PictureView::SetPicture(GlyphRaster picture) {
  picture_ = std::move(picture);
  update();
  emit PictureChanged();
}

void PictureView::SetPixel(int x, int y, Colour colour) {
  // Picture() makes the raster if there is none, so picture_ can be used below. An unchanged pixel
  // causes neither repaint nor signal.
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
  // A drag can leave the widget, so coordinates may be negative: -0.5 is floored to -1, where a
  // cast would give 0.
  emit MouseMove(PixelOf(event->position().x()), PixelOf(event->position().y()));
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
  emit MouseUp(event->button(), PixelOf(event->position().x()), PixelOf(event->position().y()));
}

}  // namespace ocr::ui
