#include "templates/bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace ocr {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
// Larger than any picture the reader accepts, so a bigger file is refused
// before it is read into memory.
constexpr off_t kMaxFileSize = 64 * 1024 * 1024;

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

std::uint64_t RowSize(std::uint64_t width) { return (width * 3 + 3) / 4 * 4; }

std::string SystemReason(int error) { return std::system_category().message(error); }

[[noreturn]] void ThrowSystem(FileAction action, const std::string& fileName, int error) {
  throw TemplateFileError(action, FullPathOf(fileName), SystemReason(error));
}
[[noreturn]] void ThrowRead(const std::string& fileName, int error) {
  ThrowSystem(FileAction::Read, fileName, error);
}
[[noreturn]] void ThrowWrite(const std::string& fileName, int error) {
  ThrowSystem(FileAction::Write, fileName, error);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closes now and reports the close's own error, which a write may defer.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TemplateFileError::TemplateFileError(FileAction action, std::string fullPath, std::string reason)
    : std::runtime_error(fullPath + ": " + reason),
      action_(action),
      fullPath_(std::move(fullPath)),
      reason_(std::move(reason)) {}

std::string TemplateFileError::UserText() const {
  std::string text =
      action_ == FileAction::Read ? "Не удалось прочитать файл\n" : "Не удалось записать файл\n";
  return text.append(fullPath_).append("\n\n").append(reason_).append(".");
}

std::string FullPathOf(const std::string& fileName) {
  std::error_code error;
  const auto path = std::filesystem::absolute(std::filesystem::path(fileName), error);
  return error ? fileName : path.lexically_normal().string();
}

GlyphRaster ParseBmp(std::span<const std::uint8_t> bytes) {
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
  if (width <= 0 || height <= 0) throw BmpFormatError("недопустимые размеры");
  if (width > GlyphRaster::kMaxSide || height > GlyphRaster::kMaxSide) {
    throw BmpFormatError("слишком большой рисунок");
  }
  const std::uint64_t rowSize = RowSize(static_cast<std::uint64_t>(width));
  const std::uint64_t imageSize = rowSize * static_cast<std::uint64_t>(height);
  if (dataOffset < kHeadersSize || dataOffset > bytes.size() ||
      bytes.size() - dataOffset < imageSize) {
    throw BmpFormatError("данные пикселей за концом файла");
  }

  GlyphRaster picture(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::size_t row = dataOffset + static_cast<std::size_t>(height - 1 - y) * rowSize;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x) * 3;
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
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) ThrowRead(fileName, errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) ThrowRead(fileName, errno);
  if (S_ISDIR(info.st_mode)) ThrowRead(fileName, EISDIR);
  if (!S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
    throw TemplateFileError(FileAction::Read, FullPathOf(fileName),
                            std::string(kInvalidBitmapReason));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowRead(fileName, errno);
    if (n == 0) break;  // shrank while being read: parse what arrived
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  try {
    return ParseBmp(bytes);
  } catch (const BmpFormatError& error) {
    throw TemplateFileError(FileAction::Read, FullPathOf(fileName),
                            std::string(kInvalidBitmapReason) + " (" + error.what() + ")");
  }
}

void SavePictureFile(const GlyphRaster& picture, const std::string& fileName) {
  namespace fs = std::filesystem;
  if (fileName.empty()) ThrowWrite(fileName, ENOENT);
  const fs::path target(fileName);
  if (!target.has_filename()) ThrowWrite(fileName, EISDIR);

  // A write-protected file is refused, as writing into it in place would be;
  // the rename below would otherwise replace it.
  struct stat existing {};
  const bool exists = ::stat(fileName.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) ThrowWrite(fileName, EISDIR);
    if (::access(fileName.c_str(), W_OK) != 0) ThrowWrite(fileName, errno);
  }

  const auto bytes = EncodeBmp(picture);
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const auto stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string hidden(1, '.');
    hidden.append(target.filename().string())
        .append(".tmp-")
        .append(std::to_string(::getpid()))
        .append("-")
        .append(std::to_string(stamp + attempt));
    temporary = (directory / hidden).string();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) ThrowWrite(fileName, errno);

  FileDescriptor file(fd);
  int error = 0;
  if (exists) (void)::fchmod(file.Get(), existing.st_mode & 07777);
  if (!WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0) error = errno;
  if (file.Close() != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), fileName.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    ThrowWrite(fileName, error);
  }
  // Make the rename itself durable; a failure here loses nothing already named.
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) (void)::fsync(dir.Get());
}

}  // namespace ocr
