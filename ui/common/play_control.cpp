#include "ui/common/play_control.h"

#include <algorithm>

#include "ui/common/message_boxes.h"

namespace ocr::ui {

namespace {

// Even at a hundred corrections a second the windows repaint at most this
// often; what falls due meanwhile is made at the next tick.
constexpr std::int64_t kShortestTick = 16;

}  // namespace

PlayControl::PlayControl(Lesson& lesson, QObject* parent) : QObject(parent), player_(lesson) {
  clock_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &PlayControl::Tick);
}

bool PlayControl::Play(Player::Run run, QWidget* window, int templateIndex) {
  window_ = window;
  RunCommand(window, [&] { player_.Play(run, Now(), templateIndex); });
  Schedule(true);
  return player_.IsPlaying();
}

void PlayControl::PauseOrContinue() {
  if (!player_.IsPlaying()) return;
  RunCommand(window_, [&] {
    if (player_.IsPaused()) {
      player_.Continue(Now());
    } else {
      player_.Pause(Now());
    }
  });
  Schedule(true);
}

void PlayControl::Stop() {
  player_.Stop();
  Schedule(true);
}

void PlayControl::SetSpeed(int perSecond) {
  RunCommand(window_, [&] { player_.SetSpeed(perSecond, Now()); });
  Schedule(true);
}

void PlayControl::LessonChanged() { Schedule(false); }

void PlayControl::Tick() {
  RunCommand(window_, [&] { player_.Tick(Now()); });
  Schedule(false);
}

// The timer set for the next correction due; the windows told when the
// play began, paused, went on or ended (a correction itself the lesson
// tells of).
void PlayControl::Schedule(bool news) {
  const bool playing = player_.IsPlaying();
  const auto due = player_.NextDue(Now());
  if (playing && due) {
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(*due, kShortestTick, 60'000)));
  } else {
    timer_.stop();
  }
  if (news || playing != wasPlaying_) emit Changed();
  wasPlaying_ = playing;
}

}  // namespace ocr::ui
