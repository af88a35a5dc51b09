#include "templates/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace ocr {
namespace {

std::string SystemReason(int error) { return std::system_category().message(error); }

[[noreturn]] void ThrowSystem(FileAction action, const std::string& fileName, int error) {
  throw TemplateFileError(action, FullPathOf(fileName), SystemReason(error));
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

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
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

void RefuseAnythingButARegularFile(const std::string& fileName, mode_t mode) {
  if (S_ISDIR(mode)) ThrowSystem(FileAction::Read, fileName, EISDIR);
  if (!S_ISREG(mode)) {
    throw TemplateFileError(FileAction::Read, FullPathOf(fileName), NotARegularFileReason(mode));
  }
}

std::string NewTemporaryName(const std::filesystem::path& directory, std::string_view targetName) {
  static std::atomic<unsigned long long> counter{0};
  const auto stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string name = TemporaryNamePrefix(targetName);
  name.append(std::to_string(::getpid())).append("-").append(std::to_string(stamp + counter++));
  return (directory / name).string();
}

// The directory a file name lies in and its last part; a name that ends in
// a slash names a directory, which no file write can replace.
std::pair<std::filesystem::path, std::string> SplitTarget(const std::string& fileName) {
  const std::filesystem::path target(fileName);
  if (!target.has_filename()) ThrowSystem(FileAction::Write, fileName, EISDIR);
  return {target.has_parent_path() ? target.parent_path() : std::filesystem::path("."),
          target.filename().string()};
}

// Whether `name` is a temporary file a writer named: the prefix, the
// writer's process id, a hyphen and a number, both as this program writes
// them (no leading zero), nothing else. Gives the id.
std::optional<pid_t> WriterOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  const auto hyphen = rest.find('-');
  if (hyphen == std::string_view::npos) return std::nullopt;
  const std::string_view id = rest.substr(0, hyphen), number = rest.substr(hyphen + 1);
  const auto written = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
           (text[0] != '0' || text.size() == 1);
  };
  pid_t pid = 0;
  if (!written(id) || !written(number) ||
      std::from_chars(id.data(), id.data() + id.size(), pid).ec != std::errc() || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

constexpr std::string_view kTemporaryMarker = ".glyph-perceptron-tmp-";

// The most bytes of the target's name a temporary name carries, so that it
// fits a file name (255 bytes) with the marker, the longest process id and
// the longest number.
constexpr std::size_t kTargetInTemporaryName = 255 - 1 - kTemporaryMarker.size() - 10 - 1 - 20;

// The target's name cut to what a temporary name carries, never inside a
// UTF-8 sequence.
std::string_view TargetInTemporaryName(std::string_view targetName) {
  if (targetName.size() <= kTargetInTemporaryName) return targetName;
  std::size_t end = kTargetInTemporaryName;
  while (end > 0 && (static_cast<unsigned char>(targetName[end]) & 0xC0) == 0x80) --end;
  return targetName.substr(0, end);
}

// The target a temporary name was made for, if it is one: ".", the target,
// the marker, the id, "-", the number.
std::optional<std::string_view> TargetOf(std::string_view name) {
  if (!name.starts_with('.')) return std::nullopt;
  const auto marker = name.rfind(kTemporaryMarker);
  if (marker == std::string_view::npos || marker < 2) return std::nullopt;
  return name.substr(1, marker - 1);
}

// Removes temporary files of writers that no longer run: those of `target`,
// or of any target when none is given. Only what is provably a file this
// program wrote goes: a name of its writes (with the program's own marker,
// which no other program's temporary files have), a regular file with one
// name, made by this user. A running writer's file is its own.
void RemoveDebris(const std::filesystem::path& directory,
                  std::optional<std::string_view> target = std::nullopt) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    const auto targetName = target ? target : TargetOf(name);
    if (!targetName) continue;
    const auto pid = WriterOf(name, TemporaryNamePrefix(*targetName));
    if (!pid || *pid == ::getpid() || ::kill(*pid, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid()) {
      (void)::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// A file without a name in the directory, where the file system has them.
int OpenUnnamed(const std::filesystem::path& directory) {
  if (::access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;  // it could not be given a name afterwards
    return -1;
  }
  return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// A new file under a fresh temporary name, created new (never through a
// link planted under that name); -1 with errno set on failure.
int OpenNamedTemporary(const std::filesystem::path& directory, std::string_view targetName,
                       std::string& temporary) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = NewTemporaryName(directory, targetName);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) temporary.clear();
  return fd;
}

// Whether a failed unnamed open means only that the file system has no
// unnamed files.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Where the content goes before it has the target's name: a file without a
// name where the file system has them, so that an interrupted write leaves
// nothing; elsewhere a file under a fresh temporary name, created new (never
// through a link planted under that name). -1 with errno set on failure.
int OpenTemporary(const std::filesystem::path& directory, std::string_view targetName,
                  std::string& temporary, bool& unnamed) {
  int fd = OpenUnnamed(directory);
  unnamed = fd >= 0;
  if (!unnamed && NoUnnamedFiles(errno)) fd = OpenNamedTemporary(directory, targetName, temporary);
  return fd;
}

// The content, complete and synced, in a temporary file beside the target
// (see OpenTemporary), before the target's name is touched.
class TemporaryFile {
 public:
  // Throws as a write of `fileName` does when no temporary file can be made.
  TemporaryFile(const std::string& fileName, const std::filesystem::path& directory,
                std::string_view targetName, std::span<const std::uint8_t> bytes)
      : file_(OpenTemporary(directory, targetName, name_, unnamed_)) {
    if (file_.Get() < 0) ThrowSystem(FileAction::Write, fileName, errno);
    if (!WriteAll(file_.Get(), bytes) || ::fsync(file_.Get()) != 0) error_ = errno;
  }
  FileDescriptor& File() { return file_; }
  // Its name, empty while it has none.
  std::string& Name() { return name_; }
  bool Unnamed() const { return unnamed_; }
  // The write's errno, or 0.
  int Error() const { return error_; }

 private:
  std::string name_;
  bool unnamed_ = false;
  FileDescriptor file_;
  int error_ = 0;
};

// Makes a new name in the directory durable; a failure loses nothing named.
void SyncDirectory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Gives the open file `fd` the name, as link() would; 0, or -1 with errno.
// Never replaces what has the name already (EEXIST).
int LinkOpenFile(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Gives a complete unnamed file a fresh temporary name; 0 or an errno.
int NameUnnamed(int fd, const std::filesystem::path& directory, std::string_view targetName,
                std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = NewTemporaryName(directory, targetName);
    if (LinkOpenFile(fd, temporary) == 0) return 0;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary.clear();
  return error;
}

// The end of a chain of links: the first name that is no link, or that is
// not there. A chain longer than the system follows is ELOOP.
std::string EndOfLinks(const std::string& fileName) {
  std::filesystem::path name(fileName);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name.string();
    std::error_code error;
    const auto points = std::filesystem::read_symlink(name, error);
    if (error) ThrowSystem(FileAction::Write, fileName, error.value());
    name = points.is_absolute() ? points : name.parent_path() / points;
  }
  ThrowSystem(FileAction::Write, fileName, ELOOP);
}

// Where a save of `fileName` puts its file: the name itself, or what a link
// under it names, at the end of the chain, so that the link stays and names
// the new file.
struct SaveTarget {
  std::string path;
  std::optional<mode_t> replacedMode;  // the permission bits of a file replaced
};

// Only a regular file is replaced, or a new one made: a directory, a
// device, a pipe or a socket, under the name or at the end of its links, is
// refused (replacing /dev/stdout with a file would break the system), and
// so is a write-protected file, as writing into it in place would be.
SaveTarget SaveTargetOf(const std::string& fileName) {
  const auto fail = [&fileName](int error) { ThrowSystem(FileAction::Write, fileName, error); };
  struct stat existing {};
  if (::stat(fileName.c_str(), &existing) != 0) {
    if (errno != ENOENT) fail(errno);
    return {EndOfLinks(fileName), std::nullopt};  // a new file, maybe at a dangling link's end
  }
  if (S_ISDIR(existing.st_mode)) fail(EISDIR);
  if (!S_ISREG(existing.st_mode)) {
    throw TemplateFileError(FileAction::Write, FullPathOf(fileName),
                            NotARegularFileReason(existing.st_mode));
  }
  if (::access(fileName.c_str(), W_OK) != 0) fail(errno);
  SaveTarget target{EndOfLinks(fileName), existing.st_mode & 0777};
  // A link that is no path (a process's open file under /proc) names
  // nothing a rename could replace.
  struct stat end {};
  if (::lstat(target.path.c_str(), &end) != 0 || !S_ISREG(end.st_mode) ||
      end.st_dev != existing.st_dev || end.st_ino != existing.st_ino) {
    throw TemplateFileError(FileAction::Write, FullPathOf(fileName),
                            "ссылка не ведёт к файлу, который можно заменить");
  }
  return target;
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

std::string NotARegularFileReason(mode_t mode) {
  std::string reason = "это не обычный файл";
  if (S_ISFIFO(mode)) return reason + ", а именованный канал";
  if (S_ISSOCK(mode)) return reason + ", а сокет";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return reason + ", а устройство";
  return reason;
}

std::string TemporaryNamePrefix(std::string_view targetName) {
  return std::string(".").append(TargetInTemporaryName(targetName)).append(kTemporaryMarker);
}

std::vector<std::uint8_t> ReadRegularFile(const std::string& fileName, off_t maxSize,
                                          std::string_view tooLargeReason) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0) ThrowSystem(FileAction::Read, fileName, errno);
  RefuseAnythingButARegularFile(fileName, info.st_mode);
  // Non-blocking as well, for a name that became a pipe after the check.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.Get() < 0) ThrowSystem(FileAction::Read, fileName, errno);
  if (::fstat(file.Get(), &info) != 0) ThrowSystem(FileAction::Read, fileName, errno);
  RefuseAnythingButARegularFile(fileName, info.st_mode);
  if (info.st_size > maxSize) {
    throw TemplateFileError(FileAction::Read, FullPathOf(fileName), std::string(tooLargeReason));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowSystem(FileAction::Read, fileName, errno);
    if (n == 0) break;  // shrank while being read: what arrived is the content
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

void WriteFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  const auto fail = [&fileName](int error) { ThrowSystem(FileAction::Write, fileName, error); };
  if (fileName.empty()) fail(ENOENT);
  const SaveTarget target = SaveTargetOf(fileName);
  const auto [directory, targetName] = SplitTarget(target.path);

  RemoveDebris(directory, targetName);

  TemporaryFile content(fileName, directory, targetName, bytes);
  FileDescriptor& file = content.File();
  std::string& temporary = content.Name();
  int error = content.Error();
  // A replaced file keeps who may read and write it; the special bits go,
  // as any edit of a file clears them.
  if (error == 0 && target.replacedMode && ::fchmod(file.Get(), *target.replacedMode) != 0) {
    error = errno;
  }
  if (error == 0 && content.Unnamed()) {
    error = NameUnnamed(file.Get(), directory, targetName, temporary);
  }
  if (file.Close() != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.path.c_str()) != 0) error = errno;
  if (error != 0) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    fail(error);
  }
  SyncDirectory(directory);
}

bool NameIsTaken(const std::string& fileName) {
  struct stat info {};
  return ::lstat(fileName.c_str(), &info) == 0;
}

void RemoveDeadWritersFiles(const std::string& folder) { RemoveDebris(folder); }

bool CreateFileIfMissing(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  const auto fail = [&fileName](int error) { ThrowSystem(FileAction::Write, fileName, error); };
  struct stat present {};
  if (::lstat(fileName.c_str(), &present) == 0) return false;
  const auto [directory, targetName] = SplitTarget(fileName);

  // Complete and synced before it gets its name; the name is then taken
  // with link(), which never replaces anything that took it meanwhile.
  TemporaryFile content(fileName, directory, targetName, bytes);
  const std::string& temporary = content.Name();
  int error = content.Error();
  bool created = false;
  if (error == 0) {
    const int linked = content.Unnamed() ? LinkOpenFile(content.File().Get(), fileName)
                                         : ::link(temporary.c_str(), fileName.c_str());
    if (linked == 0) {
      created = true;
    } else if (errno != EEXIST) {
      error = errno;
    }
  }
  if (!temporary.empty()) ::unlink(temporary.c_str());
  if (error != 0) fail(error);
  if (created) SyncDirectory(directory);
  return created;
}

}  // namespace ocr
