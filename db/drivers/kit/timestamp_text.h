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

// Whether the text holds two characters, ":", two, ":", two anywhere.
bool HasColonTime(std::string_view text);
