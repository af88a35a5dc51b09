#include "ui/program_windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>

#include "ui/common/message_boxes.h"
#include "ui/common/network_files.h"
#include "ui/windows/examples_window.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/noise_window.h"
#include "ui/windows/weights_window.h"

namespace ocr::ui {

ProgramWindows::ProgramWindows(std::uint64_t seed)
    : lesson(seed),
      form1(lesson),
      form2(lesson, &form1),
      form3(lesson, &form1),
      window(form1),
      play(lesson, &window, window.LessonMenu) {
  form1.SetDialogs(&form2, &form3);
  ConnectCommand(&form1, form1.ShowWeightsAction, &QAction::triggered, [this] { ShowWeights(); });
  ConnectCommand(&form1, form1.ShowNoiseAction, &QAction::triggered, [this] { ShowNoise(); });
  ConnectCommand(&form1, form1.ShowLearningAction, &QAction::triggered, [this] { ShowLearning(); });
  ConnectCommand(&form1, form1.ShowExamplesAction, &QAction::triggered, [this] { ShowExamples(); });
  ConnectCommand(&form1, form1.KeepExampleAction, &QAction::triggered, [this] { KeepExample(); });
  // The class watches the step and the main window together; the keys
  // stay with the main window.
  connect(&play, &PlayMenu::Played, this, [this] {
    ShowLearning();
    learning_->Tabs->setCurrentWidget(learning_->Stepping);
    window.activateWindow();
  });
  const LessonActions lessonFiles = AddLessonActions(&window, lesson, [this] {
    return keeper_ ? keeper_->LastLesson() : std::filesystem::path();
  });
  QAction* networks = form1.SaveNetworkAction;
  window.FileMenu->insertActions(networks,
                                 {lessonFiles.save, lessonFiles.open, lessonFiles.continueLast});
  window.FileMenu->insertSeparator(networks);
  SaveLessonAction = lessonFiles.save;
  OpenLessonAction = lessonFiles.open;
  ContinueLessonAction = lessonFiles.continueLast;
  // A session that ends the application without closing the window (the
  // desktop logging out) keeps the lesson too.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &ProgramWindows::KeepLastLesson);
  form1.installEventFilter(this);
  window.installEventFilter(this);
}

void ProgramWindows::KeepLastLessonIn(std::filesystem::path file) {
  keeper_ = std::make_unique<LessonKeeper>(lesson.Model(), std::move(file));
  keepTimer_.setSingleShot(true);
  connect(&keepTimer_, &QTimer::timeout, this, &ProgramWindows::KeepIfDue);
  connect(&lesson, &SharedLesson::Changed, this, &ProgramWindows::LessonChanged);
}

// The write waits for the timer, so that it happens between commands,
// never inside one: at the next turn of the event loop, or a second after
// the last write.
void ProgramWindows::LessonChanged() {
  keeper_->Changed(LessonKeeper::Clock::now());
  if (!keepTimer_.isActive() && !keepingFailed_) ScheduleKeeping();
}

void ProgramWindows::ScheduleKeeping() {
  const auto due = keeper_->Due();
  if (!due) return;
  const auto wait = *due - LessonKeeper::Clock::now();
  keepTimer_.start(
      std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(wait)));
}

void ProgramWindows::KeepIfDue() {
  RunCommand(&window, [&] {
    try {
      keeper_->KeepIfDue(LessonKeeper::Clock::now());
    } catch (...) {
      keepingFailed_ = true;
      throw;
    }
  });
  if (!keepingFailed_) ScheduleKeeping();
}

// At every close: what changed since the lesson was last kept. A lesson in
// which nothing was taught leaves the last one kept as it was.
void ProgramWindows::KeepLastLesson() {
  if (!keeper_) return;
  keepTimer_.stop();
  RunCommand(&window, [&] { keeper_->KeepNow(); });
}

ProgramWindows::~ProgramWindows() {
  form1.removeEventFilter(this);
  window.removeEventFilter(this);
  form2.setParent(nullptr);
  form3.setParent(nullptr);
}

bool ProgramWindows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && (watched == &form1 || watched == &window)) {
    CloseLessonWindows();
    KeepLastLesson();
  }
  return QObject::eventFilter(watched, event);
}

void ProgramWindows::CloseLessonWindows() {
  for (LessonWindow* lessonWindow : form1.findChildren<LessonWindow*>(Qt::FindDirectChildrenOnly)) {
    lessonWindow->close();
  }
}

// A lesson window of the client area's own, made on first use (handed the
// lesson and the manual), then shown and raised; true when it was made now.
template <class Window>
bool ProgramWindows::Show(Window*& made) {
  const bool first = made == nullptr;
  if (first) {
    made = new Window(lesson, &form1);
    made->SetManual([this] { window.ShowManual(); });
  }
  made->show();
  made->raise();
  made->activateWindow();
  return first;
}

void ProgramWindows::ShowWeights() {
  if (Show(weights_)) {
    connect(weights_, &WeightsWindow::ExplainRequested, this, &ProgramWindows::Explain);
  }
}

void ProgramWindows::ShowLearning() { Show(learning_); }

void ProgramWindows::Explain(int k) {
  ShowLearning();
  learning_->Explain(k);
}

void ProgramWindows::ShowNoise() { Show(noise_); }

// The examples window takes the input field's drawing as an example, tries
// a wrong test example there, as if drawn, and steps through a run in the
// learning window.
// The examples window shows what was kept (its count by the character);
// the drawing goes on in the main window, whose field is cleared.
void ProgramWindows::KeepExample() {
  if (examples_ == nullptr) ShowExamples();
  if (examples_ == nullptr || !examples_->KeepFieldDrawing()) return;
  form1.EraseInput();
  window.activateWindow();
}

void ProgramWindows::ShowExamples() {
  if (!Show(examples_)) return;
  examples_->SetFieldPicture([this] { return form1.Image2->Picture(); });
  connect(examples_, &ExamplesWindow::OpenInField, this,
          [this](const GlyphRaster& picture) { form1.ShowDrawing(picture); });
  connect(examples_, &ExamplesWindow::StepThrough, this, [this] {
    ShowLearning();
    learning_->Tabs->setCurrentWidget(learning_->Stepping);
  });
}

}  // namespace ocr::ui
