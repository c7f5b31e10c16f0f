// The PostgreSQL catalog: answers by server version and the system-catalog
// queries mapped into the catalog layouts.

#include "db/drivers/postgresql/postgresql_database_metadata.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/default_identifier_convertor.h"
#include "db/dbc/virtual_result_set.h"
#include "db/drivers/kit/postgresql_tables.h"
#include "db/drivers/postgresql/postgresql_connection.h"
#include "db/drivers/postgresql/postgresql_utils.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// The table types in the order GetTableTypes lists them.
const char* const kTableTypes[] = {"TABLE",
                                   "VIEW",
                                   "INDEX",
                                   "SEQUENCE",
                                   "SYSTEM TABLE",
                                   "SYSTEM TOAST TABLE",
                                   "SYSTEM TOAST INDEX",
                                   "SYSTEM VIEW",
                                   "SYSTEM INDEX",
                                   "TEMPORARY TABLE",
                                   "TEMPORARY INDEX"};

// A pattern argument: "%" when absent.
std::string PatternOrAll(const std::string& pattern) {
  // Lets the queries keep their LIKE clause in place whether or not the caller gave a pattern,
  // since "%" matches every name. Callers that would rather leave the clause out test the argument
  // for empty themselves, as most schema filters here do.
  return pattern.empty() ? std::string("%") : pattern;
}

// The rule code of a referential action, from the trigger function's name
// part ("cascade") or the constraint's action letter ('c').
int16_t RuleCode(const std::string& action) {
  // The trigger names of older servers and the one-letter codes of the constraint catalog meet
  // here, so both branches of GetCrossReference report the same numbers. Whatever is not listed
  // falls to 3, the code for no action: "noaction", the letter 'a' and an empty text all end
  // there.
  if (action == "cascade" || action == "c") return 0;
  if (action == "restrict" || action == "r") return 1;
  if (action == "setnull" || action == "n") return 2;
  if (action == "setdefault" || action == "d") return 4;
  return 3;
}

// Whether values of the type (by its catalog name; an array's is its
// element's with "_" before it) compare by "=" as equal exactly when they
// are the same value. Not so json and xml (no equality), nor the geometric
// types (none, or one by area or within a tolerance).
bool HasEquality(const std::string& typeName) {
  // One leading underscore is taken off, so "_json" is looked up as "json" and an array shares the
  // answer of its element. The empty test comes first because typeName[0] is read right after it.
  const std::string element =
      !typeName.empty() && typeName[0] == '_' ? typeName.substr(1) : typeName;
  // The match is on the whole name: "jsonb" is not in the list and counts as having an equality.
  // GetColumns turns the answer into SEARCHABLE, so a name added here stops its columns from being
  // used to locate a row.
  for (const char* none :
       {"json", "xml", "point", "lseg", "path", "box", "polygon", "line", "circle"})
    if (element == none) return false;
  return true;
}

// The deferrability code of a foreign key.
int16_t DeferrabilityCode(bool deferrable, bool initiallyDeferred) {
  // The codes are 7 for not deferrable, 5 for initially deferred and 6 for deferrable but
  // initially immediate, as JDBC numbers them. The second flag is not looked at when the first is
  // false.
  if (!deferrable) return 7;
  return initiallyDeferred ? 5 : 6;
}

}  // namespace

// --- ACL items ----------------------------------------------------------------------

