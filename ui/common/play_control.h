#pragma once

// The played run of the program's one lesson on the program's clock: the
// lesson's player ticked by a timer at the moment its next correction is
// due, and nothing while paused. Every window that plays or shows a played
// run goes through this one.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "lesson/lesson.h"
#include "lesson/player.h"

namespace ocr::ui {

class PlayControl : public QObject {
  Q_OBJECT
 public:
  explicit PlayControl(Lesson& lesson, QObject* parent = nullptr);

  // Begins playing a run; what stops it short (a template that cannot be
  // read, say) is told over `window`. False when nothing plays: nothing to
  // correct, which the lesson says, or the run could not begin.
  bool Play(Player::Run run, QWidget* window, int templateIndex = 0);
  void PauseOrContinue();
  void Stop();
  // One of kPlaySpeeds, from now on; kept for the next played run.
  void SetSpeed(int perSecond);
  int Speed() const { return player_.Speed(); }
  bool IsPlaying() { return player_.IsPlaying(); }
  bool IsPaused() { return player_.IsPaused(); }
  // What the pause command says now: «Пауза», or «Продолжить» while paused.
  QString PauseText() {
    return IsPaused() ? QStringLiteral("Продолжить") : QStringLiteral("Пауза");
  }

  // The lesson changed: a command that ended the run ends the play too.
  void LessonChanged();

 signals:
  // Began, paused, went on, changed its pace, or is over.
  void Changed();

 private:
  std::int64_t Now() const { return clock_.elapsed(); }
  void Tick();
  void Schedule(bool news);

  Player player_;
  QTimer timer_;
  QElapsedTimer clock_;
  QPointer<QWidget> window_;
  bool wasPlaying_ = false;
};

}  // namespace ocr::ui
