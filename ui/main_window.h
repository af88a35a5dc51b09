#pragma once

// The program's window: a menu bar over the main window's client area,
// which stays as it is (797 × 597 pixels, every control in place) and
// scrolls where the screen is too small for it. The menus hold every command
// of the context menus with the same shortcuts, and the manual, the About
// box and the scale for a projector.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <array>

#include "ui/common/scale_setting.h"
#include "ui/forms/Unit1.h"
#include "ui/windows/help_window.h"

namespace ocr::ui {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The client is owned elsewhere: the window gives it back when destroyed.
  explicit MainWindow(TForm1& client);
  ~MainWindow() override;

  TForm1& Client() const { return client_; }
  // The manual (F1), made on first use.
  void ShowManual();
  void ShowAbout();
  // Every window drawn at the scale at once, and the scale kept for the
  // next start.
  void ChooseScale(int percent);

  QMenu* FileMenu;
  QMenu* ExportMenu;  // the pixel grids, also from their context menus
  QMenu* ViewMenu;
  QMenu* ScaleMenu;
  QMenu* LessonMenu;
  QMenu* PreparationMenu;
  QMenu* HelpMenu;
  QAction* ExitAction;
  QAction* ManualAction;
  QAction* AboutAction;
  QAction* ZoomInAction;
  QAction* ZoomOutAction;
  QAction* ZoomResetAction;
  std::array<QAction*, kScales.size()> ScaleActions{};
  QScrollArea* ClientView;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildScaleMenu();
  void ShowScale(int percent);
  // The whole client area and menus where the screen has room for them,
  // else as much as it has.
  void FitToScreen();

  TForm1& client_;
  HelpWindow* manual_ = nullptr;
};

}  // namespace ocr::ui
