#include "lesson/player.h"

#include <algorithm>

#include "lesson/lesson.h"

namespace ocr {

namespace {

// A tick that comes late (a busy machine, a window dragged) makes what is
// due, but never more than a few seconds' worth at once: the class should
// see the learning, not a jump.
constexpr std::int64_t kMostAtOnce = 250;

}  // namespace

bool Player::Play(Run run, std::int64_t now, int templateIndex) {
  playing_ = false;
  paused_ = false;
  // At full speed the command is made as it always was, at once.
  if (speed_ == 0 && run != Run::UnderWay) {
    if (run == Run::Training) {
      lesson_.TrainingRun();
    } else {
      lesson_.TrainTemplate(templateIndex);
    }
    return true;
  }
  bool begun = true;
  switch (run) {
    case Run::Training:
      begun = lesson_.StepThrough();
      break;
    case Run::Template:
      begun = lesson_.StepThrough(templateIndex);
      break;
    case Run::UnderWay:
      begun = lesson_.IsStepping() || lesson_.StepThrough();
      break;
  }
  if (!begun || !lesson_.IsStepping()) return false;
  run_ = lesson_.SteppedRun();
  playing_ = true;
  Rebase(now);
  Tick(now);
  return true;
}

void Player::Pause(std::int64_t now) {
  if (!IsPlaying() || paused_) return;
  Tick(now);
  paused_ = true;
}

void Player::Continue(std::int64_t now) {
  if (!IsPlaying() || !paused_) return;
  paused_ = false;
  Rebase(now);
  Tick(now);
}

void Player::Stop() {
  if (IsPlaying()) lesson_.EndStepping();
  playing_ = false;
  paused_ = false;
}

void Player::SetSpeed(int perSecond, std::int64_t now) {
  if (std::find(kPlaySpeeds.begin(), kPlaySpeeds.end(), perSecond) == kPlaySpeeds.end()) return;
  if (IsPlaying() && !paused_) Tick(now);
  speed_ = perSecond;
  // The next correction comes a whole interval of the new pace from now.
  since_ = now;
  made_ = 1;
}

// The first correction is due at once, then one each 1/speed seconds.
void Player::Rebase(std::int64_t now) {
  since_ = now;
  made_ = 0;
}

bool Player::IsPlaying() {
  if (playing_ && lesson_.SteppedRun() != run_) playing_ = false;
  return playing_;
}

bool Player::Tick(std::int64_t now) {
  if (!IsPlaying()) return false;
  if (paused_) return true;
  if (speed_ == 0) {
    lesson_.FinishRunAtOnce();
    return IsPlaying();
  }
  const std::int64_t due = (now - since_) * speed_ / 1000 + 1;
  if (due > made_) {
    const std::int64_t count = std::min(due - made_, kMostAtOnce);
    try {
      lesson_.Steps(static_cast<int>(count));
    } catch (...) {
      playing_ = false;
      throw;
    }
    // What could not be made now is not made up later.
    made_ = due;
  }
  return IsPlaying();
}

std::optional<std::int64_t> Player::NextDue(std::int64_t now) const {
  if (!playing_ || paused_) return std::nullopt;
  if (speed_ == 0) return 0;
  // The made_-th correction (counting from 0) is due at since_ + made_ / speed.
  const std::int64_t at = since_ + (made_ * 1000 + speed_ - 1) / speed_;
  return std::max<std::int64_t>(0, at - now);
}

}  // namespace ocr
