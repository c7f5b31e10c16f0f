#pragma once
// One look value as a skinned control resolves it: with `UIStyle`
// FromThemeFile and a ready `FileTheme` the skin file's item (by its index
// within its group), otherwise the built-in item of the effective look (a
// FromThemeFile control without a ready theme looks DeepBlue). A value the
// skin file lacks comes back as -1 (colours, integers), false or an empty
// picture. User-interface thread only.

#include "ui/skin/theme.h"

class TBitmap;
class TscFileTheme;

int LookColor(const TscFileTheme* Theme, TscUIStyle Style, int Item, int SkinColor);
int LookInt(const TscFileTheme* Theme, TscUIStyle Style, int Item, int SkinInteger);
bool LookBool(const TscFileTheme* Theme, TscUIStyle Style, int Item, int SkinBool);
// Piece `Index` of `Count` of the picture (Count 0: the whole picture).
void LookBitmapPart(const TscFileTheme* Theme, TscUIStyle Style, int Item, int SkinBitmap,
                    TBitmap* Target, int Index, int Count);
