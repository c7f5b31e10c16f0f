#pragma once
// Numbers of the data-access object model: data types, cursor, lock,
// state, mode, isolation and command options, parameter directions and the
// schema-rowset numbers, with the map from the data source's column types
// to the data types and from rowset names to schema numbers.

#include <cstdint>
#include <string>

// Data types of fields and parameters.
enum : int32_t {
  adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
  adDate = 7, adBSTR = 8, adError = 10, adBoolean = 11, adVariant = 12, adDecimal = 14,
  adTinyInt = 16, adUnsignedTinyInt = 17, adUnsignedSmallInt = 18, adUnsignedInt = 19,
  adBigInt = 20, adUnsignedBigInt = 21, adFileTime = 64, adGUID = 72, adBinary = 128,
  adChar = 129, adWChar = 130, adNumeric = 131, adDBDate = 133, adDBTime = 134,
  adDBTimeStamp = 135, adVarChar = 200, adLongVarChar = 201, adVarWChar = 202,
  adLongVarWChar = 203, adVarBinary = 204, adLongVarBinary = 205, adVarNumeric = 139
};

// Object states, cursor locations and types, lock types, options.
enum : int32_t { adStateClosed = 0, adStateOpen = 1 };
enum : int32_t { adUseServer = 2, adUseClient = 3 };
enum : int32_t { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum : int32_t { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };
enum : int32_t { adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4, adCmdUnspecified = -1 };
enum : int32_t { adAsyncFetch = 0x20, adExecuteNoRecords = 0x80 };
enum : int32_t { adModeUnknown = 0, adModeRead = 1 };
enum : int32_t { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };
enum : int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum : int32_t {
  adParamUnknown = 0, adParamInput = 1, adParamOutput = 2, adParamInputOutput = 3,
  adParamReturnValue = 4
};
enum : int32_t {
  adXactChaos = 0x10, adXactReadUncommitted = 0x100, adXactReadCommitted = 0x1000,
  adXactRepeatableRead = 0x10000, adXactSerializable = 0x100000
};

// Schema rowsets the connection answers (OpenSchema).
enum : int32_t {
  adSchemaCatalogs = 1, adSchemaColumns = 4, adSchemaIndexes = 12, adSchemaColumnPrivileges = 13,
  adSchemaTablePrivileges = 14, adSchemaProcedures = 16, adSchemaSchemata = 17,
  adSchemaTables = 20, adSchemaProviderTypes = 22, adSchemaProcedureParameters = 26,
  adSchemaForeignKeys = 27, adSchemaPrimaryKeys = 28, adSchemaProcedureColumns = 29
};

// Column description flags of a rowset (GetColumnInfo).
enum : uint32_t { kColumnWritable = 0x04, kColumnWriteUnknown = 0x08, kColumnLong = 0x80 };
// Beside them, what the data source's driver hands of a column's stored
// values: a rendering of them (SQLite's driver writes a stored double with
// 15 significant digits, PostgreSQL's a date before Christ as one after
// him), so that no value read names its row; for a
// numeric column, the exact text of an integer but such a rendering of a
// value with a fraction or an exponent (a double); or, for a date, time or
// timestamp column of a SQLite file, whose stored texts its driver would
// parse into parts whatever form they have, or of a MariaDB server, whose
// driver hands its zero dates in parts as null, the stored texts
// themselves, kept beside the values read from them (TAdoRecordset::Cells'
// bytes). A MariaDB TIMESTAMP is a moment its server shows in the
// session's time zone (kColumnSessionMoment). A PostgreSQL money value
// comes as the server's text of it ("-$1,234.50"): it is kept as its plain
// number (kColumnMoneyText).
enum : uint32_t {
  kColumnRendered = 0x400,
  kColumnFractionsRendered = 0x800,
  kColumnStoredTexts = 0x1000,
  kColumnSessionMoment = 0x2000,
  kColumnMoneyText = 0x4000
};
// The row-version flag of a COLUMNS rowset's COLUMN_FLAGS.
inline constexpr int32_t kColumnRowVersion = 0x200;

// The data type of a data-source column type (an ODBC SQL type code);
// `isUnsigned` picks the unsigned integer types. Texts are held in the
// system's code page, so the character types are the narrow ones.
int32_t AdoTypeOfSourceType(int sourceType, bool isUnsigned);
// The data type of a result column from its type code and its type name as
// the driver describes them: a column named boolean is a boolean whatever
// type code comes with it (PostgreSQL's driver describes one as a
// character column unless told otherwise); on a SQLite source
// (`sqliteSource`) a column declared INTEGER holds 64-bit integers, as the
// engine keeps them, and a NUMERIC column, which its driver describes as a
// double, is a decimal read as the text the driver hands (every digit of
// an integer beyond a double's); a money column (PostgreSQL's, described
// as a double) is a decimal too.
int32_t AdoTypeOfSourceColumn(int sourceType, bool isUnsigned, const std::string& typeName,
                              bool sqliteSource);

// The schema number of a rowset by its name ("TABLES", "COLUMNS", ...),
// -1 for a name the model does not know.
int32_t AdoSchemaOfRowsetName(const std::string& rowsetName);
