#pragma once

// Reading and replacing whole files, the one way the program and its
// companion do it. Names are used as given: relative names resolve against
// the working directory.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ocr {

enum class FileAction { Read, Write };

// A file that could not be read or written: the file's full path and the
// reason (the system's message, or what is wrong with the content).
class TemplateFileError : public std::runtime_error {
 public:
  TemplateFileError(FileAction action, std::string fullPath, std::string reason);
  const std::string& FullPath() const { return fullPath_; }
  const std::string& Reason() const { return reason_; }
  // What the error box says, in Russian.
  std::string UserText() const;

 private:
  FileAction action_;
  std::string fullPath_;
  std::string reason_;
};

// The full path that error messages name.
std::string FullPathOf(const std::string& fileName);

// The reason given for a name that is there but is no regular file (a named
// pipe, a socket, a device), which is never opened: opening a pipe would
// wait for a writer forever.
std::string NotARegularFileReason(mode_t mode);

// The whole content of a regular file. Anything else is refused before it
// is opened; a file larger than maxSize is refused with tooLargeReason.
// Throws TemplateFileError.
std::vector<std::uint8_t> ReadRegularFile(const std::string& fileName, off_t maxSize,
                                          std::string_view tooLargeReason);

// Replaces the file, or creates it, so that it is always either the old file
// or the new one whole. The bytes go to a file of the same directory that
// has no name until it is complete and synced; it is then renamed over the
// target and the directory is synced. A link under the name is followed to
// the end of its chain, which is then the target (the link stays and names
// the new file); the target must be a regular file, or no file at all where
// a new one may be made: a directory, a device, a pipe or a socket is
// refused, and so is a write-protected file. A replaced file keeps its
// permission bits (never a set-user-ID, set-group-ID or sticky bit); a new
// one gets them from the umask. Temporary files that an earlier,
// interrupted write of the same target left behind are removed.
// Throws TemplateFileError; on failure the old file is whole and nothing is
// left behind.
void WriteFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes);

// Whether anything has the name: a file, a directory, a link, a dangling
// link. Links are not followed.
bool NameIsTaken(const std::string& fileName);

// Removes from the folder every temporary file that a write of any target
// left when its process died: a regular file of this user, with no other
// name, under a name this program's writes make (see TemporaryNamePrefix)
// whose process no longer runs. Nothing else is touched; failures are
// ignored.
void RemoveDeadWritersFiles(const std::string& folder);

// Creates the file, complete, unless the name is taken by anything (a file,
// a directory, a link, a dangling link), which is then left as it is; also
// when another process takes the name at the same moment. Returns whether
// it created the file. Throws TemplateFileError.
bool CreateFileIfMissing(const std::string& fileName, std::span<const std::uint8_t> bytes);

// The prefix of the temporary names a write of `targetName` uses in its
// directory (hidden: a dot, the target's name, ".glyph-perceptron-tmp-"),
// followed by the writing process's id, a hyphen and a number. A long
// target's name is cut so that the whole fits a file name.
std::string TemporaryNamePrefix(std::string_view targetName);

}  // namespace ocr