void ParseAclArray(const std::string& Text, TStrings& Items) {
  // Splits the text form of an ACL array into its items. For "{a=r/b,c=w/b}" the scan starts at 1,
  // past the opening brace, cuts "a=r/b" at the comma at index 6, and takes "c=w/b" after the
  // loop. An empty text adds nothing to Items, and what Items already holds stays.
  if (Text.empty()) return;
  std::vector<std::string> items;
  bool inQuotes = false;
  size_t start = 1;
  for (size_t i = 1; i < Text.size(); ++i) {
    const char c = Text[i];
    // A comma inside an array-quoted item belongs to a role name, so only commas outside quotes
    // cut. A quote with a backslash before it is part of the name and must not flip the state, or
    // the next comma would be judged wrongly.
    if (c == '"' && Text[i - 1] != '\\') {
      inQuotes = !inQuotes;
    } else if (c == ',' && !inQuotes) {
      items.push_back(Text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last item has no comma after it. It runs from start to just before the closing brace,
  // hence the length of size - 1 - start. For "{}" this is an empty text, which is dropped further
  // down.
  if (Text.size() >= start + 1) items.push_back(Text.substr(start, Text.size() - 1 - start));
  for (std::string& item : items) {
    // An item the array quoted (it holds a blank, a comma or a quote) loses
    // the quotes and the backslashes that escape its own quotes.
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
      // Only the array's own layer of quoting is removed. The item "\"my role\"=r/own" in its
      // outer quotes becomes "my role"=r/own with the role's quotes still there, because
      // ReadAclItem needs them to find the end of the name.
      std::string inner;
      for (size_t i = 1; i + 1 < item.size(); ++i) {
        // The backslash is skipped and the character after it taken as it is. The bound i + 2
        // makes sure that this character is still inside the closing quote, so the quote itself is
        // never copied.
        if (item[i] == '\\' && i + 2 < item.size()) ++i;
        inner += item[i];
      }
      item = inner;
    }
    // Empty items would reach ReadAclItem as texts without "=", so they are left out here already.
    if (!item.empty()) Items.Add(item);
  }
}

// The letters are case-sensitive: 'r' is SELECT and 'R' is RULE, 't' is TRIGGER and 'T' is CREATE
// TEMP, 'x' is REFERENCES and 'X' is EXECUTE. A letter not listed gives "UNKNOWN" and not an
// error, so a grant with it still shows up as a row.
std::string PrivilegeName(char Letter) {
  switch (Letter) {
    case 'a':
      return "INSERT";
    case 'r':
      return "SELECT";
    case 'w':
      return "UPDATE";
    case 'd':
      return "DELETE";
    case 'R':
      return "RULE";
    case 'x':
      return "REFERENCES";
    case 't':
      return "TRIGGER";
    case 'X':
      return "EXECUTE";
    case 'U':
      return "USAGE";
    case 'C':
      return "CREATE";
    case 'T':
      return "CREATE TEMP";
    default:
      return "UNKNOWN";
  }
}

namespace {

// One privilege of an ACL item.
struct TAclGrant {
  // Role names are held here without the double quotes they have in the ACL text.
  std::string Grantee;
  std::string Grantor;
  std::string Privilege;
  // Starts as true only for the owner's own grants; for the others a "*" after the letter raises
  // it later, while the item is being read.
  bool Grantable;
};

// The privileges an item grants: the grantee before "=" ("PUBLIC" when
// empty), one privilege per letter up to the "/" that begins the grantor's
// name (the table's owner where the item names none); a "*" after a letter
// lets the grantee grant it on, as the owner always may. An item without
// "=" grants nothing.
std::vector<TAclGrant> ReadAclItem(const std::string& item, const std::string& owner) {
  // For "joe=r*w/postgres" with owner "postgres", the grantee is "joe", the letters are "r*w" and
  // the grantor is "postgres". The result is SELECT with the right to grant it on, and UPDATE
  // without that right.
  std::vector<TAclGrant> grants;
  // A role name with a blank or a special character is written in double
  // quotes (a quote in it doubled); the "=" and "/" outside them count.
  auto readName = [&](size_t& i, char stop) {
    // The index is taken by reference and moved along: on return it stands on the stop character,
    // or at item.size() when none was found. The caller tells the two apart to see whether the
    // item had an "=" at all.
    std::string name;
    bool quoted = false;
    for (; i < item.size(); ++i) {
      const char c = item[i];
      if (c == '"') {
        // Inside quotes, two quotes in a row are one quote of the name, and the second is skipped.
        // A single quote only opens or closes the quoted part and is not copied, so the name comes
        // back as the catalog knows the role.
        if (quoted && i + 1 < item.size() && item[i + 1] == '"') {
          name += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
      } else if (c == stop && !quoted) {
        break;
      } else {
        name += c;
      }
    }
    return name;
  };
  size_t i = 0;
  std::string grantee = readName(i, '=');
  if (i >= item.size()) return grants;  // no "=": nothing granted
  if (grantee.empty()) grantee = "PUBLIC";
  // The search begins after the "=", so a slash in a quoted grantee is not mistaken for the one
  // before the grantor. The privilege letters and stars between them contain no slash or quote, so
  // a plain find is enough here.
  const size_t slash = item.find('/', i + 1);
  const std::string letters =
      item.substr(i + 1, slash == std::string::npos ? std::string::npos : slash - i - 1);
  // The owner stands in as grantor until a slash shows that the item names one itself.
  std::string grantor = owner;
  if (slash != std::string::npos) {
    size_t j = slash + 1;
    // A role name holds no zero character, so with this stop the name is read through to the end
    // of the item, its quotes removed on the way.
    grantor = readName(j, '\0');
  }
  for (char letter : letters) {
    if (letter == '*') {
      // The star belongs to the letter before it, which is the last grant added. A star with no
      // letter before it has nothing to mark and is passed over, and back() is not called on an
      // empty list.
      if (!grants.empty()) grants.back().Grantable = true;
      continue;
    }
    // Each letter makes a grant of its own, in the order of the text. Grantee and owner are
    // compared as plain names without quotes, which is why both have to arrive here unquoted.
    grants.push_back({grantee, grantor, PrivilegeName(letter), grantee == owner});
  }
  return grants;
}

}  // namespace

// --- Answers ------------------------------------------------------------------------

bool TDbPostgreSQLDatabaseMetadata::ServerVersionAtLeast(int32_t Major, int32_t Minor) {
  // Compares major first and minor only when the majors are equal: for (7, 3) a 7.2 server fails,
  // 7.3 passes, and 8.0 passes although its minor is lower. The catalog queries branch on this
  // answer, so the tests in a chain must run from the newest version down to the oldest.
  Ref<IDbPostgreSQLConnection> connection = RefCast<IDbPostgreSQLConnection>(GetConnection());
  const int32_t major = connection->GetServerMajorVersion();
  return major > Major || (major == Major && connection->GetServerMinorVersion() >= Minor);
}

std::string TDbPostgreSQLDatabaseMetadata::GetDatabaseProductName() { return "PostgreSQL"; }
std::string TDbPostgreSQLDatabaseMetadata::GetDatabaseProductVersion() { return std::string(); }
std::string TDbPostgreSQLDatabaseMetadata::GetDriverName() {
  return "Korvane Database Connectivity Driver for PostgreSQL";
}
int32_t TDbPostgreSQLDatabaseMetadata::GetDriverMajorVersion() { return 1; }
int32_t TDbPostgreSQLDatabaseMetadata::GetDriverMinorVersion() { return 1; }
bool TDbPostgreSQLDatabaseMetadata::UsesLocalFilePerTable() { return false; }
// PostgreSQL folds an unquoted name to lower case and keeps a quoted one exactly as written. The
// eight answers from here on say just that, four for unquoted names and four for quoted ones, and
// have to be changed together.
bool TDbPostgreSQLDatabaseMetadata::SupportsMixedCaseIdentifiers() { return false; }
bool TDbPostgreSQLDatabaseMetadata::StoresUpperCaseIdentifiers() { return false; }
bool TDbPostgreSQLDatabaseMetadata::StoresLowerCaseIdentifiers() { return true; }
bool TDbPostgreSQLDatabaseMetadata::StoresMixedCaseIdentifiers() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsMixedCaseQuotedIdentifiers() { return true; }
bool TDbPostgreSQLDatabaseMetadata::StoresUpperCaseQuotedIdentifiers() { return false; }
bool TDbPostgreSQLDatabaseMetadata::StoresLowerCaseQuotedIdentifiers() { return false; }
bool TDbPostgreSQLDatabaseMetadata::StoresMixedCaseQuotedIdentifiers() { return true; }
std::string TDbPostgreSQLDatabaseMetadata::GetSQLKeywords() {
  return "abort,acl,add,aggregate,append,archive,arch_store,backward,binary,change,cluster,copy,"
         "database,delimiter,delimiters,do,extend,explain,forward,heavy,index,inherits,isnull,"
         "light,listen,load,merge,nothing,notify,notnull,oids,purge,rename,replace,retrieve,"
         "returns,rule,recipe,setof,stdin,stdout,store,vacuum,verbose,version,user";
}
namespace {

// The words the server reserves, fully or as names of types and functions:
// a column or table of such a name is written in quotes.
constexpr char kReservedWords[] =
    ",all,analyse,analyze,and,any,array,as,asc,asymmetric,authorization,binary,both,case,cast,"
    "check,collate,collation,column,concurrently,constraint,create,cross,current_catalog,"
    "current_date,current_role,current_schema,current_time,current_timestamp,current_user,"
    "default,deferrable,desc,distinct,do,else,end,except,false,fetch,for,foreign,freeze,from,"
    "full,grant,group,having,ilike,in,initially,inner,intersect,into,is,isnull,join,lateral,"
    "leading,left,like,limit,localtime,localtimestamp,natural,not,notnull,null,offset,on,only,"
    "or,order,outer,overlaps,placing,primary,references,returning,right,select,session_user,"
    "similar,some,symmetric,system_user,table,tablesample,then,to,trailing,true,union,unique,"
    "user,using,variadic,verbose,when,where,window,with,";

// Widens the base convertor's test so that reserved words count as names that need quotes, even
// when they are in plain lower case. The rest of its behavior comes from the base class, the
// constructors included.
class TPostgreSQLIdentifierConvertor : public TDbDefaultIdentifierConvertor {
 public:
  using TDbDefaultIdentifierConvertor::TDbDefaultIdentifierConvertor;
  // The answer covers more than letter case: true means the name has to be quoted to be understood
  // as this name. GetColumns also reports it as a column's CASE_SENSITIVE.
  bool IsCaseSensitive(const std::string& value) override {
    if (TDbDefaultIdentifierConvertor::IsCaseSensitive(value)) return true;
    // The word is looked up with a comma on each side, and the list begins and ends with one, so
    // only whole words match: ",use," is not found although "user" is listed. Lowering the value
    // first makes "USER" match too. An empty value is excluded beforehand, as it is no name.
    return !value.empty() && Pos("," + LowerCase(value) + ",", kReservedWords) > 0;
  }
};

}  // namespace

// Each call makes a new convertor that holds a counted reference to this metadata. A caller that
// tests many names should take one and keep it, as GetColumns does before its row loop.
Ref<IDbIdentifierConvertor> TDbPostgreSQLDatabaseMetadata::GetIdentifierConvertor() {
  return Ref<IDbIdentifierConvertor>(
      new TPostgreSQLIdentifierConvertor(Ref<IDbDatabaseMetadata>(this)));
}

std::string TDbPostgreSQLDatabaseMetadata::GetNumericFunctions() { return std::string(); }
std::string TDbPostgreSQLDatabaseMetadata::GetStringFunctions() { return std::string(); }
std::string TDbPostgreSQLDatabaseMetadata::GetSystemFunctions() { return std::string(); }
std::string TDbPostgreSQLDatabaseMetadata::GetTimeDateFunctions() { return std::string(); }
// The backslash is also PostgreSQL's own default escape in LIKE, so the patterns built in this
// code need no ESCAPE clause. A caller escapes with the same character: my\_table matches only the
// name my_table.
std::string TDbPostgreSQLDatabaseMetadata::GetSearchStringEscape() { return "\\"; }
std::string TDbPostgreSQLDatabaseMetadata::GetExtraNameCharacters() { return std::string(); }
bool TDbPostgreSQLDatabaseMetadata::SupportsExpressionsInOrderBy() { return true; }
// Like the other answers that depend on the server, this one asks the connection for its version
// at each call and keeps nothing.
bool TDbPostgreSQLDatabaseMetadata::SupportsOrderByUnrelated() {
  return ServerVersionAtLeast(6, 4);
}
bool TDbPostgreSQLDatabaseMetadata::SupportsGroupBy() { return true; }
bool TDbPostgreSQLDatabaseMetadata::SupportsGroupByUnrelated() {
  return ServerVersionAtLeast(6, 4);
}
bool TDbPostgreSQLDatabaseMetadata::SupportsGroupByBeyondSelect() {
  return ServerVersionAtLeast(6, 4);
}
bool TDbPostgreSQLDatabaseMetadata::SupportsIntegrityEnhancementFacility() { return false; }
std::string TDbPostgreSQLDatabaseMetadata::GetSchemaTerm() { return "schema"; }
std::string TDbPostgreSQLDatabaseMetadata::GetProcedureTerm() { return "function"; }
std::string TDbPostgreSQLDatabaseMetadata::GetCatalogTerm() { return "database"; }
std::string TDbPostgreSQLDatabaseMetadata::GetCatalogSeparator() { return "."; }
// Schemas exist from server 7.3 on. The catalog queries split at the same version: from there they
// join pg_namespace and qualify names with pg_catalog, and before it they report a null schema.
bool TDbPostgreSQLDatabaseMetadata::SupportsSchemasInDataManipulation() {
  return ServerVersionAtLeast(7, 3);
}
bool TDbPostgreSQLDatabaseMetadata::SupportsSchemasInProcedureCalls() {
  return ServerVersionAtLeast(7, 3);
}
bool TDbPostgreSQLDatabaseMetadata::SupportsSchemasInTableDefinitions() {
  return ServerVersionAtLeast(7, 3);
}
bool TDbPostgreSQLDatabaseMetadata::SupportsSchemasInIndexDefinitions() {
  return ServerVersionAtLeast(7, 3);
}
bool TDbPostgreSQLDatabaseMetadata::SupportsSchemasInPrivilegeDefinitions() {
  return ServerVersionAtLeast(7, 3);
}
// A PostgreSQL statement works within the database it is connected to, so a catalog name cannot
// stand before a table here. The catalog arguments of the methods below likewise go into the cache
// key and not into the SQL.
bool TDbPostgreSQLDatabaseMetadata::SupportsCatalogsInDataManipulation() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsCatalogsInProcedureCalls() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsCatalogsInTableDefinitions() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsCatalogsInIndexDefinitions() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsCatalogsInPrivilegeDefinitions() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsPositionedDelete() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsPositionedUpdate() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsSelectForUpdate() { return ServerVersionAtLeast(6, 5); }
bool TDbPostgreSQLDatabaseMetadata::SupportsStoredProcedures() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsSubqueriesInComparisons() { return true; }
bool TDbPostgreSQLDatabaseMetadata::SupportsSubqueriesInExists() { return true; }
bool TDbPostgreSQLDatabaseMetadata::SupportsSubqueriesInIns() { return true; }
bool TDbPostgreSQLDatabaseMetadata::SupportsSubqueriesInQuantifieds() { return true; }
bool TDbPostgreSQLDatabaseMetadata::SupportsCorrelatedSubqueries() {
  return ServerVersionAtLeast(7, 1);
}
bool TDbPostgreSQLDatabaseMetadata::SupportsUnion() { return true; }
bool TDbPostgreSQLDatabaseMetadata::SupportsUnionAll() { return ServerVersionAtLeast(7, 1); }
bool TDbPostgreSQLDatabaseMetadata::SupportsOpenCursorsAcrossCommit() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsOpenCursorsAcrossRollback() { return false; }
bool TDbPostgreSQLDatabaseMetadata::SupportsOpenStatementsAcrossCommit() { return true; }
bool TDbPostgreSQLDatabaseMetadata::SupportsOpenStatementsAcrossRollback() { return true; }
// Among these limits a 0 means that no fixed limit is stated, as in JDBC; it does not mean that
// nothing is allowed.
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxBinaryLiteralLength() { return 0; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxCharLiteralLength() { return 0; }
// The name limits share one figure because identifiers are all stored in the catalog type "name".
// Each of these calls sends a query to the server, so the value should not be fetched again inside
// a loop.
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxColumnNameLength() { return ReadMaxNameLength(); }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxColumnsInGroupBy() { return 0; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxColumnsInIndex() { return ReadMaxIndexKeys(); }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxColumnsInOrderBy() { return 0; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxColumnsInSelect() { return 0; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxColumnsInTable() { return 1600; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxConnections() { return 8192; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxCursorNameLength() { return ReadMaxNameLength(); }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxIndexLength() { return 0; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxSchemaNameLength() { return ReadMaxNameLength(); }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxProcedureNameLength() { return ReadMaxNameLength(); }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxCatalogNameLength() { return ReadMaxNameLength(); }
// 1073741824 is 2 to the power of 30, which is 1 GB; a server before 7.1 is given 8192 bytes, 8
// KB.
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxRowSize() {
  return ServerVersionAtLeast(7, 1) ? 1073741824 : 8192;
}
bool TDbPostgreSQLDatabaseMetadata::DoesMaxRowSizeIncludeBlobs() { return true; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxStatementLength() {
  return ServerVersionAtLeast(7, 0) ? 0 : 16348;
}
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxStatements() { return 1; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxTableNameLength() { return ReadMaxNameLength(); }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxTablesInSelect() { return 0; }
int32_t TDbPostgreSQLDatabaseMetadata::GetMaxUserNameLength() { return ReadMaxNameLength(); }
TDbTransactIsolationLevel TDbPostgreSQLDatabaseMetadata::GetDefaultTransactionIsolation() {
  return tiReadCommitted;
}
bool TDbPostgreSQLDatabaseMetadata::SupportsTransactions() { return true; }
// Only these two levels are accepted, and any other gives false.
bool TDbPostgreSQLDatabaseMetadata::SupportsTransactionIsolationLevel(
    TDbTransactIsolationLevel Level) {
  return Level == tiReadCommitted || Level == tiSerializable;
}
// In PostgreSQL, statements such as CREATE TABLE take part in a transaction and are rolled back
// with it. The four answers from here on follow from that: both kinds of statement may be mixed,
// and DDL neither commits nor is ignored.
bool TDbPostgreSQLDatabaseMetadata::SupportsDataDefinitionAndDataManipulationTransactions() {
  return true;
}
bool TDbPostgreSQLDatabaseMetadata::SupportsDataManipulationTransactionsOnly() { return false; }
bool TDbPostgreSQLDatabaseMetadata::DataDefinitionCausesTransactionCommit() { return false; }
bool TDbPostgreSQLDatabaseMetadata::DataDefinitionIgnoredInTransactions() { return false; }
// Only scroll-insensitive results are claimed, and the next method claims them for reading only.
bool TDbPostgreSQLDatabaseMetadata::SupportsResultSetType(TDbResultSetKind Type) {
  return Type == rkScrollInsensitive;
}
bool TDbPostgreSQLDatabaseMetadata::SupportsResultSetConcurrency(TDbResultSetKind Type,
                                                                 TDbResultSetAccess Concurrency) {
  return Type == rkScrollInsensitive && Concurrency == raReadOnly;
}

// --- Helpers ------------------------------------------------------------------------

std::string TDbPostgreSQLDatabaseMetadata::Literal(const std::string& Text) {
  // Turns a caller's text into an SQL literal in the form the session understands. The session has
  // to be asked because a backslash in a literal is read differently depending on the server and
  // its settings, and the LIKE patterns here depend on backslashes arriving unchanged. Names and
  // patterns from arguments go through this method before they join a query.
  Ref<IDbPostgreSQLConnection> connection = RefCast<IDbPostgreSQLConnection>(GetConnection());
  return QuoteSqlString(Text, connection->GetSession()->KnowsEscapeStrings());
}

// Each call makes a statement of its own, so a second query can run while the rows of the first
// are still being read; GetProcedureColumns does so for composite types. The caller closes the
// result.
Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::Query(const std::string& Sql) {
  return GetConnection()->CreateStatement()->ExecuteQuery(Sql);
}

// Reads a single number from the first row, by column name, or from column 1 when Column is null.
// Later rows are not looked at.
int32_t TDbPostgreSQLDatabaseMetadata::QueryNumber(const std::string& Sql, const char* Column) {
  Ref<IDbResultSet> rs = Query(Sql);
  if (!rs->Next()) {
    // A query without a row has no number to give, and returning 0 would look like "no limit" to
    // callers of the limit methods. The result is closed before the throw, as nothing after it
    // would do so.
    rs->Close();
    throw Exception(SUnknownError);
  }
  const int32_t value = Column ? rs->GetIntByName(Column) : rs->GetInt(1);
  rs->Close();
  return value;
}

int32_t TDbPostgreSQLDatabaseMetadata::ReadMaxNameLength() {
  if (ServerVersionAtLeast(7, 3))
    return QueryNumber(
        " SELECT t.typlen FROM pg_catalog.pg_type t, pg_catalog.pg_namespace n WHERE "
        "t.typnamespace=n.oid AND t.typname='name' AND n.nspname='pg_catalog' ",
        "typlen");
  return QueryNumber(" SELECT typlen FROM pg_type WHERE typname='name' ", "typlen");
}

int32_t TDbPostgreSQLDatabaseMetadata::ReadMaxIndexKeys() {
  // From 8.1 on the key vector of an index has no fixed length to divide:
  // the server states its limit as a setting.
  if (ServerVersionAtLeast(8, 1))
    return QueryNumber("SELECT pg_catalog.current_setting('max_index_keys')::int4", nullptr);
  // An older server's key vector is a fixed run of oids, so its length divided by that of one
  // element is the number of keys: 128 bytes of 4-byte oids make 32. Here t1 is the vector and t2
  // its element type, joined by typelem. The division has no alias, so the value is read by
  // position.
  std::string sql = " SELECT t1.typlen/t2.typlen FROM ";
  if (ServerVersionAtLeast(7, 3))
    sql +=
        " pg_catalog.pg_namespace n, pg_catalog.pg_type t1, pg_catalog.pg_type t2 WHERE "
        "t1.typnamespace=n.oid AND n.nspname='pg_catalog' AND ";
  else
    sql += " pg_type t1, pg_type t2 WHERE ";
  sql += " t1.typelem=t2.oid AND t1.typname='oidvector' ";
  return QueryNumber(sql, nullptr);
}

// The common path of the catalog methods whose SQL already delivers the finished rows. The query
// runs only inside the function handed to CachedCatalog, under Key. No column map is passed, so
// the SELECT list has to fit Layout by itself, and queries put NULL where the server has nothing
// to give. The lambda holds Sql by reference and is good only while this call runs.
Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::CopiedQuery(const std::string& Key,
                                                             const TDbMetadataColumnDefs& Layout,
                                                             const std::string& Sql) {
  return CachedCatalog(Key, Layout, [&](const Ref<IDbVirtualResultSet>& result) {
    Ref<IDbResultSet> rows = Query(Sql);
    CopyToVirtualResultSet(rows, result);
    rows->Close();
    // Set last, once the rows are in, because from then on the result is meant for reading. The
    // methods that fill their result by hand keep the same order.
    result->SetConcurrency(raReadOnly);
  });
}

// Turns each catalog row, with one ACL in it, into one result row for each single privilege. With
// "{joe=rw/own}" a table gives two rows, SELECT and UPDATE for joe. An empty ACL gives none. Rows
// must offer nspname, relname, usename and relacl, and attname too when Columns is true; it is
// read to the end and closed here.
void TDbPostgreSQLDatabaseMetadata::AddPrivilegeRows(const Ref<IDbResultSet>& Rows,
                                                     const Ref<IDbVirtualResultSet>& Result,
                                                     bool Columns) {
  while (Rows->Next()) {
    const std::string schema = Rows->GetStringByName("nspname");
    // WasNull speaks of the value read last, so it has to be asked before relname is read. Servers
    // without schemas deliver NULL here, and TABLE_SCHEM is then left unset.
    const bool schemaNull = Rows->WasNull();
    const std::string table = Rows->GetStringByName("relname");
    const std::string owner = Rows->GetStringByName("usename");
    TStringList list;
    ParseAclArray(Rows->GetStringByName("relacl"), list);
    // The items are copied out of the string list so that the standard sort can work on them.
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
    // A table's privileges are listed by grantee, a column's as they stand.
    if (!Columns)
      std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        // Whole items are compared, and as the grantee is at the start of an item, this orders
        // them by grantee without regard to case. The sort is stable, so items that compare as
        // equal keep the order of the ACL.
        return AnsiCompareText(a, b) < 0;
      });
    for (const std::string& item : items) {
      for (const TAclGrant& grant : ReadAclItem(item, owner)) {
        Result->MoveToInsertRow();
        if (!schemaNull) Result->UpdateStringByName("TABLE_SCHEM", schema);
        Result->UpdateStringByName("TABLE_NAME", table);
        // Asked for only when Columns is true, as the query of GetTablePrivileges has no attname.
        if (Columns) Result->UpdateStringByName("COLUMN_NAME", Rows->GetStringByName("attname"));
        Result->UpdateStringByName("GRANTOR", grant.Grantor);
        Result->UpdateStringByName("GRANTEE", grant.Grantee);
        Result->UpdateStringByName("PRIVILEGE", grant.Privilege);
        Result->UpdateStringByName("IS_GRANTABLE", grant.Grantable ? "YES" : "NO");
        Result->InsertRow();
      }
    }
  }
  Rows->Close();
}

// The oid arrives as text and goes through a 64-bit number, because an Oid is unsigned and may
// exceed 2147483647, the top of a signed 32-bit one. Text that is no number becomes 0. The name
// itself comes from the connection.
std::string TDbPostgreSQLDatabaseMetadata::TypeNameForOid(const std::string& TypeOid) {
  return RefCast<IDbPostgreSQLConnection>(GetConnection())
      ->GetTypeNameForOid(static_cast<Oid>(StrToInt64Def(TypeOid, 0)));
}

// A setting of the connection, handed to TypeNameToSqlType, that takes part in the type code a
// column is reported with. The methods that walk many rows read it once before the loop.
bool TDbPostgreSQLDatabaseMetadata::OidAsBlob() {
  return RefCast<IDbPostgreSQLConnection>(GetConnection())->GetOidAsBlob();
}

// --- Procedures -----------------------------------------------------------------------

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetProcedures(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& ProcedureNamePattern) {
  // The key carries the method's name and all of its arguments. Leaving one out would let two
  // different requests share an entry, so a new argument that changes the rows has to be added
  // here as well.
  const std::string key =
      Format("get-procedures:%s:%s:%s", Catalog, SchemaPattern, ProcedureNamePattern);
  const std::string procedure = Literal(PatternOrAll(ProcedureNamePattern));
  std::string sql;
  if (ServerVersionAtLeast(7, 3)) {
    // The joins to the description are LEFT JOINs, so a function without a comment still appears,
    // with null remarks. The further joins tie the description's classoid to pg_proc, since oids
    // are unique only within one system catalog.
    sql =
        "SELECT NULL AS PROCEDURE_CAT, n.nspname AS PROCEDURE_SCHEM, p.proname AS "
        "PROCEDURE_NAME, NULL AS RESERVED1, NULL AS RESERVED2, NULL AS RESERVED3, d.description "
        "AS REMARKS, 2 AS PROCEDURE_TYPE  FROM pg_catalog.pg_namespace n, pg_catalog.pg_proc p  "
        " LEFT JOIN pg_catalog.pg_description d ON (p.oid=d.objoid)  LEFT JOIN pg_catalog.pg_class "
        "c ON (d.classoid=c.oid AND c.relname='pg_proc') LEFT JOIN pg_catalog.pg_namespace pn ON "
        "(c.relnamespace=pn.oid AND pn.nspname='pg_catalog')  WHERE p.pronamespace=n.oid ";
    // Without a schema pattern the condition is left out and functions of all schemas are listed,
    // those of pg_catalog included.
    if (!SchemaPattern.empty()) sql += "AND n.nspname LIKE " + Literal(SchemaPattern) + " ";
    sql += " AND p.proname LIKE " + procedure + " ORDER BY PROCEDURE_SCHEM, PROCEDURE_NAME ";
  } else if (ServerVersionAtLeast(7, 1)) {
    sql =
        "SELECT NULL AS PROCEDURE_CAT, NULL AS PROCEDURE_SCHEM, p.proname AS PROCEDURE_NAME, "
        "NULL AS RESERVED1, NULL AS RESERVED2, NULL AS RESERVED3, d.description AS REMARKS, 2 AS "
        "PROCEDURE_TYPE FROM pg_proc p LEFT JOIN pg_description d ON (p.oid=d.objoid) ";
    // The column classoid is there from 7.2 on, so a 7.1 server is asked by oid alone.
    if (ServerVersionAtLeast(7, 2))
      sql += " LEFT JOIN pg_class c ON (d.classoid=c.oid AND c.relname='pg_proc') ";
    sql += " WHERE p.proname LIKE " + procedure + " ORDER BY PROCEDURE_NAME ";
  } else {
    // Servers before 7.1 have no outer joins. The description is given up here and REMARKS is
    // NULL, rather than losing the functions that have none.
    sql =
        "SELECT NULL AS PROCEDURE_CAT, NULL AS PROCEDURE_SCHEM, p.proname AS PROCEDURE_NAME, "
        "NULL AS RESERVED1, NULL AS RESERVED2, NULL AS RESERVED3, NULL AS REMARKS, 2 AS "
        "PROCEDURE_TYPE FROM pg_proc p WHERE p.proname LIKE " +
        procedure + "  ORDER BY PROCEDURE_NAME ";
  }
  return CopiedQuery(key, ProceduresColumnDefs(), sql);
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetProcedureColumns(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& ProcedureNamePattern, const std::string& ColumnNamePattern) {
  const std::string key = Format("get-procedure-columns:%s:%s:%s:%s", Catalog, SchemaPattern,
                                 ProcedureNamePattern, ColumnNamePattern);
  const std::string procedure = Literal(PatternOrAll(ProcedureNamePattern));
  std::string sql;
  if (ServerVersionAtLeast(7, 3)) {
    // Gives one row per function, with its return type and argument types still packed together.
    // The loop below unfolds each of them into several result rows.
    sql =
        "SELECT n.nspname,p.proname,p.prorettype,p.proargtypes,t.typtype,t.typrelid FROM "
        "pg_catalog.pg_proc p, pg_catalog.pg_namespace n, pg_catalog.pg_type t WHERE "
        "p.pronamespace=n.oid AND p.prorettype=t.oid";
    if (!SchemaPattern.empty()) sql += " AND n.nspname LIKE " + Literal(SchemaPattern) + " ";
    sql += " AND p.proname LIKE " + procedure + " ORDER BY n.nspname, p.proname ";
  } else {
    // The schema is selected as NULL under the same name, so that the code reading the rows need
    // not know which form of the query ran.
    sql =
        "SELECT NULL AS nspname,p.proname,p.prorettype,p.proargtypes,t.typtype,t.typrelid FROM "
        "pg_proc p, pg_type t WHERE p.prorettype=t.oid AND p.proname LIKE " +
        procedure + " ORDER BY p.proname ";
  }
  return CachedCatalog(
      key, ProcedureColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        const bool oidAsBlob = OidAsBlob();
        Ref<IDbResultSet> rows = Query(sql);
        while (rows->Next()) {
          const std::string schema = rows->GetStringByName("nspname");
          const bool schemaNull = rows->WasNull();
          const std::string name = rows->GetStringByName("proname");
          // A typtype of "c" marks a composite type, that is, a function returning a row. Such a
          // function gets one result row for each field of that type, instead of a single
          // returnValue row.
          const bool composite = rows->GetStringByName("typtype") == "c";
          // Writes one result row from the column's name, kind and type oid, and takes schema and
          // function name from the row at hand. The kinds passed below are 4 for the return value,
          // 1 for an argument and 5 for a field of a composite result. The lambda refers to
          // variables of the current turn of the loop, so it must not outlive it.
          auto addRow = [&](const std::string& column, int16_t kind, const std::string& typeOid) {
            const std::string typeName = TypeNameForOid(typeOid);
            result->MoveToInsertRow();
            if (!schemaNull) result->UpdateStringByName("PROCEDURE_SCHEM", schema);
            result->UpdateStringByName("PROCEDURE_NAME", name);
            result->UpdateStringByName("COLUMN_NAME", column);
            result->UpdateShortByName("COLUMN_TYPE", kind);
            result->UpdateShortByName("DATA_TYPE", TypeNameToSqlType(oidAsBlob, typeName));
            result->UpdateStringByName("TYPE_NAME", typeName);
            // 2 is JDBC's code for unknown: PostgreSQL does not declare whether an argument may be
            // null.
            result->UpdateShortByName("NULLABLE", 2);
            result->InsertRow();
          };
          // A function's rows come in a fixed order: first the return value if it is a plain one,
          // then the arguments, then the fields of a composite result.
          if (!composite) addRow("returnValue", 4, rows->GetStringByName("prorettype"));
          // The argument types are an oid vector in text form, with blanks between the numbers.
          // "23 25" becomes $0 of type int4 and $1 of type text. SplitText hands over a list that
          // the caller has to free, hence the unique_ptr.
          std::unique_ptr<TStringList> arguments(
              SplitText(rows->GetStringByName("proargtypes"), "\n\r\t "));
          for (int i = 0; i < arguments->Count(); ++i)
            addRow("$" + IntToStr(i), 1, arguments->Strings(i));
          if (composite) {
            // The relation behind the composite type lists its fields like a table's columns. The
            // value is turned into a number and back, so only digits reach the SQL; text that is
            // no number becomes 0, an oid no relation has.
            const int64_t relation = StrToInt64Def(rows->GetStringByName("typrelid"), 0);
            Ref<IDbResultSet> attributes =
                Query(Format("SELECT a.attname,a.atttypid FROM pg_catalog.pg_attribute a WHERE "
                             "a.attrelid=%s ORDER BY a.attnum",
                             IntToStr(relation)));
            while (attributes->Next())
              addRow(attributes->GetStringByName("attname"), 5,
                     attributes->GetStringByName("atttypid"));
            // Closed inside the loop, since every composite function opens a result of its own.
            attributes->Close();
          }
        }
        rows->Close();
        result->SetConcurrency(raReadOnly);
      });
}

// --- Tables, schemas, catalogs ------------------------------------------------------

std::string TDbPostgreSQLDatabaseMetadata::TableTypeCondition(const std::string& Type) {
  // Gives the WHERE condition for one table type, written for the aliases c (pg_class) and n
  // (pg_namespace) that GetTables sets up. The backslashes make "_" a plain character: without
  // them "pg_%" would also match a name like "pgadmin". A type that is not known gives an empty
  // text, which the caller has to leave out of its chain.
  const std::string pg = Literal("pg\\_%");
  const std::string toast = Literal("pg\\_toast\\_%");
  const std::string temp = Literal("pg\\_temp\\_%");
  // With schemas, the schema tells system, toast and temporary objects apart. Without them, only
  // the prefix of the object's own name does. These conditions and the CASE expressions in
  // GetTables divide objects by the same marks and should be changed together.
  if (ServerVersionAtLeast(7, 3)) {
    if (Type == "TABLE") return " c.relkind = 'r' AND n.nspname NOT LIKE " + pg + " ";
    if (Type == "VIEW") return " c.relkind = 'v' AND n.nspname <> 'pg_catalog' ";
    if (Type == "INDEX") return " c.relkind = 'i' AND n.nspname NOT LIKE " + pg + " ";
    if (Type == "SEQUENCE") return " c.relkind = 'S' ";
    if (Type == "SYSTEM TABLE") return " c.relkind = 'r' AND n.nspname = 'pg_catalog' ";
    if (Type == "SYSTEM TOAST TABLE") return " c.relkind = 'r' AND n.nspname = 'pg_toast' ";
    if (Type == "SYSTEM TOAST INDEX") return " c.relkind = 'i' AND n.nspname = 'pg_toast' ";
    if (Type == "SYSTEM VIEW") return " c.relkind = 'v' AND n.nspname = 'pg_catalog' ";
    if (Type == "SYSTEM INDEX") return " c.relkind = 'i' AND n.nspname = 'pg_catalog' ";
    if (Type == "TEMPORARY TABLE") return " c.relkind = 'r' AND n.nspname LIKE " + temp + " ";
    if (Type == "TEMPORARY INDEX") return "c.relkind = 'i' AND n.nspname LIKE " + temp + " ";
    return std::string();
  }
  // On older servers toast and temporary objects begin with "pg_" as well, so they have to be
  // taken out before the rest can be called system objects.
  const std::string system = " AND c.relname LIKE " + pg + " AND c.relname NOT LIKE " + toast +
                             " AND c.relname NOT LIKE " + temp + " ";
  if (Type == "TABLE") return " c.relkind = 'r' AND c.relname NOT LIKE " + pg + " ";
  if (Type == "VIEW") return " c.relkind = 'v' AND c.relname NOT LIKE " + pg + " ";
  if (Type == "INDEX") return " c.relkind = 'i' AND c.relname NOT LIKE " + pg + " ";
  if (Type == "SEQUENCE") return " c.relkind = 'S' ";
  if (Type == "SYSTEM TABLE") return " c.relkind = 'r'" + system;
  if (Type == "SYSTEM TOAST TABLE") return " c.relkind = 'r' AND c.relname LIKE " + toast + " ";
  if (Type == "SYSTEM TOAST INDEX") return " c.relkind = 'i' AND c.relname LIKE " + toast + " ";
  if (Type == "SYSTEM VIEW") return "c.relkind = 'v' AND c.relname LIKE " + pg;
  if (Type == "SYSTEM INDEX") return " c.relkind = 'i'" + system;
  if (Type == "TEMPORARY TABLE") return " c.relkind = 'r' AND c.relname LIKE " + temp + " ";
  if (Type == "TEMPORARY INDEX") return " c.relkind = 'i' AND c.relname LIKE " + temp + " ";
  return std::string();
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetTables(const std::string& Catalog,
                                                           const std::string& SchemaPattern,
                                                           const std::string& TableNamePattern,
                                                           const std::vector<std::string>& Types) {
  // The types go into the key in the order given, as ":TABLE:VIEW". The same types in another
  // order, or an empty list and the default types written out, make different keys; that costs a
  // second query but does not mix up results.
  std::string typeKey;
  for (const std::string& type : Types) typeKey += ":" + type;
  const std::string key =
      Format("get-tables:%s:%s:%s%s", Catalog, SchemaPattern, TableNamePattern, typeKey);
  const std::string pg = Literal("pg\\_%");
  std::string sql, ordering;
  if (ServerVersionAtLeast(7, 3)) {
    // The CASE names the type in two steps. Schemas like pg_% and information_schema take the
    // first branch, where the schema decides between system, toast and temporary; the others are
    // named by relkind alone. A table in pg_temp_3 becomes TEMPORARY TABLE, one in public becomes
    // TABLE. A relkind not listed gives NULL. The condition objsubid = 0 picks the table's own
    // comment and not those of its columns.
    sql =
        " SELECT NULL AS TABLE_CAT, n.nspname AS TABLE_SCHEM, c.relname AS TABLE_NAME,   CASE "
        "(n.nspname LIKE " +
        pg +
        ")   OR (n.nspname='information_schema') WHEN true THEN CASE n.nspname    WHEN "
        "'pg_catalog' THEN CASE c.relkind      WHEN 'r' THEN 'SYSTEM TABLE'     WHEN 'v' THEN "
        "'SYSTEM VIEW'      WHEN 'i' THEN 'SYSTEM INDEX'      ELSE NULL    END    WHEN "
        "'information_schema' THEN CASE c.relkind      WHEN 'r' THEN 'SYSTEM TABLE'     WHEN "
        "'v' THEN 'SYSTEM VIEW'      WHEN 'i' THEN 'SYSTEM INDEX'      ELSE NULL    END    WHEN "
        "'pg_toast' THEN CASE c.relkind      WHEN 'r' THEN 'SYSTEM TOAST TABLE'      WHEN 'i' "
        "THEN 'SYSTEM TOAST INDEX'      ELSE NULL    END    ELSE CASE c.relkind \tWHEN 'r' THEN "
        "'TEMPORARY TABLE' \tWHEN 'i' THEN 'TEMPORARY INDEX' \tELSE NULL    END  END  WHEN false "
        "THEN CASE c.relkind    WHEN 'r' THEN 'TABLE'    WHEN 'i' THEN 'INDEX'    WHEN 'S' THEN "
        "'SEQUENCE'    WHEN 'v' THEN 'VIEW'    ELSE NULL  END  ELSE NULL  END  AS TABLE_TYPE, "
        "d.description AS REMARKS  FROM pg_catalog.pg_namespace n, pg_catalog.pg_class c  LEFT "
        "JOIN pg_catalog.pg_description d ON (c.oid = d.objoid AND d.objsubid = 0)  LEFT JOIN "
        "pg_catalog.pg_class dc ON (d.classoid=dc.oid AND dc.relname='pg_class') LEFT JOIN "
        "pg_catalog.pg_namespace dn ON (dn.oid=dc.relnamespace AND dn.nspname='pg_catalog')  "
        "WHERE c.relnamespace = n.oid  AND n.nspname LIKE " +
        Literal(PatternOrAll(SchemaPattern)) + " ";
    ordering = " ORDER BY TABLE_TYPE,TABLE_SCHEM,TABLE_NAME ";
  } else {
    const std::string toast = Literal("pg\\_toast\\_%");
    const std::string temp = Literal("pg\\_temp\\_%");
    // Without schemas the name decides, tested from the general to the special: first the prefix
    // "pg_", then toast, then temporary, and what is left is a system object. The order matters,
    // because a toast or temporary name passes the first test too.
    const std::string typeExpression =
        " CASE c.relname LIKE " + pg + " WHEN true THEN CASE c.relname LIKE " + toast +
        " WHEN true THEN CASE c.relkind   WHEN 'r' THEN 'SYSTEM TOAST TABLE'   WHEN 'i' THEN "
        "'SYSTEM TOAST INDEX'   ELSE NULL END WHEN false THEN CASE c.relname LIKE " +
        temp +
        "   WHEN true THEN CASE c.relkind     WHEN 'r' THEN 'TEMPORARY TABLE'     WHEN 'i' THEN "
        "'TEMPORARY INDEX'     ELSE NULL   END   WHEN false THEN CASE c.relkind     WHEN 'r' THEN "
        "'SYSTEM TABLE'     WHEN 'v' THEN 'SYSTEM VIEW'     WHEN 'i' THEN 'SYSTEM INDEX'     ELSE "
        "NULL   END   ELSE NULL END ELSE NULL END WHEN false THEN CASE c.relkind   WHEN 'r' THEN "
        "'TABLE'   WHEN 'i' THEN 'INDEX'   WHEN 'S' THEN 'SEQUENCE'   WHEN 'v' THEN 'VIEW'   ELSE "
        "NULL END ELSE NULL  END ";
    sql = "SELECT NULL AS TABLE_CAT, NULL AS TABLE_SCHEM, c.relname AS TABLE_NAME, " +
          typeExpression + " AS TABLE_TYPE,";
    // Each form ends in WHERE true, so that the conditions common to all versions can be added
    // with AND. The comments follow the server's abilities: 7.2 tells the catalog and column a
    // comment belongs to, 7.1 only the object, and older servers get NULL.
    if (ServerVersionAtLeast(7, 2))
      sql +=
          " d.description AS REMARKS FROM pg_class c  LEFT JOIN pg_description d ON "
          "(c.oid=d.objoid AND d.objsubid = 0) LEFT JOIN pg_class dc ON (d.classoid = dc.oid AND "
          "dc.relname='pg_class') WHERE true ";
    else if (ServerVersionAtLeast(7, 1))
      sql +=
          " d.description AS REMARKS FROM pg_class c  LEFT JOIN pg_description d ON "
          "(c.oid=d.objoid) WHERE true ";
    else
      sql += " NULL AS REMARKS FROM pg_class c WHERE true ";
    ordering = " ORDER BY TABLE_TYPE,TABLE_NAME ";
  }
  std::vector<std::string> types = Types;
  // No types means these five and not all of them: system and toast objects and temporary indexes
  // appear only when asked for by name.
  if (types.empty()) types = {"TABLE", "VIEW", "INDEX", "SEQUENCE", "TEMPORARY TABLE"};
  // The chain starts with false, so each type can add itself with OR. If none of the types is
  // known the chain stays false and the result is empty, where a missing condition would have
  // returned every object.
  sql += " AND c.relname LIKE " + Literal(PatternOrAll(TableNamePattern)) + " AND (false ";
  for (const std::string& type : types) {
    const std::string condition = TableTypeCondition(type);
    if (!condition.empty()) sql += " OR ( " + condition + " ) ";
  }
  sql += " )" + ordering;
  return CopiedQuery(key, TablesColumnDefs(), sql);
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetSchemas() {
  const std::string key = "get-schemas";
  // Temporary and toast schemas are left out, while pg_catalog and information_schema stay in the
  // list. A server without schemas answers with one row holding an empty name.
  const std::string sql =
      ServerVersionAtLeast(7, 3)
          ? "SELECT nspname AS TABLE_SCHEM FROM pg_catalog.pg_namespace WHERE nspname <> "
            "'pg_toast' AND nspname NOT LIKE " +
                Literal("pg\\_temp\\_%") + " ORDER BY TABLE_SCHEM"
          : std::string("SELECT ''::text AS TABLE_SCHEM ORDER BY TABLE_SCHEM");
  return CopiedQuery(key, SchemasColumnDefs(), sql);
}

// Lists every database of the server, the templates too, and not only the one connected to.
Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetCatalogs() {
  const std::string key = "get-catalogs";
  return CopiedQuery(key, CatalogsColumnDefs(),
                     ServerVersionAtLeast(7, 3)
                         ? "SELECT datname AS TABLE_CAT FROM pg_catalog.pg_database ORDER BY "
                           "TABLE_CAT"
                         : "SELECT datname AS TABLE_CAT FROM pg_database ORDER BY TABLE_CAT");
}

// The types are fixed and need no query. They are written in the order of kTableTypes into the
// single column, which is counted from 1.
Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetTableTypes() {
  const std::string key = "get-table-types";
  return CachedCatalog(key, TableTypesColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    for (const char* type : kTableTypes) {
      result->MoveToInsertRow();
      result->UpdateString(1, type);
      result->InsertRow();
    }
    result->SetConcurrency(raReadOnly);
  });
}

// --- Columns and types ----------------------------------------------------------------

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetColumns(const std::string& Catalog,
                                                            const std::string& SchemaPattern,
                                                            const std::string& TableNamePattern,
                                                            const std::string& ColumnNamePattern) {
  const std::string key = Format("get-columns:%s:%s:%s:%s", Catalog, SchemaPattern,
                                 TableNamePattern, ColumnNamePattern);
  // Remembered for the whole method, because only this form of the query selects visible, relkind,
  // attidentity and attgenerated. Reading one of them later has to be guarded by this flag.
  const bool schemas = ServerVersionAtLeast(7, 3);
  std::string sql;
  // Servers too old for identity or generated columns deliver an empty value under the same name,
  // which the loop below takes for "neither". The condition attnum > 0 leaves out the system
  // columns such as ctid, and attisdropped those that were dropped but still have their entry.
  // Defaults and comments are joined with LEFT JOIN, as few columns have them.
  if (schemas) {
    // Defaults are read from their stored expression (the text form of
    // earlier servers is gone from current ones).
    sql = std::string(
              "SELECT n.nspname,c.relname,a.attname,a.atttypid,a.attnotnull,a.atttypmod,"
              "a.attlen,a.attnum,") +
          (ServerVersionAtLeast(8, 0) ? "pg_catalog.pg_get_expr(def.adbin, def.adrelid) AS adsrc"
                                      : "def.adsrc") +
          ",dsc.description,pg_catalog.pg_table_is_visible(c.oid) AS visible,c.relkind" +
          // Identity columns (from 10) and generated ones (from 12) are made
          // by the server.
          (ServerVersionAtLeast(10, 0) ? ",a.attidentity" : ",''::\"char\" AS attidentity") +
          (ServerVersionAtLeast(12, 0) ? ",a.attgenerated" : ",''::\"char\" AS attgenerated") +
          "  FROM "
          "pg_catalog.pg_namespace n  JOIN pg_catalog.pg_class c ON (c.relnamespace = n.oid)  "
          "JOIN pg_catalog.pg_attribute a ON (a.attrelid=c.oid)  LEFT JOIN pg_catalog.pg_attrdef "
          "def ON (a.attrelid=def.adrelid AND a.attnum = def.adnum) LEFT JOIN "
          "pg_catalog.pg_description dsc ON (c.oid=dsc.objoid AND a.attnum = dsc.objsubid)  LEFT "
          "JOIN pg_catalog.pg_class dc ON (dc.oid=dsc.classoid AND dc.relname='pg_class') LEFT "
          "JOIN pg_catalog.pg_namespace dn ON (dc.relnamespace=dn.oid AND "
          "dn.nspname='pg_catalog')  WHERE a.attnum > 0 AND NOT a.attisdropped ";
    if (!SchemaPattern.empty()) sql += " AND n.nspname LIKE " + Literal(SchemaPattern) + " ";
  } else if (ServerVersionAtLeast(7, 2)) {
    sql =
        "SELECT NULL::text AS nspname,c.relname,a.attname,a.atttypid,a.attnotnull,a.atttypmod,"
        "a.attlen,a.attnum,def.adsrc,dsc.description  FROM pg_class c JOIN pg_attribute a ON "
        "(a.attrelid=c.oid)  LEFT JOIN pg_attrdef def ON (a.attrelid=def.adrelid AND a.attnum = "
        "def.adnum) LEFT JOIN pg_description dsc ON (c.oid=dsc.objoid AND a.attnum = "
        "dsc.objsubid)  LEFT JOIN pg_class dc ON (dc.oid=dsc.classoid AND dc.relname='pg_class') "
        "WHERE a.attnum > 0 ";
  } else if (ServerVersionAtLeast(7, 1)) {
    sql =
        "SELECT NULL::text AS nspname,c.relname,a.attname,a.atttypid,a.attnotnull,a.atttypmod,"
        "a.attlen,a.attnum,def.adsrc,dsc.description  FROM pg_class c JOIN pg_attribute a ON "
        "(a.attrelid=c.oid)  LEFT JOIN pg_attrdef def ON (a.attrelid=def.adrelid AND a.attnum = "
        "def.adnum) LEFT JOIN pg_description dsc ON (a.oid=dsc.objoid) WHERE a.attnum > 0 ";
  } else {
    // With no outer joins before 7.1, default and comment are given as NULL; joining them plainly
    // would drop every column that lacks one.
    sql =
        "SELECT NULL::text AS nspname,c.relname,a.attname,a.atttypid,a.attnotnull,a.atttypmod,"
        "a.attlen,a.attnum,NULL AS adsrc,NULL AS description FROM pg_class c, pg_attribute a  "
        "WHERE a.attrelid=c.oid AND a.attnum > 0 ";
  }
  // (Or the table of that very name: a name holding the escape is no
  // pattern of itself, and one that ends in it no pattern at all.)
  size_t trailing = 0;
  // Counts the backslashes at the end of the pattern. An odd number leaves a last one that escapes
  // nothing, and the server rejects such a LIKE pattern; an even number is made of complete pairs.
  // So a name ending in one backslash is compared by equality only, while one ending in two may
  // still be used as a pattern.
  while (trailing < TableNamePattern.size() &&
         TableNamePattern[TableNamePattern.size() - 1 - trailing] == '\\')
    ++trailing;
  const std::string exactName =
      TableNamePattern.empty() ? std::string() : "c.relname = " + Literal(TableNamePattern);
  // For my\_t the LIKE finds the table my_t, and the equality finds a table whose name really
  // contains the backslash. The parentheses are needed because AND binds closer than OR, and the
  // version's own conditions would otherwise apply to the first half only. An odd count implies a
  // name that is not empty, so the first choice never leaves the parentheses empty.
  sql += "AND (" +
         (trailing % 2 == 1 ? exactName
                            : "c.relname LIKE " + Literal(PatternOrAll(TableNamePattern)) +
                                  (exactName.empty() ? std::string() : " OR " + exactName)) +
         ") AND a.attname LIKE " + Literal(PatternOrAll(ColumnNamePattern)) +
         " ORDER BY nspname,relname,attnum ";

  // Run before CachedCatalog is entered, because the pass below must see all rows before the first
  // can be accepted or refused. The query is therefore sent at every call.
  Ref<IDbResultSet> rows = Query(sql);
  // An exact table name means that table (a "_" would match other names
  // too); without a schema, the one the session finds first by its search
  // path, where several schemas hold a table of that name.
  bool exact = false, visibleExact = false;
  while (rows->Next()) {
    // The comparison is exact, case included. With the pattern user_a both user_a and userXa may
    // come back, and only the first counts as the table meant.
    if (rows->GetStringByName("relname") != TableNamePattern) continue;
    exact = true;
    if (schemas && rows->GetBooleanByName("visible")) visibleExact = true;
  }
  // Applied only when the session can see a table of that very name and the caller named no
  // schema. If none of them is on the search path, the tables of that name from all schemas stay
  // in.
  const bool onlyVisible = visibleExact && SchemaPattern.empty();
  // The first pass has used up the rows. Without going back, the loop that fills the result would
  // find none.
  rows->BeforeFirst();

  return CachedCatalog(key, ColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    Ref<IDbIdentifierConvertor> convertor = GetIdentifierConvertor();
    const bool oidAsBlob = OidAsBlob();
    // A view's columns that are its table's computed or always numbered
    // ones, which the view's own catalog does not tell (by the view).
    std::map<std::pair<std::string, std::string>, TDbPostgreSqlServerColumns> views;
    // The second pass: the flags set above decide which rows are kept, and each row kept becomes
    // one column of the result.
    while (rows->Next()) {
      if (exact && rows->GetStringByName("relname") != TableNamePattern) continue;
      // onlyVisible can be true only with schemas, so the column "visible" is not read from a
      // query that lacks it.
      if (onlyVisible && !rows->GetBooleanByName("visible")) continue;
      const TDbPostgreSqlServerColumns* view = nullptr;
      if (schemas && rows->GetStringByName("relkind") == "v") {
        const auto key =
            std::make_pair(rows->GetStringByName("nspname"), rows->GetStringByName("relname"));
        // A view has as many rows here as it has columns, but its details are fetched once and
        // then found in the map. Entries of a std::map keep their address when others are added,
        // so the pointer taken below stays good.
        auto found = views.find(key);
        if (found == views.end())
          found = views
                      .emplace(key, PostgreSqlViewServerColumns(GetConnection().Get(), key.first,
                                                                key.second))
                      .first;
        view = &found->second;
      }
      // Tells whether a column is in one of the view's lists, the list being chosen by a pointer
      // to member. For anything but a view the pointer is null and the answer is false.
      const auto viewHas = [&](const std::vector<std::string> TDbPostgreSqlServerColumns::*names,
                               const std::string& column) {
        return view && std::find((view->*names).begin(), (view->*names).end(), column) !=
                           (view->*names).end();
      };
      const std::string typeName = TypeNameForOid(rows->GetStringByName("atttypid"));
      // The modifier packs length or precision in a way that differs from type to type, and is -1
      // where none was declared. It is unpacked by the branches below.
      const int32_t modifier = rows->GetIntByName("atttypmod");
      const std::string columnName = rows->GetStringByName("attname");
      result->MoveToInsertRow();
      const std::string schema = rows->GetStringByName("nspname");
      if (!rows->WasNull()) result->UpdateStringByName("TABLE_SCHEM", schema);
      result->UpdateStringByName("TABLE_NAME", rows->GetStringByName("relname"));
      result->UpdateStringByName("COLUMN_NAME", columnName);
      result->UpdateShortByName("DATA_TYPE", TypeNameToSqlType(oidAsBlob, typeName));
      result->UpdateStringByName("TYPE_NAME", typeName);
      int32_t columnSize;
      if (typeName == "bpchar" || typeName == "varchar") {
        // The modifier of a character type is its declared length plus 4: varchar(20) is stored as
        // 24 and reported as 20. Without a declared length it is -1, reported as 0.
        columnSize = modifier == -1 ? 0 : modifier - 4;
      } else if (typeName == "numeric" || typeName == "decimal") {
        if (modifier == -1) {
          // Declared without precision: any number of digits.
          columnSize = 0;
        } else {
          // After the 4 is taken off, the upper 16 bits are the precision and the lower 16 the
          // scale. For numeric(10,2) the modifier is 655366, which less 4 is 655362, or 10 * 65536
          // + 2, giving size 10 and 2 decimal digits.
          const uint32_t value = static_cast<uint32_t>(modifier - 4);
          columnSize = static_cast<int32_t>(value >> 16);
          result->UpdateIntByName("DECIMAL_DIGITS", static_cast<int32_t>(value & 0xFFFF));
        }
        result->UpdateIntByName("NUM_PREC_RADIX", 10);
      } else if (typeName == "bit" || typeName == "varbit") {
        // For bit strings the modifier is the length itself, with no 4 added: bit(8) is stored as
        // 8.
        columnSize = modifier;
        result->UpdateIntByName("NUM_PREC_RADIX", 2);
      } else {
        // The remaining types give their storage size in bytes, such as 4 for int4; the catalog
        // states -1 for types of variable length such as text.
        columnSize = rows->GetIntByName("attlen");
        result->UpdateIntByName("NUM_PREC_RADIX", 2);
      }
      result->UpdateIntByName("COLUMN_SIZE", columnSize);
      const bool notNull = rows->GetBooleanByName("attnotnull");
      // 0 stands for a column that takes no nulls and 1 for one that does. IS_NULLABLE says the
      // same in words, so both come from the one flag.
      result->UpdateIntByName("NULLABLE", notNull ? 0 : 1);
      result->UpdateStringByName("IS_NULLABLE", notNull ? "NO" : "YES");
      const std::string remarks = rows->GetStringByName("description");
      if (!rows->WasNull()) result->UpdateStringByName("REMARKS", remarks);
      // A generated column's expression is no default, and neither it nor an
      // identity column that is always generated may be written.
      // (So for a view's column that is such a column of its table.)
      std::string identity = schemas ? rows->GetStringByName("attidentity") : std::string();
      const bool generated = (schemas && !rows->GetStringByName("attgenerated").empty()) ||
                             viewHas(&TDbPostgreSqlServerColumns::Computed, columnName);
      // Always numbered is tested first, so a column present in both lists of a view gets the
      // stricter letter. The letters are those of the catalog, so the lines below need not know
      // whether a table or a view is described.
      if (viewHas(&TDbPostgreSqlServerColumns::NumberedAlways, columnName))
        identity = "a";
      else if (viewHas(&TDbPostgreSqlServerColumns::Numbered, columnName))
        identity = "d";
      // An identity column of kind "d" stays writable, since the server accepts a value given for
      // it; only "a" and computed columns are closed.
      const bool writable = !generated && identity != "a";
      const std::string defaultText = rows->GetStringByName("adsrc");
      // WasNull still refers to adsrc here, so no other column may be read between these two
      // lines. COLUMN_DEF stays unset when there is no default.
      if (!rows->WasNull() && !generated) result->UpdateStringByName("COLUMN_DEF", defaultText);
      result->UpdateIntByName("CHAR_OCTET_LENGTH", columnSize);
      result->UpdateIntByName("ORDINAL_POSITION", rows->GetIntByName("attnum"));
      result->UpdateBooleanByName("CASE_SENSITIVE", convertor->IsCaseSensitive(columnName));
      // A type without an equality of its values (json, xml, the
      // geometric ones, and arrays of them) cannot locate a row.
      result->UpdateBooleanByName("SEARCHABLE", HasEquality(typeName));
      result->UpdateBooleanByName("WRITABLE", writable);
      result->UpdateBooleanByName("DEFINITELYWRITABLE", writable);
      result->UpdateBooleanByName("READONLY", !writable);
      // Set for identity columns of both kinds. A serial column has an ordinary default that calls
      // nextval and no identity letter, so it is not marked here and is known by its COLUMN_DEF.
      if (!identity.empty()) result->UpdateBooleanByName("AUTO_INCREMENT", true);
      result->InsertRow();
    }
    rows->Close();
    result->SetConcurrency(raReadOnly);
  });
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetTypeInfo() {
  const std::string key = "get-type-info";
  // Reads every type the catalog knows, with no condition, so array types and the row types of
  // tables are among them.
  Ref<IDbResultSet> rows =
      Query(ServerVersionAtLeast(7, 3) ? " SELECT typname FROM pg_catalog.pg_type "
                                       : " SELECT typname FROM pg_type ");
  return CachedCatalog(key, TypeInfoColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
    const bool oidAsBlob = OidAsBlob();
    while (rows->Next()) {
      const std::string name = rows->GetString(1);
      result->MoveToInsertRow();
      result->UpdateStringByName("TYPE_NAME", name);
      result->UpdateShortByName("DATA_TYPE", TypeNameToSqlType(oidAsBlob, name));
      // Only the name and the SQL type code differ from type to type. This and the values after it
      // are the same for each row and say nothing about the particular type.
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
    result->SetConcurrency(raReadOnly);
  });
}

// --- Privileges -----------------------------------------------------------------------

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetColumnPrivileges(
    const std::string& Catalog, const std::string& Schema, const std::string& Table,
    const std::string& ColumnNamePattern) {
  const std::string key =
      Format("get-column-privileges:%s:%s:%s:%s", Catalog, Schema, Table, ColumnNamePattern);
  std::string sql;
  if (ServerVersionAtLeast(7, 3)) {
    // The owner's name is fetched along with the ACL, because AddPrivilegeRows needs it as grantor
    // where an item names none, and to recognize the owner's own grants. The ACL is the table's
    // relacl, so the rows of each column repeat what was granted on the table. Only ordinary
    // tables (relkind 'r') are covered.
    sql =
        "SELECT n.nspname,c.relname,u.usename,c.relacl,a.attname  FROM pg_catalog.pg_namespace "
        "n, pg_catalog.pg_class c, pg_catalog.pg_user u, pg_catalog.pg_attribute a  WHERE "
        "c.relnamespace = n.oid AND u.usesysid = c.relowner  AND c.oid = a.attrelid AND "
        "c.relkind = 'r'  AND a.attnum > 0 AND NOT a.attisdropped ";
    // The schema is compared by equality here, while GetTablePrivileges takes it as a pattern.
    if (!Schema.empty()) sql += "AND n.nspname = " + Literal(Schema) + " ";
  } else {
    sql =
        "SELECT NULL::text AS nspname,c.relname,u.usename,c.relacl,a.attname FROM pg_class c, "
        "pg_user u,pg_attribute a  WHERE u.usesysid = c.relowner AND c.oid = a.attrelid  AND "
        "a.attnum > 0 AND c.relkind = 'r' ";
  }
  sql += " AND c.relname = " + Literal(PatternOrAll(Table)) + " AND a.attname LIKE " +
         Literal(PatternOrAll(ColumnNamePattern)) + " ORDER BY attname ";
  return CachedCatalog(key, ColumnPrivilegesColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
                         // True makes the helper read attname and keep the ACL's order. It also
                         // closes the result that is opened in this line.
                         AddPrivilegeRows(Query(sql), result, true);
                         result->SetConcurrency(raReadOnly);
                       });
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetTablePrivileges(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& TableNamePattern) {
  const std::string key =
      Format("get-table-privileges:%s:%s:%s", Catalog, SchemaPattern, TableNamePattern);
  std::string sql;
  if (ServerVersionAtLeast(7, 3)) {
    // The same data as for column privileges, without the join to the columns, so there is one row
    // per table. The order by schema and table comes from the SQL, and the order within a table
    // from the sort in AddPrivilegeRows.
    sql =
        "SELECT n.nspname,c.relname,u.usename,c.relacl  FROM pg_catalog.pg_namespace n, "
        "pg_catalog.pg_class c, pg_catalog.pg_user u WHERE c.relnamespace = n.oid  AND "
        "u.usesysid = c.relowner AND c.relkind = 'r' ";
    if (!SchemaPattern.empty()) sql += "AND n.nspname LIKE " + Literal(SchemaPattern) + " ";
  } else {
    sql =
        "SELECT NULL::text AS nspname,c.relname,u.usename,c.relacl  FROM pg_class c, pg_user u "
        "WHERE u.usesysid = c.relowner  AND c.relkind = 'r' ";
  }
  sql += " AND c.relname LIKE " + Literal(PatternOrAll(TableNamePattern)) +
         " ORDER BY nspname, relname ";
  return CachedCatalog(key, TablePrivilegesColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
                         // False lets the helper sort by grantee and keeps it away from attname,
                         // which this query does not select.
                         AddPrivilegeRows(Query(sql), result, false);
                         result->SetConcurrency(raReadOnly);
                       });
}

// --- Row versions and keys ------------------------------------------------------------

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetVersionColumns(const std::string& Catalog,
                                                                   const std::string& Schema,
                                                                   const std::string& Table) {
  const std::string key = Format("get-version-columns:%s:%s:%s", Catalog, Schema, Table);
  // No query is needed: every table has the system column ctid, the place of a row version, and an
  // update gives the row a new one. The answer is the same for each table, and the arguments only
  // form the key.
  return CachedCatalog(key, VersionColumnsColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
                         result->MoveToInsertRow();
                         result->UpdateStringByName("COLUMN_NAME", "ctid");
                         result->UpdateShortByName("DATA_TYPE", TypeNameToSqlType(false, "tid"));
                         result->UpdateStringByName("TYPE_NAME", "tid");
                         // 2 is JDBC's code for a pseudo column: ctid is not among the columns
                         // GetColumns lists, and has to be selected by name.
                         result->UpdateShortByName("PSEUDO_COLUMN", 2);
                         result->InsertRow();
                         result->SetConcurrency(raReadOnly);
                       });
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetPrimaryKeys(const std::string& Catalog,
                                                                const std::string& Schema,
                                                                const std::string& Table) {
  const std::string key = Format("get-primary-keys:%s:%s:%s", Catalog, Schema, Table);
  const bool schemas = ServerVersionAtLeast(7, 3);
  std::string sql = schemas ? "SELECT NULL AS TABLE_CAT, n.nspname AS TABLE_SCHEM, "
                            : "SELECT NULL AS TABLE_CAT, NULL AS TABLE_SCHEM, ";
  // The column names are the table's own: the index keeps the names its
  // columns had when it was made, which a renamed column leaves behind.
  sql += schemas ? " ct.relname AS TABLE_NAME, ta.attname AS COLUMN_NAME,  a.attnum AS KEY_SEQ, "
                   "ci.relname AS PK_NAME "
                 : " ct.relname AS TABLE_NAME, a.attname AS COLUMN_NAME,  a.attnum AS KEY_SEQ, "
                   "ci.relname AS PK_NAME ";
  // The alias ta, the table's own column, exists only in the form with schemas, so the condition
  // that uses it is added under the same flag below.
  sql += schemas ? " FROM pg_catalog.pg_namespace n, pg_catalog.pg_class ct, pg_catalog.pg_class "
                   "ci, pg_catalog.pg_attribute a, pg_catalog.pg_index i, "
                   "pg_catalog.pg_attribute ta "
                 : " FROM pg_class ct, pg_class ci, pg_attribute a, pg_index i ";
  // An index is itself an entry of pg_class with columns of its own. Here ct is the table, ci the
  // index and a one column of the index, whose attnum is its place in the key, counted from 1.
  sql +=
      " WHERE ct.oid=i.indrelid AND ci.oid=i.indexrelid  AND a.attrelid=ci.oid AND "
      "i.indisprimary ";
  // The vector indkey holds the table's column numbers and is counted from 0, hence the - 1. With
  // table columns a (1) and b (2) and the key (b, a), indkey is "2 1": KEY_SEQ 1 reads indkey[0],
  // which is 2, the column b.
  if (schemas) sql += " AND ta.attrelid=ct.oid AND ta.attnum=i.indkey[a.attnum - 1] ";
  // An empty table name sets no condition, and the primary keys of all tables are listed.
  if (!Table.empty()) sql += " AND ct.relname = " + Literal(Table) + " ";
  if (schemas) {
    // This join must be there even when no schema was asked for. Without it every key would be
    // combined with every schema.
    sql += " AND ct.relnamespace = n.oid ";
    if (!Schema.empty()) sql += " AND n.nspname = " + Literal(Schema) + " ";
  }
  sql += " ORDER BY table_name, pk_name, key_seq ";
  return CopiedQuery(key, PrimaryKeysColumnDefs(), sql);
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetImportedKeys(const std::string& Catalog,
                                                                 const std::string& Schema,
                                                                 const std::string& Table) {
  // The table is passed as the foreign side and the primary side is left empty, so every table it
  // refers to is found. GetExportedKeys does the reverse.
  return GetCrossReference(std::string(), std::string(), std::string(), Catalog, Schema, Table);
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetExportedKeys(const std::string& Catalog,
                                                                 const std::string& Schema,
                                                                 const std::string& Table) {
  return GetCrossReference(Catalog, Schema, Table, std::string(), std::string(), std::string());
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetCrossReference(
    const std::string& PrimaryCatalog, const std::string& PrimarySchema,
    const std::string& PrimaryTable, const std::string& ForeignCatalog,
    const std::string& ForeignSchema, const std::string& ForeignTable) {
  // All six parts have their fixed place in the key, empty ones too. That keeps the imported keys
  // of a table apart from its exported ones, which differ only in the side the name stands on.
  const std::string key =
      Format("get-cross-reference:%s:%s:%s:%s:%s:%s", PrimaryCatalog, PrimarySchema, PrimaryTable,
             ForeignCatalog, ForeignSchema, ForeignTable);
  return CachedCatalog(
      key, CrossReferenceColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        // The side that was not given is the one that varies, so it leads the order: exported keys
        // are sorted by the referring table, imported ones by the table referred to. The column
        // number comes last and keeps a key of several columns in sequence.
        const std::string ordering = !PrimaryTable.empty() ? "ORDER BY fnspname, frelname, keyseq"
                                                           : "ORDER BY pnspname, prelname, keyseq";

        if (ServerVersionAtLeast(9, 0)) {
          // Current servers keep foreign keys in the constraint catalog, one
          // element of the key arrays per column.
          std::string sql =
              "SELECT pn.nspname AS pnspname, fn.nspname AS fnspname, pc.relname AS prelname, "
              "fc.relname AS frelname, con.conname, k.n AS keyseq, ic.relname AS pkname, "
              "fa.attname AS fkcolumn, pa.attname AS pkcolumn, con.condeferrable, con.condeferred, "
              "con.confupdtype, con.confdeltype FROM pg_catalog.pg_constraint con JOIN "
              "pg_catalog.pg_class fc ON (fc.oid = con.conrelid) JOIN pg_catalog.pg_namespace fn "
              "ON "
              "(fn.oid = fc.relnamespace) JOIN pg_catalog.pg_class pc ON (pc.oid = con.confrelid) "
              "JOIN "
              "pg_catalog.pg_namespace pn ON (pn.oid = pc.relnamespace) CROSS JOIN "
              "pg_catalog.generate_series(1, pg_catalog.array_upper(con.conkey, 1)) AS k(n) JOIN "
              "pg_catalog.pg_attribute fa ON (fa.attrelid = con.conrelid AND fa.attnum = "
              "con.conkey[k.n]) JOIN pg_catalog.pg_attribute pa ON (pa.attrelid = con.confrelid "
              "AND "
              "pa.attnum = con.confkey[k.n]) LEFT JOIN pg_catalog.pg_class ic ON (ic.oid = "
              "con.conindid) WHERE con.contype = 'f' ";
          // Each name limits the result only if it was given, and the two sides are independent.
          // With all of them empty, every foreign key of the database is returned.
          if (!PrimarySchema.empty()) sql += "AND pn.nspname = " + Literal(PrimarySchema) + " ";
          if (!ForeignSchema.empty()) sql += "AND fn.nspname = " + Literal(ForeignSchema) + " ";
          if (!PrimaryTable.empty()) sql += "AND pc.relname = " + Literal(PrimaryTable) + " ";
          if (!ForeignTable.empty()) sql += "AND fc.relname = " + Literal(ForeignTable) + " ";
          // The series k(n) counts from 1 to the number of key columns, and conkey[n] and
          // confkey[n] are a pair. A key of two columns therefore gives two rows, with keyseq 1
          // and 2, that share constraint name and rules.
          Ref<IDbResultSet> rows = Query(sql + ordering);
          while (rows->Next()) {
            result->MoveToInsertRow();
            result->UpdateStringByName("PKTABLE_SCHEM", rows->GetStringByName("pnspname"));
            result->UpdateStringByName("PKTABLE_NAME", rows->GetStringByName("prelname"));
            result->UpdateStringByName("PKCOLUMN_NAME", rows->GetStringByName("pkcolumn"));
            result->UpdateStringByName("FKTABLE_SCHEM", rows->GetStringByName("fnspname"));
            result->UpdateStringByName("FKTABLE_NAME", rows->GetStringByName("frelname"));
            result->UpdateStringByName("FKCOLUMN_NAME", rows->GetStringByName("fkcolumn"));
            result->UpdateShortByName("KEY_SEQ", rows->GetShortByName("keyseq"));
            // The constraint keeps its actions as single letters: 'c' becomes 0 and 'a', no
            // action, becomes 3.
            result->UpdateShortByName("UPDATE_RULE",
                                      RuleCode(rows->GetStringByName("confupdtype")));
            result->UpdateShortByName("DELETE_RULE",
                                      RuleCode(rows->GetStringByName("confdeltype")));
            result->UpdateStringByName("FK_NAME", rows->GetStringByName("conname"));
            const std::string pkName = rows->GetStringByName("pkname");
            // The index is joined with LEFT JOIN, so its name may be missing while the key itself
            // is still listed.
            if (!rows->WasNull()) result->UpdateStringByName("PK_NAME", pkName);
            result->UpdateShortByName("DEFERRABILITY",
                                      DeferrabilityCode(rows->GetBooleanByName("condeferrable"),
                                                        rows->GetBooleanByName("condeferred")));
            result->InsertRow();
          }
          rows->Close();
        } else {
          // Earlier servers: the referential-integrity triggers and their
          // argument lists.
          const bool schemas = ServerVersionAtLeast(7, 3);
          std::string sql =
              schemas ? "SELECT DISTINCT n1.nspname as pnspname,n2.nspname as fnspname, "
                      : "SELECT DISTINCT NULL::text as pnspname, NULL::text as fnspname, ";
          // The rows are read by number further down, counting the two schema columns as 1 and 2:
          // tgconstrname is 5, keyseq 6, tgargs 11, and the two rule functions 12 and 13.
          // Inserting or moving a column here means renumbering those reads.
          sql +=
              "c1.relname as prelname, c2.relname as frelname, t1.tgconstrname, a.attnum as "
              "keyseq, "
              "ic.relname as fkeyname, t1.tgdeferrable, t1.tginitdeferred, t1.tgnargs,t1.tgargs, "
              "p1.proname as updaterule, p2.proname as deleterule ";
          // Here c1 is the table referred to, with its index i and the index columns a, and c2 is
          // the referring table. The trigger t1 handles updates and t2 deletes; each is joined to
          // its function, whose name tells the rule.
          sql +=
              schemas
                  ? " FROM pg_catalog.pg_namespace n1 JOIN pg_catalog.pg_class c1 ON "
                    "(c1.relnamespace "
                    "= n1.oid) JOIN pg_catalog.pg_index i ON (c1.oid=i.indrelid) JOIN "
                    "pg_catalog.pg_class ic ON (i.indexrelid=ic.oid) JOIN pg_catalog.pg_attribute "
                    "a ON "
                    "(ic.oid=a.attrelid), pg_catalog.pg_namespace n2  JOIN pg_catalog.pg_class c2 "
                    "ON "
                    "(c2.relnamespace=n2.oid),  pg_catalog.pg_trigger t1 JOIN pg_catalog.pg_proc "
                    "p1 ON "
                    "(t1.tgfoid=p1.oid), pg_catalog.pg_trigger t2  JOIN pg_catalog.pg_proc p2 ON "
                    "(t2.tgfoid=p2.oid) "
                  : " FROM pg_class c1 JOIN pg_index i ON (c1.oid=i.indrelid)  JOIN pg_class ic ON "
                    "(i.indexrelid=ic.oid) JOIN pg_attribute a ON (ic.oid=a.attrelid), pg_class "
                    "c2, "
                    "pg_trigger t1  JOIN pg_proc p1 ON (t1.tgfoid=p1.oid), pg_trigger t2  JOIN "
                    "pg_proc "
                    "p2 ON (t2.tgfoid=p2.oid) ";
          // Both triggers have to sit on c1 and name c2 as the other table of the constraint. The
          // name patterns pick the update and the delete function, with the underscores escaped so
          // that they stand for themselves. Taking only the primary index makes its columns supply
          // the key numbers, one row each.
          sql +=
              "WHERE (t1.tgrelid=c1.oid AND t1.tgisconstraint AND t1.tgconstrrelid=c2.oid AND "
              "p1.proname LIKE " +
              Literal("RI\\_FKey\\_%\\_upd") +
              ") AND (t2.tgrelid=c1.oid AND t2.tgisconstraint AND t2.tgconstrrelid=c2.oid AND "
              "p2.proname LIKE " +
              Literal("RI\\_FKey\\_%\\_del") + ") AND i.indisprimary ";
          // The aliases n1 and n2 are missing from the query for servers before 7.3, so schema
          // arguments have no effect there.
          if (schemas) {
            if (!PrimarySchema.empty()) sql += " AND n1.nspname = " + Literal(PrimarySchema) + " ";
            if (!ForeignSchema.empty()) sql += " AND n2.nspname = " + Literal(ForeignSchema) + " ";
          }
          if (!PrimaryTable.empty()) sql += "AND c1.relname=" + Literal(PrimaryTable) + " ";
          if (!ForeignTable.empty()) sql += "AND c2.relname=" + Literal(ForeignTable) + " ";
          // Follows the rule of the ordering text above, but built anew because the schema columns
          // are sorted by only where schemas exist.
          sql += "ORDER BY ";
          if (!PrimaryTable.empty())
            sql += std::string(schemas ? "fnspname, " : "") + "frelname";
          else
            sql += std::string(schemas ? "pnspname, " : "") + "prelname";
          sql += ", keyseq";
          Ref<IDbResultSet> rows = Query(sql);
          auto ruleOf = [](const std::string& function) -> int16_t {
            // RI_FKey_<rule>_upd: the rule between the prefix and the suffix.
            return RuleCode(function.size() > 12 ? function.substr(8, function.size() - 12)
                                                 : std::string());
          };
          while (rows->Next()) {
            result->MoveToInsertRow();
            const std::string pkSchema = rows->GetString(1);
            if (!rows->WasNull()) result->UpdateStringByName("PKTABLE_SCHEM", pkSchema);
            result->UpdateStringByName("PKTABLE_NAME", rows->GetString(3));
            const std::string fkSchema = rows->GetString(2);
            if (!rows->WasNull()) result->UpdateStringByName("FKTABLE_SCHEM", fkSchema);
            result->UpdateStringByName("FKTABLE_NAME", rows->GetString(4));
            const std::string updateRule = rows->GetString(12);
            // With no function name there is no rule to report, and the column stays unset instead
            // of claiming a code.
            if (!updateRule.empty()) result->UpdateShortByName("UPDATE_RULE", ruleOf(updateRule));
            const std::string deleteRule = rows->GetString(13);
            if (!deleteRule.empty()) result->UpdateShortByName("DELETE_RULE", ruleOf(deleteRule));
            // The binary argument list arrives decoded: its parts are separated by
            // zero bytes.
            std::unique_ptr<TStringList> arguments(
                SplitTextAtString(rows->GetString(11), std::string(1, '\0')));
            const int32_t keySequence = rows->GetInt(6);
            // The list begins with four parts: constraint name, referring table, table referred
            // to, and match type. Pairs of columns follow, the referring one first. Key column 1
            // is therefore at 4 and 5, and key column 2 at 6 and 7.
            const int fkPart = 2 * keySequence + 2;
            // A list that is shorter than expected leaves the column names unset; reading past its
            // end is avoided for each of the two parts separately.
            if (fkPart < arguments->Count())
              result->UpdateStringByName("FKCOLUMN_NAME", arguments->Strings(fkPart));
            if (fkPart + 1 < arguments->Count())
              result->UpdateStringByName("PKCOLUMN_NAME", arguments->Strings(fkPart + 1));
            result->UpdateShortByName("KEY_SEQ", static_cast<int16_t>(keySequence));
            const std::string name = arguments->Count() > 0 ? arguments->Strings(0) : std::string();
            // A constraint declared without a name carries this marker in its arguments, and the
            // name kept with the trigger is given in its place.
            result->UpdateStringByName("FK_NAME", name == "<unnamed>" ? rows->GetString(5) : name);
            result->UpdateStringByName("PK_NAME", rows->GetString(7));
            // The update trigger's two flags stand for the whole constraint.
            result->UpdateShortByName("DEFERRABILITY",
                                      DeferrabilityCode(rows->GetBoolean(8), rows->GetBoolean(9)));
            result->InsertRow();
          }
          rows->Close();
        }
        result->SetConcurrency(raReadOnly);
      });
}

// --- Indexes and sequences --------------------------------------------------------------

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetIndexInfo(const std::string& Catalog,
                                                              const std::string& Schema,
                                                              const std::string& Table, bool Unique,
                                                              bool Approximate) {
  // Both flags are part of the key, but only Unique changes the query. The row and page counts
  // come from the server's stored statistics, which are estimates whether or not Approximate is
  // set.
  const std::string key = Format("get-index-info:%s:%s:%s:%s:%s", Catalog, Schema, Table,
                                 Unique ? "-1" : "0", Approximate ? "-1" : "0");
  const bool schemas = ServerVersionAtLeast(7, 3);
  std::string sql = schemas ? "SELECT NULL AS TABLE_CAT, n.nspname AS TABLE_SCHEM, "
                            : "SELECT NULL AS TABLE_CAT, NULL AS TABLE_SCHEM, ";
  // A key column is named as the table names it now (a renamed column
  // leaves its old name in the index); an expression is given as the server
  // writes it.
  const std::string column =
      ServerVersionAtLeast(7, 4)
          ? "COALESCE((SELECT ta.attname FROM pg_catalog.pg_attribute ta WHERE "
            "ta.attrelid=ct.oid AND ta.attnum=i.indkey[a.attnum - 1]), "
            "pg_catalog.pg_get_indexdef(ci.oid, a.attnum, true))"
          : "a.attname";
  // TYPE is 1 for the index the table is clustered by, 2 for a hash index and 3 for the others.
  // For an expression in the key, indkey holds 0, which no table column has, so the inner SELECT
  // gives NULL and COALESCE goes on to the expression's text. A plain column stops at its name.
  sql +=
      " ct.relname AS TABLE_NAME, NOT i.indisunique AS NON_UNIQUE, NULL AS INDEX_QUALIFIER, "
      "ci.relname AS INDEX_NAME,  CASE i.indisclustered WHEN true THEN 1 ELSE CASE am.amname "
      "WHEN 'hash' THEN 2 ELSE 3 END END AS TYPE,  a.attnum AS ORDINAL_POSITION, " +
      column +
      " AS COLUMN_NAME,  NULL AS ASC_OR_DESC, ci.reltuples AS CARDINALITY, ci.relpages AS PAGES, "
      "NULL AS FILTER_CONDITION ";
  sql += schemas ? " FROM pg_catalog.pg_namespace n, pg_catalog.pg_class ct, pg_catalog.pg_class "
                   "ci, pg_catalog.pg_index i, pg_catalog.pg_attribute a, pg_catalog.pg_am am "
                 : " FROM pg_class ct, pg_class ci, pg_index i, pg_attribute a, pg_am am ";
  // Each index column makes a row, joined to its index, its table and the access method, whose
  // name separates hash indexes from the others.
  sql +=
      " WHERE ct.oid=i.indrelid AND ci.oid=i.indexrelid AND a.attrelid=ci.oid AND "
      "ci.relam=am.oid ";
  if (schemas) {
    sql += " AND n.oid = ct.relnamespace ";
    if (!Schema.empty()) sql += " AND n.nspname = " + Literal(Schema) + " ";
  }
  // Always present and compared by equality, unlike in GetPrimaryKeys: an empty name finds no
  // table here, not all of them.
  sql += " AND ct.relname = " + Literal(Table) + " ";
  // Leaves out the indexes that allow duplicates when only unique ones are wanted.
  if (Unique) sql += " AND i.indisunique ";
  sql += " ORDER BY NON_UNIQUE, TYPE, INDEX_NAME ";
  return CopiedQuery(key, IndexInfoColumnDefs(), sql);
}

Ref<IDbResultSet> TDbPostgreSQLDatabaseMetadata::GetSequences(
    const std::string& Catalog, const std::string& SchemaPattern,
    const std::string& SequenceNamePattern) {
  const std::string key =
      Format("get-sequences:%s:%s:%s", Catalog, SchemaPattern, SequenceNamePattern);
  std::string sql =
      " SELECT NULL AS SEQUENCE_CAT, nspname, relname FROM pg_catalog.pg_namespace n, "
      "pg_catalog.pg_class ct WHERE relkind = 'S' AND n.oid = ct.relnamespace";
  // Despite the parameter names, both conditions compare by equality, so "%" and "_" stand for
  // themselves. An empty argument sets no condition, and with both empty all sequences of the
  // database are listed.
  if (!SequenceNamePattern.empty()) sql += " AND relname = " + Literal(SequenceNamePattern);
  if (!SchemaPattern.empty()) sql += " AND nspname = " + Literal(SchemaPattern);
  return CopiedQuery(key, SequencesColumnDefs(), sql);
}
