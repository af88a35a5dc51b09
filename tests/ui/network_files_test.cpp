// Networks kept from the window and taken up again, in the window and by the
// companion.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QMenu>
#include <QProcess>
#include <QWindow>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../engine/reference_rule.h"
#include "../support/training_loop.h"
#include "companion/companion.h"
#include "engine/float_text.h"
#include "lesson/lesson_texts.h"
#include "lesson/state_file.h"
#include "templates/file_io.h"
#include "ui/windows/learning_window.h"
#include "ui/windows/weights_window.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using reference::BitIdentical;
using testing_support::ProgramTest;

QStringList Row(const StringGrid* grid, int row) {
  QStringList cells;
  for (int column = 0; column < kMaxOutputs; ++column) cells << grid->Cell(column, row);
  return cells;
}

class Networks : public ProgramTest {
 protected:
  std::string Kept() const { return StateText(lesson->Model().State()); }
  // A trained lesson with a user template, at the rate 0.7.
  void Teach() {
    testing_support::ChooseFromList(form1->ComboBox1, 1);
    WithDialog(form1->Button13, form2, [&] {
      GlyphRaster own;
      for (int i = 6; i < 24; ++i) own.SetPixel(i, 30 - i, kBlack);
      DrawRaster(form2->Image1, own);
      testing_support::TypeName(form2->Edit1, "Косая");
      Click(form2->Button1);
    });
    Click(form1->Button11);
  }
};

TEST_F(Networks, SavedAndOpenedAgainTheWindowGoesOnAsBefore) {
  Start(31);
  Teach();
  const std::string kept = Kept();
  const QStringList biases = Row(form1->StringGrid4, 1);
  boxes.fileName = QString::fromStdString(File("урок"));
  Press(Qt::Key_S);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  EXPECT_EQ(boxes.fileDialogs, QStringList{QStringLiteral("Сохранить сеть")});
  const auto bytes = ocr::testing_support::ReadBytes(File("урок.json"));
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == kept) << "the file is the state";

  // Meanwhile the lesson went elsewhere: the other rate, a template.
  testing_support::ChooseFromList(form1->ComboBox1, 0);
  Click(form1->Button4);
  ASSERT_NE(Kept(), kept);
  boxes.fileName = QString::fromStdString(File("урок.json"));
  Press(Qt::Key_O);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  EXPECT_TRUE(Kept() == kept) << "the opened state is the saved one";
  EXPECT_EQ(form1->OutputCount(), 10);
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "Косая");
  EXPECT_EQ(Row(form1->StringGrid4, 1), biases);

  // The next commands go on from the loaded weights: a template button, then
  // a run, which starts afresh for nothing saved before the load.
  Perceptron expected =
      ParseState(std::span(reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size()))
          .afterTraining;
  Training(expected, LoadPictureFile(File("S.bmp")), 3);
  Click(form1->Button4);
  EXPECT_TRUE(BitIdentical(lesson->Model().Network(), expected));
  for (int pass = 1; pass <= expected.PassCount; ++pass) {
    for (int index = 1; index <= kBuiltInTemplateCount; ++index) {
      Training(expected, LoadPictureFile(File(std::string(kBuiltInTemplateFiles[index - 1]))),
               index);
    }
  }
  Click(form1->Button11);
  EXPECT_TRUE(BitIdentical(lesson->Model().Network(), expected));
}

// The same network, handed to the companion, recognises every drawing as
// the window does.
TEST_F(Networks, TheCompanionRecognisesWithTheWindowsNetwork) {
  Start(8);
  Teach();
  boxes.fileName = QString::fromStdString(File("сеть.json"));
  Press(Qt::Key_S);
  std::vector<std::string> drawings;
  for (const char* name : {"O.bmp", "Q.bmp", "S.bmp", "L.bmp", "5.bmp", "4.bmp", "3.bmp",
                           "Plus.bmp", "Ampersant.bmp", "Косая.bmp", "Empty.bmp"}) {
    drawings.push_back(File(name));
  }
  companion::Options options;
  options.loadState = File("сеть.json");
  options.json = true;
  options.drawings = drawings;
  std::ostringstream out, err;
  ASSERT_EQ(companion::Run(options, out, err), 0) << err.str();
  const auto report = nlohmann::json::parse(out.str());
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    const Recognition window = lesson->Model().Recognize(LoadPictureFile(drawings[i]));
    const auto& graded = report["drawings"][i];
    EXPECT_EQ(graded["winnerIndex"].is_null() ? 0 : graded["winnerIndex"].get<int>(),
              window.winner.value_or(0))
        << drawings[i];
    for (int k = 1; k <= window.OutputCount; ++k) {
      EXPECT_EQ(graded["netInputs"][static_cast<std::size_t>(k - 1)].get<double>(),
                window.DrawnNetInput[k])
          << drawings[i] << " output " << k;
    }
  }
}

