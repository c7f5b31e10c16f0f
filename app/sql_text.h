#pragma once
// Values written into statement texts. Every text that comes from a user, a
// data field or a settings file goes through SqlString, so that no quote,
// backslash or ";" in it can end the literal or start another statement;
// numbers are written with "." whatever the locale. The rules are those of
// the server with an empty SQL mode (backslash escapes on), which is how the
// program's sessions run.

#include <string>
#include <string_view>

// The text as a double-quoted literal: `"`, `'`, `\`, the zero byte, line
// breaks and Ctrl+Z escaped with a backslash.
std::string SqlString(std::string_view Text);
// A whole number's text as it stands ("12", "-3"), any other text as a
// literal (SqlString): a field's text may be written unquoted only when it
// is a number.
std::string SqlInteger(std::string_view Text);
// The shortest text that reads back as the same double, "." as separator.
std::string SqlNumber(double Value);
// A table name as a quoted identifier (backticks, an inner one doubled): a
// work table's name carries the PC number from the settings file.
std::string SqlIdentifier(std::string_view Name);
