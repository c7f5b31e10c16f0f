// Date-time texts of the servers.

#include "db/drivers/kit/timestamp_text.h"

#include "db/core/exact_text.h"

TDateTime DecodeCompactTimestampText(std::string_view text) {
  return CompactDateTimeTextToDays(text);
}

bool HasDashedDate(std::string_view text) {
  return text.size() >= 10 && text[4] == '-' && text[7] == '-';
}

bool HasColonTime(std::string_view text) {
  for (size_t i = 0; i + 8 <= text.size(); ++i)
    if (text[i + 2] == ':' && text[i + 5] == ':') return true;
  return false;
}
