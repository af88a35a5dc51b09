/*
 * Tests the user's own folders on a real file system: where they are, how the template folder is
 * filled from the installed one, and how drawings are kept as examples, listed and deleted. The
 * file tests build a scene in a fresh TempDir, with links, directories or damaged files in the
 * way, then call the function and compare what is on disk. Existing entries must survive a call,
 * apart from leftovers of dead processes and an example named for deletion. Failures are expected
 * as TemplateFileError, often with the system's own error text as the reason.
 */
#include "templates/user_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "../support/scratch_files.h"
#include "templates/file_io.h"
#include "templates/picture_reader.h"

namespace ocr {
namespace {

using testing_support::AsOrdinaryUser;
using testing_support::Bytes;
using testing_support::CopyInto;
using testing_support::FilesIn;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

const std::filesystem::path kInstalled = GLYPH_TEMPLATE_DIR;

// A null xdgDataHome stands for a variable that is not set, which is a different case from an
// empty one.
struct FolderCase {
  const char* xdgDataHome;
  const char* home;
  const char* folder;
};

class UserTemplateFolderOf : public testing::TestWithParam<FolderCase> {};

TEST_P(UserTemplateFolderOf, FollowsXdgDataHomeOrTheDefault) {
  EXPECT_EQ(UserTemplateFolder(GetParam().xdgDataHome, GetParam().home),
            std::filesystem::path(GetParam().folder));
}

// Only an absolute XDG_DATA_HOME counts. Unset, empty and relative values all fall back to
// .local/share under the home folder.
INSTANTIATE_TEST_SUITE_P(
    Environments, UserTemplateFolderOf,
    testing::Values(
        FolderCase{"/data", "/home/u", "/data/glyph-perceptron/templates"},
        FolderCase{nullptr, "/home/u", "/home/u/.local/share/glyph-perceptron/templates"},
        FolderCase{"", "/home/u", "/home/u/.local/share/glyph-perceptron/templates"},
        FolderCase{"relative/dir", "/home/u", "/home/u/.local/share/glyph-perceptron/templates"}));

std::vector<std::string> InstalledNames() { return FilesIn(kInstalled); }

// Compares contents for the installed names only. Extra files go unnoticed here, so callers
// compare the folder's listing as well.
void ExpectInstalledCopies(const std::filesystem::path& folder) {
  for (const auto& name : InstalledNames()) {
    EXPECT_EQ(ReadBytes((folder / name).string()), ReadBytes((kInstalled / name).string())) << name;
  }
}

TEST(PrepareUserTemplateFolder, MakesTheFolderAndCopiesEveryInstalledTemplate) {
  TempDir home;
  const auto folder = home.Path() / ".local/share/glyph-perceptron/templates";
  PrepareUserTemplateFolder(kInstalled, folder);
  EXPECT_EQ(FilesIn(folder), InstalledNames());
  // Nine templates and the empty picture. The fixed number also keeps the comparison above from
  // passing on two empty lists.
  EXPECT_EQ(InstalledNames().size(), 10u);
  ExpectInstalledCopies(folder);
  struct stat info {};
  // Looks at the topmost folder the call had to make, so the mode is checked for the parents and
  // not just for the last folder.
  ASSERT_EQ(::stat((home.Path() / ".local").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "made for this user only";
}

TEST(PrepareUserTemplateFolder, NeverReplacesFollowsOrRemovesWhatIsThere) {
  TempDir home;
  const auto folder = home.Path() / "templates";
  PrepareUserTemplateFolder(kInstalled, folder);
  WriteBytes((folder / "O.bmp").string(), Bytes(7, 1));     // changed
  std::filesystem::remove(folder / "Q.bmp");                // deleted
  WriteBytes((folder / "Mine.bmp").string(), Bytes(7, 2));  // added
  std::filesystem::remove(folder / "S.bmp");
  // exists() follows a link and reports a dangling one as absent. Code relying on it would take
  // S.bmp for missing and write through the link, creating nowhere.bmp.
  std::filesystem::create_symlink(home.Path() / "nowhere.bmp", folder / "S.bmp");  // dangling
  std::filesystem::remove(folder / "L.bmp");
  std::filesystem::create_directory(folder / "L.bmp");
  // What an interrupted copy of another launcher might have left.
  WriteBytes((home.Path() / "victim").string(), Bytes(7, 3));
  std::filesystem::remove(folder / "5.bmp");
  // 5.bmp is missing and has to be copied again. A copy that went through this predictable name
  // would overwrite the victim file.
  std::filesystem::create_symlink(home.Path() / "victim", folder / ".5.bmp.part");
  std::filesystem::remove(folder / "4.bmp");
  std::filesystem::create_directory(folder / ".4.bmp.part");
  // The first number in such a name is the writer's process id, as the next test shows. Process 1
  // is running, so this file is not a leftover and stays in the expected listing.
  WriteBytes((folder / ".3.bmp.glyph-perceptron-tmp-1-1").string(), Bytes(7, 4));

  PrepareUserTemplateFolder(kInstalled, folder);
  EXPECT_EQ(ReadBytes((folder / "O.bmp").string()), Bytes(7, 1));
  EXPECT_EQ(ReadBytes((folder / "Q.bmp").string()), ReadBytes((kInstalled / "Q.bmp").string()));
  EXPECT_EQ(ReadBytes((folder / "Mine.bmp").string()), Bytes(7, 2));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "S.bmp"));
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "nowhere.bmp")) << "the link was followed";
  EXPECT_TRUE(std::filesystem::is_directory(folder / "L.bmp"));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "L.bmp"));
  EXPECT_EQ(ReadBytes((home.Path() / "victim").string()), Bytes(7, 3));
  EXPECT_EQ(ReadBytes((folder / "5.bmp").string()), ReadBytes((kInstalled / "5.bmp").string()));
  EXPECT_EQ(ReadBytes((folder / "4.bmp").string()), ReadBytes((kInstalled / "4.bmp").string()));
  EXPECT_TRUE(std::filesystem::is_empty(folder / ".4.bmp.part")) << "nothing nested in it";
  std::vector<std::string> expected = InstalledNames();
  expected.insert(expected.end(),
                  {".3.bmp.glyph-perceptron-tmp-1-1", ".4.bmp.part", ".5.bmp.part", "Mine.bmp"});
  // The listing is compared as an ordered vector, so the added names have to be sorted in among
  // the installed ones.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(folder), expected);
}

