/*
 * Answers what a caller can ask about an Interbase or Firebird database: fixed facts about the
 * engine, and catalogs read from its RDB$ system tables. A catalog method folds its arguments into
 * a cache key and hands CachedCatalog that key, the column definitions and a function that fills
 * the result. Where the server is asked, that function turns the name arguments into SQL
 * conditions, sends the text through Query, copies the rows one by one (MoveToInsertRow, the
 * updates, InsertRow) and closes the cursor. Rows are read by column number, so the order of a
 * select list and the numbers in its loop must change together. The server's version and its
 * knowledge of identity columns are kept once read, as they decide which columns a query may name.
 */
#include "db/drivers/interbase/interbase_database_metadata.h"

#include "db/core/messages.h"
#include "db/dbc/metadata_column_defs.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/interbase/interbase_connection.h"
#include "db/drivers/interbase/interbase_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

// A quoted literal of the text.
std::string Literal(const std::string& text) {
  // Doubling the quote keeps it inside the literal: O'NEIL becomes 'O''NEIL'. A backslash passes
  // unchanged, since it has a meaning only in a LIKE with an ESCAPE clause, and NameCondition has
  // prepared it by then.
  std::string result = "'";
  for (char c : text) {
    result += c;
    if (c == '\'') result += c;
  }
  return result + "'";
}

// A quoted name (a double quote in it doubled).
std::string QuotedName(const std::string& name) {
  // GetColumns needs this for a generator's name in a default: without the quotes the server would
  // read the name in capitals and refuse characters that a plain name may not hold.
  std::string result = "\"";
  for (char c : name) {
    result += c;
    if (c == '"') result += c;
  }
  return result + "\"";
}

// The privilege word of a privilege letter.
std::string PrivilegeWord(const std::string& letter) {
  // The comparison is exact, so the letter must come without padding. Any other letter gives an
  // empty word; the row is still written, with PRIVILEGE empty.
  if (letter == "S") return "SELECT";
  if (letter == "I") return "INSERT";
  if (letter == "U") return "UPDATE";
  if (letter == "D") return "DELETE";
  if (letter == "R") return "REFERENCE";
  return "";
}

// The rule number of a referential rule text; -1 for none.
int RuleNumber(const std::string& rule) {
  // The numbers are those JDBC uses for the rules of a foreign key. AddKeyRows takes -1 as the
  // sign to leave the rule's column unset, so 0 (CASCADE) must not be used for "none".
  if (rule == "RESTRICT") return 1;
  if (rule == "CASCADE") return 0;
  if (rule == "SET NULL") return 2;
  if (rule == "NO ACTION") return 3;
  if (rule == "SET DEFAULT") return 4;
  return -1;
}

}  // namespace

// Builds the SQL condition for a name pattern, or an empty text when the pattern restricts
// nothing. Callers must test for the empty text before they add WHERE or AND, else the statement
// ends in a dangling keyword.
std::string TDbInterbase6DatabaseMetadata::NameCondition(const std::string& pattern,
                                                         const std::string& column) {
  // The length is taken before the escapes are removed, so each backslash counts. A name of 31
  // characters with every one escaped has 62 and still passes; one more character raises the
  // error.
  if (pattern.size() > 62) throw EDbSQLException(SPatternIsTooLong);
  // Only these two forms are dropped as "everything". A pattern such as "%%" goes on and becomes a
  // LIKE.
  if (pattern.empty() || pattern == "%") return "";
  // "\" before "_", "%" or itself makes it literal; the escape is no part
  // of the name. A backslash before any other character is one of the
  // name's own (written escaped in the LIKE pattern).
  bool wildcards = false;
  // Two texts grow side by side because the choice between "=" and LIKE is known only after the
  // last character: plain is the name without its escapes, like is the pattern with them. For
  // MY\_TAB, plain is MY_TAB and like is MY\_TAB.
  std::string plain, like;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // The length test comes first so that a backslash at the very end is not paired with a
    // character past the text; it falls to the other branch and counts as part of the name.
    if (c == '\\' && i + 1 < pattern.size() &&
        (pattern[i + 1] == '_' || pattern[i + 1] == '%' || pattern[i + 1] == '\\')) {
      // The index moves on to the escaped character here, and the next line reads that same
      // character. Swapping the two lines would put the backslash itself into the LIKE pattern. An
      // escaped wildcard does not set the wildcards flag.
      plain += pattern[++i];
      like += std::string(1, '\\') + pattern[i];
    } else {
      if (c == '_' || c == '%') wildcards = true;
      plain += c;
      // A backslash of the name is doubled for LIKE, where a single one would act as the escape.
      // So A\B gives plain A\B, while like holds A\\B.
      like += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
  }
  // Without a live wildcard the name is compared for equality, so MY\_TAB ends as column =
  // 'MY_TAB' and does not find MYXTAB.
  if (!wildcards) return column + " = " + Literal(plain);
  // The added "%" leaves the tail free, which also covers the blanks that pad a CHAR name: EMP_
  // becomes like 'EMP_%' and finds EMP1 as well as EMP12. ESCAPE is written only when the pattern
  // holds a backslash, so A\_B% carries it and A% does not.
  return column + " || '' like " + Literal(like + "%") +
         (like.find('\\') != std::string::npos ? " ESCAPE '\\'" : "");
}

std::string TDbInterbase6DatabaseMetadata::ExactNameCondition(const std::string& name,
                                                              const std::string& column) {
  // Here "_" and "%" are ordinary characters of the name, with no escapes to remove. An empty name
  // gives no condition, so the key and column privilege catalogs then cover every table.
  return name.empty() ? std::string() : column + " = " + Literal(name);
}

bool TDbInterbase6DatabaseMetadata::IsRelationName(const std::string& name) {
  // An empty name has to be turned away here: ExactNameCondition would return nothing for it and
  // the statement would end in a bare WHERE.
  if (name.empty()) return false;
  Ref<IDbResultSet> rows = Query("SELECT 1 FROM RDB$RELATIONS WHERE " +
                                 ExactNameCondition(name, "RDB$RELATION_NAME"));
  const bool found = rows->Next();
  // One row is enough for the answer, so the cursor is closed before the rest is read. In
  // auto-commit mode the connection ends its transaction when the last cursor closes, so one left
  // open would hold the transaction.
  rows->Close();
  return found;
}

