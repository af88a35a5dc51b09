/*
 * Checks that EncodeBmp and ParseBmp agree with each other and with exact bytes, then that
 * LoadPictureFile and SavePictureFile behave on a real disk. The refusal cases take a valid
 * encoded file and spoil it, often by overwriting a header field through Put16 or Put32. The disk
 * tests work in a TempDir of their own and compare bytes, directory listings and the fields of
 * TemplateFileError. Some change process-wide state (working directory, umask, signal handler,
 * resource limit) and put it back, because later tests run in the same process.
 */
#include "templates/bmp_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include "../support/scratch_files.h"
#include "engine/weight_random.h"

namespace ocr {
namespace {

using testing_support::AsOrdinaryUser;
using testing_support::Bytes;
using testing_support::FilesIn;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Overwrites four bytes, lowest first, as bitmap headers store numbers: Put32(b, 10, 60) leaves 3C
// 00 00 00 at offsets 10 to 13. The vector is not grown, so at + 3 must already lie inside it.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

GlyphRaster RandomPicture(int width, int height, std::uint64_t seed) {
  WeightRandom random(seed);
  GlyphRaster picture(width, height);
  for (int y = 0; y < height; ++y) {
    // The mask keeps 24 bits, as many as a pixel's three stored bytes can carry; higher bits could
    // not come back from a round trip.
    for (int x = 0; x < width; ++x)
      picture.SetPixel(x, y, static_cast<Colour>(random.Next() & 0xFFFFFF));
  }
  return picture;
}

TEST(EncodeBmp, WritesTheExactHeaderAndPaddedRows) {
  const Bytes bytes = EncodeBmp(GlyphRaster());
  ASSERT_EQ(bytes.size(), 2814u);
  const Bytes header = {'B', 'M', 0xFE, 0x0A, 0,    0,    0, 0, 0,  0, 54, 0, 0, 0,  // file header
                        40,  0,   0,    0,    30,   0,    0, 0, 30, 0, 0,  0, 1, 0, 24, 0,  //
                        0,   0,   0,    0,    0xC8, 0x0A, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0,  //
                        0,   0,   0,    0,    0,    0,    0, 0};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 54), header);
  for (std::size_t i = 54; i < bytes.size(); ++i) {
    // A row holds 30 * 3 = 90 colour bytes and is padded to 92, the next multiple of four. Byte
    // 144 is the first padding byte, since (144 - 54) % 92 is 90, and must be 0; the blank
    // picture's pixels are 0xFF.
    const std::size_t inRow = (i - 54) % 92;
    ASSERT_EQ(bytes[i], inRow >= 90 ? 0 : 0xFF) << "byte " << i;
  }
}

TEST(EncodeBmp, StoresTheBottomRowFirstInBlueGreenRedOrder) {
  GlyphRaster picture;
  picture.SetPixel(0, 29, MakeColour(0x11, 0x22, 0x33));  // bottom-left: first stored pixel
  picture.SetPixel(1, 0, MakeColour(0x44, 0x55, 0x66));   // top row: last stored row
  const Bytes bytes = EncodeBmp(picture);
  EXPECT_EQ(bytes[54], 0x33);
  EXPECT_EQ(bytes[55], 0x22);
  EXPECT_EQ(bytes[56], 0x11);
  // Row 0 is stored after the 29 rows below it, at 54 + 2668 = 2722. The 3 added in the checks
  // steps over pixel 0 to pixel 1.
  const std::size_t topRow = 54 + 29 * 92;
  EXPECT_EQ(bytes[topRow + 3], 0x66);
  EXPECT_EQ(bytes[topRow + 4], 0x55);
  EXPECT_EQ(bytes[topRow + 5], 0x44);
}

class RoundTrip : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RoundTrip, GivesBackTheSamePixels) {
  const auto [width, height] = GetParam();
  const GlyphRaster picture =
      RandomPicture(width, height, static_cast<std::uint64_t>(width * 1000 + height));
  EXPECT_EQ(ParseBmp(EncodeBmp(picture)), picture);
}

