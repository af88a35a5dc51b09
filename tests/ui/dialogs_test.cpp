// The two template dialogs and the training run, driven as a user does:
// draw, erase, name, OK, close, reopen.

#include <unistd.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <iterator>

#include "../support/training_loop.h"
#include "engine/recognition.h"
#include "lesson/state_file.h"
#include "templates/template_files.h"
#include "ui/common/message_boxes.h"
#include "ui_fixture.h"

namespace ocr::ui {
namespace {

using ocr::testing_support::Bytes;
using ocr::testing_support::ReadBytes;
using testing_support::ExpectTabCycle;
using testing_support::LinesOf;
using testing_support::ProgramTest;
using testing_support::TypeName;
using testing_support::TypeText;

// A character of the user's own: a triangle with a bar.
GlyphRaster OwnGlyph() {
  // The legs start at (14,7) and (15,7) and move out one pixel every second row, as i / 2 drops
  // the half. At i = 12 they reach x = 8 and x = 21 on row 19, exactly the ends of the bar.
  GlyphRaster glyph;
  for (int i = 0; i <= 12; ++i) {
    glyph.SetPixel(14 - i / 2, 7 + i, kBlack);
    glyph.SetPixel(15 + i / 2, 7 + i, kBlack);
  }
  for (int x = 8; x <= 21; ++x) glyph.SetPixel(x, 19, kBlack);
  return glyph;
}

class Dialogs : public ProgramTest {
 protected:
  // New template: draw, name, OK.
  void AddTemplate(const QString& name, const GlyphRaster& glyph = OwnGlyph()) {
    // The result is not checked here: a refused name or a failed save shows only in what the
    // caller tests afterwards.
    WithDialog(form1->Button13, form2, [&] {
      DrawRaster(form2->Image1, glyph);
      TypeName(form2->Edit1, name);
      Click(form2->Button1);
    });
  }

  // The templates a click on «Обучение» trains, in order, as the run's
  // record keeps them.
  std::vector<int> TrainingsOfARun() {
    // The run must complete at least one pass when none was kept before: a run ended early is not
    // recorded, and back() on an empty list is undefined.
    Click(form1->Button11);
    std::vector<int> indexes;
    for (const PassRecord& pass : lesson->Model().Runs().back().passes) {
      for (const auto& [index, steps] : pass.corrections) indexes.push_back(index);
    }
    return indexes;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // Directory order is unspecified, so the names are sorted to make two listings comparable.
    // Only names are listed: changed content has to be checked separately.
    for (const auto& e : std::filesystem::directory_iterator(Dir()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// ---- New template dialog ----------------------------------------------------

TEST_F(Dialogs, NewTemplateWithoutANameAsksForOneAndChangesNothing) {
  Start();
  const auto files = Files();
  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, OwnGlyph());
    Click(form2->Button1);
    // Checked while the dialog is open, because its staying visible after the refusal is part of
    // what is tested.
    EXPECT_EQ(boxes.messages, QStringList{"Вы забыли ввести название для нового эталона!"});
    EXPECT_TRUE(form2->isVisible());
  });
  EXPECT_EQ(form1->OutputCount(), 9);
  // Grid columns count from 0, so column 9 is the tenth output; row 0 holds the names.
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "");
  EXPECT_FALSE(lesson->Model().NewTemplateSaved());
  EXPECT_EQ(form2->Image1->Picture(), OwnGlyph()) << "the drawing waits for the next opening";
  EXPECT_EQ(Files(), files);
}

struct RefusedName {
  const char* name;
  const char* message;
};

class RefusedNames : public Dialogs, public testing::WithParamInterface<RefusedName> {};

TEST_P(RefusedNames, AreRefusedWithAMessageAndChangeNothing) {
  Start();
  const auto files = Files();
  // The name "Empty" would lead to this very file. The list of names would not show an overwrite,
  // so the bytes are compared too.
  const Bytes empty = ReadBytes(File("Empty.bmp"));
  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, OwnGlyph());
    TypeName(form2->Edit1, QString::fromUtf8(GetParam().name));
    Click(form2->Button1);
    EXPECT_EQ(boxes.messages, QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_TRUE(form2->isVisible());
  });
  EXPECT_EQ(form1->OutputCount(), 9);
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "");
  EXPECT_FALSE(lesson->Model().NewTemplateSaved());
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(ReadBytes(File("Empty.bmp")), empty);
}

// The first three would leave the directory or name no file in it; the last three belong to
// installed files. "Ampersant" is the file name behind the template shown as &.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNames,
                         testing::Values(RefusedName{"../evil", kNameNotAFileName},
                                         RefusedName{"a/b", kNameNotAFileName},
                                         RefusedName{"..", kNameNotAFileName},
                                         RefusedName{"Empty", kNameOfInstalledFile},
                                         RefusedName{"O", kNameOfInstalledFile},
                                         RefusedName{"Ampersant", kNameOfInstalledFile}));

// Ten characters, counted as a kept lesson counts a name: an emoji is one.
TEST_F(Dialogs, TheNameFieldTakesTenCharacters) {
  Start();
  // This emoji takes two UTF-16 units in a QString, so ten of them have size() 20; a limit counted
  // in units would cut after five.
  const QString emoji = QString::fromUtf8("\U0001F600");
  // Each text has eleven characters and loses exactly the last: 11 letters, 11 emoji, and 2
  // letters with 9 emoji, of which 8 stay.
  for (const auto& [typed, taken] : std::vector<std::pair<QString, QString>>{
           {QStringLiteral("абвгдежзийк"), QStringLiteral("абвгдежзий")},
           {emoji.repeated(11), emoji.repeated(10)},
           {QStringLiteral("ab") + emoji.repeated(9), QStringLiteral("ab") + emoji.repeated(8)}}) {
    WithDialog(form1->Button13, form2, [&] {
      // The field keeps its text between openings, so the previous row's name must go before
      // typing.
      form2->Edit1->clear();
      TypeText(form2->Edit1, typed);
    });
    EXPECT_EQ(form2->Edit1->text(), taken);
  }
}

