#pragma once

// The last lesson kept as it goes: after each command that changed it, at
// most once a second, whole or not at all, so that a crash, a kill or a
// power cut loses at most the last second of the lesson. The lesson of the
// session before stays to be continued until this session has something
// of its own to keep.

#include <chrono>
#include <filesystem>
#include <optional>

namespace ocr {

class Lesson;

class LessonKeeper {
 public:
  using Clock = std::chrono::steady_clock;
  // The least time between two writes of the file.
  static constexpr Clock::duration kInterval = std::chrono::seconds(1);

  // Keeps `lesson` in `file`; temporary files that writers killed before
  // left beside it are removed now.
  LessonKeeper(const Lesson& lesson, std::filesystem::path file);

  // The lesson changed at `now`.
  void Changed(Clock::time_point now);
  // When what changed falls due to be kept; none when nothing waits.
  std::optional<Clock::time_point> Due() const;
  // Keeps the lesson if it changed and is due at `now`: true when the file
  // was written. A lesson in which nothing was taught is never kept: the
  // session before's stays. Throws TemplateFileError, and then waits for
  // the next change.
  bool KeepIfDue(Clock::time_point now);
  // Keeps what changed at once (at close).
  bool KeepNow();

  // The lesson of the session before, as «continue the last lesson» takes
  // it up: the file until this session kept its own, then the copy of it.
  std::filesystem::path LastLesson() const;
  const std::filesystem::path& File() const { return file_; }
  // Where the session before's lesson goes when this session first keeps
  // its own.
  static std::filesystem::path PreviousFile(const std::filesystem::path& file);

 private:
  bool Keep();

  const Lesson& lesson_;
  std::filesystem::path file_;
  bool changed_ = false;
  Clock::time_point changedAt_;  // the first change not yet kept
  bool keptOwn_ = false;
  std::optional<Clock::time_point> lastWrite_;
};

}  // namespace ocr
