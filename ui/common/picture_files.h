#pragma once

// Drawings from anywhere: the window opens the templates' own BMP and every
// picture Qt reads (BMP of any depth and header, PNG, …), at its own size.

#include <QString>

#include "engine/glyph_raster.h"

namespace ocr::ui {

// The picture in the file, at its own size, transparent parts on white.
// Anything but a regular file is refused unopened, as every read is. Throws
// TemplateFileError with the full path and the reason.
GlyphRaster ReadAnyPicture(const QString& fileName);

// What the window says after it brought a picture to the field: "Рисунок
// 300 × 200 пикселей уменьшен до 30 × 30 …".
QString ScaledPictureText(int width, int height);

}  // namespace ocr::ui
