#pragma once
// The looks of the skinned controls. Every skinned control draws itself
// from a few look values (picture strips, colours, integers, switches)
// chosen by its `UIStyle`: one of five looks built into the program, or
// `FromThemeFile`, which takes the values from a skin file through the
// control's `FileTheme` (file_theme.h).
//
// The built-in looks are a table of 48 numbered theme items, each of one
// kind shared by all looks, with one value per look. The routines here read
// it; none keeps state. User-interface thread only where a routine draws or
// reads components; the tables themselves are constant.

#include <cstdint>
#include <string>
#include <vector>

class TBitmap;
class TComponent;

enum TscUIStyle : std::uint8_t { FromThemeFile, MacOS, WinXP, DeepBlue, Protein, BlueGlass };

// The identifiers of TscUIStyle in order, as published properties read and
// write them ("FromThemeFile", "MacOS", ...).
const std::vector<std::string>& UIStyleNames();

// The kind of a theme item (its kind byte).
enum TscThemeItemKind : std::uint8_t {
  tikInteger = 0,  // signed 32-bit
  tikColor = 1,    // the platform's colour value
  tikBitmap = 2,   // the name of a bitmap resource of the program
  tikBoolean = 3,  // 0 or 1
};

constexpr int kThemeItemCount = 48;

// A built-in theme item: its kind and value; for a bitmap item the value is
// the resource name (`Bitmap`, possibly empty) and `Value` is 0.
struct TscThemeItem {
  TscThemeItemKind Kind = tikInteger;
  std::int32_t Value = -1;
  const char* Bitmap = nullptr;
};

// Item `Item` (1..48) of look `Style`. Only the low 7 bits of `Style`
// count; a style outside 1..5 (FromThemeFile or anything above 5), or an
// item outside 1..48, gives kind integer with value -1.
TscThemeItem GetBuiltinThemeItem(int Style, int Item);
// The value when the item is of the getter's kind, else -1 (integers), 0
// (colours: black) or False (switches).
std::int32_t GetBuiltinThemeInt(int Style, int Item);
std::int32_t GetBuiltinThemeColor(int Style, int Item);
bool GetBuiltinThemeBool(int Style, int Item);
// Loads the bitmap resource a bitmap item names into `Bitmap`; nothing when
// `Bitmap` is null or the item is of another kind. A name the program has
// no picture for raises EResNotFound (look_pictures.h).
void GetBuiltinThemeBitmap(int Style, int Item, TBitmap* Bitmap);
// With `Count` 0 the whole picture; otherwise piece `Index` (1-based) of
// `Count` equal-width pieces (GetSubBitmap). Nothing when `Graphic` is null.
void GetBuiltinThemeBitmapPart(int Style, int Item, TBitmap* Graphic, int Index, int Count);

// The look a control dropped on `Component` starts with: when it is a form,
// the `UIStyle` of the first skinned form panel ("TscForm" or a class
// registered under it) among the form's direct child controls; DeepBlue
// otherwise.
TscUIStyle GetFormUIStyle(const TComponent* Component);

// Sets the published `UIStyle` of `Instance` by name; EPropertyError when
// its class publishes none.
void SetUIStyleProperty(TComponent* Instance, TscUIStyle Style);
