// The built-in theme tables and their getters, over every item and look,
// and the choice between a skin file and the built-in looks.

#include "ui/skin/theme.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "tests/ui/skin/skin_probe.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/look_values.h"

namespace {

// The item table as rows "number kind value x 5"; kinds: int, colour (hex
// 0xBBGGRR), switch, bitmap (resource names, "-" for an empty name).
const char* const kItemRows[] = {
    "1 bitmap MACOS_BUTTON WINXP_BUTTON DEEPBLUE_BUTTON PROTEIN_BUTTON BLUEGLASS_BUTTON",
    "2 switch 1 0 0 0 1",
    "3 bitmap MACOS_CHECKBOX WINXP_CHECKBOX DEEPBLUE_CHECKBOX PROTEIN_CHECKBOX BLUEGLASS_CHECKBOX",
    "4 bitmap MACOS_RADIOBUTTON WINXP_RADIOBUTTON DEEPBLUE_RADIOBUTTON PROTEIN_RADIOBUTTON "
    "BLUEGLASS_RADIOBUTTON",
    "5 bitmap MACOS_TITLEBTN WINXP_TITLEBTN DEEPBLUE_TITLEBTN PROTEIN_TITLEBTN BLUEGLASS_TITLEBTN",
    "6 switch 0 0 0 1 1",
    "7 int 3 2 0 0 4",
    "8 int -2 -2 0 0 -3",
    "9 int 4 5 2 2 6",
    "10 bitmap MACOS_TITLE_LEFT WINXP_TITLE_LEFT DEEPBLUE_TITLE_LEFT PROTEIN_TITLE_LEFT "
    "BLUEGLASS_TITLE_LEFT",
    "11 bitmap MACOS_TITLE_CLIENT WINXP_TITLE_CLIENT DEEPBLUE_TITLE_CLIENT PROTEIN_TITLE_CLIENT "
    "BLUEGLASS_TITLE_CLIENT",
    "12 bitmap MACOS_TITLE_RIGHT WINXP_TITLE_RIGHT DEEPBLUE_TITLE_RIGHT PROTEIN_TITLE_RIGHT "
    "BLUEGLASS_TITLE_RIGHT",
    "13 int 130 150 130 130 270",
    "14 int 0 13 0 0 11",
    "15 colour E7E7E7 DEEBEF E8E8E8 FBFBFB E7E7E7",
    "16 colour 7F7F7F C82C00 000000 000000 000000",
    "17 int 1 3 1 1 1",
    "18 colour C47339 C66931 A04A44 C4302D EC5E5E",
    "19 colour C47339 EFD3C6 A04A44 C4302D EC5E5E",
    "20 colour FFFFFF 000000 FFFFFF FFFFFF FFFFFF",
    "21 colour 000000 FFFFFF FFFFFF FFFFFF E7E7E7",
    "22 colour 000000 000000 000000 000000 000000",
    "23 colour 000000 CED3D6 CED3D6 CED3D6 CED3D6",
    "24 bitmap MACOS_PROGRESSBAR WINXP_PROGRESSBAR DEEPBLUE_PROGRESSBAR PROTEIN_PROGRESSBAR "
    "BLUEGLASS_PROGRESSBAR",
    "25 colour 7F7F7F 686868 000000 000000 000000",
    "26 colour E7E7E7 DEEBEF E8E8E8 FBFBFB E7E7E7",
    "27 colour 000000 CF4602 000000 000000 000000",
    "28 bitmap MACOS_TRACKBAR_BAR WINXP_TRACKBAR_BAR DEEPBLUE_TRACKBAR_BAR PROTEIN_TRACKBAR_BAR "
    "BLUEGLASS_TRACKBAR_BAR",
    "29 bitmap MACOS_TRACKBAR_SLIDER WINXP_TRACKBAR_SLIDER DEEPBLUE_TRACKBAR_SLIDER "
    "PROTEIN_TRACKBAR_SLIDER BLUEGLASS_TRACKBAR_SLIDER",
    "30 bitmap MACOS_TRACKBAR_SLIDER_V WINXP_TRACKBAR_SLIDER_V DEEPBLUE_TRACKBAR_SLIDER_V "
    "PROTEIN_TRACKBAR_SLIDER_V BLUEGLASS_TRACKBAR_SLIDER_V",
    "31 colour C9C9C9 F9F9F9 F5F5F5 F5F5F5 F4F4F4",
    "32 bitmap MACOS_SCROLLBAR_BUTTON WINXP_SCROLLBAR_BUTTON DEEPBLUE_SCROLLBAR_BUTTON "
    "PROTEIN_SCROLLBAR_BUTTON BLUEGLASS_SCROLLBAR_BUTTON",
    "33 bitmap MACOS_SCROLLBAR_TRACK WINXP_SCROLLBAR_TRACK DEEPBLUE_SCROLLBAR_TRACK "
    "PROTEIN_SCROLLBAR_TRACK BLUEGLASS_SCROLLBAR_TRACK",
    "34 bitmap MACOS_CHECKLIST WINXP_CHECKLIST DEEPBLUE_CHECKLIST PROTEIN_CHECKLIST "
    "BLUEGLASS_CHECKLIST",
    "35 colour 474747 C66931 474747 474747 474747",
    "36 colour EFEFEF EFD3C6 EFEFEF EFEFEF EFEFEF",
    "37 colour D8D8D8 E1AC93 D8D8D8 D8D8D8 D8D8D8",
    "38 bitmap MACOS_SCROLLBUTTON WINXP_SCROLLBUTTON MORE_SCROLLBUTTON MORE_SCROLLBUTTON "
    "MORE_SCROLLBUTTON",
    "39 bitmap MACOS_TAB WINXP_TAB DEEPBLUE_TAB PROTEIN_TAB BLUEGLASS_TAB",
    "40 bitmap MACOS_TAB_LINE WINXP_TAB_LINE DEEPBLUE_TAB_LINE PROTEIN_TAB_LINE BLUEGLASS_TAB_LINE",
    "41 bitmap MACOS_SIDECHENNEL_HANDLE WINXP_SIDECHENNEL_HANDLE DEEPBLUE_SIDECHENNEL_HANDLE "
    "PROTEIN_SIDECHENNEL_HANDLE BLUEGLASS_SIDECHENNEL_HANDLE",
    "42 bitmap MACOS_SIDECHENNEL_BAR WINXP_SIDECHENNEL_BAR DEEPBLUE_SIDECHENNEL_BAR "
    "PROTEIN_SIDECHENNEL_BAR BLUEGLASS_SIDECHENNEL_BAR",
    "43 bitmap - - - - -",
    "44 colour 000000 FFFFFF FFFFFF FFFFFF FFFFFF",
    "45 bitmap - - - - -",
    "46 bitmap - - - - -",
    "47 int 0 0 0 0 0",
    "48 colour E7E7E7 DEEBEF E8E8E8 FBFBFB E7E7E7",
};

// One parsed row of kItemRows. The values stay as text because the kind decides how they are read:
// Number converts ints, colours and switches, while bitmap names are compared as strings.
struct ExpectedItem {
  int number = 0;
  std::string kind;
  std::vector<std::string> values;  // per look, MacOS first
};

// Splits each row at white space into a number, a kind and the values that follow: "2 switch 1 0 0
// 0 1" becomes number 2, kind "switch" and five values. A row written as several adjacent literals
// is one string by then, so the space that ends each piece but the last keeps two names from
// running together.
std::vector<ExpectedItem> ExpectedItems() {
  std::vector<ExpectedItem> items;
  for (const char* row : kItemRows) {
    std::istringstream in(row);
    ExpectedItem item;
    in >> item.number >> item.kind;
    // Extraction never yields an empty token, which is why the table writes "-" for an empty name.
    // The loop ends with the row, so a missing value leaves a shorter list instead of a blank
    // entry.
    for (std::string v; in >> v;) item.values.push_back(v == "-" ? "" : v);
    items.push_back(item);
  }
  return items;
}

// Looks count from 1 and the vector from 0, hence look - 1. Colours are read as hex and the rest
// as decimal: item 15 for MacOS, "E7E7E7", gives 0xE7E7E7. Not to be called for a bitmap item,
// whose name would make std::stol throw. The index is unchecked, so the caller makes sure that
// there are five values.
std::int32_t Number(const ExpectedItem& item, int look) {
  const std::string& v = item.values[look - 1];
  return static_cast<std::int32_t>(std::stol(v, nullptr, item.kind == "colour" ? 16 : 10));
}

}  // namespace

