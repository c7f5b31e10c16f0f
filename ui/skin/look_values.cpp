/*
 * Picks one value from either a skin file or a built-in look. Each function lets
 * TscFileTheme::UsesFileTheme decide and then passes on the index that belongs to the chosen
 * source: the Skin... argument for the file, Item for the built-in look.
 */
#include "ui/skin/look_values.h"

#include "ui/skin/file_theme.h"

int LookColor(const TscFileTheme* Theme, TscUIStyle Style, int Item, int SkinColor) {
  TscUIStyle effective;
  // Theme is used without a null test, so this relies on UsesFileTheme answering true only for a
  // usable theme.
  if (TscFileTheme::UsesFileTheme(Theme, Style, effective)) return Theme->GetColor(SkinColor);
  return GetBuiltinThemeColor(effective, Item);
}

int LookInt(const TscFileTheme* Theme, TscUIStyle Style, int Item, int SkinInteger) {
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(Theme, Style, effective)) return Theme->GetInteger(SkinInteger);
  return GetBuiltinThemeInt(effective, Item);
}

bool LookBool(const TscFileTheme* Theme, TscUIStyle Style, int Item, int SkinBool) {
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(Theme, Style, effective)) return Theme->GetBool(SkinBool);
  return GetBuiltinThemeBool(effective, Item);
}

void LookBitmapPart(const TscFileTheme* Theme, TscUIStyle Style, int Item, int SkinBitmap,
                    TBitmap* Target, int Index, int Count) {
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(Theme, Style, effective))
    Theme->GetBitmapPart(SkinBitmap, Target, Index, Count);
  else
    GetBuiltinThemeBitmapPart(effective, Item, Target, Index, Count);
}
