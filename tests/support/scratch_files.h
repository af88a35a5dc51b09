#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ocr::testing_support {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The names in a directory, sorted, hidden ones included.
inline std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh directory that is removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glyph-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A copy of `from` (a file or a folder) inside `folder`, under its own
// name: what a child run by AsOrdinaryUser is handed, since the source tree
// may lie in a folder only its owner may enter.
inline std::filesystem::path CopyInto(const std::filesystem::path& from,
                                      const std::filesystem::path& folder) {
  const auto copy = folder / from.filename();
  std::filesystem::copy(from, copy, std::filesystem::copy_options::recursive);
  return copy;
}

// Runs `body` as an ordinary user would: in a child process that, when this
// one is root (as in CI), first gives `handOver` and everything below it to
// the user "nobody" and takes that user's identity, so that permissions
// apply as they do to users. The child's failures are the test's.
inline void AsOrdinaryUser(const std::filesystem::path& handOver,
                           const std::function<void()>& body) {
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNoGroup = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::lchown(handOver.c_str(), kNobody, kNoGroup), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(handOver)) {
      ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNoGroup), 0);
    }
  }
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 ||
                 ::setuid(kNobody) != 0 || ::setuid(0) == 0)) {
      std::fprintf(stderr, "could not become an ordinary user\n");
      ::_exit(3);
    }
    const bool failedBefore = ::testing::Test::HasFailure();
    body();
    std::fflush(stdout);
    ::_exit(!failedBefore && ::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the part run as an ordinary user failed (status " << status << ")";
}

}  // namespace ocr::testing_support
