/*
 * Answers the component's numbered locale items from the C library's locale data, rewritten in the
 * platform's codes and picture letters. VcLocaleInfo looks first in a process-wide map of
 * overrides and then asks ReadItem, which works the value out from the user's locale on every
 * call. Setting an item only fills that map and leaves the C library's locale untouched, and
 * ResetVcLocaleInfo brings the computed values back. The language lookup is separate: it reads the
 * environment variables and matches them against a table. The map has no lock, so calls must not
 * run at the same time in several threads.
 */
#include "ui/visual/sys_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/rtl/code_page.h"
#include "platform/rtl/text.h"

namespace {

// The platform's numbers of the locale items, in the component's order.
constexpr std::array<int, kVcLocaleItemCount> kItemIds = {
    4105, 25, 27, 17, 4108, 4109, 18, 13, 28, 4112, 35, 40, 41, 20,
    29,   14, 16, 12, 32,   22,   24, 23, 81, 80,   31, 15, 30, 4099};

// Item index to written text. An entry counts by being present, so an empty string is a valid
// override. As a function-local static the map is made on first use, whatever the order of
// start-up.
std::map<int, std::string>& Overrides() {
  static std::map<int, std::string> overrides;
  return overrides;
}

// The user's locale, made once; the C locale when the user's cannot be
// made (not installed).
locale_t UserLocale() {
  // Held for the life of the process and never freed, so later changes to the environment do not
  // reach the items. It is a separate locale object; the program's global locale is not changed.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

// Text of one locale item, passed through Utf8ToCp1250. It is empty when there is no locale, and
// callers that need a value supply their own fallback.
std::string Info(nl_item item) {
  locale_t loc = UserLocale();
  if (!loc) return std::string();
  const char* s = nl_langinfo_l(item, loc);
  return s ? Utf8ToCp1250(s) : std::string();
}

// For items whose first byte is a number, not a character. CHAR_MAX is the C library's mark for
// "not specified" and also serves here when nothing can be read, so callers test for one value.
int InfoByte(nl_item item) {
  locale_t loc = UserLocale();
  if (!loc) return CHAR_MAX;
  const char* s = nl_langinfo_l(item, loc);
  return s ? static_cast<unsigned char>(*s) : CHAR_MAX;
}

// The C library's grouping ("\3\3": threes, the last repeated) in the
// platform's form ("3;0": threes, repeated).
std::string GroupingText(nl_item item) {
  locale_t loc = UserLocale();
  const char* g = loc ? nl_langinfo_l(item, loc) : nullptr;
  std::string out;
  int last = -1;
  bool repeat = true;
  for (; g && *g; ++g) {
    int v = static_cast<unsigned char>(*g);
    // CHAR_MAX ends the grouping without repeating the last group: "\3" followed by it gives "3",
    // while "\3\2" gives "3;2;0".
    if (v == CHAR_MAX) {
      repeat = false;
      break;
    }
    if (v == last) continue;  // a repeated last group is said once
    if (!out.empty()) out += ';';
    out += std::to_string(v);
    last = v;
  }
  // No groups at all means that digits are not grouped.
  if (out.empty()) return "0";
  if (repeat) out += ";0";
  return out;
}

// The first character between two fields of a format ("." of "%d.%m.%Y").
std::string SeparatorOf(const std::string& format, const char* fallback) {
  bool afterField = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%') {
      // Steps over the field letter, and over a '-' flag as well, so that in "%-d.%-m.%Y" neither
      // is taken for the separator. Text before the first field is ignored; a format with no text
      // after a field, such as "%T", ends at the fallback.
      i += i + 1 < format.size() && format[i + 1] == '-' ? 2 : 1;
      afterField = true;
      continue;
    }
    if (afterField) return std::string(1, format[i]);
  }
  return fallback;
}

std::string DateFormat() {
  std::string f = Info(D_FMT);
  // The fallbacks here and in TimeFormat are the C locale's own formats, so what gets parsed is
  // never empty.
  return f.empty() ? "%m/%d/%y" : f;
}

std::string TimeFormat() {
  std::string f = Info(T_FMT);
  return f.empty() ? "%H:%M:%S" : f;
}

