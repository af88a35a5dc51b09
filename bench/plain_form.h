/*
 * Builds each window inside its constructor, by way of a few inline helpers that create one child
 * widget and place it at fixed pixels. Every child is handed a parent, so Qt deletes it with its
 * window and the classes keep no pointers of their own. No layout is installed: positions count
 * from the parent's corner, and a window of fixed size keeps them valid. One dialog class serves
 * two of the windows, its flag choosing between the layout with a list and the one without.
 */
#pragma once

// The program's three windows built the plainest way Qt allows: stock
// widgets of the same kinds, sizes, fonts and texts, and nothing else (no
// engine, no files, no custom painting). What the program costs beyond it is
// what the program itself adds to its widgets.

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

#include "ui/common/window_style.h"

namespace ocr::bench {

// The text is decoded as UTF-8 because the captions are Cyrillic literals. The label takes its
// size from the text and font, so only the corner is given.
inline QLabel* Label(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

inline void Place(QWidget* widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, width, height);
}

// The ten columns set the width a caller must allow: at 35 pixels each they take 350 of the 369
// given to the output grid. The caller places the grid.
inline QTableWidget* Grid(QWidget* parent, int rows, int columnWidth, int pixelSize) {
  auto* grid = new QTableWidget(rows, 10, parent);
  grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->verticalHeader()->hide();
  grid->setFont(ui::GridFont(pixelSize));
  return grid;
}

// The vector texts' face: fixed-pitch at 10 pixels, condensed as the
// program's memos are.
inline QPlainTextEdit* VectorText(QWidget* parent, int x, int y) {
  auto* memo = new QPlainTextEdit(parent);
  QFont font;
  // Qt tries the families in order, so the generic name comes last as the fallback.
  font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("monospace")});
  font.setPixelSize(10);
  font.setStretch(75);
  memo->setFont(font);
  Place(memo, x, y, 161, 185);
  return memo;
}

// A picture field and a pixel grid are plain frames here.
inline QFrame* Field(QWidget* parent, int x, int y) {
  // The box line is drawn inside the 185 by 185 pixels, so it adds nothing to the field's size.
  auto* field = new QFrame(parent);
  Place(field, x, y, 185, 185);
  field->setFrameShape(QFrame::Box);
  return field;
}

class PlainMainWindow : public QWidget {
 public:
  PlainMainWindow() {
    setWindowTitle(QStringLiteral(
        "Распознавание оптических образов (символов) с помощью однослойного персептрона"));
    setFixedSize(797, 597);
    setPalette(ui::WindowPalette(palette()));
    setAutoFillBackground(true);
    Label(this, "Эталоны символов", 48, 8);
    Field(this, 16, 24);
    Label(this, "Сетка пикселей эталонов символов", 216, 8);
    Field(this, 216, 24);
    Label(this, "Входной вектор персептрона", 416, 8);
    VectorText(this, 416, 24);
    Label(this, "Поле ввода символов", 48, 216);
    Field(this, 16, 232);
    Label(this, "Сетка пикселей вводимых символов", 216, 216);
    Field(this, 216, 232);
    Label(this, "Вх. вектор вводимого символа", 416, 216);
    VectorText(this, 416, 232);
    Label(this, "Выход персептрона:", 16, 424);
    Place(Grid(this, 1, 35, 12), 16, 440, 369, 49);
    Label(this, "Весовые коэффициенты персептрона:", 16, 496);
    Place(Grid(this, 2, 30, 11), 16, 512, 313, 49);
    Label(this, "Скорость обучения персептрона:", 16, 568);
    auto* rates = new QComboBox(this);
    rates->setEditable(true);
    // Filling an empty combo box selects its first entry, so the box opens showing 0.2.
    rates->addItems({QStringLiteral("0.2"), QStringLiteral("0.7")});
    Place(rates, 192, 568, 97, 21);
    // The buttons and boxes below are children of this panel, so their coordinates start at its
    // corner: x 16 there is x 608 in the window.
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    Place(panel, 592, 24, 193, 425);
    // A single ampersand in a button's text marks a shortcut key, so it is doubled to show one.
    const char* small[] = {"O", "Q", "S", "L", "5", "4", "3", "+", "&&"};
    for (int i = 0; i < 9; ++i) {
      // Five buttons to a row: i = 7 goes to column 2 of row 1, at (80, 40). The step is one pixel
      // less than the button's size each way, so neighbours share an edge.
      Place(new QPushButton(QString::fromUtf8(small[i]), panel), 16 + 32 * (i % 5),
            16 + 24 * (i / 5), 33, 25);
    }
    const char* wide[] = {"Стереть", "Обучение", "Изменить эталон", "Ввод нового эталона",
                          "Распознавание"};
    for (int i = 0; i < 5; ++i) {
      Place(new QPushButton(QString::fromUtf8(wide[i]), panel), 16, 80 + 32 * i, 161, 25);
    }
    Place(new QPlainTextEdit(panel), 16, 248, 161, 81);
    Label(panel, "Толщина рисуемой линии:", 17, 338);
    auto* thickness = new QSpinBox(panel);
    // A spin box starts at 0, so this range also moves its value to 1.
    thickness->setRange(1, 4);
    Place(thickness, 16, 355, 121, 22);
    Place(new QPushButton(QStringLiteral("Выход"), panel), 16, 392, 161, 25);
  }
};

// A dialog with a drawing field, a thickness box, two buttons, a name field
// and, for the change dialog, a list.
class PlainDialog : public QDialog {
 public:
  PlainDialog(QWidget* parent, const char* caption, bool withList) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(caption));
    // The list pushes the field down from 32 to 72, and the taller window makes room: the field
    // ends at 257 of 268, or at 217 of 231 without the list.
    setFixedSize(366, withList ? 268 : 231);
    setPalette(ui::WindowPalette(palette()));
    Label(this, withList ? "Поле для изменения эталона:" : "Поле ввода нового эталона:", 16, 16);
    Field(this, 16, withList ? 72 : 32);
    if (withList) {
      auto* list = new QComboBox(this);
      list->setEditable(true);
      Place(list, 16, 32, 145, 21);
    }
    Label(this, "Толщина рисуемой линии:", 216, 16);
    auto* thickness = new QSpinBox(this);
    thickness->setRange(1, 4);
    Place(thickness, 216, 32, 137, 22);
    Place(new QPushButton(QStringLiteral("Ластик"), this), 216, withList ? 72 : 64, 137, 25);
    Label(this, withList ? "Новое название эталона:" : "Название нового эталона:", 216,
          withList ? 104 : 96);
    auto* name = new QLineEdit(this);
    name->setMaxLength(10);
    Place(name, 216, withList ? 120 : 112, 137, 21);
    Place(new QPushButton(QStringLiteral("Ок!"), this), 216, withList ? 232 : 192, 137, 25);
  }
};

}  // namespace ocr::bench
