// Regenerates the installed template bitmaps from their stroke descriptions:
//   make_templates <strokes file> <output directory>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "templates/bmp_file.h"
#include "templates/template_files.h"
#include "tools/glyph_strokes.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_templates <strokes file> <output directory>\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error(std::string("cannot open ") + argv[1]);
    const std::filesystem::path out(argv[2]);
    // The whole strokes file is parsed before the first bitmap is saved, so a malformed line
    // leaves the output directory untouched. A failed save, in contrast, leaves the bitmaps
    // written before it.
    for (const auto& glyph : ocr::tools::ReadStrokeGlyphs(in)) {
      ocr::SavePictureFile(glyph.raster, (out / glyph.fileName).string());
    }
    // A default raster with nothing drawn on it becomes the empty picture, which therefore needs
    // no entry in the strokes file.
    ocr::SavePictureFile(ocr::GlyphRaster(), (out / std::string(ocr::kEmptyFileName)).string());
  } catch (const std::exception& error) {
    std::cerr << "make_templates: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
