#include "templates/picture_reader.h"

#include <magick/api.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/field_scaling.h"
#include "templates/bmp_file.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

// A picture of the largest side at 32 bits a pixel, and room for headers.
constexpr off_t kMaxPictureFileSize =
    off_t{4} * GlyphRaster::kMaxSide * GlyphRaster::kMaxSide + 1024 * 1024;

struct Format {
  std::string_view magic;  // the file's first bytes
  const char* coder;       // GraphicsMagick's name for it
  const char* name;        // the user's
  bool lossy;
};

// The formats read, told by their first bytes and never by the file's name:
// a file is decoded by the coder of what it is, or by none.
constexpr std::array kFormats{
    Format{"BM", "BMP", "BMP", false},
    Format{"\x89PNG\r\n\x1A\n", "PNG", "PNG", false},
    Format{"\xFF\xD8\xFF", "JPEG", "JPEG", true},
    Format{"GIF87a", "GIF", "GIF", false},
    Format{"GIF89a", "GIF", "GIF", false},
    Format{"P1", "PBM", "PBM", false},
    Format{"P4", "PBM", "PBM", false},
    Format{"P2", "PGM", "PGM", false},
    Format{"P5", "PGM", "PGM", false},
    Format{"P3", "PPM", "PPM", false},
    Format{"P6", "PPM", "PPM", false},
};

constexpr std::string_view kPatterns = "*.bmp *.png *.jpg *.jpeg *.gif *.pbm *.pgm *.ppm *.pnm";

const Format* FormatOf(std::span<const std::uint8_t> bytes) {
  for (const Format& format : kFormats) {
    if (bytes.size() >= format.magic.size() &&
        std::memcmp(bytes.data(), format.magic.data(), format.magic.size()) == 0) {
      return &format;
    }
  }
  return nullptr;
}

// Decoding works in memory only: no file is opened, no program run, no
// address fetched, whatever a picture names. (The exception handed in may
// be one the caller has not set up: it is left alone.)
MagickPassFail RefuseEveryAccess(const ConfirmAccessMode, const char*, ExceptionInfo*) {
  return MagickFail;
}

void StartDecoder() {
  static std::once_flag started;
  std::call_once(started, [] {
    // The program's own signal handling stays the program's.
    InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, nullptr);
    MagickSetConfirmAccessHandler(RefuseEveryAccess);
    SetMagickResourceLimit(WidthResource, GlyphRaster::kMaxSide);
    SetMagickResourceLimit(HeightResource, GlyphRaster::kMaxSide);
    SetMagickResourceLimit(PixelsResource,
                           magick_int64_t{GlyphRaster::kMaxSide} * GlyphRaster::kMaxSide);
    SetMagickResourceLimit(DiskResource, 0);
    SetMagickResourceLimit(ThreadsResource, 1);
  });
}

struct ImageInfoDeleter {
  void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};
struct ImageDeleter {
  void operator()(Image* image) const { DestroyImageList(image); }
};
// What the decoder reports, kept for one decoding.
class Exception {
 public:
  Exception() { GetExceptionInfo(&info_); }
  ~Exception() { DestroyExceptionInfo(&info_); }
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  ExceptionInfo* Info() { return &info_; }
  ExceptionType Severity() const { return info_.severity; }

 private:
  ExceptionInfo info_;
};

std::string TooLargeReason() {
  const std::string side = std::to_string(GlyphRaster::kMaxSide);
  return "рисунок больше " + side + " × " + side + " пикселей";
}

std::uint32_t BigEndian(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | b[at + i];
  return value;
}
std::uint32_t LittleEndian(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | b[at + i];
  return value;
}

// The larger side a JPEG's frame header declares, or 0.
std::uint32_t JpegSide(std::span<const std::uint8_t> b) {
  for (std::size_t at = 2; at + 9 < b.size();) {
    if (b[at] != 0xFF) return 0;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return std::max(BigEndian(b, at + 5, 2), BigEndian(b, at + 7, 2));
    at += 2 + BigEndian(b, at + 2, 2);
  }
  return 0;
}

