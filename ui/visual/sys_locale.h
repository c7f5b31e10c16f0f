#pragma once
// Locale facts of the system-information component: the system's language
// and 28 locale items, read from the user's locale (the LC_ALL, LC_* and
// LANG variables, as the C library reads them) and given in the platform's
// forms: numbers as decimal text, date and time formats as pictures
// ("dd.MM.yyyy", "HH:mm:ss"). Writing an item keeps the value for this
// process; the user's settings are never changed.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <string_view>

struct TVcLanguage {
  std::uint16_t Id = 0x0409;
  std::string Name = "English (United States)";
};

// The language of a locale name ("cs_CZ.UTF-8", "de_AT", "C"); English
// (United States) for one the table lacks.
TVcLanguage LanguageOfLocale(std::string_view LocaleName);
// The language of the user's locale.
TVcLanguage SystemLanguage();

// The number of locale items, and the platform's item number of each.
constexpr int kVcLocaleItemCount = 28;
int VcLocaleItemId(int Index);
// The property name of item `Index` ("LocaleCalendarType" ..
// "LocaleShortTimeFormat"); "" outside the table.
const char* VcLocaleItemName(int Index);
// Item `Index` (0..27); "Hallo" for an index outside the table.
std::string VcLocaleInfo(int Index);
// Keeps `Value` (at most 2047 characters) as item `Index` for this process.
void SetVcLocaleInfo(int Index, const std::string& Value);
// Forgets the values kept by SetVcLocaleInfo.
void ResetVcLocaleInfo();

// A date or time format of the C library as a picture: %d "dd", %e "d",
// %m "MM", %b "MMM", %B "MMMM", %y "yy", %Y "yyyy", %a "ddd", %A "dddd",
// %H "HH", %k "H", %I "hh", %l "h", %M "mm", %S "ss", %p "tt"; %D, %F, %T,
// %R and %r are spelled out; a "-" flag drops the leading zero.
std::string PictureOfFormat(std::string_view Format);
