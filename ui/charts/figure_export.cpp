/*
 * Turns a widget into PNG, SVG or PDF bytes, a printed page or clipboard data, and builds the
 * menus that start this. AddFigure creates the actions once and shows them both in the export menu
 * and in the figure's context menu. Their handlers run Save, Print or Copy, which first bring the
 * figure into view and then paint it. PngOf, SvgOf, PdfOf and PrintFigure take the figure as it
 * stands and leave that step to the caller.
 */
#include "ui/charts/figure_export.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QStackedWidget>
#include <QSvgGenerator>
#include <algorithm>
#include <span>

#include "templates/file_io.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {
namespace {

constexpr auto kRenderFlags = QWidget::DrawWindowBackground | QWidget::DrawChildren;
// Widgets are laid out in pixels of 1/96 inch; PDF pages are in points.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// A figure on a tab that is not in view is brought into view first: what
// is exported is what the user then sees.
void BringIntoView(QWidget* figure) {
  // Climbs to the top-level widget and switches every stack on the way, so a figure on nested
  // pages is reached too. At each step `w` is a direct child of its parent, which is what
  // setCurrentWidget needs.
  for (QWidget* w = figure; w->parentWidget() != nullptr; w = w->parentWidget()) {
    if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) {
      stack->setCurrentWidget(w);
    }
  }
}

// A control that takes no input (the main window's pixel grids) drops its
// context menu event unread; this takes it before it is dropped.
class ContextMenuOf : public QObject {
 public:
  // Being a child of the figure, the filter is deleted with it. The menu is only pointed to and
  // has to be kept alive by its own parent.
  ContextMenuOf(QWidget* figure, QMenu* menu) : QObject(figure), menu_(menu) {
    figure->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // False lets every other event go on to the figure; true below ends the handling of this one.
    if (event->type() != QEvent::ContextMenu) return false;
    menu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }

 private:
  QMenu* menu_;
};

// The painter is local, so its destructor finishes the document before this returns. SvgOf and
// PdfOf rely on that when they return their bytes straight afterwards.
void Render(QWidget* figure, QPaintDevice& device) {
  QPainter painter(&device);
  figure->render(&painter, QPoint(), QRegion(), kRenderFlags);
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  WriteFileAtomically(PathOf(fileName),
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())));
}

void Save(QWidget* window, QWidget* figure, const QString& name, FileKind kind) {
  struct Format {
    FileKind kind;
    const char* title;
    const char* suffix;
    QByteArray (*bytes)(QWidget*, const QString&);
  };
  // The search result below is dereferenced unchecked, so each kind passed to Save needs a row
  // here. The PNG lambda only drops the name, to fit the common signature.
  static const Format formats[] = {
      {FileKind::PngPicture, "PNG", ".png", [](QWidget* f, const QString&) { return PngOf(f); }},
      {FileKind::SvgPicture, "SVG", ".svg", &SvgOf},
      {FileKind::PdfDocument, "PDF", ".pdf", &PdfOf}};
  const Format& format =
      *std::find_if(std::begin(formats), std::end(formats),
                    [kind](const Format& candidate) { return candidate.kind == kind; });
  BringIntoView(figure);
  const QString fileName = FileToReplace(
      window, QStringLiteral("Сохранить «%1» как %2").arg(name, QLatin1String(format.title)), kind,
      QLatin1String(format.suffix), name);
  // An empty name ends the command with nothing written, and the figure is painted only once there
  // is a name.
  if (!fileName.isEmpty()) WriteBytes(fileName, format.bytes(figure, name));
}

void Print(QWidget* window, QWidget* figure, const QString& name) {
  BringIntoView(figure);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(name);
  printer.setCreator(QStringLiteral("Персептрон"));
  if (!Boxes().Print(window, printer)) return;
  if (!PrintFigure(figure, printer)) {
    // A printer with an output file name prints to that file, so the message names the file
    // instead of the device.
    const QString where = printer.outputFileName().isEmpty()
                              ? QStringLiteral("на принтере «%1»").arg(printer.printerName())
                              : QStringLiteral("в файл %1").arg(printer.outputFileName());
    Boxes().Error(window, QStringLiteral("Не удалось напечатать «%1» %2.").arg(name, where));
  }
}

// A picture for any program, and the vector form for those that take it.
void Copy(QWidget* figure, const QString& name) {
  BringIntoView(figure);
  // The clipboard takes ownership in setMimeData, so this is not deleted here.
  auto* data = new QMimeData;
  data->setImageData(figure->grab().toImage());
  data->setData(QStringLiteral("image/svg+xml"), SvgOf(figure, name));
  QApplication::clipboard()->setMimeData(data);
}

}  // namespace