// Puts every item to all three typed getters, whatever its kind, so the fallback for a mismatched
// kind is checked along with the value itself.
TEST(ThemeTables, EveryItemOfEveryLookWithItsKindAndFallbacks) {
  const std::vector<ExpectedItem> items = ExpectedItems();
  ASSERT_EQ(items.size(), 48u);
  for (const ExpectedItem& item : items) {
    SCOPED_TRACE("item " + std::to_string(item.number));
    // Fatal on purpose: Number and the bitmap check index values by look without a bounds check.
    ASSERT_EQ(item.values.size(), 5u);
    const int n = item.number;
    // Steps through the enum as integers, which relies on the five looks being consecutive from
    // MacOS to BlueGlass.
    for (int look = MacOS; look <= BlueGlass; ++look) {
      SCOPED_TRACE(UIStyleNames()[look]);
      const TscThemeItem got = GetBuiltinThemeItem(look, n);
      const bool isInt = item.kind == "int", isColour = item.kind == "colour",
                 isSwitch = item.kind == "switch", isBitmap = item.kind == "bitmap";
      EXPECT_EQ(got.Kind, isInt      ? tikInteger
                          : isColour ? tikColor
                          : isSwitch ? tikBoolean
                                     : tikBitmap);
      // For WinXP, item 7 gives 2 here, then 0 as a colour and false as a switch. The
      // conditionals, and the && in the switch check, also keep Number away from bitmap names.
      EXPECT_EQ(GetBuiltinThemeInt(look, n), isInt ? Number(item, look) : -1);
      EXPECT_EQ(GetBuiltinThemeColor(look, n), isColour ? Number(item, look) : 0);
      EXPECT_EQ(GetBuiltinThemeBool(look, n), isSwitch && Number(item, look) != 0);
      if (isBitmap) {
        EXPECT_EQ(std::string(got.Bitmap), item.values[look - 1]);
      }
      // Only the low 7 bits of the style count.
      EXPECT_EQ(GetBuiltinThemeColor(look | 0x80, n), GetBuiltinThemeColor(look, n));
    }
    // FromThemeFile and styles beyond the five looks: kind integer, -1.
    for (int style : {static_cast<int>(FromThemeFile), 6, 0x7F, 0x80}) {
      // 0x7F fills the low 7 bits and 0x80 leaves them all clear, so neither is reduced to one of
      // the looks 1 to 5.
      const TscThemeItem got = GetBuiltinThemeItem(style, n);
      EXPECT_EQ(got.Kind, tikInteger);
      EXPECT_EQ(got.Value, -1);
      EXPECT_EQ(GetBuiltinThemeInt(style, n), -1);
      EXPECT_EQ(GetBuiltinThemeColor(style, n), 0);
      EXPECT_FALSE(GetBuiltinThemeBool(style, n));
    }
    // A control set to FromThemeFile without a ready skin file looks
    // DeepBlue, item by item.
    TscFileTheme notLoaded(nullptr);
    // The casts give both entries one type, without which the braced list could not be deduced.
    // The two cases are no theme at all and a theme object with nothing loaded.
    for (const TscFileTheme* theme : {static_cast<const TscFileTheme*>(nullptr),
                                      static_cast<const TscFileTheme*>(&notLoaded)}) {
      // The DeepBlue getters were checked against the table above, so they serve as the reference
      // here. Items of another kind are compared too: for a bitmap item LookInt has to give -1.
      EXPECT_EQ(LookColor(theme, FromThemeFile, n, 0), GetBuiltinThemeColor(DeepBlue, n));
      EXPECT_EQ(LookInt(theme, FromThemeFile, n, 0), GetBuiltinThemeInt(DeepBlue, n));
      EXPECT_EQ(LookBool(theme, FromThemeFile, n, 0), GetBuiltinThemeBool(DeepBlue, n));
    }
  }
}

