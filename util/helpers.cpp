/*
 * Gathers small routines for texts, numbers, variants, files and screen metrics, which mostly work
 * from their arguments alone. A few build on each other: RoundDecimals takes its power from
 * PowerOf10 and its zero test from IsFloatZero, and GetFileDate picks folder entries with
 * WildcardMatch. SystemMetric holds the one lasting object, a snapshot filled from two tables that
 * must stay in the same order.
 */
#include "util/helpers.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/gui/window_system.h"
#include "platform/os/file_info.h"
#include "platform/os/process.h"
#include "platform/os/shell.h"
#include "platform/os/system_info.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kHelpersUnitVersion{"util/helpers.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kHelpersUnitRegistration(kHelpersUnitVersion);

// --- Texts and separated lists -------------------------------------------------

std::string LeftChars(std::string_view Text, int Count) {
  // This test must come before the cast, since a negative count would turn into a huge unsigned
  // one and return the whole text.
  if (Count <= 0) return {};
  return std::string(Text.substr(0, static_cast<std::size_t>(Count)));
}

std::string RightChars(std::string_view Text, int Count) {
  if (Count < 0) Count = 0;
  // Returning early for a long count keeps the subtraction below from wrapping: 5 characters of
  // "abc" give "abc".
  if (static_cast<std::size_t>(Count) >= Text.size()) return std::string(Text);
  return std::string(Text.substr(Text.size() - static_cast<std::size_t>(Count)));
}

char LastChar(std::string_view Text) { return Text.empty() ? '\0' : Text.back(); }

std::string AddBackslash(std::string_view Path) {
  if (Path.empty() || Path.back() == '\\' || Path.back() == '/') return std::string(Path);
  return std::string(Path) + '\\';
}

std::string SplitFirstItem(std::string& Text, char Separator) {
  std::size_t at = Text.find(Separator);
  std::string item;
  if (at == std::string::npos) {
    item = std::move(Text);
    // A moved-from string has no guaranteed content, so it is cleared explicitly; callers that
    // loop until the text is empty depend on it.
    Text.clear();
  } else {
    item = Text.substr(0, at);
    Text.erase(0, at + 1);
  }
  return item;
}

int CountListItems(std::string_view Text, char Separator) {
  // As many rounds of SplitFirstItem as it takes to empty the text: every
  // separator but a last one starts an item.
  if (Text.empty()) return 0;
  // "a;b" has one separator and does not end in it, giving 1 + 1 = 2; "a;b;" has two and ends in
  // one, giving 2 + 0 = 2.
  auto separators = std::count(Text.begin(), Text.end(), Separator);
  return static_cast<int>(separators) + (Text.back() == Separator ? 0 : 1);
}

