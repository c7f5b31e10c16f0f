#pragma once
// Whether a statement may have changed a setting of the session it ran in:
// a connection that keeps what it read of a setting (how the session reads
// SQL text) reads it again after such a statement.

#include <string_view>

// True for a statement that begins with SET, RESET, EXECUTE, CALL or DO
// (blanks first), and for one that names the setting anywhere (its case
// aside: "SELECT set_config('standard_conforming_strings', ...)").
bool MayChangeSessionSetting(std::string_view sql, std::string_view setting);
