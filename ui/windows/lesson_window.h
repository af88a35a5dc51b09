#pragma once

// The frame of the windows that show the lesson beside the main window (the
// weights, the noise test, the learning): their title, the program's font
// and silver palette, Close and Escape, and reading the lesson only while
// they show, once after a command. The program's windows (program_windows.h)
// make and wire them; they close with the main window, and none of them
// keeps the program running.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>

#include "lesson/lesson.h"
#include "ui/common/shared_lesson.h"

namespace ocr::ui {

class LessonWindow : public QWidget {
  Q_OBJECT
 public:
  // Its menus: «Файл» (what the window can keep or take up, «Экспорт» of
  // its pictures, then «Закрыть», Escape) and «Справка» (the program's
  // manual, F1).
  QMenuBar* Menus;
  QMenu* FileMenu;
  QMenu* ExportMenu;
  QMenu* HelpMenu;
  QAction* CloseAction;
  QAction* ManualAction;

  // What «Руководство» (F1) opens: the program's manual.
  void SetManual(std::function<void()> show) { showManual_ = std::move(show); }

  // Shows the lesson's current state now (the window does this by itself
  // after every command, at the next turn of the event loop, while shown).
  virtual void Refresh() = 0;

  // What the window shows under its menus, laid out by the window itself.
  // It fills the window and scrolls where the window is smaller than it
  // (on a small screen, or at a large scale).
  QWidget* Body() const { return body_; }

 protected:
  LessonWindow(SharedLesson& lesson, const QString& title, QWidget* parent);

  // Every change as it comes, shown or not: for what must not outlive it.
  virtual void Changed(LessonChange change);
  void showEvent(QShowEvent* event) override;

  SharedLesson& lesson_;

 private:
  QWidget* body_;
  bool refreshPending_ = false;
  std::function<void()> showManual_;
};

}  // namespace ocr::ui
