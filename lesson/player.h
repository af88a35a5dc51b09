#pragma once

// Learning played at a pace a class can follow: a run stepped through a
// few corrections at a time as the clock goes on, each shown as a step is.
// Played to its end it is the run the command makes at once, bit for bit;
// at full speed it is made at the first tick. The clock is the caller's
// (milliseconds, any origin, never going back); the player only counts
// what is due.

#include <array>
#include <cstdint>
#include <optional>

namespace ocr {

class Lesson;

// Corrections a second, slowest first; 0 is the full speed of a run made
// at once.
inline constexpr std::array<int, 7> kPlaySpeeds = {1, 2, 5, 10, 25, 100, 0};
inline constexpr int kDefaultPlaySpeed = 5;

class Player {
 public:
  explicit Player(Lesson& lesson) : lesson_(lesson) {}

  // What a played run is: a training run («Обучение»), a template
  // button's, or the stepped run already under way (an example run begun
  // step by step, say), which plays on from where it stands.
  enum class Run { Training, Template, UnderWay };
  // Begins a stepped run of that kind and plays it from `now`, its first
  // correction at once; at full speed a training run or a template's is
  // made at once, as its command makes it. False when there was nothing to
  // correct (the lesson says so); a template that cannot be read throws as
  // the run would.
  bool Play(Run run, std::int64_t now, int templateIndex = 0);
  // Holds the run where it stands; Continue goes on at the same pace.
  void Pause(std::int64_t now);
  void Continue(std::int64_t now);
  // Ends the run where it stands: the passes completed stay recorded.
  void Stop();
  // From `now` on; what was made so far stays made.
  void SetSpeed(int perSecond, std::int64_t now);
  int Speed() const { return speed_; }

  // Makes the corrections due by `now`: none while paused. False once the
  // run is over, whether by its end or by any other command that ended it.
  bool Tick(std::int64_t now);
  // How long until the next correction is due (0: at once); none when
  // nothing is played or the play is paused.
  std::optional<std::int64_t> NextDue(std::int64_t now) const;

  bool IsPlaying();
  bool IsPaused() { return IsPlaying() && paused_; }

 private:
  void Rebase(std::int64_t now);

  Lesson& lesson_;
  int speed_ = kDefaultPlaySpeed;
  bool playing_ = false;
  bool paused_ = false;
  int run_ = 0;             // the number of the run played
  std::int64_t since_ = 0;  // the clock when the pace was last set
  std::int64_t made_ = 0;   // corrections made since then
};

}  // namespace ocr
