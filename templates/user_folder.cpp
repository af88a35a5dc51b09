#include "templates/user_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "templates/bmp_file.h"
#include "templates/file_io.h"
#include "templates/picture_reader.h"

namespace ocr {
namespace {

// Larger than any template the program writes.
constexpr off_t kMaxInstalledTemplateSize = 1024 * 1024;

[[noreturn]] void ThrowFor(FileAction action, const std::filesystem::path& path, int error) {
  throw TemplateFileError(action, FullPathOf(path.string()), std::system_category().message(error));
}

// mkdir -p that a simultaneous launch cannot trip up: a directory that
// appears meanwhile is as good as one made here.
void MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path path;
  for (const auto& part : folder) {
    path /= part;
    if (::mkdir(path.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    ThrowFor(FileAction::Write, path, error == EEXIST ? ENOTDIR : error);
  }
}

// What is no example this program keeps: a link, or anything but a file
// of a real folder of the examples folder.
constexpr const char* kNotKeptHereReason =
    "это не пример из папки примеров: там хранятся только файлы рисунков в папках символов, "
    "не ссылки";

// The examples stay inside the examples folder: a character's folder that
// is a link (to a folder elsewhere) is not written into.
void RefuseALinkedFolder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) ThrowFor(FileAction::Write, folder, errno);
  if (!S_ISDIR(info.st_mode)) {
    throw TemplateFileError(FileAction::Write, FullPathOf(folder.string()), kNotKeptHereReason);
  }
}

}  // namespace

std::filesystem::path UserTemplateFolder(const char* xdgDataHome, const char* home) {
  std::filesystem::path data;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    data = xdgDataHome;
  } else {
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty() || homeFolder[0] != '/') {
      const passwd* user = ::getpwuid(::getuid());
      homeFolder = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
    }
    if (homeFolder.empty() || homeFolder[0] != '/') {
      throw TemplateFileError(FileAction::Write, "~/.local/share/glyph-perceptron/templates",
                              "не удалось определить домашнюю папку пользователя");
    }
    data = std::filesystem::path(homeFolder) / ".local" / "share";
  }
  return data / "glyph-perceptron" / "templates";
}

std::filesystem::path UserExamplesFolder(const char* xdgDataHome, const char* home) {
  return UserTemplateFolder(xdgDataHome, home).parent_path() / "examples";
}

std::filesystem::path LastLessonFile(const char* xdgDataHome, const char* home) {
  return UserTemplateFolder(xdgDataHome, home).parent_path() / "last-lesson.json";
}

std::filesystem::path SaveNewExample(const GlyphRaster& picture,
                                     const std::filesystem::path& folder) {
  MakeFolders(folder);
  RefuseALinkedFolder(folder);
  const auto bytes = EncodeBmp(picture);
  for (int number = 1;; ++number) {
    const std::filesystem::path file = folder / (std::to_string(number) + ".bmp");
    // Taken by nothing, or by a save at the same moment: then the next.
    if (!NameIsTaken(file.string()) && CreateFileIfMissing(file.string(), bytes)) return file;
  }
}

std::vector<std::filesystem::path> KeptExampleFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return files;
  RemoveDeadWritersFiles(folder.string());
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  });
  return files;
}

std::vector<KeptExample> KeptExamples(const std::filesystem::path& folder) {
  std::vector<KeptExample> examples;
  for (auto& file : KeptExampleFiles(folder)) {
    try {
      GlyphRaster field = ReadDrawingFile(file.string()).field;
      examples.push_back({std::move(file), std::move(field)});
    } catch (const TemplateFileError&) {
      // not a drawing: nothing this program kept
    }
  }
  return examples;
}

void DeleteKeptExample(const std::filesystem::path& folder, const std::string& fileName) {
  const std::filesystem::path file = folder / fileName;
  const auto refuse = [&file](const std::string& reason) {
    throw TemplateFileError(FileAction::Write, FullPathOf(file.string()), reason);
  };
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." ||
      fileName == "..") {
    ThrowFor(FileAction::Write, file, EINVAL);
  }
  // The folder is opened as it is now, never through a link, and the file
  // is looked at and deleted in what was opened.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    if (errno == ELOOP || errno == ENOTDIR) refuse(kNotKeptHereReason);
    ThrowFor(FileAction::Write, file, errno);
  }
  struct stat info {};
  int error = ::fstatat(dir, fileName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(info.st_mode)) {
    ::close(dir);
    refuse(kNotKeptHereReason);
  }
  if (error == 0 && ::unlinkat(dir, fileName.c_str(), 0) != 0) error = errno;
  ::close(dir);
  if (error != 0) ThrowFor(FileAction::Write, file, error);
}

std::filesystem::path InstalledTemplateFolder(const std::filesystem::path& programFolder) {
  return (programFolder / ".." / "share" / "glyph-perceptron" / "templates").lexically_normal();
}

void PrepareUserTemplateFolder(const std::filesystem::path& installed,
                               const std::filesystem::path& folder) {
  MakeFolders(folder);
  // Writes killed before they could rename leave hidden files that nothing
  // else would ever remove.
  RemoveDeadWritersFiles(folder.string());
  std::error_code error;
  std::vector<std::filesystem::path> templates;
  for (const auto& entry : std::filesystem::directory_iterator(installed, error)) {
    if (entry.path().extension() == ".bmp") templates.push_back(entry.path());
  }
  if (error) ThrowFor(FileAction::Read, installed, error.value());
  if (templates.empty()) ThrowFor(FileAction::Read, installed / "Empty.bmp", ENOENT);
  std::sort(templates.begin(), templates.end());
  for (const auto& source : templates) {
    const std::filesystem::path target = folder / source.filename();
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) continue;  // the user's, whatever it is
    const auto bytes = ReadRegularFile(source.string(), kMaxInstalledTemplateSize,
                                       "слишком большой файл для эталона");
    CreateFileIfMissing(target.string(), bytes);
  }
}

}  // namespace ocr
