#pragma once
// The formatting settings: separators, currency, date and time formats and
// the month and day names used by number and date-time texts.
// `FormatSettings` is the process-wide instance; it starts as Default(): the
// Czech settings of the system, but with "." as the decimal separator.
// Conversions also take an explicit TFormatSettings where a caller must not
// depend on the global (SQL texts always use ".": use Invariant()).

#include <array>
#include <string>

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  std::string CurrencyString;
  int CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int NegCurrFormat = 0;   // 0..15, the usual patterns for negative amounts
  int CurrencyDecimals = 2;
  char DateSeparator = '-';
  char TimeSeparator = ':';
  std::string ShortDateFormat;
  std::string LongDateFormat;
  std::string ShortTimeFormat;
  std::string LongTimeFormat;
  std::string TimeAMString;
  std::string TimePMString;
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;   // Sunday first
  int TwoDigitYearCenturyWindow = 50;

  // The system's defaults: Czech names and formats ("d.m.yyyy", "h:nn:ss",
  // "Kč" after the amount, no-break space as thousands separator), "." as the
  // decimal separator.
  static TFormatSettings Default();
  // Machine texts: "." decimal separator, "," thousands separator, ISO date
  // and time formats ("yyyy-mm-dd", "hh:nn:ss"), English names. One shared
  // constant instance, cheap to pass to every conversion.
  static const TFormatSettings& Invariant();
};

// The process-wide settings. Change them at start-up, before threads run.
extern TFormatSettings FormatSettings;
