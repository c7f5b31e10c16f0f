// The ADO catalog: schema rowsets copied into the layer's catalog layouts.

#include "db/drivers/ado/ado_database_metadata.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "db/dbc/virtual_result_set.h"
#include "db/drivers/ado/ado_connection.h"
#include "db/drivers/ado/ado_result_set.h"
#include "db/drivers/ado/ado_utils.h"
#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"
#include "platform/ado/com_error.h"
#include "platform/rtl/text.h"

namespace {

// The fixed list GetTableTypes hands out as it stands; the data source is not asked, so a type
// listed here need not exist there.
const char* const kTableTypes[] = {"ALIAS",       "TABLE",           "SYNONYM",
                                   "SYSTEM TABLE", "VIEW",           "GLOBAL TEMPORARY",
                                   "LOCAL TEMPORARY", "SYSTEM VIEW"};

// Guards the table of supported schema rowsets: metadata of connections on
// other threads refill and read it.
std::mutex& SchemasGuard() {
  // A function-local static is built on first use, and its construction is thread-safe, so the
  // guard exists before any thread can lock it.
  static std::mutex guard;
  return guard;
}

// Joins the parts with nothing between them. Callers pass ":" as parts of their own, which keeps
// catalog "a" with schema "bc" apart from catalog "ab" with schema "c".
std::string KeyOf(std::initializer_list<std::string> parts) {
  std::string key;
  for (const std::string& p : parts) key += p;
  return key;
}

}  // namespace

// Hands everything to the base and reads nothing from the data source. The list of schema rowsets
// is loaded by the first OpenSchemaRowset, so metadata can be made before the connection is open.
TDbAdoDatabaseMetadata::TDbAdoDatabaseMetadata(IDbConnection* connection,
                                               const std::string& url, TStrings* info)
    : TDbAbstractDatabaseMetadata(connection, url, info) {}

// One table for the whole process, shared by the metadata of every connection and replaced whole
// by each load. The reference comes without a lock: hold SchemasGuard for as long as it is used.
std::vector<TDbAdoSchemaEntry>& TDbAdoDatabaseMetadata::SupportedSchemas() {
  static std::vector<TDbAdoSchemaEntry> table;
  return table;
}

// The source's naming rules, or null when the connection is not an ADO one, has no data-access
// object or is not open. Every caller tests for null and picks its own answer for a closed source.
// The pointer leads into the connection object and keeps nothing alive, so ask for it afresh in
// each method and do not store it.
const TAdoNaming* TDbAdoDatabaseMetadata::Naming() {
  Ref<IDbAdoConnection> c = RefCast<IDbAdoConnection>(GetConnection());
  const std::shared_ptr<TAdoConnection> ado = c ? c->GetAdoConnection() : nullptr;
  return ado && ado->State() == adStateOpen ? &ado->Naming() : nullptr;
}

std::string TDbAdoDatabaseMetadata::GetIdentifierQuoteString() {
  const TAdoNaming* naming = Naming();
  // The answer for a closed source is a pair of brackets, an opening and a closing character, not
  // one character used at both ends.
  return naming ? naming->Quote : "[]";
}

std::string TDbAdoDatabaseMetadata::GetSQLKeywords() {
  const TAdoNaming* naming = Naming();
  return naming ? naming->Keywords : std::string();
}

std::string TDbAdoDatabaseMetadata::GetSearchStringEscape() {
  const TAdoNaming* naming = Naming();
  // "/" stands in only while the source is closed. An open source may give an empty escape, which
  // ExactPattern and DriverPattern take to mean that names cannot be escaped.
  return naming ? naming->PatternEscape : "/";
}

// Tells whether a name, quoted or not, can be stored in the given letter case. A source that keeps
// names as written satisfies every case asked about, and a closed source answers true to all.
bool TDbAdoDatabaseMetadata::StoresCase(bool quoted, TAdoNaming::TCase letters) {
  const TAdoNaming* naming = Naming();
  if (!naming) return true;
  const TAdoNaming::TCase kept = quoted ? naming->Quoted : naming->Unquoted;
  return kept == TAdoNaming::kAsWritten || kept == letters;
}

// Fits the qualifiers of a table to what the source accepts in statements and returns false when
// one of them cannot be used there. It may change both strings, so callers pass copies and go on
// with the changed values.
bool TDbAdoDatabaseMetadata::SourceQualifiers(std::string& catalog, std::string& schema) {
  const TAdoNaming* naming = Naming();
  if (!naming) return true;  // nothing is read from a closed source
  // A source with catalogs but no schemas gets a lone schema as its catalog: catalog "" and schema
  // "shop" become catalog "shop" and schema "". When both are given nothing moves, and the schema
  // then has to pass the test below by itself.
  if (!schema.empty() && catalog.empty() && !naming->SchemasInStatements &&
      naming->CatalogsInStatements)
    std::swap(catalog, schema);
  // An empty qualifier always passes. One that is given passes if the source takes that kind in
  // statements, or if it is SQLite's name for its own database, which OwnDatabase recognizes even
  // where the source takes no qualifiers.
  return (catalog.empty() || naming->CatalogsInStatements || OwnDatabase(catalog)) &&
         (schema.empty() || naming->SchemasInStatements || OwnDatabase(schema));
}

// True only for "main", in any letter case, on a source whose product name contains SQLITE. On
// other sources "main" is a qualifier like any other and is looked up as given.
bool TDbAdoDatabaseMetadata::OwnDatabase(const std::string& qualifier) {
  if (LowerCase(qualifier) != "main") return false;
  Ref<IDbAdoConnection> c = RefCast<IDbAdoConnection>(GetConnection());
  const std::shared_ptr<TAdoConnection> ado = c ? c->GetAdoConnection() : nullptr;
  return ado && UpperCase(ado->DbmsName()).find("SQLITE") != std::string::npos;
}