// Each query gets a statement of its own, so one catalog can ask a second question
// (IsRelationName, ServerVersion, KnowsIdentityColumns) without disturbing another cursor. The
// result is forward-only: the caller reads it once from top to bottom and closes it.
Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::Query(const std::string& sql) {
  Ref<IDbStatement> statement = GetConnection()->CreateStatement();
  statement->SetResultSetType(rkForwardOnly);
  return statement->ExecuteQuery(sql);
}

std::string TDbInterbase6DatabaseMetadata::ServerVersion() {
  // Asked once and then kept. An empty answer is not remembered as one, so the next call would ask
  // again.
  if (serverVersion_.empty()) {
    Ref<IDbInterbase6Connection> connection = RefCast<IDbInterbase6Connection>(GetConnection());
    // The database handle is 0 while the connection is closed, so it must be opened before the
    // handle is taken. This means that asking for a catalog which depends on the version can open
    // a closed connection.
    if (connection->IsClosed()) connection->Open();
    serverVersion_ = QueryDatabaseVersion(connection->GetPlainDriver().Get(),
                                          connection->GetDatabaseHandle());
  }
  return serverVersion_;
}

bool TDbInterbase6DatabaseMetadata::KnowsIdentityColumns() {
  // The field has three states: negative for not asked yet, 0 for no, 1 for yes. If the query
  // raises an error the field stays negative and the next call asks again.
  if (knowsIdentityColumns_ < 0) {
    // The system tables describe themselves, so the server is asked whether its own
    // RDB$RELATION_FIELDS has the column RDB$GENERATOR_NAME. This avoids judging by version
    // numbers; naming the column on a server that lacks it would make the whole statement of
    // GetColumns fail.
    Ref<IDbResultSet> rows = Query(
        "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'RDB$RELATION_FIELDS' AND "
        "RDB$FIELD_NAME = 'RDB$GENERATOR_NAME'");
    knowsIdentityColumns_ = rows->Next() ? 1 : 0;
    rows->Close();
  }
  return knowsIdentityColumns_ == 1;
}