// The larger side the header declares, where the format's header says it
// plainly; 0 where it does not.
std::uint32_t DeclaredSide(std::span<const std::uint8_t> b, std::string_view coder) {
  if (coder == "PNG" && b.size() >= 24) return std::max(BigEndian(b, 16, 4), BigEndian(b, 20, 4));
  if (coder == "GIF" && b.size() >= 10) {
    return std::max(LittleEndian(b, 6, 2), LittleEndian(b, 8, 2));
  }
  if (coder == "BMP" && b.size() >= 26) {
    if (LittleEndian(b, 14, 4) == 12)
      return std::max(LittleEndian(b, 18, 2), LittleEndian(b, 20, 2));
    const auto height = static_cast<std::int32_t>(LittleEndian(b, 22, 4));
    const std::uint32_t rows =
        height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
    return std::max(LittleEndian(b, 18, 4), rows);
  }
  if (coder == "JPEG") return JpegSide(b);
  return 0;
}

// A BMP header that counts more palette colours (used or important) than
// any palette holds: the decoder takes such a count as it stands and hands
// out pixels it never filled, memory's leftovers.
bool ImpossibleBmpPalette(std::span<const std::uint8_t> b, std::string_view coder) {
  if (coder != "BMP" || b.size() < 54 || LittleEndian(b, 14, 4) < 40) return false;
  return LittleEndian(b, 46, 4) > 256 || LittleEndian(b, 50, 4) > 256;
}

// Why a picture was refused, in the user's words; the decoder's own
// messages are English and name its internals.
std::string RefusalOf(std::span<const std::uint8_t> bytes, const Format& format,
                      ExceptionType severity) {
  const std::string name = format.name;
  if (severity == ResourceLimitError || severity == ResourceLimitWarning ||
      DeclaredSide(bytes, format.coder) > GlyphRaster::kMaxSide) {
    return TooLargeReason();
  }
  if (severity == CorruptImageError || severity == CorruptImageWarning) {
    return "рисунок " + name + " повреждён или обрезан";
  }
  return "рисунок " + name + " повреждён или записан так, как здесь не читается";
}

