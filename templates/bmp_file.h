#pragma once

// Template pictures as Windows BMP files: 14-byte file header, 40-byte
// information header, 24 bits per pixel, uncompressed, bottom row first.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/glyph_raster.h"
#include "templates/file_io.h"

namespace ocr {

// The reason given for a file whose content is no picture the reader accepts.
inline constexpr std::string_view kInvalidBitmapReason = "недопустимый точечный рисунок";

// Bytes that are no BMP this reader accepts; what() says what is wrong.
class BmpFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Checks every header field against the real length before allocating.
// Throws BmpFormatError.
GlyphRaster ParseBmp(std::span<const std::uint8_t> bytes);

// Exactly the bytes of the format: for 30 x 30, 2814 of them.
std::vector<std::uint8_t> EncodeBmp(const GlyphRaster& picture);

// Reads a file by the name as given (relative names against the working
// directory); anything but a regular file is refused unopened. Throws
// TemplateFileError.
GlyphRaster LoadPictureFile(const std::string& fileName);

// Replaces the file atomically (WriteFileAtomically): on failure the old
// file is whole and nothing is left behind. Throws TemplateFileError.
void SavePictureFile(const GlyphRaster& picture, const std::string& fileName);

}  // namespace ocr