// However a name comes into the field, the dialog holds it to the rule: an
// eleventh character is never taken into the lesson; where one gets into
// the field, OK says so and the dialog stays open, the program alive.
struct EnteringWay {
  const char* name;
  // Each way replaces the whole text of the field, so what it holds afterwards comes from this
  // text alone.
  void (*enter)(QLineEdit* field, const QString& text);
};

void ByAccessibleValue(QLineEdit* field, const QString& text) {
  // What a screen reader, an on-screen keyboard or dictation does.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
  // A failed ASSERT leaves only this helper; the calling test goes on with the field as it was.
  ASSERT_NE(accessible, nullptr);
  accessible->setText(QAccessible::Value, text);
}

void ByAccessibleEdit(QLineEdit* field, const QString& text) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->editableTextInterface(), nullptr);
  // Replacing from 0 to the old length swaps the whole text. The offsets count UTF-16 units, as
  // size() does.
  accessible->editableTextInterface()->replaceText(0, static_cast<int>(field->text().size()), text);
}

void ByInputMethod(QLineEdit* field, const QString& text) {
  field->setFocus();
  // A commit string goes in at the cursor or over the selection; without selecting all, the old
  // text would remain beside it.
  field->selectAll();
  QInputMethodEvent commit;
  // The text arrives in one piece and without key presses, so a check made only on keys would not
  // see it.
  commit.setCommitString(text);
  QApplication::sendEvent(field, &commit);
}

void ByPasting(QLineEdit* field, const QString& text) {
  QApplication::clipboard()->setText(text);
  // The click gives the field the focus, Ctrl+A selects what is there and Ctrl+V puts the
  // clipboard over it. The keys go to whatever widget has the focus by then.
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

void BySettingTheText(QLineEdit* field, const QString& text) {
  // An assistive tool that sets the property itself.
  field->setProperty("text", text);
}

class NamesEnteredAnyWay : public Dialogs, public testing::WithParamInterface<EnteringWay> {
 protected:
  // Enters the name, presses OK, and checks that the lesson took no name
  // longer than ten characters.
  void EnterAndConfirm(TemplateDialog* dialog, QPushButton* ok, const QString& name) {
    // Two outcomes are accepted: the field cut or refused the text on entry, or it holds all
    // eleven characters and OK refuses them. Which one applies is read from the field before OK is
    // pressed.
    GetParam().enter(dialog->Edit1, name);
    const QString held = dialog->Edit1->text();
    // Messages from before the click must not count as OK's answer.
    boxes.messages.clear();
    Click(ok);
    // size() counts UTF-16 units, which equals characters here because the name used has none
    // outside the basic plane.
    if (held.size() > 10) {
      EXPECT_EQ(boxes.messages, QStringList{QString::fromUtf8(kNameTooLong)});
      EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    } else {
      // A field left empty must not be passed over in silence: OK then has to ask for a name.
      EXPECT_FALSE(held.isEmpty() && boxes.messages.isEmpty());
    }
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
  }
  // Eleven characters with the space; a cut to ten drops only the "+".
  const QString eleven = QStringLiteral("Жук длинно+");
};

TEST_P(NamesEnteredAnyWay, AreHeldToTenCharactersInTheNewTemplateDialog) {
  Start();
  const auto files = Files();
  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, OwnGlyph());
    EnterAndConfirm(form2, form2->Button1, eleven);
  });
  // Templates are counted from 1 in the lesson, up to the current number of outputs.
  for (int k = 1; k <= form1->OutputCount(); ++k) {
    EXPECT_LE(TemplateNameLength(lesson->Model().TemplateName(k)), kMaxTemplateNameLength);
  }
  for (const auto& file : Files()) {
    const bool before = std::find(files.begin(), files.end(), file) != files.end();
    // Only files that were not there before are measured; the extra 4 is for ".bmp".
    EXPECT_TRUE(before || TemplateNameLength(file) <= kMaxTemplateNameLength + 4) << file;
  }
  // The lesson as it stands is one the program reads back.
  const std::string kept = LessonText(lesson->Model().Kept());
  // The parser gets a pointer and a size into "kept", so the string must stay alive during the
  // call.
  EXPECT_NO_THROW(ParseLesson({reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size()}));
}

TEST_P(NamesEnteredAnyWay, AreHeldToTenCharactersInTheChangeTemplateDialog) {
  Start();
  const Bytes o = ReadBytes(File("O.bmp"));
  WithDialog(form1->Button12, form3, [&] {
    // List position 0 is template 1 of the lesson, the installed O.
    testing_support::ChooseFromList(form3->ComboBox1, 0);
    EnterAndConfirm(form3, form3->Button2, eleven);
  });
  EXPECT_LE(TemplateNameLength(lesson->Model().TemplateName(1)), kMaxTemplateNameLength);
  // An unchanged name means the change was refused, and then the file must be untouched. If a
  // shortened name was taken, the save may rewrite the file and nothing is claimed about it.
  if (lesson->Model().TemplateName(1) == "O") {
    EXPECT_EQ(ReadBytes(File("O.bmp")), o);
  }
  const std::string kept = LessonText(lesson->Model().Kept());
  EXPECT_NO_THROW(ParseLesson({reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size()}));
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, NamesEnteredAnyWay,
                         testing::Values(EnteringWay{"AccessibleValue", ByAccessibleValue},
                                         EnteringWay{"AccessibleEdit", ByAccessibleEdit},
                                         EnteringWay{"InputMethod", ByInputMethod},
                                         EnteringWay{"Pasting", ByPasting},
                                         EnteringWay{"SettingTheText", BySettingTheText}),
                         [](const auto& way) { return way.param.name; });

