/*
 * Describes an Oracle database to callers: fixed answers about features and limits, and result
 * sets about tables, columns, keys, indexes and privileges. Each catalog method builds a key from
 * its arguments and hands CachedCatalog a column layout and a function that fills the rows. Apart
 * from the fixed list of table types, that function builds SQL over Oracle's ALL_ views, with
 * Literal and Like turning the caller's names into SQL text, and runs it through Query. Rows are
 * then copied over whole, or converted one by one where values need translating.
 */
#include "db/drivers/oracle/oracle_database_metadata.h"

#include <algorithm>

#include "db/dbc/default_identifier_convertor.h"
#include "db/dbc/metadata_column_defs.h"
#include "db/dbc/virtual_result_set.h"
#include "db/drivers/oracle/oracle_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

// ---- Answers -----------------------------------------------------------

std::string TDbOracleDatabaseMetadata::GetDatabaseProductName() { return "Oracle"; }
std::string TDbOracleDatabaseMetadata::GetDatabaseProductVersion() { return ""; }
std::string TDbOracleDatabaseMetadata::GetDriverName() {
  return "Korvane Database Connectivity Driver for Oracle";
}
int32_t TDbOracleDatabaseMetadata::GetDriverMajorVersion() { return 1; }
int32_t TDbOracleDatabaseMetadata::GetDriverMinorVersion() { return 0; }
bool TDbOracleDatabaseMetadata::UsesLocalFilePerTable() { return false; }
// Unquoted names are folded to upper case and quoted ones keep their case: emp is stored as EMP,
// while "emp" stays emp. The answers in this group must agree with each other on that.
bool TDbOracleDatabaseMetadata::SupportsMixedCaseIdentifiers() { return false; }
bool TDbOracleDatabaseMetadata::StoresUpperCaseIdentifiers() { return true; }
bool TDbOracleDatabaseMetadata::StoresLowerCaseIdentifiers() { return false; }
bool TDbOracleDatabaseMetadata::StoresMixedCaseIdentifiers() { return false; }
bool TDbOracleDatabaseMetadata::SupportsMixedCaseQuotedIdentifiers() { return true; }
bool TDbOracleDatabaseMetadata::StoresUpperCaseQuotedIdentifiers() { return false; }
bool TDbOracleDatabaseMetadata::StoresLowerCaseQuotedIdentifiers() { return false; }
bool TDbOracleDatabaseMetadata::StoresMixedCaseQuotedIdentifiers() { return true; }
std::string TDbOracleDatabaseMetadata::GetSQLKeywords() {
  return "ACCESS,ADD,ALTER,AUDIT,CLUSTER,COLUMN,COMMENT,COMPRESS,CONNECT,DATE,DROP,EXCLUSIVE,FILE,"
         "IDENTIFIED,IMMEDIATE,INCREMENT,INDEX,INITIAL,INTERSECT,LEVEL,LOCK,LONG,MAXEXTENTS,MINUS,"
         "MODE,NOAUDIT,NOCOMPRESS,NOWAIT,NUMBER,OFFLINE,ONLINE,PCTFREE,PRIOR";
}
std::string TDbOracleDatabaseMetadata::GetNumericFunctions() {
  return "ABS,ACOS,ASIN,ATAN,ATAN2,CEILING,COS,EXP,FLOOR,LOG,LOG10,MOD,PI,POWER,ROUND,SIGN,SIN,"
         "SQRT,TAN,TRUNCATE";
}
std::string TDbOracleDatabaseMetadata::GetStringFunctions() {
  return "ASCII,CHAR,CONCAT,LCASE,LENGTH,LTRIM,REPLACE,RTRIM,SOUNDEX,SUBSTRING,UCASE";
}
std::string TDbOracleDatabaseMetadata::GetSystemFunctions() { return "USER"; }
std::string TDbOracleDatabaseMetadata::GetTimeDateFunctions() {
  return "CURDATE,CURTIME,DAYOFMONTH,HOUR,MINUTE,MONTH,NOW,SECOND,YEAR";
}
// Must stay the same character as in the ESCAPE clause that Like writes. Callers put it before a
// wildcard: MY/_TAB matches MY_TAB but not MYXTAB.
std::string TDbOracleDatabaseMetadata::GetSearchStringEscape() { return "/"; }
// Characters allowed in an unquoted name besides letters, digits and the underscore, as in EMP$X.
std::string TDbOracleDatabaseMetadata::GetExtraNameCharacters() { return "$#"; }
bool TDbOracleDatabaseMetadata::SupportsExpressionsInOrderBy() { return true; }
bool TDbOracleDatabaseMetadata::SupportsOrderByUnrelated() { return true; }
bool TDbOracleDatabaseMetadata::SupportsGroupBy() { return true; }
bool TDbOracleDatabaseMetadata::SupportsGroupByUnrelated() { return true; }
bool TDbOracleDatabaseMetadata::SupportsGroupByBeyondSelect() { return true; }
bool TDbOracleDatabaseMetadata::SupportsIntegrityEnhancementFacility() { return true; }
std::string TDbOracleDatabaseMetadata::GetSchemaTerm() { return "schema"; }
std::string TDbOracleDatabaseMetadata::GetProcedureTerm() { return "procedure"; }
// Oracle has schemas but no catalogs in this sense. The term and separator are therefore empty,
// the SupportsCatalogs answers are false, and the queries below select NULL for the catalog
// column.
std::string TDbOracleDatabaseMetadata::GetCatalogTerm() { return ""; }
std::string TDbOracleDatabaseMetadata::GetCatalogSeparator() { return ""; }
bool TDbOracleDatabaseMetadata::SupportsSchemasInDataManipulation() { return true; }
bool TDbOracleDatabaseMetadata::SupportsSchemasInProcedureCalls() { return true; }
bool TDbOracleDatabaseMetadata::SupportsSchemasInTableDefinitions() { return true; }
bool TDbOracleDatabaseMetadata::SupportsSchemasInIndexDefinitions() { return true; }
bool TDbOracleDatabaseMetadata::SupportsSchemasInPrivilegeDefinitions() { return true; }
bool TDbOracleDatabaseMetadata::SupportsCatalogsInDataManipulation() { return false; }
bool TDbOracleDatabaseMetadata::SupportsCatalogsInProcedureCalls() { return false; }
bool TDbOracleDatabaseMetadata::SupportsCatalogsInTableDefinitions() { return false; }
bool TDbOracleDatabaseMetadata::SupportsCatalogsInIndexDefinitions() { return false; }
bool TDbOracleDatabaseMetadata::SupportsCatalogsInPrivilegeDefinitions() { return false; }
bool TDbOracleDatabaseMetadata::SupportsPositionedDelete() { return false; }
bool TDbOracleDatabaseMetadata::SupportsPositionedUpdate() { return false; }
bool TDbOracleDatabaseMetadata::SupportsSelectForUpdate() { return true; }
bool TDbOracleDatabaseMetadata::SupportsStoredProcedures() { return true; }
bool TDbOracleDatabaseMetadata::SupportsSubqueriesInComparisons() { return true; }
bool TDbOracleDatabaseMetadata::SupportsSubqueriesInExists() { return true; }
bool TDbOracleDatabaseMetadata::SupportsSubqueriesInIns() { return true; }
bool TDbOracleDatabaseMetadata::SupportsSubqueriesInQuantifieds() { return true; }
bool TDbOracleDatabaseMetadata::SupportsCorrelatedSubqueries() { return true; }
bool TDbOracleDatabaseMetadata::SupportsUnion() { return true; }
bool TDbOracleDatabaseMetadata::SupportsUnionAll() { return true; }
bool TDbOracleDatabaseMetadata::SupportsOpenCursorsAcrossCommit() { return false; }
bool TDbOracleDatabaseMetadata::SupportsOpenCursorsAcrossRollback() { return false; }
bool TDbOracleDatabaseMetadata::SupportsOpenStatementsAcrossCommit() { return false; }
bool TDbOracleDatabaseMetadata::SupportsOpenStatementsAcrossRollback() { return false; }
int32_t TDbOracleDatabaseMetadata::GetMaxBinaryLiteralLength() { return 1000; }
int32_t TDbOracleDatabaseMetadata::GetMaxCharLiteralLength() { return 2000; }
int32_t TDbOracleDatabaseMetadata::GetMaxColumnNameLength() { return 30; }
int32_t TDbOracleDatabaseMetadata::GetMaxSchemaNameLength() { return 30; }
int32_t TDbOracleDatabaseMetadata::GetMaxProcedureNameLength() { return 30; }
int32_t TDbOracleDatabaseMetadata::GetMaxTableNameLength() { return 30; }
int32_t TDbOracleDatabaseMetadata::GetMaxUserNameLength() { return 30; }
int32_t TDbOracleDatabaseMetadata::GetMaxColumnsInIndex() { return 32; }
int32_t TDbOracleDatabaseMetadata::GetMaxColumnsInTable() { return 1000; }
int32_t TDbOracleDatabaseMetadata::GetMaxRowSize() { return 2000; }
int32_t TDbOracleDatabaseMetadata::GetMaxStatementLength() { return 65535; }
// By the convention of this kind of interface, 0 stands for no limit or an unknown one, not for a
// maximum of zero.
int32_t TDbOracleDatabaseMetadata::GetMaxColumnsInGroupBy() { return 0; }
int32_t TDbOracleDatabaseMetadata::GetMaxColumnsInOrderBy() { return 0; }
int32_t TDbOracleDatabaseMetadata::GetMaxColumnsInSelect() { return 0; }
int32_t TDbOracleDatabaseMetadata::GetMaxConnections() { return 0; }
int32_t TDbOracleDatabaseMetadata::GetMaxCursorNameLength() { return 0; }
int32_t TDbOracleDatabaseMetadata::GetMaxIndexLength() { return 0; }
int32_t TDbOracleDatabaseMetadata::GetMaxCatalogNameLength() { return 0; }
int32_t TDbOracleDatabaseMetadata::GetMaxStatements() { return 0; }
int32_t TDbOracleDatabaseMetadata::GetMaxTablesInSelect() { return 0; }
bool TDbOracleDatabaseMetadata::DoesMaxRowSizeIncludeBlobs() { return true; }
// The level Oracle itself uses when none is asked for. A new connection starts at tiNone, which
// leaves that choice to the server.
TDbTransactIsolationLevel TDbOracleDatabaseMetadata::GetDefaultTransactionIsolation() {
  return tiReadCommitted;
}
bool TDbOracleDatabaseMetadata::SupportsTransactions() { return true; }
bool TDbOracleDatabaseMetadata::SupportsTransactionIsolationLevel(TDbTransactIsolationLevel) {
  return true;
}
bool TDbOracleDatabaseMetadata::SupportsDataDefinitionAndDataManipulationTransactions() {
  return true;
}
bool TDbOracleDatabaseMetadata::SupportsDataManipulationTransactionsOnly() { return true; }
// Oracle commits the open transaction around a DDL statement, so an INSERT followed by CREATE
// TABLE can no longer be rolled back.
bool TDbOracleDatabaseMetadata::DataDefinitionCausesTransactionCommit() { return true; }
bool TDbOracleDatabaseMetadata::DataDefinitionIgnoredInTransactions() { return false; }
// Results are read once from front to back; scrolling kinds are refused.
bool TDbOracleDatabaseMetadata::SupportsResultSetType(TDbResultSetKind Type) {
  return Type == rkForwardOnly;
}
bool TDbOracleDatabaseMetadata::SupportsResultSetConcurrency(TDbResultSetKind Type,
                                                             TDbResultSetAccess Concurrency) {
  // Both conditions must hold, so an updatable forward-only result is refused as well.
  return Type == rkForwardOnly && Concurrency == raReadOnly;
}

