// The catalog base: base answers, catalog-result cache, in-memory copies and
// the best-row computation.

#include "db/dbc/abstract_database_metadata.h"

#include <cctype>
#include <memory>
#include <string_view>

#include "db/core/any_value.h"
#include "db/core/hash_map.h"
#include "db/dbc/column_info.h"
#include "db/dbc/default_identifier_convertor.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/dbc/virtual_result_set.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Booleans in cache keys.
const char* KeyFlag(bool value) { return value ? "-1" : "0"; }

}  // namespace

// The connection is passed on as the controller of this contained object, and in
// TDbAbstractConnection it is also the owner of its catalog object. Info may be null, which
// GetUserName checks for. The cache starts empty and fills as catalog queries run.
TDbAbstractDatabaseMetadata::TDbAbstractDatabaseMetadata(IDbConnection* Connection,
                                                         const std::string& Url, TStrings* Info)
    : TContainedObject(Connection),
      Connection(Connection),
      Url(Url),
      Info(Info),
      CachedResultSets(new TDbHashMap) {}

TDbAbstractDatabaseMetadata::~TDbAbstractDatabaseMetadata() { CachedResultSets->Clear(); }

// --- Simple answers -------------------------------------------------------------

bool TDbAbstractDatabaseMetadata::AllProceduresAreCallable() { return true; }
bool TDbAbstractDatabaseMetadata::AllTablesAreSelectable() { return true; }
std::string TDbAbstractDatabaseMetadata::GetURL() { return Url; }
// A constant that does not follow the connection, whose own read-only flag starts as true.
bool TDbAbstractDatabaseMetadata::IsReadOnly() { return false; }
// All four null-order answers are false, so the base claims no order at all. A caller must not
// take a false from one of them as a yes to its opposite.
bool TDbAbstractDatabaseMetadata::NullsAreSortedHigh() { return false; }
bool TDbAbstractDatabaseMetadata::NullsAreSortedLow() { return false; }
bool TDbAbstractDatabaseMetadata::NullsAreSortedAtStart() { return false; }
bool TDbAbstractDatabaseMetadata::NullsAreSortedAtEnd() { return false; }
std::string TDbAbstractDatabaseMetadata::GetDatabaseProductName() { return std::string(); }
std::string TDbAbstractDatabaseMetadata::GetDatabaseProductVersion() { return std::string(); }
std::string TDbAbstractDatabaseMetadata::GetDriverName() {
  return "Korvane Database Connectivity Driver";
}
int32_t TDbAbstractDatabaseMetadata::GetDriverMajorVersion() { return 1; }
int32_t TDbAbstractDatabaseMetadata::GetDriverMinorVersion() { return 0; }
bool TDbAbstractDatabaseMetadata::UsesLocalFiles() { return true; }
bool TDbAbstractDatabaseMetadata::UsesLocalFilePerTable() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsMixedCaseIdentifiers() { return false; }
bool TDbAbstractDatabaseMetadata::StoresUpperCaseIdentifiers() { return true; }
bool TDbAbstractDatabaseMetadata::StoresLowerCaseIdentifiers() { return true; }
bool TDbAbstractDatabaseMetadata::StoresMixedCaseIdentifiers() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsMixedCaseQuotedIdentifiers() { return true; }
bool TDbAbstractDatabaseMetadata::StoresUpperCaseQuotedIdentifiers() { return false; }
bool TDbAbstractDatabaseMetadata::StoresLowerCaseQuotedIdentifiers() { return false; }
bool TDbAbstractDatabaseMetadata::StoresMixedCaseQuotedIdentifiers() { return false; }
// The double quote of standard SQL. A driver whose engine quotes names in another way has to
// override this.
std::string TDbAbstractDatabaseMetadata::GetIdentifierQuoteString() { return "\""; }
std::string TDbAbstractDatabaseMetadata::GetSQLKeywords() { return std::string(); }
std::string TDbAbstractDatabaseMetadata::GetNumericFunctions() { return std::string(); }
std::string TDbAbstractDatabaseMetadata::GetStringFunctions() { return std::string(); }
std::string TDbAbstractDatabaseMetadata::GetSystemFunctions() { return std::string(); }
std::string TDbAbstractDatabaseMetadata::GetTimeDateFunctions() { return std::string(); }
std::string TDbAbstractDatabaseMetadata::GetSearchStringEscape() { return "%"; }
std::string TDbAbstractDatabaseMetadata::GetExtraNameCharacters() { return std::string(); }
bool TDbAbstractDatabaseMetadata::SupportsAlterTableWithAddColumn() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsAlterTableWithDropColumn() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsColumnAliasing() { return true; }
bool TDbAbstractDatabaseMetadata::NullPlusNonNullIsNull() { return true; }
// The general answer and the one for a pair of types have to be overridden together, since neither
// is worked out from the other.
bool TDbAbstractDatabaseMetadata::SupportsConvert() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsConvertForTypes(TDbSQLType, TDbSQLType) { return false; }
bool TDbAbstractDatabaseMetadata::SupportsTableCorrelationNames() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsDifferentTableCorrelationNames() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsExpressionsInOrderBy() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsOrderByUnrelated() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsGroupBy() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsGroupByUnrelated() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsGroupByBeyondSelect() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsLikeEscapeClause() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsMultipleResultSets() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsMultipleTransactions() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsNonNullableColumns() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsMinimumSQLGrammar() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsCoreSQLGrammar() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsExtendedSQLGrammar() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsANSI92EntryLevelSQL() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsANSI92IntermediateSQL() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsANSI92FullSQL() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsIntegrityEnhancementFacility() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsOuterJoins() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsFullOuterJoins() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsLimitedOuterJoins() { return true; }
std::string TDbAbstractDatabaseMetadata::GetSchemaTerm() { return "Schema"; }
std::string TDbAbstractDatabaseMetadata::GetProcedureTerm() { return "Procedure"; }
std::string TDbAbstractDatabaseMetadata::GetCatalogTerm() { return "Catalog"; }
bool TDbAbstractDatabaseMetadata::IsCatalogAtStart() { return false; }
std::string TDbAbstractDatabaseMetadata::GetCatalogSeparator() { return "."; }
// From here to the catalog answers the base denies that a schema or catalog may qualify a name. An
// engine that takes qualified names has to override the answer for each kind of statement.
bool TDbAbstractDatabaseMetadata::SupportsSchemasInDataManipulation() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSchemasInProcedureCalls() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSchemasInTableDefinitions() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSchemasInIndexDefinitions() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSchemasInPrivilegeDefinitions() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsCatalogsInDataManipulation() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsCatalogsInProcedureCalls() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsCatalogsInTableDefinitions() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsCatalogsInIndexDefinitions() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsCatalogsInPrivilegeDefinitions() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsPositionedDelete() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsPositionedUpdate() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSelectForUpdate() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsStoredProcedures() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSubqueriesInComparisons() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSubqueriesInExists() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSubqueriesInIns() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsSubqueriesInQuantifieds() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsCorrelatedSubqueries() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsUnion() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsUnionAll() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsOpenCursorsAcrossCommit() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsOpenCursorsAcrossRollback() { return false; }
bool TDbAbstractDatabaseMetadata::SupportsOpenStatementsAcrossCommit() { return true; }
bool TDbAbstractDatabaseMetadata::SupportsOpenStatementsAcrossRollback() { return true; }
// In the JDBC style of metadata that these methods follow, 0 means no limit or an unknown one, so
// a caller must test for 0 before comparing a length or a count with it.
int32_t TDbAbstractDatabaseMetadata::GetMaxBinaryLiteralLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxCharLiteralLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxColumnNameLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxColumnsInGroupBy() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxColumnsInIndex() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxColumnsInOrderBy() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxColumnsInSelect() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxColumnsInTable() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxConnections() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxCursorNameLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxIndexLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxSchemaNameLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxProcedureNameLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxCatalogNameLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxRowSize() { return 0; }
bool TDbAbstractDatabaseMetadata::DoesMaxRowSizeIncludeBlobs() { return true; }
int32_t TDbAbstractDatabaseMetadata::GetMaxStatementLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxStatements() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxTableNameLength() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxTablesInSelect() { return 0; }
int32_t TDbAbstractDatabaseMetadata::GetMaxUserNameLength() { return 0; }
// A fixed answer about the engine, separate from the connection's own setting, which starts as
// tiNone until SetTransactionIsolation changes it.
TDbTransactIsolationLevel TDbAbstractDatabaseMetadata::GetDefaultTransactionIsolation() {
  return tiReadCommitted;
}
bool TDbAbstractDatabaseMetadata::SupportsTransactions() { return true; }
// The level is not looked at, so every level gets a yes; a driver whose engine lacks some of them
// has to override this.
bool TDbAbstractDatabaseMetadata::SupportsTransactionIsolationLevel(TDbTransactIsolationLevel) {
  return true;
}
bool TDbAbstractDatabaseMetadata::SupportsDataDefinitionAndDataManipulationTransactions() {
  return true;
}
bool TDbAbstractDatabaseMetadata::SupportsDataManipulationTransactionsOnly() { return false; }
bool TDbAbstractDatabaseMetadata::DataDefinitionCausesTransactionCommit() { return true; }
bool TDbAbstractDatabaseMetadata::DataDefinitionIgnoredInTransactions() { return false; }
// Like the concurrency answer below, this accepts any argument without looking at it.
bool TDbAbstractDatabaseMetadata::SupportsResultSetType(TDbResultSetKind) { return true; }
bool TDbAbstractDatabaseMetadata::SupportsResultSetConcurrency(TDbResultSetKind,
                                                               TDbResultSetAccess) {
  return true;
}
bool TDbAbstractDatabaseMetadata::SupportsBatchUpdates() { return true; }

