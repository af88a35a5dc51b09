// Every chart and map leaves the screen as it shows there: saved as PNG,
// SVG and PDF, printed and copied, from its context menu and from its
// window's «Файл» → «Экспорт».

#include "ui/charts/figure_export.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>
#include <functional>

#include "ui/main_window.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/noise_window.h"
#include "ui/windows/weights_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using testing_support::ProgramTest;

struct FigureCase {
  const char* label;    // for the test's name
  int windowKey;        // Ctrl+key that opens its window; 0 for the main window
  const char* name;     // its entry under «Экспорт»
  const char* caption;  // a text the picture shows, found in its SVG
  std::function<QWidget*(ProgramWindows&)> figure;
};

const FigureCase kFigures[] = {
    {"TemplateGrid", 0, "Сетка пикселей эталонов символов", nullptr,
     [](ProgramWindows& p) { return p.form1.DrawGrid1; }},
    {"DrawnGrid", 0, "Сетка пикселей вводимых символов", nullptr,
     [](ProgramWindows& p) { return p.form1.DrawGrid2; }},
    {"WeightMaps", Qt::Key_G, "Карты весов",
     "Шкала весов:", [](ProgramWindows& p) { return p.Weights()->MapsFigure; }},
    {"WeightBars", Qt::Key_G, "Сетевые входы", "Сетевой вход каждого выхода",
     [](ProgramWindows& p) { return p.Weights()->BarsFigure; }},
    {"LearningCurve", Qt::Key_L, "Кривая обучения", "Шагов исправления за проход",
     [](ProgramWindows& p) { return p.Learning()->CurveView->Curve; }},
    {"StepMaps", Qt::Key_L, "Веса до и после шага", "Веса после шага",
     [](ProgramWindows& p) { return p.Learning()->Stepping->StepMaps; }},
    {"WhyBars", Qt::Key_L, "Сетевые входы", nullptr,
     [](ProgramWindows& p) { return p.Learning()->Why->WhyBars; }},
    {"WhyMap", Qt::Key_L, "Вклад пикселей", "Вклад пикселей",
     [](ProgramWindows& p) { return p.Learning()->Why->ContributionsFigure; }},
    {"NoiseChart", Qt::Key_N, "Проверка шумом", "шум",
     [](ProgramWindows& p) { return p.Noise()->Chart; }},
};

// The pages of a PDF and the first page's size in points.
struct PdfPages {
  int count = 0;
  QSizeF size;
};

PdfPages PagesOf(const QByteArray& pdf) {
  PdfPages pages;
  pages.count = static_cast<int>(
      QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
  const auto box =
      QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"))
          .match(QString::fromLatin1(pdf));
  if (box.hasMatch()) pages.size = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble());
  return pages;
}

