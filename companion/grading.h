#pragma once

// What one run of the companion found: the lesson it trained or loaded, and
// each drawing graded with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/recognition.h"
#include "lesson/character_names.h"
#include "lesson/lesson.h"
#include "lesson/lesson_texts.h"
#include "lesson/noise_test.h"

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
  // The template the drawing was meant as, 1..TemplateCount(); none when
  // nobody said.
  std::optional<int> meant;
  // Graded against what was meant: read, and meant as something.
  bool Graded() const { return meant.has_value() && !failure.has_value(); }
  bool Right() const { return Graded() && recognition.winner == meant; }
};

// The drawings graded against what was meant, summed up as they are graded.
struct Grades {
  Grades() = default;
  explicit Grades(int templates)
      : counts(static_cast<std::size_t>(templates),
               std::vector<int>(static_cast<std::size_t>(templates) + 1, 0)) {}
  // counts[meant - 1][recognised]: recognised 0 for none, else 1..n.
  std::vector<std::vector<int>> counts;
  // Counts the drawing when it was graded against a meant character.
  void Add(const GradedDrawing& drawing);
  int Drawings(int meant) const;
  int RightOnes(int meant) const {
    return counts[static_cast<std::size_t>(meant - 1)][static_cast<std::size_t>(meant)];
  }
  int Drawings() const;
  int RightOnes() const;
  // The confusion table's row of a meant character: its name, then how many
  // of its drawings were recognised as each character, then as none.
  std::vector<std::string> ConfusionRow(int meant, const std::string& name) const;
};

struct Grading {
  const Lesson& lesson;
  // The seed the weights came from; none for a state that names none, or
  // that could not be loaded.
  std::optional<std::uint64_t> seed;
  // The template or state that could not be read; nothing is graded then.
  std::optional<FileFailure> trainingFailure;
  // How many drawings the run grades. Each is reported as soon as it is
  // graded and then forgotten: only the grades grow with the class.
  std::size_t drawingCount = 0;
  Grades grades;
  std::optional<NoiseTestResult> noise;  // when asked for
};

// None when no drawing was graded against a meant character.
std::optional<Grades> GradesOf(const Grading& grading);

// A report printed as the grading goes: its head once the network is known,
// each drawing as soon as it is graded, the grades and the noise test at the
// end.
class Report {
 public:
  virtual ~Report() = default;
  virtual void Begin(const Grading& grading) = 0;
  virtual void Drawing(const Grading& grading, const GradedDrawing& drawing) = 0;
  virtual void End(const Grading& grading) = 0;
};

// The noise test as a table: a header (level, pixels flipped, the names,
// all) and a row per level of how many copies were recognised.
std::vector<std::vector<std::string>> NoiseTable(const Lesson& lesson,
                                                 const NoiseTestResult& noise);

}  // namespace ocr::companion
