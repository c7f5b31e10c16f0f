// The map from data-source column types to data types, and the rowset names.

#include "platform/ado/ado_types.h"

#include <sql.h>
#include <sqlext.h>

#include <map>

// Works out the data type of a source column and the number of a rowset name, both by lookup with
// no state that changes. A result column starts in AdoTypeOfSourceColumn, which judges by type
// name where the type code misleads and hands the rest to AdoTypeOfSourceType. There the unsigned
// flag matters only for the four integer codes, and a code without a case of its own becomes
// adVarChar, so no column is refused.
int32_t AdoTypeOfSourceType(int sourceType, bool isUnsigned) {
  switch (sourceType) {
    case SQL_INTEGER: return isUnsigned ? adUnsignedInt : adInteger;
    case SQL_SMALLINT: return isUnsigned ? adUnsignedSmallInt : adSmallInt;
    case SQL_TINYINT: return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_BIGINT: return isUnsigned ? adUnsignedBigInt : adBigInt;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return adNumeric;
    case SQL_BIT: return adBoolean;
    case SQL_TYPE_DATE:
    case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_CHAR:
    case SQL_WCHAR: return adChar;
    case SQL_VARCHAR:
    case SQL_WVARCHAR: return adVarChar;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return adLongVarChar;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_GUID: return adGUID;
    default: return adVarChar;
  }
}

int32_t AdoTypeOfSourceColumn(int sourceType, bool isUnsigned, const std::string& typeName,
                              bool sqliteSource) {
  // Only a to z are raised, so the comparison does not depend on the process locale.
  std::string name;
  for (char c : typeName)
    name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name == "BOOL" || name == "BOOLEAN") return adBoolean;
  // PostgreSQL's money, which its driver describes as a double: a sum of
  // up to 19 digits, which no double holds, is a decimal.
  if (!sqliteSource && name == "MONEY") return adNumeric;
  if (sqliteSource) {
    // The whole name must match: a SQLite column declared INT with the same code goes on to the
    // plain map and becomes adInteger.
    if (sourceType == SQL_INTEGER && name == "INTEGER") return adBigInt;
    // A prefix test, so that a name with its precision, such as NUMERIC(10,2), matches as well.
    if ((sourceType == SQL_DOUBLE || sourceType == SQL_FLOAT || sourceType == SQL_REAL) &&
        name.rfind("NUMERIC", 0) == 0)
      return adNumeric;
  }
  return AdoTypeOfSourceType(sourceType, isUnsigned);
}

int32_t AdoSchemaOfRowsetName(const std::string& rowsetName) {
  static const std::map<std::string, int32_t> names = {
      {"ASSERTIONS", 0}, {"CATALOGS", 1}, {"CHARACTER_SETS", 2}, {"CHECK_CONSTRAINTS", 5},
      {"COLLATIONS", 3}, {"COLUMN_DOMAIN_USAGE", 11}, {"COLUMN_PRIVILEGES", 13},
      {"COLUMNS", 4}, {"CONSTRAINT_COLUMN_USAGE", 6}, {"CONSTRAINT_TABLE_USAGE", 7},
      {"FOREIGN_KEYS", 27}, {"INDEXES", 12}, {"KEY_COLUMN_USAGE", 8},
      {"PRIMARY_KEYS", 28}, {"PROCEDURE_COLUMNS", 29}, {"PROCEDURE_PARAMETERS", 26},
      {"PROCEDURES", 16}, {"PROVIDER_TYPES", 22}, {"REFERENTIAL_CONSTRAINTS", 9},
      {"SCHEMATA", 17}, {"SQL_LANGUAGES", 18}, {"STATISTICS", 19}, {"TABLE_CONSTRAINTS", 10},
      {"TABLE_PRIVILEGES", 14}, {"TABLES", 20}, {"TRANSLATIONS", 21}, {"USAGE_PRIVILEGES", 15},
      {"VIEW_COLUMN_USAGE", 24}, {"VIEW_TABLE_USAGE", 25}, {"VIEWS", 23},
      {"TABLES_INFO", 39}, {"TRUSTEE", 38}};
  auto found = names.find(rowsetName);
  // The lookup is case-sensitive: "TABLES" gives 20, "tables" gives -1. A miss cannot be 0, since
  // that is the number of ASSERTIONS.
  return found == names.end() ? -1 : found->second;
}