// ---- Catalog queries ---------------------------------------------------

namespace {

// A text as an SQL string literal, its quotes doubled.
std::string Literal(const std::string& text) {
  // The caller's names become part of the SQL text, so a quote inside one must not end the
  // literal: A'B becomes 'A''B'.
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

// The condition "LIKE" of a name pattern (all names for an empty one): "/"
// (the catalog's search escape) before a "_", "%" or "/" makes it stand for
// itself.
std::string Like(const std::string& pattern) {
  // Oracle treats an empty string as NULL, and LIKE NULL matches no row, so an empty pattern has
  // to become "%". The text is not folded to upper case: "emp" does not find a table stored as
  // EMP. For "EMP%" the result is LIKE 'EMP%' ESCAPE '/'.
  return "LIKE " + Literal(pattern.empty() ? "%" : pattern) + " ESCAPE '/'";
}

}  // namespace

// Runs each query on a statement of its own, so two results can be open at once. The reference to
// the statement ends with this expression and only the result set is handed back. An SQL error
// passes through to the caller.
Ref<IDbResultSet> TDbOracleDatabaseMetadata::Query(const std::string& sql) {
  return GetConnection()->CreateStatement()->ExecuteQuery(sql);
}

// Lists tables, synonyms, views and sequences as one result by joining a SELECT for each wanted
// kind with UNION. Catalog has no part in the SQL and only enters the key.
Ref<IDbResultSet> TDbOracleDatabaseMetadata::GetTables(const std::string& Catalog,
                                                       const std::string& SchemaPattern,
                                                       const std::string& TableNamePattern,
                                                       const std::vector<std::string>& Types) {
  std::string typeKey;
  // Every type is put behind a colon of its own, so an empty list adds nothing to the key.
  for (const std::string& type : Types) typeKey += ":" + type;
  // For schema HR, table EMP and the types TABLE and VIEW the key is
  // "get-tables::HR:EMP:TABLE:VIEW". The types go in as given, so another order or letter case
  // makes another key for the same rows.
  const std::string key =
      Format("get-tables:%s:%s:%s%s", Catalog, SchemaPattern, TableNamePattern, typeKey);
  // The function captures the arguments by reference, so it may only run while this call is
  // active.
  return CachedCatalog(key, TablesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string schema = Like(SchemaPattern);
    const std::string table = Like(TableNamePattern);
    // An empty type list means all kinds. Otherwise the caller's types match in any letter case,
    // because they are folded before being compared with the upper-case names below.
    auto wants = [&](const char* type) {
      return Types.empty() || std::any_of(Types.begin(), Types.end(), [&](const std::string& t) {
               return UpperCase(t) == type;
             });
    };
    // One kind of object: the type reported for it, the view's columns holding owner and name, and
    // the view to read.
    struct Part {
      const char* Type;
      const char* Owner;
      const char* Name;
      const char* View;
    };
    // Sequences name their owner column differently, which is why the column is part of the table.
    // A new kind added here also belongs in the list in GetTableTypes.
    const Part parts[] = {{"TABLE", "OWNER", "TABLE_NAME", "SYS.ALL_TABLES"},
                          {"SYNONYM", "OWNER", "SYNONYM_NAME", "SYS.ALL_SYNONYMS"},
                          {"VIEW", "OWNER", "VIEW_NAME", "SYS.ALL_VIEWS"},
                          {"SEQUENCE", "SEQUENCE_OWNER", "SEQUENCE_NAME", "SYS.ALL_SEQUENCES"}};
    std::string sql;
    for (const Part& part : parts) {
      if (!wants(part.Type)) continue;
      // Written only between two parts, so a skipped first kind leaves no stray UNION at the
      // start.
      if (!sql.empty()) sql += " UNION ";
      // Every part must yield the same five columns in the same order, or UNION rejects the
      // statement. The alias is left out where the column is already called TABLE_NAME. For views
      // in schema HR with no name pattern, the condition reads OWNER LIKE 'HR' ESCAPE '/' AND
      // VIEW_NAME LIKE '%' ESCAPE '/'.
      sql += std::string("SELECT NULL AS TABLE_CAT, ") + part.Owner + " AS TABLE_SCHEM, " +
             part.Name + (std::string(part.Name) == "TABLE_NAME" ? "" : " AS TABLE_NAME") + ", '" +
             part.Type + "' AS TABLE_TYPE, NULL AS REMARKS FROM " + part.View + " WHERE " +
             part.Owner + " " + schema + " AND " + part.Name + " " + table;
    }
    // A type list that names none of the four lists nothing.
    if (sql.empty()) return;
    CopyToVirtualResultSet(Query(sql), result);
  });
}

