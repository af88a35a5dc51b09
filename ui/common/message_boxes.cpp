/*
 * Shows the program's message boxes and its file, folder and print dialogs, and words the failures
 * they report. Callers reach them through Boxes(), which returns the Qt implementation unless
 * SetBoxes has put another in its place. FileToReplace builds on that interface to settle the
 * name, suffix and overwrite question of a save. The Qt boxes remember the last folder chosen, and
 * opening, saving and choosing a folder all start from it.
 */
#include "ui/common/message_boxes.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPushButton>
#include <QStandardPaths>

#include "templates/file_io.h"
#include "templates/picture_reader.h"
#include "ui/common/qt_text.h"

namespace ocr::ui {

// Rethrows the stored exception so that the catch clauses can sort it by type; `failure` must
// therefore hold one. The clauses are tried from the top, so std::bad_alloc has to stay above
// std::exception, its base class. The first three kinds carry a text fit for the user and are
// shown as they are, while the rest are worded as a command that was not carried out.
QString CommandFailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const TemplateFileError& error) {
    return QString::fromStdString(error.UserText());
  } catch (const TrainingStoppedError& error) {
    return QString::fromStdString(error.what());
  } catch (const LessonRefusal& error) {
    return QString::fromStdString(error.what());
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Команда не выполнена: не хватило памяти.");
  } catch (const std::exception& error) {
    return QStringLiteral("Команда не выполнена из-за ошибки в программе: %1")
        .arg(QString::fromStdString(error.what()));
  } catch (...) {
    return QStringLiteral("Команда не выполнена из-за неизвестной ошибки в программе.");
  }
}

namespace {

const QString kProgramTitle = QStringLiteral("Персептрон");

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  // Works on a copy of the text, turning carriage returns into the line feeds that QMessageBox
  // breaks lines at.
  QMessageBox box(icon, title, QString(text).replace(QChar('\r'), QChar('\n')),
                  QMessageBox::NoButton, parent);
  box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
  box.exec();
}

class QtBoxes : public MessageBoxes {
 public:
  void Message(QWidget* parent, const QString& text) override {
    ShowBox(parent, QMessageBox::NoIcon, kProgramTitle, text);
  }
  void Error(QWidget* parent, const QString& text) override {
    ShowBox(parent, QMessageBox::Critical, QStringLiteral("Ошибка"), text);
  }
  bool Ask(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::Question, kProgramTitle, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    // «Нет» is the default button, so pressing Enter straight away does not agree to anything.
    box.setDefaultButton(box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole));
    box.exec();
    // Compares with the one button that means yes, so closing the box in another way counts as no.
    return box.clickedButton() == yes;
  }
  QString SaveFileName(QWidget* parent, const QString& title, FileKind kind,
                       const QString& suggested) override {
    return ChosenFile(parent, title, kind, QFileDialog::AcceptSave, suggested);
  }
  QString OpenFileName(QWidget* parent, const QString& title, FileKind kind) override {
    return ChosenFile(parent, title, kind, QFileDialog::AcceptOpen);
  }
  QString FolderName(QWidget* parent, const QString& title) override {
    // Static because the dialog does not take ownership of its icon provider, which must outlive
    // it.
    static NameOnlyFileTypes types;
    const QString start = FileDialogFolder(
        lastFolder_, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QDir::homePath());
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setIconProvider(&types);
    // Cancelling returns before lastFolder_ is touched, so the next dialog starts where this one
    // did.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The chosen folder itself is remembered, whereas ChosenFile remembers the folder that holds
    // the chosen file.
    lastFolder_ = dialog.selectedFiles().constFirst();
    return lastFolder_;
  }
  bool Print(QWidget* parent, QPrinter& printer) override {
    // As it is made, Qt's dialog names the file to print to in the working
    // folder, which is the templates folder here: the documents instead
    // (the file is named after the printer's document).
    const QString working = QDir::currentPath();
    // The working folder belongs to the whole process, so it is changed only while the dialog is
    // constructed and put back before exec() starts handling events.
    QDir::setCurrent(FileDialogFolder(
        {}, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()));
    QPrintDialog dialog(&printer, parent);
    QDir::setCurrent(working);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    return dialog.exec() == QDialog::Accepted;
  }

 private:
  QString ChosenFile(QWidget* parent, const QString& title, FileKind kind,
                     QFileDialog::AcceptMode mode, const QString& suggested = {}) {
    const QString start = FileDialogFolder(
        lastFolder_, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QDir::homePath());
    const auto dialog = MakeFileDialog(parent, title, start, kind, mode);
    // Joined to the start folder, so the dialog offers the name in the folder it opens at.
    if (!suggested.isEmpty()) dialog->selectFile(QDir(start).filePath(suggested));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    const QString chosen = dialog->selectedFiles().constFirst();
    // One folder serves every FileKind, for opening and saving alike: after a picture is opened, a
    // CSV save starts in that picture's folder.
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
  }

  QString lastFolder_;  // of this session, for the next file dialog
};

