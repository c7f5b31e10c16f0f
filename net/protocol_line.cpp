/*
 * Looks for CR or LF before NUL, so text with both reports the line break.
 */
#include "net/protocol_line.h"

std::string LineBreakOrNul(std::string_view Text) {
  if (Text.find_first_of("\r\n") != std::string_view::npos) return "a line break";
  if (Text.find('\0') != std::string_view::npos) return "a NUL byte";
  return {};
}