Ref<IDbResultSet> TDbOracleDatabaseMetadata::GetSchemas() {
  return CachedCatalog(
      "get-schemas", SchemasColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        // In Oracle each user owns the schema of the same name, so the list of users is the list
        // of schemas, including those that hold no objects.
        CopyToVirtualResultSet(Query("SELECT USERNAME AS TABLE_SCHEM FROM SYS.ALL_USERS"), result);
      });
}

Ref<IDbResultSet> TDbOracleDatabaseMetadata::GetTableTypes() {
  return CachedCatalog("get-table-types", TableTypesColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
                         // No query is needed. These are the type names that GetTables reports and
                         // accepts, so the two lists must change together.
                         for (const char* type : {"TABLE", "SYNONYM", "VIEW", "SEQUENCE"}) {
                           result->MoveToInsertRow();
                           // Columns are counted from 1.
                           result->UpdateString(1, type);
                           result->InsertRow();
                         }
                       });
}

// Works in two queries: the first finds out whether the table pattern is really a plain table
// name, the second reads the columns. Each row is then translated into the result's layout.
Ref<IDbResultSet> TDbOracleDatabaseMetadata::GetColumns(const std::string& Catalog,
                                                        const std::string& SchemaPattern,
                                                        const std::string& TableNamePattern,
                                                        const std::string& ColumnNamePattern) {
  const std::string key = Format("get-columns:%s:%s:%s:%s", Catalog, SchemaPattern,
                                 TableNamePattern, ColumnNamePattern);
  return CachedCatalog(key, ColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string owner = "OWNER " + Like(SchemaPattern);
    // A pattern that is a table's very name means that table alone: a "_"
    // or "%" of the name would match other tables too.
    std::string table = "TABLE_NAME " + Like(TableNamePattern);
    // For MY_TAB, LIKE would also return the columns of MYXTAB. If a table of exactly that name
    // exists in a matching schema, the condition becomes TABLE_NAME = 'MY_TAB'. An escaped MY/_TAB
    // normally equals no stored name, so it keeps the LIKE form.
    if (!TableNamePattern.empty()) {
      const std::string exact = "TABLE_NAME = " + Literal(TableNamePattern);
      Ref<IDbResultSet> named =
          Query("SELECT 1 FROM SYS.ALL_TAB_COLUMNS WHERE " + owner + " AND " + exact);
      if (named->Next()) table = exact;
      // One row is enough to decide, so the result is closed before the main query runs.
      named->Close();
    }
    // The rows are read by position below, and the NULL entries keep those positions fixed:
    // DATA_TYPE is 6, DATA_PRECISION 9, DATA_DEFAULT 13, COLUMN_ID 17. Adding or removing an entry
    // shifts every number after it. The ordering keeps a table's columns together and in their
    // defined order.
    const std::string sql =
        "SELECT NULL, OWNER, TABLE_NAME, COLUMN_NAME, NULL, DATA_TYPE, DATA_LENGTH, NULL, "
        "DATA_PRECISION, DATA_SCALE, NULLABLE, NULL, DATA_DEFAULT, NULL, NULL, NULL, COLUMN_ID, "
        "NULLABLE FROM SYS.ALL_TAB_COLUMNS WHERE " +
        owner + " AND " + table + " AND COLUMN_NAME " + Like(ColumnNamePattern) +
        " ORDER BY OWNER, TABLE_NAME, COLUMN_ID";
    Ref<IDbResultSet> rows = Query(sql);
    Ref<IDbIdentifierConvertor> convertor = GetIdentifierConvertor();
    while (rows->Next()) {
      const std::string typeName = rows->GetString(6);
      // Only NUMBER takes its size from the precision, so the type is tested once here for use
      // below.
      const bool number = UpperCase(typeName) == "NUMBER";
      const int32_t precision = rows->GetInt(9);
      const int32_t scale = rows->GetInt(10);
      // Oracle's view answers N for a column that refuses nulls. This one flag feeds both NULLABLE
      // and IS_NULLABLE, so the two cannot disagree.
      const bool notNull = UpperCase(rows->GetString(11)) == "N";
      result->MoveToInsertRow();
      result->UpdateStringByName("TABLE_SCHEM", rows->GetString(2));
      result->UpdateStringByName("TABLE_NAME", rows->GetString(3));
      result->UpdateStringByName("COLUMN_NAME", rows->GetString(4));
      // The type name alone is not enough to choose the SQL type, so precision and scale are
      // passed along with it.
      result->UpdateShortByName(
          "DATA_TYPE", static_cast<int16_t>(OracleTypeNameToSQLType(typeName, precision, scale)));
      result->UpdateStringByName("TYPE_NAME", typeName);
      // A number's size is its precision, its decimal digits its scale.
      result->UpdateIntByName("COLUMN_SIZE",
                              number && !rows->IsNull(9) ? precision : rows->GetInt(7));
      result->UpdateIntByName("DECIMAL_DIGITS", scale);
      result->UpdateIntByName("NUM_PREC_RADIX", 10);
      result->UpdateIntByName("NULLABLE", notNull ? 0 : 1);
      result->UpdateStringByName("IS_NULLABLE", notNull ? "NO" : "YES");
      // A column without a default leaves COLUMN_DEF unset, which keeps it distinct from a default
      // that is some text.
      if (!rows->IsNull(13)) result->UpdateStringByName("COLUMN_DEF", rows->GetString(13));
      result->UpdateIntByName("ORDINAL_POSITION", rows->GetInt(17));
      // Judged from the stored name by the identifier convertor, not from the column's data.
      result->UpdateBooleanByName("CASE_SENSITIVE", convertor->IsCaseSensitive(rows->GetString(4)));
      // These four values are the same for every column; no privileges are looked up for them.
      result->UpdateBooleanByName("SEARCHABLE", true);
      result->UpdateBooleanByName("WRITABLE", true);
      result->UpdateBooleanByName("DEFINITELYWRITABLE", true);
      result->UpdateBooleanByName("READONLY", false);
      result->InsertRow();
    }
    rows->Close();
  });
}

