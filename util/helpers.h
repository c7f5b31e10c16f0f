#pragma once
// General helper routines of the programs and of form storage: texts and
// separated lists, numbers and rounding, variants as text, the program's
// folder, file dates and copies, handing files to the desktop and starting
// programs, and a snapshot of the screen's system metrics.
//
// Texts are cp1250; positions count from 1; a separator is one character.
// Paths are system paths (MapFilePath maps them).
//
// Thread rule: the routines keep no state and may run on any thread, except
// SystemMetric, whose snapshot is taken on the first call (make it from the
// user-interface thread).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

// --- Texts and separated lists -------------------------------------------------

// The first `Count` characters (the whole text when it is shorter; "" for
// a count of 0 or less).
std::string LeftChars(std::string_view Text, int Count);
// The last `Count` characters when `Count` is smaller than the length, else
// the whole text.
std::string RightChars(std::string_view Text, int Count);
// The last character; '\0' for an empty text.
char LastChar(std::string_view Text);
// The path with "\" added unless it already ends with a path separator
// ("\" or, on this system, "/"). An empty path stays empty.
std::string AddBackslash(std::string_view Path);
// Takes the first item off `Text`: the item is the text before the first
// `Separator`, and `Text` keeps what follows it. Without a separator the
// item is the whole text and `Text` becomes empty.
std::string SplitFirstItem(std::string& Text, char Separator);
// The number of items: SplitFirstItem repeated until nothing is left, so
// "" has 0 items, "a;" 1 and ";a" 2.
int CountListItems(std::string_view Text, char Separator);
// The text between separator number `Index` and number `Index`+1 (index 0:
// before the first separator); "" when the text has fewer items.
std::string ExtractListItem(std::string_view Text, char Separator, int Index);
// Upper case by the system's code page table.
std::string UpperText(std::string_view Text);
// The position of `Search` in `Text` at or after `Start` (counted in the
// whole text), 0 when it is not there.
int PosFrom(std::string_view Search, std::string_view Text, int Start);
// Every occurrence of `Search` replaced by `Replacement`, letter case
// ignored. A replacement is never searched again; an empty search text
// replaces nothing.
std::string ReplaceAllText(std::string_view Text, std::string_view Search,
                           std::string_view Replacement);

// --- Numbers ---------------------------------------------------------------------

// `Base` multiplied `Exponent` times into 1, in 32-bit arithmetic that wraps
// on overflow.
std::int32_t IntPower(std::int32_t Base, std::uint16_t Exponent);
std::int32_t PowerOf10(std::uint16_t Exponent);
// Whether the value lies within 1e-8 of zero.
bool IsFloatZero(long double Value);
// The value rounded to `Decimals` decimals, halves away from zero (2.5 gives
// 3, -2.5 gives -3); a result within 1e-8 of zero is exactly 0. Negative
// decimals round to tens, hundreds, ...
long double RoundDecimals(long double Value, int Decimals);

// --- Variants --------------------------------------------------------------------

Variant ChooseVariant(bool Condition, const Variant& IfTrue, const Variant& IfFalse);
// The value as text: integers in decimal, floats and currency by
// FloatToStr, dates by DateTimeToStr, Booleans "True"/"False", strings up to
// a zero character (wide strings narrowed to cp1250); empty, null, arrays,
// errors and interfaces give "".
std::string VariantToText(const Variant& Value);

// --- Files, folders and programs ---------------------------------------------------

// The folder of the running program, with a trailing separator.
std::string GetAppDir();
// The modification date-time of the first file or folder that matches
// `Path` (whose file name may hold the wildcards "*" and "?", matched
// without regard to case; the first match in name order counts); 0 when none
// does.
TDateTime GetFileDate(std::string_view Path);
// Copies the file in blocks and gives the copy the source's modification
// date. False when the source cannot be opened, the destination cannot be
// made, or a block could not be written whole.
bool CopyFileKeepDate(std::string_view Source, std::string_view Destination);
// Hands the file (or URL) to the desktop to be opened by its program, as the
// shell's "open" does; true when that worked. Names of any length.
bool ShellOpen(std::string_view FileName);
// Starts the command line as a new process in the current directory, its
// window hidden or shown; with `Wait`, returns only when the process has
// ended. True when the process was started (its exit code is not read).
bool RunCommand(std::string_view CommandLine, bool Hidden, bool Wait);
// The number of colours the screen shows.
int GetColorCount();
// Whether the system's version information can be read and names the NT
// platform.
bool IsWindowsNT();

// --- The screen's system metrics -------------------------------------------------

// A snapshot of the system metrics, taken by the constructor (in the order
// of the fields, the colour count last).
class TSystemMetric : public TObject {
 public:
  TSystemMetric();

  int Colors = 0;
  int MenuHeight = 0;
  int CaptionHeight = 0;
  int BorderWidth = 0, BorderHeight = 0;
  int FrameWidth = 0, FrameHeight = 0;
  int DlgFrameWidth = 0, DlgFrameHeight = 0;
  int CaptionButtonWidth = 0, CaptionButtonHeight = 0;
  int HScrollWidth = 0, HScrollHeight = 0;
  int VScrollWidth = 0, VScrollHeight = 0;
  int HThumbWidth = 0, VThumbHeight = 0;
  int FullScreenWidth = 0, FullScreenHeight = 0;
  int MinWidth = 0, MinHeight = 0;
  int MinTrackWidth = 0, MinTrackHeight = 0;
  int CursorWidth = 0, CursorHeight = 0;
  int IconWidth = 0, IconHeight = 0;
  int DoubleClickWidth = 0, DoubleClickHeight = 0;
  int IconSpacingWidth = 0, IconSpacingHeight = 0;
};

// The snapshot taken on the first call, kept for the program's life.
const TSystemMetric& SystemMetric();
