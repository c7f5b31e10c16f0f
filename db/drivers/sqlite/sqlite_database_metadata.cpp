#include "db/drivers/sqlite/sqlite_database_metadata.h"

#include <algorithm>
#include <cctype>

#include "db/dbc/metadata_column_defs.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/virtual_result_set.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

std::string TDbSQLiteDatabaseMetadata::GetDatabaseProductName() { return "SQLite"; }
std::string TDbSQLiteDatabaseMetadata::GetDatabaseProductVersion() { return ""; }
std::string TDbSQLiteDatabaseMetadata::GetDriverName() { return "Korvane Database Connectivity Driver for SQLite"; }
int32_t TDbSQLiteDatabaseMetadata::GetDriverMajorVersion() { return 1; }
int32_t TDbSQLiteDatabaseMetadata::GetDriverMinorVersion() { return 0; }
// The pieces are joined by the compiler into one list, so each piece but the last must end in a
// comma: without it "DEFAULT" and "DEFERRABLE" would become one word.
std::string TDbSQLiteDatabaseMetadata::GetSQLKeywords() { return "ALL,AND,AS,BETWEEN,BY,CASE,CHECK,COLLATE,COMMIT,CONSTRAINT,CREATE,DEFAULT,"
         "DEFERRABLE,DELETE,DISTINCT,DROP,ELSE,EXCEPT,FOREIGN,FROM,GLOB,GROUP,HAVING,IN,INDEX,"
         "INSERT,INTERSECT,INTO,IS,ISNULL,JOIN,LIKE,LIMIT,NOT,NOTNULL,NULL,ON,OR,ORDER,PRIMARY,"
         "REFERENCES,ROLLBACK,SELECT,SET,TABLE,THEN,TRANSACTION,UNION,UNIQUE,UPDATE,USING,VALUES,"
         "WHEN,WHERE,ABORT,AFTER,ASC,ATTACH,BEFORE,BEGIN,DEFERRED,CASCADE,CLUSTER,CONFLICT,COPY,"
         "CROSS,DATABASE,DELIMITERS,DESC,DETACH,EACH,END,EXPLAIN,FAIL,FOR,FULL,IGNORE,IMMEDIATE,"
         "INITIALLY,INNER,INSTEAD,KEY,LEFT,MATCH,NATURAL,OF,OFFSET,OUTER,PRAGMA,RAISE,REPLACE,"
         "RESTRICT,RIGHT,ROW,STATEMENT,TEMP,TEMPORARY,TRIGGER,VACUUM,VIEW"; }
