#pragma once

// Template pictures as Windows BMP files: 14-byte file header, 40-byte
// information header, 24 bits per pixel, uncompressed, bottom row first.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/glyph_raster.h"

namespace ocr {

enum class FileAction { Read, Write };

// A picture file that could not be read or written: the file's full path and
// the reason (the system's message, or that the bitmap is not valid).
class TemplateFileError : public std::runtime_error {
 public:
  TemplateFileError(FileAction action, std::string fullPath, std::string reason);
  FileAction Action() const { return action_; }
  const std::string& FullPath() const { return fullPath_; }
  const std::string& Reason() const { return reason_; }
  // What the error box says, in Russian.
  std::string UserText() const;

 private:
  FileAction action_;
  std::string fullPath_;
  std::string reason_;
};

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
// directory). Throws TemplateFileError.
GlyphRaster LoadPictureFile(const std::string& fileName);

// Replaces the file atomically: a temporary file in the same directory,
// flushed, then renamed over the target. On failure the old file is whole
// and nothing is left behind. Throws TemplateFileError.
void SavePictureFile(const GlyphRaster& picture, const std::string& fileName);

// The full path that error messages name.
std::string FullPathOf(const std::string& fileName);

}  // namespace ocr
