#pragma once

// A table a window shows leaves the screen as a figure does (PNG, SVG,
// PDF, print, a picture copied) and as text: Ctrl+C on the table copies
// its headers and cells tab-separated, the picture beside them, for a
// spreadsheet or a slide; where the window gives the table's CSV,
// «Сохранить как CSV…» writes it.

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QString>
#include <QTableWidget>
#include <functional>
#include <string>

#include "ui/charts/figure_export.h"

namespace ocr::ui {

struct TableCommands {
  FigureCommands figure;
  QAction* copyText;  // «Копировать таблицу», Ctrl+C on the table
  QAction* saveCsv;   // none without a CSV
};

TableCommands AddTable(QWidget* window, QMenu* exportMenu, QTableWidget* table, const QString& name,
                       std::function<std::string()> csv = {});
// The same for any view of items (a list of pictures, say): `text` is what
// Ctrl+C copies as text, beside the picture; `copyCaption` names the copy
// command.
TableCommands AddTable(QWidget* window, QMenu* exportMenu, QAbstractItemView* view,
                       const QString& name, const QString& copyCaption,
                       std::function<QString()> text, std::function<std::string()> csv = {});

// What the table shows, a line per row, cells separated by tabs: the
// column headers first, each row led by its own header where it has one.
QString TableText(const QTableWidget* table);

}  // namespace ocr::ui
