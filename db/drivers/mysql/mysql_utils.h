#pragma once
// Routines shared by the MySQL driver's classes: the layer's column type of
// a client field and of a catalog type text, and the check that turns the client's last error into an
// EDbSQLException.

#include <mysql.h>

#include <cstdint>
#include <string>

#include "db/dbc/dbc_types.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/interfaces.h"

class IDbMySQLPlainDriver;

// The number of the binary character set in field descriptions.
inline constexpr unsigned int kBinaryCharset = 63;

// The column type of a result field as the client describes it (`flags`:
// the field's flag bits). A decimal maps to the type that holds its every
// value exactly (an integer type, a double up to 15 digits, else
// BigDecimal), whichever of the two decimal codes it comes with; BIT to
// Bytes (its bits as the server sends them).
TDbSQLType MySqlFieldToSqlType(IDbMySQLPlainDriver* plainDriver, MYSQL_FIELD* field, int32_t flags);

// The most bytes a character of the server's character set takes (utf8mb4
// 4, utf8 and utf8mb3 3, ucs2 2, ...; 1 for the single-byte sets and an
// unknown name). The server gives a text field's length in bytes of the
// session's character set: so many per character of the column's width.
int32_t MySqlBytesPerCharacter(const std::string& characterSet);

// The column type of a catalog type text: `typeName` is the part before any
// parenthesis, `typeText` the whole text ("int(10) unsigned"). Every value
// of the column fits the type: an unsigned INT is a Long, an unsigned
// BIGINT a BigDecimal, a decimal as for result fields.
TDbSQLType MySqlTypeNameToSqlType(const std::string& typeName, const std::string& typeText);

// Reads YYYYMMDDHHMMSS and its shorter forms (12, 10, 8, 6, 4, 2 digits);
// 0 when nothing could be read. Never raises. (The kit's
// DecodeCompactTimestampText.)
TDateTime DecodeMySqlTimestampText(const std::string& text);

// Raises the failure of a call the client answered with an error: as
// RaiseOnMySqlError when the client has a code and a text; otherwise with
// what it has (error code -1 without one, "Unknown error" without a text),
// so that no failed call goes unheard.
[[noreturn]] void RaiseMySqlFailure(IDbMySQLPlainDriver* plainDriver, MYSQL* handle,
                                    TDbLogCategory category, const std::string& logMessage);

// When the connection reports an error (a code and a text), logs it with
// the driver manager and raises EDbSQLException "SQL Error: %s" with the
// client's error number and SQL state; otherwise returns.
void RaiseOnMySqlError(IDbMySQLPlainDriver* plainDriver, MYSQL* handle, TDbLogCategory category,
                       const std::string& logMessage);
