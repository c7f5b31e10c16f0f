// The pictures of the built-in looks: the sizes and piece counts the
// controls rely on, the transparent parts their masked drawing needs, and
// the contact sheet kept in the test artifacts for people to look at.

#include "ui/skin/look_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gui/bitmap.h"
#include "tests/ui/skin/contact_sheet.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/theme.h"

namespace {

const char* const kLooks[] = {"MACOS_", "WINXP_", "DEEPBLUE_", "PROTEIN_", "BLUEGLASS_"};

TBitmap Load(const std::string& name) {
  TBitmap b;
  LoadBitmapResource(b, name);
  return b;
}

TBitmap PieceOf(const TBitmap& strip, int index, int count) {
  TBitmap piece;
  GetSubBitmap(&strip, &piece, count, index);
  return piece;
}

bool HasColour(const TBitmap& b, TColor c) {
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x)
      if (b.GetPixel(x, y) == c) return true;
  return false;
}

}  // namespace

TEST(LookPictures, SizesOfEveryLook) {
  struct Size {
    const char* name;
    int width[5];
    int height[5];
  };
  // Strip sizes (all pieces) per look: MacOS, WinXP, DeepBlue, Protein,
  // BlueGlass.
  const Size sizes[] = {
      {"BUTTON", {252, 54, 222, 222, 231}, {23, 21, 21, 21, 27}},
      {"CHECKBOX", {60, 52, 52, 52, 52}, {17, 13, 13, 13, 13}},
      {"RADIOBUTTON", {64, 52, 52, 52, 52}, {17, 13, 13, 13, 13}},
      {"TITLEBTN", {306, 378, 342, 342, 342}, {17, 21, 19, 19, 19}},
      {"SCROLLBAR_BUTTON", {96, 96, 96, 96, 102}, {22, 17, 16, 16, 16}},
      {"SCROLLBAR_TRACK", {33, 21, 21, 21, 21}, {16, 16, 16, 16, 16}},
      {"TRACKBAR_BAR", {45, 45, 45, 45, 45}, {5, 8, 4, 4, 4}},
      {"TRACKBAR_SLIDER", {11, 11, 11, 11, 11}, {20, 21, 20, 20, 20}},
      {"TRACKBAR_SLIDER_V", {19, 22, 18, 18, 18}, {11, 11, 11, 11, 11}},
  };
  for (int look = 0; look < 5; ++look) {
    for (const Size& s : sizes) {
      const std::string name = std::string(kLooks[look]) + s.name;
      SCOPED_TRACE(name);
      const TBitmap b = Load(name);
      EXPECT_EQ(b.GetWidth(), s.width[look]);
      EXPECT_EQ(b.GetHeight(), s.height[look]);
    }
    // The title sections share the title's height.
    const int titleHeight[5] = {23, 29, 32, 23, 33};
    for (const char* section : {"TITLE_LEFT", "TITLE_CLIENT", "TITLE_RIGHT"})
      EXPECT_EQ(Load(std::string(kLooks[look]) + section).GetHeight(), titleHeight[look])
          << kLooks[look] << section;
    for (const char* part : {"SIDECHENNEL_HANDLE", "SIDECHENNEL_BAR"})
      EXPECT_FALSE(Load(std::string(kLooks[look]) + part).Empty()) << kLooks[look] << part;
  }
  for (const char* name : {"MACOS_FORM_BACKGROUND", "PROTEIN_FORM_BACKGROUND"}) {
    EXPECT_EQ(Load(name).GetWidth(), 8);
    EXPECT_EQ(Load(name).GetHeight(), 8);
  }
  EXPECT_EQ(FindLookPicture("macos_button"), FindLookPicture("MACOS_BUTTON"));
  EXPECT_EQ(FindLookPicture("NO_SUCH_PICTURE"), nullptr);
  TBitmap kept(3, 3);
  EXPECT_THROW(LoadBitmapResource(kept, "NO_SUCH_PICTURE"), EResNotFound);
  EXPECT_EQ(kept.GetWidth(), 3);
}

// Masked drawing takes the transparent colour from a fixed place: the
// bottom-left pixel (radio marks, slider, transparent title buttons),
// magenta (push buttons, the groove), the groove's first pixel, or a scroll
// button's first pixel. Pictures drawn opaque must not carry magenta, which
// the nine-piece drawing always leaves out of edges.
TEST(LookPictures, TransparentPartsWhereTheDrawingExpectsThem) {
  for (int look = MacOS; look <= BlueGlass; ++look) {
    const std::string p = kLooks[look - 1];
    SCOPED_TRACE(p);
    const TBitmap radio = Load(p + "RADIOBUTTON");
    for (int i = 1; i <= 4; ++i) {
      const TBitmap piece = PieceOf(radio, i, 4);
      EXPECT_EQ(piece.GetPixel(0, piece.GetHeight() - 1), kMaskColor);
      EXPECT_NE(piece.GetPixel(piece.GetWidth() / 2, piece.GetHeight() / 2), kMaskColor);
    }
    const TBitmap slider = Load(p + "TRACKBAR_SLIDER");
    EXPECT_EQ(slider.GetPixel(0, slider.GetHeight() - 1), kMaskColor);
    const TBitmap groove = Load(p + "TRACKBAR_BAR");
    EXPECT_EQ(groove.GetPixel(0, 0), kMaskColor);
    EXPECT_EQ(groove.GetPixel(0, groove.GetHeight() - 1), kMaskColor);
    EXPECT_NE(groove.GetPixel(22, groove.GetHeight() / 2), kMaskColor);

    const TBitmap titleButtons = Load(p + "TITLEBTN");
    const bool titleTransparent = GetBuiltinThemeBool(look, 6);
    for (int i = 1; i <= 18; ++i) {
      const TBitmap piece = PieceOf(titleButtons, i, 18);
      EXPECT_EQ(piece.GetPixel(0, piece.GetHeight() - 1) == kMaskColor, titleTransparent) << i;
    }
    const TBitmap buttons = Load(p + "BUTTON");
    if (GetBuiltinThemeBool(look, 2))
      EXPECT_EQ(PieceOf(buttons, 1, 3).GetPixel(0, 0), kMaskColor);
    else
      EXPECT_FALSE(HasColour(buttons, kMaskColor));
    for (const char* opaque :
         {"CHECKBOX", "TITLE_LEFT", "TITLE_CLIENT", "TITLE_RIGHT", "SCROLLBAR_BUTTON",
          "SCROLLBAR_TRACK", "TRACKBAR_SLIDER_V", "SIDECHENNEL_BAR", "SIDECHENNEL_HANDLE"})
      EXPECT_FALSE(HasColour(Load(p + opaque), kMaskColor)) << opaque;
    // A scroll button masked by its first pixel loses only the track's
    // colour, which is what lies under it.
    const TBitmap arrows = Load(p + "SCROLLBAR_BUTTON");
    for (int i = 1; i <= 6; ++i)
      EXPECT_EQ(PieceOf(arrows, i, 6).GetPixel(0, 0), GetBuiltinThemeColor(look, 31)) << i;
  }
}

TEST(LookPictures, ContactSheetIsWritten) {
  std::filesystem::create_directories("artifacts");
  const TBitmap sheet = DrawContactSheet();
  sheet.SaveToFile("artifacts/skin_contact_sheet.png");
  TBitmap back;
  back.LoadFromFile("artifacts/skin_contact_sheet.png");
  EXPECT_EQ(back.GetWidth(), sheet.GetWidth());
  EXPECT_GT(sheet.GetWidth(), 1800);
}
