#pragma once

// «Мои примеры»: the drawing in «Поле ввода символов» kept as a numbered
// example of a chosen character in the user's examples folder, a
// thumbnail per example, removed after asking, and whether the examples
// course learns from them too.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <vector>

#include "engine/glyph_raster.h"
#include "ui/common/shared_lesson.h"

namespace ocr::ui {

class MyExamplesBox : public QGroupBox {
  Q_OBJECT
 public:
  MyExamplesBox(SharedLesson& lesson, QWidget* parent);
  // Where «Добавить рисунок из поля ввода» takes the drawing from.
  void SetFieldPicture(std::function<GlyphRaster()> fieldPicture) {
    fieldPicture_ = std::move(fieldPicture);
  }
  // The characters to choose from, and the examples when they are to be
  // listed again.
  void Refresh();
  // The templates changed: the examples are listed again at the next refresh.
  void Forget() { shown_ = false; }
  // The user's examples folder, a folder per character.
  static QString Folder();
  // Keeps the field's drawing as an example of the chosen character, as
  // «Добавить рисунок из поля ввода» does; false when nothing was kept.
  bool KeepFieldDrawing();

  QComboBox* Character;
  QPushButton* AddButton;
  QPushButton* RemoveButton;
  QPushButton* OpenFolderButton;
  QListWidget* List;  // a thumbnail per example, its path in Qt::UserRole
  QCheckBox* UseMine;

 private:
  void Show();
  void AddExample();
  void RemoveExample();

  // Each character's name with how many examples it has.
  void ShowCounts();

  SharedLesson& lesson_;
  std::function<GlyphRaster()> fieldPicture_;
  bool shown_ = false;
  std::vector<int> counts_;  // per character, as last listed
};

}  // namespace ocr::ui
