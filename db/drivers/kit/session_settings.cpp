#include "db/drivers/kit/session_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/rtl/text.h"

bool MayChangeSessionSetting(std::string_view sql, std::string_view setting) {
  size_t at = 0;
  while (at < sql.size() && static_cast<unsigned char>(sql[at]) <= 32) ++at;
  size_t end = at;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
  static constexpr std::array<std::string_view, 5> kWords = {"SET", "RESET", "EXECUTE", "CALL",
                                                             "DO"};
  const std::string word = UpperCase(sql.substr(at, end - at));
  if (std::find(kWords.begin(), kWords.end(), word) != kWords.end()) return true;
  return !setting.empty() && UpperCase(sql).find(UpperCase(setting)) != std::string::npos;
}
