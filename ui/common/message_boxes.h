#pragma once

// Every message and error box of the program goes through here, so that
// tests can see the texts without a modal loop; and every command runs
// through RunCommand, the one place where a file failure ends a handler.

#include <QFileDialog>
#include <QFileIconProvider>
#include <QObject>
#include <QPrinter>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <type_traits>

#include "lesson/lesson.h"
#include "templates/bmp_file.h"

namespace ocr::ui {

// What a file dialog chooses: a BMP picture, a kept network (JSON), or an
// exported figure.
enum class FileKind { Picture, Network, Lesson, Csv, PngPicture, SvgPicture, PdfDocument };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with one text and one OK button.
  virtual void Message(QWidget* parent, const QString& text) = 0;
  // A modal error box, for a failure that ended a command.
  virtual void Error(QWidget* parent, const QString& text) = 0;
  // A modal question with «Да» and «Нет»: true for «Да».
  virtual bool Ask(QWidget* parent, const QString& text) = 0;
  // A standard file dialog for files of the kind, starting where
  // FileDialogFolder says: the chosen file's path, or an empty text when the
  // user cancels.
  // Saving asks nothing about an existing file and adds no suffix; the
  // caller does both, whichever boxes are in use. `suggested` is the name
  // the dialog offers (what is saved, named), in the folder it opens at.
  virtual QString SaveFileName(QWidget* parent, const QString& title, FileKind kind,
                               const QString& suggested) = 0;
  virtual QString OpenFileName(QWidget* parent, const QString& title, FileKind kind) = 0;
  // A standard dialog that chooses a folder: its path, or an empty text
  // when the user cancels.
  virtual QString FolderName(QWidget* parent, const QString& title) = 0;
  // The standard print dialog, which sets up `printer`: false when the user
  // cancels.
  virtual bool Print(QWidget* parent, QPrinter& printer) = 0;
};

// Tells a file's type and icon in the file dialogs by its name alone. Qt's
// own way reads a file's first bytes to guess its type, and reading a
// special file such as /proc/kmsg waits for ever.
class NameOnlyFileTypes : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override;
  QIcon icon(const QFileInfo& info) const override;
  using QFileIconProvider::icon;
};

// The file dialog the boxes show for files of the kind, in `folder`, before
// it is shown: it never reads a file to tell its type.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& title,
                                            const QString& folder, FileKind kind,
                                            QFileDialog::AcceptMode mode);

// Where a file dialog starts: the folder of the last file chosen in this
// session, else the user's pictures folder, else home; never the hidden
// template folder the program works in. A folder that is gone is skipped.
QString FileDialogFolder(const QString& last, const QString& pictures, const QString& home);

// Asks whether the file (shown with its full path) may be replaced.
bool AskToReplace(QWidget* window, const QString& fileName);

// The file a save goes to: chosen in the save dialog, `suffix` added when
// the name has none, and, when anything has that name (a file, a folder, a
// link even dangling or a loop), replaced only if the user says so. An empty
// text when the user cancels or says no. Saving then replaces a link
// itself, never what it points to.
QString FileToReplace(QWidget* window, const QString& title, FileKind kind, const QString& suffix,
                      const QString& suggested);

// The boxes in use: modal Qt message boxes unless a test installed its own.
MessageBoxes& Boxes();
// Installs other boxes (nullptr brings back the Qt ones); the caller keeps
// ownership.
void SetBoxes(MessageBoxes* boxes);

// What the error box says of a command that `failure` ended: a file's
// full path and the reason, the lesson's own refusal, or, for a fault of
// the program itself, that the command was not made and why.
QString CommandFailureText(const std::exception_ptr& failure);

// Runs a command handler; a template file that cannot be read or written
// ends it at the failing step with an error box naming the file and the
// reason, and the program goes on; so does training that stopped short, a
// command the lesson refuses and anything else the command throws: no
// command ends the program.
template <class Handler>
void RunCommand(QWidget* window, Handler&& handler) {
  try {
    handler();
  } catch (...) {
    Boxes().Error(window, CommandFailureText(std::current_exception()));
  }
}

// Connects a control's signal to a handler that runs as one command of the
// window.
template <class Sender, class Signal, class Handler>
void ConnectCommand(QWidget* window, Sender* sender, Signal signal, Handler handler) {
  QObject::connect(sender, signal, window, [window, handler](auto... args) {
    RunCommand(window, [&] {
      // A handler may leave out the signal's arguments, as clicked(bool)'s.
      if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>) {
        handler(args...);
      } else {
        handler();
      }
    });
  });
}

}  // namespace ocr::ui
