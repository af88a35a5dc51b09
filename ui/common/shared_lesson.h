#pragma once

// The one lesson of the program, shared by its windows: they pass their
// commands to it and see what changed through one signal.

#include <QObject>
#include <cstdint>

#include "lesson/lesson.h"
#include "lesson/template_store.h"
#include "ui/common/play_control.h"

namespace ocr::ui {

class SharedLesson : public QObject {
  Q_OBJECT
 public:
  // The templates are the working directory's, by bare names.
  explicit SharedLesson(std::uint64_t seed, QObject* parent = nullptr);

  Lesson& Model() { return lesson_; }
  const Lesson& Model() const { return lesson_; }
  // The lesson's run played at a pace, for every window.
  PlayControl& Playing() { return playing_; }

 signals:
  // After every command that changed the lesson, before the command returns.
  void Changed(ocr::LessonChange change);

 private:
  TemplateFolder folder_;
  Lesson lesson_;
  PlayControl playing_;
};

}  // namespace ocr::ui
