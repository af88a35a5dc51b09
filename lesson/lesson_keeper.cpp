/*
 * Writes a lesson to its file as it changes, by the times the caller passes in. Changed marks the
 * lesson as waiting and Due says until when. KeepIfDue and KeepNow both go through Keep, which
 * clears the mark and, the first time, moves an existing file aside.
 */
#include "lesson/lesson_keeper.h"

#include <algorithm>
#include <system_error>

#include "lesson/lesson.h"
#include "lesson/state_file.h"
#include "templates/file_io.h"

namespace ocr {

LessonKeeper::LessonKeeper(const Lesson& lesson, std::filesystem::path file)
    : lesson_(lesson), file_(std::move(file)) {
  RemoveDeadWritersFiles(file_.parent_path().string());
}

std::filesystem::path LessonKeeper::PreviousFile(const std::filesystem::path& file) {
  std::filesystem::path previous = file;
  previous.replace_extension(".previous" + file.extension().string());
  return previous;
}

void LessonKeeper::Changed(Clock::time_point now) {
  // Later changes leave the time alone, so a steady stream of them can't put off the write.
  if (!changed_) changedAt_ = now;
  changed_ = true;
}

std::optional<LessonKeeper::Clock::time_point> LessonKeeper::Due() const {
  if (!changed_) return std::nullopt;
  // Last write at 9.5 s, change at 9.8 s: due at 10.5 s. A change at 12 s is due at once.
  return lastWrite_ ? std::max(changedAt_, *lastWrite_ + kInterval) : changedAt_;
}

bool LessonKeeper::KeepIfDue(Clock::time_point now) {
  const auto due = Due();
  if (!due || now < *due) return false;
  // Set before the attempt, so one that throws or writes nothing also uses up the interval.
  lastWrite_ = now;
  return Keep();
}

bool LessonKeeper::KeepNow() { return changed_ && Keep(); }

bool LessonKeeper::Keep() {
  changed_ = false;
  if (!lesson_.HasTrained() && lesson_.Runs().empty()) return false;
  if (!keptOwn_) {
    // The session before's lesson stays to be continued: moved aside, whole,
    // before this session's first takes its name.
    std::error_code error;
    if (std::filesystem::is_regular_file(file_, error)) {
      std::filesystem::rename(file_, PreviousFile(file_), error);
      if (error)
        throw TemplateFileError(FileAction::Write, FullPathOf(file_.string()), error.message());
    }
    std::filesystem::create_directories(file_.parent_path(), error);
    // Set before the write: should that throw, the next attempt skips the move and leaves the
    // earlier lesson's copy alone.
    keptOwn_ = true;
  }
  WriteLessonFile(lesson_.Kept(), file_.string());
  return true;
}

std::filesystem::path LessonKeeper::LastLesson() const {
  return keptOwn_ ? PreviousFile(file_) : file_;
}

}  // namespace ocr
