#pragma once

// A started program in a scratch working directory that holds the installed
// templates, with message boxes recorded instead of shown.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/scratch_files.h"
#include "lesson/state_file.h"
#include "templates/bmp_file.h"
#include "typing.h"
#include "ui/common/message_boxes.h"
#include "ui/common/zoom.h"
#include "ui/program_windows.h"

namespace ocr::ui::testing_support {

// A memo's lines as the user reads them: none while it is empty.
inline QStringList LinesOf(const QPlainTextEdit* memo) {
  if (memo->document()->isEmpty()) return {};
  return memo->toPlainText().split(QChar('\n'));
}

struct RecordingBoxes : MessageBoxes {
  QStringList messages;
  QStringList errors;
  QStringList questions;
  QStringList fileDialogs;  // the titles, in order
  // What the user answers and chooses next; an empty name cancels.
  bool answer = false;
  QString fileName;
  void Message(QWidget*, const QString& text) override { messages << text; }
  void Error(QWidget*, const QString& text) override { errors << text; }
  bool Ask(QWidget*, const QString& text) override {
    questions << text;
    return answer;
  }
  QString SaveFileName(QWidget*, const QString& title, FileKind,
                       const QString& suggested) override {
    fileDialogs << title;
    suggestedNames << suggested;
    return fileName;
  }
  QStringList suggestedNames;  // what each save dialog offered
  QString OpenFileName(QWidget*, const QString& title, FileKind) override {
    fileDialogs << title;
    return fileName;
  }
  // The folder the folder dialog chooses; none cancels it.
  QString folderName;
  QString FolderName(QWidget*, const QString& title) override {
    fileDialogs << title;
    return folderName;
  }
  // The print dialog prints to this PDF file; none cancels it.
  QString printTo;
  int printDialogs = 0;
  bool Print(QWidget*, QPrinter& printer) override {
    ++printDialogs;
    if (printTo.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printTo);
    return true;
  }
};

// The control that holds the keyboard focus: the focused widget, or the
// control it belongs to (a spin box's or a combo box's text field).
inline QWidget* FocusedControl(const std::vector<QWidget*>& controls) {
  for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
    if (std::find(controls.begin(), controls.end(), w) != controls.end()) return w;
  }
  return QApplication::focusWidget();
}

inline const char* NameOf(const QWidget* w) {
  static std::string name;
  name = w == nullptr ? "nothing"
                      : (w->accessibleName().isEmpty() ? w->metaObject()->className()
                                                       : w->accessibleName().toStdString());
  return name.c_str();
}

// Presses Tab on whatever has the focus, from the first control round the
// whole cycle and back to it, then Shift+Tab round the other way. The first
// control has the focus when this is called.
inline void ExpectTabCycle(QWidget* window, const std::vector<QWidget*>& order) {
  ASSERT_EQ(QApplication::activeWindow(), window);
  ASSERT_EQ(FocusedControl(order), order.front()) << NameOf(FocusedControl(order));
  for (std::size_t i = 1; i <= order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(FocusedControl(order), order[i % order.size()])
        << "Tab number " << i << " reached " << NameOf(FocusedControl(order));
  }
  for (std::size_t i = 1; i <= order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(FocusedControl(order), order[(order.size() - i) % order.size()])
        << "Shift+Tab number " << i << " reached " << NameOf(FocusedControl(order));
  }
}

// Chooses an entry of a combo box's list as a user does: opens the list and
// clicks the entry.
inline void ChooseFromList(QComboBox* combo, int position) {
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  const QRect entry = list->visualRect(list->model()->index(position, 0));
  ASSERT_TRUE(entry.isValid()) << "no entry " << position;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
  ASSERT_FALSE(list->isVisible()) << "the list stays open";
}

