/*
 * Carries out the file commands for the lesson and offers them on a window as actions. A triggered
 * action asks for a file name, or takes the path the program supplies for the last lesson, and
 * then moves data between that file and the lesson's model. Network commands deal in the model's
 * state, lesson commands in what it hands out as kept. An empty name ends a command before any
 * file is touched.
 */
#include "ui/common/network_files.h"

#include <QFile>

#include "lesson/state_file.h"
#include "templates/file_io.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {
void SaveNetwork(QWidget* window, SharedLesson& lesson) {
  const QString fileName =
      FileToReplace(window, QStringLiteral("Сохранить сеть"), FileKind::Network,
                    QStringLiteral(".json"), QStringLiteral("сеть"));
  // The state is fetched only after the dialog has closed, so the file gets the network as it is
  // then.
  if (!fileName.isEmpty()) WriteStateFile(lesson.Model().State(), PathOf(fileName));
}

void OpenNetwork(QWidget* window, SharedLesson& lesson) {
  const QString fileName =
      Boxes().OpenFileName(window, QStringLiteral("Открыть сеть"), FileKind::Network);
  if (fileName.isEmpty()) return;
  // Read and checked whole before anything of the lesson changes.
  lesson.Model().Load(ReadStateFile(PathOf(fileName)));
}

NetworkActions AddNetworkActions(QWidget* window, SharedLesson& lesson) {
  const auto make = [window](const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, window);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action added to some widget; being the window's child is not
    // enough.
    window->addAction(action);
    return action;
  };
  const NetworkActions actions{
      make(QStringLiteral("Сохранить сеть…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
      make(QStringLiteral("Открыть сеть…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O))};
  // Both handlers hold the lesson by reference, so it must outlive the window's actions.
  ConnectCommand(window, actions.save, &QAction::triggered,
                 [window, &lesson] { SaveNetwork(window, lesson); });
  ConnectCommand(window, actions.open, &QAction::triggered,
                 [window, &lesson] { OpenNetwork(window, lesson); });
  return actions;
}

void SaveLesson(QWidget* window, SharedLesson& lesson) {
  const QString fileName = FileToReplace(window, QStringLiteral("Сохранить урок"), FileKind::Lesson,
                                         QStringLiteral(".json"), QStringLiteral("урок"));
  if (!fileName.isEmpty()) WriteLessonFile(lesson.Model().Kept(), PathOf(fileName));
}

void OpenLesson(QWidget* window, SharedLesson& lesson) {
  const QString fileName =
      Boxes().OpenFileName(window, QStringLiteral("Открыть урок"), FileKind::Lesson);
  if (fileName.isEmpty()) return;
  // Reading ends before TakeUp begins, so an exception from the file leaves the lesson as it was.
  lesson.Model().TakeUp(ReadLessonFile(PathOf(fileName)));
}

void ContinueLastLesson(QWidget* window, SharedLesson& lesson, const std::filesystem::path& file) {
  std::error_code error;
  // With an error code exists does not throw; a path that cannot be examined counts as absent and
  // gets the same message.
  if (!std::filesystem::exists(file, error)) {
    Boxes().Message(window,
                    QStringLiteral("Прошлого урока нет: до этого запуска программа урока не "
                                   "вела.\n\n%1")
                        .arg(QString::fromStdString(file.string())));
    return;
  }
  lesson.Model().TakeUp(ReadLessonFile(file.string()));
}

LessonActions AddLessonActions(QWidget* window, SharedLesson& lesson,
                               std::function<std::filesystem::path()> lastLesson) {
  // The window owns these actions but they are not added to it, so the caller must place them in a
  // menu.
  const LessonActions actions{new QAction(QStringLiteral("Сохранить урок…"), window),
                              new QAction(QStringLiteral("Открыть урок…"), window),
                              new QAction(QStringLiteral("Продолжить прошлый урок"), window)};
  ConnectCommand(window, actions.save, &QAction::triggered,
                 [window, &lesson] { SaveLesson(window, lesson); });
  ConnectCommand(window, actions.open, &QAction::triggered,
                 [window, &lesson] { OpenLesson(window, lesson); });
  ConnectCommand(window, actions.continueLast, &QAction::triggered,
                 [window, &lesson, lastLesson = std::move(lastLesson)] {
                   // The path is asked for at each trigger, not when the action is made.
                   ContinueLastLesson(window, lesson, lastLesson());
                 });
  return actions;
}

}  // namespace ocr::ui