// Looks only in the connection properties: "UID" wins, and "username" is read when "UID" is
// missing or empty. With UID=anna and username=bob the answer is "anna". Without properties, or
// with neither name set, it is empty.
std::string TDbAbstractDatabaseMetadata::GetUserName() {
  if (!Info) return std::string();
  std::string result = Info->Values("UID");
  if (result.empty()) result = Info->Values("username");
  return result;
}

// Built from the two number methods, so a driver that overrides those gets a matching text without
// overriding this one. The base numbers 1 and 0 give "1.0".
std::string TDbAbstractDatabaseMetadata::GetDriverVersion() {
  return Format("%d.%d", GetDriverMajorVersion(), GetDriverMinorVersion());
}

// Hands out a counted reference, so the connection stays alive for as long as the caller holds the
// result.
Ref<IDbConnection> TDbAbstractDatabaseMetadata::GetConnection() {
  return Ref<IDbConnection>(Connection);
}

// Each call makes a new convertor that is given this object as its source of metadata answers, so
// a driver's overrides reach it as well.
Ref<IDbIdentifierConvertor> TDbAbstractDatabaseMetadata::GetIdentifierConvertor() {
  return Ref<IDbIdentifierConvertor>(
      new TDbDefaultIdentifierConvertor(Ref<IDbDatabaseMetadata>(this)));
}

