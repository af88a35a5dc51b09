/*
 * Checks how files are read, replaced and cleaned up in awkward conditions: pipes, sockets,
 * devices, links, protected files, very long names and writers killed during a save. A save goes
 * through a temporary file beside the target, named after the target, the writer's process id and
 * a number, and the tests forge such names to see which are cleared. A save clears what dead
 * writers of the same file left, while RemoveDeadWritersFiles does it for a whole folder. A reaped
 * child's id stands for a dead writer, the parent's id for a live one.
 */
#include "templates/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "../support/scratch_files.h"
#include "templates/bmp_file.h"

namespace ocr {
namespace {

using testing_support::Bytes;
using testing_support::FilesIn;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// A pipe would make a blocking open wait for a writer forever: the alarm
// ends the test program instead of letting it hang.
class NonRegularFiles : public testing::Test {
 protected:
  // After twenty seconds SIGALRM's default action ends the process. TearDown cancels the alarm so
  // that it cannot strike a later test.
  void SetUp() override { ::alarm(20); }
  void TearDown() override { ::alarm(0); }
  TempDir dir;
};

// Expects the load to fail with the path as given and exactly this reason. That no open blocked
// shows only in the call returning before the fixture's alarm.
void ExpectRefusedUnread(const std::string& path, const std::string& reason) {
  try {
    LoadPictureFile(path);
    ADD_FAILURE() << path << " was read";
  } catch (const TemplateFileError& error) {
    EXPECT_EQ(error.FullPath(), path);
    EXPECT_EQ(error.Reason(), reason);
    EXPECT_TRUE(error.UserText().starts_with("Не удалось прочитать файл\n")) << error.UserText();
  }
}

TEST_F(NonRegularFiles, AreRefusedBeforeAnyBlockingOpen) {
  ASSERT_EQ(::mkfifo(dir.File("O.bmp").c_str(), 0644), 0);
  ExpectRefusedUnread(dir.File("O.bmp"), "это не обычный файл, а именованный канал");

  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.File("Q.bmp");
  // bind makes the socket file at this path. sun_path is a short fixed array, and the strict
  // comparison leaves room for the closing zero that strcpy adds.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ExpectRefusedUnread(socketPath, "это не обычный файл, а сокет");
  ::close(listener);

  ExpectRefusedUnread("/dev/null", "это не обычный файл, а устройство");
  std::filesystem::create_directory(dir.Path() / "S.bmp");
  ExpectRefusedUnread(dir.File("S.bmp"), std::strerror(EISDIR));
}

TEST_F(NonRegularFiles, ALinkToARegularFileIsRead) {
  SavePictureFile(GlyphRaster(), dir.File("Empty.bmp"));
  std::filesystem::create_symlink(dir.File("Empty.bmp"), dir.File("L.bmp"));
  EXPECT_EQ(LoadPictureFile(dir.File("L.bmp")), GlyphRaster());
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
  // The link is judged by what it leads to, but the error must name the link itself, since the
  // helper compares FullPath with the path it passed.
  std::filesystem::create_symlink(dir.File("pipe"), dir.File("5.bmp"));
  ExpectRefusedUnread(dir.File("5.bmp"), "это не обычный файл, а именованный канал");
}

// ---- Interrupted writes ---------------------------------------------------------

GlyphRaster Striped(int phase) {
  GlyphRaster picture;
  // Even phases blacken rows 0, 2 up to 28, odd ones rows 1, 3 up to 29. The two pictures differ
  // in every row, so a file with some rows from each would equal neither.
  for (int y = phase % 2; y < 30; y += 2) {
    for (int x = 0; x < 30; ++x) picture.SetPixel(x, y, kBlack);
  }
  return picture;
}

// Kills a process that saves the same template over and over at random
// moments: the file is always one of the pictures whole, and nothing else
// accumulates in the directory.
TEST(InterruptedWrites, LeaveTheOldOrTheNewFileAndNoDebris) {
  TempDir dir;
  const std::string target = dir.File("O.bmp");
  SavePictureFile(Striped(0), target);
  const Bytes pictures[] = {EncodeBmp(Striped(0)), EncodeBmp(Striped(1))};
  std::mt19937 random(42);
  std::uniform_int_distribution<int> delay(0, 3000);
  for (int kill = 0; kill < 60; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end condition: the child is meant to stay in it until it is killed, and
      // the growing i alternates the two pictures.
      for (int i = 0;; ++i) SavePictureFile(Striped(i), target);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Reaping comes before reading: the child can then no longer change the file, and its process
    // id is no longer in use, so a later save can count that writer as dead.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const Bytes now = ReadBytes(target);
    ASSERT_TRUE(now == pictures[0] || now == pictures[1]) << "a broken file after kill " << kill;
  }
  // A later save of the same template clears what a kill between naming and
  // renaming could leave.
  SavePictureFile(Striped(0), target);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"O.bmp"});
}

