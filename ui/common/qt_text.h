#pragma once

// Between the lesson's texts, file names and pictures and Qt's: UTF-8 texts,
// file names in the file system's own encoding, and pictures as images.

#include <QImage>
#include <QString>
#include <string>
#include <string_view>

#include "engine/glyph_raster.h"

namespace ocr::ui {

QString Text(std::string_view text);
// A file name as the file system takes it.
std::string PathOf(const QString& fileName);
QImage ImageOf(const GlyphRaster& picture);

}  // namespace ocr::ui
