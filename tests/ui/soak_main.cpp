// A soak of the program's windows: random real input from a fixed seed,
// key presses to the focused widget, strokes on the fields, clicks, context
// menus, the dialogs opened, answered and closed, names typed and files
// chosen that a careless or hostile user would choose. After every step
// nothing outside the user's template folder may have changed; the
// sanitizers, when built in, watch everything else. A failure prints the
// seed and the step, and the same seed and step count replay it:
//
//   ui_soak [--seconds N] [--steps N] [--seed N]

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lesson/state_file.h"
#include "typing.h"
#include "ui/common/guarded_application.h"
#include "ui/common/message_boxes.h"
#include "ui/common/start_up.h"
#include "ui/forms/picture_view.h"
#include "ui/program_windows.h"
#include "ui/windows/examples_window.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/noise_window.h"
#include "ui/windows/weights_window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

namespace fs = std::filesystem;
using Random = std::mt19937_64;

std::uint64_t g_seed = 0;
std::uint64_t g_step = 0;

void SayWhere() {
  std::fprintf(stderr, "soak: seed %llu, step %llu (replay: ui_soak --seed %llu --steps %llu)\n",
               static_cast<unsigned long long>(g_seed), static_cast<unsigned long long>(g_step),
               static_cast<unsigned long long>(g_seed), static_cast<unsigned long long>(g_step));
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "soak: %s\n", what.c_str());
  SayWhere();
  std::fflush(stderr);
  ::_exit(1);  // from inside nested event loops: nothing more may run
}

template <class T>
const T& Pick(Random& random, const std::vector<T>& items) {
  return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
}

bool Chance(Random& random, double p) { return std::bernoulli_distribution(p)(random); }

int Between(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// Everything under a folder but one subfolder: type, mode, size, content or
// link target, by path.
using Snapshot = std::map<std::string, std::string>;

void Take(const fs::path& folder, const std::vector<fs::path>& skip, Snapshot& into) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end;
       it != end; it.increment(error)) {
    if (error) Fail("cannot walk " + folder.string() + ": " + error.message());
    const fs::path path = it->path();
    if (std::find(skip.begin(), skip.end(), path) != skip.end()) {
      it.disable_recursion_pending();
      continue;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) Fail("cannot stat " + path.string());
    // A folder's size is no content of it: it changes as the user's own
    // folders are made beside it.
    std::string entry = std::to_string(info.st_mode) + " " +
                        (S_ISDIR(info.st_mode) ? std::string() : std::to_string(info.st_size)) +
                        " ";
    if (S_ISLNK(info.st_mode)) {
      entry += fs::read_symlink(path, error).string();
    } else if (S_ISREG(info.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      entry.append(std::istreambuf_iterator<char>(in), {});
    }
    into[path.string()] = entry;
  }
}

// Networks that a hostile file would have the program train from: values
// the rule cannot move, a counter at its largest (all refused), and the
// largest values a network may hold (opened, and trained after).
void PlantHostileNetworks(const fs::path& folder) {
  ocr::WeightRandom random(1);
  ocr::LessonState state;
  ocr::InitPerceptron(state.afterStartUp, random);
  state.afterTraining = state.afterStartUp;
  for (const auto name : ocr::kBuiltInTemplateNames) state.names.emplace_back(name);
  const auto plant = [&](const char* name, auto&& edit) {
    ocr::LessonState hostile = state;
    edit(hostile.afterTraining);
    std::ofstream(folder / name) << ocr::StateText(hostile);
  };
  plant("untrainable.json", [](ocr::Perceptron& p) { p.Biases[1] = -1e17; });
  plant("counter-full.json", [](ocr::Perceptron& p) { p.IterationCount = INT32_MAX; });
  plant("at-the-bound.json", [](ocr::Perceptron& p) {
    for (int k = 1; k <= ocr::kMaxOutputs; ++k) {
      p.Biases[k] = k % 2 ? -ocr::kMaxStateMagnitude : ocr::kMaxStateMagnitude;
      for (double& w : p.Weights[k].Storage()) w = p.Biases[k];
    }
  });
}

