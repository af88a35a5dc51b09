#pragma once

// The program's windows as it starts them, made and wired in this one
// place. The program itself, its benchmarks and its screenshot tool all
// start this way.

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "engine/weight_random.h"
#include "lesson/lesson_keeper.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/main_window.h"
#include "ui/windows/play_menu.h"

namespace ocr::ui {

class WeightsWindow;
class NoiseWindow;
class ExamplesWindow;
class LearningWindow;

// The lesson, then the main window's client area, the two dialogs and the
// window with its menus around the client area, hidden. All live as long as
// this does; the dialogs are only ever shown and hidden. The lesson's own
// windows (weights, learning, noise test, examples) are made on first use,
// as children of the client area, and close with the main window.
class ProgramWindows : public QObject {
  Q_OBJECT
 public:
  // The weights are drawn from the clock unless a seed repeats a run.
  explicit ProgramWindows(std::uint64_t seed = WeightRandom::ClockSeed());
  // The dialogs are the main window's children (so that they open over it)
  // and members here as well: taken from it first, they are destroyed once,
  // as members, whatever order the members are declared in.
  ~ProgramWindows() override;
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  // Where the lesson is kept after each command that changed it (at most
  // once a second) and when the program closes, whichever way; the lesson
  // of the session before is what «Продолжить прошлый урок» takes up. None
  // (as in a test that does not ask for it) keeps nothing.
  void KeepLastLessonIn(std::filesystem::path file);
  // The keeping of the lesson, once asked for.
  const LessonKeeper* Keeper() const { return keeper_.get(); }

  // Each lesson window opened (made on first use) and raised.
  void ShowWeights();
  void ShowNoise();
  void ShowExamples();
  // Ctrl+Return: the field's drawing kept as an example, the field cleared.
  void KeepExample();
  // «Как учится персептрон», on its first tab; Explain(k): on why output k
  // has the net input it has.
  void ShowLearning();
  void Explain(int k);
  // None before its first opening.
  WeightsWindow* Weights() const { return weights_; }
  NoiseWindow* Noise() const { return noise_; }
  ExamplesWindow* Examples() const { return examples_; }
  LearningWindow* Learning() const { return learning_; }

  SharedLesson lesson;
  TForm1 form1;
  TForm2 form2;
  TForm3 form3;
  // Made last and destroyed first: it gives the client area back.
  MainWindow window;
  // «Урок»'s played run; a run played from it shows in the learning window.
  PlayMenu play;
  // «Файл»: the whole lesson kept and taken up.
  QAction* SaveLessonAction;
  QAction* OpenLessonAction;
  QAction* ContinueLessonAction;

 protected:
  // The lesson's windows close with the main window, or with the client
  // area where it is a window of its own.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <class Window>
  bool Show(Window*& window);
  void CloseLessonWindows();

  void KeepLastLesson();
  void LessonChanged();
  void KeepIfDue();
  void ScheduleKeeping();

  std::unique_ptr<LessonKeeper> keeper_;
  QTimer keepTimer_;
  // A failure to keep the lesson is told once, not each second.
  bool keepingFailed_ = false;
  WeightsWindow* weights_ = nullptr;
  NoiseWindow* noise_ = nullptr;
  ExamplesWindow* examples_ = nullptr;
  LearningWindow* learning_ = nullptr;
};

}  // namespace ocr::ui
