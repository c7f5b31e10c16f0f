// Date-time texts of the servers.

#include "db/drivers/kit/timestamp_text.h"

#include <cstdio>

#include "db/core/exact_text.h"

namespace {

// The fraction is written only when msec is not zero, padded to three digits: 40 ms gives
// "09:05:07.040", since ".40" would read as 400 ms.
std::string ClockText(int hour, int minute, int second, int msec) {
  char buffer[32];
  if (msec != 0)
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", hour, minute, second, msec);
  else
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hour, minute, second);
  return buffer;
}

std::string DayText(int year, int month, int day) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

}  // namespace

std::string DateLiteralText(TDateTime value) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  return DayText(year, month, day);
}

std::string TimeLiteralText(TDateTime value) {
  int hour, minute, second, msec;
  DecodeTime(value, hour, minute, second, msec);
  return ClockText(hour, minute, second, msec);
}

std::string MomentLiteralText(TDateTime value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  return DayText(year, month, day) + " " + ClockText(hour, minute, second, msec);
}

TDateTime DecodeCompactTimestampText(std::string_view text) {
  return CompactDateTimeTextToDays(text);
}

// The length test must come first, as it keeps text[4] and text[7] inside the view. Digits are not
// checked, so "abcd-ef-gh" passes too.
bool HasDashedDate(std::string_view text) {
  return text.size() >= 10 && text[4] == '-' && text[7] == '-';
}

bool HasColonTime(std::string_view text) {
  // Written as i + 8 <= size because size() - 8 would wrap around for a shorter text. In
  // "2024-01-02 10:20:30" the match comes at i = 11.
  for (size_t i = 0; i + 8 <= text.size(); ++i)
    if (text[i + 2] == ':' && text[i + 5] == ':') return true;
  return false;
}