// Turns the own database's name into an empty string, which MakeRestrictions sends as no
// restriction. Rows can still report "main", because only the lookup value is changed.
std::string TDbAdoDatabaseMetadata::LookupQualifier(const std::string& qualifier) {
  return OwnDatabase(qualifier) ? std::string() : qualifier;
}

// Escapes a literal name so that a source reading patterns matches that name alone. With the
// escape "\", a_b becomes a\_b and a\b becomes a\\b. Without an escape, or on a closed source, the
// name comes back unchanged, and its _ and % may then act as wildcards.
std::string TDbAdoDatabaseMetadata::ExactPattern(const std::string& name) {
  const TAdoNaming* naming = Naming();
  if (!naming || naming->PatternEscape.empty()) return name;
  std::string pattern;
  for (char c : name) {
    // The escape character has to be escaped too, or a name holding it would be read as escaping
    // the character after it.
    if (c == '_' || c == '%' || naming->PatternEscape.find(c) != std::string::npos)
      pattern += naming->PatternEscape;
    pattern += c;
  }
  return pattern;
}

std::string TDbAdoDatabaseMetadata::GetDatabaseProductVersion() {
  Ref<IDbAdoConnection> c = RefCast<IDbAdoConnection>(GetConnection());
  // Only the cast is tested here: a connection that is not an ADO one gives an empty version.
  return c ? c->GetAdoConnection()->Version() : std::string();
}

std::string TDbAdoDatabaseMetadata::GetDriverName() {
  // The base name is kept as the prefix, so a change of the base class's driver name shows here as
  // well.
  return TDbAbstractDatabaseMetadata::GetDriverName() + " for Microsoft ADO";
}

std::string TDbAdoDatabaseMetadata::GetNumericFunctions() {
  // This list and the three after it are fixed texts in Transact-SQL's vocabulary. They do not
  // depend on the data source behind the connection.
  return "ABS,ACOS,ASIN,ATAN,ATN2,CEILING,COS,COT,DEGREES,EXP,FLOOR,LOG,LOG10,PI,POWER,RADIANS,"
         "RAND,ROUND,SIGN,SIN,SQUARE,SQRT,TAN";
}

std::string TDbAdoDatabaseMetadata::GetStringFunctions() {
  return "ASCII,CHAR,CHARINDEX,DIFFERENCE,LEFT,LEN,LOWER,LTRIM,NCHAR,PATINDEX,REPLACE,QUOTENAME,"
         "REPLICATE,REVERSE,RIGHT,RTRIM,SOUNDEX,SPACE,STR,STUFF,SUBSTRING,UNICODE,UPPER";
}

std::string TDbAdoDatabaseMetadata::GetSystemFunctions() {
  return "APP_NAME,CASE,CAST,CONVERT,COALESCE,CURRENT_TIMESTAMP,CURRENT_USER,DATALENGTH,@@ERROR,"
         "FORMATMESSAGE,GETANSINULL,HOST_ID,HOST_NAME,IDENT_INCR,IDENT_SEED,@@IDENTITY,IDENTITY,"
         "ISDATE,ISNULL,ISNUMERIC,NEWID,NULLIF,PARSENAME,PERMISSIONS,@@ROWCOUNT,SESSION_USER,"
         "STATS_DATE,SYSTEM_USER,@@TRANCOUNT,USER_NAME";
}

std::string TDbAdoDatabaseMetadata::GetTimeDateFunctions() {
  return "DATEADD,DATEDIFF,DATENAME,DATEPART,DAY,GETDATE,MONTH,YEAR";
}

// Fills the shared table from the open connection. On a connection that is missing or not open it
// returns with schemasLoaded_ still false, so the next OpenSchemaRowset tries again instead of
// settling for an empty list.
void TDbAdoDatabaseMetadata::LoadSupportedSchemas() {
  if (!adoConnection_) {
    Ref<IDbAdoConnection> c = RefCast<IDbAdoConnection>(GetConnection());
    if (c) adoConnection_ = c->GetAdoConnection();
  }
  if (!adoConnection_ || adoConnection_->State() != adStateOpen) return;
  // The new list is built aside, so the data source is queried without the lock held and other
  // threads see either the old table or the complete new one.
  std::vector<TDbAdoSchemaEntry> loaded;
  for (const TAdoSchemaInfo& info : adoConnection_->GetSchemas())
    loaded.push_back(
        {info.RowsetName, info.RestrictionMask, SchemaGuidToAdoSchema(info.RowsetName)});
  {
    const std::lock_guard<std::mutex> lock(SchemasGuard());
    SupportedSchemas() = std::move(loaded);
  }
  // Set only after the table is in place. If GetSchemas throws, the flag stays false and the old
  // table is untouched.
  schemasLoaded_ = true;
}

// Returns the position of an ADO schema number in the shared table, or -1 when it is not listed.
// The position holds only until the next load replaces the table, so treat it as an answer of yes
// or no rather than an index to keep.
int32_t TDbAdoDatabaseMetadata::SchemaIndexOf(int32_t schema) {
  const std::lock_guard<std::mutex> lock(SchemasGuard());
  const std::vector<TDbAdoSchemaEntry>& table = SupportedSchemas();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].AdoSchema == schema) return static_cast<int32_t>(i);
  return -1;
}