std::string ExtractListItem(std::string_view Text, char Separator, int Index) {
  if (Index < 0) return {};
  // For "a;b;c" and index 1 the loop finds the separator at 1 and sets the start to 2; the next
  // separator is at 3, so the item is "b". A start just past the end, as for index 1 of "a;", is
  // valid and gives "".
  std::size_t start = 0;
  for (int i = 0; i < Index; ++i) {
    std::size_t at = Text.find(Separator, start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  std::size_t end = Text.find(Separator, start);
  return std::string(Text.substr(start, end == std::string_view::npos ? end : end - start));
}

std::string UpperText(std::string_view Text) { return AnsiUpperCase(Text); }

int PosFrom(std::string_view Search, std::string_view Text, int Start) {
  return PosEx(Search, Text, std::max(Start, 1));
}

std::string ReplaceAllText(std::string_view Text, std::string_view Search,
                           std::string_view Replacement) {
  std::string result(Text);
  if (Search.empty()) return result;
  // The code page's case table maps byte to byte, so positions in the upper
  // case copy are positions in the result.
  std::string upperSearch = AnsiUpperCase(Search);
  // Both copies get every replacement, so they stay equally long and a position found in one holds
  // in the other. Replacing "a" by "aa" in "bab" hits at 1 and goes on at 1 + 2 = 3, past the new
  // text.
  std::string upper = AnsiUpperCase(result);
  std::size_t at = upper.find(upperSearch);
  while (at != std::string::npos) {
    result.replace(at, Search.size(), Replacement);
    upper.replace(at, Search.size(), AnsiUpperCase(Replacement));
    at = upper.find(upperSearch, at + Replacement.size());
  }
  return result;
}

// --- Numbers ---------------------------------------------------------------------

std::int32_t IntPower(std::int32_t Base, std::uint16_t Exponent) {
  // Unsigned arithmetic wraps by definition, whereas signed overflow would be undefined. Ten to
  // the power of 10 thus comes out as 1410065408.
  std::uint32_t result = 1;
  for (unsigned i = 0; i < Exponent; ++i) result *= static_cast<std::uint32_t>(Base);
  return static_cast<std::int32_t>(result);
}

std::int32_t PowerOf10(std::uint16_t Exponent) { return IntPower(10, Exponent); }

bool IsFloatZero(long double Value) { return Value >= -1e-8L && Value <= 1e-8L; }

long double RoundDecimals(long double Value, int Decimals) {
  // Ten to the power of 0..9 fits the 32-bit integer the rounding has always
  // used; other counts take the power in extended precision instead of a
  // wrapped one.
  long double p = Decimals >= 0 && Decimals <= 9
                      ? static_cast<long double>(PowerOf10(static_cast<std::uint16_t>(Decimals)))
                      : std::pow(10.0L, static_cast<long double>(Decimals));
  // The half takes the sign of the value because trunc cuts towards zero. With one decimal 1.26
  // becomes 12.6 + 0.5 = 13.1, is cut to 13 and gives 1.3.
  long double h = Value >= 0 ? 0.5L : -0.5L;
  long double result = std::trunc(Value * p + h) / p;
  // This also removes a negative zero: -0.3 at 0 decimals is cut to -0.0 and returned as plain 0.
  return IsFloatZero(result) ? 0.0L : result;
}

// --- Variants --------------------------------------------------------------------

Variant ChooseVariant(bool Condition, const Variant& IfTrue, const Variant& IfFalse) {
  return Condition ? IfTrue : IfFalse;
}

std::string VariantToText(const Variant& Value) {
  TVarType type = Value.VarType();
  if (type == varString) {
    std::string text = Value.AsString();
    return text.substr(0, text.find('\0'));
  }
  // Numbers, Booleans, dates and wide strings have their text; the rest
  // (empty, null, arrays, errors, interfaces) has none.
  if (VarIsOrdinal(Value) || VarIsFloat(Value) || type == varDate || type == varOleStr)
    return Value.AsString();
  return {};
}

// --- Files, folders and programs ---------------------------------------------------

std::string GetAppDir() { return ProgramDirectory(); }

namespace {

// Whether `name` matches the wildcard pattern ("*" any run, "?" any one
// character); both are upper case already.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // On a mismatch the matching falls back to the latest star and lets it take one more character;
  // `mark` is where that star's rest was last tried. For "*AB" and "AAB" the first try fails at
  // the second "A", the star then takes one "A", and "AB" fits the rest.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The pattern must be used up as well: "A?" does not match "A", while stars left at the end
  // match an empty run.
  return p == pattern.size();
}

}  // namespace

TDateTime GetFileDate(std::string_view Path) {
  TDateTime date = 0;
  std::string name = ExtractFileName(Path);
  // A name without wildcards needs no folder listing and is asked for directly.
  if (name.find_first_of("*?") == std::string::npos) return FileAge(Path, date) ? date : 0;
  std::string folder = ExtractFilePath(Path);
  std::string mapped = MapFilePath(folder.empty() ? std::string("./") : folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(mapped.c_str()), closedir);
  if (!dir) return 0;
  std::string pattern = AnsiUpperCase(name);
  std::vector<std::string> matches;
  while (dirent* e = readdir(dir.get())) {
    std::string entry = SystemPath(e->d_name);
    if (entry != "." && entry != ".." && WildcardMatch(pattern, AnsiUpperCase(entry)))
      matches.push_back(entry);
  }
  // The folder is listed in no fixed order, so sorting makes the choice repeatable. A match whose
  // date cannot be read gives way to the next one.
  std::sort(matches.begin(), matches.end());
  for (const std::string& m : matches)
    if (FileAge(folder + m, date)) return date;
  return 0;
}

bool CopyFileKeepDate(std::string_view Source, std::string_view Destination) {
  std::unique_ptr<TFileStream> in, out;
  // The source is opened first, so a missing source leaves an existing destination untouched;
  // fmCreate would empty it.
  try {
    in = std::make_unique<TFileStream>(std::string(Source), fmOpenRead | fmShareDenyNone);
  } catch (const Exception&) {
    return false;
  }
  try {
    out = std::make_unique<TFileStream>(std::string(Destination), fmCreate);
  } catch (const Exception&) {
    return false;
  }
  std::vector<char> block(16384);
  bool complete = true;
  for (;;) {
    std::int32_t n = in->Read(block.data(), static_cast<std::int32_t>(block.size()));
    if (n <= 0) break;
    if (out->Write(block.data(), n) != n) {
      complete = false;
      break;
    }
  }
  // The copy is closed before its date is set, so that no late write can renew the modification
  // time.
  out.reset();
  TDateTime date;
  if (FileAge(Source, date)) FileSetDate(Destination, date);
  return complete;
}

bool ShellOpen(std::string_view FileName) {
  // ShellExecute reports success by a value above 32; lower values are error codes.
  return ShellExecute(0, "open", FileName, "", "", SW_SHOWNORMAL) > 32;
}

bool RunCommand(std::string_view CommandLine, bool Hidden, bool Wait) {
  return RunProgram(CommandLine, Hidden, Wait);
}

int GetColorCount() {
  // The canvas keeps 8 bits for each of red, green and blue.
  constexpr int kColorBits = 24;
  return 1 << kColorBits;
}

bool IsWindowsNT() {
  TOsVersionInfo info;
  // The platform is looked at only after the version was read, so a failed query gives false.
  return GetOsVersion(info) && info.PlatformId == VER_PLATFORM_WIN32_NT;
}

// --- The screen's system metrics -------------------------------------------------

namespace {

// The metrics in the order of TSystemMetric's fields.
constexpr int kMetricOrder[] = {
    SM_CYMENU,     SM_CYCAPTION,    SM_CXBORDER,     SM_CYBORDER,      SM_CXFRAME,
    SM_CYFRAME,    SM_CXDLGFRAME,   SM_CYDLGFRAME,   SM_CXSIZE,        SM_CYSIZE,
    SM_CXHSCROLL,  SM_CYHSCROLL,    SM_CXVSCROLL,    SM_CYVSCROLL,     SM_CXHTHUMB,
    SM_CYVTHUMB,   SM_CXFULLSCREEN, SM_CYFULLSCREEN, SM_CXMIN,         SM_CYMIN,
    SM_CXMINTRACK, SM_CYMINTRACK,   SM_CXCURSOR,     SM_CYCURSOR,      SM_CXICON,
    SM_CYICON,     SM_CXDOUBLECLK,  SM_CYDOUBLECLK,  SM_CXICONSPACING, SM_CYICONSPACING,
};

}  // namespace

TSystemMetric::TSystemMetric() {
  // Each field is paired by position with an entry of kMetricOrder. The assertion below catches a
  // differing count but not a swapped order, so a new metric must go into both tables at the same
  // place. Colors has no entry and is set apart.
  int* fields[] = {&MenuHeight,         &CaptionHeight,       &BorderWidth,      &BorderHeight,
                   &FrameWidth,         &FrameHeight,         &DlgFrameWidth,    &DlgFrameHeight,
                   &CaptionButtonWidth, &CaptionButtonHeight, &HScrollWidth,     &HScrollHeight,
                   &VScrollWidth,       &VScrollHeight,       &HThumbWidth,      &VThumbHeight,
                   &FullScreenWidth,    &FullScreenHeight,    &MinWidth,         &MinHeight,
                   &MinTrackWidth,      &MinTrackHeight,      &CursorWidth,      &CursorHeight,
                   &IconWidth,          &IconHeight,          &DoubleClickWidth, &DoubleClickHeight,
                   &IconSpacingWidth,   &IconSpacingHeight};
  static_assert(std::size(fields) == std::size(kMetricOrder));
  for (std::size_t i = 0; i < std::size(fields); ++i)
    *fields[i] = GetSystemMetrics(kMetricOrder[i]);
  Colors = GetColorCount();
}

const TSystemMetric& SystemMetric() {
  // Built once, so later changes of the screen settings do not show here; constructing a
  // TSystemMetric reads the present ones.
  static const TSystemMetric metric;
  return metric;
}
