/*
 * Keeps the user's own drawings as example files, one folder per character, and lists them as
 * thumbnails. Show() reads the folders into the list and into counts_, and ShowCounts() puts those
 * counts beside the names in the character box. Adding and removing both change the files first
 * and then call Show(), so the list follows what is on disk. Refresh() renews the names and reads
 * the disk only while shown_ is false, which Forget() brings about.
 */
#include "ui/windows/my_examples.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "templates/file_io.h"
#include "templates/user_folder.h"
#include "ui/common/message_boxes.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {

MyExamplesBox::MyExamplesBox(SharedLesson& lesson, QWidget* parent)
    : QGroupBox(QStringLiteral("Мои примеры"), parent), lesson_(lesson) {
  QWidget* box = this;
  auto* column = new QVBoxLayout(box);
  auto* row = new QHBoxLayout;
  auto* characterLabel = new QLabel(QStringLiteral("Символ:"), box);
  Character = new QComboBox(box);
  characterLabel->setBuddy(Character);
  AddButton = new QPushButton(QStringLiteral("Добавить рисунок из поля ввода"), box);
  RemoveButton = new QPushButton(QStringLiteral("Удалить пример"), box);
  OpenFolderButton = new QPushButton(QStringLiteral("Открыть папку"), box);
  row->addWidget(characterLabel);
  row->addWidget(Character);
  row->addWidget(AddButton);
  row->addWidget(RemoveButton);
  row->addWidget(OpenFolderButton);
  row->addStretch();
  column->addLayout(row);
  List = new QListWidget(box);
  List->setViewMode(QListView::IconMode);
  List->setIconSize(QSize(40, 40));
  List->setMaximumHeight(110);
  List->setAccessibleName(QStringLiteral("Мои примеры"));
  column->addWidget(List);
  UseMine = new QCheckBox(QStringLiteral("Учиться и на моих примерах"), box);
  UseMine->setChecked(true);
  column->addWidget(UseMine);
  ConnectCommand(this, AddButton, &QPushButton::clicked, [this] { AddExample(); });
  ConnectCommand(this, RemoveButton, &QPushButton::clicked, [this] { RemoveExample(); });
  ConnectCommand(this, OpenFolderButton, &QPushButton::clicked, [this] {
    const QString folder = Folder();
    // The folder may not exist until a first example is kept, so it is made before the desktop is
    // asked to open it; mkpath leaves an existing folder as it is.
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  });
}

QString MyExamplesBox::Folder() {
  return QString::fromStdString(
      UserExamplesFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")).string());
}

namespace {

// The folder of a character is named after its template's file (Plus for
// +), which a rename leaves as it is.
QString CharacterFolder(const Lesson& lesson, int k) {
  // Plus.bmp gives Plus; a name without the .bmp ending is taken whole.
  QString file = Text(lesson.TemplateFile(k));
  if (file.endsWith(QStringLiteral(".bmp"))) file.chop(4);
  return file;
}

}  // namespace

void MyExamplesBox::Show() {
  // Set before the folders are read, so a listing that throws is not tried again by the next
  // Refresh(); Forget() or another Show() reads them anew.
  shown_ = true;
  List->clear();
  const Lesson& lesson = lesson_.Model();
  const std::filesystem::path folder = PathOf(Folder());
  counts_.assign(static_cast<std::size_t>(lesson.TemplateCount()), 0);
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    for (const auto& [file, field] : KeptExamples(folder / PathOf(CharacterFolder(lesson, k)))) {
      ++counts_[static_cast<std::size_t>(k - 1)];
      const QString path = Text(file.string());
      const QIcon icon(QPixmap::fromImage(ImageOf(field).scaled(40, 40)));
      auto* item = new QListWidgetItem(icon,
                                       QStringLiteral("%1: %2").arg(Text(lesson.TemplateName(k)),
                                                                    Text(file.filename().string())),
                                       List);
      item->setData(Qt::UserRole, path);
      item->setToolTip(path);
    }
  }
  ShowCounts();
}

void MyExamplesBox::ShowCounts() {
  const Lesson& lesson = lesson_.Model();
  // The box and counts_ can be out of step with the templates until both are renewed, so the loop
  // stops at the shorter of templates and entries, and a character beyond counts_ shows its bare
  // name. With three examples «A» reads «A (3)», with none just «A».
  for (int k = 1; k <= std::min(lesson.TemplateCount(), Character->count()); ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const QString name = Text(lesson.TemplateName(k));
    Character->setItemText(k - 1, i < counts_.size() && counts_[i] > 0
                                      ? QStringLiteral("%1 (%2)").arg(name).arg(counts_[i])
                                      : name);
  }
}

void MyExamplesBox::AddExample() { KeepFieldDrawing(); }

bool MyExamplesBox::KeepFieldDrawing() {
  if (!fieldPicture_) return false;
  const int k = Character->currentIndex() + 1;
  // An empty character box has current index -1, which makes k 0, and templates count from 1.
  if (k < 1) return false;
  const auto folder =
      std::filesystem::path(PathOf(Folder())) / PathOf(CharacterFolder(lesson_.Model(), k));
  SaveNewExample(fieldPicture_(), folder);
  Show();
  return true;
}

void MyExamplesBox::RemoveExample() {
  QListWidgetItem* item = List->currentItem();
  if (item == nullptr) return;
  // The path is copied out of the item here, because Show() clears the list and deletes its items.
  const QString path = item->data(Qt::UserRole).toString();
  if (!Boxes().Ask(this, QStringLiteral("Удалить пример %1?").arg(path))) return;
  const std::filesystem::path file = PathOf(path);
  DeleteKeptExample(file.parent_path(), file.filename().string());
  Show();
}

void MyExamplesBox::Refresh() {
  const Lesson& lesson = lesson_.Model();
  // Read before clear(), which resets the index to -1. The clamp then keeps the choice within the
  // new list: -1 becomes 0, and 12 among ten characters becomes 9.
  const int chosen = Character->currentIndex();
  Character->clear();
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    Character->addItem(Text(lesson.TemplateName(k)));
  }
  Character->setCurrentIndex(std::clamp(chosen, 0, lesson.TemplateCount() - 1));
  ShowCounts();
  if (!shown_) RunCommand(this, [this] { Show(); });
}

}  // namespace ocr::ui
