// The MySQL catalog: SHOW statements and grant-table SELECTs mapped into
// the catalog layouts.

#include "db/drivers/mysql/mysql_database_metadata.h"

#include <algorithm>
#include <memory>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/virtual_result_set.h"
#include "db/drivers/kit/mariadb_tables.h"
#include "db/drivers/mysql/mysql_connection.h"
#include "db/drivers/mysql/mysql_utils.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// The non-empty pieces of `text` cut at any of `delimiters`.
std::vector<std::string> Pieces(const std::string& text, const std::string& delimiters) {
  // SplitText hands over a list that the caller owns, so the unique_ptr frees it even when a
  // push_back throws.
  std::unique_ptr<TStringList> list(SplitText(text, delimiters));
  std::vector<std::string> result;
  // Empty pieces are dropped, so adjacent or closing delimiters add nothing: "varchar(20)" cut at
  // "()" gives "varchar" and "20", with no empty piece after the closing parenthesis. The number
  // of pieces therefore depends on the text, and callers check it before they index the result.
  for (int i = 0; i < list->Count(); ++i)
    if (!list->Strings(i).empty()) result.push_back(list->Strings(i));
  return result;
}

// The key and index queries put the table name straight after FROM or into a filter, where an
// empty name would give a broken statement or drop the filter. Their methods call this first,
// before the cache key is built, so an empty name raises and never becomes a cached request.
void RequireTable(const std::string& table) {
  if (table.empty()) throw Exception(STableIsNotSpecified);
}

// Whether a catalog default text names the current time stamp (the server
// may write it in lower case with parentheses).
bool IsCurrentTimestamp(const std::string& text) {
  // The text is upper-cased before the comparison, so "current_timestamp()" and
  // "CURRENT_TIMESTAMP" both count. The whole text has to match: a longer default that merely
  // contains the words does not.
  const std::string upper = UpperCase(text);
  return upper == "CURRENT_TIMESTAMP" || upper == "CURRENT_TIMESTAMP()";
}

}  // namespace

// Parses the connection URL for the database name alone; host, port, user, password and properties
// land in locals and are dropped. Database then serves ResolveDatabase as the fallback for
// requests that name neither catalog nor schema. It is set once here, so a later SetCatalog on the
// connection does not change which database such requests read.
TDbMySQLDatabaseMetadata::TDbMySQLDatabaseMetadata(IDbConnection* connection,
                                                   const std::string& url, TStrings* info)
    : TDbAbstractDatabaseMetadata(connection, url, info) {
  TStringList properties;
  std::string host, user, password;
  int32_t port = 0;
  ParseConnectionUrl(url, nullptr, host, port, Database, user, password, properties);
}

TDbMySQLDatabaseMetadata::~TDbMySQLDatabaseMetadata() = default;

// --- Names and limits -----------------------------------------------------------