// A write killed between naming its temporary file and renaming it leaves
// the file behind; the next start removes it, whichever file it was for.
TEST(PrepareUserTemplateFolder, RemovesWhatKilledWritesLeft) {
  TempDir home;
  const auto folder = home.Path() / "templates";
  PrepareUserTemplateFolder(kInstalled, folder);
  // The child ends at once and is then waited for, because a process keeps its id until its parent
  // has collected it. What remains is the id of a process that is gone.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string leftover = ".Мой.bmp.glyph-perceptron-tmp-" + std::to_string(dead) + "-5";
  WriteBytes((folder / leftover).string(), Bytes(7, 4));
  // The finished file of the same name must outlive the removal of its temporary one.
  WriteBytes((folder / "Мой.bmp").string(), Bytes(7, 5));

  PrepareUserTemplateFolder(kInstalled, folder);
  std::vector<std::string> expected = InstalledNames();
  expected.push_back("Мой.bmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(folder), expected);
}

// Two hundred first launches at once: every one succeeds, and the folder
// ends up with one whole copy of each template.
TEST(PrepareUserTemplateFolder, SimultaneousFirstLaunchesAllSucceed) {
  TempDir home;
  const auto folder = home.Path() / ".local/share/glyph-perceptron/templates";
  // Reading from the pipe blocks until all copies of its write end are closed, then returns 0. The
  // children therefore wait in read until the parent, having started all 200, closes its own end.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 200; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Each child first closes the write end it inherited; holding it open would keep its own read,
    // and the others', from ever ending.
    if (child == 0) {
      ::close(gate[1]);
      char byte;
      // All start together when the gate closes.
      if (::read(gate[0], &byte, 1) < 0) std::_Exit(2);
      // The error becomes an exit code inside the child. Were it to leave the test body there, the
      // child's copy of home would be destroyed and delete the folder the others are using; _exit
      // avoids those destructors too.
      try {
        PrepareUserTemplateFolder(kInstalled, folder);
      } catch (const TemplateFileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  int failures = 0;
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal counts as a failure, just like one with a nonzero exit code.
    failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(FilesIn(folder), InstalledNames());
  ExpectInstalledCopies(folder);
}

TEST(PrepareUserTemplateFolder, AFolderThatCannotBeWrittenIsReportedWithItsPath) {
  TempDir home;
  const auto installed = CopyInto(kInstalled, home.Path());
  // Permission bits do not hold back root, so the steps run as an ordinary user to make the
  // refusals real.
  AsOrdinaryUser(home.Path(), [&] {
    ::chmod(home.Path().c_str(), 0555);
    const auto folder = home.Path() / "share/glyph-perceptron/templates";
    try {
      PrepareUserTemplateFolder(installed, folder);
      ADD_FAILURE() << "no error";
    } catch (const TemplateFileError& error) {
      // The path named is the first folder that could not be made, not the full path asked for.
      EXPECT_EQ(error.FullPath(), (home.Path() / "share").string());
      EXPECT_EQ(error.Reason(), std::strerror(EACCES));
    }
    ::chmod(home.Path().c_str(), 0755);

    // There, but write-protected, with a template missing.
    PrepareUserTemplateFolder(installed, folder);
    // Removed while the folder is still writable, since deleting an entry needs write permission
    // on its directory.
    std::filesystem::remove(folder / "O.bmp");
    ::chmod(folder.c_str(), 0555);
    try {
      PrepareUserTemplateFolder(installed, folder);
      ADD_FAILURE() << "no error";
    } catch (const TemplateFileError& error) {
      // The error names the template that is missing, not a temporary file used to write it.
      EXPECT_EQ(error.FullPath(), (folder / "O.bmp").string());
      EXPECT_EQ(error.Reason(), std::strerror(EACCES));
    }
    ::chmod(folder.c_str(), 0755);
  });
}

TEST(PrepareUserTemplateFolder, MissingInstalledTemplatesAreReported) {
  TempDir home;
  try {
    PrepareUserTemplateFolder(home.Path() / "not-installed", home.Path() / "templates");
    ADD_FAILURE() << "no error";
  } catch (const TemplateFileError& error) {
    // Here the source is at fault, so its path is reported and not that of the user's folder.
    EXPECT_EQ(error.FullPath(), (home.Path() / "not-installed").string());
    EXPECT_EQ(error.Reason(), std::strerror(ENOENT));
  }
}

// The user's examples live beside the templates; each drawing kept gets
// the first free number, so that nothing is ever replaced, in a folder made
// for this user alone.
TEST(UserExamples, AreNumberedBesideTheTemplatesAndNeverReplaced) {
  EXPECT_EQ(UserExamplesFolder("/data", "/home/u"), "/data/glyph-perceptron/examples");
  EXPECT_EQ(UserExamplesFolder(nullptr, "/home/u"),
            "/home/u/.local/share/glyph-perceptron/examples");
  TempDir dir;
  // Neither examples nor Plus exists yet; the first save has to make both.
  const auto folder = dir.Path() / "examples" / "Plus";
  GlyphRaster picture(kRasterSize, kRasterSize);
  picture.SetPixel(4, 4, kBlack);
  EXPECT_EQ(SaveNewExample(picture, folder), folder / "1.bmp");
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  WriteBytes((folder / "2.bmp").string(), Bytes{1, 2, 3});
  std::filesystem::create_symlink("nowhere", folder / "3.bmp");
  // 2.bmp is no valid picture and 3.bmp is a dangling link, yet both numbers count as taken, so
  // the next free one is 4.
  EXPECT_EQ(SaveNewExample(picture, folder), folder / "4.bmp");
  EXPECT_EQ(ReadBytes((folder / "2.bmp").string()), (Bytes{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "3.bmp"));
}

// The examples shown are the kept files that read as drawings, each as
// the field it gives: a drawing from another program too, never a note, an
// empty file or a damaged picture.
TEST(UserExamples, OnlyFilesThatReadAsDrawingsAreShown) {
  TempDir dir;
  const auto folder = dir.Path() / "examples" / "L";
  std::filesystem::create_directories(folder);
  GlyphRaster own;
  own.SetPixel(3, 4, kBlack);
  SaveNewExample(own, folder);
  std::filesystem::copy_file(std::string(GLYPH_PICTURES_DIR) + "/ell.jpg", folder / "2.jpg");
  // The first 100 bytes of a good file: the headers are whole but pixel data is missing.
  Bytes cut = ReadBytes((folder / "1.bmp").string());
  cut.resize(100);
  WriteBytes((folder / "3.bmp").string(), cut);
  WriteBytes((folder / "4.bmp").string(), {});
  { std::ofstream(folder / "notes.txt") << "L, drawn by the class"; }
  const std::vector<KeptExample> shown = KeptExamples(folder);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].file, folder / "1.bmp");
  EXPECT_EQ(shown[0].field, own);
  EXPECT_EQ(shown[1].file, folder / "2.jpg");
  // The JPEG is compared with the PNG of the same drawing, as a kept example must show the field a
  // reader gets and not the noisy pixels stored.
  EXPECT_EQ(shown[1].field, ReadDrawingFile(std::string(GLYPH_PICTURES_DIR) + "/ell.png").field);
}

// Kept examples are the regular files of a real folder of the examples
// folder; nothing else is listed, and nothing else is deleted, even when
// it changes between the listing and the deletion.
TEST(UserExamples, OnlyFilesKeptInARealFolderAreListedAndDeleted) {
  TempDir dir;
  const auto folder = dir.Path() / "examples" / "O";
  const auto elsewhere = dir.Path() / "elsewhere";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(elsewhere);
  for (const char* name : {"10.bmp", "2.bmp", "a.txt"}) WriteBytes((folder / name).string(), {1});
  WriteBytes((elsewhere / "1.bmp").string(), {7});
  std::filesystem::create_symlink(elsewhere / "1.bmp", folder / "3.bmp");
  std::filesystem::create_directory(folder / "inner");
  // Shorter names come first and equal lengths go by their characters: 2.bmp and a.txt have five,
  // 10.bmp has six. That puts 2 before 10, which plain text order would not.
  EXPECT_EQ(KeptExampleFiles(folder), (std::vector<std::filesystem::path>{
                                          folder / "2.bmp", folder / "a.txt", folder / "10.bmp"}));
  std::filesystem::create_symlink(elsewhere, dir.Path() / "examples" / "S");
  // A linked folder and a missing one both give an empty list and no error.
  EXPECT_TRUE(KeptExampleFiles(dir.Path() / "examples" / "S").empty());
  EXPECT_TRUE(KeptExampleFiles(dir.Path() / "examples" / "L").empty());

  const std::string notKept =
      "это не пример из папки примеров: там хранятся только файлы рисунков в папках символов, "
      "не ссылки";
  // Three refusals: a link to a file, a directory, and a real file reached through a linked
  // folder.
  for (const auto& [where, name] : std::vector<std::pair<std::filesystem::path, std::string>>{
           {folder, "3.bmp"}, {folder, "inner"}, {dir.Path() / "examples" / "S", "1.bmp"}}) {
    try {
      DeleteKeptExample(where, name);
      ADD_FAILURE() << name << " deleted";
    } catch (const TemplateFileError& error) {
      EXPECT_EQ(error.FullPath(), (where / name).string());
      EXPECT_EQ(error.Reason(), notKept) << name;
    }
  }
  // The path leads back to a file that is kept, but a name with folders in it is refused all the
  // same. 2.bmp must still be there for the deletion below.
  EXPECT_THROW(DeleteKeptExample(folder, "../O/2.bmp"), TemplateFileError);
  EXPECT_EQ(ReadBytes((elsewhere / "1.bmp").string()), Bytes{7});
  DeleteKeptExample(folder, "2.bmp");
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"10.bmp", "3.bmp", "a.txt", "inner"}));
  try {
    // A plain name that is no longer there gives the system's "no such file" reason, not the
    // refusal text used above.
    DeleteKeptExample(folder, "2.bmp");
    ADD_FAILURE() << "deleted twice";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.Reason(), std::strerror(ENOENT));
  }
}