// The scratch world: a home with the user's folder in it, files outside it
// that hostile names point at, and a copy of the installed templates. What
// a link in the user's folder names as a file is the user's as well: a save
// through the link writes it, as the user asked.
struct World {
  fs::path root, home, outside, linked, installed, folder, examples, settings;

  explicit World(const fs::path& templates) {
    char pattern[] = "/tmp/glyph-soak-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) Fail("no scratch folder");
    root = pattern;
    home = root / "home";
    outside = root / "outside";
    linked = root / "linked";
    installed = root / "installed";
    fs::create_directories(home);
    fs::create_directories(outside / "folder");
    fs::copy(templates, installed);
    fs::create_directories(linked);
    fs::copy_file(templates / "O.bmp", outside / "victim.bmp");
    fs::copy_file(templates / "S.bmp", outside / "folder" / "1.bmp");
    fs::copy_file(templates / "O.bmp", linked / "linked.bmp");
    std::ofstream(outside / "notes.txt") << "a file the program must never touch\n";
    std::ofstream(home / ".profile") << "# the user's own\n";
    folder = home / ".local/share/glyph-perceptron/templates";
    examples = folder.parent_path() / "examples";
    // The scale chosen by key is kept there.
    settings = home / ".config/glyph-perceptron";
    fs::create_directories(settings);
  }
  ~World() {
    std::error_code error;
    fs::remove_all(root, error);
  }

  Snapshot Outside() const {
    Snapshot snapshot;
    // The user's examples and settings are the user's as the templates are.
    Take(root, {folder, examples, linked, settings}, snapshot);
    return snapshot;
  }

  // Names in the user's folder that lead elsewhere or are no picture; put
  // back whenever a save has replaced one.
  void PlantHostileNames() const {
    std::error_code error;
    const auto link = [&](const fs::path& target, const char* name) {
      if (!fs::is_symlink(folder / name)) {
        fs::remove_all(folder / name, error);
        fs::create_symlink(target, folder / name, error);
      }
    };
    link(linked / "linked.bmp", "link-out.bmp");
    link(linked / "nothing.bmp", "dangling.bmp");
    link(folder / "loop.bmp", "loop.bmp");
    link(outside / "folder", "outdir");
    if (!fs::is_fifo(folder / "fifo.bmp")) {
      fs::remove_all(folder / "fifo.bmp", error);
      ::mkfifo((folder / "fifo.bmp").c_str(), 0600);
    }
    if (!fs::is_directory(folder / "dir.bmp")) {
      fs::remove_all(folder / "dir.bmp", error);
      fs::create_directory(folder / "dir.bmp", error);
    }
    std::ofstream(folder / "notabmp.bmp") << "not a picture";
    PlantHostileNetworks(folder);
    std::ofstream(folder / "huge.bmp", std::ios::binary) << std::string(
        "BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00"
        "\xff\xff\xff\x7f\xff\xff\xff\x7f\x01\x00\x18\x00",
        30);
    PlantHostileExamples();
  }

  // The examples folder as a clumsy user or an attacker leaves it: a
  // character's folder that leads elsewhere, links, a FIFO, a damaged
  // picture, a note and a folder among the drawings, and a drawing from
  // another program. «Мои примеры» and the course meet them all.
  void PlantHostileExamples() const {
    std::error_code error;
    fs::create_directories(examples / "O" / "inner", error);
    fs::create_directories(examples / "L", error);
    const auto link = [&](const fs::path& target, const fs::path& name) {
      if (!fs::is_symlink(name)) {
        fs::remove_all(name, error);
        fs::create_symlink(target, name, error);
      }
    };
    link(outside / "folder", examples / "S");
    link(outside / "victim.bmp", examples / "O" / "7.bmp");
    link(examples / "O" / "8.bmp", examples / "O" / "8.bmp");
    link(examples / "O" / "nothing.bmp", examples / "O" / "9.bmp");
    if (!fs::is_fifo(examples / "O" / "fifo.bmp")) {
      fs::remove_all(examples / "O" / "fifo.bmp", error);
      ::mkfifo((examples / "O" / "fifo.bmp").c_str(), 0600);
    }
    std::ifstream whole(installed / "O.bmp", std::ios::binary);
    std::string cut(100, '\0');
    whole.read(cut.data(), 100);
    std::ofstream(examples / "O" / "cut.bmp", std::ios::binary) << cut;
    std::ofstream(examples / "O" / "notes.txt") << "O, drawn by the class";
    if (!fs::exists(examples / "L" / "ell.jpg")) {
      fs::copy_file(fs::path(GLYPH_PICTURES_DIR) / "ell.jpg", examples / "L" / "ell.jpg", error);
    }
  }
};

