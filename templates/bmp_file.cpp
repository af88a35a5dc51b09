/*
 * Converts between BMP bytes and a raster, and wraps both directions in file access. Loading reads
 * the bytes under a size limit, parses them and turns a format error into a file error that
 * carries the path. Saving encodes the whole picture in memory before the file is replaced. Both
 * directions share the header sizes and the row padding rule.
 */
#include "templates/bmp_file.h"

#include <algorithm>
#include <iterator>

namespace ocr {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
// Larger than any picture the reader accepts, so a bigger file is refused
// before it is read into memory.
constexpr off_t kMaxFileSize = 64 * 1024 * 1024;

// Built with shifts, so the result depends neither on the machine's byte order nor on alignment.
// The caller makes sure that four bytes exist from `at`.
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::int32_t ReadI32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(ReadU32(b, at));
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Rows are padded to a multiple of four bytes: width 30 gives 93 / 4 * 4 = 92, width 1 gives 4.
std::uint64_t RowSize(std::uint64_t width) { return (width * 3 + 3) / 4 * 4; }

}  // namespace

GlyphRaster ParseBmp(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Tested before the length and the BM signature, so that even a PNG shorter than the BMP headers
  // gets its own reason.
  if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) {
    throw BmpFormatError("рисунок PNG, а не BMP");
  }
  // The header reads below go no further than byte 33, so this one check covers them all.
  if (bytes.size() < kHeadersSize) throw BmpFormatError("файл короче заголовков");
  if (bytes[0] != 'B' || bytes[1] != 'M') throw BmpFormatError("нет подписи BM");
  const std::uint32_t dataOffset = ReadU32(bytes, 10);
  const std::uint32_t infoSize = ReadU32(bytes, 14);
  const std::int32_t width = ReadI32(bytes, 18);
  const std::int32_t height = ReadI32(bytes, 22);
  const std::uint16_t planes = ReadU16(bytes, 26);
  const std::uint16_t bitsPerPixel = ReadU16(bytes, 28);
  const std::uint32_t compression = ReadU32(bytes, 30);

  if (infoSize != kInfoHeaderSize) throw BmpFormatError("неизвестный заголовок");
  if (planes != 1) throw BmpFormatError("число плоскостей не 1");
  if (bitsPerPixel != 24) throw BmpFormatError("не 24 бита на пиксель");
  if (compression != 0) throw BmpFormatError("сжатый рисунок");
  // A negative height marks a BMP stored top row first, which is refused here. From here on both
  // sides are positive, so the casts to unsigned types keep their values.
  if (width <= 0 || height <= 0) throw BmpFormatError("недопустимые размеры");
  if (width > GlyphRaster::kMaxSide || height > GlyphRaster::kMaxSide) {
    throw BmpFormatError("слишком большой рисунок");
  }
  const std::uint64_t rowSize = RowSize(static_cast<std::uint64_t>(width));
  const std::uint64_t imageSize = rowSize * static_cast<std::uint64_t>(height);
  // The offset is compared with the size before the subtraction, which is unsigned and would wrap.
  // A gap after the headers and extra bytes after the pixels are both accepted.
  if (dataOffset < kHeadersSize || dataOffset > bytes.size() ||
      bytes.size() - dataOffset < imageSize) {
    throw BmpFormatError("данные пикселей за концом файла");
  }

  GlyphRaster picture(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    // The bottom row is stored first: at height 30, y = 0 reads stored row 29.
    const std::size_t row = dataOffset + static_cast<std::size_t>(height - 1 - y) * rowSize;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x) * 3;
      // A pixel is stored as blue, green, red, so red is the third byte.
      picture.SetPixel(x, y, MakeColour(bytes[at + 2], bytes[at + 1], bytes[at]));
    }
  }
  return picture;
}

std::vector<std::uint8_t> EncodeBmp(const GlyphRaster& picture) {
  const auto width = static_cast<std::uint64_t>(picture.Width());
  const auto height = static_cast<std::uint64_t>(picture.Height());
  const std::uint64_t rowSize = RowSize(width);
  const std::uint64_t imageSize = rowSize * height;
  // The zero fill supplies the row padding and the header fields not set below, among them
  // compression, where 0 means uncompressed.
  std::vector<std::uint8_t> out(kHeadersSize + imageSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<std::uint32_t>(kHeadersSize + imageSize));
  PutU32(out, 10, static_cast<std::uint32_t>(kHeadersSize));
  PutU32(out, 14, kInfoHeaderSize);
  PutU32(out, 18, static_cast<std::uint32_t>(width));
  PutU32(out, 22, static_cast<std::uint32_t>(height));
  PutU16(out, 26, 1);
  PutU16(out, 28, 24);
  PutU32(out, 34, static_cast<std::uint32_t>(imageSize));
  for (std::uint64_t stored = 0; stored < height; ++stored) {
    const int y = static_cast<int>(height - 1 - stored);
    // Computed afresh for each row, which steps over the padding that the pixel loop leaves
    // unwritten.
    std::size_t at = kHeadersSize + stored * rowSize;
    for (int x = 0; x < picture.Width(); ++x) {
      const Colour c = picture.Pixel(x, y);
      out[at++] = BlueOf(c);
      out[at++] = GreenOf(c);
      out[at++] = RedOf(c);
    }
  }
  return out;
}

GlyphRaster LoadPictureFile(const std::string& fileName) {
  // A file over the limit gets the same general reason as one whose content is malformed.
  const auto bytes = ReadRegularFile(fileName, kMaxFileSize, kInvalidBitmapReason);
  try {
    return ParseBmp(bytes);
  } catch (const BmpFormatError& error) {
    // The parser knows no file name, so the path is added here and its own reason follows the
    // general one in brackets.
    throw TemplateFileError(FileAction::Read, FullPathOf(fileName),
                            std::string(kInvalidBitmapReason) + " (" + error.what() + ")");
  }
}

void SavePictureFile(const GlyphRaster& picture, const std::string& fileName) {
  WriteFileAtomically(fileName, EncodeBmp(picture));
}

}  // namespace ocr
