#pragma once
// Routines shared by the SQLite driver's classes: the layer's column type
// of a declared column type, the error check of the client's result codes,
// the coding of binary values, and the conversion between the file's text
// (UTF-8, by the engine's file format) and the layer's (cp1250).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/dbc_types.h"

class IDbSQLitePlainDriver;

// The column type of a declared type text ("VARCHAR(20)"), with the size
// given in parentheses as precision and decimals. Types the mapping does not
// know, and an empty type (an expression), are stString of precision 255.
// INTEGER is the engine's 64-bit integer (stLong); NUMERIC, DECIMAL and
// NUMBER hold what the engine keeps there, a 64-bit integer or a double,
// as a decimal (stBigDecimal).
TDbSQLType ConvertSQLiteTypeToSQLType(std::string_view typeName, int32_t& precision,
                                      int32_t& decimals);

// Checks a client result code. The library's error text (when given) is
// freed here. Codes 0, 100 and 101 pass; any other is logged with the
// category and `sql` and raised as EDbSQLException "SQL Error: %s" with the
// code as error code (the library's text for the code when it gave none).
void CheckSQLiteError(IDbSQLitePlainDriver* plainDriver, int code, char* errorText,
                      const std::string& sql, TDbLogCategory category);

// A quoted SQL literal of bytes: a zero byte as "%0", "%" as "%%", a quote
// doubled. The form binary values of files written by earlier versions of
// the driver have (kept as texts), and the form the client library hands
// out a stored blob in (a value is a zero-terminated text there).
std::string EncodeSQLiteString(std::string_view bytes);
// The bytes of a text written by EncodeSQLiteString (inside its quotes,
// after the doubled quotes were undone): "%0" a zero byte, "%" and any other
// character that character.
std::string DecodeSQLiteString(std::string_view text);
// A blob literal of the bytes (X'0aff'): stored as a blob, byte for byte.
std::string SQLiteBlobLiteral(std::string_view bytes);

// The engine keeps a blob in a column of any declared type. A column whose
// type the binary stream getter (or the blob getter: a column of no stream
// type) does not read gives it its bytes as GetBytes reads them:
// SQLiteBytesStream (null for a null value) and SQLiteBytesBlob.
std::unique_ptr<TStream> SQLiteBytesStream(const TByteDynArray& bytes, bool isNull);
Ref<IDbBlob> SQLiteBytesBlob(const TByteDynArray& bytes);

// The SQL text of the layer (cp1250) as the engine reads it (UTF-8).
std::string SQLiteSqlText(std::string_view text);
// Whether a text of the file is to be converted to the layer's: it holds
// bytes beyond ASCII and is well-formed UTF-8. A text that is not (a file
// written by an earlier version of the driver holds cp1250 bytes) is the
// layer's text as it stands.
bool IsSQLiteUtf8Text(std::string_view text);
// A text of the file as the layer's text: converted when IsSQLiteUtf8Text,
// else as it stands.
std::string SQLiteTextToLayer(std::string_view text);

// A text literal: the text in single quotes, each single quote doubled; a
// text holding a zero byte (which would end the statement's text) as
// CAST(X'..' AS TEXT) of its bytes in the file's UTF-8.
std::string QuoteSQLiteText(std::string_view text);

// The column default of a catalog row as an SQL expression: the engine's
// text as it stands when it is already one (a number, a quoted literal,
// NULL, a time keyword or an expression in parentheses); a bare word in
// single quotes.
std::string SQLiteDefaultExpression(std::string_view text);