// The generation goes up on every clearing, here and in ClearCacheOfTable, even when nothing was
// cached. Code that noted the number earlier can tell from a difference that answers it holds may
// be out of date.
void TDbAbstractDatabaseMetadata::ClearCache() {
  ++cacheGeneration_;
  CachedResultSets->Clear();
}

namespace {

// A name pattern of a catalog query ("%" any run, "_" one character, "\"
// before either takes it as it is) against a name, letter case aside.
bool PatternMatches(std::string_view pattern, std::string_view name) {
  // The recursion ends here: a used-up pattern matches only a used-up name, so "ORD" does not
  // match "ORDERS".
  if (pattern.empty()) return name.empty();
  const char p = pattern.front();
  if (p == '%') {
    // Tries every length for the run, from none to the whole rest of the name. The bound includes
    // name.size() so that "%" also matches an empty rest: "ORDERS%" matches "ORDERS".
    for (size_t i = 0; i <= name.size(); ++i)
      if (PatternMatches(pattern.substr(1), name.substr(i))) return true;
    return false;
  }
  // Everything but "%" needs a character to stand against. This test must stay ahead of the
  // name.substr(1) and name.front() calls below, which need a name that is not empty.
  if (name.empty()) return false;
  if (p == '_') return PatternMatches(pattern.substr(1), name.substr(1));
  size_t width = 1;
  char literal = p;
  // A backslash takes whatever follows it literally, so "A\_B" matches "A_B" but not "AXB". Two
  // pattern characters are then used up for one of the name, hence the width of 2. A backslash at
  // the very end has nothing to protect and stands for itself.
  if (p == '\\' && pattern.size() > 1) {
    literal = pattern[1];
    width = 2;
  }
  // The casts matter: std::tolower is undefined for negative values other than EOF, and a plain
  // char above 127 can be negative.
  return std::tolower(static_cast<unsigned char>(literal)) ==
             std::tolower(static_cast<unsigned char>(name.front())) &&
         PatternMatches(pattern.substr(width), name.substr(1));
}

}  // namespace