// Where the eleventh character gets into the field, the refusal is the
// dialog's own message; the tenth template is renamed only to a name its
// file can have, as a kept lesson finds its file by it.
TEST_F(Dialogs, AnElevenCharacterNameIsRefusedWithTheDialogsMessage) {
  Start();
  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, OwnGlyph());
    // Set as a property, the text is expected to reach the field in full, so that OK is the one to
    // refuse it.
    BySettingTheText(form2->Edit1, QStringLiteral("абвгдеёжзий"));
    Click(form2->Button1);
    EXPECT_EQ(boxes.messages, QStringList{QString::fromUtf8(kNameTooLong)});
    EXPECT_TRUE(form2->isVisible());
  });
  EXPECT_EQ(form1->OutputCount(), 9);
  // The refused name must not have reached the disk either.
  EXPECT_FALSE(std::filesystem::exists(Dir() / "абвгдеёжзий.bmp"));
  AddTemplate("Свой");
  // The boxes collect messages over the whole test; clearing them lets the list below start with
  // the rename.
  boxes.messages.clear();
  WithDialog(form1->Button12, form3, [&] {
    // Position 9 is the tenth template, the only one in the list whose file carries a user's name.
    testing_support::ChooseFromList(form3->ComboBox1, 9);
    TypeName(form3->Edit1, "O");
    Click(form3->Button2);
    EXPECT_EQ(boxes.messages, QStringList{QString::fromUtf8(kNameOfInstalledFile)});
    BySettingTheText(form3->Edit1, QStringLiteral("абвгдеёжзий"));
    Click(form3->Button2);
    // Messages add up: the first refusal is still in the list, the second is at its end.
    EXPECT_EQ(boxes.messages.size(), 2);
    EXPECT_EQ(boxes.messages.back(), QString::fromUtf8(kNameTooLong));
    EXPECT_TRUE(form3->isVisible());
  });
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "Свой");
  EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
}

// A tenth name the dialog takes is one a kept lesson keeps and reads back.
TEST_F(Dialogs, ATenthNameOfEmojiIsKeptAndReadBack) {
  Start();
  // Six characters, but 12 UTF-16 units and 24 bytes of UTF-8: within ten only if the saved state
  // counts characters as the dialog does.
  const QString name = QString::fromUtf8("\U0001F600").repeated(6);
  AddTemplate(name);
  ASSERT_EQ(form1->OutputCount(), 10);
  const std::string kept = StateText(lesson->Model().State());
  const LessonState read =
      ParseState({reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size()});
  // The tenth name is the last in the list, and it is kept as UTF-8.
  EXPECT_EQ(read.names.back(), name.toStdString());
}

TEST_F(Dialogs, OkSavesTheDrawingAndAddsTheTenthOutput) {
  Start();
  AddTemplate("Мой знак");
  // The file is compared byte for byte with the encoder's result, not only as a picture.
  EXPECT_EQ(ReadBytes(File("Мой знак.bmp")), EncodeBmp(OwnGlyph()));
  EXPECT_EQ(form1->OutputCount(), 10);
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "Мой знак");
  EXPECT_EQ(form2->Image1->Picture(), GlyphRaster()) << "the field is blank again";
  EXPECT_EQ(form2->Edit1->text(), "Мой знак");
  EXPECT_TRUE(lesson->Model().NewTemplateSaved());
  EXPECT_TRUE(boxes.messages.isEmpty());

  // Opening and closing without OK is enough to withdraw the saved mark, while the tenth output
  // stays.
  WithDialog(form1->Button13, form2, [&] {
    EXPECT_FALSE(lesson->Model().NewTemplateSaved()) << "opening withdraws the result";
    EXPECT_EQ(form2->Edit1->text(), "Мой знак");
  });
  EXPECT_FALSE(lesson->Model().NewTemplateSaved());
  EXPECT_EQ(form1->OutputCount(), 10) << "never goes back to 9";
}

TEST_F(Dialogs, AFailedSaveLeavesTheProgramAsItWas) {
  Start();
  // A directory holding the file's name makes the write fail, whoever runs the test.
  std::filesystem::create_directory(Dir() / "Папка.bmp");
  boxes.answer = true;  // replace what has the name: it cannot be replaced
  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, OwnGlyph());
    TypeName(form2->Edit1, "Папка");
    Click(form2->Button1);
    // The question comes first, as something with that name exists; the failure is told only after
    // the answer.
    EXPECT_EQ(boxes.questions.size(), 1);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors[0].startsWith("Не удалось записать файл\n" +
                                           QString::fromStdString(File("Папка.bmp"))))
        << boxes.errors[0].toStdString();
    EXPECT_TRUE(form2->isVisible());
  });
  // Outputs, name, mark and drawing change only after a successful write, so here each one keeps
  // its old value.
  EXPECT_EQ(form1->OutputCount(), 9);
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "");
  EXPECT_FALSE(lesson->Model().NewTemplateSaved());
  EXPECT_EQ(form2->Image1->Picture(), OwnGlyph());
}

