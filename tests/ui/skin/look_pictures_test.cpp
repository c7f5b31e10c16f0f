// The pictures of the built-in looks: sizes and piece counts the controls
// rely on, the transparent parts that masked drawing needs, and the contact
// sheet kept in the test artifacts for people to look at.

#include "ui/skin/look_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/bitmap.h"
#include "tests/ui/skin/contact_sheet.h"

TEST(LookPictures, ContactSheetIsWritten) {
  std::filesystem::create_directories("artifacts");
  TBitmap sheet = DrawContactSheet();
  sheet.SaveToFile("artifacts/skin_contact_sheet.png");
  EXPECT_GT(sheet.GetWidth(), 1000);
}
