/*
 * Builds the fonts, palette, buttons and labels the windows share, and holds small helpers for tab
 * order, tooltips and chart colours. The functions keep nothing between calls but a constant
 * colour table. Widgets made here belong to the parent passed in and are placed at pixel
 * positions, not by a layout.
 */
#include "ui/common/window_style.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <iterator>

namespace ocr::ui {

QFont WindowFont() {
  // Liberation Sans has Arial's widths, close to the original's, so that the
  // texts fit the places laid out for them.
  QFont font;
  // Qt tries the families in this order and takes the first one it finds.
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  // Pixels, not points, so that the text size does not follow the screen's dots per inch.
  font.setPixelSize(11);
  return font;
}

QFont GridFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Mincho"), QStringLiteral("Liberation Sans Narrow"),
                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixelSize);
  return font;
}

QPalette WindowPalette(QPalette palette) {
  palette.setColor(QPalette::Window, QColor(192, 192, 192));
  palette.setColor(QPalette::Button, QColor(192, 192, 192));
  return palette;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, QRect geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(geometry);
  button->setCursor(Qt::PointingHandCursor);
  // A push button in a dialog is otherwise auto-default, and Enter could press it.
  button->setAutoDefault(false);
  return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QPoint position) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->move(position);
  label->adjustSize();  // labels size themselves to their text
  return label;
}

// A label names its control for assistive technology, as it names it for
// the eye.
void NameByLabel(QLabel* label, QWidget* control) {
  label->setBuddy(control);
  control->setAccessibleName(label->text());
}

// The order a, b, c links a to b and b to c; an empty list or a single control links nothing.
void SetTabOrder(std::initializer_list<QWidget*> order) {
  for (auto next = order.begin(); next != order.end(); ++next) {
    if (next != order.begin()) QWidget::setTabOrder(*(next - 1), *next);
  }
}

bool AnswerToolTip(QWidget* widget, QEvent* event, const std::function<QString(QPoint)>& textAt) {
  if (event->type() != QEvent::ToolTip) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  const QString text = textAt(help->pos());
  if (text.isEmpty()) {
    QToolTip::hideText();
    // Ignored, the event goes on to the parent widget, which may have a tip of its own.
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, widget);
  }
  return true;
}

QColor SeriesColour(int i) {
  // ColorBrewer Paired, dark first.
  static const QColor colours[] = {
      QColor(31, 120, 180),  QColor(51, 160, 44),  QColor(227, 26, 28),   QColor(255, 127, 0),
      QColor(106, 61, 154),  QColor(177, 89, 40),  QColor(166, 206, 227), QColor(178, 223, 138),
      QColor(251, 154, 153), QColor(202, 178, 214)};
  constexpr int count = static_cast<int>(std::size(colours));
  // The second remainder brings a negative i into range: -1 gives 9, the last colour, while 12
  // gives 2.
  return colours[((i % count) + count) % count];
}

}  // namespace ocr::ui