struct BadNetwork {
  const char* name;
  void (*make)(const std::string& path, const std::string& kept);
  const char* reason;  // the start of the reason the box gives
};

class RefusedNetworks : public Networks, public testing::WithParamInterface<BadNetwork> {};

TEST_P(RefusedNetworks, AreReportedWithThePathAndChangeNothing) {
  Start(4);
  Click(form1->Button1);
  const std::string kept = Kept();
  const QStringList names = Row(form1->StringGrid3, 0);
  GetParam().make(File("bad.json"), kept);
  boxes.fileName = QString::fromStdString(File("bad.json"));
  Press(Qt::Key_O);
  ASSERT_EQ(boxes.errors.size(), 1);
  const QString expected = "Не удалось прочитать файл\n" +
                           QString::fromStdString(File("bad.json")) + "\n\n" +
                           QString::fromUtf8(GetParam().reason);
  EXPECT_TRUE(boxes.errors[0].startsWith(expected)) << boxes.errors[0].toStdString();
  EXPECT_TRUE(Kept() == kept) << "the lesson changed";
  EXPECT_EQ(Row(form1->StringGrid3, 0), names);
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The kept lesson with one edit made to its JSON.
void WriteEdited(const std::string& path, const std::string& kept,
                 const std::function<void(nlohmann::json&)>& edit) {
  auto state = nlohmann::json::parse(kept);
  edit(state);
  Write(path, state.dump());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedNetworks,
    testing::Values(
        BadNetwork{"Foreign", [](const std::string& p, const std::string&) { Write(p, "{}"); },
                   "не состояние персептрона"},
        BadNetwork{"NotJson", [](const std::string& p, const std::string&) { Write(p, "BM"); },
                   "не JSON"},
        BadNetwork{"Overflowing",
                   [](const std::string& p, const std::string& kept) {
                     std::string text = kept;
                     const auto at = text.find(R"("weights":[[)") + 12;
                     text.replace(at, text.find_first_of(",]", at) - at, "1e308");
                     Write(p, text);
                   },
                   "не состояние персептрона: weights"},
        BadNetwork{
            "Folder",
            [](const std::string& p, const std::string&) { std::filesystem::create_directory(p); },
            std::strerror(EISDIR)},
        BadNetwork{"Pipe",
                   [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); },
                   "это не обычный файл, а именованный канал"},
        // Values the rule can no longer move by the rate: training would
        // never end.
        BadNetwork{"UntrainableBias",
                   [](const std::string& p, const std::string& kept) {
                     WriteEdited(p, kept, [](auto& s) { s["afterTraining"]["biases"][0] = -1e17; });
                   },
                   "не состояние персептрона: biases — не все элементы числа от -1000 до 1000"},
        BadNetwork{"EveryValueHuge",
                   [](const std::string& p, const std::string& kept) {
                     WriteEdited(p, kept, [](auto& s) {
                       for (auto& row : s["afterTraining"]["weights"]) {
                         for (auto& w : row) w = 1e300;
                       }
                     });
                   },
                   "не состояние персептрона: weights — не все элементы числа от -1000 до 1000"},
        BadNetwork{"CounterBeyondItsLargest",
                   [](const std::string& p, const std::string& kept) {
                     WriteEdited(p, kept, [](auto& s) {
                       s["afterTraining"]["iterationCount"] = std::int64_t{INT32_MAX} + 1;
                     });
                   },
                   "не состояние персептрона: iterationCount — нет целого числа от 1 до "
                   "2147483647"},
        // Names the dialogs would not take.
        BadNetwork{"NineEmptyNames",
                   [](const std::string& p, const std::string& kept) {
                     WriteEdited(p, kept, [](auto& s) {
                       for (auto& name : s["names"]) name = "";
                     });
                   },
                   "не состояние персептрона: names — название пустое или длиннее 10 знаков"},
        BadNetwork{"ElevenCharacters",
                   [](const std::string& p, const std::string& kept) {
                     WriteEdited(p, kept, [](auto& s) { s["names"][3] = "Одиннадцать"; });
                   },
                   "не состояние персептрона: names — название пустое или длиннее 10 знаков"},
        BadNetwork{"TenthNameLeavesTheFolder",
                   [](const std::string& p, const std::string& kept) {
                     WriteEdited(p, kept, [](auto& s) {
                       s["afterTraining"]["outputCount"] = 10;
                       s["names"].push_back("../evil");
                     });
                   },
                   "не состояние персептрона: names — десятое название не годится"},
        BadNetwork{"TenMegabyteName",
                   [](const std::string& p, const std::string& kept) {
                     WriteEdited(p, kept,
                                 [](auto& s) { s["names"][0] = std::string(10 << 20, 'x'); });
                   },
                   "слишком большой файл состояния"}),
    [](const auto& param) { return std::string(param.param.name); });

