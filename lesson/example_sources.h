#pragma once

// Where a lesson's examples come from: a folder of drawings sorted into
// folders by character (drawings/L/anna.bmp), seeded noisy copies of the
// templates, and a seeded share of them kept apart for testing. Whatever is
// left out is said, with its path and why; nothing is left out silently.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/examples.h"
#include "lesson/lesson.h"

namespace ocr {

struct ExampleProblem {
  std::string path;  // full
  std::string reason;
};

struct ExamplesFound {
  ExampleSet examples;
  std::vector<ExampleProblem> problems;  // what was left out, and why
  std::vector<std::string> scaled;       // drawings of another size brought to the field
};

// Every file in every folder of `folder` that names a character of the
// lesson (see TemplateNamed) is an example of it, in the order of the
// folders' and files' names; a drawing of another size is brought to the
// field (ScaledToField). A folder that names no character, a file beside
// the folders, a folder inside one and a file that cannot be read are left
// out and said. A `folder` that cannot be listed throws TemplateFileError.
ExamplesFound ReadExampleFolder(const Lesson& lesson, const std::string& folder);

// ReadExampleFolder a few files at a time, for a course that stays alive
// while it reads thousands of drawings.
class ExampleFolderReader {
 public:
  // Lists the folder; one that cannot be listed throws TemplateFileError.
  ExampleFolderReader(const Lesson& lesson, const std::string& folder);
  // Reads up to `most` more files (listing a character's folder counts as
  // one); false once the whole folder is read.
  bool Read(int most);
  // What was read, and left out, so far.
  ExamplesFound& Found() { return found_; }
  int FilesRead() const { return filesRead_; }

 private:
  // Takes up the next entry of the folder: a character's folder is listed,
  // anything else is said.
  void NextEntry();
  // Lists more of the character's folder; returns the share of `most` spent.
  int ListSome(int most);

  const Lesson& lesson_;
  std::vector<std::filesystem::directory_entry> top_;
  std::size_t nextTop_ = 0;
  std::optional<std::filesystem::directory_iterator> listing_;  // of the character's folder
  std::vector<std::filesystem::directory_entry> files_;  // of the character's folder under way
  std::size_t nextFile_ = 0;
  int character_ = 0;
  int filesRead_ = 0;
  ExamplesFound found_;
};

// `copies` noisy copies of each template, as the noise test makes them
// (NoisyCopy with `seed`, samples 0..copies-1) at `percent` % of the pixels
// flipped, made a few at a time, for a course that stays alive while it
// makes thousands. The templates are read when it is made, unless no copy
// is asked for; one that cannot be read throws TemplateFileError.
class NoisyCopyMaker {
 public:
  NoisyCopyMaker(Lesson& lesson, int copies, int percent, std::uint64_t seed);
  // Makes up to `most` more copies; false once all are made.
  bool Make(int most);
  int Made() const { return made_; }
  int Total() const { return copies_ * static_cast<int>(templates_.size()); }
  ExampleSet Take() { return std::move(set_); }

 private:
  std::vector<GlyphRaster> templates_;
  int copies_;
  int percent_;
  std::uint64_t seed_;
  int made_ = 0;
  ExampleSet set_;
};

// Keeps `share` (0 to 1) of each character's examples apart for testing:
// round(share * count) of them, drawn by Fisher and Yates from the
// generator of the weights seeded with `seed`, character after character.
// Returns the training examples and the test examples, each in the set's
// order.
std::pair<ExampleSet, ExampleSet> KeepApart(const ExampleSet& examples, double share,
                                            std::uint64_t seed);

}  // namespace ocr