// A drawing kept under the name a new template is given is not lost
// silently: the user is asked, and «Нет» keeps the drawing and the dialog.
TEST_F(Dialogs, ANewTemplateAsksBeforeItReplacesAFileOfTheSameName) {
  Start();
  GlyphRaster kept(kRasterSize, kRasterSize);
  kept.SetPixel(3, 3, kBlack);
  SavePictureFile(kept, File("рисунок.bmp"));
  // The prepared answer is given to every question until it is changed, so it is set before the
  // dialog opens.
  boxes.answer = false;
  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, OwnGlyph());
    TypeName(form2->Edit1, "рисунок");
    Click(form2->Button1);
    ASSERT_EQ(boxes.questions.size(), 1);
    EXPECT_EQ(boxes.questions[0], "Файл " + QString::fromStdString(File("рисунок.bmp")) +
                                      " уже существует. Заменить его?");
    EXPECT_TRUE(form2->isVisible()) << "the dialog stays for another name";
  });
  EXPECT_EQ(LoadPictureFile(File("рисунок.bmp")), kept);
  EXPECT_EQ(form1->OutputCount(), 9);
  EXPECT_FALSE(lesson->Model().NewTemplateSaved());

  boxes.answer = true;
  // Drawing and name are still in the dialog after the refusal, so OK alone repeats the attempt.
  WithDialog(form1->Button13, form2, [&] { Click(form2->Button1); });
  EXPECT_EQ(boxes.questions.size(), 2);
  EXPECT_EQ(LoadPictureFile(File("рисунок.bmp")), OwnGlyph());
  EXPECT_EQ(form1->OutputCount(), 10);

  // Redrawn under its own name, the template replaces its own file unasked.
  WithDialog(form1->Button13, form2, [&] {
    // The field was blanked by the save and has to be drawn again; the name stayed in its field.
    DrawRaster(form2->Image1, OwnGlyph());
    Click(form2->Button1);
  });
  // Still two questions in total: none was added by this save.
  EXPECT_EQ(boxes.questions.size(), 2);
  EXPECT_TRUE(lesson->Model().NewTemplateSaved());
}

TEST_F(Dialogs, ClosingWithoutOkKeepsTheDrawingAndWritesNothing) {
  Start();
  const auto files = Files();
  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, OwnGlyph());
    TypeName(form2->Edit1, "Черновик");
  });
  EXPECT_EQ(Files(), files);
  WithDialog(form1->Button13, form2, [&] {
    EXPECT_EQ(form2->Image1->Picture(), OwnGlyph());
    EXPECT_EQ(form2->Edit1->text(), "Черновик");
  });
}

TEST_F(Dialogs, ASecondNewTemplateTakesTheSlotAndBothFilesStay) {
  Start();
  AddTemplate("Первый");
  GlyphRaster other = OwnGlyph();
  // (3,3) lies outside the triangle, so the two templates differ in exactly this pixel.
  other.SetPixel(3, 3, kBlack);
  AddTemplate("Второй", other);
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "Второй");
  EXPECT_TRUE(std::filesystem::exists(Dir() / "Первый.bmp"));
  EXPECT_EQ(ReadBytes(File("Второй.bmp")), EncodeBmp(other));
  EXPECT_EQ(ReadBytes(File("Первый.bmp")), EncodeBmp(OwnGlyph())) << "the first file stays";
  EXPECT_EQ(lesson->Model().TemplateFile(kUserTemplateIndex), "Второй.bmp");

  // The user template is the second one now, for the training run and for
  // the change template dialog alike.
  TrainingsOfARun();
  // Image1 keeps the picture trained last, which in a run of ten is the user template.
  EXPECT_EQ(form1->Image1->Picture(), other);
  WithDialog(form1->Button12, form3, [&] {
    testing_support::ChooseFromList(form3->ComboBox1, 9);
    EXPECT_EQ(form3->Image1->Picture(), other);
  });
  EXPECT_TRUE(boxes.errors.isEmpty());
}

// The name field keeps whatever was typed last, also a name that OK refused
// or one left without OK; the user template keeps the file it was saved to.
struct NameLeftInTheField {
  const char* name;
  bool pressOk;  // refused by OK, or typed and abandoned
};

class UserTemplateFile : public Dialogs, public testing::WithParamInterface<NameLeftInTheField> {};

TEST_P(UserTemplateFile, IsTheOneItWasSavedUnder) {
  Start(11);
  AddTemplate("Mine");
  // Taken after "Mine" was saved, so from here on the set of files must not change at all.
  const auto before = Files();
  const Bytes empty = ReadBytes(File("Empty.bmp"));
  const Bytes o = ReadBytes(File("O.bmp"));
  // Where "../escape" would lead if the typed name were used as a path. A file of that name may
  // already be there, so only a change counts.
  const std::filesystem::path outside = Dir().parent_path() / "escape.bmp";
  const bool outsideExisted = std::filesystem::exists(outside);
  WithDialog(form1->Button13, form2, [&] {
    TypeName(form2->Edit1, QString::fromUtf8(GetParam().name));
    if (GetParam().pressOk) Click(form2->Button1);
  });
  EXPECT_EQ(form2->Edit1->text(), QString::fromUtf8(GetParam().name)) << "the field keeps it";
  // The lesson remembers the file of the last successful save and does not derive it from the
  // field.
  EXPECT_EQ(lesson->Model().TemplateFile(kUserTemplateIndex), "Mine.bmp");

  GlyphRaster redrawn = OwnGlyph();
  // One pixel outside the glyph; the same pixel is painted with the mouse below, so the saved file
  // can be compared with this raster.
  redrawn.SetPixel(2, 2, kBlack);
  WithDialog(form1->Button12, form3, [&] {
    testing_support::ChooseFromList(form3->ComboBox1, 9);
    EXPECT_EQ(form3->Image1->Picture(), OwnGlyph()) << "the saved template, not a missing file";
    QTest::mousePress(form3->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(2, 2));
    QTest::mouseMove(form3->Image1, FieldPoint(2, 2));
    QTest::mouseRelease(form3->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(2, 2));
    // The rename changes the shown name only; the picture still has to go into Mine.bmp.
    TypeName(form3->Edit1, "Моя");
    Click(form3->Button2);
  });
  EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(" | ").toStdString();
  EXPECT_EQ(ReadBytes(File("Mine.bmp")), EncodeBmp(redrawn)) << "the real template is redrawn";
  EXPECT_EQ(Files(), before) << "no file of the typed name";
  EXPECT_EQ(std::filesystem::exists(outside), outsideExisted);
  EXPECT_EQ(ReadBytes(File("Empty.bmp")), empty);
  EXPECT_EQ(ReadBytes(File("O.bmp")), o);

  Click(form1->Button28);
  EXPECT_EQ(form1->Image2->Picture(), GlyphRaster()) << "the eraser still blanks the field";
  // The new template dialog's last opening ended without a saved template:
  // the run trains the nine installed ones, after the change afresh.
  EXPECT_EQ(TrainingsOfARun().size(), 27u);
}

