#pragma once
// Free routines that every driver shares: reading the protocol out of a
// connection URL and splitting the URL into its parts, looking up a
// statement option with fall-backs, the SQL type conversion rule and type
// names, re-raising a failure as EDbSQLException, copying column
// descriptions, and reading one column of a catalog question.
//
// A connection URL reads
//   "dbc:" protocol ":" [ "//" host [ ":" port ] "/" ] database [ "?" name=value { ";" name=value }
//   ]

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbc/dbc_types.h"

class TStrings;
class IDbConnection;
class IDbStatement;
class TDbColumnInfoList;

// The URL's protocol (the text between the first and the second ":") when
// it is one of `supportedProtocols` (compared exactly, with letter case).
// Raises EDbSQLException "Incorrect connection URL: %s" for an empty
// protocol and "Unsupported protocol: %s" for one not supported.
std::string ResolveUrlProtocol(const std::string& url,
                               const std::vector<std::string>& supportedProtocols);

// Splits a connection URL. Host defaults to "localhost" (an empty host
// after "//" stays empty), port to 0. The URL's properties replace the
// contents of `resultInfo`; the lines of `info` (may be null) follow them,
// so a property given in both takes the URL's value. The user is "UID" or,
// when that is empty, "username"; the password "PWD" or "password".
// Raises EDbSQLException "Incorrect connection URL: %s" for a malformed URL
// and EConvertError for a port that is not an integer; the outputs are then
// partly filled.
void ParseConnectionUrl(const std::string& url, const TStrings* info, std::string& host,
                        int32_t& port, std::string& database, std::string& user,
                        std::string& password, TStrings& resultInfo);

// A statement option: the statement's own options, then its connection's
// parameters, then `defaultValue` (an empty value counts as missing).
std::string GetStatementProperty(IDbStatement* statement, const std::string& name,
                                 const std::string& defaultValue);

// Whether a value stored as `initialType` may be read as `resultType`.
bool CanConvertSqlType(TDbSQLType initialType, TDbSQLType resultType);
// The result types a value of `initialType` can be read as, one bit per
// type (bit n: type n), as CanConvertSqlType answers.
uint32_t ConvertibleSqlTypes(TDbSQLType initialType);

// "Boolean", "Byte", ..., "BinaryStream"; "Unknown" for stUnknown and any
// value out of range.
std::string GetSqlTypeName(TDbSQLType sqlType);

// Raises a new EDbSQLException with the error's message: with its error code
// and SQL state when it is an EDbSQLException, else with -1.
[[noreturn]] void ReraiseAsSqlException(const std::exception& error);

// Appends to `to` a copy of every description of `from`, default value
// left empty.
void CopyColumnInfoList(const TDbColumnInfoList& from, TDbColumnInfoList& to);

// The first column of every row of a prepared query, each row's text, with
// the texts `parameters` bound to its markers in order (a catalog question
// about one table). The query's failure propagates.
std::vector<std::string> QueryFirstColumn(IDbConnection* connection, const std::string& sql,
                                          const std::vector<std::string>& parameters);

// Whether a code page (IDbConnection::GetClientCodePage) names UTF-8 under
// any engine's name ("UTF8", "utf8mb4", "UTF-8", "UNICODE_FSS",
// PostgreSQL's "UNICODE", Oracle's "AL32UTF8"): its texts are UTF-8 bytes,
// a character one to four of them.
bool IsUtf8CodePage(const std::string& codePage);
// The characters of a text: its bytes, or in UTF-8 the bytes that begin a
// character.
size_t CharacterCount(std::string_view text, bool utf8);
