#pragma once

// The program's manual in a window of its own (F1), and what «О программе»
// says.

#include <QString>
#include <QTextBrowser>
#include <QWidget>

namespace ocr::ui {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent);
  QTextBrowser* Text;
};

// The manual, as HTML.
QString ManualHtml();
// The program's name, version, licence and authors.
QString AboutText();

}  // namespace ocr::ui