TEST(ThemeTables, BitmapItemsLoadTheirPictures) {
  // A drawn item loads its picture; FromThemeFile leaves the bitmap as it
  // was; an item without a picture raises and leaves the bitmap too.
  TBitmap b;
  // The 54-pixel width set here is the marker for the following calls: as long as b keeps it, they
  // have left the bitmap alone.
  GetBuiltinThemeBitmap(WinXP, 1, &b);
  EXPECT_EQ(b.GetWidth(), 54);
  EXPECT_EQ(b.GetHeight(), 21);
  GetBuiltinThemeBitmap(FromThemeFile, 1, &b);
  EXPECT_EQ(b.GetWidth(), 54);
  GetBuiltinThemeBitmap(MacOS, 7, &b);  // an integer item
  EXPECT_EQ(b.GetWidth(), 54);
  // Unlike the integer item, which is passed over quietly, items 24 and 43 are of the bitmap kind,
  // so a picture that cannot be found raises.
  EXPECT_THROW(GetBuiltinThemeBitmap(MacOS, 24, &b), EResNotFound);
  EXPECT_THROW(GetBuiltinThemeBitmap(MacOS, 43, &b), EResNotFound);
  EXPECT_EQ(b.GetWidth(), 54);
  // Nothing to compare: the step passes if a null bitmap is accepted without an exception or a
  // crash.
  GetBuiltinThemeBitmap(MacOS, 1, nullptr);

  // Pieces: the third of three of MacOS's 252-pixel strip is its last 84
  // columns; Count 0 gives the whole picture.
  TBitmap whole, piece;
  GetBuiltinThemeBitmap(MacOS, 1, &whole);
  // Pieces count from 1: 252 / 3 = 84 columns each, so the third starts at 2 * 84 = 168.
  GetBuiltinThemeBitmapPart(MacOS, 1, &piece, 3, 3);
  ASSERT_EQ(piece.GetWidth(), 84);
  ASSERT_EQ(piece.GetHeight(), 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 84; ++x) ASSERT_EQ(piece.GetPixel(x, y), whole.GetPixel(168 + x, y));
  // The same bitmap goes from 84 to 252 columns, so a load replaces the earlier size.
  GetBuiltinThemeBitmapPart(MacOS, 1, &piece, 1, 0);
  EXPECT_EQ(piece.GetWidth(), 252);
}