// Gives the id of a process that has ended and been waited for. Without the wait it would linger
// as a zombie and still hold its id. The system may reuse the number in time, so it suits
// immediate use only.
pid_t AFinishedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(InterruptedWrites, ALaterSaveRemovesOnlyTheDebrisOfDeadWritersOfTheSameFile) {
  TempDir dir;
  const std::string dead = std::to_string(AFinishedProcess());
  const std::string parent = std::to_string(::getppid());  // alive
  // Only this entry may go: its writer is dead, it belongs to O.bmp and it is a regular file. The
  // others fail on some point, such as a live writer, another target, no process id, a different
  // marker, or being a link or a directory.
  WriteBytes(dir.File(".O.bmp.glyph-perceptron-tmp-" + dead + "-17"), Bytes(100, 1));
  WriteBytes(dir.File(".O.bmp.glyph-perceptron-tmp-" + parent + "-17"), Bytes(100, 2));
  WriteBytes(dir.File(".Q.bmp.glyph-perceptron-tmp-" + dead + "-17"), Bytes(100, 3));
  WriteBytes(dir.File(".O.bmp.glyph-perceptron-tmp-notapid"), Bytes(100, 4));
  WriteBytes(dir.File("precious"), Bytes(100, 5));
  WriteBytes(dir.File(".O.bmp.tmp-" + dead + "-17"), Bytes(100, 6));  // another program's
  std::filesystem::create_symlink(dir.File("precious"),
                                  dir.File(".O.bmp.glyph-perceptron-tmp-" + dead + "-18"));
  std::filesystem::create_directory(dir.Path() / (".O.bmp.glyph-perceptron-tmp-" + dead + "-19"));

  SavePictureFile(GlyphRaster(), dir.File("O.bmp"));
  std::vector<std::string> kept = {".O.bmp.glyph-perceptron-tmp-" + dead + "-18",
                                   ".O.bmp.glyph-perceptron-tmp-" + dead + "-19",
                                   ".O.bmp.glyph-perceptron-tmp-" + parent + "-17",
                                   ".O.bmp.glyph-perceptron-tmp-notapid",
                                   ".Q.bmp.glyph-perceptron-tmp-" + dead + "-17",
                                   ".O.bmp.tmp-" + dead + "-17",
                                   "O.bmp",
                                   "precious"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(FilesIn(dir.Path()), kept);
  EXPECT_EQ(ReadBytes(dir.File("precious")), Bytes(100, 5)) << "a link is not followed";
}

// At start-up a folder loses what dead writers of any file left, and
// nothing that is not provably such a file: not another program's
// temporary file, not a file with a second name, not another user's.
TEST(InterruptedWrites, TheFolderIsClearedOfEveryDeadWritersFilesAndOfNothingElse) {
  TempDir dir;
  const std::string dead = std::to_string(AFinishedProcess());
  const std::string alive = std::to_string(::getppid());
  // The last name is the temporary file of a target itself called a.glyph-perceptron-tmp-b. The
  // process id follows the last marker; read from the first one, the rest would start with b and
  // be no id.
  const std::vector<std::string> debris = {
      ".O.bmp.glyph-perceptron-tmp-" + dead + "-17",
      ".Мой рисунок.bmp.glyph-perceptron-tmp-" + dead + "-1",
      ".lesson.json.glyph-perceptron-tmp-" + dead + "-123456789",
      ".a.glyph-perceptron-tmp-b.glyph-perceptron-tmp-" + dead + "-2"};
  // Near misses, in order: a live writer, no id, an empty number, a letter after the number, no
  // number, a second dash before the id, zeros in front of id or number, no leading dot, no target
  // name; then two ordinary files.
  std::vector<std::string> kept = {
      ".O.bmp.glyph-perceptron-tmp-" + alive + "-17", ".O.bmp.glyph-perceptron-tmp-notapid",
      ".O.bmp.glyph-perceptron-tmp-" + dead + "-", ".O.bmp.glyph-perceptron-tmp-" + dead + "-1x",
      ".O.bmp.glyph-perceptron-tmp-" + dead, ".O.bmp.glyph-perceptron-tmp--" + dead + "-1",
      // never written: no process id or number begins with 0
      ".O.bmp.glyph-perceptron-tmp-0" + dead + "-1", ".O.bmp.glyph-perceptron-tmp-" + dead + "-01",
      "O.bmp.glyph-perceptron-tmp-" + dead + "-1", ".glyph-perceptron-tmp-" + dead + "-1", "O.bmp",
      "precious"};
  for (const auto& name : debris) WriteBytes(dir.File(name), Bytes(10, 1));
  for (const auto& name : kept) WriteBytes(dir.File(name), Bytes(10, 2));
  std::filesystem::create_symlink(dir.File("precious"),
                                  dir.File(".P.bmp.glyph-perceptron-tmp-" + dead + "-18"));
  std::filesystem::create_directory(dir.Path() / (".P.bmp.glyph-perceptron-tmp-" + dead + "-19"));
  kept.insert(kept.end(), {".P.bmp.glyph-perceptron-tmp-" + dead + "-18",
                           ".P.bmp.glyph-perceptron-tmp-" + dead + "-19"});
  // What other programs name their temporary files.
  for (const std::string& name :
       std::vector<std::string>{".notes.txt.tmp-" + dead + "-1", ".O.bmp.tmp-" + dead + "-17",
                                ".O.bmp.part", "#O.bmp#"}) {
    WriteBytes(dir.File(name), Bytes(10, 3));
    kept.push_back(name);
  }
  // Both names lead to one file, so its link count is 2. The name that looks temporary is kept as
  // well, although its writer is dead.
  const std::string linked = ".L.bmp.glyph-perceptron-tmp-" + dead + "-4";
  WriteBytes(dir.File("has two names"), Bytes(10, 4));
  std::filesystem::create_hard_link(dir.File("has two names"), dir.File(linked));
  kept.insert(kept.end(), {"has two names", linked});
  // Giving a file away takes root, so the case is added only then. Root could delete the file, so
  // its survival shows a check of the owner and not a lack of rights.
  if (::geteuid() == 0) {
    const std::string foreign = ".M.bmp.glyph-perceptron-tmp-" + dead + "-4";
    WriteBytes(dir.File(foreign), Bytes(10, 4));
    ASSERT_EQ(::lchown(dir.File(foreign).c_str(), 65534, 65534), 0);
    kept.push_back(foreign);
  }

  RemoveDeadWritersFiles(dir.Path().string());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(FilesIn(dir.Path()), kept);
  EXPECT_EQ(ReadBytes(dir.File("precious")), Bytes(10, 2));
}

// Writers of several files killed at random moments: whatever they leave,
// the next start in the folder leaves the files alone, whole.
TEST(InterruptedWrites, KilledWritersOfManyFilesLeaveNothingAfterTheNextStart) {
  TempDir dir;
  const std::vector<std::string> targets = {dir.File("O.bmp"), dir.File("Мой.bmp")};
  for (const auto& target : targets) SavePictureFile(Striped(0), target);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> delay(0, 3000);
  for (int kill = 0; kill < 40; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) SavePictureFile(Striped(i), targets[i % 2]);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  RemoveDeadWritersFiles(dir.Path().string());
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"O.bmp", "Мой.bmp"}));
}

