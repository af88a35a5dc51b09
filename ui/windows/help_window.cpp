/*
 * Wraps the manual's HTML in a top-level window of its own and composes the text about the
 * program. The manual is read from the resources once, as the window is constructed; showing the
 * window again does not reload it.
 */
#include "ui/windows/help_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QVBoxLayout>

#include "ui/common/window_style.h"
#include "ui/common/window_texts.h"

namespace ocr::ui {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(texts::Manual());
  setFont(WindowFont());
  Text = new QTextBrowser(this);
  Text->setOpenLinks(false);  // nothing leaves the manual: it has no links out
  Text->setHtml(ManualHtml());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Text);
  // A plain QWidget does not close on Escape by itself, so an action carries the key; it has to be
  // added to the window for its shortcut to work.
  auto* close = new QAction(this);
  close->setShortcut(Qt::Key_Escape);
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  resize(640, 600);
}

QString AboutText() {
  return QStringLiteral(
             "Распознавание оптических образов (символов) с помощью однослойного персептрона\n\n"
             "Версия %1\n\n"
             "Учебная программа: однослойный персептрон (900 входов, по выходу на эталон) "
             "учится узнавать символы, нарисованные мышью.\n\n"
             "Лицензия: GNU GPL версии 3 или более поздней; программа распространяется без "
             "каких-либо гарантий.\n\n"
             "Авторы: разработчики Glyph Perceptron, 2026.")
      .arg(QCoreApplication::applicationVersion());
}

// The manual is a document of the program's resources, kept as HTML beside
// this file.
QString ManualHtml() {
  QFile file(QStringLiteral(":/manual/manual.html"));
  // A resource that can't be opened gives an empty string, and the window then comes up blank with
  // no error.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace ocr::ui