// Names a user might give in the file dialogs; the empty one cancels.
const std::vector<QString> kSaveNames = {
    QString(),
    QStringLiteral("soak.bmp"),
    QStringLiteral("net.json"),
    QStringLiteral("рисунок"),
    QStringLiteral("a\nb.bmp"),
    QString(300, QChar('x')) + QStringLiteral(".bmp"),
    QStringLiteral("link-out.bmp"),
    QStringLiteral("dangling.bmp"),
    QStringLiteral("loop.bmp"),
    QStringLiteral("fifo.bmp"),
    QStringLiteral("dir.bmp"),
    QStringLiteral("notabmp.bmp"),
    QStringLiteral("O.bmp"),
    QStringLiteral("missing/x.bmp"),
    QStringLiteral(".hidden.bmp"),
    QStringLiteral("dir.bmp/"),
};

const std::vector<QString> kOpenNames = {
    QString(),
    QStringLiteral("soak.bmp"),
    QStringLiteral("net.json"),
    QStringLiteral("link-out.bmp"),
    QStringLiteral("dangling.bmp"),
    QStringLiteral("loop.bmp"),
    QStringLiteral("fifo.bmp"),
    QStringLiteral("dir.bmp"),
    QStringLiteral("notabmp.bmp"),
    QStringLiteral("huge.bmp"),
    QStringLiteral("outdir/victim.bmp"),
    QStringLiteral("Q.bmp"),
    QStringLiteral("/dev/zero"),
    QStringLiteral("/proc/self/mem"),
    QStringLiteral("/etc/passwd"),
    QStringLiteral("untrainable.json"),
    QStringLiteral("counter-full.json"),
    QStringLiteral("at-the-bound.json"),
};

// Names typed into a template dialog.
const std::vector<QString> kTypedNames = {
    QString(),
    QStringLiteral("Мой"),
    QStringLiteral("../evil"),
    QStringLiteral("a/b"),
    QStringLiteral("  "),
    QStringLiteral("O"),
    QStringLiteral("Empty"),
    QStringLiteral("link-out"),
    QStringLiteral("dangling"),
    QStringLiteral("fifo"),
    QStringLiteral("dir"),
    QStringLiteral("soak"),
    QStringLiteral("."),
    QString(250, QChar(0x044F)),
    QStringLiteral("x\ty"),
    QStringLiteral("Жук длинно+"),
};

// Boxes that never block: the answer and the chosen file are drawn from the
// soak's generator.
struct SoakBoxes : ocr::ui::MessageBoxes {
  SoakBoxes(Random& r, const World& world)
      : random(r),
        folders{QString(),
                QStringLiteral("."),
                QString::fromStdString(world.examples.string()),
                QString::fromStdString((world.examples / "S").string()),
                QStringLiteral("outdir"),
                QStringLiteral("fifo.bmp")} {}
  void Message(QWidget*, const QString&) override { ++messages; }
  void Error(QWidget*, const QString& text) override {
    ++errors;
    // A command that failed for a reason the program did not foresee: the
    // box kept the program alive, but it is a fault all the same.
    if (text.startsWith(QStringLiteral("Команда не выполнена из-за"))) {
      Fail("a command failed unforeseen: " + text.toStdString());
    }
  }
  bool Ask(QWidget*, const QString&) override {
    ++questions;
    return Chance(random, 0.5);
  }
  QString SaveFileName(QWidget*, const QString&, ocr::ui::FileKind, const QString&) override {
    return Pick(random, kSaveNames);
  }
  QString OpenFileName(QWidget*, const QString&, ocr::ui::FileKind) override {
    return Pick(random, kOpenNames);
  }
  // A folder of drawings: the soak's, the user's examples, one that leads
  // elsewhere, no folder at all, or none.
  QString FolderName(QWidget*, const QString&) override { return Pick(random, folders); }
  // Prints to a file in the soak's folder, or cancels. (The print dialog
  // is Qt's own; the soak's hostile names are for the program's saves.)
  bool Print(QWidget*, QPrinter& printer) override {
    if (!Chance(random, 0.5)) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("soak-print.pdf"));
    return true;
  }

  Random& random;
  const std::vector<QString> folders;
  long messages = 0, errors = 0, questions = 0;
};