// After «Открыть сеть…» the rate list shows the rate the next run trains at,
// and nothing starts afresh for it.
TEST_F(Networks, TheRateListShowsTheRateOfANetworkJustOpened) {
  Start(4);
  for (const int shown : {1, 0}) {
    testing_support::ChooseFromList(form1->ComboBox1, shown);
    const int kept = 1 - shown;
    ChangeNetwork([kept](Perceptron& p) {
      p.LearningRate = kLearningPresets[kept].rate;
      p.PassCount = kLearningPresets[kept].passes;
    });
    EXPECT_EQ(form1->ComboBox1->currentText().toStdString(), kLearningRateTexts[kept]);
    EXPECT_EQ(lesson->Model().Network().LearningRate, kLearningPresets[kept].rate);
  }
}

// A network at the largest values a kept lesson may hold opens, and
// training from it stops with the reason before a correction would leave
// a network the program could not open again; what it leaves is kept and
// opens.
TEST_F(Networks, AtTheBoundTrainingStopsWhereTheBoundIs) {
  const std::vector<void (*)(Perceptron&)> networks = {
      [](Perceptron& p) {  // each row at the bound, signs alternating by row
        for (int k = 1; k <= kMaxOutputs; ++k) {
          p.Biases[k] = k % 2 ? -kMaxStateMagnitude : kMaxStateMagnitude;
          for (double& w : p.Weights[k].Storage()) w = p.Biases[k];
        }
      },
      [](Perceptron& p) {  // signs alternating by input
        for (int k = 1; k <= kMaxOutputs; ++k) {
          p.Biases[k] = kMaxStateMagnitude;
          auto row = p.Weights[k].Storage();
          for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = i % 2 ? -kMaxStateMagnitude : kMaxStateMagnitude;
          }
        }
      }};
  Start(4);
  for (std::size_t n = 0; n < networks.size(); ++n) {
    SCOPED_TRACE(n);
    boxes.errors.clear();
    ChangeNetwork(networks[n]);
    Click(form1->Button11);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors[0].contains(QStringLiteral("за пределы ±1000")))
        << boxes.errors[0].toStdString();
    const QString kept = QString::fromStdString(File("kept" + std::to_string(n) + ".json"));
    boxes.fileName = kept;
    Press(Qt::Key_S);
    EXPECT_EQ(StateText(ReadStateFile(kept.toStdString())), StateText(lesson->Model().State()));
  }
}

TEST_F(Networks, SavingAsksBeforeItReplacesAnythingALinkIncluded) {
  Start();
  Click(form1->Button2);
  std::filesystem::create_symlink(File("nowhere.json"), File("dangling.json"));
  ocr::testing_support::WriteBytes(File("old.json"), {'{', '}'});
  for (const char* name : {"dangling.json", "old.json"}) {
    boxes.fileName = QString::fromStdString(File(name));
    boxes.answer = false;
    Press(Qt::Key_S);
    EXPECT_EQ(boxes.questions.last(),
              "Файл " + QString::fromStdString(File(name)) + " уже существует. Заменить его?");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(File("dangling.json")));
  EXPECT_EQ(ocr::testing_support::ReadBytes(File("old.json")),
            (ocr::testing_support::Bytes{'{', '}'}));
  boxes.answer = true;
  Press(Qt::Key_S);
  EXPECT_EQ(ReadStateFile(File("old.json")).names, lesson->Model().TemplateNames());
  EXPECT_FALSE(std::filesystem::exists(File("nowhere.json")));
}

