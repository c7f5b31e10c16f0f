#pragma once
// Routines shared by the PostgreSQL driver's classes: the layer's column
// type of a server type (by name and by type identifier), quoting of texts
// and binary values in SQL literals, decoding of the server's binary text,
// the error checks that turn client failures into EDbSQLException, and the
// leading number of a version text.

#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "db/dbc/dbc_types.h"

class IDbConnection;
class IDbPostgreSQLPlainDriver;

// Type identifiers the driver treats specially.
inline constexpr Oid kPgBoolOid = 16;
inline constexpr Oid kPgByteaOid = 17;
inline constexpr Oid kPgCharOid = 18;
inline constexpr Oid kPgNameOid = 19;
inline constexpr Oid kPgRegprocOid = 24;
inline constexpr Oid kPgOidOid = 26;
inline constexpr Oid kPgMoneyOid = 790;
inline constexpr Oid kPgDateOid = 1082;
inline constexpr Oid kPgTimestampOid = 1114;
inline constexpr Oid kPgTimestamptzOid = 1184;
inline constexpr Oid kPgTimetzOid = 1266;
inline constexpr Oid kPgNumericOid = 1700;
inline constexpr Oid kPgBpcharOid = 1042;
inline constexpr Oid kPgVarcharOid = 1043;
inline constexpr Oid kPgIntervalOid = 1186;

// The column type of a server type name (compared in lower case); types the
// layer does not know are stUnknown. `oidAsBlob`: the connection reads oid
// columns as large objects (and bytea as bytes).
TDbSQLType TypeNameToSqlType(bool oidAsBlob, const std::string& typeName);
// The column type of a server type identifier; the name-only types (cidr,
// inet, macaddr, decimal, datetime, _aclitem) are stUnknown here, and money
// is stFloat (by name it is stDouble).
TDbSQLType TypeOidToSqlType(bool oidAsBlob, Oid typeOid);

// Every single quote doubled; nothing else changes.
std::string EscapeQuotes(std::string_view text);
// A string literal the server reads back as exactly `text`, whatever the
// session's standard_conforming_strings says: single quotes are doubled;
// a text with backslashes has them doubled and, with `escapeStrings`
// (servers that know E'...' strings, 8.1 and later), is written E'...'
// (older servers always read backslash escapes in plain literals).
std::string QuoteSqlString(std::string_view text, bool escapeStrings);

// The value in single quotes with each zero byte, single quote and
// backslash written as a backslash and its three octal digits (\000, \047,
// \134); every other byte is copied.
std::string EncodeBinaryText(std::string_view text);
// EncodeBinaryText, written E'...' when it holds a backslash escape and
// `escapeStrings` (see QuoteSqlString): the literal of a text parameter.
std::string EncodeTextLiteral(std::string_view text, bool escapeStrings);
// The inverse of EncodeBinaryText: "\\" and "\'" give the second character, a backslash and
// three octal digits the byte they spell; every other character, and a
// backslash that starts neither (also one at the very end), is copied.
// Nothing past the end of the text is read.
std::string DecodeBinaryText(std::string_view text);
// The bytes of a binary (bytea) value as the server writes it in either of
// its output formats: "\x" and hexadecimal digit pairs, or the escape
// format DecodeBinaryText reads. A hexadecimal text with a digit that is not
// one, or an odd count, raises EDbSQLException "Convertion error".
std::string DecodeByteaText(std::string_view text);
// A literal of binary data that the server reads as exactly these bytes:
// E'\\x<hex digits>'::bytea on servers that read the hexadecimal form
// (`hexInput`, 9.0 and later), else the escape form with every byte outside
// printable ASCII (and quote and backslash) as \\ooo, prefixed E where
// `escapeStrings`.
std::string EncodeByteaLiteral(std::string_view bytes, bool hexInput, bool escapeStrings);

// The run of decimal digits at the start of the text as a number, 0 when
// the text starts otherwise; a value above 65535 raises ERangeError.
int32_t LeadingNumber(std::string_view text);

// The server's SQL state of a failed result ("23505"), empty when it has
// none or the client cannot tell.
std::string PostgreSqlResultState(IDbPostgreSQLPlainDriver* plainDriver, const PGresult* result);

// The client's error text of a call's result: empty when the result says
// the call succeeded, else the result's error message or, when there is no
// result or it has none, the connection's (trimmed; "Unknown error" when
// both are empty).
std::string PostgreSqlResultError(IDbPostgreSQLPlainDriver* plainDriver, PGconn* handle,
                                  const PGresult* result);
// Raises `errorText` (not empty) as the layer's failure: when a connection
// is given and its auto-commit is on, it is rolled back first (a failure of
// the rollback is dropped: the original error is the one to report); the
// failure is logged with the driver manager in `category` with
// `logMessage`; then EDbSQLException "SQL Error: %s" is raised, carrying
// `sqlState` (the server's SQL state of the failure, empty when unknown).
[[noreturn]] void RaisePostgreSqlError(IDbConnection* connection,
                                       IDbPostgreSQLPlainDriver* plainDriver,
                                       const std::string& errorText, const std::string& logMessage,
                                       TDbLogCategory category,
                                       const std::string& sqlState = std::string());