QByteArray Contents(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a window system sends for a right click in the middle of a widget.
void RightClick(QWidget* widget) {
  const QPoint at(widget->width() / 2, widget->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &event);
}

class Export : public ProgramTest {
 protected:
  // Something to show everywhere: a trained network, a recognition, a step
  // and a noise test.
  void Prepare() {
    Click(form1->Button11);
    DrawRaster(form1->Image2, form1->Image1->Picture());
    Click(form1->Button3);
    Click(form1->Button5);
    boxes.messages.clear();
  }

  // The figure's window, opened as a user opens it.
  QWidget* OpenWindowOf(const FigureCase& figure) {
    if (figure.windowKey == 0) {
      ActivateMain();
      return mainWindow;
    }
    Press(figure.windowKey, Qt::ControlModifier);
    QWidget* window = figure.figure(*windows)->window();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    if (auto* learning = qobject_cast<LearningWindow*>(window)) {
      // The step and the noise test are the user's own doing.
      if (!lesson->Model().LastStep()) {
        QTest::mouseClick(learning->Tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          learning->Tabs->tabBar()->tabRect(1).center());
        Click(learning->Stepping->StepButton);
      }
    }
    if (auto* noise = qobject_cast<NoiseWindow*>(window)) {
      if (!noise->Chart->Result()) Click(noise->RunButton);
    }
    if (auto* learning = qobject_cast<LearningWindow*>(window)) {
      // The figure's tab, clicked into view.
      QTabBar* bar = learning->Tabs->tabBar();
      for (int tab = 0; tab < learning->Tabs->count(); ++tab) {
        if (learning->Tabs->widget(tab)->isAncestorOf(figure.figure(*windows))) {
          QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
        }
      }
    }
    Settle();
    return window;
  }

  // The context menu a right click opens, and a click on its entry.
  void ChooseFromContextMenu(QWidget* figure, const QString& entry) {
    RightClick(figure);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* action = nullptr;
    for (QAction* candidate : menu->actions()) {
      if (candidate->text() == entry) action = candidate;
    }
    ASSERT_NE(action, nullptr) << entry.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    Settle();
  }
};

class EveryFigure : public Export, public testing::WithParamInterface<FigureCase> {};

// Each format holds what the screen shows: the PNG is the widget's own
// picture, the SVG draws it at its size with its texts, the PDF is one
// page of its size, the print one page, the clipboard the same picture.
TEST_P(EveryFigure, LeavesTheScreenInEveryForm) {
  const FigureCase& c = GetParam();
  Start(4);
  Prepare();
  OpenWindowOf(c);
  QWidget* figure = c.figure(*windows);
  ASSERT_NE(figure, nullptr);
  ASSERT_TRUE(figure->isVisible());
  boxes.fileName = QString::fromStdString(File("рисунок"));
  ChooseFromContextMenu(figure, QStringLiteral("Сохранить как PNG…"));
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();
  EXPECT_EQ(boxes.fileDialogs, QStringList{QStringLiteral("Сохранить «%1» как PNG").arg(c.name)});
  EXPECT_EQ(boxes.suggestedNames, QStringList{QStringLiteral("%1.png").arg(c.name)})
      << "the dialog offers the figure's name";
  const QImage png(QString::fromStdString(File("рисунок.png")));
  ASSERT_FALSE(png.isNull()) << "a PNG with the suffix added";
  const QImage screen = figure->grab().toImage();
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
            screen.convertToFormat(QImage::Format_RGB32));

  boxes.fileName = QString::fromStdString(File("рисунок.svg"));
  ChooseFromContextMenu(figure, QStringLiteral("Сохранить как SVG…"));
  const QByteArray svg = Contents(File("рисунок.svg"));
  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(QPoint(), figure->size()));
  EXPECT_TRUE(svg.contains(QByteArray("<title>") + QByteArray(c.name) + "</title>"));
  if (c.caption != nullptr) {
    EXPECT_TRUE(QString::fromUtf8(svg).contains(QString::fromUtf8(c.caption)))
        << "the picture's caption or legend: " << c.caption;
  }

  boxes.fileName = QString::fromStdString(File("рисунок.pdf"));
  ChooseFromContextMenu(figure, QStringLiteral("Сохранить как PDF…"));
  const PdfPages pdf = PagesOf(Contents(File("рисунок.pdf")));
  EXPECT_EQ(pdf.count, 1);
  EXPECT_NEAR(pdf.size.width(), figure->width() * 0.75, 1.0);
  EXPECT_NEAR(pdf.size.height(), figure->height() * 0.75, 1.0);

  boxes.printTo = QString::fromStdString(File("печать.pdf"));
  ChooseFromContextMenu(figure, QStringLiteral("Печать…"));
  EXPECT_EQ(boxes.printDialogs, 1);
  EXPECT_EQ(PagesOf(Contents(File("печать.pdf"))).count, 1);

  QApplication::clipboard()->clear();
  ChooseFromContextMenu(figure, QStringLiteral("Копировать изображение"));
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(qvariant_cast<QImage>(copied->imageData()).convertToFormat(QImage::Format_RGB32),
            screen.convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(QSvgRenderer(copied->data(QStringLiteral("image/svg+xml"))).isValid());
  EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Figures, EveryFigure, testing::ValuesIn(kFigures),
                         [](const auto& figure) { return std::string(figure.param.label); });

// Every command of a figure's context menu is in its window's menu bar, in
// «Файл» → «Экспорт» → the figure's name.
TEST_F(Export, EveryCommandOfAPicturesMenuIsInTheMenuBar) {
  Start();
  for (const FigureCase& c : kFigures) {
    QWidget* window = OpenWindowOf(c);
    QMenu* exportMenu = window == mainWindow ? mainWindow->ExportMenu
                                             : static_cast<LessonWindow*>(window)->ExportMenu;
    QMenu* submenu = nullptr;
    for (QAction* entry : exportMenu->actions()) {
      if (entry->menu() != nullptr && entry->text() == c.name &&
          entry->menu()->parent() != nullptr) {
        // Two figures may share a name in different windows, never in one.
        EXPECT_EQ(submenu, nullptr) << c.name;
        submenu = entry->menu();
      }
    }
    ASSERT_NE(submenu, nullptr) << c.label;
    QWidget* figure = c.figure(*windows);
    QTimer::singleShot(0, [&] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(popup, nullptr) << c.label;
      for (QAction* entry : popup->actions()) {
        if (entry->isSeparator() || entry->text().contains(QStringLiteral("сеть"))) continue;
        EXPECT_TRUE(submenu->actions().contains(entry))
            << c.label << ": " << entry->text().toStdString();
      }
      popup->close();
    });
    RightClick(figure);
    Settle();
  }
}

