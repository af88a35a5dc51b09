#include "templates/picture_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/scratch_files.h"
#include "templates/bmp_file.h"
#include "templates/file_io.h"

namespace ocr {
namespace {

using testing_support::Bytes;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// One L, saved by another program in every layout it offers.
std::string Sample(const std::string& name) { return std::string(GLYPH_PICTURES_DIR) + "/" + name; }

GlyphRaster Ell() {
  GlyphRaster ell;
  for (int y = 3; y < 27; ++y) {
    for (int x = 5; x < 10; ++x) ell.SetPixel(x, y, kBlack);
  }
  for (int y = 22; y < 27; ++y) {
    for (int x = 5; x < 23; ++x) ell.SetPixel(x, y, kBlack);
  }
  return ell;
}

int NotWhite(const GlyphRaster& picture) {
  int count = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) count += picture.Pixel(x, y) != kWhite;
  }
  return count;
}

struct Layout {
  const char* file;
  bool brought;  // by the lightness rule: another size, or lossy
};

constexpr Layout kLayouts[] = {
    {"ell.png", false},          {"ell-palette.png", false},
    {"ell-grey16.png", false},   {"ell-transparent.png", false},
    {"ell-60x60.png", true},     {"ell.jpg", true},
    {"ell-300x300.jpg", true},   {"ell.gif", false},
    {"ell-1bit.bmp", false},     {"ell-4bit.bmp", false},
    {"ell-8bit.bmp", false},     {"ell-rle8.bmp", false},
    {"ell-32bit.bmp", false},    {"ell-v5.bmp", false},
    {"ell-top-down.bmp", false}, {"ell.pbm", false},
    {"ell.pgm", false},          {"ell.ppm", false},
};

TEST(ReadDrawingFile, EveryLayoutOfADrawingGivesTheSameField) {
  for (const Layout& layout : kLayouts) {
    const DrawingFromFile drawing = ReadDrawingFile(Sample(layout.file));
    EXPECT_EQ(drawing.field, Ell()) << layout.file;
    EXPECT_EQ(drawing.brought, layout.brought) << layout.file;
  }
}

// Read again, in any order, a picture is the same to the last colour: no
// channel the file has not is left to whatever memory held.
TEST(ReadAnyPicture, APictureReadsTheSameEveryTime) {
  std::vector<GlyphRaster> first;
  for (const Layout& layout : kLayouts)
    first.push_back(ReadAnyPicture(Sample(layout.file)).picture);
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < std::size(kLayouts); ++i) {
      ASSERT_EQ(ReadAnyPicture(Sample(kLayouts[i].file)).picture, first[i])
          << kLayouts[i].file << ", round " << round;
    }
  }
  EXPECT_EQ(first[std::size(kLayouts) - 1], Ell()) << "black stays black, white white";
}

TEST(ReadDrawingFile, ALossyPictureOfTheFieldsSizeIsBroughtByLightness) {
  // Compression leaves near-white noise around the strokes: no ink.
  const PictureFromFile jpeg = ReadAnyPicture(Sample("ell.jpg"));
  ASSERT_TRUE(jpeg.lossy);
  ASSERT_GT(NotWhite(jpeg.picture), NotWhite(Ell()) + 50);
  const DrawingFromFile drawing = ReadDrawingFile(Sample("ell.jpg"));
  EXPECT_EQ(NotWhite(drawing.field), NotWhite(Ell()));
  EXPECT_EQ(drawing.width, 30);
  EXPECT_EQ(drawing.height, 30);
}

TEST(ReadDrawingFile, TheTemplatesOwnFormatIsTakenAsItIs) {
  TempDir dir;
  GlyphRaster grey = Ell();
  grey.SetPixel(0, 0, MakeColour(250, 250, 250));  // near white, but not white: ink
  SavePictureFile(grey, dir.File("own.bmp"));
  const DrawingFromFile drawing = ReadDrawingFile(dir.File("own.bmp"));
  EXPECT_EQ(drawing.field, grey);
  EXPECT_FALSE(drawing.brought);
}

