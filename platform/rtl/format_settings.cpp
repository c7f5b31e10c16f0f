/*
 * Builds two sets of formatting settings, one Czech and one English with ISO short dates, and
 * fills the process-wide FormatSettings from the first. Default() returns a new object by value,
 * so a caller may alter its own, while Invariant() hands out one shared constant object that
 * changes to the global never reach.
 */
#include "platform/rtl/format_settings.h"

TFormatSettings TFormatSettings::Default() {
  TFormatSettings s;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = '\xA0';  // no-break space
  s.CurrencyString = "Kč";
  s.CurrencyFormat = 3;  // "1 Kč"
  s.NegCurrFormat = 8;   // "-1 Kč"
  s.CurrencyDecimals = 2;
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "d.m.yyyy";
  s.LongDateFormat = "d. mmmm yyyy";
  // Minutes are nn because m already means the month; a single h leaves the hour unpadded, as in
  // 9:05.
  s.ShortTimeFormat = "h:nn";
  s.LongTimeFormat = "h:nn:ss";
  s.TimeAMString = "dop.";
  s.TimePMString = "odp.";
  // Index 0 is January, so month number 3 is found at index 2.
  s.ShortMonthNames = {"led", "úno", "bře", "dub", "kvě", "čvn",
                       "čvc", "srp", "zář", "říj", "lis", "pro"};
  s.LongMonthNames = {"leden",    "únor",  "březen", "duben", "květen",   "červen",
                      "červenec", "srpen", "září",   "říjen", "listopad", "prosinec"};
  s.ShortDayNames = {"ne", "po", "út", "st", "čt", "pá", "so"};
  s.LongDayNames = {"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"};
  s.TwoDigitYearCenturyWindow = 50;
  return s;
}

const TFormatSettings& TFormatSettings::Invariant() {
  // Built once, on the first call, even when several threads arrive together.
  static const TFormatSettings invariant = [] {
    TFormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.CurrencyString = "\xA4";  // the generic currency sign
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.CurrencyDecimals = 2;
    s.DateSeparator = '-';
    s.TimeSeparator = ':';
    s.ShortDateFormat = "yyyy-mm-dd";
    s.LongDateFormat = "dddd, d mmmm yyyy";
    s.ShortTimeFormat = "hh:nn";
    s.LongTimeFormat = "hh:nn:ss";
    s.TimeAMString = "AM";
    s.TimePMString = "PM";
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    s.TwoDigitYearCenturyWindow = 50;
    return s;
  }();
  return invariant;
}

// Filled during static initialisation, whose order across source files is not fixed, so static
// initialisers elsewhere must not read it.
TFormatSettings FormatSettings = TFormatSettings::Default();