// The first three names are refused by OK; "B" would be acceptable but is left in the field
// without pressing it.
INSTANTIATE_TEST_SUITE_P(Names, UserTemplateFile,
                         testing::Values(NameLeftInTheField{"../escape", true},
                                         NameLeftInTheField{"Empty", true},
                                         NameLeftInTheField{"O", true},
                                         NameLeftInTheField{"B", false}));

TEST_F(Dialogs, TheEraserPaintsWhiteAndStaysOnAcrossOpenings) {
  Start();
  WithDialog(form1->Button13, form2, [&] {
    DrawRaster(form2->Image1, OwnGlyph());
    // The button switches between two states, and its text names what the next click does.
    Click(form2->Button2);
    EXPECT_EQ(form2->Button2->text(), "Отключить ластик");
    // (8,19) is the left end of the bar, a black pixel, so erasing it is visible.
    QTest::mousePress(form2->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(8, 19));
    QTest::mouseMove(form2->Image1, FieldPoint(8, 19));
    QTest::mouseRelease(form2->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(8, 19));
  });
  GlyphRaster erased = OwnGlyph();
  erased.SetPixel(8, 19, kWhite);
  EXPECT_EQ(form2->Image1->Picture(), erased);
  WithDialog(form1->Button13, form2, [&] {
    EXPECT_EQ(form2->Button2->text(), "Отключить ластик");
    // With the eraser off, the same stroke paints black and restores the glyph, which shows that
    // the switch works both ways.
    Click(form2->Button2);
    EXPECT_EQ(form2->Button2->text(), "Ластик");
    QTest::mousePress(form2->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(8, 19));
    QTest::mouseMove(form2->Image1, FieldPoint(8, 19));
    QTest::mouseRelease(form2->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(8, 19));
  });
  EXPECT_EQ(form2->Image1->Picture(), OwnGlyph());
}

TEST_F(Dialogs, TabAndShiftTabGoRoundTheNewTemplateDialog) {
  Start();
  // The second opening must give the same order, wherever the focus was when the first one closed.
  for (int opening = 0; opening < 2; ++opening) {
    WithDialog(form1->Button13, form2, [&] {
      ExpectTabCycle(form2, {form2->SpinEdit1, form2->Edit1, form2->Button1, form2->Button2});
    });
  }
}

// ---- Change template dialog ------------------------------------------------

TEST_F(Dialogs, TheChangeListHoldsTheCurrentNamesUnderThePlaceholder) {
  Start();
  for (int opening = 0; opening < 2; ++opening) {
    WithDialog(form1->Button12, form3, [&] {
      // The placeholder is not an entry: the count is 9 and the index -1 while its text is shown,
      // so position 0 is a real template.
      ASSERT_EQ(form3->ComboBox1->count(), 9);
      EXPECT_EQ(form3->ComboBox1->itemText(0), "O");
      EXPECT_EQ(form3->ComboBox1->itemText(8), "&");
      EXPECT_EQ(form3->ComboBox1->currentIndex(), -1);
      EXPECT_EQ(form3->ComboBox1->currentText(), " " + QString(38, '-'));
    });
  }
  AddTemplate("Мой");
  WithDialog(form1->Button12, form3, [&] {
    // The list is filled anew at each opening, so the tenth name appears without a restart.
    ASSERT_EQ(form3->ComboBox1->count(), 10);
    EXPECT_EQ(form3->ComboBox1->itemText(9), "Мой");
  });
}

TEST_F(Dialogs, ChoosingATemplateLoadsItsFile) {
  Start();
  WithDialog(form1->Button12, form3, [&] {
    // The choices jump back and forth within one opening, so each picture has to replace the one
    // before. The shown names + and & lead to files with other names.
    const std::pair<int, const char*> choices[] = {
        {7, "Plus.bmp"}, {8, "Ampersant.bmp"}, {0, "O.bmp"}};
    for (const auto& [position, file] : choices) {
      testing_support::ChooseFromList(form3->ComboBox1, position);
      EXPECT_EQ(form3->Image1->Picture(), LoadPictureFile(file)) << file;
      // EditedIndex counts from 0 like the list, while the lesson's own template numbers start at
      // 1.
      EXPECT_EQ(form3->EditedIndex, position);
    }
  });
}

TEST_F(Dialogs, ARedrawnAndRenamedTemplateStaysWithItsButton) {
  Start();
  GlyphRaster redrawn;
  WithDialog(form1->Button12, form3, [&] {
    testing_support::ChooseFromList(form3->ComboBox1, 0);
    QTest::mousePress(form3->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(2, 2));
    QTest::mouseMove(form3->Image1, FieldPoint(2, 2));
    QTest::mouseRelease(form3->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(2, 2));
    // Taken before OK, because a successful save blanks the field.
    redrawn = form3->Image1->Picture();
    TypeName(form3->Edit1, "Круг");
    Click(form3->Button2);
  });
  // The file keeps its first name: the new name is for display, and the link between template and
  // file does not go through it.
  EXPECT_EQ(ReadBytes(File("O.bmp")), EncodeBmp(redrawn));
  EXPECT_EQ(form1->StringGrid3->Cell(0, 0), "Круг");
  EXPECT_EQ(form3->Image1->Picture(), GlyphRaster());
  EXPECT_TRUE(lesson->Model().ChangedTemplateSaved());
  EXPECT_FALSE(std::filesystem::exists(Dir() / "Круг.bmp")) << "a new name changes no file name";

  WithDialog(form1->Button12, form3, [&] {
    EXPECT_FALSE(lesson->Model().ChangedTemplateSaved());
    EXPECT_EQ(form3->ComboBox1->itemText(0), "Круг");
    testing_support::ChooseFromList(form3->ComboBox1, 0);
    EXPECT_EQ(form3->Image1->Picture(), redrawn) << "the renamed template still has its file";
  });
  EXPECT_TRUE(boxes.errors.isEmpty());
  // Training by the template's own button must read the redrawn file, too.
  Click(form1->Button1);
  EXPECT_EQ(form1->Image1->Picture(), redrawn);
}

