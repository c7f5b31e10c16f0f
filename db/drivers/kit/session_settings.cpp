/*
 * Two checks on SQL session text, both ignoring case. One judges a statement by its first word
 * and, failing that, by the setting's name occurring anywhere in it; the other walks a
 * comma-joined list item by item.
 */
#include "db/drivers/kit/session_settings.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/rtl/collation.h"

namespace {

bool SameLetter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

}  // namespace

bool MayChangeSessionSetting(std::string_view sql, std::string_view setting) {
  size_t at = 0;
  while (at < sql.size() && static_cast<unsigned char>(sql[at]) <= 32) ++at;
  size_t end = at;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
  static constexpr std::array<std::string_view, 5> kWords = {"SET", "RESET", "EXECUTE", "CALL",
                                                             "DO"};
  // The whole run of letters is compared, so "SETTINGS" does not count as SET.
  const std::string_view word = sql.substr(at, end - at);
  if (std::any_of(kWords.begin(), kWords.end(),
                  [&](std::string_view w) { return SameText(w, word); }))
    return true;
  // An empty setting would be found in any text, so it is ruled out first.
  return !setting.empty() &&
         std::search(sql.begin(), sql.end(), setting.begin(), setting.end(), SameLetter) !=
             sql.end();
}

bool SqlModeHas(std::string_view modes, std::string_view mode) {
  while (true) {
    const size_t comma = modes.find(',');
    if (SameText(modes.substr(0, comma), mode)) return true;
    if (comma == std::string_view::npos) return false;
    modes.remove_prefix(comma + 1);
  }
}
