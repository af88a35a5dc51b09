#pragma once

// Where a lesson's template pictures live. The lesson reads and writes them
// only through the store it is handed.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/glyph_raster.h"

namespace ocr {

class TemplateStore {
 public:
  virtual ~TemplateStore() = default;
  // Both throw TemplateFileError, naming the file's full path and the reason.
  virtual GlyphRaster Load(const std::string& fileName) = 0;
  virtual void Save(const GlyphRaster& picture, const std::string& fileName) = 0;
  // Whether anything has the name, whatever it is (links not followed).
  virtual bool Has(const std::string& fileName) = 0;
};

// The BMP files of a folder.
class TemplateFolder final : public TemplateStore {
 public:
  // The working directory, by bare names.
  TemplateFolder() = default;
  explicit TemplateFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  GlyphRaster Load(const std::string& fileName) override;
  void Save(const GlyphRaster& picture, const std::string& fileName) override;
  bool Has(const std::string& fileName) override;

 private:
  std::string PathOf(const std::string& fileName) const;

  std::optional<std::filesystem::path> folder_;
};

}  // namespace ocr