// Alpha over white paper, rounded to the nearest level.
std::uint8_t OnWhite(std::uint8_t value, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

GlyphRaster Decoded(const std::string& path, std::span<const std::uint8_t> bytes,
                    const Format& format) {
  StartDecoder();
  const auto refuse = [&](const std::string& why) {
    return TemplateFileError(FileAction::Read, FullPathOf(path),
                             std::string(kInvalidBitmapReason) + " (" + why + ")");
  };
  Exception exception;
  // The coder of the format the first bytes name decodes the bytes itself.
  // The library's general reader would guess the format from the bytes once
  // more and could hand them to an outside program for a format it has no
  // coder of: a JPEG header hiding the signature of another format did.
  if (ImpossibleBmpPalette(bytes, format.coder)) {
    throw refuse("рисунок " + std::string(format.name) +
                 " повреждён: в его палитре больше 256 цветов");
  }
  const MagickInfo* coder = GetMagickInfo(format.coder, exception.Info());
  if (coder == nullptr || coder->decoder == nullptr) {
    throw refuse("рисунок " + std::string(format.name) + " здесь не читается");
  }
  std::unique_ptr<ImageInfo, ImageInfoDeleter> info(CloneImageInfo(nullptr));
  std::snprintf(info->magick, sizeof info->magick, "%s", format.coder);
  std::snprintf(info->filename, sizeof info->filename, "%s:", format.coder);
  info->affirm = MagickTrue;
  info->subimage = 0;  // an animation's first frame only
  info->subrange = 1;
  // Read in place, as the library's own memory reader hands bytes to a
  // coder; never freed by it.
  info->blob = reinterpret_cast<_BlobInfoPtr_>(const_cast<std::uint8_t*>(bytes.data()));
  info->length = bytes.size();
  std::unique_ptr<Image, ImageDeleter> image(coder->decoder(info.get(), exception.Info()));
  info->blob = nullptr;
  info->length = 0;
  // A picture the decoder calls corrupt, even with a warning only, was
  // partly guessed (a JPEG cut short comes back grey below the cut):
  // refused, not shown. Other warnings are of what is no pixel (a colour
  // profile, a comment).
  if (!image || exception.Severity() >= ErrorException ||
      exception.Severity() == CorruptImageWarning) {
    throw refuse(RefusalOf(bytes, format, exception.Severity()));
  }
  const auto width = static_cast<int>(image->columns);
  const auto height = static_cast<int>(image->rows);
  if (width < 1 || height < 1) throw refuse("рисунок без пикселей");
  if (width > GlyphRaster::kMaxSide || height > GlyphRaster::kMaxSide) {
    throw refuse(TooLargeReason());
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  if (DispatchImage(image.get(), 0, 0, image->columns, image->rows, "RGBA", CharPixel, rgba.data(),
                    exception.Info()) != MagickPass) {
    throw refuse(RefusalOf(bytes, format, exception.Severity()));
  }
  // Without a transparency channel the decoder leaves the alpha it hands
  // out unwritten for some layouts (a top-down BMP): every pixel is opaque.
  const bool opaque = image->matte == MagickFalse;
  GlyphRaster picture(width, height);
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, at += 4) {
      const std::uint8_t alpha = opaque ? 255 : rgba[at + 3];
      picture.SetPixel(x, y,
                       MakeColour(OnWhite(rgba[at], alpha), OnWhite(rgba[at + 1], alpha),
                                  OnWhite(rgba[at + 2], alpha)));
    }
  }
  return picture;
}

// Whether the bytes claim the templates' own layout, which bmp_file alone
// reads: a damaged one is refused with its reader's reason.
bool ClaimsTheTemplatesFormat(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 34 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
  return LittleEndian(bytes, 14, 4) == 40 && LittleEndian(bytes, 26, 2) == 1 &&
         LittleEndian(bytes, 28, 2) == 24 && LittleEndian(bytes, 30, 4) == 0 && height > 0;
}

}  // namespace

PictureFromFile ReadAnyPicture(const std::string& fileName) {
  return DecodePicture(ReadRegularFile(fileName, kMaxPictureFileSize, kInvalidBitmapReason),
                       fileName);
}

PictureFromFile DecodePicture(std::span<const std::uint8_t> bytes, const std::string& fileName) {
  try {
    return {ParseBmp(bytes), false};
  } catch (const BmpFormatError& error) {
    if (ClaimsTheTemplatesFormat(bytes)) {
      throw TemplateFileError(FileAction::Read, FullPathOf(fileName),
                              std::string(kInvalidBitmapReason) + " (" + error.what() + ")");
    }
  }
  const Format* format = FormatOf(bytes);
  if (format == nullptr) {
    throw TemplateFileError(
        FileAction::Read, FullPathOf(fileName),
        std::string(kInvalidBitmapReason) + " (не рисунок BMP, PNG, JPEG, GIF, PBM, PGM или PPM)");
  }
  return {Decoded(fileName, bytes, *format), format->lossy};
}

DrawingFromFile ReadDrawingFile(const std::string& fileName) {
  PictureFromFile read = ReadAnyPicture(fileName);
  DrawingFromFile drawing{std::move(read.picture), 0, 0, false};
  drawing.width = drawing.field.Width();
  drawing.height = drawing.field.Height();
  if (!IsFieldSized(drawing.field) || read.lossy) {
    drawing.field = ScaledToField(drawing.field);
    drawing.brought = true;
  }
  return drawing;
}

std::string_view PicturePatterns() { return kPatterns; }

}  // namespace ocr