// Drops the cached answers that may speak of one table, judging by the key text alone, and leaves
// the rest. A doubtful key is better dropped than kept, since a dropped one only costs another
// query. Keys must therefore keep the form "operation:argument:argument", in overrides too, or
// their answers will not be found here.
void TDbAbstractDatabaseMetadata::ClearCacheOfTable(const std::string& Table) {
  ++cacheGeneration_;
  Ref<IDbCollection> keys = CachedResultSets->GetKeys();
  // Stale keys are gathered first and removed after the loop, so that the map does not change
  // while its keys are still being walked by index.
  std::vector<Ref<IInterface>> stale;
  for (int i = 0; i < keys->GetCount(); ++i) {
    Ref<IInterface> key = keys->Get(i);
    // The cast holds because AddResultSetToCache stores every key as a TDbAnyValue made from a
    // string.
    const std::string text = RefCast<IDbAnyValue>(key)->GetString();
    // "operation:argument:argument...": any argument may name the table.
    const size_t colon = text.find(':');
    // A key without arguments, such as "get-table-types", has no colon. The operation is then the
    // whole text, and the loop over the arguments below does not run.
    const std::string operation = text.substr(0, colon);
    // (A name with a colon of its own is found whole in the key.)
    bool names = operation == "get-tables" || operation == "get-catalogs" ||
                 operation == "get-schemas" || text.find(":" + Table + ":") != std::string::npos;
    // Takes the arguments one by one as patterns. For table ORDERS and the key
    // "get-columns::PUBLIC:ORD%:" it sees an empty argument, then "PUBLIC", then "ORD%", which
    // matches and ends the loop. The position of an argument is not considered, so a column
    // pattern "%" makes a key match every table name.
    for (size_t start = colon; !names && start != std::string::npos;) {
      const size_t end = text.find(':', start + 1);
      // The last argument has no colon after it and runs to the end of the text. When the text
      // ends in a colon, start + 1 equals its length, which substr accepts and answers with an
      // empty string.
      const std::string argument =
          text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
      names = !argument.empty() && PatternMatches(argument, Table);
      start = end;
    }
    if (names) stale.push_back(key);
  }
  for (const Ref<IInterface>& key : stale) CachedResultSets->Remove(key);
}

// --- Cache and in-memory copies --------------------------------------------------

Ref<IDbVirtualResultSet> TDbAbstractDatabaseMetadata::CreateVirtualResultSet(
    const TDbMetadataColumnDefs& ColumnDefs) {
  // Turns a list of column definitions into an empty in-memory set for a catalog answer. The set
  // is scrollable, so it can be rewound after filling, and updatable, so rows can be inserted. It
  // stays updatable when handed out, unlike the copies from CopyToVirtualResultSet, which end up
  // read-only.
  TDbColumnInfoList columns;
  for (const TDbMetadataColumnDef& def : ColumnDefs) {
    auto* info = new TDbColumnInfo;
    info->ColumnLabel = def.Name;
    info->ColumnType = def.SQLType;
    // The one defined length serves as display size and as precision. CloneCachedResultSet takes
    // both from the precision, so the two have to agree here for a cached copy to show the same
    // widths.
    info->ColumnDisplaySize = def.Length;
    info->Precision = def.Length;
    columns.Add(info);
  }
  Ref<IDbVirtualResultSet> result(new TDbVirtualResultSet(columns, std::string()));
  result->SetType(rkScrollInsensitive);
  result->SetConcurrency(raUpdatable);
  return result;
}

// Null means that nothing is stored under the key; a stored answer without rows comes back as an
// empty set, not as null. The caller gets a copy with its own cursor, so reading or closing it
// leaves the cached set as it was.
Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetResultSetFromCache(const std::string& Key) {
  // The key object is new on each call, so a hit depends on the map comparing keys by their text
  // and not by identity. Argument lists that differ only in letter case are separate entries.
  Ref<IInterface> stored =
      CachedResultSets->Get(Ref<IInterface>(TDbAnyValue::CreateFromString(Key)));
  if (!stored) return nullptr;
  return CloneCachedResultSet(RefCast<IDbResultSet>(stored));
}