std::string TDbMySQLDatabaseMetadata::GetDatabaseProductName() { return "MySQL"; }
// A fixed text, not what the server reports. Code in this class that depends on the real version
// asks GetServerVersion instead.
std::string TDbMySQLDatabaseMetadata::GetDatabaseProductVersion() { return "3+"; }
std::string TDbMySQLDatabaseMetadata::GetDriverName() {
  return "Korvane Database Connectivity Driver for MySQL";
}
int32_t TDbMySQLDatabaseMetadata::GetDriverMinorVersion() { return 1; }
bool TDbMySQLDatabaseMetadata::UsesLocalFilePerTable() { return true; }
std::string TDbMySQLDatabaseMetadata::GetIdentifierQuoteString() { return "`"; }
std::string TDbMySQLDatabaseMetadata::GetSQLKeywords() {
  return "AUTO_INCREMENT,BINARY,BLOB,ENUM,INFILE,LOAD,MEDIUMINT,OPTION,OUTFILE,REPLACE,SET,TEXT,"
         "UNSIGNED,ZEROFILL";
}
std::string TDbMySQLDatabaseMetadata::GetNumericFunctions() {
  return "ABS,ACOS,ASIN,ATAN,ATAN2,BIT_COUNT,CEILING,COS,COT,DEGREES,EXP,FLOOR,LOG,LOG10,MAX,MIN,"
         "MOD,PI,POW,POWER,RADIANS,RAND,ROUND,SIN,SQRT,TAN,TRUNCATE";
}
std::string TDbMySQLDatabaseMetadata::GetStringFunctions() {
  return "ASCII,CHAR,CHAR_LENGTH,CHARACTER_LENGTH,CONCAT,ELT,FIELD,FIND_IN_SET,INSERT,INSTR,"
         "INTERVAL,LCASE,LEFT,LENGTH,LOCATE,LOWER,LTRIM,MID,POSITION,OCTET_LENGTH,REPEAT,REPLACE,"
         "REVERSE,RIGHT,RTRIM,SPACE,SOUNDEX,SUBSTRING,SUBSTRING_INDEX,TRIM,UCASE,UPPER";
}
std::string TDbMySQLDatabaseMetadata::GetSystemFunctions() {
  return "DATABASE,USER,SYSTEM_USER,SESSION_USER,PASSWORD,ENCRYPT,LAST_INSERT_ID,VERSION";
}
std::string TDbMySQLDatabaseMetadata::GetTimeDateFunctions() {
  return "DAYOFWEEK,WEEKDAY,DAYOFMONTH,DAYOFYEAR,MONTH,DAYNAME,MONTHNAME,QUARTER,WEEK,YEAR,HOUR,"
         "MINUTE,SECOND,PERIOD_ADD,PERIOD_DIFF,TO_DAYS,FROM_DAYS,DATE_FORMAT,TIME_FORMAT,CURDATE,"
         "CURRENT_DATE,CURTIME,CURRENT_TIME,NOW,SYSDATE,CURRENT_TIMESTAMP,UNIX_TIMESTAMP,"
         "FROM_UNIXTIME,SEC_TO_TIME,TIME_TO_SEC";
}
// One backslash, the same character ExactPattern puts before a wildcard. The two have to agree, or
// a pattern escaped by a caller would be read differently from one escaped here.
std::string TDbMySQLDatabaseMetadata::GetSearchStringEscape() { return "\\"; }
bool TDbMySQLDatabaseMetadata::SupportsOrderByUnrelated() { return false; }
bool TDbMySQLDatabaseMetadata::SupportsGroupByUnrelated() { return false; }
bool TDbMySQLDatabaseMetadata::SupportsGroupByBeyondSelect() { return true; }
// MySQL has databases but no separate schema level, so the schema term is empty and the database
// is presented as the catalog. Methods that take a schema argument use it only through
// ResolveDatabase, as a second place to find the database name.
std::string TDbMySQLDatabaseMetadata::GetSchemaTerm() { return std::string(); }
std::string TDbMySQLDatabaseMetadata::GetProcedureTerm() { return std::string(); }
std::string TDbMySQLDatabaseMetadata::GetCatalogTerm() { return "Database"; }
bool TDbMySQLDatabaseMetadata::SupportsCatalogsInDataManipulation() {
  int32_t major, minor;
  GetServerVersion(major, minor);
  // True from 3.22 on: 3.21 gives false, 3.23 and 4.0 give true. A version that could not be read
  // arrives as 0.0 and gives false.
  return (major == 3 && minor >= 22) || major > 3;
}
bool TDbMySQLDatabaseMetadata::SupportsSubqueriesInComparisons() { return true; }
bool TDbMySQLDatabaseMetadata::SupportsUnionAll() {
  int32_t major, minor;
  GetServerVersion(major, minor);
  // Needs major version 4 or higher, so 3.23 gives false, and so does the 0.0 that stands for an
  // unreadable version. As with the other version check, each call sends a query to the server.
  return major > 3;
}
bool TDbMySQLDatabaseMetadata::SupportsOpenStatementsAcrossCommit() { return false; }
bool TDbMySQLDatabaseMetadata::SupportsOpenStatementsAcrossRollback() { return false; }
int32_t TDbMySQLDatabaseMetadata::GetMaxBinaryLiteralLength() { return 16777208; }
int32_t TDbMySQLDatabaseMetadata::GetMaxCharLiteralLength() { return 16777208; }
int32_t TDbMySQLDatabaseMetadata::GetMaxColumnNameLength() { return 64; }
int32_t TDbMySQLDatabaseMetadata::GetMaxColumnsInGroupBy() { return 16; }
int32_t TDbMySQLDatabaseMetadata::GetMaxColumnsInIndex() { return 16; }
int32_t TDbMySQLDatabaseMetadata::GetMaxColumnsInOrderBy() { return 16; }
int32_t TDbMySQLDatabaseMetadata::GetMaxColumnsInSelect() { return 256; }
int32_t TDbMySQLDatabaseMetadata::GetMaxColumnsInTable() { return 512; }
int32_t TDbMySQLDatabaseMetadata::GetMaxCursorNameLength() { return 64; }
int32_t TDbMySQLDatabaseMetadata::GetMaxIndexLength() { return 128; }
int32_t TDbMySQLDatabaseMetadata::GetMaxCatalogNameLength() { return 32; }
int32_t TDbMySQLDatabaseMetadata::GetMaxRowSize() { return 2147483639; }
int32_t TDbMySQLDatabaseMetadata::GetMaxStatementLength() { return 65531; }
int32_t TDbMySQLDatabaseMetadata::GetMaxTableNameLength() { return 64; }
int32_t TDbMySQLDatabaseMetadata::GetMaxTablesInSelect() { return 256; }
int32_t TDbMySQLDatabaseMetadata::GetMaxUserNameLength() { return 16; }
TDbTransactIsolationLevel TDbMySQLDatabaseMetadata::GetDefaultTransactionIsolation() {
  return tiNone;
}
bool TDbMySQLDatabaseMetadata::SupportsDataManipulationTransactionsOnly() {
  // The answer follows the isolation level the connection has at the moment of the call, so it can
  // change after SetTransactionIsolation and should not be remembered by callers.
  return GetConnection()->GetTransactionIsolation() != tiNone;
}

// --- Helpers ----------------------------------------------------------------------

std::string TDbMySQLDatabaseMetadata::ResolveDatabase(const std::string& catalog,
                                                      const std::string& schema) {
  // The order is the rule: an explicit catalog wins, then the schema, then the database from the
  // URL. Catalog "a" with schema "b" gives "a"; an empty catalog with schema "b" gives "b". The
  // methods pass their raw arguments through here before they build SQL, so both ways of naming a
  // database lead to the same query.
  if (!catalog.empty()) return catalog;
  if (!schema.empty()) return schema;
  return Database;
}

