#include "ui/common/picture_files.h"

#include <QImage>
#include <QPainter>

#include "lesson/lesson_texts.h"
#include "templates/bmp_file.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {
namespace {

// A picture of the largest side at 32 bits a pixel, and room for headers.
constexpr off_t kMaxPictureFileSize =
    off_t{4} * GlyphRaster::kMaxSide * GlyphRaster::kMaxSide + 1024 * 1024;

}  // namespace

GlyphRaster ReadAnyPicture(const QString& fileName) {
  const std::string path = PathOf(fileName);
  const auto bytes = ReadRegularFile(path, kMaxPictureFileSize, kInvalidBitmapReason);
  try {
    return ParseBmp(bytes);
  } catch (const BmpFormatError&) {
    // Not the templates' own format: perhaps one Qt reads.
  }
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) {
    throw TemplateFileError(FileAction::Read, FullPathOf(path), std::string(kInvalidBitmapReason));
  }
  if (image.width() > GlyphRaster::kMaxSide || image.height() > GlyphRaster::kMaxSide) {
    throw TemplateFileError(FileAction::Read, FullPathOf(path),
                            "рисунок больше " + std::to_string(GlyphRaster::kMaxSide) + " × " +
                                std::to_string(GlyphRaster::kMaxSide) + " пикселей");
  }
  // Transparent parts as on white paper.
  QImage onWhite(image.size(), QImage::Format_RGB32);
  onWhite.fill(Qt::white);
  QPainter(&onWhite).drawImage(0, 0, image);
  GlyphRaster picture(onWhite.width(), onWhite.height());
  for (int y = 0; y < onWhite.height(); ++y) {
    for (int x = 0; x < onWhite.width(); ++x) {
      const QRgb rgb = onWhite.pixel(x, y);
      picture.SetPixel(x, y,
                       static_cast<Colour>(qRed(rgb)) | static_cast<Colour>(qGreen(rgb)) << 8 |
                           static_cast<Colour>(qBlue(rgb)) << 16);
    }
  }
  return picture;
}

QString ScaledPictureText(int width, int height) {
  QString text = Text(ScaledToFieldText(width, height)) + QChar('.');
  text[0] = text[0].toUpper();
  return text;
}

}  // namespace ocr::ui