QByteArray PngOf(QWidget* figure) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // grab() works in device pixels: on a screen with a pixel ratio of 2, a 640 by 420 figure gives
  // a 1280 by 840 picture.
  figure->grab().toImage().save(&buffer, "PNG");
  return bytes;
}

QByteArray SvgOf(QWidget* figure, const QString& name) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QSvgGenerator svg;
  // The buffer is not opened here because the generator opens its device itself when painting
  // begins.
  svg.setOutputDevice(&buffer);
  svg.setSize(figure->size());
  // A view box equal to the size makes one SVG unit one widget pixel.
  svg.setViewBox(QRect(QPoint(), figure->size()));
  svg.setTitle(name);
  svg.setDescription(QStringLiteral("Персептрон: %1").arg(name));
  svg.setResolution(96);
  Render(figure, svg);
  return bytes;
}

QByteArray PdfOf(QWidget* figure, const QString& name) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setTitle(name);
  pdf.setCreator(QStringLiteral("Персептрон"));
  // At 96 dots an inch one dot is one widget pixel, matching kPointsPerPixel. A 640 by 420 figure
  // gets a page of 480 by 315 points, which is again 640 by 420 dots, so Render needs no scaling.
  pdf.setResolution(96);
  // ExactMatch keeps the size from being swapped for a similar standard one, Portrait leaves width
  // and height unexchanged even for a wide figure, and the empty margins let the figure fill the
  // page.
  pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(figure->size()) * kPointsPerPixel,
                                          QPageSize::Point, name, QPageSize::ExactMatch),
                                QPageLayout::Portrait, QMarginsF()));
  Render(figure, pdf);
  return bytes;
}

bool PrintFigure(QWidget* figure, QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // The smaller ratio keeps the proportions and fits both ways. For a 640 by 420 figure on 4800 by
  // 6800 dots the ratios are 7.5 and about 16.2, so it prints at 7.5, as 4800 by 3150.
  const double scale =
      std::min(page.width() / double(figure->width()), page.height() / double(figure->height()));
  painter.scale(scale, scale);
  figure->render(&painter, QPoint(), QRegion(), kRenderFlags);
  return painter.end();
}

FigureCommands AddFigure(QWidget* window, QMenu* exportMenu, QWidget* figure, const QString& name,
                         const QList<QAction*>& alsoInContextMenu) {
  FigureCommands commands{};
  commands.menu = exportMenu->addMenu(name);
  // Captures by reference because it is used only while AddFigure runs. The handlers passed to it
  // run later, so they copy the pointers and the name, and both widgets must outlive the actions.
  const auto add = [&](const QString& text, auto handler) {
    QAction* action = commands.menu->addAction(text);
    ConnectCommand(window, action, &QAction::triggered, handler);
    return action;
  };
  commands.savePng = add(QStringLiteral("Сохранить как PNG…"),
                         [=] { Save(window, figure, name, FileKind::PngPicture); });
  commands.saveSvg = add(QStringLiteral("Сохранить как SVG…"),
                         [=] { Save(window, figure, name, FileKind::SvgPicture); });
  commands.savePdf = add(QStringLiteral("Сохранить как PDF…"),
                         [=] { Save(window, figure, name, FileKind::PdfDocument); });
  commands.menu->addSeparator();
  commands.print = add(QStringLiteral("Печать…"), [=] { Print(window, figure, name); });
  commands.copy = add(QStringLiteral("Копировать изображение"), [=] { Copy(figure, name); });

  auto* context = new QMenu(window);  // not the figure's: a grid that takes no input is disabled
  // These are the same QAction objects, not copies: disabling one through FigureCommands disables
  // it in both menus. The separator before printing comes along as well.
  context->addActions(commands.menu->actions());
  if (!alsoInContextMenu.isEmpty()) {
    context->addSeparator();
    context->addActions(alsoInContextMenu);
  }
  // Tested once, here, so the figure's enabled state must be settled before AddFigure is called. A
  // disabled parent counts as disabled too.
  if (figure->isEnabled()) {
    figure->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        figure, &QWidget::customContextMenuRequested, figure,
        [figure, context](const QPoint& at) { context->popup(figure->mapToGlobal(at)); });
  } else {
    new ContextMenuOf(figure, context);
  }
  return commands;
}

}  // namespace ocr::ui
