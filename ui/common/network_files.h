#pragma once

// Keeping the lesson's network in a file and taking it up again: the same
// JSON state as the companion's --dump-state and --load-state. The main
// window and the weights window both offer these.

#include <QAction>
#include <QWidget>

#include "ui/common/shared_lesson.h"

namespace ocr::ui {

// Asks for a file name (".json" added when there is no suffix), asks before
// anything under that name is replaced, and writes the state atomically.
void SaveNetwork(QWidget* window, SharedLesson& lesson);
// Asks for a file and takes up the state in it; a file that is no kept
// lesson is reported with its path and the reason, and changes nothing.
void OpenNetwork(QWidget* window, SharedLesson& lesson);

// «Сохранить сеть…» (Ctrl+Shift+S) and «Открыть сеть…» (Ctrl+Shift+O) as
// actions of the window, their shortcuts working wherever its focus is.
struct NetworkActions {
  QAction* save;
  QAction* open;
};
NetworkActions AddNetworkActions(QWidget* window, SharedLesson& lesson);

}  // namespace ocr::ui