// A long date from the short one: the month by name, the day without its
// leading zero, in the short date's order.
std::string LongDate() {
  std::string shortPicture = PictureOfFormat(DateFormat());
  std::size_t d = shortPicture.find('d'), m = shortPicture.find('M'), y = shortPicture.find('y');
  // Without all three parts there is no order to follow, so the US form is used.
  if (d == std::string::npos || m == std::string::npos || y == std::string::npos)
    return "dddd, MMMM d, yyyy";
  // Year-first is tested before month-first, because "yyyy-MM-dd" also has its month before its
  // day. "MM/dd/yy" then takes the second test, and "dd.MM.yyyy" reaches the last line and gives
  // "d. MMMM yyyy".
  if (y < m && m < d) return "yyyy MMMM d";
  if (m < d) return "dddd, MMMM d, yyyy";
  return SeparatorOf(DateFormat(), "/") == "." ? "d. MMMM yyyy" : "d MMMM yyyy";
}

// The platform's negative currency format (0..15) from the C library's
// placement of symbol, space and sign.
int NegativeCurrencyFormat() {
  const int precedes = InfoByte(__N_CS_PRECEDES), space = InfoByte(__N_SEP_BY_SPACE),
            position = InfoByte(__N_SIGN_POSN);
  static const int table[2][2][5] = {
      // symbol after:  (), sign first, sign last, sign before symbol, sign after symbol
      {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},
      // symbol before
      {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}}};
  // Anything but 1 counts as "symbol after" or "no space", and an unspecified sign position as 1,
  // sign first. Symbol after, with a space and the sign first, gives table[0][1][1] = 8, "-1.1 $";
  // symbol before without a space gives table[1][0][1] = 1, "-$1.1".
  const int p = precedes == 1 ? 1 : 0, s = space == 1 ? 1 : 0;
  const int n = position >= 0 && position <= 4 ? position : 1;
  return table[p][s][n];
}

// The platform's codes are 0 "$1.1", 1 "1.1$", 2 "$ 1.1" and 3 "1.1 $".
int PositiveCurrencyFormat() {
  const bool precedes = InfoByte(__P_CS_PRECEDES) == 1, space = InfoByte(__P_SEP_BY_SPACE) == 1;
  return precedes ? (space ? 2 : 0) : (space ? 3 : 1);
}

// Works out one item without looking at the overrides. The items that fall back on the decimal
// separator call ReadItem(15) directly, so overriding item 15 does not change them.
std::string ReadItem(int index) {
  switch (index) {
    case 0:  // calendar: Gregorian
      return "1";
    case 1: {  // currency digits
      int v = InfoByte(__FRAC_DIGITS);
      // Two digits when the locale does not say, as in the C locale.
      return std::to_string(v == CHAR_MAX ? 2 : v);
    }
    case 2:
      return std::to_string(PositiveCurrencyFormat());
    case 3:  // digits after the decimal point
      return "2";
    case 4: {                                        // first day of the week, 0 = Monday
      int first = InfoByte(_NL_TIME_FIRST_WEEKDAY);  // 1 = Sunday
      // Shifts a week counted from Sunday = 1 to one counted from Monday = 0: Sunday gives (1 + 5)
      // % 7 = 6, Monday 7 % 7 = 0, Saturday 12 % 7 = 5. An unusable value counts as Sunday.
      return std::to_string(first >= 1 && first <= 7 ? (first + 5) % 7 : 6);
    }
    case 5: {  // first week of the year
      int minDays = InfoByte(_NL_TIME_WEEK_1STWEEK);
      // Turns the fewest days the first week must have into the platform's codes: 7 is the first
      // full week (1), 4 to 6 the first week with at least four days (2), and the rest the week
      // that holds 1 January (0).
      return minDays >= 4 && minDays < 7 ? "2" : minDays == 7 ? "1" : "0";
    }
    case 6:  // leading zero
      return "1";
    case 7: {  // 0 metric, 1 US
      int m = InfoByte(_NL_MEASUREMENT_MEASUREMENT);
      return m == 2 ? "1" : "0";
    }
    case 8:
      return std::to_string(NegativeCurrencyFormat());
    case 9:  // "-1.1"
      return "1";
    case 10: {  // 1 = 24-hour clock
      std::string t = TimeFormat();
      // These three fields are the 12-hour ones; "%r" is a whole 12-hour time in one field.
      return t.find("%I") != std::string::npos || t.find("%l") != std::string::npos ||
                     t.find("%r") != std::string::npos
                 ? "0"
                 : "1";
    }
    case 11:
      return Info(AM_STR);
    case 12:
      return Info(PM_STR);
    case 13:
      return Info(__CURRENCY_SYMBOL);
    case 14:
      return SeparatorOf(DateFormat(), "/");
    case 15: {
      std::string s = Info(RADIXCHAR);
      return s.empty() ? "." : s;
    }
    case 16:
      return GroupingText(__GROUPING);
    case 17:
      // The list separator must differ from the decimal one, or "1,5" could be read as two
      // entries.
      return ReadItem(15) == "," ? ";" : ",";
    case 18:
      return LongDate();
    case 19: {
      std::string s = Info(__MON_DECIMAL_POINT);
      return s.empty() ? ReadItem(15) : s;
    }
    case 20:
      return GroupingText(__MON_GROUPING);
    case 21:
      return Info(__MON_THOUSANDS_SEP);
    case 22: {
      std::string s = Info(__NEGATIVE_SIGN);
      return s.empty() ? "-" : s;
    }
    case 23:
      return Info(__POSITIVE_SIGN);
    case 24:
      return PictureOfFormat(DateFormat());
    case 25:
      return Info(THOUSEP);
    case 26:
      return SeparatorOf(TimeFormat(), ":");
    case 27:
      return PictureOfFormat(TimeFormat());
    default:
      return "Hallo";
  }
}

}  // namespace