const std::vector<int> kKeys = {
    Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Space,  Qt::Key_Return, Qt::Key_Enter,
    Qt::Key_Escape, Qt::Key_Up,      Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right,
    Qt::Key_Home,   Qt::Key_End,     Qt::Key_PageUp, Qt::Key_Delete, Qt::Key_Backspace,
    Qt::Key_A,      Qt::Key_7,       Qt::Key_0,
};

class Soak : public QObject {
 public:
  Soak(ocr::ui::ProgramWindows& windows, World& world, SoakBoxes& boxes, Random& random,
       double seconds, std::uint64_t steps)
      : windows_(windows),
        world_(world),
        boxes_(boxes),
        random_(random),
        seconds_(seconds),
        steps_(steps),
        outside_(world.Outside()) {
    clock_.start();
  }

  void Start() {
    QTimer::singleShot(0, this, [this] { Tick(); });
  }
  std::uint64_t Steps() const { return g_step; }
  // How often each kind of dialog and menu was opened, and each window
  // acted on.
  std::string Opened() const {
    const auto list = [](const std::map<std::string, long>& counts) {
      std::string text;
      for (const auto& [kind, count] : counts) {
        text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(count);
      }
      return text;
    };
    return list(opened_) + "; acted on: " + list(actedOn_);
  }

 private:
  void Tick() {
    if (stopping_) {
      WindDown();
      return;
    }
    // Scheduled first: an action that opens a modal dialog returns only when
    // it closes, and the steps go on inside its loop meanwhile.
    QTimer::singleShot(0, this, [this] { Tick(); });
    // While an action runs, only a window it opened (a dialog, a menu) is
    // acted on; anything else waits for the action to end.
    QWidget* const top = Top();
    if (top != nullptr && top != lastTop_) ++opened_[top->metaObject()->className()];
    lastTop_ = top;
    if (acting_ > 0 && top == actingOn_) return;
    ++g_step;
    if (g_step % 25 == 0) world_.PlantHostileNames();
    QWidget* const outer = actingOn_;
    ++acting_;
    actingOn_ = top;
    Act(Target());
    --acting_;
    actingOn_ = outer;
    if (world_.Outside() != outside_) Fail("something outside the user's folder changed");
    if (!fs::exists(world_.folder)) Fail("the user's folder is gone");
    if ((steps_ > 0 && g_step >= steps_) ||
        (steps_ == 0 && clock_.elapsed() >= static_cast<qint64>(seconds_ * 1000))) {
      stopping_ = true;
    }
  }