// Schema and table are exact names here and only the column is a pattern, so a "_" in the table
// name stands for itself.
Ref<IDbResultSet> TDbOracleDatabaseMetadata::GetColumnPrivileges(
    const std::string& Catalog, const std::string& Schema, const std::string& Table,
    const std::string& ColumnNamePattern) {
  const std::string key =
      Format("get-column-privileges:%s:%s:%s:%s", Catalog, Schema, Table, ColumnNamePattern);
  return CachedCatalog(
      key, ColumnPrivilegesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        std::string sql =
            "SELECT NULL AS TABLE_CAT, TABLE_SCHEMA AS TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, "
            "GRANTOR, "
            "GRANTEE, PRIVILEGE, GRANTABLE AS IS_GRANTABLE FROM SYS.ALL_COL_PRIVS WHERE";
        // Each optional condition brings its own trailing AND, and the column condition, which is
        // always present, ends the chain. With schema HR and no table or column given, the text
        // after WHERE is TABLE_SCHEMA='HR' AND COLUMN_NAME LIKE '%' ESCAPE '/'. An empty name
        // drops its condition, because comparing with '' is never true in Oracle.
        if (!Schema.empty()) sql += " TABLE_SCHEMA=" + Literal(Schema) + " AND";
        if (!Table.empty()) sql += " TABLE_NAME=" + Literal(Table) + " AND";
        sql += " COLUMN_NAME " + Like(ColumnNamePattern);
        CopyToVirtualResultSet(Query(sql), result);
      });
}

