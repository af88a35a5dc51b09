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

void CopyTable(QTableWidget* table) {
  auto* data = new QMimeData;
  data->setText(TableText(table));
  data->setImageData(table->grab().toImage());
  QApplication::clipboard()->setMimeData(data);
}

// Ctrl+C copies the whole table, not the one cell the view would copy.
class CopyKey : public QObject {
 public:
  CopyKey(QTableWidget* table) : QObject(table), table_(table) { table->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != table_) return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
      return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key != QKeySequence::Copy) return false;
    event->accept();
    if (event->type() == QEvent::KeyPress) CopyTable(table_);
    return true;
  }

 private:
  QTableWidget* table_;
};

}  // namespace

QString TableText(const QTableWidget* table) {
  const bool rowHeaders = !table->verticalHeader()->isHidden();
  QStringList lines;
  QStringList header;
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
      cells << (item != nullptr ? item->text() : QString());
    }
    lines << cells.join(QChar('\t'));
  }
  return lines.join(QChar('\n')) + QChar('\n');
}

TableCommands AddTable(QWidget* window, QMenu* exportMenu, QTableWidget* table, const QString& name,
                       std::function<std::string()> csv) {
  auto* copyText = new QAction(QStringLiteral("Копировать таблицу"), window);
  copyText->setShortcut(QKeySequence::Copy);
  copyText->setShortcutContext(Qt::WidgetShortcut);  // the key itself goes by the table
  QObject::connect(copyText, &QAction::triggered, table, [table] { CopyTable(table); });
  new CopyKey(table);
  QAction* saveCsv = nullptr;
  QList<QAction*> more{copyText};
  if (csv) {
    saveCsv = new QAction(QStringLiteral("Сохранить как CSV…"), window);
    ConnectCommand(window, saveCsv, &QAction::triggered, [window, name, csv] {
      const QString fileName = FileToReplace(window, QStringLiteral("Сохранить как CSV"),
                                             FileKind::Csv, QStringLiteral(".csv"), name);
      if (fileName.isEmpty()) return;
      const std::string text = csv();
      WriteFileAtomically(
          PathOf(fileName),
          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    });
    more << saveCsv;
  }
  TableCommands commands{AddFigure(window, exportMenu, table, name, more), copyText, saveCsv};
  commands.figure.menu->addSeparator();
  commands.figure.menu->addActions(more);
  return commands;
}

}  // namespace ocr::ui
