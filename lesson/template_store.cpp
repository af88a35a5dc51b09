/*
 * Turns a lesson's picture names into paths, inside the folder when one was given and unchanged
 * otherwise, and passes them to the picture and file functions, whose errors go through untouched.
 */
#include "lesson/template_store.h"

#include "templates/bmp_file.h"
#include "templates/file_io.h"

namespace ocr {

std::string TemplateFolder::PathOf(const std::string& fileName) const {
  return folder_ ? (*folder_ / fileName).string() : fileName;
}

GlyphRaster TemplateFolder::Load(const std::string& fileName) {
  return LoadPictureFile(PathOf(fileName));
}

void TemplateFolder::Save(const GlyphRaster& picture, const std::string& fileName) {
  SavePictureFile(picture, PathOf(fileName));
}

bool TemplateFolder::Has(const std::string& fileName) { return NameIsTaken(PathOf(fileName)); }

}  // namespace ocr
