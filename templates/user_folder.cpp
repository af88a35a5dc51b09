#include "templates/user_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "templates/bmp_file.h"
#include "templates/file_io.h"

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

std::filesystem::path SaveNewExample(const GlyphRaster& picture,
                                     const std::filesystem::path& folder) {
  MakeFolders(folder);
  for (int number = 1;; ++number) {
    const std::filesystem::path file = folder / (std::to_string(number) + ".bmp");
    if (NameIsTaken(file.string())) continue;
    SavePictureFile(picture, file.string());
    return file;
  }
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