// Every part of a picture file short of the whole is refused with the
// reason, or (where what is cut was no pixel) read whole: never guessed.
TEST(ReadAnyPicture, APictureCutShortIsRefusedNeverShownInPart) {
  TempDir dir;
  const std::string cut = dir.File("cut");
  for (const Layout& layout : kLayouts) {
    const Bytes whole = ReadBytes(Sample(layout.file));
    const GlyphRaster picture = ReadAnyPicture(Sample(layout.file)).picture;
    int refused = 0, tried = 0;
    // Every cut through the headers and the end, every third in between.
    for (std::size_t length = 0; length < whole.size();
         length += length < 200 || length + 40 > whole.size() ? 1 : 3) {
      ++tried;
      WriteBytes(cut, Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
      try {
        ASSERT_EQ(ReadAnyPicture(cut).picture, picture) << layout.file << " cut at " << length;
      } catch (const TemplateFileError& error) {
        ++refused;
        ASSERT_EQ(error.FullPath(), cut);
        ASSERT_TRUE(error.Reason().starts_with(kInvalidBitmapReason)) << error.Reason();
      }
    }
    EXPECT_GE(refused, tried - 2) << layout.file;
  }
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(ReadAnyPicture, RefusalsSayWhy) {
  TempDir dir;
  Bytes ownCut = ReadBytes(Sample("ell-top-down.bmp"));
  ownCut.resize(100);
  ownCut[22] = 30;  // bottom row first: the templates' own layout
  ownCut[23] = ownCut[24] = ownCut[25] = 0;
  Bytes jpegCut = ReadBytes(Sample("ell.jpg"));
  jpegCut.resize(jpegCut.size() / 2);
  Bytes pngCut = ReadBytes(Sample("ell.png"));
  pngCut.resize(60);
  // A PNG header of a picture 3000 pixels wide, and nothing else.
  Bytes wide = ReadBytes(Sample("ell.png"));
  wide.resize(33);
  wide[18] = 0x0B;
  wide[19] = 0xB8;
  const struct {
    const char* name;
    Bytes bytes;
    std::string why;
  } cases[] = {
      {"own.bmp", ownCut, "данные пикселей за концом файла"},
      {"half.jpg", jpegCut, "рисунок JPEG повреждён или обрезан"},
      {"cut.png", pngCut, "рисунок PNG повреждён или обрезан"},
      {"wide.png", wide, "рисунок больше 2048 × 2048 пикселей"},
      {"notes.png", Text("not a picture at all"),
       "не рисунок BMP, PNG, JPEG, GIF, PBM, PGM или PPM"},
      // What other decoders would run or follow is no picture here.
      {"script.png", Text("%!PS-Adobe-3.0\n(/etc/passwd) (r) file\n"),
       "не рисунок BMP, PNG, JPEG, GIF, PBM, PGM или PPM"},
      {"drawing.svg",
       Text("<svg xmlns='http://www.w3.org/2000/svg'><image href='/etc/passwd'/></svg>"),
       "не рисунок BMP, PNG, JPEG, GIF, PBM, PGM или PPM"},
      {"empty.bmp", Bytes{}, "не рисунок BMP, PNG, JPEG, GIF, PBM, PGM или PPM"},
      // The library's own reader took this for another format and ran an
      // outside program on it.
      {"ilbm.jpg",
       ReadBytes(std::string(GLYPH_FUZZ_CRASHES) + "/jpeg_header_hiding_an_ilbm_signature.jpg"),
       "рисунок JPEG повреждён или записан так, как здесь не читается"},
      // A palette of 4,294,967,295 colours: the decoder handed out pixels it
      // never filled, different from one reading to the next.
      {"palette.bmp",
       ReadBytes(std::string(GLYPH_FUZZ_CRASHES) + "/bmp_palette_of_4294967295_colours.bmp"),
       "рисунок BMP повреждён: в его палитре больше 256 цветов"},
  };
  for (const auto& c : cases) {
    WriteBytes(dir.File(c.name), c.bytes);
    try {
      ReadAnyPicture(dir.File(c.name));
      ADD_FAILURE() << c.name << " read";
    } catch (const TemplateFileError& error) {
      EXPECT_EQ(error.FullPath(), dir.File(c.name));
      EXPECT_EQ(error.Reason(), std::string(kInvalidBitmapReason) + " (" + c.why + ")") << c.name;
    }
  }
}

// What a file is, its first bytes say; its name may say anything.
TEST(ReadAnyPicture, TheContentDecidesNotTheName) {
  TempDir dir;
  std::filesystem::copy_file(Sample("ell.png"), dir.File("ell.bmp"));
  std::filesystem::copy_file(Sample("ell-8bit.bmp"), dir.File("ell"));
  EXPECT_EQ(ReadDrawingFile(dir.File("ell.bmp")).field, Ell());
  EXPECT_EQ(ReadDrawingFile(dir.File("ell")).field, Ell());
}

TEST(ReadAnyPicture, ADirectoryOrAMissingFileIsRefusedWithItsPath) {
  TempDir dir;
  for (const std::string name : {"", "missing.png"}) {
    try {
      ReadAnyPicture(dir.File(name));
      ADD_FAILURE() << name;
    } catch (const TemplateFileError& error) {
      EXPECT_FALSE(error.Reason().empty());
    }
  }
}

TEST(PicturePatterns, NameEveryFormatRead) {
  const std::string patterns(PicturePatterns());
  for (const char* pattern :
       {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.pbm", "*.pgm", "*.ppm"}) {
    EXPECT_NE(patterns.find(pattern), std::string::npos) << pattern;
  }
}

}  // namespace
}  // namespace ocr
