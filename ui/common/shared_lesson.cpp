/*
 * Relays the lesson's observer calls as a Qt signal, then lets the player reschedule after a
 * stepping change.
 */
#include "ui/common/shared_lesson.h"

namespace ocr::ui {

SharedLesson::SharedLesson(std::uint64_t seed, QObject* parent)
    : QObject(parent), lesson_(seed, folder_), playing_(lesson_) {
  lesson_.SetObserver([this](LessonChange change) {
    emit Changed(change);
    if (change == LessonChange::Stepping) playing_.LessonChanged();
  });
}

}  // namespace ocr::ui
