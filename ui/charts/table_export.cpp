/*
 * Gives a table or another item view its copy and CSV commands on top of the figure commands. Both
 * AddTable overloads end in the second one, which creates the actions, hooks the copy key on the
 * view and hands the view to AddFigure. The menu action and the key both go through CopyView, so
 * they put the same text and picture on the clipboard. Text and CSV come from callbacks run at the
 * moment of the command, so they follow the view's current contents.
 */
#include "ui/charts/table_export.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <span>

#include "templates/file_io.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {
namespace {

// Both forms go into one QMimeData, so the program pasted into can take whichever it handles. The
// clipboard takes ownership of the object.
void CopyView(QAbstractItemView* view, const std::function<QString()>& text) {
  auto* data = new QMimeData;
  data->setText(text());
  data->setImageData(view->grab().toImage());
  QApplication::clipboard()->setMimeData(data);
}

// Ctrl+C copies the whole view, not the one item the view would copy.
class CopyKey : public QObject {
 public:
  // The view is the parent, so the filter lives exactly as long as the view it watches.
  CopyKey(QAbstractItemView* view, std::function<QString()> text)
      : QObject(view), view_(view), text_(std::move(text)) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_) return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
      return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key != QKeySequence::Copy) return false;
    // Accepting the ShortcutOverride makes Qt send the key on as an ordinary KeyPress instead of
    // matching it to a shortcut. The copy is made only on that KeyPress, so one press does not
    // copy twice.
    event->accept();
    if (event->type() == QEvent::KeyPress) CopyView(view_, text_);
    return true;
  }

 private:
  QAbstractItemView* view_;
  std::function<QString()> text_;
};

}  // namespace

QString TableText(const QTableWidget* table) {
  // Asks whether the header was hidden explicitly, so a table whose window is not on screen still
  // exports its row headers.
  const bool rowHeaders = !table->verticalHeader()->isHidden();
  QStringList lines;
  QStringList header;
  // An empty corner cell keeps the column headers above their own columns. With row headers,
  // columns A and B and one row holding 5 and nothing, the lines are "", A, B and then 1, 5, "".
  if (rowHeaders) header << QString();
  for (int c = 0; c < table->columnCount(); ++c) {
    const QTableWidgetItem* item = table->horizontalHeaderItem(c);
    header << (item != nullptr ? item->text() : QString::number(c + 1));
  }
  lines << header.join(QChar('\t'));
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    if (rowHeaders) {
      const QTableWidgetItem* item = table->verticalHeaderItem(r);
      cells << (item != nullptr ? item->text() : QString::number(r + 1));
    }
    for (int c = 0; c < table->columnCount(); ++c) {
      const QTableWidgetItem* item = table->item(r, c);
      // A cell without an item still yields an empty text, or later cells would move one column
      // left.
      cells << (item != nullptr ? item->text() : QString());
    }
    lines << cells.join(QChar('\t'));
  }
  return lines.join(QChar('\n')) + QChar('\n');
}

TableCommands AddTable(QWidget* window, QMenu* exportMenu, QTableWidget* table, const QString& name,
                       std::function<std::string()> csv) {
  return AddTable(
      window, exportMenu, table, name, QStringLiteral("Копировать таблицу"),
      [table] { return TableText(table); }, std::move(csv));
}

TableCommands AddTable(QWidget* window, QMenu* exportMenu, QAbstractItemView* view,
                       const QString& name, const QString& copyCaption,
                       std::function<QString()> text, std::function<std::string()> csv) {
  auto* copyText = new QAction(copyCaption, window);
  copyText->setShortcut(QKeySequence::Copy);
  copyText->setShortcutContext(Qt::WidgetShortcut);  // the key itself goes by the view
  QObject::connect(copyText, &QAction::triggered, view, [view, text] { CopyView(view, text); });
  // Not leaked: the filter's constructor makes the view its owner.
  new CopyKey(view, text);
  QAction* saveCsv = nullptr;
  QList<QAction*> more{copyText};
  if (csv) {
    saveCsv = new QAction(QStringLiteral("Сохранить как CSV…"), window);
    // Run as a command, so an exception from building or writing the CSV ends in an error box.
    ConnectCommand(window, saveCsv, &QAction::triggered, [window, name, csv] {
      const QString fileName = FileToReplace(window, QStringLiteral("Сохранить как CSV"),
                                             FileKind::Csv, QStringLiteral(".csv"), name);
      if (fileName.isEmpty()) return;
      // Built only once a file is chosen, and kept in a named variable because the span below
      // points into its bytes.
      const std::string csvText = csv();
      WriteFileAtomically(
          PathOf(fileName),
          std::span(reinterpret_cast<const std::uint8_t*>(csvText.data()), csvText.size()));
    });
    more << saveCsv;
  }
  TableCommands commands{AddFigure(window, exportMenu, view, name, more), copyText, saveCsv};
  commands.figure.menu->addSeparator();
  commands.figure.menu->addActions(more);
  return commands;
}

}  // namespace ocr::ui