// Stores a copy, so whatever the caller later does with its own set does not reach the cache.
// Copying walks through ResultSet and leaves it before its first row, so any position the caller
// had in it is lost.
void TDbAbstractDatabaseMetadata::AddResultSetToCache(const std::string& Key,
                                                      const Ref<IDbResultSet>& ResultSet) {
  CachedResultSets->Put(Ref<IInterface>(TDbAnyValue::CreateFromString(Key)),
                        Ref<IInterface>(CloneCachedResultSet(ResultSet)));
}

// Copies from the source's current position onward, so a caller who wants every row must rewind
// first, as CloneCachedResultSet does. The destination needs columns matching the source's in
// order and type, since values are written by column number. The source is left after its last
// row.
Ref<IDbVirtualResultSet> TDbAbstractDatabaseMetadata::CopyToVirtualResultSet(
    const Ref<IDbResultSet>& Source, const Ref<IDbVirtualResultSet>& Destination) {
  Destination->SetType(rkScrollInsensitive);
  Destination->SetConcurrency(raUpdatable);
  Ref<IDbResultSetMetadata> metadata = Source->GetMetadata();
  // Column types are the same for every row, so they are read once here and not again for each
  // cell. The list counts from 0 while columns count from 1, hence the i - 1 below.
  std::vector<TDbSQLType> types;
  for (int32_t i = 1; i <= metadata->GetColumnCount(); ++i)
    types.push_back(metadata->GetColumnType(i));
  IDbResultSet* source = Source.Get();
  IDbVirtualResultSet* destination = Destination.Get();
  while (source->Next()) {
    destination->MoveToInsertRow();
    for (int32_t i = 1; i <= static_cast<int32_t>(types.size()); ++i) {
      const TDbSQLType type = types[static_cast<size_t>(i - 1)];
      if (IsStreamSqlType(type)) {
        // Stream values travel as their whole text (reading a blob would
        // put an empty one into a null column of the source).
        destination->UpdateString(i, source->GetString(i));
      } else {
        // Turns the run-time type into a compile-time tag, so that each column goes through the
        // getter and the updater of its own type and not through text.
        VisitSqlType(type, [&](auto tag) {
          constexpr TDbSQLType T = decltype(tag)::Type;
          if constexpr (T != stUnknown) {
            std::string text;
            UpdateSqlValue<T>(*destination, i, GetExactSqlValue<T>(*source, i, text));
          }
        });
      }
      // WasNull speaks of the value read last from the source, so this must come right after
      // column i is read and before the next column. The getters return a plain value for a null,
      // and without this step a null integer would be stored as an ordinary number.
      if (source->WasNull()) destination->UpdateNull(i);
    }
    destination->InsertRow();
  }
  // Rewinds so that the reader's first Next lands on row one. Read-only comes last because the
  // inserts above need an updatable set.
  destination->BeforeFirst();
  destination->SetConcurrency(raReadOnly);
  return Destination;
}

// Makes an independent in-memory copy, used both when storing an answer and when handing one out.
// Only label, type and precision of the columns are carried over. The source must allow
// BeforeFirst, so a forward-only set cannot be passed here.
Ref<IDbResultSet> TDbAbstractDatabaseMetadata::CloneCachedResultSet(
    const Ref<IDbResultSet>& ResultSet) {
  Ref<IDbResultSetMetadata> metadata = ResultSet->GetMetadata();
  TDbColumnInfoList columns;
  for (int32_t i = 1; i <= metadata->GetColumnCount(); ++i) {
    auto* info = new TDbColumnInfo;
    info->ColumnLabel = metadata->GetColumnLabel(i);
    info->ColumnType = metadata->GetColumnType(i);
    info->ColumnDisplaySize = metadata->GetPrecision(i);
    info->Precision = metadata->GetPrecision(i);
    columns.Add(info);
  }
  // The source may already have been read in part, or stand on the row inserted last. Without this
  // rewind the copy would miss the rows up to that point.
  ResultSet->BeforeFirst();
  Ref<IDbVirtualResultSet> copy(new TDbVirtualResultSet(columns, std::string()));
  CopyToVirtualResultSet(ResultSet, copy);
  // Copying leaves the source after its last row. This second rewind makes it readable again,
  // which matters for the cached set and for an answer that its caller is about to receive.
  ResultSet->BeforeFirst();
  return Ref<IDbResultSet>(copy.Get());
}