Ref<IDbResultSet> TDbOracleDatabaseMetadata::GetTablePrivileges(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& TableNamePattern) {
  const std::string key =
      Format("get-table-privileges:%s:%s:%s", Catalog, SchemaPattern, TableNamePattern);
  return CachedCatalog(
      key, TablePrivilegesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        // Schema and table are both patterns here, unlike in GetColumnPrivileges. Like turns an
        // empty one into "%", so both conditions can stay in the text at all times.
        CopyToVirtualResultSet(
            Query("SELECT NULL AS TABLE_CAT, TABLE_SCHEMA AS TABLE_SCHEM, TABLE_NAME, GRANTOR, "
                  "GRANTEE, PRIVILEGE, GRANTABLE AS IS_GRANTABLE FROM SYS.ALL_TAB_PRIVS WHERE "
                  "TABLE_SCHEMA " +
                  Like(SchemaPattern) + " AND TABLE_NAME " + Like(TableNamePattern)),
            result);
      });
}

Ref<IDbResultSet> TDbOracleDatabaseMetadata::GetPrimaryKeys(const std::string& Catalog,
                                                            const std::string& Schema,
                                                            const std::string& Table) {
  const std::string key = Format("get-primary-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, PrimaryKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The constraint view knows which constraints are primary keys and the other view which
    // columns they cover. They are joined on owner as well as name, since two schemas may use the
    // same constraint name. A key over two columns gives two rows, with KEY_SEQ 1 and 2.
    std::string sql =
        "SELECT NULL AS TABLE_CAT, A.OWNER AS TABLE_SCHEM, A.TABLE_NAME, B.COLUMN_NAME, "
        "B.POSITION AS KEY_SEQ, A.CONSTRAINT_NAME AS PK_NAME FROM ALL_CONSTRAINTS A, "
        "ALL_CONS_COLUMNS B WHERE A.OWNER=B.OWNER AND A.CONSTRAINT_NAME=B.CONSTRAINT_NAME AND "
        "A.TABLE_NAME=B.TABLE_NAME AND A.CONSTRAINT_TYPE='P'";
    // The fixed join conditions already follow WHERE, so each optional one starts with AND. Both
    // names are compared exactly, and an empty one widens the search to all schemas or tables the
    // user can see.
    if (!Schema.empty()) sql += " AND A.OWNER=" + Literal(Schema);
    if (!Table.empty()) sql += " AND A.TABLE_NAME=" + Literal(Table);
    // Keeps the columns of one key together and in key order.
    sql += " ORDER BY A.CONSTRAINT_NAME, B.POSITION";
    CopyToVirtualResultSet(Query(sql), result);
  });
}