// The answer comes in two parts, the returned flag and the look written to the reference.
// FromThemeFile without a ready file becomes DeepBlue, while a built-in look stays as it is even
// when a theme is given.
TEST(ThemeTables, UsesFileThemeDecidesTheEffectiveLook) {
  TscFileTheme notLoaded(nullptr);
  struct Case {
    const TscFileTheme* theme;
    TscUIStyle style;
    bool uses;
    TscUIStyle effective;
  };
  const Case cases[] = {
      {nullptr, MacOS, false, MacOS},
      {nullptr, FromThemeFile, false, DeepBlue},
      {&notLoaded, FromThemeFile, false, DeepBlue},
      {&notLoaded, Protein, false, Protein},
  };
  for (const Case& c : cases) {
    // Preset to a look that no case expects, so the check fails if the function returns false
    // without writing it.
    TscUIStyle effective = BlueGlass;
    EXPECT_EQ(TscFileTheme::UsesFileTheme(c.theme, c.style, effective), c.uses);
    EXPECT_EQ(effective, c.effective);
  }
}

TEST(ThemeTables, FormUIStyleIsThatOfTheFirstSkinnedFormPanel) {
  TForm form(nullptr);
  EXPECT_EQ(GetFormUIStyle(&form), DeepBlue);
  // Added before the skinned panel, so the search has to pass over an ordinary panel to reach the
  // skinned one.
  auto* plain = new TCustomPanel(&form);
  plain->SetParent(&form);
  EXPECT_EQ(GetFormUIStyle(&form), DeepBlue);
  TControl* skinned = NewSkinnedFormPanel(&form, WinXP);
  EXPECT_EQ(GetFormUIStyle(&form), WinXP);
  // The panel's look as it is now, not as it was made.
  SetPropText(skinned, "UIStyle", "Protein");
  EXPECT_EQ(GetFormUIStyle(&form), Protein);
  EXPECT_EQ(GetFormUIStyle(nullptr), DeepBlue);
  // The panel sits on a form whose look is Protein by now, so DeepBlue shows that the search does
  // not climb from a control to its form.
  EXPECT_EQ(GetFormUIStyle(plain), DeepBlue);  // not a form
}
