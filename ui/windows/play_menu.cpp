/*
 * Adds the entries that play a training run to a menu it is given, and keeps them true to the
 * shared play control. An entry calls that control, and its Changed signal brings ShowPlay(), so
 * the menu also follows a run played, paused or stopped elsewhere. The templates' submenu is
 * listed again each time it is about to open.
 */
#include "ui/windows/play_menu.h"

#include <QActionGroup>

#include "lesson/lesson_texts.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {

PlayMenu::PlayMenu(SharedLesson& lesson, QWidget* window, QMenu* menu)
    : lesson_(lesson), window_(window) {
  menu->addSeparator();
  PlayAction = menu->addAction(QStringLiteral("Проиграть обучение"));
  PlayAction->setShortcut(QKeySequence(Qt::Key_F5));
  ConnectCommand(window, PlayAction, &QAction::triggered, [this] { Play(Player::Run::Training); });
  PlayTemplateMenu = menu->addMenu(QStringLiteral("Проиграть обучение эталону"));
  connect(PlayTemplateMenu, &QMenu::aboutToShow, this, &PlayMenu::ListTemplates);
  // Also listed once here, so the submenu has its entries before it is first opened.
  ListTemplates();
  PauseAction = menu->addAction(QStringLiteral("Пауза"));
  PauseAction->setShortcut(QKeySequence(Qt::Key_F6));
  connect(PauseAction, &QAction::triggered, this, [this] { lesson_.Playing().PauseOrContinue(); });
  StopAction = menu->addAction(QStringLiteral("Остановить проигрывание"));
  StopAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
  connect(StopAction, &QAction::triggered, this, [this] { lesson_.Playing().Stop(); });
  SpeedMenu = menu->addMenu(QStringLiteral("Скорость проигрывания"));
  auto* speeds = new QActionGroup(this);
  for (std::size_t i = 0; i < kPlaySpeeds.size(); ++i) {
    const int speed = kPlaySpeeds[i];
    QAction* action = SpeedMenu->addAction(Text(PlaySpeedText(speed)));
    action->setCheckable(true);
    speeds->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, speed] { lesson_.Playing().SetSpeed(speed); });
    SpeedActions[i] = action;
  }
  connect(&lesson_.Playing(), &PlayControl::Changed, this, &PlayMenu::ShowPlay);
  // Comes last, because it writes to the pause, stop and speed actions made above.
  ShowPlay();
}

void PlayMenu::Play(Player::Run run, int templateIndex) {
  // Played() is sent only when the control reports that the run began, so a refused start tells
  // its listeners nothing.
  if (lesson_.Playing().Play(run, window_, templateIndex)) emit Played();
}

// The templates as the lesson names them now (a user template among them).
void PlayMenu::ListTemplates() {
  PlayTemplateMenu->clear();
  const Lesson& lesson = lesson_.Model();
  for (int index = 1; index <= lesson.TemplateCount(); ++index) {
    const std::string& name = lesson.TemplateName(index);
    // A template without a name is left out, so an entry's place in the menu may differ from its
    // template's index; the action therefore carries the index itself.
    if (name.empty()) continue;
    QAction* action = PlayTemplateMenu->addAction(Text(name));
    ConnectCommand(window_, action, &QAction::triggered,
                   [this, index] { Play(Player::Run::Template, index); });
  }
}

void PlayMenu::ShowPlay() {
  PlayControl& playing = lesson_.Playing();
  const bool on = playing.IsPlaying();
  PauseAction->setEnabled(on);
  PauseAction->setText(playing.PauseText());
  StopAction->setEnabled(on);
  for (std::size_t i = 0; i < kPlaySpeeds.size(); ++i) {
    // Compares with the control's speed, so a pace chosen elsewhere is ticked here too.
    // setChecked() does not send triggered, so the speed is not set back from here.
    SpeedActions[i]->setChecked(kPlaySpeeds[i] == playing.Speed());
  }
}

}  // namespace ocr::ui
