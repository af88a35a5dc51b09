// libFuzzer target for the BMP reader. Whatever the bytes, parsing must not
// crash or read out of bounds, and a picture it accepts must survive a write
// and a second read unchanged.

#include <cstdint>
#include <cstdlib>

#include "templates/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ocr::GlyphRaster picture;
  try {
    picture = ocr::ParseBmp({data, size});
  } catch (const ocr::BmpFormatError&) {
    return 0;
  }
  if (!(ocr::ParseBmp(ocr::EncodeBmp(picture)) == picture)) std::abort();
  return 0;
}
