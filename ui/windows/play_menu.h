#pragma once

// The played run in the menu bar («Урок»): the training run or a template
// button's played at a pace, paused or continued, stopped, and the pace.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <array>

#include "lesson/player.h"
#include "ui/common/shared_lesson.h"

namespace ocr::ui {

class PlayMenu : public QObject {
  Q_OBJECT
 public:
  // Its entries join `menu`; their keys work wherever the focus is in
  // `window`, over which a run that stops short is told.
  PlayMenu(SharedLesson& lesson, QWidget* window, QMenu* menu);

  QAction* PlayAction;  // «Проиграть обучение», F5
  QMenu* PlayTemplateMenu;  // «Проиграть обучение эталону» ▸ a template each
  QAction* PauseAction;  // «Пауза» / «Продолжить», F6
  QAction* StopAction;   // «Остановить проигрывание», Shift+F5
  QMenu* SpeedMenu;      // «Скорость проигрывания» ▸ kPlaySpeeds
  std::array<QAction*, kPlaySpeeds.size()> SpeedActions{};

 signals:
  // A run began playing from the menu.
  void Played();

 private:
  void Play(Player::Run run, int templateIndex = 0);
  void ListTemplates();
  void ShowPlay();

  SharedLesson& lesson_;
  QWidget* window_;
};

}  // namespace ocr::ui
