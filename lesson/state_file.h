#pragma once

// A lesson kept in a file: JSON, as docs/companion-state.schema.json
// describes it. The window and the companion read and write it here alone.

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

#include "lesson/lesson.h"

namespace ocr {

// The version of the format, its member "format".
inline constexpr int kStateFormat = 1;

// No weight or bias of a kept lesson is larger in magnitude: a net input,
// the bias and at most 900 weights, then stays finite whatever is drawn.
inline constexpr double kMaxStateMagnitude = 1e300;
static_assert(kMaxStateMagnitude * (kInputCount + 1) < std::numeric_limits<double>::max());

// Bytes that are no kept lesson; what() says why, in Russian.
class StateFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's text, numbers exact (every double reads back bit for bit).
std::string StateText(const LessonState& state);

// Throws StateFormatError.
LessonState ParseState(std::span<const std::uint8_t> bytes);

// Both throw TemplateFileError with the file's full path and the reason.
// Writing replaces the file atomically; reading refuses anything but a
// regular file and a file far larger than any kept lesson.
LessonState ReadStateFile(const std::string& fileName);
void WriteStateFile(const LessonState& state, const std::string& fileName);

}  // namespace ocr