// Clicks into a name field, selects what it holds and types over it, with
// the keys going where the window system sends them: to the focused widget.
inline void TypeName(QLineEdit* field, const QString& name) {
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), field)
      << "the click gives the field the focus; it is with "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                      : "none")
      << " active "
      << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                       : "none");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  TypeText(QApplication::focusWidget(), name);
  ASSERT_EQ(field->text(), name.left(field->maxLength()));
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDirectory_ = std::filesystem::current_path();
    for (const auto& entry : std::filesystem::directory_iterator(GLYPH_TEMPLATE_DIR)) {
      std::filesystem::copy_file(entry.path(), dir_.Path() / entry.path().filename());
    }
    std::filesystem::current_path(dir_.Path());
    SetBoxes(&boxes);
    // The settings go to this test's folder, never to the user's.
    previousConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(File("config")));
  }

  void TearDown() override {
    program_.reset();
    // The scale is the process's: the next test starts at 100 %.
    Zoom::Instance().Apply(100);
    qputenv("XDG_CONFIG_HOME", previousConfig_);
    SetBoxes(nullptr);
    std::filesystem::current_path(previousDirectory_);
  }

  // Program start: the main window first, then the two dialogs, hidden.
  void Start(std::uint64_t seed = 1) {
    program_ = std::make_unique<ProgramWindows>(seed);
    lesson = &program_->lesson;
    form1 = &program_->form1;
    windows = program_.get();
    form2 = &program_->form2;
    form3 = &program_->form3;
    mainWindow = &program_->window;
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow));
    ActivateMain();
    Settle();
  }

  // Back in the main window, as a user clicks into it after a dialog.
  void ActivateMain() {
    mainWindow->activateWindow();
    QDeadlineTimer deadline(5000);
    while (QApplication::activeWindow() != mainWindow && !deadline.hasExpired()) QTest::qWait(5);
    ASSERT_EQ(QApplication::activeWindow(), mainWindow);
  }

  // Ctrl+Shift+key (or other modifiers) to whatever has the focus in the
  // main window.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier) {
    ActivateMain();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : form1, static_cast<Qt::Key>(key), modifiers);
    Settle();
  }

  // Lets the repaints that commands asked for happen.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::filesystem::path& Dir() const { return dir_.Path(); }

  static void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // Opens a dialog with its button in the main window; `whileOpen` runs inside
  // the dialog's modal loop, and the dialog is closed if it is still open.
  void WithDialog(QWidget* openButton, QDialog* dialog, const std::function<void()>& whileOpen) {
    bool ran = false;
    QTimer::singleShot(0, dialog, [&] {
      // A shown dialog becomes the active window, as a window manager makes it.
      dialog->activateWindow();
      QDeadlineTimer deadline(5000);
      while (QApplication::activeWindow() != dialog && !deadline.hasExpired()) QTest::qWait(5);
      EXPECT_EQ(QApplication::activeWindow(), dialog);
      whileOpen();
      ran = true;
      if (dialog->isVisible()) dialog->close();
    });
    Click(openButton);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dialog->isVisible());
  }

  // The field position inside raster pixel (x, y). (QTest reads a point of
  // 0, 0 as the widget's centre, so no position here is 0, 0.)
  static QPoint FieldPoint(int x, int y) {
    return QPoint(static_cast<int>(std::ceil(x * 6.1)) + 1,
                  static_cast<int>(std::ceil(y * 6.3)) + 1);
  }

  // Draws every ink pixel of `picture` into a field with the pen at
  // thickness 1, one mouse move per pixel.
  static void DrawRaster(PictureView* field, const GlyphRaster& picture) {
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, FieldPoint(0, 0));
    for (int y = 0; y < kRasterSize; ++y) {
      for (int x = 0; x < kRasterSize; ++x) {
        if (picture.Pixel(x, y) != kWhite) QTest::mouseMove(field, FieldPoint(x, y));
      }
    }
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, FieldPoint(0, 0));
  }

  // Another network, as a user takes one up: the lesson's own, changed,
  // kept in a file and opened with «Открыть сеть…» (Ctrl+Shift+O). A tenth
  // output is named «Десятый».
  void ChangeNetwork(const std::function<void(Perceptron&)>& change) {
    LessonState state = lesson->Model().State();
    change(state.afterTraining);
    state.names.resize(static_cast<std::size_t>(state.afterTraining.OutputCount), "Десятый");
    const std::string file = File("planted-network.json");
    WriteStateFile(state, file);
    boxes.fileName = QString::fromStdString(file);
    Press(Qt::Key_O);
    boxes.fileName.clear();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
    ASSERT_EQ(lesson->Model().Network(), state.afterTraining);
  }

  RecordingBoxes boxes;
  SharedLesson* lesson = nullptr;
  // The program's window, its menus around the main window's client area.
  ocr::ui::MainWindow* mainWindow = nullptr;
  TForm1* form1 = nullptr;
  // The lesson's windows, once a test has opened them as a user does.
  ProgramWindows* windows = nullptr;
  TForm2* form2 = nullptr;
  TForm3* form3 = nullptr;

 private:
  std::unique_ptr<ProgramWindows> program_;
  ocr::testing_support::TempDir dir_;
  std::filesystem::path previousDirectory_;
  QByteArray previousConfig_;
};

}  // namespace ocr::ui::testing_support