std::string TDbInterbase6DatabaseMetadata::GetDatabaseProductName() { return "Interbase/Firebird"; }
// A fixed text, not the version of the attached server. Code that has to branch on the real server
// uses ServerVersion, as GetColumns and GetProcedureColumns do.
std::string TDbInterbase6DatabaseMetadata::GetDatabaseProductVersion() { return "6.0+"; }
std::string TDbInterbase6DatabaseMetadata::GetDriverName() {
  return "Database Connectivity Driver for Interbase and Firebird";
}
int32_t TDbInterbase6DatabaseMetadata::GetDriverMajorVersion() { return 1; }
int32_t TDbInterbase6DatabaseMetadata::GetDriverMinorVersion() { return 0; }
bool TDbInterbase6DatabaseMetadata::UsesLocalFilePerTable() { return false; }
bool TDbInterbase6DatabaseMetadata::SupportsMixedCaseIdentifiers() { return true; }
// A name written without quotes is stored in capitals, a quoted one as it was written. The
// CASE_SENSITIVE value of GetColumns rests on this: a stored name that differs from its capitals
// can only be reached with quotes.
bool TDbInterbase6DatabaseMetadata::StoresUpperCaseIdentifiers() { return true; }
bool TDbInterbase6DatabaseMetadata::StoresLowerCaseIdentifiers() { return false; }
bool TDbInterbase6DatabaseMetadata::StoresMixedCaseIdentifiers() { return false; }
bool TDbInterbase6DatabaseMetadata::SupportsMixedCaseQuotedIdentifiers() { return true; }
bool TDbInterbase6DatabaseMetadata::StoresUpperCaseQuotedIdentifiers() { return false; }
bool TDbInterbase6DatabaseMetadata::StoresLowerCaseQuotedIdentifiers() { return false; }
bool TDbInterbase6DatabaseMetadata::StoresMixedCaseQuotedIdentifiers() { return true; }
// The compiler joins the pieces into one text, so each piece but the last must end with its comma;
// a piece added without one would fuse two keywords.
std::string TDbInterbase6DatabaseMetadata::GetSQLKeywords() {
  return "ACTIVE,AFTER,ASCENDING,BASE_NAME,BEFORE,BLOB,CACHE,CHECK_POINT_LENGTH,COMPUTED,"
         "CONDITIONAL,CONTAINING,CSTRING,DATABASE,RDB$DB_KEY,DEBUG,DESCENDING,DO,ENTRY_POINT,"
         "EXIT,FILE,FILTER,FUNCTION,GDSCODE,GENERATOR,GEN_ID,GROUP_COMMIT_WAIT_TIME,IF,"
         "INACTIVE,INPUT_TYPE,INDEX,LOGFILE,LOG_BUFFER_SIZE,MANUAL,MAXIMUM_SEGMENT,MERGE, "
         "MESSAGE,MODULE_NAME,NCHAR,NUM_LOG_BUFFERS,OUTPUT_TYPE,OVERFLOW,PAGE,PAGES,PAGE_SIZE,"
         "PARAMETER,PASSWORD,PLAN,POST_EVENT,PROTECTED,RAW_PARTITIONS,RESERV,RESERVING,RETAIN,"
         "RETURNING_VALUES,RETURNS,SEGMENT,SHADOW,SHARED,SINGULAR,SNAPSHOT,SORT,STABILITY,"
         "STARTS,STARTING,STATISTICS,SUB_TYPE,SUSPEND,TRIGGER,VARIABLE,RECORD_VERSION,WAIT,"
         "WHILE,WORK";
}
// An empty text means that no functions are listed. It is not an answer from the server, and the
// same holds for the three lists that follow.
std::string TDbInterbase6DatabaseMetadata::GetNumericFunctions() { return ""; }
std::string TDbInterbase6DatabaseMetadata::GetStringFunctions() { return ""; }
std::string TDbInterbase6DatabaseMetadata::GetSystemFunctions() { return ""; }
std::string TDbInterbase6DatabaseMetadata::GetTimeDateFunctions() { return ""; }
// NameCondition takes out exactly this escape, so the two must agree. A caller that wants the
// table MY_TAB and not MYXTAB passes MY\_TAB.
std::string TDbInterbase6DatabaseMetadata::GetSearchStringEscape() { return "\\"; }
// Beside letters, digits and the underscore a plain name may hold "$", as the system tables' own
// names (RDB$RELATIONS) do.
std::string TDbInterbase6DatabaseMetadata::GetExtraNameCharacters() { return "$"; }
bool TDbInterbase6DatabaseMetadata::SupportsExpressionsInOrderBy() { return false; }
bool TDbInterbase6DatabaseMetadata::SupportsOrderByUnrelated() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsGroupBy() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsGroupByUnrelated() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsGroupByBeyondSelect() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsIntegrityEnhancementFacility() { return false; }
std::string TDbInterbase6DatabaseMetadata::GetSchemaTerm() { return ""; }
std::string TDbInterbase6DatabaseMetadata::GetProcedureTerm() { return "PROCEDURE"; }
std::string TDbInterbase6DatabaseMetadata::GetCatalogTerm() { return ""; }
std::string TDbInterbase6DatabaseMetadata::GetCatalogSeparator() { return ""; }
bool TDbInterbase6DatabaseMetadata::SupportsPositionedDelete() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsPositionedUpdate() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsSelectForUpdate() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsStoredProcedures() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsSubqueriesInComparisons() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsSubqueriesInExists() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsSubqueriesInIns() { return false; }
bool TDbInterbase6DatabaseMetadata::SupportsSubqueriesInQuantifieds() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsCorrelatedSubqueries() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsUnion() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsUnionAll() { return true; }
// A cursor belongs to its transaction and goes with it, while a prepared statement belongs to the
// attachment and can run again in the next transaction. That is why the cursor answers are false
// and the statement answers true.
bool TDbInterbase6DatabaseMetadata::SupportsOpenCursorsAcrossCommit() { return false; }
bool TDbInterbase6DatabaseMetadata::SupportsOpenCursorsAcrossRollback() { return false; }
bool TDbInterbase6DatabaseMetadata::SupportsOpenStatementsAcrossCommit() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsOpenStatementsAcrossRollback() { return true; }
// This and the limits that follow are constants; none is asked of the server, so they do not
// change with the version attached.
int32_t TDbInterbase6DatabaseMetadata::GetMaxBinaryLiteralLength() { return 0; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxCharLiteralLength() { return 1024; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxColumnNameLength() { return 31; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxColumnsInGroupBy() { return 16; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxColumnsInIndex() { return 16; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxColumnsInOrderBy() { return 16; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxColumnsInSelect() { return 32767; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxColumnsInTable() { return 32767; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxConnections() { return 0; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxCursorNameLength() { return 31; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxIndexLength() { return 198; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxSchemaNameLength() { return 0; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxProcedureNameLength() { return 0; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxCatalogNameLength() { return 27; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxRowSize() { return 32664; }
bool TDbInterbase6DatabaseMetadata::DoesMaxRowSizeIncludeBlobs() { return false; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxStatementLength() { return 640; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxStatements() { return 0; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxTableNameLength() { return 31; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxTablesInSelect() { return 16; }
int32_t TDbInterbase6DatabaseMetadata::GetMaxUserNameLength() { return 31; }
TDbTransactIsolationLevel TDbInterbase6DatabaseMetadata::GetDefaultTransactionIsolation() {
  return tiSerializable;
}
bool TDbInterbase6DatabaseMetadata::SupportsTransactions() { return true; }
bool TDbInterbase6DatabaseMetadata::SupportsTransactionIsolationLevel(
    TDbTransactIsolationLevel level) {
  // These are the three levels the connection can start a transaction with. For any other the
  // answer is false, and for read uncommitted that agrees with the connection, which refuses it.
  return level == tiReadCommitted || level == tiRepeatableRead || level == tiSerializable;
}
bool TDbInterbase6DatabaseMetadata::SupportsDataDefinitionAndDataManipulationTransactions() {
  return true;
}
bool TDbInterbase6DatabaseMetadata::SupportsDataManipulationTransactionsOnly() { return false; }
bool TDbInterbase6DatabaseMetadata::DataDefinitionCausesTransactionCommit() { return true; }
bool TDbInterbase6DatabaseMetadata::DataDefinitionIgnoredInTransactions() { return false; }
bool TDbInterbase6DatabaseMetadata::SupportsResultSetType(TDbResultSetKind type) {
  return type == rkScrollInsensitive;
}
bool TDbInterbase6DatabaseMetadata::SupportsResultSetConcurrency(TDbResultSetKind type,
                                                                 TDbResultSetAccess concurrency) {
  return type == rkScrollInsensitive && concurrency == raReadOnly;
}

// ---------------------------------------------------------------------------
// Catalogs

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetProcedures(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& ProcedureNamePattern) {
  // Catalog and schema enter the key but not the query, since the engine has neither. Two calls
  // that differ only in them therefore have separate keys and the same rows.
  const std::string key =
      Format("get-procedures:%s:%s:%s", Catalog, SchemaPattern, ProcedureNamePattern);
  // The function captures the arguments by reference, so it has to run before this method returns
  // and must not be stored for later. The same holds for the other catalogs that read their
  // arguments in it.
  return CachedCatalog(key, ProceduresColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string condition = NameCondition(ProcedureNamePattern, "RDB$PROCEDURE_NAME");
    std::string sql =
        "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_OUTPUTS, RDB$DESCRIPTION FROM RDB$PROCEDURES";
    if (!condition.empty()) sql += " WHERE " + condition;
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("PROCEDURE_NAME", rows->GetString(1));
      result->UpdateStringByName("REMARKS", rows->GetString(3));
      // Column 2 counts the procedure's outputs. Only its being null is tested: null gives 1
      // (returns no result), a count gives 2 (returns a result), the numbers JDBC uses.
      result->UpdateShortByName("PROCEDURE_TYPE", rows->IsNull(2) ? 1 : 2);
      result->InsertRow();
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetProcedureColumns(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& ProcedureNamePattern, const std::string& ColumnNamePattern) {
  const std::string key = Format("get-procedure-columns:%s:%s:%s:%s", Catalog, SchemaPattern,
                                 ProcedureNamePattern, ColumnNamePattern);
  return CachedCatalog(key, ProcedureColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The two patterns apply to different tables of the join, the procedure (P) and its parameters
    // (PP), so each column needs its alias.
    std::string conditions = NameCondition(ProcedureNamePattern, "P.RDB$PROCEDURE_NAME");
    const std::string column = NameCondition(ColumnNamePattern, "PP.RDB$PARAMETER_NAME");
    // " AND " is added only when a first condition exists. With just a column pattern the text
    // starts directly with PP.RDB$PARAMETER_NAME and can follow WHERE as it is.
    if (!column.empty()) conditions += (conditions.empty() ? "" : " AND ") + column;
    const bool interbase5 = ServerVersion().find("Interbase 5") != std::string::npos;
    // The two forms return the same 11 columns in the same order, so one loop serves both. The
    // Interbase 5 form does not ask for RDB$FIELD_PRECISION from the table but selects the scale
    // under that name, which keeps column 10 filled. A column added to one form must go to the
    // same place in the other.
    std::string sql =
        interbase5
            ? " SELECT P.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_NAME, PP.RDB$PARAMETER_TYPE, "
              "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, "
              "F.RDB$NULL_FLAG, PP.RDB$DESCRIPTION, F.RDB$FIELD_SCALE as RDB$FIELD_PRECISION, "
              "F.RDB$NULL_FLAG FROM RDB$PROCEDURES P JOIN RDB$PROCEDURE_PARAMETERS PP ON "
              "P.RDB$PROCEDURE_NAME=PP.RDB$PROCEDURE_NAME JOIN RDB$FIELDS F ON "
              "PP.RDB$FIELD_SOURCE=F.RDB$FIELD_NAME "
            : " SELECT P.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_NAME, PP.RDB$PARAMETER_TYPE, "
              "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, "
              "F.RDB$NULL_FLAG, PP.RDB$DESCRIPTION, F.RDB$FIELD_PRECISION, F.RDB$NULL_FLAG  "
              "FROM RDB$PROCEDURES P JOIN RDB$PROCEDURE_PARAMETERS PP ON P.RDB$PROCEDURE_NAME "
              "= PP.RDB$PROCEDURE_NAME  JOIN RDB$FIELDS F ON PP.RDB$FIELD_SOURCE = "
              "F.RDB$FIELD_NAME ";
    if (!conditions.empty()) sql += " WHERE " + conditions;
    // Descending parameter type puts the outputs (1) before the inputs (0) of each procedure;
    // within each group the declared order holds.
    sql += " ORDER BY  P.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_TYPE desc, PP.RDB$PARAMETER_NUMBER";
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("PROCEDURE_NAME", rows->GetString(1));
      result->UpdateStringByName("COLUMN_NAME", rows->GetString(2));
      const int direction = rows->GetInt(3);
      // The engine's 0 for an input becomes 1 and its 1 for an output becomes 4, the numbers JDBC
      // uses; anything else becomes 0, unknown.
      result->UpdateShortByName("COLUMN_TYPE", direction == 0 ? 1 : direction == 1 ? 4 : 0);
      result->UpdateShortByName(
          "DATA_TYPE",
          static_cast<int16_t>(FieldTypeToSqlType(rows->GetInt(4), rows->GetInt(5))));
      // This is the type's number written as text, because the query does not join RDB$TYPES.
      // GetColumns does join it and gives the type's name.
      result->UpdateStringByName("TYPE_NAME", rows->GetString(4));
      result->UpdateIntByName("PRECISION", rows->GetInt(10));
      result->UpdateIntByName("LENGTH", rows->GetInt(7));
      // The scale keeps the engine's sign, so a NUMERIC(9,2) parameter shows -2. GetColumns turns
      // the sign round for its DECIMAL_DIGITS.
      result->UpdateShortByName("SCALE", rows->GetShort(6));
      result->UpdateShortByName("RADIX", 10);
      // The flag is set for NOT NULL, so a value other than 0 means 0, not nullable. It is the
      // flag of the parameter's domain in RDB$FIELDS, not of the parameter row.
      result->UpdateShortByName("NULLABLE", rows->GetInt(8) != 0 ? 0 : 1);
      result->UpdateStringByName("REMARKS", rows->GetString(9));
      result->InsertRow();
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetTables(const std::string& Catalog,
                                                           const std::string& SchemaPattern,
                                                           const std::string& TableNamePattern,
                                                           const std::vector<std::string>& Types) {
  std::string typeKey;
  // Every type brings its own colon, which is why the format below has none before the last part:
  // TABLE and VIEW give ":TABLE:VIEW", no types give nothing. The order counts, so the same types
  // in another order make another key.
  for (const std::string& type : Types) typeKey += ":" + type;
  const std::string key =
      Format("get-tables:%s:%s:%s%s", Catalog, SchemaPattern, TableNamePattern, typeKey);
  return CachedCatalog(key, TablesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string condition = NameCondition(TableNamePattern, "a.RDB$RELATION_NAME");
    // One row per relation (a view's columns do not repeat it).
    std::string sql =
        "SELECT a.RDB$RELATION_NAME, a.RDB$SYSTEM_FLAG, a.RDB$VIEW_BLR FROM RDB$RELATIONS a";
    if (!condition.empty()) sql += " WHERE " + condition;
    sql += " ORDER BY a.RDB$RELATION_NAME";
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      // The system flag is tested first, so a view that belongs to the system is reported as
      // SYSTEM TABLE. For the rest a stored view definition (column 3) tells a view from a table.
      const std::string type = rows->GetInt(2) != 0 ? "SYSTEM TABLE"
                               : rows->IsNull(3)    ? "TABLE"
                                                    : "VIEW";
      // An empty list asks for all types, so each relation gets one row. Otherwise the row is
      // written once for each entry that equals its type: with VIEW alone a table gets none, and a
      // type listed twice gives the row twice. A type name that matches no relation adds nothing
      // and raises no error.
      int copies = Types.empty() ? 1 : 0;
      for (const std::string& wanted : Types)
        if (wanted == type) ++copies;
      for (int i = 0; i < copies; ++i) {
        result->MoveToInsertRow();
        result->UpdateStringByName("TABLE_NAME", rows->GetString(1));
        result->UpdateStringByName("TABLE_TYPE", type);
        result->InsertRow();
      }
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetTableTypes() {
  return CachedCatalog("get-table-types", TableTypesColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
                         // The words must stay equal to those GetTables assigns, as callers pass
                         // them back as its Types. They are fixed, so the server is not asked.
                         for (const char* type : {"TABLE", "VIEW", "SYSTEM TABLE"}) {
                           result->MoveToInsertRow();
                           result->UpdateStringByName("TABLE_TYPE", type);
                           result->InsertRow();
                         }
                       });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetColumns(const std::string& Catalog,
                                                            const std::string& SchemaPattern,
                                                            const std::string& TableNamePattern,
                                                            const std::string& ColumnNamePattern) {
  const std::string key = Format("get-columns:%s:%s:%s:%s", Catalog, SchemaPattern,
                                 TableNamePattern, ColumnNamePattern);
  return CachedCatalog(key, ColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // A pattern that is a table's very name means that table alone: a "_"
    // or "%" of the name would match other tables too.
    std::string conditions = IsRelationName(TableNamePattern)
                                 ? ExactNameCondition(TableNamePattern, "a.RDB$RELATION_NAME")
                                 : NameCondition(TableNamePattern, "a.RDB$RELATION_NAME");
    // The column pattern gets no check against existing names, unlike the table pattern above. A
    // "_" in it stays a wildcard unless it is escaped, even when a column has exactly that name.
    const std::string column = NameCondition(ColumnNamePattern, "a.RDB$FIELD_NAME");
    if (!column.empty()) conditions += (conditions.empty() ? "" : " AND ") + column;
    const bool interbase5 = ServerVersion().find("Interbase 5") != std::string::npos;
    // Both forms return the same 14 columns in the same order, with the scale in the place of the
    // precision for Interbase 5. The LEFT JOIN to RDB$TYPES keeps a column whose type has no name
    // there; an inner join would drop it from the table.
    std::string sql =
        interbase5
            ? "SELECT a.RDB$RELATION_NAME, a.RDB$FIELD_NAME, a.RDB$FIELD_POSITION, "
              "a.RDB$NULL_FLAG, b. RDB$FIELD_LENGTH, b.RDB$FIELD_SCALE, c.RDB$TYPE_NAME, "
              "b.RDB$FIELD_TYPE, b.RDB$FIELD_SUB_TYPE, b.RDB$DESCRIPTION, "
              "b.RDB$CHARACTER_LENGTH, b.RDB$FIELD_SCALE as RDB$FIELD_PRECISION, "
              "a.RDB$DEFAULT_SOURCE, b.RDB$DEFAULT_SOURCE as RDB$DEFAULT_SOURCE_DOMAIN FROM "
              "RDB$RELATION_FIELDS a JOIN RDB$FIELDS b ON (b.RDB$FIELD_NAME = "
              "a.RDB$FIELD_SOURCE) LEFT JOIN RDB$TYPES c ON b.RDB$FIELD_TYPE = c.RDB$TYPE and "
              "c.RDB$FIELD_NAME = 'RDB$FIELD_TYPE'"
            : " SELECT a.RDB$RELATION_NAME, a.RDB$FIELD_NAME, a.RDB$FIELD_POSITION, "
              "a.RDB$NULL_FLAG, b. RDB$FIELD_LENGTH, b.RDB$FIELD_SCALE, c.RDB$TYPE_NAME, "
              "b.RDB$FIELD_TYPE, b.RDB$FIELD_SUB_TYPE, b.RDB$DESCRIPTION, "
              "b.RDB$CHARACTER_LENGTH, b.RDB$FIELD_PRECISION, a.RDB$DEFAULT_SOURCE, "
              "b.RDB$DEFAULT_SOURCE as RDB$DEFAULT_SOURCE_DOMAIN FROM RDB$RELATION_FIELDS a "
              "JOIN RDB$FIELDS b ON (b.RDB$FIELD_NAME = a.RDB$FIELD_SOURCE) LEFT JOIN "
              "RDB$TYPES c ON (b.RDB$FIELD_TYPE = c.RDB$TYPE and c.RDB$FIELD_NAME = "
              "'RDB$FIELD_TYPE')";
    // A computed column (column 15) is never written. An identity column's
    // values come from its generator (column 16): the next one is its
    // default.
    const std::string from = " FROM RDB$RELATION_FIELDS a";
    // The column is put in just before FROM, at the end of the select list, so the numbers 1 to 14
    // stay as they are. Both forms must contain the searched text exactly: if it were not found,
    // the insert would throw an out-of-range error.
    sql.insert(sql.find(from), ", b.RDB$COMPUTED_SOURCE");
    // Interbase 5 is ruled out first and so is not asked. The question is a query of its own and
    // is finished before the main one is sent.
    const bool identities = !interbase5 && KnowsIdentityColumns();
    // The search runs again because the text has grown. As this insert comes second, the
    // generator's name lands behind the computed source and becomes column 16; swapping the two
    // would swap the numbers read below.
    if (identities) sql.insert(sql.find(from), ", a.RDB$GENERATOR_NAME");
    if (!conditions.empty()) sql += " WHERE " + conditions;
    sql += " ORDER BY a.RDB$RELATION_NAME, a.RDB$FIELD_POSITION";
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      std::string defaultText = rows->GetString(13);
      // The column's own default wins; the default of its domain is used only when the column has
      // none or a blank one.
      if (Trim(defaultText).empty()) defaultText = rows->GetString(14);
      defaultText = Trim(defaultText);
      // The server stores the clause as it was written, with its keyword. "default 0" becomes "0",
      // and "DEFAULT 'N'" becomes "'N'"; the word is compared in capitals because its case is the
      // writer's.
      if (UpperCase(defaultText.substr(0, 7)) == "DEFAULT") defaultText = Trim(defaultText.substr(7));
      const bool computed = !rows->IsNull(15);
      // Column 16 exists only when it was added to the query, so the flag has to be tested before
      // the column is read.
      const bool identity = identities && !rows->IsNull(16);
      // The generator replaces whatever default was found before. The name is trimmed first, since
      // padding blanks inside the quotes would become part of it: a generator SEQ1 gives NEXT
      // VALUE FOR "SEQ1".
      if (identity) defaultText = "NEXT VALUE FOR " + QuotedName(Trim(rows->GetString(16)));
      const std::string name = rows->GetString(2);
      const int scale = rows->GetInt(6);
      result->MoveToInsertRow();
      result->UpdateStringByName("TABLE_NAME", rows->GetString(1));
      result->UpdateStringByName("COLUMN_NAME", name);
      result->UpdateShortByName(
          "DATA_TYPE",
          static_cast<int16_t>(FieldTypeToSqlType(rows->GetInt(8), rows->GetInt(9))));
      result->UpdateStringByName("TYPE_NAME", rows->GetString(7));
      // A text's size in characters (its bytes grow with the character set).
      result->UpdateIntByName("COLUMN_SIZE",
                              !rows->IsNull(11) && rows->GetInt(11) > 0 ? rows->GetInt(11)
                                                                        : rows->GetInt(5));
      // The engine stores the decimals as a negative power of ten: NUMERIC(9,2) has the scale -2
      // and gives 2 digits. Zero and positive scales give 0.
      result->UpdateIntByName("DECIMAL_DIGITS", scale < 0 ? -scale : 0);
      result->UpdateIntByName("NUM_PREC_RADIX", 10);
      result->UpdateIntByName("NULLABLE", rows->GetInt(4) != 0 ? 0 : 1);
      result->UpdateStringByName("REMARKS", rows->GetString(10));
      // Without a default the column stays unset rather than holding an empty text. A default of
      // an empty string is still written, as its text is the two quotes.
      if (!defaultText.empty()) result->UpdateStringByName("COLUMN_DEF", defaultText);
      // Octets of a text column: its length in bytes.
      if (!rows->IsNull(11)) result->UpdateIntByName("CHAR_OCTET_LENGTH", rows->GetInt(5));
      // The engine counts positions from 0, the catalog from 1.
      result->UpdateIntByName("ORDINAL_POSITION", rows->GetInt(3) + 1);
      result->UpdateStringByName("IS_NULLABLE", rows->IsNull(4) ? "YES" : "NO");
      result->UpdateBooleanByName("AUTO_INCREMENT", identity);
      // EMPNO equals its capitals and gives false; EmpNo does not and gives true, since such a
      // name was made with quotes and needs them again.
      result->UpdateBooleanByName("CASE_SENSITIVE", name != UpperCase(name));
      result->UpdateBooleanByName("SEARCHABLE", true);
      // The three values that follow all come from the computed flag, so they cannot contradict
      // each other: a computed column is read-only and in neither sense writable.
      result->UpdateBooleanByName("WRITABLE", !computed);
      result->UpdateBooleanByName("DEFINITELYWRITABLE", !computed);
      result->UpdateBooleanByName("READONLY", computed);
      result->InsertRow();
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetColumnPrivileges(
    const std::string& Catalog, const std::string& Schema, const std::string& Table,
    const std::string& ColumnNamePattern) {
  const std::string key =
      Format("get-column-privileges:%s:%s:%s:%s", Catalog, Schema, Table, ColumnNamePattern);
  return CachedCatalog(key, ColumnPrivilegesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // Grants on single columns, and grants on the whole relation for each
    // of its columns.
    std::string conditions = ExactNameCondition(Table, "a.RDB$RELATION_NAME");
    // The pattern is tested against the relation's columns (f), not against the grant's own column
    // name, which is null for a grant on the whole relation and would lose those rows.
    const std::string column = NameCondition(ColumnNamePattern, "f.RDB$FIELD_NAME");
    if (!column.empty()) conditions += (conditions.empty() ? "" : " AND ") + column;
    // The join spreads a grant over columns. SELECT granted on a table with three columns gives
    // three rows, while UPDATE granted on one column gives one. Object types 0 and 1 are tables
    // and views, which keeps grants on procedures and roles out.
    std::string sql =
        "SELECT a.RDB$USER, a.RDB$GRANTOR, a.RDB$PRIVILEGE, a.RDB$GRANT_OPTION, "
        "a.RDB$RELATION_NAME, f.RDB$FIELD_NAME FROM RDB$USER_PRIVILEGES a JOIN "
        "RDB$RELATION_FIELDS f ON f.RDB$RELATION_NAME = a.RDB$RELATION_NAME AND "
        "(a.RDB$FIELD_NAME IS NULL OR a.RDB$FIELD_NAME = f.RDB$FIELD_NAME) WHERE "
        "a.RDB$OBJECT_TYPE IN (0, 1)";
    // The fixed text already has a WHERE, so further conditions start with AND.
    if (!conditions.empty()) sql += " AND " + conditions;
    sql += " ORDER BY f.RDB$FIELD_NAME, a.RDB$PRIVILEGE";
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("TABLE_NAME", rows->GetString(5));
      result->UpdateStringByName("COLUMN_NAME", rows->GetString(6));
      result->UpdateStringByName("GRANTOR", rows->GetString(2));
      result->UpdateStringByName("GRANTEE", rows->GetString(1));
      result->UpdateStringByName("PRIVILEGE", PrivilegeWord(rows->GetString(3)));
      result->UpdateStringByName("IS_GRANTABLE",
                                 rows->GetString(2) == rows->GetString(1) ? "YES" : "NO");
      result->InsertRow();
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetTablePrivileges(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& TableNamePattern) {
  const std::string key =
      Format("get-table-privileges:%s:%s:%s", Catalog, SchemaPattern, TableNamePattern);
  return CachedCatalog(key, TablePrivilegesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The table is a pattern here, while GetColumnPrivileges takes an exact name. An unescaped "_"
    // therefore matches any character.
    const std::string condition = NameCondition(TableNamePattern, "a.RDB$RELATION_NAME");
    // Grants whose column name is set are left out: they cover single columns and appear in
    // GetColumnPrivileges. What remains are the grants on a whole table or view.
    std::string sql =
        "SELECT a.RDB$USER, a.RDB$GRANTOR, a.RDB$PRIVILEGE, a.RDB$GRANT_OPTION, "
        "a.RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES a WHERE a.RDB$OBJECT_TYPE IN (0, 1) AND "
        "a.RDB$FIELD_NAME IS NULL ";
    if (!condition.empty()) sql += " AND " + condition;
    sql += " ORDER BY a.RDB$RELATION_NAME, a.RDB$PRIVILEGE";
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("TABLE_NAME", rows->GetString(5));
      result->UpdateStringByName("GRANTOR", rows->GetString(2));
      result->UpdateStringByName("GRANTEE", rows->GetString(1));
      result->UpdateStringByName("PRIVILEGE", PrivilegeWord(rows->GetString(3)));
      result->UpdateStringByName("IS_GRANTABLE",
                                 rows->GetString(2) == rows->GetString(1) ? "YES" : "NO");
      result->InsertRow();
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetVersionColumns(const std::string& Catalog,
                                                                   const std::string& Schema,
                                                                   const std::string& Table) {
  const std::string key = Format("get-version-columns:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, VersionColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    result->MoveToInsertRow();
    result->UpdateStringByName("COLUMN_NAME", "ctid");
    result->UpdateStringByName("TYPE_NAME", "tid");
    result->UpdateShortByName("PSEUDO_COLUMN", 2);
    result->InsertRow();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetPrimaryKeys(const std::string& Catalog,
                                                                const std::string& Schema,
                                                                const std::string& Table) {
  const std::string key = Format("get-primary-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, PrimaryKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string condition = ExactNameCondition(Table, "a.RDB$RELATION_NAME");
    // A primary key is found through its constraint, and the segments of the constraint's index
    // give its columns, one row each. The position is raised by 1 in the SQL, as segments count
    // from 0, and PK_NAME is the index's name.
    std::string sql =
        " SELECT null as TABLE_CAT, null as TABLE_SCHEM, a.RDB$RELATION_NAME as TABLE_NAME, "
        "b.RDB$FIELD_NAME as COLUMN_NAME, b.RDB$FIELD_POSITION+1 as KEY_SEQ, a.RDB$INDEX_NAME "
        "as PK_NAME FROM RDB$RELATION_CONSTRAINTS a JOIN RDB$INDEX_SEGMENTS b ON "
        "(a.RDB$INDEX_NAME = b.RDB$INDEX_NAME) WHERE  RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'";
    if (!condition.empty()) sql += " AND " + condition;
    // Rows come in the order of the column names, not of the key. For a key on (B, A) the first
    // row is A with KEY_SEQ 2 and the second B with 1, so a caller that needs the key's order must
    // sort by KEY_SEQ.
    sql += " ORDER BY a.RDB$RELATION_NAME, b.RDB$FIELD_NAME";
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("TABLE_NAME", rows->GetString(3));
      result->UpdateStringByName("COLUMN_NAME", rows->GetString(4));
      result->UpdateShortByName("KEY_SEQ", rows->GetShort(5));
      result->UpdateStringByName("PK_NAME", rows->GetString(6));
      result->InsertRow();
    }
    rows->Close();
  });
}

// Copies the rows of both foreign key catalogs, so their queries must return the same nine columns
// in one order: primary table and column, foreign table and column, position, update and delete
// rule, foreign and primary constraint name. It also closes the rows, which is why its callers do
// not.
void TDbInterbase6DatabaseMetadata::AddKeyRows(const Ref<IDbResultSet>& rows,
                                               const Ref<IDbVirtualResultSet>& result) {
  while (rows->Next()) {
    result->MoveToInsertRow();
    result->UpdateStringByName("PKTABLE_NAME", rows->GetString(1));
    result->UpdateStringByName("PKCOLUMN_NAME", rows->GetString(2));
    result->UpdateStringByName("FKTABLE_NAME", rows->GetString(3));
    result->UpdateStringByName("FKCOLUMN_NAME", rows->GetString(4));
    // Both queries return the position as stored, from 0, so it is raised here; a key's second
    // column, stored as 1, gives 2. The sum is an int and needs the cast back.
    result->UpdateShortByName("KEY_SEQ", static_cast<int16_t>(rows->GetShort(5) + 1));
    const int update = RuleNumber(rows->GetString(6));
    // A rule text that RuleNumber does not know leaves the column unset. Writing -1 would give the
    // caller a number with no meaning.
    if (update >= 0) result->UpdateShortByName("UPDATE_RULE", static_cast<int16_t>(update));
    const int remove = RuleNumber(rows->GetString(7));
    if (remove >= 0) result->UpdateShortByName("DELETE_RULE", static_cast<int16_t>(remove));
    result->UpdateStringByName("FK_NAME", rows->GetString(8));
    result->UpdateStringByName("PK_NAME", rows->GetString(9));
    result->InsertRow();
  }
  rows->Close();
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetImportedKeys(const std::string& Catalog,
                                                                 const std::string& Schema,
                                                                 const std::string& Table) {
  const std::string key = Format("get-imported-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, ImportedKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The table is the one that holds the foreign keys, so the condition is set on the foreign
    // side. GetExportedKeys has the same joins with the condition on the primary side.
    const std::string condition = ExactNameCondition(Table, "RELC_FOR.RDB$RELATION_NAME");
    // Each foreign key constraint is joined through RDB$REF_CONSTRAINTS to the constraint it
    // refers to, and the two indexes' segments are paired by position, so a key of two columns
    // gives two rows and not four. REFC_PRIM is joined by the foreign key's name, so the rules are
    // that key's own. Keys that refer to a UNIQUE constraint are not listed, as the type must be
    // PRIMARY KEY.
    std::string sql =
        "SELECT RELC_PRIM.RDB$RELATION_NAME,  IS_PRIM.RDB$FIELD_NAME,  "
        "RELC_FOR.RDB$RELATION_NAME,  IS_FOR.RDB$FIELD_NAME,  IS_FOR.RDB$FIELD_POSITION,  "
        "REFC_PRIM.RDB$UPDATE_RULE,  REFC_PRIM.RDB$DELETE_RULE,  RELC_FOR.RDB$CONSTRAINT_NAME,  "
        "RELC_PRIM.RDB$CONSTRAINT_NAME  FROM RDB$RELATION_CONSTRAINTS RELC_FOR, "
        "RDB$REF_CONSTRAINTS REFC_FOR,  RDB$RELATION_CONSTRAINTS RELC_PRIM, "
        "RDB$REF_CONSTRAINTS REFC_PRIM,  RDB$INDEX_SEGMENTS IS_PRIM,  RDB$INDEX_SEGMENTS "
        "IS_FOR  WHERE RELC_FOR.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND ";
    // The text before ends in AND and the text after begins with a condition, so this one brings
    // its own trailing AND. With an empty table it is left out and the foreign keys of all tables
    // are listed.
    if (!condition.empty()) sql += condition + " AND ";
    sql +=
        " RELC_FOR.RDB$CONSTRAINT_NAME=REFC_FOR.RDB$CONSTRAINT_NAME and "
        "REFC_FOR.RDB$CONST_NAME_UQ = RELC_PRIM.RDB$CONSTRAINT_NAME and  "
        "RELC_PRIM.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and  RELC_PRIM.RDB$INDEX_NAME = "
        "IS_PRIM.RDB$INDEX_NAME and  IS_FOR.RDB$INDEX_NAME = RELC_FOR.RDB$INDEX_NAME   and  "
        "IS_PRIM.RDB$FIELD_POSITION = IS_FOR.RDB$FIELD_POSITION  and  "
        "REFC_PRIM.RDB$CONSTRAINT_NAME = RELC_FOR.RDB$CONSTRAINT_NAME  ORDER BY "
        "RELC_PRIM.RDB$RELATION_NAME, IS_FOR.RDB$FIELD_POSITION ";
    AddKeyRows(Query(sql), result);
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetExportedKeys(const std::string& Catalog,
                                                                 const std::string& Schema,
                                                                 const std::string& Table) {
  const std::string key = Format("get-exported-keys:%s:%s:%s", Catalog, Schema, Table);
  return CachedCatalog(key, ExportedKeysColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The table is the one referred to, so the rows show which foreign keys of other tables, or of
    // its own, point at its primary key.
    const std::string condition = ExactNameCondition(Table, "RC_PRIM.RDB$RELATION_NAME");
    // The select list follows the order AddKeyRows reads, the same as in GetImportedKeys. Rows are
    // sorted by the foreign table here, since the primary table is usually the same in all of
    // them.
    std::string sql =
        " SELECT RC_PRIM.RDB$RELATION_NAME,  IS_PRIM.RDB$FIELD_NAME,  RC_FOR.RDB$RELATION_NAME, "
        " IS_FOR.RDB$FIELD_NAME,  IS_FOR.RDB$FIELD_POSITION,  REFC_PRIM.RDB$UPDATE_RULE,  "
        "REFC_PRIM.RDB$DELETE_RULE,  RC_FOR.RDB$CONSTRAINT_NAME,  RC_PRIM.RDB$CONSTRAINT_NAME  "
        "FROM RDB$RELATION_CONSTRAINTS RC_FOR, RDB$REF_CONSTRAINTS REFC_FOR,  "
        "RDB$RELATION_CONSTRAINTS RC_PRIM, RDB$REF_CONSTRAINTS REFC_PRIM,  RDB$INDEX_SEGMENTS "
        "IS_PRIM, RDB$INDEX_SEGMENTS IS_FOR  WHERE RC_PRIM.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "and ";
    if (!condition.empty()) sql += condition + " AND ";
    sql +=
        " REFC_FOR.RDB$CONST_NAME_UQ = RC_PRIM.RDB$CONSTRAINT_NAME and "
        "RC_FOR.RDB$CONSTRAINT_NAME = REFC_FOR.RDB$CONSTRAINT_NAME and  "
        "RC_FOR.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' and  RC_PRIM.RDB$INDEX_NAME = "
        "IS_PRIM.RDB$INDEX_NAME and  IS_FOR.RDB$INDEX_NAME = RC_FOR.RDB$INDEX_NAME   and  "
        "IS_PRIM.RDB$FIELD_POSITION = IS_FOR.RDB$FIELD_POSITION  and  "
        "REFC_PRIM.RDB$CONSTRAINT_NAME = RC_FOR.RDB$CONSTRAINT_NAME  ORDER BY "
        "RC_FOR.RDB$RELATION_NAME, IS_FOR.RDB$FIELD_POSITION ";
    AddKeyRows(Query(sql), result);
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetTypeInfo() {
  return CachedCatalog("get-type-info", TypeInfoColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    Ref<IDbResultSet> rows = Query(
        " SELECT RDB$TYPE, RDB$TYPE_NAME FROM RDB$TYPES  WHERE RDB$FIELD_NAME = "
        "'RDB$FIELD_TYPE' ");
    // Only the name and the number of a type come from the server. The other values written below
    // are constants, equal for every type, and say nothing about a single one.
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("TYPE_NAME", rows->GetString(2));
      // RDB$TYPES lists no subtypes, so 0 is passed. GetColumns passes the column's real subtype
      // and can get another SQL type for the same field type.
      result->UpdateShortByName("DATA_TYPE",
                                static_cast<int16_t>(FieldTypeToSqlType(rows->GetInt(1), 0)));
      result->UpdateIntByName("PRECISION", 9);
      result->UpdateShortByName("NULLABLE", 0);
      result->UpdateBooleanByName("CASE_SENSITIVE", false);
      result->UpdateShortByName("SEARCHABLE", 0);
      result->UpdateBooleanByName("FIXED_PREC_SCALE", false);
      result->UpdateBooleanByName("AUTO_INCREMENT", false);
      result->UpdateIntByName("NUM_PREC_RADIX", 10);
      result->InsertRow();
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetIndexInfo(const std::string& Catalog,
                                                              const std::string& Schema,
                                                              const std::string& Table,
                                                              bool Unique, bool Approximate) {
  // Both flags are part of the key, but only Unique changes the query. Approximate merely
  // separates the entries.
  const std::string key = Format("get-index-info:%s:%s:%s:%s:%s", Catalog, Schema, Table,
                                 Unique ? "-1" : "0", Approximate ? "-1" : "0");
  return CachedCatalog(key, IndexInfoColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    // The table is a name, not a pattern; it goes in as a quoted literal.
    std::string sql =
        " SELECT I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_NAME, "
        "ISGMT.RDB$FIELD_POSITION,\tISGMT.RDB$FIELD_NAME, I.RDB$INDEX_TYPE, "
        "I.RDB$SEGMENT_COUNT FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS ISGMT ON "
        "I.RDB$INDEX_NAME = ISGMT.RDB$INDEX_NAME WHERE ";
    // With the flag set only unique indexes are listed; otherwise unique and other indexes both
    // are, and NON_UNIQUE tells them apart.
    if (Unique) sql += " I.RDB$UNIQUE_FLAG = 1 AND ";
    // The table's condition is always written, unlike in the key catalogs: an empty name is
    // compared as it is and does not widen the list to all tables. The sort numbers mean unique
    // flag, index name and position, so an index's columns stay together in their order. An index
    // without segments gives no row, because the join needs one.
    sql += " I.RDB$RELATION_NAME = " + Literal(Table) + " ORDER BY 2,3,4";
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("TABLE_NAME", rows->GetString(1));
      result->UpdateBooleanByName("NON_UNIQUE", rows->GetInt(2) == 0);
      result->UpdateStringByName("INDEX_NAME", rows->GetString(3));
      result->UpdateShortByName("TYPE", 0);
      // Segments count from 0, so an index's first column gives 1.
      result->UpdateShortByName("ORDINAL_POSITION", static_cast<int16_t>(rows->GetInt(4) + 1));
      result->UpdateStringByName("COLUMN_NAME", rows->GetString(5));
      result->UpdateIntByName("PAGES", rows->GetInt(7));
      result->InsertRow();
    }
    rows->Close();
  });
}

Ref<IDbResultSet> TDbInterbase6DatabaseMetadata::GetSequences(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& SequenceNamePattern) {
  const std::string key =
      Format("get-sequences:%s:%s:%s", Catalog, SchemaPattern, SequenceNamePattern);
  return CachedCatalog(key, SequencesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const std::string condition = NameCondition(SequenceNamePattern, "RDB$GENERATOR_NAME");
    // User generators: no system flag (Firebird 3 writes 0 for them).
    std::string sql =
        " SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE (RDB$SYSTEM_FLAG IS NULL OR "
        "RDB$SYSTEM_FLAG = 0)";
    // The parentheses around the OR in the text above matter here: without them the name condition
    // would bind only to the second half, and each generator with a null flag would match whatever
    // its name.
    if (!condition.empty()) sql += " AND " + condition;
    Ref<IDbResultSet> rows = Query(sql);
    while (rows->Next()) {
      result->MoveToInsertRow();
      result->UpdateStringByName("SEQUENCE_NAME", rows->GetString(1));
      result->InsertRow();
    }
    rows->Close();
  });
}