// Makes text fit to stand inside a single-quoted SQL literal; the caller writes the quotes. The
// wildcards "%" and "_" pass through unchanged, so a LIKE pattern keeps its meaning, and a name
// that must match literally has to go through ExactPattern first. Identifiers are a different
// matter: they go through the convertor's Quote.
std::string TDbMySQLDatabaseMetadata::Escape(const std::string& text) {
  Ref<IDbMySQLConnection> connection = RefCast<IDbMySQLConnection>(GetConnection());
  Ref<IDbMySQLPlainDriver> plainDriver = connection->GetPlainDriver();
  // The client library may turn each byte into two and adds a closing zero, so this is the
  // smallest buffer it accepts. "O'Neil" has 6 bytes: the buffer holds 13 and the escaped text
  // takes 7. The size has to grow with any change to how the text is built.
  std::vector<char> buffer(2 * text.size() + 1);
  // The connection's escaping (its session may not take backslashes).
  MYSQL* handle = connection->GetConnectionHandle();
  const unsigned long length = static_cast<unsigned long>(text.size());
  // With an open session the escaping follows that session's character set and string rule. While
  // the connection is closed the handle is null, and the form that needs no handle is used. The
  // handle is fetched for this one call and not stored, since the session owns it.
  const unsigned long written =
      handle ? plainDriver->RealEscapeString(handle, buffer.data(), text.data(), length)
             : plainDriver->EscapeString(buffer.data(), text.data(), length);
  // Built from the returned length rather than up to the first zero byte, so the result is exactly
  // what the library wrote.
  return std::string(buffer.data(), written);
}