// A character's folder that links elsewhere is never written into.
TEST(UserExamples, AreNeverSavedThroughALinkedFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "examples");
  std::filesystem::create_directories(dir.Path() / "elsewhere");
  std::filesystem::create_symlink(dir.Path() / "elsewhere", dir.Path() / "examples" / "S");
  EXPECT_THROW(SaveNewExample(GlyphRaster(kRasterSize, kRasterSize), dir.Path() / "examples" / "S"),
               TemplateFileError);
  // Refusing is not enough: nothing may have been written behind the link before the error.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "elsewhere"));
}

TEST(UserExamples, AFolderThatCannotBeMadeIsReportedWithItsPath) {
  TempDir home;
  AsOrdinaryUser(home.Path(), [&] {
    ::chmod(home.Path().c_str(), 0555);
    try {
      SaveNewExample(GlyphRaster(kRasterSize, kRasterSize), home.Path() / "examples" / "L");
      ADD_FAILURE() << "no error";
    } catch (const TemplateFileError& error) {
      // As with the template folder, the error names the topmost folder that could not be made,
      // examples and not examples/L.
      EXPECT_EQ(error.FullPath(), (home.Path() / "examples").string());
      EXPECT_EQ(error.Reason(), std::strerror(EACCES));
    }
    ::chmod(home.Path().c_str(), 0755);
  });
}

}  // namespace
}  // namespace ocr
