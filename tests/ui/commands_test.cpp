// No command ends the program: whatever a command throws is shown as a box
// with the reason, and every command of every window, given files and
// choices the lesson refuses, leaves the program alive.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <new>
#include <set>
#include <stdexcept>

#include "ui/common/message_boxes.h"
#include "ui/windows/examples_window.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/noise_window.h"
#include "ui/windows/weights_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using testing_support::ProgramTest;

// The box a fault of the program's own is told in: any such box in these
// tests is a command that failed for a reason the program did not foresee.
bool IsProgramFault(const QString& text) {
  return text.startsWith(QStringLiteral("Команда не выполнена из-за"));
}

class EveryCommand : public ProgramTest {
 protected:
  // Closes whatever modal window a command opened (a template dialog), as
  // the user closes it, until the command is over.
  void CloseModalsWhile(const std::function<void()>& command) {
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    closer.start();
    command();
    Settle();
  }
};

// What escapes a command's own handler, from wherever it runs, is shown as
// an error box naming the reason, and the program goes on.
struct Escape {
  const char* name;
  void (*raise)();
  const char* told;
};

class Escapes : public EveryCommand, public testing::WithParamInterface<Escape> {};

TEST_P(Escapes, AreShownAsABoxAndTheProgramGoesOn) {
  Start();
  const auto raise = GetParam().raise;
  // From a timer: no command's own boundary is around it.
  QTimer::singleShot(0, form1, [raise] { raise(); });
  QDeadlineTimer deadline(5000);
  while (boxes.errors.isEmpty() && !deadline.hasExpired()) QTest::qWait(5);
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_TRUE(boxes.errors[0].startsWith(QString::fromUtf8(GetParam().told)))
      << boxes.errors[0].toStdString();
  // From a command's own handler.
  RunCommand(form1, [raise] { raise(); });
  ASSERT_EQ(boxes.errors.size(), 2);
  EXPECT_EQ(boxes.errors[1], boxes.errors[0]);
  Click(form1->Button11);
  EXPECT_EQ(lesson->Model().Runs().size(), 1u) << "the program goes on";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Escapes,
    testing::Values(Escape{"Refusal", [] { throw LessonRefusal("Эталона 11 в уроке нет."); },
                           "Эталона 11 в уроке нет."},
                    Escape{
                        "LogicError", [] { throw std::logic_error("OutputCount outside 0..10"); },
                        "Команда не выполнена из-за ошибки в программе: OutputCount outside 0..10"},
                    Escape{"OutOfMemory", [] { throw std::bad_alloc(); },
                           "Команда не выполнена: не хватило памяти."},
                    Escape{"NoException", [] { throw 42; },
                           "Команда не выполнена из-за неизвестной ошибки в программе."}),
    [](const auto& escape) { return escape.param.name; });

// Every entry of every menu and every button of every window, with every
// file dialog choosing a file that is no drawing, network or lesson, every
// question answered «Да» and a folder that does not exist: each is refused
// with its reason or done, and none ends the program or fails unforeseen.
TEST_F(EveryCommand, EveryCommandGivenWhatTheLessonRefusesLeavesTheProgramAlive) {
  Start();
  std::ofstream(File("чужой.json")) << R"({"format":"glyph-perceptron-state","names":[1]})";
  boxes.fileName = QString::fromStdString(File("чужой.json"));
  boxes.folderName = QString::fromStdString(File("нет такой папки"));
  boxes.answer = true;
  // The lesson's windows, opened as the «Вид» menu opens them.
  windows->ShowWeights();
  windows->ShowNoise();
  windows->ShowLearning();
  windows->ShowExamples();
  ActivateMain();

  std::vector<QAction*> actions;
  std::set<QAction*> seen;
  const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !seen.insert(action).second) continue;
      if (action->menu() != nullptr) {
        walk(action->menu());
      } else {
        actions.push_back(action);
      }
    }
  };
  std::vector<QWidget*> windowsWithMenus = {mainWindow, windows->Weights(), windows->Noise(),
                                            windows->Learning(), windows->Examples()};
  for (QWidget* window : windowsWithMenus) {
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
      for (QAction* top : bar->actions()) {
        if (top->menu() != nullptr) walk(top->menu());
      }
    }
  }
  // Leaving the program and closing a window end what is tested here.
  std::vector<QAction*> leaving = {mainWindow->ExitAction};
  for (QWidget* window : windowsWithMenus) {
    if (auto* lessonWindow = qobject_cast<LessonWindow*>(window)) {
      leaving.push_back(lessonWindow->CloseAction);
    }
  }
  ASSERT_GT(actions.size(), 40u);

  int ran = 0;
  for (QAction* action : actions) {
    if (std::find(leaving.begin(), leaving.end(), action) != leaving.end()) continue;
    if (!action->isEnabled()) continue;
    const QString text = action->text();
    CloseModalsWhile([&] { action->trigger(); });
    ++ran;
    for (const QString& error : boxes.errors) {
      EXPECT_FALSE(IsProgramFault(error)) << text.toStdString() << ": " << error.toStdString();
    }
    boxes.errors.clear();
    ASSERT_TRUE(mainWindow->isVisible()) << text.toStdString();
    lesson->Playing().Stop();
  }
  // The main window's buttons, clicked.
  for (QPushButton* button : form1->findChildren<QPushButton*>()) {
    if (button == form1->Button14 || !button->isVisible() || !button->isEnabled()) continue;
    CloseModalsWhile([&] { Click(button); });
    ++ran;
    for (const QString& error : boxes.errors) {
      EXPECT_FALSE(IsProgramFault(error))
          << button->text().toStdString() << ": " << error.toStdString();
    }
    boxes.errors.clear();
    ASSERT_TRUE(mainWindow->isVisible()) << button->text().toStdString();
  }
  EXPECT_GT(ran, 50);
}

}  // namespace
}  // namespace ocr::ui
