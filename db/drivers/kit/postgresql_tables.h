#pragma once
// What a PostgreSQL server's catalog tells of the table a result writes to,
// for the drivers that reach such a server (natively and over ODBC).

#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"

// The sources of the functions of the table's row triggers that run before
// an INSERT (the schema: the one the search path finds the table in when
// empty).
std::vector<std::string> PostgreSqlBeforeInsertTriggers(IDbConnection* connection,
                                                        const std::string& schema,
                                                        const std::string& table);

// A text as a PostgreSQL server stores it in a text column of `width`
// characters (VARCHAR or CHAR): where every character past the width is a
// blank, cut to the width without a word; otherwise as it is (a longer
// text the server refuses). In `utf8` the text is UTF-8 bytes (else one
// byte a character).
std::string PostgreSqlStoredText(const std::string& text, int32_t width, bool utf8);

// The names of the table's generated columns (the server computes them; a
// write may give them no value but DEFAULT); none of a view
// (PostgreSqlViewServerColumns tells those).
std::vector<std::string> PostgreSqlGeneratedColumns(IDbConnection* connection,
                                                    const std::string& schema,
                                                    const std::string& table);

// What the server makes of a view's columns, by their names: those that
// are, through any views between, a column of a table the server computes
// (generated), one it numbers always (GENERATED ALWAYS AS IDENTITY: a write
// may give it no value but DEFAULT), and one it numbers (an identity). A
// view's catalog tells none of it; the view's stored query names the
// table's column each of its columns is. Nothing for a table.
struct TDbPostgreSqlServerColumns {
  std::vector<std::string> Computed;
  std::vector<std::string> NumberedAlways;
  std::vector<std::string> Numbered;
};
TDbPostgreSqlServerColumns PostgreSqlViewServerColumns(IDbConnection* connection,
                                                       const std::string& schema,
                                                       const std::string& view);