// A link under the name is followed to what it names: a regular file there
// is replaced (the link stays and names the new file), a dangling link's
// end becomes the new file, and anything else is refused, with the name the
// user gave and the reason.
TEST(WriteFileAtomically, FollowsALinkToARegularFileOrANewOneAndRefusesTheRest) {
  TempDir dir;
  WriteBytes(dir.File("target"), Bytes(10, 5));
  std::filesystem::create_symlink(dir.File("target"), dir.File("to-file"));
  // A relative link counts from the folder it lies in: sub/dangling leads to nowhere beside sub,
  // whatever the working directory is.
  std::filesystem::create_symlink("to-file", dir.File("to-link"));  // relative, two hops
  std::filesystem::create_directory(dir.Path() / "sub");
  std::filesystem::create_symlink("../nowhere", dir.File("sub/dangling"));
  const Bytes content = {'n', 'e', 'w'};
  for (const auto& [name, end] : std::vector<std::pair<std::string, std::string>>{
           {"to-file", "target"}, {"to-link", "target"}, {"sub/dangling", "nowhere"}}) {
    // to-link ends at the file that the round before filled with the same content. Emptying it
    // first makes sure the check below sees this round's write; for the dangling link, the first
    // write creates the file.
    WriteFileAtomically(dir.File(name), Bytes{});
    WriteFileAtomically(dir.File(name), content);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name))) << name;
    EXPECT_EQ(ReadBytes(dir.File(end)), content) << name;
  }
  EXPECT_EQ(FilesIn(dir.Path()),
            (std::vector<std::string>{"nowhere", "sub", "target", "to-file", "to-link"}));

  std::filesystem::create_symlink(dir.File("loop"), dir.File("loop"));
  std::filesystem::create_symlink(dir.Path() / "sub", dir.File("to-folder"));
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0666), 0);
  std::filesystem::create_symlink(dir.File("pipe"), dir.File("to-pipe"));
  std::filesystem::create_symlink(dir.File("missing/file"), dir.File("to-missing-folder"));
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // This entry leads to the open pipe although the link's text is no path on disk, so following
  // the text alone would not find the pipe.
  const std::string open = "/proc/self/fd/" + std::to_string(ends[1]);
  std::vector<std::pair<std::string, std::string>> refused = {
      {dir.File("loop"), std::strerror(ELOOP)},
      {dir.File("to-folder"), std::strerror(EISDIR)},
      {dir.File("to-pipe"), "это не обычный файл, а именованный канал"},
      {open, "это не обычный файл, а именованный канал"},
      {dir.File("to-missing-folder"), std::strerror(ENOENT)}};
  if (::geteuid() == 0) {  // only root makes device nodes
    // The device node is made in the scratch folder, so a write that wrongly replaced it would not
    // harm the system's own.
    ASSERT_EQ(::mknod(dir.File("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    std::filesystem::create_symlink(dir.File("null"), dir.File("to-device"));
    refused.emplace_back(dir.File("to-device"), "это не обычный файл, а устройство");
  }
  for (const auto& [name, reason] : refused) {
    try {
      WriteFileAtomically(name, content);
      ADD_FAILURE() << name << " was written";
    } catch (const TemplateFileError& error) {
      EXPECT_EQ(error.FullPath(), name);
      EXPECT_EQ(error.Reason(), reason) << name;
    }
  }
  struct stat info {};
  ASSERT_EQ(::fstat(ends[1], &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe")));
  // The missing folder must not be created to satisfy the link.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// A write-protected file at a link's end is refused as the file itself is.
TEST(WriteFileAtomically, AWriteProtectedFileBehindALinkIsRefused) {
  TempDir dir;
  WriteBytes(dir.File("precious"), Bytes(10, 5));
  std::filesystem::create_symlink(dir.File("precious"), dir.File("to-file"));
  // Root would get past the mode bits, so the write runs as a user they bind. The folder stays
  // writable, so EACCES has to come from the file at the link's end.
  testing_support::AsOrdinaryUser(dir.Path(), [&] {
    ::chmod(dir.File("precious").c_str(), 0444);
    try {
      WriteFileAtomically(dir.File("to-file"), Bytes{1});
      ADD_FAILURE() << "written";
    } catch (const TemplateFileError& error) {
      EXPECT_EQ(error.Reason(), std::strerror(EACCES));
    }
    EXPECT_EQ(ReadBytes(dir.File("precious")), Bytes(10, 5));
  });
}

// A replaced file keeps who may read and write it, never a special bit; a
// new file follows the umask.
TEST(WriteFileAtomically, AReplacedFileKeepsItsPermissionBits) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  // With mask 022 a new file would get 0644, so 0664 survives only if the mode is set explicitly.
  // Special bits must go: 02770 becomes 0770 and 01666 becomes 0666.
  for (const mode_t mode : {0600u, 0640u, 0664u, 04755u, 02770u, 01666u}) {
    const std::string file = dir.File("kept-" + std::to_string(mode));
    WriteBytes(file, Bytes{1});
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    WriteFileAtomically(file, Bytes{2});
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode & 0777) << std::oct << mode;
  }
  // to_string wrote the mode in decimal, and octal 0600 is 384, so this is the file from the
  // loop's first round.
  std::filesystem::create_symlink(dir.File("kept-384"), dir.File("link"));
  WriteFileAtomically(dir.File("link"), Bytes{3});
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("kept-384").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "through a link as well";
  ::umask(mask);
}

// Any name the system takes can be saved: the temporary name beside it is
// cut to fit, and its debris is still found.
TEST(WriteFileAtomically, TheLongestFileNamesAreSaved) {
  TempDir dir;
  // 255 bytes: "c" and 127 two-byte letters, grown in place.
  std::string cyrillic = "c";
  for (int i = 0; i < 127; ++i) cyrillic += "ж";
  for (const std::string& name : {std::string(255, 'a'), std::string(250, 'b'), cyrillic}) {
    ASSERT_LE(name.size(), 255u);
    WriteFileAtomically(dir.File(name), Bytes{1, 2});
    WriteFileAtomically(dir.File(name), Bytes{3});
    EXPECT_EQ(ReadBytes(dir.File(name)), Bytes{3});
    const std::string prefix = TemporaryNamePrefix(name);
    // After the prefix come a process id of up to 10 digits, a dash and a number of up to 20. The
    // prefix may thus take 224 bytes at most, as 224 + 31 = 255.
    EXPECT_LE(prefix.size() + 10 + 1 + 20, 255u);
  }
  const std::string dead = std::to_string(AFinishedProcess());
  // A 255-byte name does not fit whole into a temporary name. The save has to arrive at the same
  // cut prefix as this call, or it would not find the debris.
  const std::string debris = TemporaryNamePrefix(std::string(255, 'a')) + dead + "-1";
  WriteBytes(dir.File(debris), Bytes{9});
  WriteFileAtomically(dir.File(std::string(255, 'a')), Bytes{4});
  EXPECT_FALSE(std::filesystem::exists(dir.File(debris)));
  EXPECT_EQ(FilesIn(dir.Path()).size(), 3u);
}

TEST(WriteFileAtomically, CreatesTheFileWithTheUsualModeAndReplacesItWhole) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  const std::string text = "{\"a\":1}\n";
  WriteFileAtomically(dir.File("s.json"),
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("s.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadBytes(dir.File("s.json")), Bytes(text.begin(), text.end()));
  // Empty content is a valid write: it must leave a file of length 0, not the 8 bytes written
  // before.
  WriteFileAtomically(dir.File("s.json"), Bytes{});
  EXPECT_EQ(std::filesystem::file_size(dir.File("s.json")), 0u);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"s.json"});
}

}  // namespace
}  // namespace ocr