TEST_F(Dialogs, OkWithoutAChoiceSinceOpeningWritesNothing) {
  Start();
  const Bytes o = ReadBytes(File("O.bmp"));
  WithDialog(form1->Button12, form3, [&] {
    // A typed name is no choice. With nothing chosen there is no file to write to, so OK must
    // refuse even though the name is filled in.
    TypeName(form3->Edit1, "Имя");
    Click(form3->Button2);
    EXPECT_EQ(boxes.messages, QStringList{QString::fromUtf8(kNoTemplateChosen)});
    EXPECT_TRUE(form3->isVisible());
    // Choosing loads the file, and OK writes the same picture back, which is why the bytes still
    // match at the end.
    testing_support::ChooseFromList(form3->ComboBox1, 0);
    Click(form3->Button2);
  });
  EXPECT_TRUE(lesson->Model().ChangedTemplateSaved());
  // Reopened after a save: the blank field must not go over the last choice.
  WithDialog(form1->Button12, form3, [&] {
    Click(form3->Button2);
    // One message from the first opening and one from this: the choice made before the save no
    // longer counts.
    EXPECT_EQ(boxes.messages.size(), 2);
  });
  EXPECT_EQ(ReadBytes(File("O.bmp")), o);
  // Reopening withdrew the mark, and the refused OK did not set it again.
  EXPECT_FALSE(lesson->Model().ChangedTemplateSaved());
}

TEST_F(Dialogs, AnEmptyNewNameKeepsTheChoiceAndTheDrawing) {
  Start();
  WithDialog(form1->Button12, form3, [&] {
    testing_support::ChooseFromList(form3->ComboBox1, 2);
    form3->Edit1->clear();
    Click(form3->Button2);
    EXPECT_EQ(boxes.messages, QStringList{"Вы забыли ввести новое название для эталона!"});
    // A refusal must not blank the field, so that only the name has to be supplied; the second OK
    // then saves without a new choice.
    EXPECT_EQ(form3->Image1->Picture(), LoadPictureFile("S.bmp"));
    TypeName(form3->Edit1, "Змейка");
    Click(form3->Button2);
  });
  EXPECT_EQ(form1->StringGrid3->Cell(2, 0), "Змейка");
  EXPECT_TRUE(lesson->Model().ChangedTemplateSaved());
}

TEST_F(Dialogs, AMissingFileIsReportedAndOkThenCreatesIt) {
  Start();
  // L is the fourth template, hence position 3 below.
  std::filesystem::remove(Dir() / "L.bmp");
  WithDialog(form1->Button12, form3, [&] {
    testing_support::ChooseFromList(form3->ComboBox1, 3);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString(File("L.bmp"))));
    EXPECT_EQ(form3->Image1->Picture(), GlyphRaster()) << "the field keeps its picture";
    // The choice holds although its file could not be read, so OK knows where to write.
    DrawRaster(form3->Image1, OwnGlyph());
    TypeName(form3->Edit1, "Угол");
    Click(form3->Button2);
  });
  // The new file takes the template's file name, not the new display name.
  EXPECT_EQ(ReadBytes(File("L.bmp")), EncodeBmp(OwnGlyph()));
}

TEST_F(Dialogs, TheUserTemplateIsSavedToTheFileOfTheNewTemplateDialog) {
  Start();
  AddTemplate("Мой");
  GlyphRaster redrawn = OwnGlyph();
  // The pixel that is painted with the mouse below, outside the glyph.
  redrawn.SetPixel(1, 1, kBlack);
  WithDialog(form1->Button12, form3, [&] {
    testing_support::ChooseFromList(form3->ComboBox1, 9);
    EXPECT_EQ(form3->Image1->Picture(), OwnGlyph());
    QTest::mousePress(form3->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(1, 1));
    QTest::mouseMove(form3->Image1, FieldPoint(1, 1));
    QTest::mouseRelease(form3->Image1, Qt::LeftButton, Qt::NoModifier, FieldPoint(1, 1));
    TypeName(form3->Edit1, "Свой");
    Click(form3->Button2);
  });
  EXPECT_EQ(form1->StringGrid3->Cell(9, 0), "Свой");
  // The first output is checked as well: a wrong index on renaming would most easily show there.
  EXPECT_EQ(form1->StringGrid3->Cell(0, 0), "O");
  EXPECT_EQ(ReadBytes(File("Мой.bmp")), EncodeBmp(redrawn));
  EXPECT_FALSE(std::filesystem::exists(Dir() / "Свой.bmp"));
}

TEST_F(Dialogs, TabAndShiftTabGoRoundTheChangeTemplateDialog) {
  Start();
  WithDialog(form1->Button12, form3, [&] {
    ExpectTabCycle(
        form3, {form3->SpinEdit1, form3->Button1, form3->Edit1, form3->Button2, form3->ComboBox1});
  });
}

// ---- Training run -------------------------------------------------------------

std::vector<int> Passes(int passes, int templates) {
  // The expected order of a whole run: Passes(3, 9) gives 1 to 9 three times, 27 entries.
  std::vector<int> order;
  for (int p = 0; p < passes; ++p) {
    for (int index = 1; index <= templates; ++index) order.push_back(index);
  }
  return order;
}