// The widths need different padding: 2 bytes for 30 pixels, 1 for a single pixel, 3 for 31 (93 to
// 96). Unequal sides such as 2 by 45 would expose a swap of width and height.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         testing::Values(std::pair{30, 30}, std::pair{1, 1}, std::pair{31, 7},
                                         std::pair{2, 45}, std::pair{3, 3}));

TEST(ParseBmp, AcceptsALargerDataOffsetAndTrailingBytes) {
  const GlyphRaster picture = RandomPicture(30, 30, 9);
  Bytes bytes = EncodeBmp(picture);
  // Six filler bytes push the pixels from 54 to 60, and the data offset at byte 10 is changed to
  // match. A parser that assumed 54 would read filler as colours.
  bytes.insert(bytes.begin() + 54, 6, 0xAB);
  Put32(bytes, 10, 60);
  Put32(bytes, 2, 0);  // a wrong file size field is no reason to refuse
  bytes.push_back(0x00);
  EXPECT_EQ(ParseBmp(bytes), picture);
}

struct Malformed {
  const char* name;
  void (*damage)(Bytes&);
};

class MalformedBmp : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedBmp, IsRefused) {
  Bytes bytes = EncodeBmp(GlyphRaster());
  GetParam().damage(bytes);
  EXPECT_THROW(ParseBmp(bytes), BmpFormatError);
}

// The fields lie at 10 (data offset), 14 (header size), 18 (width), 22 (height), 26 (planes), 28
// (depth) and 30 (compression). Some cases are only just wrong: width 31 needs 30 rows of 96, 2880
// bytes where 2760 exist, and offset 56 leaves 2758. Others aim at arithmetic: a height of 1 << 30
// times 92 is an exact multiple of 2^32, so a 32-bit product would wrap to 0 and seem to fit.
INSTANTIATE_TEST_SUITE_P(
    Damages, MalformedBmp,
    testing::Values(Malformed{"empty", [](Bytes& b) { b.clear(); }},
                    Malformed{"file_header_only", [](Bytes& b) { b.resize(14); }},
                    Malformed{"headers_cut", [](Bytes& b) { b.resize(53); }},
                    Malformed{"headers_without_pixels", [](Bytes& b) { b.resize(54); }},
                    Malformed{"last_byte_missing", [](Bytes& b) { b.pop_back(); }},
                    Malformed{"signature", [](Bytes& b) { b[0] = 'M', b[1] = 'B'; }},
                    Malformed{"depth_8", [](Bytes& b) { Put16(b, 28, 8); }},
                    Malformed{"depth_32", [](Bytes& b) { Put16(b, 28, 32); }},
                    Malformed{"compression_rle", [](Bytes& b) { Put32(b, 30, 1); }},
                    Malformed{"compression_bitfields", [](Bytes& b) { Put32(b, 30, 3); }},
                    Malformed{"planes", [](Bytes& b) { Put16(b, 26, 2); }},
                    Malformed{"core_header", [](Bytes& b) { Put32(b, 14, 12); }},
                    Malformed{"huge_header", [](Bytes& b) { Put32(b, 14, 0xFFFFFFFF); }},
                    Malformed{"zero_width", [](Bytes& b) { Put32(b, 18, 0); }},
                    Malformed{"zero_height", [](Bytes& b) { Put32(b, 22, 0); }},
                    Malformed{"negative_width",
                              [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-30)); }},
                    Malformed{"negative_height",
                              [](Bytes& b) { Put32(b, 22, static_cast<std::uint32_t>(-30)); }},
                    Malformed{"int_min_width", [](Bytes& b) { Put32(b, 18, 0x80000000u); }},
                    Malformed{"int_min_height", [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
                    Malformed{"huge_width", [](Bytes& b) { Put32(b, 18, 0x7FFFFFFFu); }},
                    Malformed{"huge_height", [](Bytes& b) { Put32(b, 22, 1u << 30); }},
                    Malformed{"over_the_cap",
                              [](Bytes& b) { Put32(b, 18, GlyphRaster::kMaxSide + 1); }},
                    Malformed{"wider_than_the_data", [](Bytes& b) { Put32(b, 18, 31); }},
                    Malformed{"offset_past_end", [](Bytes& b) { Put32(b, 10, 3000); }},
                    Malformed{"offset_max", [](Bytes& b) { Put32(b, 10, 0xFFFFFFFFu); }},
                    Malformed{"offset_into_headers", [](Bytes& b) { Put32(b, 10, 10); }},
                    Malformed{"offset_leaves_too_little", [](Bytes& b) { Put32(b, 10, 56); }}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(LoadPictureFile, ReadsWhatSaveWrote) {
  TempDir dir;
  const GlyphRaster picture = RandomPicture(30, 30, 3);
  SavePictureFile(picture, dir.File("O.bmp"));
  EXPECT_EQ(ReadBytes(dir.File("O.bmp")), EncodeBmp(picture));
  EXPECT_EQ(LoadPictureFile(dir.File("O.bmp")), picture);
}

TEST(LoadPictureFile, NamesTheFullPathAndTheSystemsReasonForAMissingFile) {
  TempDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  try {
    LoadPictureFile("Q.bmp");
    ADD_FAILURE() << "no error";
  } catch (const TemplateFileError& error) {
    // The temporary directory may be reached through a link, while the working directory is
    // reported with links resolved, hence canonical on the expected side.
    EXPECT_EQ(error.FullPath(), (std::filesystem::canonical(dir.Path()) / "Q.bmp").string());
    EXPECT_EQ(error.Reason(), std::strerror(ENOENT));
    EXPECT_TRUE(error.UserText().starts_with("Не удалось прочитать файл\n")) << error.UserText();
    EXPECT_EQ(error.UserText(), "Не удалось прочитать файл\n" + error.FullPath() + "\n\n" +
                                    std::strerror(ENOENT) + ".");
  }
  // ADD_FAILURE does not leave the test, so this is reached even when no error came, and later
  // tests do not inherit a directory that TempDir is about to remove.
  std::filesystem::current_path(cwd);
}

TEST(LoadPictureFile, RefusesInvalidContentWithTheBitmapReason) {
  TempDir dir;
  WriteBytes(dir.File("bad.bmp"), Bytes{'B', 'M', 1, 2, 3});
  try {
    LoadPictureFile(dir.File("bad.bmp"));
    ADD_FAILURE() << "no error";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), dir.File("bad.bmp"));
    // rfind from position 0 matches at the start only, so the reason may go on with details after
    // the fixed text.
    EXPECT_EQ(error.Reason().rfind(std::string(kInvalidBitmapReason), 0), 0u) << error.Reason();
  }
}