  // Closes popups and dialogs one at a time, then ends the program.
  void WindDown() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
    } else if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
    } else {
      QApplication::quit();
      return;
    }
    QTimer::singleShot(0, this, [this] { WindDown(); });
  }

  // The open menu or modal dialog, which takes all input; none otherwise.
  static QWidget* Top() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    return QApplication::activeModalWidget();
  }

  QWidget* Target() {
    if (QWidget* top = Top()) return top;
    QWidget* weights = windows_.Weights();
    if (weights != nullptr && weights->isVisible() && Chance(random_, 0.3)) return weights;
    QWidget* noise = windows_.Noise();
    if (noise != nullptr && noise->isVisible() && Chance(random_, 0.3)) return noise;
    QWidget* examples = windows_.Examples();
    if (examples != nullptr && examples->isVisible() && Chance(random_, 0.3)) return examples;
    QWidget* learning = windows_.Learning();
    if (learning != nullptr && learning->isVisible() && Chance(random_, 0.4)) return learning;
    return &windows_.form1;
  }

  QWidget* Focused(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->window() == window ? focus : window;
  }

  template <class T>
  std::vector<T*> Visible(QWidget* window) {
    std::vector<T*> found;
    for (T* child : window->findChildren<T*>()) {
      if (child->isVisible() && child->isEnabled()) found.push_back(child);
    }
    return found;
  }

  void Act(QWidget* window) {
    ++actedOn_[window->metaObject()->className()];
    if (window == QApplication::activePopupWidget()) {
      // A menu: leave it, or walk down it and take an entry.
      if (Chance(random_, 0.4)) {
        QTest::keyClick(window, Qt::Key_Escape);
      } else {
        for (int i = Between(random_, 1, 5); i > 0; --i) QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
      }
      return;
    }
    if ((window == windows_.Learning() || window == windows_.Examples()) && Chance(random_, 0.3)) {
      PointAt(window);
      return;
    }
    const int roll = Between(random_, 0, 99);
    if (roll < 25) {
      PressKey(window);
    } else if (roll < 43) {
      Stroke(window);
    } else if (roll < 60) {
      ClickButton(window);
    } else if (roll < 70) {
      TypeName(window);
    } else if (roll < 78) {
      ContextMenu(window);
    } else if (roll < 90) {
      Shortcut(window);
    } else if (roll < 95) {
      ChoosePreset(window);
    } else if (window != &windows_.form1) {
      window->close();  // a dialog or the weights window, closed as a user closes it
    }
  }

  // A tab, a bar, a map cell, a chart point or a listed example: clicked,
  // or hovered for its values.
  void PointAt(QWidget* window) {
    std::vector<QWidget*> targets;
    for (QListWidget* list : Visible<QListWidget>(window)) targets.push_back(list->viewport());
    for (QWidget* child : Visible<QWidget>(window)) {
      if (qobject_cast<QTabBar*>(child) || qobject_cast<ocr::ui::NetInputBars*>(child) ||
          qobject_cast<ocr::ui::ValueGrid*>(child) ||
          qobject_cast<ocr::ui::LearningCurve*>(child)) {
        targets.push_back(child);
      }
    }
    if (targets.empty()) return;
    QWidget* target = Pick(random_, targets);
    const QPoint at(Between(random_, 1, std::max(1, target->width() - 1)),
                    Between(random_, 1, std::max(1, target->height() - 1)));
    if (Chance(random_, 0.5)) {
      QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    } else {
      QHelpEvent hover(QEvent::ToolTip, at, target->mapToGlobal(at));
      QApplication::sendEvent(target, &hover);
    }
  }

  void PressKey(QWidget* window) {
    const auto key = static_cast<Qt::Key>(Pick(random_, kKeys));
    const Qt::KeyboardModifiers modifiers =
        Chance(random_, 0.1) ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::keyClick(Focused(window), key, modifiers);
  }

  void Shortcut(QWidget* window) {
    // The last three: the projector scale, larger, smaller and back.
    static const std::vector<int> keys = {Qt::Key_S,    Qt::Key_O,     Qt::Key_G, Qt::Key_N,
                                          Qt::Key_L,    Qt::Key_W,     Qt::Key_A, Qt::Key_E,
                                          Qt::Key_Plus, Qt::Key_Minus, Qt::Key_0};
    // With Shift: the network's save and open.
    QTest::keyClick(
        Focused(window), static_cast<Qt::Key>(Pick(random_, keys)),
        Chance(random_, 0.3) ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
  }

  void Stroke(QWidget* window) {
    const auto fields = Visible<ocr::ui::PictureView>(window);
    if (fields.empty()) return;
    QWidget* field = Pick(random_, fields);
    const auto point = [&] {
      return QPoint(Between(random_, 1, field->width() - 1),
                    Between(random_, 1, field->height() - 1));
    };
    const Qt::MouseButton button = Chance(random_, 0.9) ? Qt::LeftButton : Qt::RightButton;
    QTest::mousePress(field, button, Qt::NoModifier, point());
    for (int i = Between(random_, 0, 25); i > 0; --i) QTest::mouseMove(field, point());
    QTest::mouseRelease(field, button, Qt::NoModifier, point());
  }

  void ClickButton(QWidget* window) {
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* button : Visible<QAbstractButton>(window)) {
      // «Выход» would end the soak, and «Открыть папку» hand a folder to the
      // desktop's file manager: everything else is fair.
      const auto* examples = windows_.Examples();
      if (button == windows_.form1.Button14 ||
          (examples != nullptr && button == examples->OpenFolderButton)) {
        continue;
      }
      buttons.push_back(button);
    }
    if (buttons.empty()) return;
    QAbstractButton* button = Pick(random_, buttons);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      QPoint(button->width() / 2 + 1, button->height() / 2));
  }

  void TypeName(QWidget* window) {
    const auto edits = Visible<QLineEdit>(window);
    if (edits.empty()) return;
    QLineEdit* edit = Pick(random_, edits);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    if (Chance(random_, 0.3)) {
      // As an assistive tool sets a field's text: past what typing takes.
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
      if (accessible != nullptr && accessible->editableTextInterface() != nullptr) {
        accessible->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()),
                                                         Pick(random_, kTypedNames));
      }
    } else {
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(edit, Qt::Key_Delete);
      ocr::ui::testing_support::TypeText(edit, Pick(random_, kTypedNames));
    }
    if (Chance(random_, 0.5)) QTest::keyClick(edit, Qt::Key_Return);
  }

  void ContextMenu(QWidget* window) {
    auto children = Visible<QWidget>(window);
    children.push_back(window);
    QWidget* target = Pick(random_, children);
    const QPoint at(Between(random_, 1, std::max(1, target->width() - 1)),
                    Between(random_, 1, std::max(1, target->height() - 1)));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
  }

  // The rate list, by keys to the combo box itself.
  void ChoosePreset(QWidget* window) {
    const auto combos = Visible<QComboBox>(window);
    if (combos.empty()) return;
    QComboBox* combo = Pick(random_, combos);
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Chance(random_, 0.5) ? Qt::Key_Down : Qt::Key_Up);
  }

  ocr::ui::ProgramWindows& windows_;
  World& world_;
  SoakBoxes& boxes_;
  Random& random_;
  double seconds_;
  std::uint64_t steps_;
  Snapshot outside_;
  QElapsedTimer clock_;
  bool stopping_ = false;
  int acting_ = 0;
  QWidget* actingOn_ = nullptr;
  QWidget* lastTop_ = nullptr;
  std::map<std::string, long> opened_;
  std::map<std::string, long> actedOn_;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20;
  std::uint64_t steps = 0;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds") {
      seconds = std::stod(argv[i + 1]);
    } else if (option == "--steps") {
      steps = std::stoull(argv[i + 1]);
    } else if (option == "--seed") {
      seed = std::stoull(argv[i + 1]);
    } else {
      std::cerr << "usage: ui_soak [--seconds N] [--steps N] [--seed N]\n";
      return 2;
    }
  }
  g_seed = seed;
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(SayWhere);
#endif
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The headless platform says so at every raise and grab.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (!text.startsWith(QStringLiteral("This plugin does not support"))) {
      std::cerr << qPrintable(text) << '\n';
    }
    if (type == QtFatalMsg) std::abort();
  });

  World world(GLYPH_TEMPLATE_DIR);
  qputenv("HOME", world.home.string().c_str());
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CONFIG_HOME");  // the scale kept goes to the world's home
  ocr::ui::GuardedApplication application(argc, argv);
  ocr::ui::SetUpApplication();
  if (!ocr::ui::EnterUserTemplateFolder(world.installed, std::cerr)) Fail("no user folder");
  world.PlantHostileNames();

  Random random(seed);
  SoakBoxes boxes(random, world);
  ocr::ui::SetBoxes(&boxes);
  long finished = 0;
  std::string opened;
  {
    ocr::ui::ProgramWindows windows(seed);
    windows.window.show();
    Soak soak(windows, world, boxes, random, seconds, steps);
    soak.Start();
    QApplication::exec();
    finished = static_cast<long>(soak.Steps());
    opened = soak.Opened();
  }
  ocr::ui::SetBoxes(nullptr);
  std::cout << "soak: seed " << seed << ", " << finished << " steps; " << boxes.messages
            << " messages, " << boxes.errors << " errors, " << boxes.questions
            << " questions; opened: " << opened << "; nothing outside the user's folder changed\n";
  if (::chdir("/") != 0) return 1;
  return 0;
}
