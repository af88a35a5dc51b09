// The menu bar over the main window's client area: every command found from
// it, the manual, the About box and the scale for a projector.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "ui/common/scale_setting.h"
#include "ui/main_window.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/noise_window.h"
#include "ui/windows/weights_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using testing_support::ProgramTest;

class MenuBar : public ProgramTest {
 protected:
  // Opens a menu of the bar with a click on its title, as a user does.
  QMenu* OpenMenu(QMenu* menu) {
    ActivateMain();
    QMenuBar* bar = mainWindow->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(menu->menuAction()).center());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    return menu;
  }

  // Clicks an entry of a menu that is open.
  static void ClickEntry(QMenu* menu, QAction* entry) {
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    Settle();
  }

  QList<QAction*> BarActions() const {
    QList<QAction*> all;
    for (QMenu* menu : {mainWindow->FileMenu, mainWindow->ViewMenu, mainWindow->ScaleMenu,
                        mainWindow->HelpMenu}) {
      all += menu->actions();
    }
    return all;
  }
};

// The client area is the window it always was, under the menus.
TEST_F(MenuBar, StandsAboveTheUnchangedClientArea) {
  Start();
  const QRect bar = mainWindow->menuBar()->geometry();
  EXPECT_EQ(bar.top(), 0);
  EXPECT_GT(bar.height(), 0);
  EXPECT_EQ(QRect(form1->mapTo(mainWindow, QPoint()), form1->size()),
            QRect(0, bar.bottom() + 1, 797, 597));
  EXPECT_EQ(mainWindow->size(), QSize(797, 597 + bar.height()));
  EXPECT_EQ(mainWindow->windowTitle(), form1->windowTitle());
  QStringList titles;
  for (QAction* menu : mainWindow->menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"&Файл", "&Вид", "&Урок", "&Справка"}));
}

// Whatever the grids' context menu offers, the bar offers too, with the
// same shortcut.
TEST_F(MenuBar, HoldsEveryCommandOfTheContextMenus) {
  Start();
  const auto bar = BarActions();
  for (QAction* entry : form1->GridMenu->actions()) {
    if (entry->isSeparator()) continue;
    EXPECT_TRUE(bar.contains(entry)) << entry->text().toStdString();
  }
}

// Chosen from the bar, a command does what its shortcut does.
TEST_F(MenuBar, ItsEntriesRunTheirCommands) {
  Start();
  ClickEntry(OpenMenu(mainWindow->ViewMenu), form1->ShowWeightsAction);
  ASSERT_NE(windows->Weights(), nullptr);
  EXPECT_TRUE(windows->Weights()->isVisible());
  ClickEntry(OpenMenu(mainWindow->FileMenu), form1->OpenNetworkAction);
  EXPECT_EQ(boxes.fileDialogs, QStringList{QStringLiteral("Открыть сеть")});
  ClickEntry(OpenMenu(mainWindow->FileMenu), mainWindow->ExitAction);
  EXPECT_FALSE(mainWindow->isVisible());
  EXPECT_FALSE(windows->Weights()->isVisible()) << "the lesson's windows close with the program's";
}

// «Урок → Подготовка рисунка» sets how drawings are prepared: the lesson
// starts afresh under it, recognition reads the drawing so prepared, and a
// network opened with another preparation checks that one.
TEST_F(MenuBar, TheLessonMenuChoosesHowADrawingIsPrepared) {
  Start();
  const Perceptron before = lesson->Model().Network();
  QStringList entries;
  for (QAction* entry : mainWindow->PreparationMenu->actions()) entries << entry->text();
  EXPECT_EQ(entries, (QStringList{QStringLiteral("Как задано"), QStringLiteral("Как нарисовано"),
                                  QStringLiteral("Рамка по центру"),
                                  QStringLiteral("Центр масс по центру")}));
  EXPECT_TRUE(form1->PreparationActions[0]->isChecked());

  // Into the submenu by keys, as a user goes; its third entry clicked.
  QMenu* menu = OpenMenu(mainWindow->LessonMenu);
  for (int i = 0; i < 5 && menu->activeAction() != mainWindow->PreparationMenu->menuAction(); ++i) {
    QTest::keyClick(menu, Qt::Key_Down);
  }
  QTest::keyClick(menu, Qt::Key_Right);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow->PreparationMenu));
  ClickEntry(mainWindow->PreparationMenu, form1->PreparationActions[2]);
  EXPECT_EQ(lesson->Model().InputPreparation(), Preparation::Frame);
  EXPECT_TRUE(form1->PreparationActions[2]->isChecked());
  EXPECT_FALSE(form1->PreparationActions[0]->isChecked());
  EXPECT_NE(lesson->Model().Network(), before) << "weights drawn afresh";

  // A drawing in the corner is read with its frame in the middle, and the
  // vector memo shows it there.
  GlyphRaster corner(kRasterSize, kRasterSize);
  for (int y = 0; y < 4; ++y) corner.SetPixel(0, y, kBlack);
  DrawRaster(form1->Image2, corner);
  QTest::mouseClick(form1->Button3, Qt::LeftButton);
  ASSERT_TRUE(lesson->Model().LastRecognition());
  InputVector x = SampleRaster(form1->Image2->Picture());
  PrepareVector(x, Preparation::Frame);
  EXPECT_EQ(lesson->Model().LastRecognition()->DrawnVector, x);
  EXPECT_NE(x, SampleRaster(form1->Image2->Picture())) << "the drawing was moved";
  QStringList shown = form1->Memo3->toPlainText().split(QChar('\n'));
  QStringList prepared;
  for (const auto& line : VectorText(x, 1, kRasterSize)) prepared << QString::fromStdString(line);
  EXPECT_EQ(shown, prepared);

  ChangeNetwork([](Perceptron& p) { p.Input = Preparation::Mass; });
  EXPECT_TRUE(form1->PreparationActions[3]->isChecked());
  EXPECT_FALSE(form1->PreparationActions[2]->isChecked());
}