TEST(LoadPictureFile, RefusesADirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "S.bmp");
  EXPECT_THROW(LoadPictureFile(dir.File("S.bmp")), TemplateFileError);
}

TEST(SavePictureFile, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  // The old file is longer than the new one, 5000 bytes against 2814, so overwriting without
  // truncation would leave a visible tail.
  WriteBytes(dir.File("L.bmp"), Bytes(5000, 0x42));
  const GlyphRaster picture = RandomPicture(30, 30, 4);
  SavePictureFile(picture, dir.File("L.bmp"));
  EXPECT_EQ(ReadBytes(dir.File("L.bmp")), EncodeBmp(picture));
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"L.bmp"});
}

TEST(SavePictureFile, UsesTheNameAsTypedInAnyScript) {
  TempDir dir;
  const std::string name = dir.File("Я ж.bmp");
  SavePictureFile(RandomPicture(30, 30, 5), name);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Я ж.bmp"});
  EXPECT_EQ(LoadPictureFile(name), RandomPicture(30, 30, 5));
}

TEST(SavePictureFile, FailsForAMissingDirectoryAndWritesNothing) {
  TempDir dir;
  try {
    SavePictureFile(GlyphRaster(), dir.File("no/such/dir/x.bmp"));
    ADD_FAILURE() << "no error";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), dir.File("no/such/dir/x.bmp"));
    EXPECT_EQ(error.Reason(), std::strerror(ENOENT));
    EXPECT_TRUE(error.UserText().starts_with("Не удалось записать файл\n")) << error.UserText();
    EXPECT_EQ(error.UserText().rfind("Не удалось записать файл\n", 0), 0u);
  }
  EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(SavePictureFile, FailsForAnEmptyNameOrADirectory) {
  TempDir dir;
  EXPECT_THROW(SavePictureFile(GlyphRaster(), ""), TemplateFileError);
  std::filesystem::create_directory(dir.Path() / "d.bmp");
  EXPECT_THROW(SavePictureFile(GlyphRaster(), dir.File("d.bmp")), TemplateFileError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "d.bmp"));
}

