#pragma once
// Readers of the date-time texts servers send, shared by the drivers.

#include <string>
#include <string_view>

#include "platform/rtl/datetime.h"

// Reads YYYYMMDDHHMMSS and its shorter forms (12, 10, 8, 6, 4, 2 digits);
// 0 when nothing could be read. Never raises.
TDateTime DecodeCompactTimestampText(std::string_view text);

// Whether the text has the dashed date form: four characters, "-", two,
// "-", two, then anything.
bool HasDashedDate(std::string_view text);

// Literal texts (without quotes) of a date, a time of day and a moment:
// "yyyy-mm-dd", "hh:mm:ss" and "yyyy-mm-dd hh:mm:ss", the clock with
// ".mmm" when the value holds milliseconds (a day count keeps no finer
// fraction), so a value set directly keeps its fraction of a second.
std::string DateLiteralText(TDateTime value);
std::string TimeLiteralText(TDateTime value);
std::string MomentLiteralText(TDateTime value);

// Whether the text holds two characters, ":", two, ":", two anywhere.
bool HasColonTime(std::string_view text);