// Builds the restriction array for a schema rowset, one element per argument in the order given. A
// schema missing from the table gives a null Variant instead of an array.
Variant TDbAdoDatabaseMetadata::MakeRestrictions(int32_t schema,
                                                 const std::vector<std::string>& args) {
  uint32_t mask = 0;
  {
    // The search is written out here instead of calling SchemaIndexOf: that method locks the same
    // mutex, which is not recursive, and the mask has to be read under the lock that found its
    // row. The mask is copied out so that the array is built unlocked.
    const std::lock_guard<std::mutex> lock(SchemasGuard());
    const std::vector<TDbAdoSchemaEntry>& table = SupportedSchemas();
    size_t index = 0;
    while (index < table.size() && table[index].AdoSchema != schema) ++index;
    if (index == table.size()) return Variant::MakeNull();
    mask = table[index].RestrictionMask;
  }
  // The bounds are inclusive: three arguments give 0 to 2.
  Variant result = VarArrayCreate({0, static_cast<int>(args.size()) - 1}, varVariant);
  for (size_t i = 0; i < args.size(); ++i) {
    // Bit i of the mask says whether the source accepts restriction i. With mask 19 (binary
    // 10011), arguments 0, 1 and 4 are passed and 2 and 3 are left out. The test i < 32 comes
    // first because shifting a 32-bit value by 32 or more is undefined.
    const bool accepted = i < 32 && ((mask >> i) & 1) != 0;
    // An unaccepted or empty argument still takes its place as an unassigned element, since
    // restrictions are known by position. Empty therefore means "do not restrict", never "match an
    // empty name", and a restriction the source does not accept is dropped without notice, so more
    // rows than asked for may come back.
    VarArrayPut(result, accepted && !args[i].empty() ? Variant(args[i]) : Unassigned(),
                {static_cast<int>(i)});
  }
  return result;
}

// Opens a schema rowset, or returns null when the source does not list the schema or fails to
// produce it. Callers cannot tell the two apart and treat both as no rows.
std::shared_ptr<TAdoRecordset> TDbAdoDatabaseMetadata::OpenSchemaRowset(
    int32_t schema, const std::vector<std::string>& args) {
  // The load has to come before the support test, which relies on the loaded table.
  if (!schemasLoaded_) LoadSupportedSchemas();
  if (!IsSchemaSupported(schema)) return nullptr;
  try {
    const Variant restrictions = MakeRestrictions(schema, args);
    Ref<IDbAdoConnection> c = RefCast<IDbAdoConnection>(GetConnection());
    // Counted before the call, so an attempt that fails is counted as well.
    ++schemaRowsetsOpened_;
    return c->GetAdoConnection()->OpenSchema(schema, restrictions);
  } catch (const Exception&) {
    // A rowset the data source cannot produce under these restrictions
    // gives an empty result.
    return nullptr;
  }
}

// The plain route for a catalog: one rowset, no pinning to a table name, rows filtered by accept
// and rewritten by row. The callback refers to the caller's arguments by reference, so it must run
// before this call returns. Catalogs that need a name matched exactly go through CopyTableRows
// instead.
Ref<IDbResultSet> TDbAdoDatabaseMetadata::ReadRowset(const std::string& key,
                                                     const TDbMetadataColumnDefs& layout,
                                                     int32_t schema,
                                                     const std::vector<std::string>& args,
                                                     const std::string& sort, const TRowWriter& row,
                                                     const TRowFilter& accept) {
  return CachedCatalog(key, layout, [&](const Ref<IDbVirtualResultSet>& target) {
    CopyRowset(*target, schema, args, sort, row, accept, nullptr);
  });
}

// Copies the rows of one schema rowset into target and returns how many were inserted, which
// CopyTableRows uses to decide on a second lookup. When table is given, the rowset is read twice:
// once to settle on a single table name, then to copy that table's rows. A rowset that did not
// open gives 0.
int32_t TDbAdoDatabaseMetadata::CopyRowset(IDbResultSet& target, int32_t schema,
                                           const std::vector<std::string>& args,
                                           const std::string& sort, const TRowWriter& row,
                                           const TRowFilter& accept, const std::string* table) {
  std::shared_ptr<TAdoRecordset> rowset = OpenSchemaRowset(schema, args);
  if (!rowset) return 0;
  // Sorting is set on the recordset before a result set reads it. Unlike a failure to open, a
  // failure to sort is raised to the caller and not turned into an empty result.
  if (!sort.empty()) {
    try {
      rowset->SetSort(sort);
    } catch (const EComError& e) {
      RaiseAdoError(e);
    }
  }
  Ref<TDbAdoResultSet> source(
      new TDbAdoResultSet(GetConnection()->CreateStatement(), rowset, std::string()));
  // The one table of the name: exactly so, else alone in differing from it
  // in letter case.
  std::string pinned;
  if (table) {
    std::vector<std::string> alike;
    while (source->Next()) {
      const std::string name = source->GetStringByName("TABLE_NAME");
      // An exact match replaces all candidates gathered so far and ends the scan: asked for
      // "Orders", a source holding ORDERS and Orders gives only Orders.
      if (name == *table) {
        alike = {name};
        break;
      }
      // The same name is added once only. A columns rowset has a row for each column, so without
      // the search a table of five columns would count as five candidates and be refused as
      // ambiguous.
      if (AnsiUpperCase(name) == AnsiUpperCase(*table) &&
          std::find(alike.begin(), alike.end(), name) == alike.end())
        alike.push_back(name);
    }
    // The scan has moved the cursor, so it goes back before the first row; otherwise the copy
    // below would miss the rows already read.
    source->BeforeFirst();
    // None found, or several that differ only in letter case: asked for "orders" where ORDERS and
    // Orders both exist, no rows are copied, rather than the columns of two tables mixed together.
    if (alike.size() != 1) {
      source->Close();
      return 0;
    }
    pinned = alike.front();
  }
  int32_t copied = 0;
  while (source->Next()) {
    // Compared with the name as the source spells it, not as the caller did, so a match found by
    // ignoring letter case still copies its rows.
    if (table && source->GetStringByName("TABLE_NAME") != pinned) continue;
    // Runs after the name test, and a row refused here is not counted. The returned number can
    // thus be 0 although the table exists.
    if (accept && !accept(*source)) continue;
    target.MoveToInsertRow();
    row(*source, target);
    target.InsertRow();
    ++copied;
  }
  source->Close();
  return copied;
}

