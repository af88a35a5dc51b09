#pragma once

#include <QWidget>
#include <optional>

#include "engine/glyph_raster.h"

namespace ocr::ui {

// Holds one picture and shows it stretched to the view's size, without
// smoothing, so that every raster pixel stays a sharp block.
class PictureView : public QWidget {
  Q_OBJECT
 public:
  explicit PictureView(QWidget* parent = nullptr);

  // A view that holds no picture yet is given a blank white one of its own
  // size the first time it is read or painted.
  const GlyphRaster& Picture();
  bool HasPicture() const { return picture_.has_value(); }
  void SetPicture(GlyphRaster picture);
  void SetPixel(int x, int y, Colour colour);

 signals:
  // Positions in the view's own pixels; moves go on outside the view while a
  // button pressed on it is held.
  void MouseDown(Qt::MouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(Qt::MouseButton button, int x, int y);
  void PictureChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::optional<GlyphRaster> picture_;
};

}  // namespace ocr::ui