// After «Да» a save replaces a file or a link, never a pipe, a socket or a
// device, which are left as they are with the reason in a box.
TEST_F(Networks, SavingOntoAPipeOrADeviceIsRefusedEvenAfterYes) {
  Start();
  Click(form1->Button2);
  ASSERT_EQ(::mkfifo(File("pipe.json").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo(File("pipe.bmp").c_str(), 0666), 0);
  std::vector<std::pair<std::string, const char*>> targets = {
      {"pipe.json", "это не обычный файл, а именованный канал"},
      {"pipe.bmp", "это не обычный файл, а именованный канал"}};
  if (::geteuid() == 0) {  // only root makes device nodes
    ASSERT_EQ(::mknod(File("null.json").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    targets.emplace_back("null.json", "это не обычный файл, а устройство");
  }
  boxes.answer = true;
  for (const auto& [name, reason] : targets) {
    boxes.errors.clear();
    boxes.fileName = QString::fromStdString(File(name));
    // A network by Ctrl+Shift+S, a drawing by Ctrl+S.
    Press(Qt::Key_S,
          name.ends_with(".bmp") ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(boxes.errors.size(), 1) << name;
    EXPECT_EQ(boxes.errors[0], "Не удалось записать файл\n" + QString::fromStdString(File(name)) +
                                   "\n\n" + QString::fromUtf8(reason) + ".");
    struct stat info {};
    ASSERT_EQ(::lstat(File(name).c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode)) << name << " was replaced";
  }
}

// The weights window offers both in its context menu and by the same keys.
TEST_F(Networks, TheWeightsWindowKeepsAndTakesUpNetworksToo) {
  Start();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  WeightsWindow* weights = windows->Weights();
  ASSERT_NE(weights, nullptr);
  weights->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(weights));
  // A right click anywhere in it, here on the bars.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          weights->Bars->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(weights->Bars, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QStringList entries;
  for (QAction* action : menu->actions()) entries << action->text();
  // The bars' own export commands come first.
  EXPECT_EQ(entries, QStringList({"Сохранить как PNG…", "Сохранить как SVG…", "Сохранить как PDF…",
                                  "", "Печать…", "Копировать изображение", "", "Сохранить сеть…",
                                  "Открыть сеть…"}));
  menu->close();

  Click(form1->Button5);
  boxes.fileName = QString::fromStdString(File("из окна весов.json"));
  weights->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(weights));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : weights, Qt::Key_S,
                  Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  EXPECT_EQ(ReadStateFile(File("из окна весов.json")).afterTraining.IterationCount,
            lesson->Model().Network().IterationCount);

  // Opened from it, another network shows there at once: its output count,
  // names and biases.
  Teach();
  Settle();
  ASSERT_TRUE(weights->isVisible());
  ASSERT_TRUE(weights->Outputs[9].box->isVisible());
  weights->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(weights));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : weights, Qt::Key_O,
                  Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  const Perceptron& loaded = lesson->Model().Network();
  EXPECT_EQ(loaded.OutputCount, 9);
  EXPECT_FALSE(weights->Outputs[9].box->isVisible()) << "the tenth output is gone";
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(weights->Outputs[static_cast<std::size_t>(k - 1)].bias->text(),
              QStringLiteral("Смещение: ") + QString::fromStdString(FloatText(loaded.Biases[k])));
  }
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "");
  EXPECT_EQ(form1->StringGrid4->Cell(9, 1), "");
}

TEST(FileDialogFolder, IsTheLastFolderThenPicturesThenHome) {
  ocr::testing_support::TempDir dir;
  const QString last = QString::fromStdString(dir.File("last"));
  const QString pictures = QString::fromStdString(dir.File("Pictures"));
  const QString home = QString::fromStdString(dir.Path().string());
  EXPECT_EQ(FileDialogFolder(QString(), pictures, home), home) << "no pictures folder yet";
  std::filesystem::create_directory(dir.File("Pictures"));
  EXPECT_EQ(FileDialogFolder(QString(), pictures, home), pictures);
  EXPECT_EQ(FileDialogFolder(last, pictures, home), pictures) << "the last folder is gone";
  std::filesystem::create_directory(dir.File("last"));
  EXPECT_EQ(FileDialogFolder(last, pictures, home), last);
}

// ---- Whole lessons -------------------------------------------------------------------

