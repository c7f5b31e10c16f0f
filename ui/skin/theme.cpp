/*
 * Answers what a built-in look uses for a numbered theme item, and moves the UIStyle of components
 * between enum and text. The typed getters go through GetBuiltinThemeItem, which picks a row by
 * item number and a column by style, and each gives a neutral result when the row's kind is not
 * the one asked for. Bitmap rows hold resource names only, so a picture is loaded by name when a
 * caller supplies a bitmap to fill. The form lookup and the property setter share the list from
 * UIStyleNames, whose order has to follow the enum.
 */
#include "ui/skin/theme.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/form.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/picture_helpers.h"

namespace {

// One theme item across the five looks (MacOS, WinXP, DeepBlue, Protein,
// BlueGlass): numbers for integers, colours and switches, resource names
// for bitmaps.
struct ItemRow {
  TscThemeItemKind kind;
  // Column 0 belongs to MacOS, because the look number less one is the index. Bitmap rows leave
  // all five at 0.
  std::int32_t values[5];
  // Null in rows of the other kinds, whose empty initializer clears the five pointers.
  const char* names[5];
};

constexpr ItemRow Int(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                      std::int32_t e) {
  return {tikInteger, {a, b, c, d, e}, {}};
}
constexpr ItemRow Color(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                        std::int32_t e) {
  return {tikColor, {a, b, c, d, e}, {}};
}
constexpr ItemRow Bool(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                       std::int32_t e) {
  return {tikBoolean, {a, b, c, d, e}, {}};
}
constexpr ItemRow Bitmap(const char* a, const char* b, const char* c, const char* d,
                         const char* e) {
  return {tikBitmap, {}, {a, b, c, d, e}};
}
// Adjacent string literals join at compile time, so the argument has to be a literal: "TAB" gives
// "MACOS_TAB", "WINXP_TAB" and so on, in column order.
#define MX_LOOK_BITMAP(suffix)                                                    \
  Bitmap("MACOS_" suffix, "WINXP_" suffix, "DEEPBLUE_" suffix, "PROTEIN_" suffix, \
         "BLUEGLASS_" suffix)

// The 48 items; colours are 0x00BBGGRR. Items no control reads (24, 34, 38
// to 40, 43 to 48) are kept with their values all the same.
constexpr ItemRow kItems[kThemeItemCount] = {
    /* 1 */ MX_LOOK_BITMAP("BUTTON"),
    /* 2 */ Bool(1, 0, 0, 0, 1),
    /* 3 */ MX_LOOK_BITMAP("CHECKBOX"),
    /* 4 */ MX_LOOK_BITMAP("RADIOBUTTON"),
    /* 5 */ MX_LOOK_BITMAP("TITLEBTN"),
    /* 6 */ Bool(0, 0, 0, 1, 1),
    /* 7 */ Int(3, 2, 0, 0, 4),
    /* 8 */ Int(-2, -2, 0, 0, -3),
    /* 9 */ Int(4, 5, 2, 2, 6),
    /* 10 */ MX_LOOK_BITMAP("TITLE_LEFT"),
    /* 11 */ MX_LOOK_BITMAP("TITLE_CLIENT"),
    /* 12 */ MX_LOOK_BITMAP("TITLE_RIGHT"),
    /* 13 */ Int(130, 150, 130, 130, 270),
    /* 14 */ Int(0, 13, 0, 0, 11),
    /* 15 */ Color(0xE7E7E7, 0xDEEBEF, 0xE8E8E8, 0xFBFBFB, 0xE7E7E7),
    /* 16 */ Color(0x7F7F7F, 0xC82C00, 0x000000, 0x000000, 0x000000),
    /* 17 */ Int(1, 3, 1, 1, 1),
    /* 18 */ Color(0xC47339, 0xC66931, 0xA04A44, 0xC4302D, 0xEC5E5E),
    /* 19 */ Color(0xC47339, 0xEFD3C6, 0xA04A44, 0xC4302D, 0xEC5E5E),
    /* 20 */ Color(0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF),
    /* 21 */ Color(0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xE7E7E7),
    /* 22 */ Color(0x000000, 0x000000, 0x000000, 0x000000, 0x000000),
    /* 23 */ Color(0x000000, 0xCED3D6, 0xCED3D6, 0xCED3D6, 0xCED3D6),
    /* 24 */ MX_LOOK_BITMAP("PROGRESSBAR"),
    /* 25 */ Color(0x7F7F7F, 0x686868, 0x000000, 0x000000, 0x000000),
    /* 26 */ Color(0xE7E7E7, 0xDEEBEF, 0xE8E8E8, 0xFBFBFB, 0xE7E7E7),
    /* 27 */ Color(0x000000, 0xCF4602, 0x000000, 0x000000, 0x000000),
    /* 28 */ MX_LOOK_BITMAP("TRACKBAR_BAR"),
    /* 29 */ MX_LOOK_BITMAP("TRACKBAR_SLIDER"),
    /* 30 */ MX_LOOK_BITMAP("TRACKBAR_SLIDER_V"),
    /* 31 */ Color(0xC9C9C9, 0xF9F9F9, 0xF5F5F5, 0xF5F5F5, 0xF4F4F4),
    /* 32 */ MX_LOOK_BITMAP("SCROLLBAR_BUTTON"),
    /* 33 */ MX_LOOK_BITMAP("SCROLLBAR_TRACK"),
    /* 34 */ MX_LOOK_BITMAP("CHECKLIST"),
    /* 35 */ Color(0x474747, 0xC66931, 0x474747, 0x474747, 0x474747),
    /* 36 */ Color(0xEFEFEF, 0xEFD3C6, 0xEFEFEF, 0xEFEFEF, 0xEFEFEF),
    /* 37 */ Color(0xD8D8D8, 0xE1AC93, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8),
    /* 38 */
    Bitmap("MACOS_SCROLLBUTTON", "WINXP_SCROLLBUTTON", "MORE_SCROLLBUTTON", "MORE_SCROLLBUTTON",
           "MORE_SCROLLBUTTON"),
    /* 39 */ MX_LOOK_BITMAP("TAB"),
    /* 40 */ MX_LOOK_BITMAP("TAB_LINE"),
    /* 41 */ MX_LOOK_BITMAP("SIDECHENNEL_HANDLE"),
    /* 42 */ MX_LOOK_BITMAP("SIDECHENNEL_BAR"),
    /* 43 */ Bitmap("", "", "", "", ""),
    /* 44 */ Color(0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF),
    /* 45 */ Bitmap("", "", "", "", ""),
    /* 46 */ Bitmap("", "", "", "", ""),
    /* 47 */ Int(0, 0, 0, 0, 0),
    /* 48 */ Color(0xE7E7E7, 0xDEEBEF, 0xE8E8E8, 0xFBFBFB, 0xE7E7E7),
};
#undef MX_LOOK_BITMAP

}  // namespace

