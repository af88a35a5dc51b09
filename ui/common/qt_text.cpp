/*
 * Copies texts, file names and glyph pictures between the program's types and Qt's.
 */
#include "ui/common/qt_text.h"

#include <QFile>

namespace ocr::ui {

QString Text(std::string_view text) {
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string PathOf(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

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

}  // namespace ocr::ui