Ref<IDbResultSet> TDbOracleDatabaseMetadata::GetIndexInfo(const std::string& Catalog,
                                                          const std::string& Schema,
                                                          const std::string& Table, bool Unique,
                                                          bool Approximate) {
  // The two flags enter the key as "-1" or "0", so a request for unique indexes alone does not
  // share a key with one for all indexes.
  const std::string key = Format("get-index-info:%s:%s:%s:%s:%s", Catalog, Schema, Table,
                                 Unique ? "-1" : "0", Approximate ? "-1" : "0");
  return CachedCatalog(key, IndexInfoColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // Gives one row per indexed column. As in GetColumns, the rows are read by position, so the
    // NULLs and constants must keep their places: INDEX_NAME is 6, COLUMN_POSITION 8, DESCEND 10.
    std::string sql =
        "SELECT NULL, A.OWNER, A.TABLE_NAME, A.UNIQUENESS, NULL, A.INDEX_NAME, 3, "
        "B.COLUMN_POSITION, B.COLUMN_NAME, B.DESCEND, 0, 0, NULL FROM ALL_INDEXES A, "
        "ALL_IND_COLUMNS B WHERE A.OWNER=B.INDEX_OWNER AND A.INDEX_NAME=B.INDEX_NAME AND "
        "A.TABLE_OWNER=B.TABLE_OWNER AND A.TABLE_NAME=B.TABLE_NAME";
    // Filters on the owner of the table, since an index may belong to another schema than the
    // table it covers.
    if (!Schema.empty()) sql += " AND A.TABLE_OWNER=" + Literal(Schema);
    if (!Table.empty()) sql += " AND A.TABLE_NAME=" + Literal(Table);
    if (Unique) sql += " AND A.UNIQUENESS='UNIQUE'";
    // UNIQUE sorts after NONUNIQUE, so the descending order puts unique indexes first. Within an
    // index the columns follow their position.
    sql += " ORDER BY A.UNIQUENESS DESC, A.INDEX_NAME, B.COLUMN_POSITION";
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("TABLE_SCHEM", rows->GetString(2));
      result->UpdateStringByName("TABLE_NAME", rows->GetString(3));
      // The result asks the opposite question, so the text UNIQUE becomes false and NONUNIQUE
      // becomes true.
      result->UpdateBooleanByName("NON_UNIQUE", UpperCase(rows->GetString(4)) != "UNIQUE");
      result->UpdateStringByName("INDEX_NAME", rows->GetString(6));
      result->UpdateShortByName("TYPE", static_cast<int16_t>(rows->GetInt(7)));
      result->UpdateShortByName("ORDINAL_POSITION", static_cast<int16_t>(rows->GetInt(8)));
      result->UpdateStringByName("COLUMN_NAME", rows->GetString(9));
      // The view's word is shortened to one letter: ASC gives A, and DESC gives D.
      result->UpdateStringByName("ASC_OR_DESC", rows->GetString(10) == "ASC" ? "A" : "D");
      // This and PAGES come from the constant zeros in the query, not from table statistics.
      result->UpdateIntByName("CARDINALITY", rows->GetInt(11));
      result->UpdateIntByName("PAGES", rows->GetInt(12));
      result->InsertRow();
    }
    rows->Close();
  });
}