TEST(SavePictureFile, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const Bytes old = EncodeBmp(RandomPicture(30, 30, 6));
  WriteBytes(dir.File("3.bmp"), old);

  // A file size limit below the picture's size makes the write itself fail
  // half way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead, so
  // this must come before the limit is lowered.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit changes, so the process can raise it again without privileges. The old
  // file had to be written earlier, being 2814 bytes long itself.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    SavePictureFile(RandomPicture(30, 30, 7), dir.File("3.bmp"));
  } catch (const TemplateFileError& error) {
    failed = true;
    EXPECT_EQ(error.Reason(), std::strerror(EFBIG));
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadBytes(dir.File("3.bmp")), old);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"3.bmp"});
}

// A replaced file keeps who may read and write it, whatever the umask, but
// never its set-user-ID bit; a new file gets the umask's mode.
TEST(SavePictureFile, KeepsTheReplacedFilesPermissionsButNoSpecialBit) {
  TempDir dir;
  // Mask 027 would turn 0666 into 0640, so the 0666 case shows that the old mode is applied in
  // spite of the umask.
  const mode_t mask = ::umask(027);
  for (const mode_t old : {0600u, 0666u, 04755u}) {
    WriteBytes(dir.File("4.bmp"), Bytes(10, 0));
    ::chmod(dir.File("4.bmp").c_str(), old);
    SavePictureFile(GlyphRaster(), dir.File("4.bmp"));
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("4.bmp").c_str(), &info), 0);
    // 07777 takes in the special bits, so a surviving set-user-ID bit would show: 04755 must come
    // out as 0755.
    EXPECT_EQ(info.st_mode & 07777, old & 0777) << std::oct << old;
  }
  SavePictureFile(GlyphRaster(), dir.File("new.bmp"));
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("new.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ::umask(mask);
}

TEST(SavePictureFile, RefusesAWriteProtectedFileOrDirectory) {
  TempDir dir;
  WriteBytes(dir.File("5.bmp"), Bytes(10, 1));
  // Root is not held back by permission bits, so the body runs as a user who is. The file is made
  // beforehand so that it is handed over too: chmod needs its owner.
  AsOrdinaryUser(dir.Path(), [&] {
    ::chmod(dir.File("5.bmp").c_str(), 0444);
    try {
      SavePictureFile(GlyphRaster(), dir.File("5.bmp"));
      ADD_FAILURE() << "a write-protected file was replaced";
    } catch (const TemplateFileError& error) {
      // The folder is still writable here, and renaming over a file does not depend on that file's
      // mode, so the refusal has to come from a look at the file's own permissions.
      EXPECT_EQ(error.Reason(), std::strerror(EACCES));
      EXPECT_EQ(error.FullPath(), dir.File("5.bmp"));
    }
    EXPECT_EQ(ReadBytes(dir.File("5.bmp")), Bytes(10, 1));
    ::chmod(dir.Path().c_str(), 0555);
    try {
      SavePictureFile(GlyphRaster(), dir.File("new.bmp"));
      ADD_FAILURE() << "written into a write-protected directory";
    } catch (const TemplateFileError& error) {
      EXPECT_EQ(error.Reason(), std::strerror(EACCES));
    }
    ::chmod(dir.Path().c_str(), 0755);
    // The folder is writable again by now, which a parent that is not root needs in order to
    // delete its contents.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"5.bmp"});
  });
}

}  // namespace
}  // namespace ocr