// The save dialogs offer a name: the network's, and a drawing's after what
// it was recognised as.
TEST_F(MenuBar, SaveDialogsOfferAName) {
  Start();
  ClickEntry(OpenMenu(mainWindow->FileMenu), form1->SaveNetworkAction);
  ClickEntry(OpenMenu(mainWindow->FileMenu), form1->SaveDrawingAction);
  Click(form1->Button11);
  DrawRaster(form1->Image2, lesson->Model().TemplatePicture(4));
  Click(form1->Button3);
  ASSERT_TRUE(lesson->Model().LastRecognition() && lesson->Model().LastRecognition()->winner);
  ClickEntry(OpenMenu(mainWindow->FileMenu), form1->SaveDrawingAction);
  const QString recognised = QString::fromStdString(
      lesson->Model().TemplateName(*lesson->Model().LastRecognition()->winner));
  EXPECT_EQ(boxes.suggestedNames,
            (QStringList{QStringLiteral("сеть.json"), QStringLiteral("рисунок.bmp"),
                         recognised + QStringLiteral(".bmp")}));
}

// F1 opens the manual, whose table names every command of the menus with
// its menu and its shortcut as the menus have them.
TEST_F(MenuBar, F1OpensAManualThatNamesEveryCommandAndItsKeys) {
  Start();
  Press(Qt::Key_F1, Qt::NoModifier);
  HelpWindow* manual = mainWindow->findChild<HelpWindow*>();
  ASSERT_NE(manual, nullptr);
  EXPECT_TRUE(manual->isVisible());
  const QString html = ManualHtml();
  const QString preparation = QStringLiteral("Урок&nbsp;→ ") + mainWindow->PreparationMenu->title();
  const QString scale = QStringLiteral("Вид&nbsp;→ ") + mainWindow->ScaleMenu->title();
  for (QMenu* menu : {mainWindow->FileMenu, mainWindow->ViewMenu, mainWindow->ScaleMenu,
                      mainWindow->LessonMenu, mainWindow->PreparationMenu, mainWindow->HelpMenu}) {
    const QString title = menu == mainWindow->PreparationMenu ? preparation
                          : menu == mainWindow->ScaleMenu     ? scale
                                                              : menu->title().remove(QChar('&'));
    for (QAction* entry : menu->actions()) {
      if (entry->isSeparator() || entry->menu() != nullptr) continue;
      // The scales themselves share one row.
      if (menu == mainWindow->ScaleMenu && entry->isCheckable()) continue;
      const QString row =
          QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
              .arg(entry->text(), title, entry->shortcut().toString(QKeySequence::NativeText));
      EXPECT_TRUE(html.contains(row)) << row.toStdString();
    }
  }
  QStringList scales;
  for (QAction* entry : mainWindow->ScaleActions) scales << entry->text();
  EXPECT_TRUE(html.contains("<tr><td>" + scales.join(", ") + "</td><td>" + scale + "</td>"));
  EXPECT_TRUE(manual->Text->toPlainText().contains(QStringLiteral("Меню и клавиши")));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : manual,
                  Qt::Key_Escape);
  EXPECT_FALSE(manual->isVisible());
}

// Every control the manual names in quotes is one the program shows under
// that name: a button, a label, a group, a menu, a command or a tab.
TEST_F(MenuBar, TheManualNamesControlsAsTheProgramShowsThem) {
  Start();
  for (int key : {Qt::Key_G, Qt::Key_N, Qt::Key_L, Qt::Key_E}) Press(key, Qt::ControlModifier);
  QSet<QString> shown;
  const auto add = [&shown](QString text) {
    text.remove(QChar('&'));
    if (text.endsWith(QChar(':'))) text.chop(1);
    shown.insert(text.trimmed());
  };
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text());
    if (auto* menu = qobject_cast<QMenu*>(widget)) add(menu->title());
    if (auto* box = qobject_cast<QGroupBox*>(widget)) add(box->title());
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    }
    for (QAction* action : widget->actions()) add(action->text());
  }
  const QRegularExpression quoted(QStringLiteral("«([^»]+)»"));
  int named = 0;
  for (const auto& match : quoted.globalMatch(ManualHtml())) {
    ++named;
    EXPECT_TRUE(shown.contains(match.captured(1))) << match.captured(1).toStdString();
  }
  EXPECT_GT(named, 10);
}

