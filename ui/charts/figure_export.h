#pragma once

// The pictures a window shows (a chart, a map with its caption and legend)
// leave the screen from here: saved as PNG, SVG or PDF, printed, or copied
// for a slide or a worksheet. What leaves is what the screen shows.

#include <QAction>
#include <QByteArray>
#include <QList>
#include <QMenu>
#include <QPrinter>
#include <QString>
#include <QWidget>

namespace ocr::ui {

struct FigureCommands {
  QMenu* menu;  // titled with the figure's name
  QAction* savePng;
  QAction* saveSvg;
  QAction* savePdf;
  QAction* print;
  QAction* copy;
};

// Gives `figure`, a part of `window` named `name`, its export commands: in
// a menu under `exportMenu` (a window's «Файл» → «Экспорт»), and as the
// figure's context menu, followed there by `alsoInContextMenu`.
FigureCommands AddFigure(QWidget* window, QMenu* exportMenu, QWidget* figure, const QString& name,
                         const QList<QAction*>& alsoInContextMenu = {});

// The figure as the screen shows it, in each format. The vector forms are
// the widgets painted again at the size they have on the screen.
QByteArray PngOf(QWidget* figure);
QByteArray SvgOf(QWidget* figure, const QString& name);
QByteArray PdfOf(QWidget* figure, const QString& name);
// The figure on one page of the printer, as large as the page allows.
// False when the printer cannot be started.
bool PrintFigure(QWidget* figure, QPrinter& printer);

}  // namespace ocr::ui