// Finds the language by the start of a locale name: "de_AT.UTF-8" gives German (Austria), while
// "de_LU" falls to the plain "de" entry. A name that matches nothing, such as "C", gives a default
// TVcLanguage.
TVcLanguage LanguageOfLocale(std::string_view LocaleName) {
  struct Entry {
    const char* Prefix;
    std::uint16_t Id;
    const char* Name;
  };
  // Longest prefixes first: a country-specific entry wins over the
  // language's own.
  static const Entry table[] = {
      {"cs", 0x0405, "Czech"},
      {"sk", 0x041B, "Slovak"},
      {"de_AT", 0x0C07, "German (Austria)"},
      {"de_CH", 0x0807, "German (Switzerland)"},
      {"de", 0x0407, "German (Germany)"},
      {"en_GB", 0x0809, "English (United Kingdom)"},
      {"en", 0x0409, "English (United States)"},
      {"pl", 0x0415, "Polish"},
      {"hu", 0x040E, "Hungarian"},
      {"fr", 0x040C, "French (France)"},
      {"it", 0x0410, "Italian (Italy)"},
      {"ru", 0x0419, "Russian"},
      {"uk", 0x0422, "Ukrainian"},
  };
  for (const Entry& e : table) {
    std::string_view p = e.Prefix;
    if (LocaleName.substr(0, p.size()) != p) continue;
    // "cs" must not match "csb": the prefix ends at "_", "." or "@".
    if (LocaleName.size() > p.size() &&
        std::string_view("_.@").find(LocaleName[p.size()]) == std::string_view::npos)
      continue;
    return {e.Id, e.Name};
  }
  return TVcLanguage{};
}

TVcLanguage SystemLanguage() {
  // The usual POSIX order of precedence. An empty variable counts as unset. The first one with
  // text decides, even if the table does not know its language.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return LanguageOfLocale(v);
  }
  return TVcLanguage{};
}

int VcLocaleItemId(int Index) {
  return Index >= 0 && Index < kVcLocaleItemCount ? kItemIds[static_cast<std::size_t>(Index)] : 0;
}