TEST_F(Dialogs, ARunTrainsTheNineTemplatesThreeTimesFromTheCurrentWeights) {
  Start(21);
  Click(form1->Button5);
  // Copied before the run, as the replay has to start from the same weights and counter. The click
  // above comes first, so its effect is part of both.
  Perceptron replay = form1->State();
  EXPECT_EQ(TrainingsOfARun(), Passes(3, 9));
  // Each training starts from the weights the previous one left, so the replay must keep the order
  // within a pass and between passes.
  for (int pass = 0; pass < 3; ++pass) {
    for (int index = 1; index <= 9; ++index)
      Training(replay, LoadPictureFile(TemplateFileName(index, "")), index);
  }
  // The whole state is compared, the iteration counter included.
  EXPECT_EQ(form1->State(), replay) << "no re-randomisation, and the counter counts on";
  EXPECT_EQ(form1->Image1->Picture(), LoadPictureFile("Ampersant.bmp"));
}

// A run that a missing template ends leaves nothing of itself behind: after
// the weights are drawn afresh, a template button trains exactly as the
// plain rule does, bit for bit, negative zeros included.
TEST_F(Dialogs, ARunEndedByAMissingTemplateLeavesTheNextTrainingExact) {
  Start(8);
  // S is the third template, so O and Q have already been trained when the run stops.
  std::filesystem::remove(File("S.bmp"));
  Click(form1->Button11);
  ASSERT_EQ(boxes.errors.size(), 1);
  testing_support::ChooseFromList(form1->ComboBox1, 0);
  // The copy has to come after the preset was chosen, since that draws the weights, and before the
  // button trains.
  Perceptron replay = form1->State();
  Click(form1->Button1);
  // At least one correction is required; without it both sides would be unchanged and the
  // comparison would prove nothing.
  ASSERT_GT(Training(replay, LoadPictureFile("O.bmp"), 1).correctionSteps, 0);
  for (int k = 1; k <= kMaxOutputs; ++k) {
    // Compared as bytes because == takes 0.0 and -0.0 for equal. All rows up to kMaxOutputs are
    // covered, also the tenth, which is not in use here.
    EXPECT_EQ(std::memcmp(form1->State().Weights[k].Storage().data(),
                          replay.Weights[k].Storage().data(), sizeof(double) * kInputCount),
              0)
        << "row " << k;
  }
}

TEST_F(Dialogs, WithThePresetOfSixPassesARunTrains54Times) {
  Start();
  testing_support::ChooseFromList(form1->ComboBox1, 1);
  // 6 passes over 9 templates.
  EXPECT_EQ(TrainingsOfARun().size(), 54u);
}

TEST_F(Dialogs, AfterANewTemplateARunStartsAfreshAndTrainsTenTemplates) {
  Start();
  // A counter far above what a run reaches serves as a mark: below it afterwards means a fresh
  // start, above it means counting went on.
  ChangeNetwork([](Perceptron& p) { p.IterationCount = 100000; });
  AddTemplate("Мой");
  EXPECT_EQ(TrainingsOfARun(), Passes(3, 10));
  EXPECT_LT(form1->State().IterationCount, 100000) << "the counter went back to 1";
  // The tenth template is trained last, so its picture is the one left on show.
  EXPECT_EQ(form1->Image1->Picture(), OwnGlyph());
  for (int column = 0; column < 10; ++column)
    EXPECT_FALSE(form1->StringGrid4->Cell(column, 1).isEmpty());

  // afterStartUp holds the weights as drawn, before any training. It changes only when they are
  // drawn again, so it tells a fresh start apart from mere further training.
  const Perceptron drawnBefore = lesson->Model().State().afterStartUp;
  TrainingsOfARun();
  EXPECT_NE(lesson->Model().State().afterStartUp, drawnBefore)
      << "every run after an edit starts afresh";

  testing_support::ChooseFromList(form1->ComboBox1, 1);
  // 6 passes over 10 templates: the new preset keeps the user template in the run.
  EXPECT_EQ(TrainingsOfARun().size(), 60u);
}

TEST_F(Dialogs, ReopeningTheNewTemplateDialogWithdrawsTheUserTemplate) {
  Start();
  ChangeNetwork([](Perceptron& p) { p.IterationCount = 100000; });
  AddTemplate("Мой");
  // Opened and closed with nothing done; the opening alone withdraws the mark set by AddTemplate.
  WithDialog(form1->Button13, form2, [] {});
  EXPECT_EQ(TrainingsOfARun(), Passes(3, 9));
  // The counter went on from 100000, so withdrawing the template also took back the fresh start.
  EXPECT_GT(form1->State().IterationCount, 99999) << "no re-randomisation";
}

TEST_F(Dialogs, AfterAChangedTemplateARunStartsAfreshWithNineTemplates) {
  Start();
  ChangeNetwork([](Perceptron& p) { p.IterationCount = 100000; });
  WithDialog(form1->Button12, form3, [&] {
    // Position 1 is Q; only its name changes, and that is enough for a fresh start.
    testing_support::ChooseFromList(form3->ComboBox1, 1);
    TypeName(form3->Edit1, "Кью");
    Click(form3->Button2);
  });
  EXPECT_EQ(TrainingsOfARun(), Passes(3, 9));
  // The fresh start set the counter back, and 27 trainings did not bring it up to the mark again.
  EXPECT_LT(form1->State().IterationCount, 100000);
}