// Turns a name into a LIKE pattern that matches that name only, by putting a backslash before "_",
// "%" and the backslash itself: "my_table" becomes "my\_table". The result is still plain text, so
// it has to pass through Escape afterwards, as it does in GetTables. In the reverse order the
// backslashes Escape adds would be escaped a second time.
std::string TDbMySQLDatabaseMetadata::ExactPattern(const std::string& name) {
  std::string pattern;
  for (char c : name) {
    if (c == '_' || c == '%' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// Runs the SQL on a statement made for this call alone, so one query's result does not disturb
// another's. Callers read the rows and then close the result themselves.
Ref<IDbResultSet> TDbMySQLDatabaseMetadata::Query(const std::string& sql) {
  return GetConnection()->CreateStatement()->ExecuteQuery(sql);
}

// Reads the first two numbers of the server's version text. "8.0.36-log" is cut at "." and "-"
// into 8, 0, 36 and log, which gives major 8 and minor 0. The server is asked again on each call.
void TDbMySQLDatabaseMetadata::GetServerVersion(int32_t& major, int32_t& minor) {
  Ref<IDbResultSet> rs = Query("SELECT VERSION()");
  // Callers pass uninitialised variables, so both are set before any row is looked at. With no
  // row, or fewer than two pieces, they stay 0, which the version checks treat as too old; a piece
  // that is not a number counts as 0 too.
  major = minor = 0;
  if (rs->Next()) {
    const std::vector<std::string> parts = Pieces(rs->GetString(1), ".-");
    if (parts.size() >= 2) {
      major = StrToIntDef(parts[0], 0);
      minor = StrToIntDef(parts[1], 0);
    }
  }
  rs->Close();
}

// --- Catalog queries ----------------------------------------------------------------

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetTables(const std::string& Catalog,
                                                      const std::string& SchemaPattern,
                                                      const std::string& TableNamePattern,
                                                      const std::vector<std::string>& Types) {
  std::string types;
  // Each type is added with its own leading colon, so "TABLE" and "VIEW" add ":TABLE:VIEW" to the
  // key and an empty list adds nothing. That is why the format string below has no colon before
  // its last part.
  for (const std::string& type : Types) types += ":" + type;
  const std::string key =
      Format("get-tables:%s:%s:%s%s", Catalog, SchemaPattern, TableNamePattern, types);
  // The lambda fills the result with the rows that belong to the key. This pattern runs through
  // all the catalog methods here: an argument that starts to influence the rows has to become part
  // of the key as well, or requests that differ only in it would be taken for the same one.
  return CachedCatalog(key, TablesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string database = ResolveDatabase(Catalog, SchemaPattern);
    // The database is an identifier and is quoted as one, while the pattern is a string literal
    // and is escaped. An empty pattern means all tables and becomes "%"; left empty, LIKE '' would
    // match none.
    Ref<IDbResultSet> rs =
        Query(Format("SHOW TABLES FROM %s LIKE '%s'", GetIdentifierConvertor()->Quote(database),
                     TableNamePattern.empty() ? std::string("%") : Escape(TableNamePattern)));
    while (rs->Next()) {
      result->MoveToInsertRow();
      result->UpdateString(1, database);
      // Read by position because the server builds this column's heading from the database name,
      // so there is no fixed name to ask for.
      result->UpdateString(3, rs->GetString(1));
      result->UpdateString(4, "TABLE");
      result->InsertRow();
    }
    rs->Close();
  });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetCatalogs() {
  // A constant key is enough, as the method takes no arguments that could change the rows.
  const std::string key = "get-catalogs";
  return CachedCatalog(key, CatalogsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    Ref<IDbResultSet> rs = Query("SHOW DATABASES");
    while (rs->Next()) {
      result->MoveToInsertRow();
      result->UpdateString(1, rs->GetString(1));
      result->InsertRow();
    }
    rs->Close();
  });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetTableTypes() {
  const std::string key = "get-table-types";
  return CachedCatalog(key, TableTypesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The single row is written without asking the server. Its text matches the type that
    // GetTables writes for its rows, so the two have to change together.
    result->MoveToInsertRow();
    result->UpdateString(1, "TABLE");
    result->InsertRow();
  });
}

// Works in two steps: GetTables turns the table pattern into a list of names, then SHOW COLUMNS
// runs once for each name and its rows are mapped to the catalog layout. A pattern that matches
// many tables therefore costs a round trip for each. When no table matches, the result is empty
// and no error is raised.
Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetColumns(const std::string& Catalog,
                                                       const std::string& SchemaPattern,
                                                       const std::string& TableNamePattern,
                                                       const std::string& ColumnNamePattern) {
  const std::string key = Format("get-columns:%s:%s:%s:%s", Catalog, SchemaPattern,
                                 TableNamePattern, ColumnNamePattern);
  return CachedCatalog(key, ColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string database = ResolveDatabase(Catalog, SchemaPattern);
    Ref<IDbIdentifierConvertor> convertor = GetIdentifierConvertor();

    // A pattern that names a table exactly means that table only: a "_" or
    // "%" in a name would match other tables too, and a backslash in a name
    // would be taken for an escape.
    std::vector<std::string> tables;
    if (!TableNamePattern.empty()) {
      // The wildcards are escaped here so that "my_table" cannot bring in "myXtable". The names
      // that come back are still compared byte for byte, as LIKE may ignore case and return
      // "MY_TABLE" as well. The assignment replaces the list, so it holds one name at most.
      Ref<IDbResultSet> exact =
          GetTables(Catalog, SchemaPattern, ExactPattern(TableNamePattern), {});
      while (exact->Next())
        if (exact->GetString(3) == TableNamePattern) tables = {TableNamePattern};
      exact->Close();
    }
    // Reached when the pattern is empty or is not itself the name of a table. The text is now used
    // as a pattern with its wildcards active, so "ord%" finds each table whose name starts that
    // way.
    if (tables.empty()) {
      Ref<IDbResultSet> tableRows = GetTables(Catalog, SchemaPattern, TableNamePattern, {});
      while (tableRows->Next()) tables.push_back(tableRows->GetString(3));
      tableRows->Close();
    }

    for (const std::string& table : tables) {
      // Column positions start again at 1 for each table, so the counter has to live inside this
      // loop.
      int32_t ordinal = 1;
      // A view tells nothing of its columns the table below computes: the
      // view's definition names them.
      const std::vector<std::string> viewComputed =
          MariaDbViewServerColumns(GetConnection().Get(), database, table).Computed;
      // Table and database are quoted as identifiers, so the exact name from the list is read here
      // and no pattern applies to it. Only the column argument is a LIKE pattern; an empty one
      // becomes "%" and returns all the columns.
      Ref<IDbResultSet> rs = Query(Format(
          "SHOW COLUMNS FROM %s.%s LIKE '%s'", convertor->Quote(database), convertor->Quote(table),
          ColumnNamePattern.empty() ? std::string("%") : Escape(ColumnNamePattern)));
      while (rs->Next()) {
        const std::string field = rs->GetStringByName("Field");
        const std::string typeText = rs->GetStringByName("Type");
        std::string typeName = typeText, typeArgument;
        if (typeText.find('(') != std::string::npos) {
          // "decimal(10,2)" gives the name "decimal" and the argument "10,2". With "int(10)
          // unsigned" the third piece, " unsigned", is left out, so the name is plain "int". The
          // checks on the size cover texts that yield fewer pieces; a type without parentheses
          // keeps its whole text as the name and has an empty argument.
          const std::vector<std::string> parts = Pieces(typeText, "()");
          typeName = parts.size() > 0 ? parts[0] : std::string();
          typeArgument = parts.size() > 1 ? parts[1] : std::string();
        }
        // Both forms are passed because the bare name has lost the length and any attribute after
        // it, such as "unsigned", which only the full text still carries.
        const TDbSQLType dataType = MySqlTypeNameToSqlType(typeName, typeText);

        result->MoveToInsertRow();
        result->UpdateString(1, database);
        result->UpdateString(2, std::string());
        result->UpdateString(3, table);
        result->UpdateString(4, field);
        result->UpdateInt(5, dataType);
        result->UpdateString(6, typeName);

        int32_t columnSize = 0, decimalDigits = 0;
        // Enum has to be tested before the comma test, since its member list holds commas too and
        // would otherwise be read as a size and a number of decimals.
        if (typeName == "enum") {
          for (const std::string& member : Pieces(typeArgument, ","))
            columnSize = std::max(columnSize, Length(member));
        } else if (typeText.find(',') != std::string::npos) {
          // For "decimal(10,2)" the comma is at index 2, so the size is 10 and the decimals are 2.
          // Parts that are not numbers, such as the members of a set, count as 0.
          const std::string::size_type comma = typeArgument.find(',');
          columnSize = StrToIntDef(typeArgument.substr(0, comma), 0);
          decimalDigits =
              comma == std::string::npos ? 0 : StrToIntDef(typeArgument.substr(comma + 1), 0);
        } else if (!typeArgument.empty()) {
          columnSize = StrToIntDef(typeArgument, 0);
        } else {
          // Sizes for types the server reports without an argument: "text" gives 65535 and "date"
          // gives 10. This table is used only then, so "varchar(20)" keeps its own 20. The names
          // are in lower case, because they are compared with the lower-cased type name, and a
          // type that is not listed keeps size 0.
          static const std::pair<const char*, int32_t> sizes[] = {{"tinyint", 1},
                                                                  {"smallint", 6},
                                                                  {"mediumint", 6},
                                                                  {"int", 11},
                                                                  {"integer", 11},
                                                                  {"bigint", 25},
                                                                  {"int24", 25},
                                                                  {"real", 12},
                                                                  {"float", 12},
                                                                  {"decimal", 12},
                                                                  {"numeric", 12},
                                                                  {"double", 22},
                                                                  {"char", 1},
                                                                  {"varchar", 255},
                                                                  {"date", 10},
                                                                  {"time", 8},
                                                                  {"timestamp", 19},
                                                                  {"datetime", 19},
                                                                  {"tinyblob", 255},
                                                                  {"blob", 65535},
                                                                  {"mediumblob", 16277215},
                                                                  {"longblob", 2147483647},
                                                                  {"tinytext", 255},
                                                                  {"text", 65535},
                                                                  {"mediumtext", 16277215},
                                                                  {"enum", 255},
                                                                  {"set", 255}};
          const std::string lower = LowerCase(typeName);
          for (const auto& [name, size] : sizes)
            if (lower == name) columnSize = size;
        }
        result->UpdateInt(7, columnSize);
        result->UpdateInt(8, 65535);
        result->UpdateInt(9, decimalDigits);
        // One flag feeds both nullability columns, the number in 11 and the text in 18, so the two
        // cannot disagree.
        const bool nullable = rs->GetStringByName("Null") == "YES";
        result->UpdateInt(11, nullable ? 1 : 0);
        result->UpdateString(12, rs->GetStringByName("Extra"));
        // A null default means the column has none, and column 13 is then left unset. An empty
        // string is a real default and is kept: for a character column it becomes ''.
        if (!rs->IsNullByName("Default")) {
          std::string defaultText = rs->GetStringByName("Default");
          // The server gives the values of character, binary, date and time
          // columns as they are, so they become literals here; the defaults
          // of TEXT and BLOB columns come as SQL expressions already ('abc').
          // A bit value's default is an expression already (b'101').
          const bool isBit = LowerCase(typeName) == "bit";
          // The column's type is looked at before the text. A character column whose default is
          // the word CURRENT_TIMESTAMP therefore gets it quoted as plain text, while on a
          // timestamp column the same word stays a function and is written in one spelling below.
          // A default of 5 on an integer column meets none of the branches and is passed on as it
          // came.
          if ((!isBit &&
               (dataType == stString || dataType == stUnicodeString || dataType == stBytes)) ||
              ((dataType == stDate || dataType == stTime || dataType == stTimestamp) &&
               !IsCurrentTimestamp(defaultText)))
            defaultText = "'" + Escape(defaultText) + "'";
          else if (dataType == stBoolean && typeName == "enum")
            // An enum default is written as its member's text: a bare number
            // would pick the member by position.
            defaultText = "'" + Escape(defaultText) + "'";
          else if (IsCurrentTimestamp(defaultText))
            defaultText = "CURRENT_TIMESTAMP";
          result->UpdateString(13, defaultText);
        }
        result->UpdateInt(17, ordinal++);
        result->UpdateString(18, nullable ? "YES" : "NO");
        result->UpdateBooleanByName(
            "AUTO_INCREMENT", LowerCase(Trim(rs->GetStringByName("Extra"))) == "auto_increment");
        result->UpdateBooleanByName("CASE_SENSITIVE", convertor->IsCaseSensitive(field));
        result->UpdateBooleanByName("SEARCHABLE", true);
        // A generated column (virtual, stored or persistent) is the
        // server's: never written.
        const std::string extra = UpperCase(rs->GetStringByName("Extra"));
        // Two sources are joined: the Extra text, upper-cased so that its case does not matter,
        // and the list of computed columns found for a view, compared by exact name. Either one is
        // enough to mark the column as generated.
        const bool generated =
            extra.find("VIRTUAL GENERATED") != std::string::npos ||
            extra.find("STORED GENERATED") != std::string::npos ||
            extra.find("PERSISTENT GENERATED") != std::string::npos ||
            std::find(viewComputed.begin(), viewComputed.end(), field) != viewComputed.end();
        // The three flags come from the same test and have to move together; a column marked both
        // writable and read-only would give callers contradictory answers.
        result->UpdateBooleanByName("WRITABLE", !generated);
        result->UpdateBooleanByName("DEFINITELYWRITABLE", !generated);
        result->UpdateBooleanByName("READONLY", generated);
        result->InsertRow();
      }
      rs->Close();
    }
  });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetColumnPrivileges(
    const std::string& Catalog, const std::string& Schema, const std::string& Table,
    const std::string& ColumnNamePattern) {
  const std::string key =
      Format("get-column-privileges:%s:%s:%s:%s", Catalog, Schema, Table, ColumnNamePattern);
  return CachedCatalog(
      key, ColumnPrivilegesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        const std::string database = ResolveDatabase(Catalog, Schema);
        // The result is read by position below, so the order of the SELECT list matters: 1 is the
        // host, 3 the grantor, 4 the user, 6 the column and 7 the privileges. A column added in
        // the middle would shift these numbers.
        Ref<IDbResultSet> rs = Query(Format(
            "SELECT c.host, c.db, t.grantor, c.user, c.table_name, c.column_name, c.column_priv "
            "FROM mysql.columns_priv c, mysql.tables_priv t WHERE c.host=t.host AND c.db=t.db AND "
            "c.table_name=t.table_name AND c.db='%s' AND c.table_name='%s' AND c.column_name LIKE "
            "'%s'",
            Escape(database), Escape(Table),
            ColumnNamePattern.empty() ? std::string("%") : Escape(ColumnNamePattern)));
        while (rs->Next()) {
          const std::string host = rs->GetString(1);
          std::string user = rs->GetString(4);
          // In the grant tables an empty user stands for the anonymous account, which is shown as
          // "%". The host is added only when there is one: user "app" with host "localhost" gives
          // "app@localhost", and with an empty host just "app".
          if (user.empty()) user = "%";
          const std::string grantee = host.empty() ? user : user + "@" + host;
          // The server keeps the privileges of one grant as a comma-separated list, while the
          // catalog wants a row for each. "Select,Insert" gives two rows that differ only in
          // column 7, and an empty list gives none.
          for (const std::string& privilege : Pieces(rs->GetString(7), ",")) {
            result->MoveToInsertRow();
            result->UpdateString(1, database);
            result->UpdateString(3, Table);
            result->UpdateString(4, rs->GetString(6));
            result->UpdateString(5, rs->GetString(3));
            result->UpdateString(6, grantee);
            result->UpdateString(7, Trim(privilege));
            result->InsertRow();
          }
        }
        rs->Close();
      });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetTablePrivileges(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& TableNamePattern) {
  const std::string key =
      Format("get-table-privileges:%s:%s:%s", Catalog, SchemaPattern, TableNamePattern);
  return CachedCatalog(
      key, TablePrivilegesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        const std::string database = ResolveDatabase(Catalog, SchemaPattern);
        Ref<IDbResultSet> rs =
            Query(Format("SELECT host,db,table_name,grantor,user,table_priv from mysql.tables_priv "
                         "WHERE db='%s' "
                         "AND table_name LIKE '%s'",
                         Escape(database),
                         TableNamePattern.empty() ? std::string("%") : Escape(TableNamePattern)));
        while (rs->Next()) {
          const std::string host = rs->GetString(1);
          // The SELECT list here differs from the one for column privileges: the user is column 5
          // and the privileges are column 6. The grantee is put together by the same rule, and a
          // change to that rule has to be made in both methods.
          std::string user = rs->GetString(5);
          if (user.empty()) user = "%";
          const std::string grantee = host.empty() ? user : user + "@" + host;
          // A grant row can have an empty list here, for instance when it exists only to carry
          // column privileges. It then adds no rows.
          for (const std::string& privilege : Pieces(rs->GetString(6), ",")) {
            result->MoveToInsertRow();
            result->UpdateString(1, rs->GetString(2));
            result->UpdateString(3, rs->GetString(3));
            result->UpdateString(4, rs->GetString(4));
            result->UpdateString(5, grantee);
            result->UpdateString(6, Trim(privilege));
            result->InsertRow();
          }
        }
        rs->Close();
      });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetVersionColumns(const std::string& Catalog,
                                                              const std::string& Schema,
                                                              const std::string& Table) {
  const std::string key = Format("get-version-columns:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, VersionColumnsColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
                         result->MoveToInsertRow();
                         result->UpdateString(2, "ctid");
                         result->UpdateString(4, "tid");
                         result->InsertRow();
                       });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetPrimaryKeys(const std::string& Catalog,
                                                           const std::string& Schema,
                                                           const std::string& Table) {
  // Checked before the key is built and outside the lambda, so the error is raised on each call
  // with an empty name.
  RequireTable(Table);
  const std::string key = Format("get-primary-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, PrimaryKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string database = ResolveDatabase(Catalog, Schema);
    Ref<IDbIdentifierConvertor> convertor = GetIdentifierConvertor();
    Ref<IDbResultSet> rs =
        Query(Format("SHOW KEYS FROM %s.%s", convertor->Quote(database), convertor->Quote(Table)));
    while (rs->Next()) {
      if (UpperCase(rs->GetStringByName("Key_name").substr(0, 3)) != "PRI") continue;
      result->MoveToInsertRow();
      result->UpdateString(1, database);
      result->UpdateString(2, std::string());
      result->UpdateString(3, Table);
      result->UpdateString(4, rs->GetStringByName("Column_name"));
      result->UpdateString(5, rs->GetStringByName("Seq_in_index"));
      result->InsertRow();
    }
    rs->Close();
  });
}

// The one reader behind imported keys, exported keys and cross references; the three differ only
// in which names they pass. An empty name leaves that side open. The join compares schema,
// constraint name and table, so that equal constraint names on two tables of a schema do not pick
// up each other's rules. A key over several columns gives one row for each column.
void TDbMySQLDatabaseMetadata::ReadForeignKeys(const Ref<IDbVirtualResultSet>& result,
                                               const std::string& foreignDatabase,
                                               const std::string& foreignTable,
                                               const std::string& primaryDatabase,
                                               const std::string& primaryTable) {
  // The server's own record of the keys (a table's status comment names
  // them on older servers only). Its names compare without regard to case:
  // each table is matched exactly below.
  std::string sql =
      "SELECT k.REFERENCED_TABLE_SCHEMA, k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, "
      "k.TABLE_SCHEMA, k.TABLE_NAME, k.COLUMN_NAME, k.ORDINAL_POSITION, r.UPDATE_RULE, "
      "r.DELETE_RULE, k.CONSTRAINT_NAME, r.UNIQUE_CONSTRAINT_NAME "
      "FROM information_schema.KEY_COLUMN_USAGE k JOIN "
      "information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = "
      "k.CONSTRAINT_SCHEMA AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME AND r.TABLE_NAME = "
      "k.TABLE_NAME WHERE k.REFERENCED_TABLE_NAME IS NOT NULL";
  auto condition = [&](const char* column, const std::string& value) {
    // Each condition starts with " AND ", which works because the base text already ends in a
    // WHERE condition. For the same reason all the conditions have to be added before ORDER BY.
    // The column names are constants from this method; only the values are escaped.
    if (!value.empty()) sql += std::string(" AND ") + column + " = '" + Escape(value) + "'";
  };
  condition("k.TABLE_SCHEMA", foreignDatabase);
  condition("k.TABLE_NAME", foreignTable);
  condition("k.REFERENCED_TABLE_SCHEMA", primaryDatabase);
  condition("k.REFERENCED_TABLE_NAME", primaryTable);
  // The rows are sorted by the side that was left open. When the foreign table is not given, as
  // for exported keys, they are grouped by the tables that hold the keys; otherwise they are
  // grouped by the tables referred to.
  sql += foreignTable.empty() ? " ORDER BY k.TABLE_SCHEMA, k.TABLE_NAME"
                              : " ORDER BY k.REFERENCED_TABLE_SCHEMA, k.REFERENCED_TABLE_NAME";
  // The constraint name keeps two keys between the same pair of tables apart, and the position
  // keeps the columns of one key in order. Without these, the rows of a two-column key could be
  // mixed with those of another key.
  sql += ", k.CONSTRAINT_NAME, k.ORDINAL_POSITION";
  // Maps the server's rule names to the catalog's numbers. The numbers do not follow the order of
  // the lines: SET DEFAULT is 4, and 3 is the answer for NO ACTION and for any text not listed.
  auto rule = [](const std::string& text) -> int16_t {
    if (text == "CASCADE") return 0;
    if (text == "RESTRICT") return 1;
    if (text == "SET NULL") return 2;
    if (text == "SET DEFAULT") return 4;
    return 3;  // NO ACTION
  };
  Ref<IDbResultSet> rows = Query(sql);
  while (rows->Next()) {
    // A request for "Orders" drops rows that belong to "orders". A name that was passed empty is
    // not checked, which keeps the open side open.
    if ((!foreignTable.empty() && rows->GetString(5) != foreignTable) ||
        (!primaryTable.empty() && rows->GetString(2) != primaryTable))
      continue;
    result->MoveToInsertRow();
    result->UpdateString(1, rows->GetString(1));
    result->UpdateString(3, rows->GetString(2));
    result->UpdateString(4, rows->GetString(3));
    result->UpdateString(5, rows->GetString(4));
    result->UpdateString(7, rows->GetString(5));
    result->UpdateString(8, rows->GetString(6));
    // The column's position within its key, counted from 1: a key over (a, b) gives 1 for a and 2
    // for b. Readers use it to put the pairs of a composite key back together.
    result->UpdateShort(9, static_cast<int16_t>(rows->GetInt(7)));
    result->UpdateShort(10, rule(rows->GetString(8)));
    result->UpdateShort(11, rule(rows->GetString(9)));
    result->UpdateString(12, rows->GetString(10));
    result->UpdateString(13, rows->GetString(11));
    result->UpdateShort(14, 7);  // not deferrable
    result->InsertRow();
  }
  rows->Close();
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetImportedKeys(const std::string& Catalog,
                                                            const std::string& Schema,
                                                            const std::string& Table) {
  RequireTable(Table);
  const std::string key = Format("get-imported-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, ImportedKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The given table is the one that holds the keys. The referenced side is passed empty, so keys
    // that point into other databases are found too.
    ReadForeignKeys(result, ResolveDatabase(Catalog, Schema), Table, std::string(), std::string());
  });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetExportedKeys(const std::string& Catalog,
                                                            const std::string& Schema,
                                                            const std::string& Table) {
  RequireTable(Table);
  const std::string key = Format("get-exported-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, ExportedKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The mirror image of the imported keys: the given table is the one referred to, and the empty
    // foreign side lets in tables of any database that point at it.
    ReadForeignKeys(result, std::string(), std::string(), ResolveDatabase(Catalog, Schema), Table);
  });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetCrossReference(const std::string& PrimaryCatalog,
                                                              const std::string& PrimarySchema,
                                                              const std::string& PrimaryTable,
                                                              const std::string& ForeignCatalog,
                                                              const std::string& ForeignSchema,
                                                              const std::string& ForeignTable) {
  // Only the primary table is required. An empty foreign table is accepted and returns the keys of
  // all tables in the foreign database that refer to the primary one.
  RequireTable(PrimaryTable);
  const std::string key =
      Format("get-cross-reference:%s:%s:%s:%s:%s:%s", PrimaryCatalog, PrimarySchema, PrimaryTable,
             ForeignCatalog, ForeignSchema, ForeignTable);
  return CachedCatalog(
      key, CrossReferenceColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        // Unlike the imported and exported keys, both databases are resolved here. An empty
        // foreign catalog and schema therefore mean the database from the URL and not any
        // database.
        ReadForeignKeys(result, ResolveDatabase(ForeignCatalog, ForeignSchema), ForeignTable,
                        ResolveDatabase(PrimaryCatalog, PrimarySchema), PrimaryTable);
      });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetTypeInfo() {
  const std::string key = "get-type-info";
  return CachedCatalog(key, TypeInfoColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    struct TypeRow {
      const char* Name;
      TDbSQLType Type;
      int32_t Precision;  // -1: none
    };
    // A fixed list that is not asked of the server, so a type missing here is missing from the
    // result whatever the server supports.
    static const TypeRow rows[] = {
        {"BIT", stByte, 1},
        {"BOOL", stBoolean, -1},
        {"TINYINT", stShort, 4},
        {"BIGINT", stLong, 16},
        {"MEDIUMBLOB", stBinaryStream, 16777215},
        {"LONG VARBINARY", stBinaryStream, 16777215},
        {"LONGBLOB", stBinaryStream, 65535},
        {"BLOB", stBinaryStream, 65535},
        {"TINYBLOB", stBinaryStream, 255},
        {"VARBINARY", stBytes, 255},
        {"BINARY", stBytes, 255},
        {"LONG VARCHAR", stString, 16777215},
        {"MEDIUMTEXT", stAsciiStream, 16777215},
        {"LONGTEXT", stAsciiStream, 2147483647},
        {"TEXT", stAsciiStream, 65535},
        {"TINYTEXT", stAsciiStream, 255},
        {"CHAR", stString, 255},
        {"VARCHAR", stString, 255},
        {"NUMERIC", stBigDecimal, 17},
        {"DECIMAL", stBigDecimal, 17},
        {"INTEGER", stInteger, 10},
        {"INT", stInteger, 10},
        {"MEDIUMINT", stInteger, 7},
        {"SMALLINT", stShort, 4},
        {"DOUBLE", stDouble, 17},
        {"FLOAT", stFloat, 10},
        {"REAL", stFloat, 10},
        {"ENUM", stString, 65535},
        {"SET", stString, 64},
        {"DATE", stDate, -1},
        {"TIME", stTime, -1},
        {"DATETIME", stTimestamp, -1},
        {"TIMESTAMP", stTimestamp, -1},
    };
    for (const TypeRow& row : rows) {
      result->MoveToInsertRow();
      result->UpdateString(1, row.Name);
      result->UpdateShort(2, row.Type);
      // Types without a precision, such as DATE, carry -1 and leave column 3 unset, so readers can
      // tell "none" from a real number.
      if (row.Precision >= 0) result->UpdateInt(3, row.Precision);
      // These are the types whose values are written as quoted literals. VARCHAR gets a quote in
      // columns 4 and 5, the prefix and the suffix; INTEGER leaves both unset.
      const bool quoted = row.Type == stString || row.Type == stBytes || row.Type == stDate ||
                          row.Type == stTime || row.Type == stTimestamp ||
                          row.Type == stAsciiStream || row.Type == stBinaryStream;
      if (quoted) {
        result->UpdateString(4, "'");
        result->UpdateString(5, "'");
      }
      result->UpdateShort(7, 1);
      result->UpdateBoolean(8, false);
      result->UpdateShort(9, 0);
      result->UpdateBoolean(11, false);
      result->UpdateBoolean(12, std::string(row.Name) == "INTEGER");
      result->UpdateInt(18, 10);
      result->InsertRow();
    }
  });
}

Ref<IDbResultSet> TDbMySQLDatabaseMetadata::GetIndexInfo(const std::string& Catalog,
                                                         const std::string& Schema,
                                                         const std::string& Table, bool Unique,
                                                         bool Approximate) {
  RequireTable(Table);
  // The flags are part of the key because a unique-only request returns fewer rows than a full one
  // for the same table. Without them, the two requests would have the same key.
  const std::string key = Format("get-index-info:%s:%s:%s:%s:%s", Catalog, Schema, Table,
                                 Unique ? "-1" : "0", Approximate ? "-1" : "0");
  return CachedCatalog(key, IndexInfoColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string database = ResolveDatabase(Catalog, Schema);
    Ref<IDbIdentifierConvertor> convertor = GetIdentifierConvertor();
    Ref<IDbResultSet> rs =
        Query(Format("SHOW INDEX FROM %s.%s", convertor->Quote(database), convertor->Quote(Table)));
    while (rs->Next()) {
      // Unique indexes alone when asked for them: a keyless table's rows
      // are identified by the first one given.
      const bool nonUnique = StrToIntDef(rs->GetStringByName("Non_unique"), 0) != 0;
      // The server reports the opposite of what the caller asks: 0 in Non_unique marks a unique
      // index. The primary key has 0 as well, so it passes this filter. A value that is not a
      // number is read as 0.
      if (Unique && nonUnique) continue;
      result->MoveToInsertRow();
      result->UpdateString(1, database);
      result->UpdateString(3, rs->GetStringByName("Table"));
      result->UpdateBoolean(4, nonUnique);
      result->UpdateString(6, rs->GetStringByName("Key_name"));
      result->UpdateShort(7, 3);
      // An index over several columns gives one row for each column, and this is the column's
      // place in the index. Rows with the same Key_name belong together and are passed on in the
      // order the server lists them.
      result->UpdateString(8, rs->GetStringByName("Seq_in_index"));
      result->UpdateString(9, rs->GetStringByName("Column_name"));
      result->UpdateString(10, rs->GetStringByName("Collation"));
      result->UpdateString(11, rs->GetStringByName("Cardinality"));
      result->UpdateInt(12, 0);
      result->InsertRow();
    }
    rs->Close();
  });
}