const char* VcLocaleItemName(int Index) {
  // In the order of kItemIds and of the cases in ReadItem; a new item has to go into all three at
  // the same index. Too few names would still compile and leave null pointers at the end.
  static const char* const kNames[kVcLocaleItemCount] = {
    "LocaleCalendarType",
    "LocaleCurrencyDigits",
    "LocaleICurrency",
    "LocaleDigits",
    "LocaleFirstDayOfWeek",
    "LocaleFirstWeekOfYear",
    "LocaleZero",
    "LocaleMeasureSystem",
    "LocaleNegativeCurrencyFormat",
    "LocaleNegativeNumberFormat",
    "LocaleTime",
    "LocaleMorningSymbol",
    "LocaleAfternoonSymbol",
    "LocaleCurrencySymbol",
    "LocaleDateSeparator",
    "LocaleDecimalSeparator",
    "LocaleNumericGrouping",
    "LocaleListSeparator",
    "LocaleLongDateFormat",
    "LocaleMonthDecimalSeparator",
    "LocaleCurrencyGrouping",
    "LocaleThousandSeparator",
    "LocaleNegativeSign",
    "LocalePositiveSign",
    "LocaleShortDateFormat",
    "LocaleThousand",
    "LocaleTimeSeparator",
    "LocaleShortTimeFormat",
  };
  return Index >= 0 && Index < kVcLocaleItemCount ? kNames[Index] : "";
}

std::string VcLocaleInfo(int Index) {
  if (Index < 0 || Index >= kVcLocaleItemCount) return "Hallo";
  auto it = Overrides().find(Index);
  return it != Overrides().end() ? it->second : ReadItem(Index);
}

void SetVcLocaleInfo(int Index, const std::string& Value) {
  if (Index < 0 || Index >= kVcLocaleItemCount) return;
  // Keeps at most 2047 bytes and does not check the text against the item. Items derived from it
  // are not adjusted.
  Overrides()[Index] = Value.substr(0, 2047);
}

void ResetVcLocaleInfo() { Overrides().clear(); }

// Turns a strftime format into the platform's picture letters, copying other text as it is:
// "%d.%m.%Y" gives "dd.MM.yyyy". Upper-case M stands for months and lower-case m for minutes, the
// reverse of the C letters. A lone '%' at the end is copied.
std::string PictureOfFormat(std::string_view Format) {
  std::string out;
  for (std::size_t i = 0; i < Format.size(); ++i) {
    char c = Format[i];
    if (c != '%' || i + 1 >= Format.size()) {
      out += c;
      continue;
    }
    bool noPad = false;
    char k = Format[++i];
    if ((k == '-' || k == '_' || k == '0') && i + 1 < Format.size()) {
      // '-' and '_' both drop the leading zero, as pictures have no padding with spaces: "%-d" and
      // "%_d" give "d", "%0d" gives "dd".
      noPad = k != '0';
      k = Format[++i];
    }
    switch (k) {
      case 'd':
        out += noPad ? "d" : "dd";
        break;
      case 'e':
        out += "d";
        break;
      case 'm':
        out += noPad ? "M" : "MM";
        break;
      case 'b':
      case 'h':
        out += "MMM";
        break;
      case 'B':
        out += "MMMM";
        break;
      case 'y':
        out += "yy";
        break;
      case 'Y':
        out += "yyyy";
        break;
      case 'a':
        out += "ddd";
        break;
      case 'A':
        out += "dddd";
        break;
      case 'H':
        out += noPad ? "H" : "HH";
        break;
      case 'k':
        out += "H";
        break;
      case 'I':
        out += noPad ? "h" : "hh";
        break;
      case 'l':
        out += "h";
        break;
      case 'M':
        out += noPad ? "m" : "mm";
        break;
      case 'S':
        out += noPad ? "s" : "ss";
        break;
      case 'p':
      case 'P':
        out += "tt";
        break;
      // The C library's shorthand fields are written out in full, since pictures have no single
      // letter for them.
      case 'D':
        out += "MM/dd/yy";
        break;
      case 'F':
        out += "yyyy-MM-dd";
        break;
      case 'T':
        out += "HH:mm:ss";
        break;
      case 'R':
        out += "HH:mm";
        break;
      case 'r':
        out += "hh:mm:ss tt";
        break;
      case '%':
        out += '%';
        break;
      default:  // a field the pictures have no letter for is left out
        break;
    }
  }
  return out;
}
