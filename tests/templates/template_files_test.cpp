#include "templates/template_files.h"

#include <gtest/gtest.h>

namespace ocr {
namespace {

TEST(TemplateFileName, GivesTheInstalledFilesByIndex) {
  const char* expected[] = {"O.bmp", "Q.bmp", "S.bmp",    "L.bmp",        "5.bmp",
                            "4.bmp", "3.bmp", "Plus.bmp", "Ampersant.bmp"};
  for (int index = 1; index <= 9; ++index) {
    EXPECT_EQ(TemplateFileName(index, "ignored"), expected[index - 1]) << index;
  }
}

TEST(TemplateFileName, GivesTheUserTemplatesNameAsTyped) {
  EXPECT_EQ(TemplateFileName(10, "Ж ы"), "Ж ы.bmp");
  EXPECT_EQ(TemplateFileName(10, "  "), "  .bmp");
  EXPECT_THROW(TemplateFileName(0, "x"), std::out_of_range);
  EXPECT_THROW(TemplateFileName(11, "x"), std::out_of_range);
}

struct ChoiceCase {
  int position;
  const char* text;
  const char* file;
};

class ChoiceFileNameTable : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceFileNameTable, MapsTheChoice) {
  EXPECT_EQ(ChoiceFileName(GetParam().position, GetParam().text), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Choices, ChoiceFileNameTable,
                         testing::Values(ChoiceCase{7, "+", "Plus.bmp"},
                                         ChoiceCase{7, "крест", "Plus.bmp"},
                                         ChoiceCase{8, "&", "Ampersant.bmp"},
                                         ChoiceCase{8, "и", "Ampersant.bmp"},
                                         ChoiceCase{0, "O", "O.bmp"},
                                         ChoiceCase{0, "Круг", "Круг.bmp"},
                                         ChoiceCase{9, "мой", "мой.bmp"}));

TEST(TemplateNames, AgreeWithTheFilesAtStartUp) {
  for (int position = 0; position < 9; ++position) {
    EXPECT_EQ(ChoiceFileName(position, kBuiltInTemplateNames[static_cast<std::size_t>(position)]),
              TemplateFileName(position + 1, ""));
  }
}

}  // namespace
}  // namespace ocr