// The way for a driver's catalog query to answer from the cache or run its own work. Fill is
// called only on a miss, with an empty updatable set that has the columns of ColumnDefs, and
// inserts the rows. If it throws, nothing is stored and the next call tries again. The first
// caller gets the filled set itself, later ones get copies.
Ref<IDbResultSet> TDbAbstractDatabaseMetadata::CachedCatalog(
    const std::string& Key, const TDbMetadataColumnDefs& ColumnDefs,
    const std::function<void(const Ref<IDbVirtualResultSet>&)>& Fill) {
  if (Ref<IDbResultSet> cached = GetResultSetFromCache(Key)) return cached;
  Ref<IDbVirtualResultSet> result = CreateVirtualResultSet(ColumnDefs);
  Fill(result);
  result->BeforeFirst();
  Ref<IDbResultSet> answer(result.Get());
  AddResultSetToCache(Key, answer);
  return answer;
}

// The answer of a catalog query that the base knows nothing about: the right columns and no rows.
// The empty set is cached like a real one, so a repeated call is a hit.
Ref<IDbResultSet> TDbAbstractDatabaseMetadata::CachedOrEmpty(
    const std::string& Key, const TDbMetadataColumnDefs& ColumnDefs) {
  if (Ref<IDbResultSet> cached = GetResultSetFromCache(Key)) return cached;
  Ref<IDbResultSet> result(CreateVirtualResultSet(ColumnDefs).Get());
  AddResultSetToCache(Key, result);
  return result;
}

