/*
 * Tests the rules for template names: which file an index stands for, which names a new template
 * may take and which captions may be shown. Indexes 1 to 9 have fixed files and index 10 uses the
 * name the user typed. The tables pair an input with its expected result, and the name and caption
 * tables share one case type because both checks answer with a TemplateNameCheck.
 */
#include "templates/template_files.h"

#include <gtest/gtest.h>

namespace ocr {
namespace {

TEST(TemplateFileName, GivesTheInstalledFilesByIndex) {
  const char* expected[] = {"O.bmp", "Q.bmp", "S.bmp",    "L.bmp",        "5.bmp",
                            "4.bmp", "3.bmp", "Plus.bmp", "Ampersant.bmp"};
  // The name passed for indexes 1 to 9 must have no effect on the result.
  for (int index = 1; index <= 9; ++index) {
    EXPECT_EQ(TemplateFileName(index, "ignored"), expected[index - 1]) << index;
  }
}

TEST(TemplateFileName, GivesTheUserTemplatesNameAsTyped) {
  EXPECT_EQ(TemplateFileName(10, "Ж ы"), "Ж ы.bmp");
  // Blanks are neither trimmed nor refused here: two spaces give a file name of two spaces and the
  // extension.
  EXPECT_EQ(TemplateFileName(10, "  "), "  .bmp");
  // 0 and 11 are the nearest indexes outside the valid range of 1 to 10.
  EXPECT_THROW(TemplateFileName(0, "x"), std::out_of_range);
  EXPECT_THROW(TemplateFileName(11, "x"), std::out_of_range);
}

struct FileCase {
  int index;
  const char* userTemplateName;
  const char* file;
};

class TemplateFileNameTable : public testing::TestWithParam<FileCase> {};

TEST_P(TemplateFileNameTable, GivesTheFileOfTheTemplate) {
  EXPECT_EQ(TemplateFileName(GetParam().index, GetParam().userTemplateName), GetParam().file);
}

// Index 2 comes with a name that must be ignored, index 10 with one that must be used, in letters
// outside ASCII.
INSTANTIATE_TEST_SUITE_P(Templates, TemplateFileNameTable,
                         testing::Values(FileCase{1, "", "O.bmp"}, FileCase{2, "x", "Q.bmp"},
                                         FileCase{7, "", "3.bmp"}, FileCase{8, "", "Plus.bmp"},
                                         FileCase{9, "", "Ampersant.bmp"},
                                         FileCase{10, "мой", "мой.bmp"}));

}  // namespace
}  // namespace ocr

namespace ocr {
namespace {

// The name is a std::string, not a C string, so that a case can hold a zero byte in its middle.
struct NameCase {
  std::string name;
  TemplateNameCheck check;
};

class NewTemplateNames : public testing::TestWithParam<NameCase> {};

TEST_P(NewTemplateNames, AreChecked) {
  EXPECT_EQ(CheckNewTemplateName(GetParam().name), GetParam().check) << GetParam().name;
}

// The limit is ten characters, not bytes: "Жук длинно" has 10 characters in 19 bytes of UTF-8 and
// passes, "abcdefghijk" has 11 and fails. Length is judged before content, since "a/bcdefghijk" is
// TooLong and not NotAFileName. Installed names are compared with case, so "O" is taken while "o"
// is free. The bytes c2 85 are one control character, U+0085, refused like a tab.
INSTANTIATE_TEST_SUITE_P(Names, NewTemplateNames,
                         testing::Values(NameCase{"", TemplateNameCheck::Empty},
                                         NameCase{"Ж", TemplateNameCheck::Accepted},
                                         NameCase{"а б", TemplateNameCheck::Accepted},
                                         NameCase{"   ", TemplateNameCheck::Accepted},
                                         NameCase{"o", TemplateNameCheck::Accepted},
                                         NameCase{"Empty2", TemplateNameCheck::Accepted},
                                         NameCase{"...", TemplateNameCheck::Accepted},
                                         NameCase{".", TemplateNameCheck::NotAFileName},
                                         NameCase{"..", TemplateNameCheck::NotAFileName},
                                         NameCase{"../x", TemplateNameCheck::NotAFileName},
                                         NameCase{"a/b", TemplateNameCheck::NotAFileName},
                                         NameCase{std::string("a\0b", 3),
                                                  TemplateNameCheck::NotAFileName},
                                         NameCase{"a\tb", TemplateNameCheck::NotAFileName},
                                         NameCase{"a\nb", TemplateNameCheck::NotAFileName},
                                         NameCase{"a\x7f", TemplateNameCheck::NotAFileName},
                                         NameCase{"a\xc2\x85", TemplateNameCheck::NotAFileName},
                                         NameCase{"Empty", TemplateNameCheck::InstalledFile},
                                         NameCase{"O", TemplateNameCheck::InstalledFile},
                                         NameCase{"Plus", TemplateNameCheck::InstalledFile},
                                         NameCase{"Ampersant", TemplateNameCheck::InstalledFile},
                                         NameCase{"3", TemplateNameCheck::InstalledFile},
                                         NameCase{"Жук длинно", TemplateNameCheck::Accepted},
                                         NameCase{"Жук длинноеимя", TemplateNameCheck::TooLong},
                                         NameCase{"abcdefghijk", TemplateNameCheck::TooLong},
                                         NameCase{"a/bcdefghijk", TemplateNameCheck::TooLong}));

// A caption names no file: only its length counts.
class TemplateCaptions : public testing::TestWithParam<NameCase> {};

TEST_P(TemplateCaptions, AreChecked) {
  EXPECT_EQ(CheckTemplateCaption(GetParam().name), GetParam().check) << GetParam().name;
  // The yes-or-no form has to agree with the detailed check: true for Accepted and false for both
  // Empty and TooLong.
  EXPECT_EQ(IsTemplateCaption(GetParam().name), GetParam().check == TemplateNameCheck::Accepted);
}

// Names refused for a new template, such as "O" and "a/b", pass as captions. The escaped case is
// one four-byte character ten times, 40 bytes in all, and still within ten characters; the last
// case has eleven letters.
INSTANTIATE_TEST_SUITE_P(
    Names, TemplateCaptions,
    testing::Values(
        NameCase{"", TemplateNameCheck::Empty}, NameCase{"O", TemplateNameCheck::Accepted},
        NameCase{"a/b", TemplateNameCheck::Accepted},
        NameCase{"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                 "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
                 TemplateNameCheck::Accepted},
        NameCase{"Жук длинноеимя", TemplateNameCheck::TooLong},
        NameCase{"абвгдеёжзий", TemplateNameCheck::TooLong}));

}  // namespace
}  // namespace ocr