class Lessons : public Networks {
 protected:
  // The program as it starts for a user: it keeps its last lesson.
  void StartKeeping(std::uint64_t seed) {
    Start(seed);
    windows->KeepLastLessonIn(Dir() / "data" / "last-lesson.json");
  }
  std::string Whole() const { return LessonText(lesson->Model().Kept()); }
  // An entry of «Файл», clicked.
  void FileEntry(QAction* entry) {
    ActivateMain();
    QMenuBar* bar = mainWindow->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(mainWindow->FileMenu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow->FileMenu));
    QTest::mouseClick(mainWindow->FileMenu, Qt::LeftButton, Qt::NoModifier,
                      mainWindow->FileMenu->actionGeometry(entry).center());
    Settle();
  }
  // What the learning curve tells of every pass of every run.
  QStringList CurveTold() {
    Press(Qt::Key_L, Qt::ControlModifier);
    LearningWindow* learning = windows->Learning();
    EXPECT_NE(learning, nullptr);
    QStringList told;
    if (learning == nullptr) return told;
    learning->Refresh();
    const auto& runs = lesson->Model().Runs();
    for (std::size_t r = 0; r < runs.size(); ++r) {
      for (int pass = 1; pass <= static_cast<int>(runs[r].passes.size()); ++pass) {
        told << learning->CurveView->Curve->PassText(r, pass);
      }
    }
    learning->close();
    return told;
  }
  // A lesson with a curve: a user template, a run, a template button, and
  // a run being stepped through.
  void TeachWithACurve() {
    Teach();
    Click(form1->Button4);
    testing_support::ChooseFromList(form1->ComboBox1, 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(lesson->Model().Step());
  }
};

// «Сохранить урок…» keeps the whole lesson; «Открыть урок…» brings it back
// over another: the network bit for bit, the names and the learning curve.
// The companion reads the same file as the network in it.
TEST_F(Lessons, SavedAndOpenedTheLessonComesBackWithItsCurve) {
  Start(31);
  TeachWithACurve();
  const std::string whole = Whole();
  const QStringList curve = CurveTold();
  ASSERT_GE(curve.size(), 3);
  boxes.fileName = QString::fromStdString(File("урок"));
  FileEntry(windows->SaveLessonAction);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  EXPECT_EQ(boxes.fileDialogs, QStringList{QStringLiteral("Сохранить урок")});
  EXPECT_EQ(boxes.suggestedNames, QStringList{QStringLiteral("урок.json")});
  EXPECT_TRUE(lesson->Model().IsStepping()) << "saving ends nothing";

  Click(form1->Button11);
  lesson->Model().ClearRuns();
  ASSERT_NE(Whole(), whole);
  boxes.fileName = QString::fromStdString(File("урок.json"));
  FileEntry(windows->OpenLessonAction);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  EXPECT_TRUE(Whole() == whole) << "the opened lesson is the saved one";
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "Косая");
  EXPECT_EQ(CurveTold(), curve);

  companion::Options options;
  options.loadState = File("урок.json");
  options.dumpState = File("сеть.json");
  std::ostringstream out, err;
  ASSERT_EQ(companion::Run(options, out, err), 0) << err.str();
  const auto bytes = ocr::testing_support::ReadBytes(File("сеть.json"));
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == StateText(lesson->Model().State()));
}

// However the program closes, its lesson is kept; the next start begins a
// fresh lesson, and «Продолжить прошлый урок» brings the last one back.
struct ClosingWay {
  const char* name;
  void (*close)(Lessons& test);
};

class ClosedAnyWay : public Lessons, public testing::WithParamInterface<ClosingWay> {
 public:
  void Quit() { Press(Qt::Key_Q, Qt::ControlModifier); }
  void Exit() { FileEntry(mainWindow->ExitAction); }
  // What the title bar's close button does: the window system closes the
  // window, which asks the widget.
  void CloseButton() { mainWindow->windowHandle()->close(); }
};

