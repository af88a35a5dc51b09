#include "ui/common/shared_lesson.h"

namespace ocr::ui {

SharedLesson::SharedLesson(std::uint64_t seed, QObject* parent)
    : QObject(parent), lesson_(seed, folder_) {
  lesson_.SetObserver([this](LessonChange change) { emit Changed(change); });
}

}  // namespace ocr::ui
