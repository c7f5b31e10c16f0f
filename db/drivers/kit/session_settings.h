#pragma once
// What a connection reads of its session's settings: whether a statement
// may have changed a setting of the session it ran in (a connection that
// keeps what it read of a setting, such as how the session reads SQL text,
// reads it again after such a statement), and whether a MySQL-style mode
// list holds a mode.

#include <string_view>

// True for a statement that begins with SET, RESET, EXECUTE, CALL or DO
// (blanks first), and for one that names the setting anywhere (its case
// aside: "SELECT set_config('standard_conforming_strings', ...)"). Reads
// the statement in place: it runs for every statement a session sends.
bool MayChangeSessionSetting(std::string_view sql, std::string_view setting);

// Whether `modes`, a list of modes joined by "," as a session reports its
// sql_mode, holds `mode` (their case aside).
bool SqlModeHas(std::string_view modes, std::string_view mode);
