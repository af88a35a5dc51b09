#pragma once

// The program's three windows as it starts them. The program itself, its
// benchmarks and its screenshot tool all start this way.

#include "engine/weight_random.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

namespace ocr::ui {

// The main window first, then the two dialogs, hidden. All three live as
// long as this does; the dialogs are only ever shown and hidden.
struct ProgramWindows {
  explicit ProgramWindows(WeightRandom random = WeightRandom::FromClock())
      : form1(random), form2(form1, &form1), form3(form1, &form1) {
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

  TForm1 form1;
  TForm2 form2;
  TForm3 form3;
};

}  // namespace ocr::ui