// The lesson's windows have the menus that fit them: «Файл» with what they
// keep and «Закрыть», «Справка» with the manual on F1 there too.
TEST_F(MenuBar, TheLessonsWindowsHaveMenusThatFitThem) {
  Start();
  const std::pair<int, std::function<LessonWindow*()>> opened[] = {
      {Qt::Key_G, [this] { return static_cast<LessonWindow*>(windows->Weights()); }},
      {Qt::Key_N, [this] { return static_cast<LessonWindow*>(windows->Noise()); }},
      {Qt::Key_L, [this] { return static_cast<LessonWindow*>(windows->Learning()); }}};
  for (const auto& [key, made] : opened) {
    Press(key, Qt::ControlModifier);
    LessonWindow* window = made();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(window->Menus->isVisible()) << window->windowTitle().toStdString();
    EXPECT_EQ(window->Menus->geometry().top(), 0);
    QStringList entries;
    for (QAction* entry : window->FileMenu->actions()) {
      if (!entry->isSeparator()) entries << entry->text();
    }
    if (window == windows->Weights()) {
      EXPECT_EQ(entries, (QStringList{"Сохранить сеть…", "Открыть сеть…", "Экспорт", "Закрыть"}));
    } else {
      EXPECT_EQ(entries, (QStringList{"Экспорт", "Закрыть"}));
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_F1);
    ASSERT_NE(mainWindow->findChild<HelpWindow*>(), nullptr);
    EXPECT_TRUE(mainWindow->findChild<HelpWindow*>()->isVisible());
    mainWindow->findChild<HelpWindow*>()->close();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(window->Menus, Qt::LeftButton, Qt::NoModifier,
                      window->Menus->actionGeometry(window->FileMenu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->FileMenu));
    QTest::mouseClick(window->FileMenu, Qt::LeftButton, Qt::NoModifier,
                      window->FileMenu->actionGeometry(window->CloseAction).center());
    EXPECT_FALSE(window->isVisible());
  }
}

TEST_F(MenuBar, AboutNamesTheVersionAndTheLicence) {
  Start();
  ClickEntry(OpenMenu(mainWindow->HelpMenu), mainWindow->AboutAction);
  ASSERT_EQ(boxes.messages.size(), 1);
  EXPECT_TRUE(boxes.messages[0].contains("Версия " + QCoreApplication::applicationVersion()))
      << boxes.messages[0].toStdString();
  EXPECT_TRUE(boxes.messages[0].contains("GNU GPL"));
}

// A scale chosen in the menu shows at once and is kept for the next start;
// a settings file that cannot be written is said with its path, and the
// scale still shows.
TEST_F(MenuBar, AScaleShowsAtOnceAndIsKeptForTheNextStart) {
  Start();
  QMenu* view = OpenMenu(mainWindow->ViewMenu);
  // The submenu opens as the pointer rests on its entry.
  QTest::mouseMove(view, view->actionGeometry(mainWindow->ScaleMenu->menuAction()).center());
  QTRY_VERIFY_WITH_TIMEOUT(mainWindow->ScaleMenu->isVisible(), 5000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow->ScaleMenu));
  ClickEntry(mainWindow->ScaleMenu, mainWindow->ScaleActions[2]);
  EXPECT_TRUE(boxes.messages.isEmpty()) << "nothing to wait for: it shows";
  EXPECT_DOUBLE_EQ(mainWindow->devicePixelRatioF(), 1.5);
  EXPECT_EQ(SettingsFile().toStdString(), File("config") + "/glyph-perceptron/settings.ini");
  EXPECT_EQ(SavedScale(), 150);
  EXPECT_TRUE(mainWindow->ScaleActions[2]->isChecked());

  // Anything else in the file is no scale.
  QSettings(SettingsFile(), QSettings::IniFormat).setValue("window/scale", 160);
  EXPECT_EQ(SavedScale(), 100);

  // The settings folder made a file: the scale cannot be kept.
  std::filesystem::remove_all(File("config"));
  std::filesystem::create_directories(File("config"));
  std::filesystem::create_directories(File("config") + "/glyph-perceptron/settings.ini");
  Press(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(mainWindow->devicePixelRatioF(), 1.75);
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_TRUE(boxes.errors[0].contains(SettingsFile())) << boxes.errors[0].toStdString();
  EXPECT_TRUE(boxes.errors[0].contains("175 % не сохранён")) << boxes.errors[0].toStdString();
}

}  // namespace
}  // namespace ocr::ui