TEST_F(Dialogs, AMissingTemplateEndsTheRunAtThatTemplate) {
  Start();
  std::filesystem::remove(Dir() / "Plus.bmp");
  // A run cut short in its first pass leaves no record, so the trainings are collected from the
  // change signals as they happen.
  std::vector<int> shown;  // the templates the main window showed trained
  QObject::connect(lesson, &SharedLesson::Changed, form1, [&](LessonChange change) {
    // Read inside the signal, because the next training replaces the last one.
    if (change == LessonChange::Trained) shown.push_back(lesson->Model().LastTraining()->index);
  });
  Click(form1->Button11);
  // Plus is the eighth template: the seven before it are trained and the one after it is never
  // reached.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(lesson->Model().Runs().empty()) << "no pass of it was completed";
  ASSERT_EQ(boxes.errors.size(), 1);
  EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString(File("Plus.bmp"))));
  // The picture is still that of the seventh template; the failed load did not blank it.
  EXPECT_EQ(form1->Image1->Picture(), LoadPictureFile("3.bmp"));
}

TEST_F(Dialogs, AnOwnTemplateIsTrainedAndRecognisedByName) {
  // A fixed seed makes the weights, and with them the recognition, the same at every run.
  Start(7);
  AddTemplate("Домик");
  Click(form1->Button11);
  DrawRaster(form1->Image2, OwnGlyph());
  Click(form1->Button3);
  // The first line is read below, so an empty memo has to stop the test here; the messages then
  // tell what was shown instead.
  ASSERT_FALSE(LinesOf(form1->Memo1).isEmpty()) << boxes.messages.join(" | ").toStdString();
  EXPECT_EQ(LinesOf(form1->Memo1)[0], "Нарисованный символ: Домик");
  // Row 1 holds the outputs: the tenth has fired under the user's name.
  EXPECT_EQ(form1->StringGrid3->Cell(9, 1), "1");
}

// The file dialogs tell a type by the name alone: typing /proc/ (where
// reading /proc/kmsg as root waits for ever) leaves the window answering,
// and a file's content never decides its type.
TEST(FileDialogs, NeverReadAFileToTellItsType) {
  ::alarm(60);  // a dialog that read /proc/kmsg would hang: end the test instead
  ocr::testing_support::TempDir dir;
  // The content starts like a PNG while the name says text, so a type found by reading the file
  // would differ from one found by name.
  std::ofstream(dir.File("picture.txt")) << "\x89PNG\r\n\x1a\n";
  NameOnlyFileTypes types;
  // The expected text comes from Qt's own database and so does not depend on the language of the
  // system.
  EXPECT_EQ(types.type(QFileInfo(QString::fromStdString(dir.File("picture.txt")))),
            QMimeDatabase().mimeTypeForName("text/plain").comment());
  EXPECT_EQ(types.type(QFileInfo(QString::fromStdString(dir.Path().string()))), "Папка");

  QWidget window;
  window.show();
  auto dialog = MakeFileDialog(&window, QStringLiteral("Открыть сеть"),
                               QString::fromStdString(dir.Path().string()), FileKind::Network,
                               QFileDialog::AcceptOpen);
  // Only Qt's own dialog has child widgets that the test can find and type into.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // open() returns at once, unlike exec(), so the test can go on typing and handling events.
  dialog->open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  QTest::keyClicks(QApplication::focusWidget(), "/proc/");
  // The listing of /proc/ and its types are made while events are handled:
  // the window goes on answering them.
  for (int round = 0; round < 20; ++round) {
    bool answered = false;
    QTimer::singleShot(0, &window, [&] { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
  }
  // "listView" is the object name Qt's dialog gives its list of files.
  auto* view = dialog->findChild<QAbstractItemView*>("listView");
  ASSERT_NE(view, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // into /proc
  QTRY_VERIFY_WITH_TIMEOUT(dialog->directory().absolutePath() == "/proc", 5000);
  // The listing is filled in while events are handled, so the rows are waited for, not expected at
  // once.
  QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) > 0, 10000);
  QCloseEvent close;
  QApplication::sendEvent(dialog.get(), &close);
  ::alarm(0);
}

// Each dialog offers the files it takes: a drawing opens from any picture
// Qt reads and is saved as BMP; an export names its own type.
TEST(FileDialogs, OfferTheFilesTheyTake) {
  QWidget window;
  // One row for each kind and direction: the patterns that the first filter must contain. A
  // picture opens from several formats but is saved in one.
  const struct {
    FileKind kind;
    QFileDialog::AcceptMode mode;
    QStringList patterns;
  } cases[] = {
      {FileKind::Picture, QFileDialog::AcceptOpen, {"*.bmp", "*.png", "*.jpg", "*.gif"}},
      {FileKind::Picture, QFileDialog::AcceptSave, {"*.bmp"}},
      {FileKind::Network, QFileDialog::AcceptOpen, {"*.json"}},
      {FileKind::PngPicture, QFileDialog::AcceptSave, {"*.png"}},
      {FileKind::SvgPicture, QFileDialog::AcceptSave, {"*.svg"}},
      {FileKind::PdfDocument, QFileDialog::AcceptSave, {"*.pdf"}},
  };
  for (const auto& c : cases) {
    const auto dialog =
        MakeFileDialog(&window, QStringLiteral("Файл"), QDir::homePath(), c.kind, c.mode);
    const QStringList filters = dialog->nameFilters();
    // Both filters are read by index below, so the count has to be right first.
    ASSERT_EQ(filters.size(), 2);
    for (const QString& pattern : c.patterns) {
      EXPECT_TRUE(filters[0].contains(pattern)) << filters[0].toStdString();
    }
    // With one pattern the parentheses must hold nothing else, so an additional type would fail;
    // for several patterns only their presence is checked.
    if (c.patterns.size() == 1) {
      EXPECT_TRUE(filters[0].endsWith(QStringLiteral("(%1)").arg(c.patterns[0])))
          << filters[0].toStdString();
    }
    EXPECT_EQ(filters[1], QStringLiteral("Все файлы (*)"));
  }
}

}  // namespace
}  // namespace ocr::ui