const std::vector<std::string>& UIStyleNames() {
  // Must stay in the order of TscUIStyle, since SetUIStyleProperty indexes it by enum value: WinXP
  // is 2 and names[2] is "WinXP".
  static const std::vector<std::string> names = {"FromThemeFile", "MacOS",   "WinXP",
                                                 "DeepBlue",      "Protein", "BlueGlass"};
  return names;
}

TscThemeItem GetBuiltinThemeItem(int Style, int Item) {
  // Bit 7 is dropped before the range check, so 0x83 reads as 3, DeepBlue.
  const int look = Style & 0x7F;
  // The default item returned here is of integer kind, so the colour, switch and bitmap getters
  // reject it without a check of their own.
  if (look < MacOS || look > BlueGlass || Item < 1 || Item > kThemeItemCount) return {};
  // Items and looks both count from 1: item 9 for WinXP (2) reads kItems[8].values[1], which is 5.
  const ItemRow& row = kItems[Item - 1];
  if (row.kind == tikBitmap) return {tikBitmap, 0, row.names[look - 1]};
  return {row.kind, row.values[look - 1], nullptr};
}

std::int32_t GetBuiltinThemeInt(int Style, int Item) {
  const TscThemeItem item = GetBuiltinThemeItem(Style, Item);
  return item.Kind == tikInteger ? item.Value : -1;
}

std::int32_t GetBuiltinThemeColor(int Style, int Item) {
  const TscThemeItem item = GetBuiltinThemeItem(Style, Item);
  // The fallback equals stored black, so a caller cannot tell a wrong item number from an item
  // such as 22 that is black in every look.
  return item.Kind == tikColor ? item.Value : 0;
}

bool GetBuiltinThemeBool(int Style, int Item) {
  const TscThemeItem item = GetBuiltinThemeItem(Style, Item);
  return item.Kind == tikBoolean && item.Value != 0;
}

void GetBuiltinThemeBitmap(int Style, int Item, TBitmap* Bitmap) {
  if (!Bitmap) return;
  const TscThemeItem item = GetBuiltinThemeItem(Style, Item);
  // An item of another kind leaves the target as it was; it is not cleared.
  if (item.Kind == tikBitmap) LoadBitmapResource(*Bitmap, item.Bitmap);
}

void GetBuiltinThemeBitmapPart(int Style, int Item, TBitmap* Graphic, int Index, int Count) {
  if (!Graphic) return;
  // Index plays no part in this case.
  if (Count == 0) {
    GetBuiltinThemeBitmap(Style, Item, Graphic);
    return;
  }
  // The full strip goes into a temporary, so Graphic receives just the cut piece and never has to
  // hold the whole picture.
  TBitmap strip;
  GetBuiltinThemeBitmap(Style, Item, &strip);
  GetSubBitmap(&strip, Graphic, Count, Index);
}

TscUIStyle GetFormUIStyle(const TComponent* Component) {
  const auto* form = dynamic_cast<const TForm*>(Component);
  // Found by registered name, which spares this code a dependency on the panel's header. Until
  // that class is registered the lookup gives null and the answer is DeepBlue.
  const TClassInfo* skinnedForm = FindClassInfo("TscForm");
  if (!form || !skinnedForm) return DeepBlue;
  for (int i = 0; i < form->ControlCount(); ++i) {
    const TControl* child = form->Controls(i);
    const TClassInfo* info = GetClassInfo(child);
    if (info && info->InheritsFrom(skinnedForm))
      return static_cast<TscUIStyle>(
          EnumNameToValue(UIStyleNames(), GetPropText(child, "UIStyle")));
  }
  return DeepBlue;
}

void SetUIStyleProperty(TComponent* Instance, TscUIStyle Style) {
  // at() throws std::out_of_range for a value cast from a number above 5, before any property is
  // touched.
  SetPropText(Instance, "UIStyle", UIStyleNames().at(Style));
}
