#pragma once
// What a SQLite engine tells of the table a result writes to, for the
// drivers that reach such an engine (natively and over ODBC).

#include <string>

// The query of the row the last INSERT on the connection stored, by the
// row number the engine gave it (its triggers have run): its columns
// `columns` (quoted, joined by ",") of `table`. A row a trigger gave
// another number is not found.
std::string SQLiteNewRowQuery(const std::string& table, const std::string& columns);
