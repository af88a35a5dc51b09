#include "ui/forms/controls.h"

#include <qdrawutil.h>

#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <algorithm>
#include <cmath>

#include "ui/common/zoom.h"

namespace ocr::ui {

QColor ToQColor(Colour colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// ---- StringGrid -----------------------------------------------------------------

namespace {

// Cell and header texts 1 pixel in from the grid lines, as narrow columns
// need.
class TightCellStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override {
    if (metric == PM_FocusFrameHMargin || metric == PM_HeaderMargin) return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The fixed row's header: its sections have the sizes the grid gives them,
// never sizes measured from their texts. Measuring would load a bold face
// that the header never shows (Qt measures in bold, for highlighting).
class FixedRowHeader : public QHeaderView {
 public:
  FixedRowHeader(int rowHeight, QWidget* parent)
      : QHeaderView(Qt::Horizontal, parent), rowHeight_(rowHeight) {}

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    return QSize(sectionSize(logicalIndex), rowHeight_);
  }

 private:
  int rowHeight_;
};

}  // namespace

StringGrid::StringGrid(int columns, int rows, bool fixedHeaderRow, int columnWidth, int rowHeight,
                       QWidget* parent)
    : QTableWidget(parent), fixedHeaderRow_(fixedHeaderRow) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid for the next control; arrow keys move between cells.
  setTabKeyNavigation(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  auto* style = new TightCellStyle;
  style->setParent(this);
  setStyle(style);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setHorizontalHeader(new FixedRowHeader(rowHeight, this));
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(columnWidth);
  horizontalHeader()->setHighlightSections(false);
  if (fixedHeaderRow) {
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setFixedHeight(rowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  } else {
    horizontalHeader()->hide();
  }
  // Cells only now that the headers are set up: a header sizes its sections
  // as it gets them.
  setRowCount(fixedHeaderRow ? rows - 1 : rows);
  setColumnCount(columns);
  for (int c = 0; c < columnCount(); ++c) {
    if (fixedHeaderRow) setHorizontalHeaderItem(c, new QTableWidgetItem());
    for (int r = 0; r < rowCount(); ++r) setItem(r, c, new QTableWidgetItem());
  }
}

QString StringGrid::Cell(int column, int row) const {
  if (fixedHeaderRow_) {
    if (row == 0) return horizontalHeaderItem(column)->text();
    --row;
  }
  return item(row, column)->text();
}

void StringGrid::SetCell(int column, int row, const QString& text) {
  if (fixedHeaderRow_) {
    if (row == 0) {
      horizontalHeaderItem(column)->setText(text);
      return;
    }
    --row;
  }
  item(row, column)->setText(text);
  // A long number runs past its narrow cell; hovering shows it whole.
  item(row, column)->setToolTip(text);
}

// ---- Memo -----------------------------------------------------------------------

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  document()->setDocumentMargin(2);
}

void Memo::Clear() { clear(); }

void Memo::AddLine(const QString& line) { appendPlainText(line); }

void Memo::UseCondensedFixedPitchFont(int characters, int pixelSize) {
  if (fitCharacters_ == 0) {
    connect(&Zoom::Instance(), &Zoom::Changed, this, [this] { FitCondensedFont(); });
  }
  fitCharacters_ = characters;
  fitPixelSize_ = pixelSize;
  FitCondensedFont();
}

void Memo::FitCondensedFont() {
  const int characters = fitCharacters_;
  const int pixelSize = fitPixelSize_;
  // Named fixed-pitch faces first: the generic monospace family may resolve
  // to a face that does not report itself fixed-pitch (Noto Sans Mono).
  QFont font;
  font.setFamilies({QStringLiteral("MS Mincho"), QStringLiteral("DejaVu Sans Mono"),
                    QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono"),
                    QStringLiteral("Noto Mono"), QStringLiteral("FreeMono"),
                    QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixelSize);
  // Room for a line beside a vertical scroll bar, which a memo of 30 lines
  // shows, and the text cursor.
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int available = width() - 2 * frameWidth() - scrollBar -
                        2 * static_cast<int>(std::ceil(document()->documentMargin())) - 2;
  // The height stays; the digits get as wide as a line allows. Each stretch
  // tried costs a font engine, so start where the advances, which scale with
  // the stretch, say a line fits, and step from there past rounding.
  const QString line(characters, QChar('0'));
  const auto fits = [&](int stretch) {
    font.setStretch(stretch);
    return QFontMetricsF(font).horizontalAdvance(line) <= available;
  };
  constexpr int kNarrowest = 26;
  constexpr int kNatural = 100;
  font.setStretch(kNatural);
  const qreal naturalWidth = QFontMetricsF(font).horizontalAdvance(line);
  int stretch = naturalWidth > 0 ? static_cast<int>(kNatural * available / naturalWidth) : kNatural;
  stretch = std::clamp(stretch, kNarrowest, kNatural);
  while (stretch < kNatural && fits(stretch + 1)) ++stretch;
  while (stretch > kNarrowest && !fits(stretch)) --stretch;
  font.setStretch(stretch);
  setFont(font);
}

// ---- ListComboBox ---------------------------------------------------------------

ListComboBox::ListComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  // The combo box matches the typed text against its items when the edit
  // ends (Return, or the focus leaving) and reports a match as a choice.
  // Cut exactly those two links: typed text chooses nothing, however the
  // keys reach the field, while the list and the arrow keys still choose.
  QObject::disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
  QObject::disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
}

// ---- SpinEdit -------------------------------------------------------------------

SpinEdit::SpinEdit(int minimum, int maximum, QWidget* parent) : QSpinBox(parent) {
  setRange(minimum, maximum);
  setSingleStep(1);
  setValue(minimum);
}

int SpinEdit::Value() const {
  bool ok = false;
  const int number = cleanText().trimmed().toInt(&ok);
  return ok ? number : minimum();
}

// ---- BevelPanel and EdgeStrip ---------------------------------------------------

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent) { setAutoFillBackground(true); }

void BevelPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  constexpr int bevel = 2;
  qDrawShadePanel(&painter, rect(), palette(), false, bevel);
  qDrawShadePanel(&painter, rect().adjusted(bevel, bevel, -bevel, -bevel), palette(), true, bevel);
}

EdgeStrip::EdgeStrip(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
  setCursor(orientation == Qt::Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
  setFocusPolicy(Qt::NoFocus);
}

}  // namespace ocr::ui
