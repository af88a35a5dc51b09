#pragma once

// Template pictures kept in memory: the installed ones to begin with, and
// whatever a lesson saves. A name it lacks reads as a missing file.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "lesson/template_store.h"
#include "templates/bmp_file.h"
#include "templates/template_files.h"

namespace ocr::testing_support {

class MemoryStore : public TemplateStore {
 public:
  // The installed templates and the blank picture.
  static MemoryStore Installed(const std::filesystem::path& folder) {
    MemoryStore store;
    for (const auto name : kBuiltInTemplateFiles) store.Put(std::string(name), folder);
    store.Put(std::string(kEmptyFileName), folder);
    return store;
  }

  GlyphRaster Load(const std::string& fileName) override {
    const auto it = files.find(fileName);
    if (it == files.end()) {
      throw TemplateFileError(FileAction::Read, fileName, std::strerror(ENOENT));
    }
    return it->second;
  }
  void Save(const GlyphRaster& picture, const std::string& fileName) override {
    files[fileName] = picture;
  }
  bool Has(const std::string& fileName) override { return files.contains(fileName); }

  std::map<std::string, GlyphRaster> files;

 private:
  void Put(const std::string& name, const std::filesystem::path& folder) {
    files[name] = LoadPictureFile((folder / name).string());
  }
};

}  // namespace ocr::testing_support
