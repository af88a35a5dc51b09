#pragma once

// What one run of the companion found: the lesson it trained or loaded, and
// each drawing graded with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/recognition.h"
#include "lesson/lesson.h"

namespace ocr::companion {

// The version of the JSON that --json prints.
inline constexpr int kJsonFormat = 1;

struct FileFailure {
  std::string path;
  std::string reason;
};

struct GradedDrawing {
  std::string file;
  std::optional<FileFailure> failure;  // none: read and recognised
  Recognition recognition;
  std::optional<std::string> winnerName;
  std::vector<std::string> lines;  // the two result lines, or the error text
};

struct Grading {
  const Lesson& lesson;
  // The seed the weights came from; none for a state that names none, or
  // that could not be loaded.
  std::optional<std::uint64_t> seed;
  // The template or state that could not be read; nothing is graded then.
  std::optional<FileFailure> trainingFailure;
  std::vector<GradedDrawing> drawings;
};

}  // namespace ocr::companion
