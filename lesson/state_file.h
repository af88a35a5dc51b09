#pragma once

// A lesson kept in a file: JSON, as docs/companion-state.schema.json
// describes it. The window and the companion read and write it here alone.

#include <sys/types.h>

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

#include "lesson/lesson.h"

namespace ocr {

// The version of the format, its member "format".
inline constexpr int kStateFormat = 1;

// No weight or bias of a kept lesson is larger in magnitude: the bound
// training keeps to, so that every network the program writes it reads
// back. At it, the rule still moves a value by the rate, and training from
// it ends within kMaxCorrectionsPerTemplate corrections.
inline constexpr double kMaxStateMagnitude = kMaxValueMagnitude;
static_assert(kMaxStateMagnitude * (kInputCount + 1) < std::numeric_limits<double>::max());
static_assert(kMaxStateMagnitude / 0.2 + 2 < kMaxCorrectionsPerTemplate);

// No kept lesson has counted more correction steps than the counter holds,
// where training stops.
inline constexpr std::int32_t kMaxStateIterationCount = std::numeric_limits<std::int32_t>::max();

// A lesson file's record of runs holds no more values: a lesson of
// hundreds of runs over examples, or of thousands of template buttons.
// A longer record is kept from its newest run back, as far as this goes,
// so that every file written reads back.
inline constexpr std::size_t kMaxRunValues = 200'000;

// No file of a kept lesson is larger: a network this program writes is
// about 200 KB, one printed with indents and a line per number under a
// megabyte; the longest record of runs adds a few more.
inline constexpr off_t kMaxStateFileSize = 8 * 1024 * 1024;

// Bytes that are no kept lesson; what() says why, in Russian.
class StateFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's text, numbers exact (every double reads back bit for bit).
std::string StateText(const LessonState& state);

// Throws StateFormatError. Names follow the rule of the names the dialogs
// take (IsTemplateCaption; the tenth also CheckNewTemplateName).
LessonState ParseState(std::span<const std::uint8_t> bytes);

// A whole lesson: the state as above (the companion reads a lesson file as
// a kept network), and the record of its runs, "runs" and "runsMade".
std::string LessonText(const KeptLesson& lesson);
KeptLesson ParseLesson(std::span<const std::uint8_t> bytes);

// Both throw TemplateFileError with the file's full path and the reason.
// Writing replaces the file atomically; reading refuses anything but a
// regular file and a file far larger than any kept lesson.
LessonState ReadStateFile(const std::string& fileName);
void WriteStateFile(const LessonState& state, const std::string& fileName);
KeptLesson ReadLessonFile(const std::string& fileName);
void WriteLessonFile(const KeptLesson& lesson, const std::string& fileName);

}  // namespace ocr
