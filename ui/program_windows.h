#pragma once

// The program's three windows as it starts them. The program itself, its
// benchmarks and its screenshot tool all start this way.

#include "engine/weight_random.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/main_window.h"

namespace ocr::ui {

// The lesson, then the main window's client area, the two dialogs and the
// window with its menus around the client area, hidden. All live as long as
// this does; the dialogs are only ever shown and hidden.
struct ProgramWindows {
  // The weights are drawn from the clock unless a seed repeats a run.
  explicit ProgramWindows(std::uint64_t seed = WeightRandom::ClockSeed())
      : lesson(seed), form1(lesson), form2(lesson, &form1), form3(lesson, &form1), window(form1) {
    form1.SetDialogs(&form2, &form3);
  }
  // The dialogs are the main window's children (so that they open over it)
  // and members here as well: taken from it first, they are destroyed once,
  // as members, whatever order the members are declared in.
  ~ProgramWindows() {
    form2.setParent(nullptr);
    form3.setParent(nullptr);
  }
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  SharedLesson lesson;
  TForm1 form1;
  TForm2 form2;
  TForm3 form3;
  // Made last and destroyed first: it gives the client area back.
  MainWindow window;
};

}  // namespace ocr::ui