// Looks a table up under the spellings a source may need and stops at the first that copies rows.
// With pattern false the name is literal. With pattern true it is first tried as a literal name
// and only then as a pattern, so asking for a_b gives the table a_b when there is one, and tables
// such as axb only when that gave nothing. The arguments callback places the schema and table in
// the restriction order of the rowset.
void TDbAdoDatabaseMetadata::CopyTableRows(
    IDbResultSet& target, int32_t schema, const std::string& schemaName, const std::string& table,
    bool pattern,
    const std::function<std::vector<std::string>(const std::string&, const std::string&)>&
        arguments,
    const std::string& sort, const TRowWriter& row, const TRowFilter& accept) {
  if (!pattern) {
    // A data source that reads the escapes of a name as a pattern's (the
    // SQLite driver's) finds a name holding its escape only escaped.
    const TAdoNaming* naming = Naming();
    // The name goes first as written. Only if no row was copied and the name contains the escape
    // is it sent again escaped: a\b, then a\\b with the escape "\". Both tries pin the rows to the
    // unescaped name.
    if (CopyRowset(target, schema, arguments(schemaName, table), sort, row, accept, &table) == 0 &&
        naming && !naming->PatternEscape.empty() &&
        table.find_first_of(naming->PatternEscape) != std::string::npos)
      CopyRowset(target, schema, arguments(schemaName, ExactPattern(table)), sort, row, accept,
                 &table);
    return;
  }
  const std::string exactSchema = ExactPattern(schemaName);
  const std::string exactTable = ExactPattern(table);
  // Filled by DriverPattern but not needed afterwards: this try already pins the rows to the table
  // name given.
  std::string named;
  // The first try, with schema and table escaped. It is also the last when escaping changed
  // neither string, because the second would repeat the same lookup.
  if (CopyRowset(target, schema, arguments(exactSchema, DriverPattern(exactTable, named)), sort,
                 row, accept, &table) > 0 ||
      (exactSchema == schemaName && exactTable == table))
    return;
  std::string exact;
  // The second try reads the caller's text as a pattern. If DriverPattern finds that it can name
  // only one table, exact holds that name and the rows are pinned to it; otherwise each row the
  // source returns may be copied.
  const std::string lookup = DriverPattern(table, exact);
  CopyRowset(target, schema, arguments(schemaName, lookup), sort, row, accept,
             exact.empty() ? nullptr : &exact);
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetProcedures(const std::string& catalog,
                                                        const std::string& schemaPattern,
                                                        const std::string& procedureNamePattern) {
  // The fourth restriction is left empty, so procedures are not narrowed by their type.
  return ReadRowset(
      KeyOf({"get-procedures:", catalog, ":", schemaPattern, ":", procedureNamePattern}),
      ProceduresColumnDefs(), adSchemaProcedures, {catalog, schemaPattern, procedureNamePattern, ""},
      "", [](IDbResultSet& s, IDbResultSet& t) {
        t.UpdateStringByName("PROCEDURE_CAT", s.GetStringByName("PROCEDURE_CATALOG"));
        t.UpdateStringByName("PROCEDURE_SCHEM", s.GetStringByName("PROCEDURE_SCHEMA"));
        t.UpdateStringByName("PROCEDURE_NAME", s.GetStringByName("PROCEDURE_NAME"));
        t.UpdateStringByName("REMARKS", s.GetStringByName("DESCRIPTION"));
        // The source's numbers start one higher than the layout's: 1, 2 and 3 are stored as 0, 1
        // and 2.
        t.UpdateShortByName("PROCEDURE_TYPE",
                            static_cast<int16_t>(s.GetShortByName("PROCEDURE_TYPE") - 1));
      });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetProcedureColumns(
    const std::string& catalog, const std::string& schemaPattern,
    const std::string& procedureNamePattern, const std::string& columnNamePattern) {
  return ReadRowset(
      KeyOf({"get-procedure-columns:", catalog, ":", schemaPattern, ":", procedureNamePattern,
             ":", columnNamePattern}),
      ProcedureColumnsColumnDefs(), adSchemaProcedureParameters,
      {catalog, schemaPattern, procedureNamePattern}, "", [](IDbResultSet& s, IDbResultSet& t) {
        t.UpdateStringByName("PROCEDURE_CAT", s.GetStringByName("PROCEDURE_CATALOG"));
        t.UpdateStringByName("PROCEDURE_SCHEM", s.GetStringByName("PROCEDURE_SCHEMA"));
        t.UpdateStringByName("PROCEDURE_NAME", s.GetStringByName("PROCEDURE_NAME"));
        t.UpdateStringByName("COLUMN_NAME", s.GetStringByName("PARAMETER_NAME"));
        int16_t kind = 0;
        // The source and the layout number the parameter kinds differently: 2 and 3 change places,
        // 1 and 4 stay as they are, and any other value becomes 0.
        switch (s.GetShortByName("PARAMETER_TYPE")) {
          case 1: kind = 1; break;
          case 2: kind = 3; break;
          case 3: kind = 2; break;
          case 4: kind = 4; break;
          default: kind = 0;
        }
        t.UpdateShortByName("COLUMN_TYPE", kind);
        t.UpdateShortByName("DATA_TYPE",
                            static_cast<int16_t>(AdoTypeToSqlType(s.GetShortByName("DATA_TYPE"))));
        t.UpdateStringByName("TYPE_NAME", s.GetStringByName("TYPE_NAME"));
        t.UpdateIntByName("PRECISION", s.GetIntByName("NUMERIC_PRECISION"));
        t.UpdateIntByName("LENGTH", s.GetIntByName("CHARACTER_OCTET_LENGTH"));
        t.UpdateShortByName("SCALE", s.GetShortByName("NUMERIC_SCALE"));
        // 2 remains for whatever is neither "NO" nor "YES", such as an empty text; those two give
        // 0 and 1.
        int16_t nullable = 2;
        const std::string isNullable = s.GetStringByName("IS_NULLABLE");
        if (isNullable == "NO") nullable = 0;
        if (isNullable == "YES") nullable = 1;
        t.UpdateShortByName("NULLABLE", nullable);
        t.UpdateStringByName("REMARKS", s.GetStringByName("DESCRIPTION"));
      });
}

// Returns the text to send to the source for a pattern. It sets exact only when the pattern has a
// doubled escape and no wildcard of its own; in every other case exact is empty and the pattern
// comes back unchanged.
std::string TDbAdoDatabaseMetadata::DriverPattern(const std::string& pattern,
                                                  std::string& exact) {
  // A pattern that names one table whose name holds the escape itself: the
  // PostgreSQL driver finds no table by its escaped escape. Each of those
  // then stands for any one character, and the rows keep that name alone.
  exact.clear();
  const TAdoNaming* naming = Naming();
  const std::string escape = naming ? naming->PatternEscape : std::string();
  // Only a one-character escape is handled, since the loop compares single characters. A pattern
  // without a doubled escape needs no rewriting.
  if (escape.size() != 1 || pattern.find(escape + escape) == std::string::npos) return pattern;
  std::string lookup;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // An escape and the character after it are taken together. With the escape "\", the pattern
    // a\\b\_c gives lookup a_b\_c and exact a\b_c: the doubled escape turns into the wildcard _,
    // while \_ stays escaped for the source. An escape at the very end has nothing after it and is
    // copied as an ordinary character.
    if (c == escape[0] && i + 1 < pattern.size()) {
      const char next = pattern[++i];
      exact += next;
      lookup += next == escape[0] ? std::string("_") : escape + next;
      continue;
    }
    // A wildcard that is not escaped means that the pattern can match several tables. The part of
    // exact gathered so far is dropped, because callers take a non-empty value for the one name
    // wanted.
    if (c == '_' || c == '%') {
      exact.clear();
      return pattern;
    }
    exact += c;
    lookup += c;
  }
  return lookup;
}

// Lists tables through ReadRowset with four restrictions: catalog, schema, table pattern and
// types. The catalog and the table pattern may be changed for the lookup, while the key is made
// from the arguments as they came.
Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetTables(const std::string& catalog,
                                                    const std::string& schemaPattern,
                                                    const std::string& tableNamePattern,
                                                    const std::vector<std::string>& types) {
  std::string key = KeyOf({"get-tables:", catalog, ":", schemaPattern, ":", tableNamePattern});
  // All types travel in one restriction, separated by commas: TABLE and VIEW give "TABLE,VIEW".
  // With no types the text is empty and the rows are not restricted by type.
  std::string joined;
  for (const std::string& type : types) {
    key += ":" + type;
    joined += (joined.empty() ? "" : ",") + type;
  }
  // Where neither is named, the connection's own catalog, as the native
  // drivers read their own database: a data source whose catalogs are
  // databases would list every database's tables of the name.
  std::string narrowed = catalog;
  const TAdoNaming* naming = Naming();
  // LookupQualifier leaves the catalog open when the connection's own is SQLite's "main".
  if (narrowed.empty() && schemaPattern.empty() && naming && naming->CatalogsInStatements)
    narrowed = LookupQualifier(GetConnection()->GetCatalog());
  std::string exact;
  const std::string lookup = DriverPattern(tableNamePattern, exact);
  return ReadRowset(key, TablesColumnDefs(), adSchemaTables,
                    {narrowed, schemaPattern, lookup, joined}, "",
                    [](IDbResultSet& s, IDbResultSet& t) {
                      t.UpdateStringByName("TABLE_CAT", s.GetStringByName("TABLE_CATALOG"));
                      t.UpdateStringByName("TABLE_SCHEM", s.GetStringByName("TABLE_SCHEMA"));
                      t.UpdateStringByName("TABLE_NAME", s.GetStringByName("TABLE_NAME"));
                      t.UpdateStringByName("TABLE_TYPE", s.GetStringByName("TABLE_TYPE"));
                      t.UpdateStringByName("REMARKS", s.GetStringByName("DESCRIPTION"));
                    },
                    [&exact](IDbResultSet& s) {
                      // Where the lookup had to use _ for the escape character, it may return
                      // other tables as well: a_b sent for a\b also matches axb. This test drops
                      // them; with exact empty, every row passes.
                      return exact.empty() || s.GetStringByName("TABLE_NAME") == exact;
                    });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetSchemas() {
  return ReadRowset("get-schemas", SchemasColumnDefs(), adSchemaSchemata, {}, "",
                    [](IDbResultSet& s, IDbResultSet& t) {
                      t.UpdateStringByName("TABLE_SCHEM", s.GetStringByName("SCHEMA_NAME"));
                    });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetCatalogs() {
  return ReadRowset("get-catalogs", CatalogsColumnDefs(), adSchemaCatalogs, {}, "",
                    [](IDbResultSet& s, IDbResultSet& t) {
                      t.UpdateStringByName("TABLE_CAT", s.GetStringByName("CATALOG_NAME"));
                    });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetTableTypes() {
  // Filled from the constant list, so no schema rowset is opened.
  return CachedCatalog("get-table-types", TableTypesColumnDefs(),
                       [](const Ref<IDbVirtualResultSet>& target) {
                         for (const char* type : kTableTypes) {
                           target->MoveToInsertRow();
                           target->UpdateStringByName("TABLE_TYPE", type);
                           target->InsertRow();
                         }
                       });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetColumns(const std::string& catalog,
                                                     const std::string& schemaPattern,
                                                     const std::string& tableNamePattern,
                                                     const std::string& columnNamePattern) {
  const std::string key = KeyOf(
      {"get-columns:", catalog, ":", schemaPattern, ":", tableNamePattern, ":", columnNamePattern});
  return CachedCatalog(key, ColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& target) {
    // Copies, because SourceQualifiers may move the schema into the catalog. The callbacks below
    // refer to these changed values.
    std::string tableCatalog = catalog, tableSchema = schemaPattern;
    // A qualifier the source cannot use leaves the result without rows and the source unasked.
    if (!SourceQualifiers(tableCatalog, tableSchema)) return;
    // The columns keep the qualifiers the query named the table by.
    const TRowWriter row = [&](IDbResultSet& s, IDbResultSet& t) {
      t.UpdateStringByName("TABLE_CAT", tableCatalog);
      t.UpdateStringByName("TABLE_SCHEM", tableSchema);
      t.UpdateStringByName("TABLE_NAME", s.GetStringByName("TABLE_NAME"));
      t.UpdateStringByName("COLUMN_NAME", s.GetStringByName("COLUMN_NAME"));
      t.UpdateIntByName("COLUMN_SIZE", s.GetIntByName("CHARACTER_MAXIMUM_LENGTH"));
      t.UpdateIntByName("BUFFER_LENGTH", s.GetIntByName("CHARACTER_MAXIMUM_LENGTH"));
      t.UpdateIntByName("DECIMAL_DIGITS", s.GetIntByName("NUMERIC_SCALE"));
      t.UpdateIntByName("NUM_PREC_RADIX", s.GetIntByName("NUMERIC_PRECISION"));
      // IS_NULLABLE is read as a boolean for the number here and as text for the column of the
      // same name further down.
      t.UpdateIntByName("NULLABLE", s.GetBooleanByName("IS_NULLABLE") ? 1 : 0);
      t.UpdateStringByName("REMARKS", s.GetStringByName("DESCRIPTION"));
      // A column without a default has a null default, not an empty one.
      if (!s.IsNullByName("COLUMN_DEFAULT"))
        t.UpdateStringByName("COLUMN_DEF", s.GetStringByName("COLUMN_DEFAULT"));
      t.UpdateIntByName("SQL_DATETIME_SUB", s.GetIntByName("DATETIME_PRECISION"));
      t.UpdateIntByName("CHAR_OCTET_LENGTH", s.GetIntByName("CHARACTER_OCTET_LENGTH"));
      t.UpdateIntByName("ORDINAL_POSITION", s.GetIntByName("ORDINAL_POSITION"));
      t.UpdateStringByName("IS_NULLABLE", s.GetStringByName("IS_NULLABLE"));
      // A column whose type the source cannot name (a SQLite column
      // declared without one) keeps each value as it was given: the
      // integer 1 and the text '1' read alike, so it locates no row.
      if (s.GetStringByName("TYPE_NAME").empty()) t.UpdateBooleanByName("SEARCHABLE", false);
      t.UpdateStringByName("TYPE_NAME", s.GetStringByName("TYPE_NAME"));
    };
    // Lookup and rows part ways here: for SQLite's own database the source is asked without a
    // catalog, while the row writer still stores "main".
    const std::string lookupCatalog = LookupQualifier(tableCatalog);
    CopyTableRows(
        *target, adSchemaColumns, LookupQualifier(tableSchema), tableNamePattern, true,
        [&](const std::string& schema, const std::string& table) {
          // The catalog and the column pattern are the same in each try; only the schema and table
          // spelling change. The column pattern is passed as it came, without the treatment a
          // table name gets.
          return std::vector<std::string>{lookupCatalog, schema, table, columnNamePattern};
        },
        "ORDINAL_POSITION", row);
  });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetColumnPrivileges(
    const std::string& catalog, const std::string& schema, const std::string& table,
    const std::string& columnNamePattern) {
  return ReadRowset(
      KeyOf({"get-column-privileges:", catalog, ":", schema, ":", table, ":", columnNamePattern}),
      ColumnPrivilegesColumnDefs(), adSchemaColumnPrivileges,
      {catalog, schema, table, columnNamePattern}, "", [](IDbResultSet& s, IDbResultSet& t) {
        t.UpdateStringByName("TABLE_CAT", s.GetStringByName("TABLE_CATALOG"));
        t.UpdateStringByName("TABLE_SCHEM", s.GetStringByName("TABLE_SCHEMA"));
        t.UpdateStringByName("TABLE_NAME", s.GetStringByName("TABLE_NAME"));
        t.UpdateStringByName("COLUMN_NAME", s.GetStringByName("COLUMN_NAME"));
        t.UpdateStringByName("GRANTOR", s.GetStringByName("GRANTOR"));
        t.UpdateStringByName("GRANTEE", s.GetStringByName("GRANTEE"));
        t.UpdateStringByName("PRIVILEGE", s.GetStringByName("PRIVILEGE_TYPE"));
        // The source's boolean becomes the text the layout uses.
        t.UpdateStringByName("IS_GRANTABLE", s.GetBooleanByName("IS_GRANTABLE") ? "YES" : "NO");
      });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetTablePrivileges(const std::string& catalog,
                                                             const std::string& schemaPattern,
                                                             const std::string& tableNamePattern) {
  return ReadRowset(
      KeyOf({"get-table-privileges:", catalog, ":", schemaPattern, ":", tableNamePattern}),
      TablePrivilegesColumnDefs(), adSchemaTablePrivileges,
      {catalog, schemaPattern, tableNamePattern}, "", [](IDbResultSet& s, IDbResultSet& t) {
        t.UpdateStringByName("TABLE_CAT", s.GetStringByName("TABLE_CATALOG"));
        t.UpdateStringByName("TABLE_SCHEM", s.GetStringByName("TABLE_SCHEMA"));
        t.UpdateStringByName("TABLE_NAME", s.GetStringByName("TABLE_NAME"));
        t.UpdateStringByName("GRANTOR", s.GetStringByName("GRANTOR"));
        t.UpdateStringByName("GRANTEE", s.GetStringByName("GRANTEE"));
        t.UpdateStringByName("PRIVILEGE", s.GetStringByName("PRIVILEGE_TYPE"));
        t.UpdateStringByName("IS_GRANTABLE", s.GetBooleanByName("IS_GRANTABLE") ? "YES" : "NO");
      });
}

// The shared route for catalogs of one table whose rowset takes catalog, schema and table as its
// first three restrictions. Like GetColumns it fits the qualifiers first, returns no rows when
// they cannot be used, and leaves the choice of name spelling to CopyTableRows.
Ref<IDbResultSet> TDbAdoDatabaseMetadata::ReadTableRowset(
    const std::string& key, const TDbMetadataColumnDefs& layout, int32_t schema,
    const std::string& catalog, const std::string& schemaName, const std::string& table,
    bool pattern, const TRowWriter& row, const TRowFilter& accept) {
  return CachedCatalog(key, layout, [&](const Ref<IDbVirtualResultSet>& target) {
    std::string tableCatalog = catalog, tableSchema = schemaName;
    if (!SourceQualifiers(tableCatalog, tableSchema)) return;
    const std::string lookupCatalog = LookupQualifier(tableCatalog);
    CopyTableRows(
        *target, schema, LookupQualifier(tableSchema), table, pattern,
        [&](const std::string& schemaArg, const std::string& tableArg) {
          return std::vector<std::string>{lookupCatalog, schemaArg, tableArg};
        },
        "", row, accept);
  });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetVersionColumns(const std::string& catalog,
                                                            const std::string& schema,
                                                            const std::string& table) {
  // The columns rowset serves here too: the table is found as a pattern, and the filter at the end
  // picks the columns wanted.
  return ReadTableRowset(
      KeyOf({"get-version-columns:", catalog, ":", schema, ":", table}), VersionColumnsColumnDefs(),
      adSchemaColumns, catalog, schema, table, true,
      [](IDbResultSet& s, IDbResultSet& t) {
        t.UpdateShortByName("SCOPE", 0);
        t.UpdateStringByName("COLUMN_NAME", s.GetStringByName("COLUMN_NAME"));
        t.UpdateShortByName("DATA_TYPE",
                            static_cast<int16_t>(AdoTypeToSqlType(s.GetShortByName("DATA_TYPE"))));
        t.UpdateStringByName("TYPE_NAME", s.GetStringByName("TYPE_NAME"));
        t.UpdateIntByName("COLUMN_SIZE", s.GetIntByName("CHARACTER_OCTET_LENGTH"));
        t.UpdateIntByName("BUFFER_LENGTH", s.GetIntByName("CHARACTER_OCTET_LENGTH"));
        t.UpdateShortByName("DECIMAL_DIGITS",
                            static_cast<int16_t>(s.GetIntByName("NUMERIC_SCALE")));
        t.UpdateShortByName("PSEUDO_COLUMN", 0);
      },
      [](IDbResultSet& s) { return (s.GetIntByName("COLUMN_FLAGS") & 0x200) != 0; });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetPrimaryKeys(const std::string& catalog,
                                                         const std::string& schema,
                                                         const std::string& table) {
  // The name is passed as literal (pattern false), so _ and % in it are never widened into a
  // pattern search by CopyTableRows.
  return ReadTableRowset(KeyOf({"get-primary-keys:", catalog, ":", schema, ":", table}),
                         PrimaryKeysColumnDefs(), adSchemaPrimaryKeys, catalog, schema, table,
                         false, [](IDbResultSet& s, IDbResultSet& t) {
                           t.UpdateStringByName("TABLE_CAT", s.GetStringByName("TABLE_CATALOG"));
                           t.UpdateStringByName("TABLE_SCHEM", s.GetStringByName("TABLE_SCHEMA"));
                           t.UpdateStringByName("TABLE_NAME", s.GetStringByName("TABLE_NAME"));
                           t.UpdateStringByName("COLUMN_NAME", s.GetStringByName("COLUMN_NAME"));
                           t.UpdateShortByName("KEY_SEQ", s.GetShortByName("ORDINAL"));
                           // Not every source's rowset has this column, and column numbers start
                           // at 1. Where it is absent the key's name is left unset in the row.
                           if (s.FindColumn("PK_NAME") > 0)
                             t.UpdateStringByName("PK_NAME", s.GetStringByName("PK_NAME"));
                         });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetImportedKeys(const std::string& catalog,
                                                          const std::string& schema,
                                                          const std::string& table) {
  // Restricts only the foreign side. The empty primary side becomes unassigned restrictions, so
  // the keys to every referenced table are listed.
  return GetCrossReference("", "", "", catalog, schema, table);
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetExportedKeys(const std::string& catalog,
                                                          const std::string& schema,
                                                          const std::string& table) {
  // The mirror of GetImportedKeys: the table is the primary side, and the referencing tables are
  // left open.
  return GetCrossReference(catalog, schema, table, "", "", "");
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetCrossReference(
    const std::string& primaryCatalog, const std::string& primarySchema,
    const std::string& primaryTable, const std::string& foreignCatalog,
    const std::string& foreignSchema, const std::string& foreignTable) {
  // The six restrictions must stay in this order, primary side first, as they are matched by
  // position. The imported and exported keys come through here as well and so use the same form of
  // key.
  return ReadRowset(
      KeyOf({"get-cross-reference:", primaryCatalog, ":", primarySchema, ":", primaryTable, ":",
             foreignCatalog, ":", foreignSchema, ":", foreignTable}),
      CrossReferenceColumnDefs(), adSchemaForeignKeys,
      {primaryCatalog, primarySchema, primaryTable, foreignCatalog, foreignSchema, foreignTable},
      "", [](IDbResultSet& s, IDbResultSet& t) {
        t.UpdateStringByName("PKTABLE_CAT", s.GetStringByName("PK_TABLE_CATALOG"));
        t.UpdateStringByName("PKTABLE_SCHEM", s.GetStringByName("PK_TABLE_SCHEMA"));
        t.UpdateStringByName("PKTABLE_NAME", s.GetStringByName("PK_TABLE_NAME"));
        t.UpdateStringByName("PKCOLUMN_NAME", s.GetStringByName("PK_COLUMN_NAME"));
        t.UpdateStringByName("FKTABLE_CAT", s.GetStringByName("FK_TABLE_CATALOG"));
        t.UpdateStringByName("FKTABLE_SCHEM", s.GetStringByName("FK_TABLE_SCHEMA"));
        t.UpdateStringByName("FKTABLE_NAME", s.GetStringByName("FK_TABLE_NAME"));
        t.UpdateStringByName("FKCOLUMN_NAME", s.GetStringByName("FK_COLUMN_NAME"));
        t.UpdateShortByName("KEY_SEQ", s.GetShortByName("ORDINAL"));
        t.UpdateStringByName("FK_NAME", s.GetStringByName("FK_NAME"));
        t.UpdateStringByName("PK_NAME", s.GetStringByName("PK_NAME"));
        t.UpdateIntByName("DEFERRABILITY", s.GetShortByName("DEFERRABILITY"));
      });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetTypeInfo() {
  // The types are the provider's own and need no restriction; each type number is translated to
  // the layer's by AdoTypeToSqlType.
  return ReadRowset(
      "get-type-info", TypeInfoColumnDefs(), adSchemaProviderTypes, {}, "",
      [](IDbResultSet& s, IDbResultSet& t) {
        t.UpdateStringByName("TYPE_NAME", s.GetStringByName("TYPE_NAME"));
        t.UpdateShortByName("DATA_TYPE",
                            static_cast<int16_t>(AdoTypeToSqlType(s.GetShortByName("DATA_TYPE"))));
        t.UpdateIntByName("PRECISION", 0);
        t.UpdateStringByName("LITERAL_PREFIX", s.GetStringByName("LITERAL_PREFIX"));
        t.UpdateStringByName("LITERAL_SUFFIX", s.GetStringByName("LITERAL_SUFFIX"));
        t.UpdateStringByName("CREATE_PARAMS", s.GetStringByName("CREATE_PARAMS"));
        t.UpdateShortByName("NULLABLE", s.GetBooleanByName("IS_NULLABLE") ? 1 : 0);
        t.UpdateBooleanByName("CASE_SENSITIVE", s.GetBooleanByName("CASE_SENSITIVE"));
        t.UpdateShortByName("SEARCHABLE", s.GetShortByName("SEARCHABLE"));
        t.UpdateBooleanByName("UNSIGNED_ATTRIBUTE", s.GetBooleanByName("UNSIGNED_ATTRIBUTE"));
        t.UpdateBooleanByName("FIXED_PREC_SCALE", s.GetBooleanByName("FIXED_PREC_SCALE"));
        t.UpdateBooleanByName("AUTO_INCREMENT", false);
        t.UpdateStringByName("LOCAL_TYPE_NAME", s.GetStringByName("LOCAL_TYPE_NAME"));
        t.UpdateShortByName("MINIMUM_SCALE", s.GetShortByName("MINIMUM_SCALE"));
        t.UpdateShortByName("MAXIMUM_SCALE", s.GetShortByName("MAXIMUM_SCALE"));
      });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetIndexInfo(const std::string& catalog,
                                                       const std::string& schema,
                                                       const std::string& table, bool unique,
                                                       bool approximate) {
  // The table is the fifth restriction of this rowset. The two empty texts hold the third and
  // fourth places; without them the table name would restrict something else.
  return ReadRowset(
      KeyOf({"get-index-info:", catalog, ":", schema, ":", table, ":", unique ? "-1" : "0", ":",
             approximate ? "-1" : "0"}),
      IndexInfoColumnDefs(), adSchemaIndexes, {catalog, schema, "", "", table}, "",
      [](IDbResultSet& s, IDbResultSet& t) {
        t.UpdateStringByName("TABLE_CAT", s.GetStringByName("TABLE_CATALOG"));
        t.UpdateStringByName("TABLE_SCHEM", s.GetStringByName("TABLE_SCHEMA"));
        t.UpdateStringByName("TABLE_NAME", s.GetStringByName("TABLE_NAME"));
        // The source says whether an index is unique and the layout whether it is not, hence the
        // negation. The filter below reads the source's row and so uses the value as it is.
        t.UpdateBooleanByName("NON_UNIQUE", !s.GetBooleanByName("UNIQUE"));
        t.UpdateStringByName("INDEX_QUALIFIER", s.GetStringByName("INDEX_CATALOG"));
        t.UpdateStringByName("INDEX_NAME", s.GetStringByName("INDEX_NAME"));
        t.UpdateShortByName("TYPE", s.GetShortByName("TYPE"));
        t.UpdateShortByName("ORDINAL_POSITION", s.GetShortByName("ORDINAL_POSITION"));
        t.UpdateStringByName("COLUMN_NAME", s.GetStringByName("COLUMN_NAME"));
        t.UpdateIntByName("CARDINALITY", s.GetIntByName("CARDINALITY"));
        t.UpdateIntByName("PAGES", s.GetIntByName("PAGES"));
        t.UpdateStringByName("FILTER_CONDITION", s.GetStringByName("FILTER_CONDITION"));
      },
      // Unique indexes alone when asked for them: a keyless table's rows
      // are identified by the first one given.
      [unique](IDbResultSet& s) { return !unique || s.GetBooleanByName("UNIQUE"); });
}

Ref<IDbResultSet> TDbAdoDatabaseMetadata::GetUDTs(const std::string& catalog,
                                                  const std::string& schemaPattern,
                                                  const std::string& typeNamePattern,
                                                  const std::vector<int32_t>& types) {
  std::string key = KeyOf({"get-udts:", catalog, ":", schemaPattern, ":", typeNamePattern});
  for (int32_t type : types) key += ":" + std::to_string(type);
  // The callback adds no row, so the result has the layout's columns and is empty for any
  // arguments.
  return CachedCatalog(key, UDTsColumnDefs(), [](const Ref<IDbVirtualResultSet>&) {});
}
