// libFuzzer target for the picture readers. Whatever the bytes, reading must
// not crash or read out of bounds; a picture the templates' BMP reader
// accepts must survive a write and a second read unchanged, and a picture
// from another program must read the same twice (never memory's leftovers).

#include <cstdint>
#include <cstdlib>

#include "templates/bmp_file.h"
#include "templates/file_io.h"
#include "templates/picture_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const ocr::PictureFromFile first = ocr::DecodePicture({data, size}, "fuzz");
    if (!(ocr::DecodePicture({data, size}, "fuzz").picture == first.picture)) std::abort();
  } catch (const ocr::TemplateFileError&) {
  }
  ocr::GlyphRaster picture;
  try {
    picture = ocr::ParseBmp({data, size});
  } catch (const ocr::BmpFormatError&) {
    return 0;
  }
  if (!(ocr::ParseBmp(ocr::EncodeBmp(picture)) == picture)) std::abort();
  return 0;
}
