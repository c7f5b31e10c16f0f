#pragma once
// Routines shared by the SQLite driver's classes: the layer's column type
// of a declared column type, the error check of the client's result codes,
// and the coding of binary values in SQL literals.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/dbc/dbc_types.h"

class IDbSQLitePlainDriver;

// The column type of a declared type text ("VARCHAR(20)"), with the size
// given in parentheses as precision and decimals. Types the mapping does not
// know, and an empty type (an expression), are stString of precision 255.
TDbSQLType ConvertSQLiteTypeToSQLType(std::string_view typeName, int32_t& precision,
                                      int32_t& decimals);

// Checks a client result code. The library's error text (when given) is
// freed here. Codes 0, 100 and 101 pass; any other is logged with the
// category and `sql` and raised as EDbSQLException "SQL Error: %s" with the
// code as error code (the library's text for the code when it gave none).
void CheckSQLiteError(IDbSQLitePlainDriver* plainDriver, int code, char* errorText,
                      const std::string& sql, TDbLogCategory category);

// A quoted SQL literal of bytes: a zero byte as "%0", "%" as "%%", a quote
// doubled.
std::string EncodeSQLiteString(std::string_view bytes);
// The bytes of a text written by EncodeSQLiteString (inside its quotes,
// after the doubled quotes were undone): "%0" a zero byte, "%" and any other
// character that character.
std::string DecodeSQLiteString(std::string_view text);

// A text literal: the text in single quotes, each single quote doubled.
std::string QuoteSQLiteText(std::string_view text);

// The column default of a catalog row as an SQL expression: the engine's
// text as it stands when it is already one (a number, a quoted literal,
// NULL, a time keyword or an expression in parentheses); a bare word in
// single quotes.
std::string SQLiteDefaultExpression(std::string_view text);