// What the one picture reader reads, in the window and the companion alike.
QString PicturesRead() {
  return QStringLiteral("Рисунки (%1)").arg(Text(std::string(PicturePatterns())));
}

QtBoxes qtBoxes;
// Never null: it starts at the Qt boxes, and SetBoxes turns a null pointer back into them. Boxes()
// can therefore dereference it unchecked.
MessageBoxes* current = &qtBoxes;

}  // namespace

QString NameOnlyFileTypes::type(const QFileInfo& info) const {
  // Tested before isDir(), since a root is a directory too and would otherwise be called a folder.
  if (info.isRoot()) return QStringLiteral("Диск");
  if (info.isDir()) return QStringLiteral("Папка");
  if (info.isFile()) {
    // MatchExtension keeps the lookup to the file name; the default mode may open the file and
    // read its contents.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }
  // What is left is neither a directory nor a regular file, such as a device, a pipe or a socket.
  return QStringLiteral("Особый файл");
}

// Uses just the two generic icons, so no file has to be examined to find a more exact one.
QIcon NameOnlyFileTypes::icon(const QFileInfo& info) const {
  return QFileIconProvider::icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                              : QAbstractFileIconProvider::File);
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& title,
                                            const QString& folder, FileKind kind,
                                            QFileDialog::AcceptMode mode) {
  static NameOnlyFileTypes types;
  // The lambda is called on the spot to make the filter a constant. Every FileKind needs its own
  // case here; a kind without one would fall through to the empty text below.
  const QString filter = [kind, mode] {
    switch (kind) {
      case FileKind::Picture:
        // A drawing is opened from any picture Qt reads, and saved as BMP.
        return mode == QFileDialog::AcceptOpen ? PicturesRead()
                                               : QStringLiteral("Рисунки BMP (*.bmp)");
      case FileKind::Network:
        return QStringLiteral("Сети персептрона JSON (*.json)");
      case FileKind::Lesson:
        return QStringLiteral("Уроки персептрона JSON (*.json)");
      case FileKind::Csv:
        return QStringLiteral("Таблицы CSV (*.csv)");
      case FileKind::PngPicture:
        return QStringLiteral("Рисунки PNG (*.png)");
      case FileKind::SvgPicture:
        return QStringLiteral("Рисунки SVG (*.svg)");
      case FileKind::PdfDocument:
        return QStringLiteral("Документы PDF (*.pdf)");
    }
    return QString();
  }();
  // The second filter, for all files, lets the user reach a file whose name does not end in the
  // usual suffix.
  auto dialog = std::make_unique<QFileDialog>(parent, title, folder,
                                              filter + QStringLiteral(";;Все файлы (*)"));
  dialog->setAcceptMode(mode);
  // Saving has to accept a name that does not exist yet, while opening must insist on a file that
  // does.
  dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                      : QFileDialog::ExistingFile);
  // The program asks about an existing file itself, in its own words.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setIconProvider(&types);
  return dialog;
}

QString FileToReplace(QWidget* window, const QString& title, FileKind kind, const QString& suffix,
                      const QString& suggested) {
  // A name offered is a name only: never a path of its own.
  QString offered = suggested;
  // A slash would make part of the name a folder. With the suffix .csv, a suggested "Веса 1/2" is
  // offered as "Веса 1_2.csv".
  offered.replace(QChar('/'), QChar('_'));
  if (!offered.isEmpty() && !offered.endsWith(suffix)) offered += suffix;
  QString fileName = Boxes().SaveFileName(window, title, kind, offered);
  if (fileName.isEmpty()) return {};
  // Added only when the name has no suffix at all: with .json, "net" becomes "net.json", while
  // "net.txt" stays as typed.
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += suffix;
  // Checked after the suffix is added, so the question concerns the name that will really be
  // written. A free name skips the question, and a refusal gives the same empty text as
  // cancelling.
  if (NameIsTaken(QFile::encodeName(fileName).toStdString()) && !AskToReplace(window, fileName)) {
    return {};
  }
  return fileName;
}

bool AskToReplace(QWidget* window, const QString& fileName) {
  // The path is made absolute so that the user sees which folder the file is in, even if the name
  // was relative.
  return Boxes().Ask(window, QStringLiteral("Файл %1 уже существует. Заменить его?")
                                 .arg(QFileInfo(fileName).absoluteFilePath()));
}

QString FileDialogFolder(const QString& last, const QString& pictures, const QString& home) {
  // The first candidate that is still a directory wins. Before any choice `last` is empty, so the
  // pictures folder is tried next; `home` is returned without a check, as the last resort.
  for (const QString& folder : {last, pictures}) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  }
  return home;
}

MessageBoxes& Boxes() { return *current; }

// Only the pointer is kept, so installed boxes must stay alive until another call replaces them.
void SetBoxes(MessageBoxes* boxes) { current = boxes ? boxes : &qtBoxes; }

}  // namespace ocr::ui