TEST_P(ClosedAnyWay, TheLessonIsKeptAndContinued) {
  StartKeeping(12);
  TeachWithACurve();
  const std::string whole = Whole();
  const QStringList curve = CurveTold();
  GetParam().close(*this);
  ASSERT_FALSE(mainWindow->isVisible());
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();

  // A start is a fresh lesson; closed untaught, it keeps the last one.
  StartKeeping(13);
  EXPECT_TRUE(lesson->Model().Runs().empty());
  GetParam().close(*this);
  StartKeeping(14);
  FileEntry(windows->ContinueLessonAction);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  EXPECT_TRUE(Whole() == whole) << "the lesson continued is the one closed";
  EXPECT_EQ(CurveTold(), curve);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosedAnyWay,
    testing::Values(
        ClosingWay{"CtrlQ", [](Lessons& test) { static_cast<ClosedAnyWay&>(test).Quit(); }},
        ClosingWay{"Exit", [](Lessons& test) { static_cast<ClosedAnyWay&>(test).Exit(); }},
        ClosingWay{"CloseButton",
                   [](Lessons& test) { static_cast<ClosedAnyWay&>(test).CloseButton(); }}),
    [](const auto& way) { return way.param.name; });

// Killed without a close, after its last command, the program leaves the
// lesson as that command left it: the next start continues it. (The child
// is this test again, told where to keep its lesson.)
TEST_F(Lessons, AKilledProgramsLessonIsContinuedAsItsLastCommandLeftIt) {
  const QByteArray childFolder = qgetenv("GLYPH_KILLED_LESSON_FOLDER");
  if (!childFolder.isEmpty()) {
    Start(21);
    const std::filesystem::path kept =
        std::filesystem::path(childFolder.toStdString()) / "data" / "last-lesson.json";
    windows->KeepLastLessonIn(kept);
    TeachWithACurve();
    const std::string whole = Whole();
    // Waits for the lesson to be kept, then says what it was, and waits to
    // be killed.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
      const auto bytes = ocr::testing_support::ReadBytes(kept.string());
      if (std::string(bytes.begin(), bytes.end()) == whole) break;
      QTest::qWait(10);
    }
    ASSERT_FALSE(deadline.hasExpired())
        << "the lesson was never kept: " << boxes.errors.join("\n").toStdString();
    WriteFileAtomically(
        (std::filesystem::path(childFolder.toStdString()) / "expected").string(),
        std::span(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()));
    for (;;) QTest::qWait(1000);
  }

  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("GLYPH_KILLED_LESSON_FOLDER"),
                     QString::fromStdString(Dir().string()));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral(
          "--gtest_filter=Lessons.AKilledProgramsLessonIsContinuedAsItsLastCommandLeftIt")});
  ASSERT_TRUE(child.waitForStarted());
  QDeadlineTimer deadline(60000);
  while (!std::filesystem::exists(Dir() / "expected") && !deadline.hasExpired() &&
         child.state() == QProcess::Running) {
    QTest::qWait(20);
  }
  ASSERT_TRUE(std::filesystem::exists(Dir() / "expected")) << "the child kept no lesson";
  child.kill();
  ASSERT_TRUE(child.waitForFinished());
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "killed, not closed";

  StartKeeping(22);
  FileEntry(windows->ContinueLessonAction);
  ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  ASSERT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join("\n").toStdString();
  const auto expected = ocr::testing_support::ReadBytes((Dir() / "expected").string());
  EXPECT_TRUE(Whole() == std::string(expected.begin(), expected.end()))
      << "the lesson continued is the one the last command left";
  EXPECT_TRUE(lesson->Model().Runs().back().interrupted) << "the run stepped through, as ended";
}

// With no lesson kept yet, «Продолжить прошлый урок» says so; a lesson
// file that is none is refused with its path and reason, changing nothing.
TEST_F(Lessons, NothingToContinueAndAHostileFileAreSaidSo) {
  StartKeeping(3);
  Click(form1->Button11);
  const std::string whole = Whole();
  FileEntry(windows->ContinueLessonAction);
  ASSERT_EQ(boxes.messages.size(), 1);
  EXPECT_TRUE(boxes.messages[0].startsWith(QStringLiteral("Прошлого урока нет")));

  std::string text = whole;
  text.replace(text.find(R"("runsMade":1)"), 12, R"("runsMade":0)");
  Write(File("чужой.json"), text);
  boxes.fileName = QString::fromStdString(File("чужой.json"));
  FileEntry(windows->OpenLessonAction);
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_TRUE(boxes.errors[0].startsWith("Не удалось прочитать файл\n" +
                                         QString::fromStdString(File("чужой.json")) +
                                         "\n\nне состояние персептрона: runsMade"))
      << boxes.errors[0].toStdString();
  EXPECT_TRUE(Whole() == whole);
}

}  // namespace
}  // namespace ocr::ui
