// GoogleTest's main for the widget tests: one QApplication for all of them.

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/common/guarded_application.h"
#include "ui/common/start_up.h"
#include "ui/forms/Unit1.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Headless unless told otherwise, also when CTest lists the tests.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ocr::ui::GuardedApplication application(argc, argv);
  // As the program does; GLYPH_QT_TEXTS names another folder for Qt's
  // translations, to run the windows as on a machine without them.
  if (qEnvironmentVariableIsSet("GLYPH_QT_TEXTS")) {
    ocr::ui::SetUpApplication(qEnvironmentVariable("GLYPH_QT_TEXTS"));
  } else {
    ocr::ui::SetUpApplication();
  }
  return RUN_ALL_TESTS();
}