std::string TDbSQLiteDatabaseMetadata::GetNumericFunctions() { return "ABS,MAX,MIN,RANDOM,ROUND"; }
std::string TDbSQLiteDatabaseMetadata::GetStringFunctions() { return "LENGTH,LIKE,LOWER,SOUNDEX,SUBSTRING,UPPER"; }
std::string TDbSQLiteDatabaseMetadata::GetSystemFunctions() { return "LAST_INSERT_ROWID,SQLITE_VERSION,TYPEOF"; }
std::string TDbSQLiteDatabaseMetadata::GetTimeDateFunctions() { return ""; }
std::string TDbSQLiteDatabaseMetadata::GetExtraNameCharacters() { return ""; }
std::string TDbSQLiteDatabaseMetadata::GetSchemaTerm() { return ""; }
std::string TDbSQLiteDatabaseMetadata::GetProcedureTerm() { return ""; }
// Must stay the same character as kEscape and the ESCAPE '/' written in GetTables. Callers escape
// with what this returns, and the patterns are read with the other two.
std::string TDbSQLiteDatabaseMetadata::GetSearchStringEscape() { return "/"; }
// The main, temp and attached databases are presented as catalogs and there is no schema level, so
// the schema term is empty and GetTables gives NULL for TABLE_SCHEM. GetCatalogSeparator matches
// the "." that the queries below put after a quoted database name.
std::string TDbSQLiteDatabaseMetadata::GetCatalogTerm() { return "database"; }
std::string TDbSQLiteDatabaseMetadata::GetCatalogSeparator() { return "."; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxStatementLength() { return 65535; }
// As in JDBC, a limit of 0 stands for no limit or none known, not for "nothing allowed".
int32_t TDbSQLiteDatabaseMetadata::GetMaxBinaryLiteralLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxCharLiteralLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxColumnNameLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxColumnsInGroupBy() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxColumnsInIndex() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxColumnsInOrderBy() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxColumnsInSelect() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxColumnsInTable() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxConnections() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxCursorNameLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxIndexLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxSchemaNameLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxProcedureNameLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxCatalogNameLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxRowSize() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxStatements() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxTableNameLength() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxTablesInSelect() { return 0; }
int32_t TDbSQLiteDatabaseMetadata::GetMaxUserNameLength() { return 0; }
bool TDbSQLiteDatabaseMetadata::SupportsMixedCaseIdentifiers() { return true; }
bool TDbSQLiteDatabaseMetadata::StoresMixedCaseIdentifiers() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsMixedCaseQuotedIdentifiers() { return true; }
bool TDbSQLiteDatabaseMetadata::StoresMixedCaseQuotedIdentifiers() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsGroupBy() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsGroupByUnrelated() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsGroupByBeyondSelect() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsSchemasInDataManipulation() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsCatalogsInDataManipulation() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsCatalogsInPrivilegeDefinitions() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsSubqueriesInComparisons() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsSubqueriesInExists() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsSubqueriesInIns() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsSubqueriesInQuantifieds() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsCorrelatedSubqueries() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsUnion() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsUnionAll() { return true; }
bool TDbSQLiteDatabaseMetadata::DoesMaxRowSizeIncludeBlobs() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsTransactions() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsDataDefinitionAndDataManipulationTransactions() { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsDataManipulationTransactionsOnly() { return true; }
bool TDbSQLiteDatabaseMetadata::DataDefinitionCausesTransactionCommit() { return true; }
bool TDbSQLiteDatabaseMetadata::UsesLocalFilePerTable() { return false; }
bool TDbSQLiteDatabaseMetadata::StoresUpperCaseIdentifiers() { return false; }
bool TDbSQLiteDatabaseMetadata::StoresLowerCaseIdentifiers() { return false; }
bool TDbSQLiteDatabaseMetadata::StoresUpperCaseQuotedIdentifiers() { return false; }
bool TDbSQLiteDatabaseMetadata::StoresLowerCaseQuotedIdentifiers() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsExpressionsInOrderBy() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsOrderByUnrelated() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsIntegrityEnhancementFacility() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsSchemasInProcedureCalls() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsSchemasInTableDefinitions() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsSchemasInIndexDefinitions() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsSchemasInPrivilegeDefinitions() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsCatalogsInProcedureCalls() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsCatalogsInTableDefinitions() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsCatalogsInIndexDefinitions() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsPositionedDelete() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsPositionedUpdate() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsSelectForUpdate() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsStoredProcedures() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsOpenCursorsAcrossCommit() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsOpenCursorsAcrossRollback() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsOpenStatementsAcrossCommit() { return false; }
bool TDbSQLiteDatabaseMetadata::SupportsOpenStatementsAcrossRollback() { return false; }
bool TDbSQLiteDatabaseMetadata::DataDefinitionIgnoredInTransactions() { return false; }
// With tiNone and auto-commit on, the connection keeps no transaction of its own running; another
// level or auto-commit off starts one.
TDbTransactIsolationLevel TDbSQLiteDatabaseMetadata::GetDefaultTransactionIsolation() { return tiNone; }
bool TDbSQLiteDatabaseMetadata::SupportsTransactionIsolationLevel(TDbTransactIsolationLevel) { return true; }
bool TDbSQLiteDatabaseMetadata::SupportsResultSetType(TDbResultSetKind Type) { return Type == rkForwardOnly; }
// Both conditions must hold: forward-only with read-only is the one pair accepted, and another
// kind is refused whatever the access.
bool TDbSQLiteDatabaseMetadata::SupportsResultSetConcurrency(TDbResultSetKind Type, TDbResultSetAccess Concurrency) { return Type == rkForwardOnly && Concurrency == raReadOnly; }

namespace {

std::string UpperText(std::string text) {
  // Changes ASCII letters alone, whatever the locale, so the bytes of a UTF-8 name pass through
  // untouched. That is enough for the comparisons below, which are with plain ASCII words.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A name quoted as an identifier: in double quotes, inner ones doubled.
std::string QuotedName(const std::string& name) {
  // Example: a"b becomes "a""b". Doubling the inner quote keeps it from ending the identifier
  // early.
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// GetIndexInfo puts these texts into its cache key, so lookups that differ in a flag get different
// keys.
const char* FlagText(bool value) { return value ? "-1" : "0"; }

// The database (main, temp or an attached one) a table is named in: the
// catalog, else the schema (a query's "o.w"), else none (the engine's own
// search).
std::string DatabaseOf(const std::string& catalog, const std::string& schema) {
  return catalog.empty() ? schema : catalog;
}

// A PRAGMA of the database (none: the engine's own search) with its
// argument quoted as a literal.
std::string PragmaOf(const std::string& database, const char* pragma, const std::string& argument) {
  return "PRAGMA " + (database.empty() ? std::string() : QuotedName(database) + ".") + pragma +
         "(" + QuoteSQLiteText(argument) + ")";
}

// One row of GetTypeInfo's answer. A Precision of 0 leaves the PRECISION column unwritten.
struct TSQLiteTypeRow {
  const char* Name;
  TDbSQLType Type;
  int32_t Precision;  // 0: none
};

// Rows are reported in this order. Columns of real tables get their type from
// ConvertSQLiteTypeToSQLType and not from this table, so an entry added here changes GetTypeInfo
// alone.
constexpr TSQLiteTypeRow kSQLiteTypes[] = {
    {"BOOLEAN", stBoolean, 0},   {"TINYINT", stByte, 2},        {"SMALLINT", stShort, 4},
    {"MEDIUMINT", stInteger, 9}, {"INTEGER", stInteger, 9},     {"BIGINT", stLong, 16},
    {"REAL", stFloat, 0},        {"FLOAT", stFloat, 0},         {"NUMERIC", stDouble, 0},
    {"DECIMAL", stDouble, 0},    {"NUMBER", stDouble, 0},       {"DOUBLE", stDouble, 0},
    {"CHAR", stString, 0},       {"VARCHAR", stString, 0},      {"BINARY", stBytes, 0},
    {"VARBINARY", stBytes, 0},   {"DATE", stDate, 0},           {"TIME", stTime, 0},
    {"DATETIME", stTimestamp, 0}, {"TIMESTAMP", stTimestamp, 0}, {"BLOB", stBinaryStream, 0},
    {"TEXT", stAsciiStream, 0},
};

// Indexes the engine makes for UNIQUE and PRIMARY KEY constraints.
bool IsAutomaticIndex(const std::string& name) {
  // Two naming styles are recognised: the words " autoindex " anywhere in the name, and the prefix
  // "sqlite_autoindex_". The rfind with position 0 looks at the start only, so it is a prefix
  // test.
  return name.find(" autoindex ") != std::string::npos || name.rfind("sqlite_autoindex_", 0) == 0;
}

// The catalog's search escape: "/" before "_", "%" or "/" makes it
// literal.
constexpr char kEscape = '/';

// Whether the name matches an SQL LIKE pattern ("%" any run, "_" any one
// character, kEscape before a character that character itself; ASCII
// letters in any case), as the engine's LIKE ... ESCAPE '/' compares.
bool MatchesLike(std::string_view pattern, std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // p and n are the places in pattern and name. starP remembers the last "%" seen (npos: none yet)
  // and starN where in the name the run it covers currently ends. Keeping just the last "%" is
  // enough, since an earlier one never needs to take more once a later one has been reached.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    // An escape needs a character after it, so a "/" at the very end of the pattern is compared as
    // an ordinary character.
    const bool escaped = p + 1 < pattern.size() && pattern[p] == kEscape;
    // This test comes before the literal comparison: a name that itself holds "%" would otherwise
    // match the wildcard as a plain character, and the run would be lost.
    if (!escaped && p < pattern.size() && pattern[p] == '%') {
      // The "%" first covers nothing: p moves past it while n stays.
      starP = p++;
      starN = n;
    } else if (escaped && lower(pattern[p + 1]) == lower(name[n])) {
      // The escape and its character use up two places of the pattern but one of the name. When
      // the escaped character does not match, the "!escaped" in the next branch keeps "/" itself
      // from being compared, so "/_" does not match the name "/".
      p += 2;
      ++n;
    } else if (!escaped && p < pattern.size() &&
               (pattern[p] == '_' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the last "%" takes one more character and matching resumes behind it.
      // Example: "%b" against "abb" fails at "a", lets the "%" cover it, matches the first "b" but
      // has name left over, so the "%" grows to "ab" and the last "b" completes the match.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  // The name is used up here, and any "%" left over has matched an empty run. Other pattern
  // characters left over mean no match: "ab_" does not match "ab". An empty pattern matches just
  // an empty name, which is why callers turn it into "%" first.
  return p == pattern.size();
}

// The name a pattern spells with its escapes taken out.
std::string UnescapedName(const std::string& pattern) {
  std::string name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Skips the escape and keeps what follows: "e/_1" gives "e_1" and "a//b" gives "a/b". A "/"
    // before any other character is dropped as well, so "a/b" gives "ab"; a last "/" stays.
    if (pattern[i] == kEscape && i + 1 < pattern.size()) ++i;
    name += pattern[i];
  }
  return name;
}

}  // namespace

Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::Query(const std::string& sql) {
  // Creates a statement for each query, so a lookup made while another result is being read, as
  // index_info is inside the index_list loop, does not go through the outer one's statement.
  return GetConnection()->CreateStatement()->ExecuteQuery(sql);
}

Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::Pragma(const std::string& database,
                                                    const char* pragma,
                                                    const std::string& argument) {
  // A pragma answers from the schema the connection last read, without
  // checking it: after another connection made or dropped a table or an
  // index it would list what was there before. A read of the schema table
  // checks it first, and reads it again where it changed.
  Query("SELECT count(*) FROM " + (database.empty() ? std::string() : QuotedName(database) + ".") +
        "sqlite_master")
      ->Close();
  return Query(PragmaOf(database, pragma, argument));
}

Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::GetTables(const std::string& Catalog,
                                                       const std::string& SchemaPattern,
                                                       const std::string& TableNamePattern,
                                                       const std::vector<std::string>& Types) {
  std::string typeKey;
  // An empty list adds nothing and {"TABLE", "VIEW"} adds ":TABLE:VIEW". Order and letter case are
  // kept, so the same types listed differently make a different key.
  for (const std::string& type : Types) typeKey += ":" + type;
  const std::string key =
      Format("get-tables:%s:%s:%s%s", Catalog, SchemaPattern, TableNamePattern, typeKey);
  // The function captures the arguments and locals by reference, as the other fill functions here
  // do, so it must run before this method returns and must not be stored for later.
  return CachedCatalog(key, TablesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string pattern = TableNamePattern.empty() ? "%" : TableNamePattern;
    // The caller's types are compared in upper case, so "view" asks for views; the constant passed
    // in must be upper case. An empty list wants both types.
    auto wants = [&](const char* type) {
      return Types.empty() || std::any_of(Types.begin(), Types.end(), [&](const std::string& t) {
               return UpperText(t) == type;
             });
    };
    std::string filter;
    if (wants("TABLE")) filter = "TYPE='table'";
    // The parentheses are needed because AND binds tighter than OR: without them the name pattern
    // added below would apply to the views alone, and each table would be listed whatever its
    // name.
    if (wants("VIEW")) filter = filter.empty() ? "TYPE='view'" : "(" + filter + " OR TYPE='view')";
    // A type list that names neither lists nothing.
    if (filter.empty()) return;
    // The catalog goes in twice, quoted as text for the TABLE_CAT value and as an identifier
    // before SQLITE_MASTER. Without a catalog the unqualified name is the main database's schema
    // table.
    const std::string sql =
        "SELECT " + QuoteSQLiteText(Catalog) +
        " AS TABLE_CAT, NULL AS TABLE_SCHEM, TBL_NAME AS TABLE_NAME, UPPER(TYPE) AS TABLE_TYPE, "
        "NULL AS REMARKS FROM " +
        (Catalog.empty() ? std::string() : QuotedName(Catalog) + ".") + "SQLITE_MASTER WHERE " +
        filter + " AND TBL_NAME LIKE " + QuoteSQLiteText(pattern) + " ESCAPE '/'";
    CopyToVirtualResultSet(Query(sql), result);
  });
}

Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::GetTableTypes() {
  return CachedCatalog("get-table-types", TableTypesColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
                         for (const char* type : {"TABLE", "VIEW"}) {
                           result->MoveToInsertRow();
                           result->UpdateString(1, type);
                           result->InsertRow();
                         }
                       });
}

// Lists the columns of one table, filtered by the column pattern. The second attempt runs only
// when AddTableColumns returned false, and then it has inserted no rows, so columns cannot be
// listed twice.
Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::GetColumns(const std::string& Catalog,
                                                        const std::string& SchemaPattern,
                                                        const std::string& TableNamePattern,
                                                        const std::string& ColumnNamePattern) {
  const std::string key = Format("get-columns:%s:%s:%s:%s", Catalog, SchemaPattern,
                                 TableNamePattern, ColumnNamePattern);
  return CachedCatalog(key, ColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string database = DatabaseOf(Catalog, SchemaPattern);
    // The table is a name, not a pattern: the table of that name, else the
    // one it spells with the search escapes taken out ("e_1" and "e/_1"
    // both name e_1 alone, "a/b" names a/b).
    if (!AddTableColumns(database, TableNamePattern, ColumnNamePattern, result))
      AddTableColumns(database, UnescapedName(TableNamePattern), ColumnNamePattern, result);
  });
}

bool TDbSQLiteDatabaseMetadata::AddTableColumns(const std::string& database,
                                                const std::string& table,
                                                const std::string& ColumnNamePattern,
                                                const Ref<IDbVirtualResultSet>& result) {
  // table_xinfo lists generated columns too (column 7: 2 and 3), and the
  // hidden ones of a virtual table (1); an engine before 3.26 has only
  // table_info.
  Ref<IDbResultSet> rows;
  bool extended = true;
  bool any = false;
  try {
    rows = Pragma(database, "table_xinfo", table);
  } catch (const EDbSQLException&) {
    extended = false;
    rows = Pragma(database, "table_info", table);
  }
  const std::string columnPattern = ColumnNamePattern.empty() ? "%" : ColumnNamePattern;
  while (rows->Next()) {
    any = true;  // the table is there
    const int32_t hidden = extended ? rows->GetInt(7) : 0;
    if (hidden == 1 || !MatchesLike(columnPattern, rows->GetString(2))) continue;
    // A generated column is the engine's: never written.
    const bool generated = hidden == 2 || hidden == 3;
      const std::string declared = rows->GetString(3);
    int32_t precision = 0, decimals = 0;
    // Fills precision and decimals through its reference parameters. It gets the whole
    // declaration, since the size in brackets is cut off only afterwards, for TYPE_NAME.
    const TDbSQLType type = ConvertSQLiteTypeToSQLType(declared, precision, decimals);
    std::string typeName = UpperText(declared);
    // Example: "varchar(20)" was raised to "VARCHAR(20)" and becomes "VARCHAR". A declaration
    // without brackets stays whole.
    if (const size_t open = typeName.find('('); open != std::string::npos) typeName.resize(open);
    const bool notNull = rows->GetInt(4) != 0;
    const std::string defaultText = rows->IsNull(5) ? std::string() : rows->GetString(5);
    const bool key = rows->GetInt(6) != 0;
    result->MoveToInsertRow();
    if (!database.empty()) result->UpdateStringByName("TABLE_CAT", database);
    // This is the name as looked up, not as stored: the engine finds tables in any letter case, so
    // the spelling may differ from the one in CREATE TABLE.
    result->UpdateStringByName("TABLE_NAME", table);
    result->UpdateStringByName("COLUMN_NAME", rows->GetString(2));
    result->UpdateShortByName("DATA_TYPE", static_cast<int16_t>(type));
    result->UpdateIntByName("COLUMN_SIZE", precision);
    result->UpdateIntByName("DECIMAL_DIGITS", decimals);
    result->UpdateStringByName("TYPE_NAME", typeName);
    result->UpdateIntByName("NUM_PREC_RADIX", 0);
    result->UpdateIntByName("NULLABLE", notNull ? 0 : 1);
    result->UpdateStringByName("IS_NULLABLE", notNull ? "NO" : "YES");
    // A column without a default leaves COLUMN_DEF unwritten.
    if (!Trim(defaultText).empty())
      result->UpdateStringByName("COLUMN_DEF", SQLiteDefaultExpression(defaultText));
    // The engine numbers columns from 0 and the catalog from 1, so the first column gets position
    // 1.
    result->UpdateIntByName("ORDINAL_POSITION", rows->GetInt(1) + 1);
    // The type name must read INTEGER: a key declared INT or BIGINT gives false, because the
    // engine hands out row numbers by itself only for an INTEGER primary key.
    result->UpdateBooleanByName("AUTO_INCREMENT", key && Trim(typeName) == "INTEGER");
    result->UpdateBooleanByName("CASE_SENSITIVE", false);
    result->UpdateBooleanByName("SEARCHABLE", true);
    result->UpdateBooleanByName("WRITABLE", !generated);
    result->UpdateBooleanByName("DEFINITELYWRITABLE", !generated);
    result->UpdateBooleanByName("READONLY", generated);
    result->InsertRow();
  }
  rows->Close();
  return any;
}

// Lists the key columns of one table in the order the table declares them, not in key order. For
// columns a, b with PRIMARY KEY (b, a), the row for a comes first with KEY_SEQ 2, then b with 1.
// Callers must go by KEY_SEQ, as GetImportedKeys does. Table is taken literally, with no escapes
// removed.
Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::GetPrimaryKeys(const std::string& Catalog,
                                                            const std::string& Schema,
                                                            const std::string& Table) {
  const std::string key = Format("get-primary-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, PrimaryKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string database = DatabaseOf(Catalog, Schema);
    Ref<IDbResultSet> rows = Pragma(database, "table_info", Table);
    while (rows->Next()) {
      // (pk: the column's place in the key, from 1.)
      const int32_t sequence = rows->GetInt(6);
      // Zero marks a column outside the key.
      if (sequence == 0) continue;
      result->MoveToInsertRow();
      if (!database.empty()) result->UpdateStringByName("TABLE_CAT", database);
      result->UpdateStringByName("TABLE_NAME", Table);
      result->UpdateStringByName("COLUMN_NAME", rows->GetString(2));
      result->UpdateIntByName("KEY_SEQ", sequence);
      result->InsertRow();
    }
    rows->Close();
  });
}

// Gives one row for each column of each foreign key the table declares. Where the declaration
// leaves out the parent's columns, they are looked up through GetPrimaryKeys.
Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::GetImportedKeys(const std::string& Catalog,
                                                             const std::string& Schema,
                                                             const std::string& Table) {
  const std::string key = Format("get-imported-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, ImportedKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string database = DatabaseOf(Catalog, Schema);
    // id, seq, table, from, to, on_update, on_delete: a key that names no
    // column of the parent refers to its primary key.
    Ref<IDbResultSet> rows = Pragma(database, "foreign_key_list", Table);
    // Turns the engine's action text into the JDBC rule number. Text that is none of the four
    // named actions, "NO ACTION" among it, falls through to 3.
    auto rule = [](const std::string& text) -> int16_t {
      const std::string upper = UpperText(text);
      if (upper == "CASCADE") return 0;
      if (upper == "RESTRICT") return 1;
      if (upper == "SET NULL") return 2;
      if (upper == "SET DEFAULT") return 4;
      return 3;  // NO ACTION
    };
    while (rows->Next()) {
      const std::string parent = rows->GetString(3);
      const int32_t sequence = rows->GetInt(2);
      std::string referred = rows->IsNull(5) ? std::string() : rows->GetString(5);
      if (referred.empty()) {
        Ref<IDbResultSet> keys = GetPrimaryKeys(Catalog, Schema, parent);
        while (referred.empty() && keys->Next())
          if (keys->GetIntByName("KEY_SEQ") == sequence + 1)
            referred = keys->GetStringByName("COLUMN_NAME");
      }
      result->MoveToInsertRow();
      if (!database.empty()) result->UpdateStringByName("PKTABLE_CAT", database);
      result->UpdateStringByName("PKTABLE_NAME", parent);
      result->UpdateStringByName("PKCOLUMN_NAME", referred);
      // A foreign key cannot reach into another database, so both sides carry the same catalog.
      if (!database.empty()) result->UpdateStringByName("FKTABLE_CAT", database);
      result->UpdateStringByName("FKTABLE_NAME", Table);
      result->UpdateStringByName("FKCOLUMN_NAME", rows->GetString(4));
      result->UpdateShortByName("KEY_SEQ", static_cast<int16_t>(sequence + 1));
      result->UpdateShortByName("UPDATE_RULE", rule(rows->GetString(6)));
      result->UpdateShortByName("DELETE_RULE", rule(rows->GetString(7)));
      result->UpdateShortByName("DEFERRABILITY", 7);  // not deferrable
      result->InsertRow();
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::GetTypeInfo() {
  return CachedCatalog("get-type-info", TypeInfoColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
    for (const TSQLiteTypeRow& row : kSQLiteTypes) {
      result->MoveToInsertRow();
      result->UpdateStringByName("TYPE_NAME", row.Name);
      result->UpdateShortByName("DATA_TYPE", static_cast<int16_t>(row.Type));
      if (row.Precision != 0) result->UpdateIntByName("PRECISION", row.Precision);
      // Types whose values are written in quotes get them as prefix and suffix; for numbers and
      // booleans both columns stay unwritten.
      switch (row.Type) {
        case stString:
        case stBytes:
        case stDate:
        case stTime:
        case stTimestamp:
        case stAsciiStream:
        case stBinaryStream:
          result->UpdateStringByName("LITERAL_PREFIX", "'");
          result->UpdateStringByName("LITERAL_SUFFIX", "'");
          break;
        default:
          break;
      }
      result->UpdateShortByName("NULLABLE", 1);
      result->UpdateBooleanByName("CASE_SENSITIVE", false);
      result->UpdateShortByName("SEARCHABLE", 0);
      result->UpdateBooleanByName("FIXED_PREC_SCALE", false);
      // Wrapped in std::string so that the characters are compared; two const char pointers would
      // be compared by address.
      result->UpdateBooleanByName("AUTO_INCREMENT", std::string(row.Name) == "INTEGER");
      result->UpdateIntByName("NUM_PREC_RADIX", 10);
      result->InsertRow();
    }
  });
}

// Gives one row for each column of each index, leaving out the engine's own constraint indexes
// and, when Unique is set, the indexes that are not unique. Approximate takes part in the key but
// does not change the rows.
Ref<IDbResultSet> TDbSQLiteDatabaseMetadata::GetIndexInfo(const std::string& Catalog,
                                                          const std::string& Schema,
                                                          const std::string& Table, bool Unique,
                                                          bool Approximate) {
  const std::string key = Format("get-index-info:%s:%s:%s:%s:%s", Catalog, Schema, Table,
                                 std::string(FlagText(Unique)), std::string(FlagText(Approximate)));
  return CachedCatalog(key, IndexInfoColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string database = DatabaseOf(Catalog, Schema);
    Ref<IDbResultSet> indexes = Pragma(database, "index_list", Table);
    while (indexes->Next()) {
      const std::string name = indexes->GetString(2);
      const bool unique = indexes->GetInt(3) != 0;
      if (IsAutomaticIndex(name) || (Unique && !unique)) continue;
      // Runs while index_list is still being read, and in the same database, since an index lives
      // where its table does.
      Ref<IDbResultSet> columns = Pragma(database, "index_info", name);
      while (columns->Next()) {
        result->MoveToInsertRow();
        if (!database.empty()) result->UpdateStringByName("TABLE_CAT", database);
        result->UpdateStringByName("TABLE_NAME", Table);
        // The engine reports "unique" and the catalog wants the opposite, so the flag is turned
        // round.
        result->UpdateBooleanByName("NON_UNIQUE", !unique);
        result->UpdateStringByName("INDEX_NAME", name);
        result->UpdateIntByName("ORDINAL_POSITION", columns->GetInt(1) + 1);
        result->UpdateStringByName("COLUMN_NAME", columns->GetString(3));
        result->UpdateStringByName("ASC_OR_DESC", "A");
        result->UpdateIntByName("CARDINALITY", 0);
        result->UpdateIntByName("PAGES", 0);
        result->InsertRow();
      }
      columns->Close();
    }
    indexes->Close();
  });
}
