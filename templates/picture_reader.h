#pragma once

// Drawings from other programs, read alike by the window and the companion.
// The templates' own BMP is read by bmp_file; every other common picture
// (BMP of any depth and header, PNG, JPEG, GIF, PBM/PGM/PPM) is decoded by
// GraphicsMagick, held to those formats and to decoding from memory. A
// picture is decoded whole or refused with the reason: never a part of one
// shown as if it were the whole.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/glyph_raster.h"

namespace ocr {

struct PictureFromFile {
  GlyphRaster picture;  // at its own size, transparent parts on white
  bool lossy = false;   // compressed with loss (JPEG): its colours are near, not exact
};

// The picture in the file. Anything but a regular file is refused unopened,
// as every read is. Throws TemplateFileError with the full path and the
// reason.
PictureFromFile ReadAnyPicture(const std::string& fileName);

// The picture in `bytes`, as ReadAnyPicture reads a file's; `fileName` only
// names it in a refusal. Throws TemplateFileError.
PictureFromFile DecodePicture(std::span<const std::uint8_t> bytes, const std::string& fileName);

// What a picture file gives the 30 x 30 field.
struct DrawingFromFile {
  GlyphRaster field;
  int width = 0;  // of the picture in the file
  int height = 0;
  // The field was made by the lightness rule (ScaledToField): a picture of
  // another size, or a lossy one, whose near-white noise is no ink.
  bool brought = false;
};

// A lossless 30 x 30 picture as it is, any other brought to the field.
// Throws TemplateFileError.
DrawingFromFile ReadDrawingFile(const std::string& fileName);

// The file name patterns of the pictures ReadAnyPicture reads, for a file
// dialog: "*.bmp *.png …".
std::string_view PicturePatterns();

}  // namespace ocr