// From the bar, through the submenus as the pointer opens them: the step's
// maps on a tab not in view are brought into view and saved.
TEST_F(Export, FromTheMenuBarATabNotInViewIsShownAndSaved) {
  Start(2);
  Prepare();
  Press(Qt::Key_L, Qt::ControlModifier);
  LearningWindow* window = windows->Learning();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_EQ(window->Tabs->currentWidget(), window->CurveView);

  QTest::mouseClick(window->Menus, Qt::LeftButton, Qt::NoModifier,
                    window->Menus->actionGeometry(window->FileMenu->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->FileMenu));
  QTest::mouseMove(window->FileMenu,
                   window->FileMenu->actionGeometry(window->ExportMenu->menuAction()).center());
  QTRY_VERIFY_WITH_TIMEOUT(window->ExportMenu->isVisible(), 5000);
  QMenu* maps = nullptr;
  for (QAction* entry : window->ExportMenu->actions()) {
    if (entry->text() == QStringLiteral("Веса до и после шага")) maps = entry->menu();
  }
  ASSERT_NE(maps, nullptr);
  QTest::mouseMove(window->ExportMenu,
                   window->ExportMenu->actionGeometry(maps->menuAction()).center());
  QTRY_VERIFY_WITH_TIMEOUT(maps->isVisible(), 5000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(maps));
  boxes.fileName = QString::fromStdString(File("шаг.png"));
  QTest::mouseClick(maps, Qt::LeftButton, Qt::NoModifier,
                    maps->actionGeometry(maps->actions().constFirst()).center());
  Settle();
  EXPECT_EQ(window->Tabs->currentWidget(), window->Stepping);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join('\n').toStdString();
  const QImage png(QString::fromStdString(File("шаг.png")));
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
            window->Stepping->StepMaps->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// A save asks before replacing, and a failure names the file and the
// reason; a cancelled print writes nothing.
TEST_F(Export, ReplacesOnlyWhenToldAndReportsFailures) {
  Start();
  QWidget* grid = form1->DrawGrid1;
  const std::string kept = File("kept.png");
  {
    QFile file(QString::fromStdString(kept));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  boxes.fileName = QString::fromStdString(kept);
  boxes.answer = false;
  ChooseFromContextMenu(grid, QStringLiteral("Сохранить как PNG…"));
  ASSERT_EQ(boxes.questions.size(), 1);
  EXPECT_TRUE(boxes.questions[0].contains(QString::fromStdString(kept)));
  EXPECT_EQ(Contents(kept), QByteArray("old"));
  boxes.answer = true;
  ChooseFromContextMenu(grid, QStringLiteral("Сохранить как PNG…"));
  EXPECT_FALSE(QImage(QString::fromStdString(kept)).isNull());

  const std::string nowhere = File("нет такой папки/рисунок.svg");
  boxes.fileName = QString::fromStdString(nowhere);
  ChooseFromContextMenu(grid, QStringLiteral("Сохранить как SVG…"));
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString(nowhere)))
      << boxes.errors[0].toStdString();

  boxes.errors.clear();
  boxes.printTo.clear();
  ChooseFromContextMenu(grid, QStringLiteral("Печать…"));
  EXPECT_EQ(boxes.printDialogs, 1);
  EXPECT_TRUE(boxes.errors.isEmpty());
}

// The standard print dialog offers to print to a file in the user's
// documents, named after the picture, not in the templates folder the
// program works in; the program still works there after it.
TEST_F(Export, PrintingToAFileStartsInTheDocuments) {
  Start();
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", QByteArray::fromStdString(Dir().string()));
  const QString documents = QString::fromStdString(File("Documents"));
  ASSERT_TRUE(QDir().mkpath(documents));
  const QString working = QDir::currentPath();
  SetBoxes(nullptr);  // the program's own dialogs
  QString offered;
  QString workingMeanwhile;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->inherits("QPrintDialog")) return;
    poll.stop();
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
      offered = field->text();
    }
    workingMeanwhile = QDir::currentPath();
    dialog->close();
  });
  poll.start();
  ChooseFromContextMenu(form1->DrawGrid1, QStringLiteral("Печать…"));
  SetBoxes(&boxes);
  qputenv("HOME", home);
  EXPECT_TRUE(offered.startsWith(documents + "/")) << offered.toStdString();
  EXPECT_EQ(workingMeanwhile, working);
  EXPECT_EQ(QDir::currentPath(), working);
}

}  // namespace
}  // namespace ocr::ui