// --- Catalog queries --------------------------------------------------------------

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetProcedures(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& ProcedureNamePattern) {
  // The key holds the operation and every argument in a fixed order, with empty ones kept as empty
  // places. An empty catalog, schema PUBLIC and pattern "%" give "get-procedures::PUBLIC:%". An
  // argument left out of a key would let two different queries share one answer.
  return CachedOrEmpty(
      Format("get-procedures:%s:%s:%s", Catalog, SchemaPattern, ProcedureNamePattern),
      ProceduresColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetProcedureColumns(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& ProcedureNamePattern, const std::string& ColumnNamePattern) {
  return CachedOrEmpty(Format("get-procedure-columns:%s:%s:%s:%s", Catalog, SchemaPattern,
                              ProcedureNamePattern, ColumnNamePattern),
                       ProcedureColumnsColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetTables(const std::string& Catalog,
                                                         const std::string& SchemaPattern,
                                                         const std::string& TableNamePattern,
                                                         const std::vector<std::string>& Types) {
  // Each type brings its own leading colon, so TABLE and VIEW end the key with ":TABLE:VIEW" and
  // an empty list adds nothing. The order counts: VIEW before TABLE is a separate entry with the
  // same meaning.
  std::string types;
  for (const std::string& type : Types) types += ":" + type;
  return CachedOrEmpty(
      Format("get-tables:%s:%s:%s%s", Catalog, SchemaPattern, TableNamePattern, types),
      TablesColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetSchemas() {
  return CachedOrEmpty("get-schemas", SchemasColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetCatalogs() {
  return CachedOrEmpty("get-catalogs", CatalogsColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetTableTypes() {
  // With no arguments and a name that ClearCacheOfTable does not list, this entry stays until
  // ClearCache runs.
  return CachedOrEmpty("get-table-types", TableTypesColumnDefs());
}

// GetBestRowIdentifier calls this with an empty column pattern and expects all columns of the
// table, so an override has to read an empty pattern as no restriction.
Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetColumns(const std::string& Catalog,
                                                          const std::string& SchemaPattern,
                                                          const std::string& TableNamePattern,
                                                          const std::string& ColumnNamePattern) {
  return CachedOrEmpty(Format("get-columns:%s:%s:%s:%s", Catalog, SchemaPattern, TableNamePattern,
                              ColumnNamePattern),
                       ColumnsColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetColumnPrivileges(
    const std::string& Catalog, const std::string& Schema, const std::string& Table,
    const std::string& ColumnNamePattern) {
  return CachedOrEmpty(
      Format("get-column-privileges:%s:%s:%s:%s", Catalog, Schema, Table, ColumnNamePattern),
      ColumnPrivilegesColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetTablePrivileges(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& TableNamePattern) {
  return CachedOrEmpty(
      Format("get-table-privileges:%s:%s:%s", Catalog, SchemaPattern, TableNamePattern),
      TablePrivilegesColumnDefs());
}

// Finds the columns that identify a row in up to three steps: the primary key, else the first
// unique index, else nearly all columns. It works only through GetPrimaryKeys, GetIndexInfo and
// GetColumns, so a driver that overrides those gets a working answer here. With the base versions
// of all three the result has no rows.
Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetBestRowIdentifier(const std::string& Catalog,
                                                                    const std::string& Schema,
                                                                    const std::string& Table,
                                                                    int32_t Scope, bool Nullable) {
  // Scope 0 and Nullable true for table ORDERS in schema PUBLIC give
  // "get-best-row-identifier::PUBLIC:ORDERS:0:-1". The table name has a colon on both sides, so
  // ClearCacheOfTable finds it directly.
  const std::string key = Format("get-best-row-identifier:%s:%s:%s:%d:%s", Catalog, Schema, Table,
                                 Scope, KeyFlag(Nullable));
  if (Ref<IDbResultSet> cached = GetResultSetFromCache(key)) return cached;
  Ref<IDbVirtualResultSet> result = CreateVirtualResultSet(BestRowIdentifierColumnDefs());

  std::vector<std::string> columns;
  Ref<IDbResultSet> keys = GetPrimaryKeys(Catalog, Schema, Table);
  while (keys->Next()) columns.push_back(keys->GetStringByName("COLUMN_NAME"));
  // Closing is harmless to the cache, which holds a separate copy of this answer. The same goes
  // for the index and column sets below.
  keys->Close();

  // Only a table without a primary key gets here. The first row decides which unique index is
  // used, so the order in which the driver lists indexes matters.
  if (columns.empty()) {
    Ref<IDbResultSet> indexes = GetIndexInfo(Catalog, Schema, Table, true, false);
    if (indexes->Next()) {
      const std::string chosen = indexes->GetStringByName("INDEX_NAME");
      // A do loop, because Next has already moved to the first row and a plain while would skip
      // its column. Rows (UX_A, ID), (UX_A, LINE), (UX_B, CODE) give ID and LINE.
      do {
        if (indexes->GetStringByName("INDEX_NAME") == chosen)
          columns.push_back(indexes->GetStringByName("COLUMN_NAME"));
      } while (indexes->Next());
    }
    indexes->Close();
  }

  Ref<IDbResultSet> tableColumns = GetColumns(Catalog, Schema, Table, std::string());
  while (tableColumns->Next()) {
    const std::string name = tableColumns->GetStringByName("COLUMN_NAME");
    // With a key, only its columns pass, by exact name including letter case. Rows come out in the
    // order of GetColumns, not of the key: key (B, A) on a table with columns A, B is listed as A,
    // B.
    if (!columns.empty()) {
      bool listed = false;
      for (const std::string& column : columns) listed = listed || column == name;
      if (!listed) continue;
    } else {
      // Without any key every column counts, except those holding bytes or streams. DATA_TYPE is
      // compared with TDbSQLType values, so an override of GetColumns has to store those and not
      // the engine's own type codes. A key column of such a type is still listed, since this test
      // runs only when no key was found.
      const int32_t type = tableColumns->GetIntByName("DATA_TYPE");
      if (type == stBytes || type == stAsciiStream || type == stUnicodeStream ||
          type == stBinaryStream)
        continue;
    }
    result->MoveToInsertRow();
    result->UpdateIntByName("SCOPE", 2);
    result->UpdateStringByName("COLUMN_NAME", name);
    result->UpdateIntByName("DATA_TYPE", tableColumns->GetIntByName("DATA_TYPE"));
    result->UpdateStringByName("TYPE_NAME", tableColumns->GetStringByName("TYPE_NAME"));
    result->UpdateIntByName("COLUMN_SIZE", tableColumns->GetIntByName("COLUMN_SIZE"));
    result->UpdateIntByName("BUFFER_LENGTH", tableColumns->GetIntByName("BUFFER_LENGTH"));
    result->UpdateIntByName("DECIMAL_DIGITS", tableColumns->GetIntByName("DECIMAL_DIGITS"));
    result->UpdateIntByName("PSEUDO_COLUMN", 1);
    result->InsertRow();
  }
  tableColumns->Close();

  Ref<IDbResultSet> answer(result.Get());
  // This call also rewinds the answer, which still stands on the row inserted last. Without it the
  // caller would start reading from there, so an explicit BeforeFirst would be needed if the
  // caching were dropped.
  AddResultSetToCache(key, answer);
  return answer;
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetVersionColumns(const std::string& Catalog,
                                                                 const std::string& Schema,
                                                                 const std::string& Table) {
  return CachedOrEmpty(Format("get-version-columns:%s:%s:%s", Catalog, Schema, Table),
                       VersionColumnsColumnDefs());
}

// GetBestRowIdentifier asks this first and reads COLUMN_NAME from each row. An answer without rows
// tells it that there is no primary key and sends it on to the unique indexes.
Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetPrimaryKeys(const std::string& Catalog,
                                                              const std::string& Schema,
                                                              const std::string& Table) {
  return CachedOrEmpty(Format("get-primary-keys:%s:%s:%s", Catalog, Schema, Table),
                       PrimaryKeysColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetImportedKeys(const std::string& Catalog,
                                                               const std::string& Schema,
                                                               const std::string& Table) {
  return CachedOrEmpty(Format("get-imported-keys:%s:%s:%s", Catalog, Schema, Table),
                       ImportedKeysColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetExportedKeys(const std::string& Catalog,
                                                               const std::string& Schema,
                                                               const std::string& Table) {
  return CachedOrEmpty(Format("get-exported-keys:%s:%s:%s", Catalog, Schema, Table),
                       ExportedKeysColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetCrossReference(const std::string& PrimaryCatalog,
                                                                 const std::string& PrimarySchema,
                                                                 const std::string& PrimaryTable,
                                                                 const std::string& ForeignCatalog,
                                                                 const std::string& ForeignSchema,
                                                                 const std::string& ForeignTable) {
  // Both tables are in the key, so clearing either one drops the answer. In
  // "get-cross-reference:::ORDERS:::ITEMS" the first is found between its colons and the second as
  // the last argument.
  return CachedOrEmpty(
      Format("get-cross-reference:%s:%s:%s:%s:%s:%s", PrimaryCatalog, PrimarySchema, PrimaryTable,
             ForeignCatalog, ForeignSchema, ForeignTable),
      CrossReferenceColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetTypeInfo() {
  return CachedOrEmpty("get-type-info", TypeInfoColumnDefs());
}

// Both flags are part of the key, so the unique indexes and the full list of one table are
// separate entries. The call from GetBestRowIdentifier for ORDERS, without catalog and schema, is
// kept as "get-index-info:::ORDERS:-1:0". That caller takes INDEX_NAME and COLUMN_NAME from the
// rows, one row for each indexed column.
Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetIndexInfo(const std::string& Catalog,
                                                            const std::string& Schema,
                                                            const std::string& Table, bool Unique,
                                                            bool Approximate) {
  return CachedOrEmpty(Format("get-index-info:%s:%s:%s:%s:%s", Catalog, Schema, Table,
                              KeyFlag(Unique), KeyFlag(Approximate)),
                       IndexInfoColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetSequences(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& SequenceNamePattern) {
  return CachedOrEmpty(
      Format("get-sequences:%s:%s:%s", Catalog, SchemaPattern, SequenceNamePattern),
      SequencesColumnDefs());
}

Ref<IDbResultSet> TDbAbstractDatabaseMetadata::GetUDTs(const std::string& Catalog,
                                                       const std::string& SchemaPattern,
                                                       const std::string& TypeNamePattern,
                                                       const std::vector<int32_t>& Types) {
  // Built like the type list in GetTables, but from numbers: types 1 and 2 add ":1:2" to the key.
  std::string types;
  for (int32_t type : Types) types += ":" + IntToStr(type);
  return CachedOrEmpty(
      Format("get-udts:%s:%s:%s%s", Catalog, SchemaPattern, TypeNamePattern, types),
      UDTsColumnDefs());
}
