// The generic resolver without a server: the INSERT, UPDATE and DELETE texts
// it prepares on the test connection for rows edited in a cached result set,
// the parameters it binds, and what happens when a row cannot be located or
// a statement does not reach exactly one row.

#include "db/dbc/generic_cached_resolver.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/dbc/cached_result_set.h"
#include "db/dbc/column_info.h"
#include "db/dbc/sql_exception.h"
#include "memory_result_set.h"
#include "platform/rtl/string_list.h"
#include "test_driver.h"

namespace {

// A native result whose column descriptions the tests fill as a driver's
// completed metadata would: table, column name, writability, defaults.
class TDescribedResultSet : public TMemoryResultSet {
 public:
  using TMemoryResultSet::TMemoryResultSet;
  // Columns are numbered from 1 here, as in the result set getters, while ColumnsInfo counts from
  // 0, so Column(3) reaches entry 2. The reference is writable, which is how a shape edits a
  // description in place.
  TDbColumnInfo& Column(int32_t column) { return *ColumnsInfo->Column(column - 1); }
};

using TShape = std::function<void(TDescribedResultSet&)>;
using TEdit = std::function<void(IDbResultSet&)>;

// Gives the message of a database error raised by `operation`, or an empty string when it returns
// normally. Only EDbSQLException is caught: another exception type escapes and fails the test
// instead of passing for a resolver error.
std::string ResolverErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const EDbSQLException& e) {
    return e.Message();
  }
  return std::string();
}

// Table t: id (the primary key), name, "order" (a reserved word, with a
// default), "Unit Price" (a blank), memo (a stream) and total, an
// expression that belongs to no table.
constexpr int32_t kColumns = 6;

// SetUp scripts the driver, Connect opens the connection and Open builds statement, native rows,
// resolver and cache on top of it. A test then edits the cached rows and reads what reached the
// driver from PreparedRuns, PrimaryKeysQueried and the shared log.
class GenericCachedResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver->WithCatalog = true;
    driver->UpdateCount = 1;
    driver->PrimaryKeys["t"] = {"id"};
    // The answer to the query that evaluates the default of column 3. The default is an SQL
    // expression with its quotes, so it appears unchanged in the SELECT, and the value dflt comes
    // back without them.
    driver->Tables["SELECT 'dflt' FROM t"] = TTestTable{{{"D", stString}}, {{DbString("dflt")}}};
  }

  // Opens the cache over rows 1 (all values) and 2 (id only) with the
  // statement options `options` (e.g. "where=all"), on row `row`.
  Ref<TDbCachedResultSet> Open(const std::string& options, const TShape& shape = nullptr,
                               int32_t row = 1) {
    // At most one option is passed, as a single "name=value" entry. The statement and native
    // fields are replaced on every call, so a test may call Open repeatedly and get fresh rows
    // each time.
    TStringList properties;
    if (!options.empty()) properties.Add(options);
    statement = connection->CreateStatementWithParams(&properties);
    statement->SetResultSetType(rkScrollInsensitive);
    statement->SetResultSetConcurrency(raUpdatable);
    native = Ref<TDescribedResultSet>(new TDescribedResultSet(
        statement,
        {{"id", stInteger},
         {"name", stString},
         {"order", stString},
         {"Unit Price", stDouble},
         {"memo", stAsciiStream},
         {"total", stInteger}},
        {{DbInteger(1), DbString("Ann"), DbString("x"), DbFloat(2.5), DbString("memo"),
          DbInteger(10)},
         {DbInteger(2), TDbVariant(), TDbVariant(), TDbVariant(), TDbVariant(), TDbVariant()}}));
    // Stops before the last column, so total keeps an empty table name. The native set fills only
    // label, type and sizes, hence the column name is taken from the label. The stream column memo
    // is marked searchable too, so its absence from the expected WHERE texts comes from its type.
    for (int32_t i = 1; i < kColumns; ++i) {
      TDbColumnInfo& column = native->Column(i);
      column.TableName = "t";
      column.ColumnName = column.ColumnLabel;
      column.ReadOnly = false;
      column.Writable = true;
      column.Searchable = true;
    }
    native->Column(3).DefaultValue = "'dflt'";
    native->Column(kColumns).Searchable = true;  // no table: never a key
    // Runs after the standard descriptions so that it can override them, and before the resolver
    // is handed the metadata.
    if (shape) shape(*native);
    Ref<IDbCachedResolver> resolver(new TDbGenericCachedResolver(statement, native->GetMetadata()));
    Ref<TDbCachedResultSet> rs(
        new TDbCachedResultSet(Ref<IDbResultSet>(native.Get()), "select", resolver));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't be used
    // in a function that returns one.
    EXPECT_TRUE(rs->MoveAbsolute(row));
    return rs;
  }

  // The current row's values joined by "|" (null as NULL) and its state
  // letters (m, i, d).
  static std::string RowText(IDbResultSet& rs) {
    std::string result;
    for (int32_t i = 1; i <= kColumns; ++i) {
      if (i > 1) result += "|";
      // The value has to be read before WasNull, which reports on the latest read. Row 2 as opened
      // gives "2|NULL|NULL|NULL|NULL|NULL".
      const std::string value = rs.GetString(i);
      result += rs.WasNull() ? std::string("NULL") : value;
    }
    // Rows posted successfully as updates or inserts are expected without a letter, since the post
    // settles their state. A posted delete keeps its " d".
    if (rs.RowUpdated()) result += " m";
    if (rs.RowInserted()) result += " i";
    if (rs.RowDeleted()) result += " d";
    return result;
  }

  // Must stay declared before the driver: members are initialized in declaration order and the
  // driver's initializer takes this log.
  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
  Ref<IDbConnection> connection;
  Ref<IDbStatement> statement;
  Ref<TDescribedResultSet> native;

  // Kept out of SetUp so that a test can change the driver before the connection exists, as the
  // one for folded case does with LowerCaseIdentifiers.
  void Connect() { connection = driver->Connect("dbc:test:db", nullptr); }
};

// Row 1 as opened, without a state letter. Cases that fail on this row expect it back, which shows
// that the refused edit was undone in the cache as well.
const char kRow1[] = "1|Ann|x|2.5|memo|10";

// One edit and everything it should cause. The defaults describe the plain situation: key id, row
// 1, one row counted and one row written. The cases use designated initializers, so their fields
// have to follow the declaration order here.
struct TPostCase {
  const char* Name = "";
  const char* Options = "";
  std::vector<std::string> Keys = {"id"};  // primary key of t
  TShape Shape = nullptr;
  int32_t Row = 1;
  TEdit Edit = nullptr;
  int32_t UpdateCount = 1;
  int64_t Matching = 1;                  // rows a WHERE that is no key is counted to match
  std::string Counted = "";              // the count sent first, empty: none
  std::string Sql = "";                  // empty: nothing is sent
  std::vector<std::string> Params = {};  // bound, in order
  std::string Error = "";                // a part of the error raised, empty: none
  std::string After = "";                // the row afterwards
};

// The test connection has no transaction of its own to begin and no
// savepoints: a write could not be undone, so every WHERE, also the key's,
// is counted before the row is written.
TEST_F(GenericCachedResolverTest, GeneratesTheStatementsOfPostedRows) {
  // Cached updates are off in these cases, so UpdateRow posts at once and any refusal is thrown
  // from inside the edit.
  const TEdit setName = [](IDbResultSet& rs) {
    rs.UpdateString(2, "Bob");
    rs.UpdateRow();
  };
  // Column 5 is a stream: the text given here is expected to be bound as an AsciiStream parameter,
  // not as a String.
  const TEdit setMemo = [](IDbResultSet& rs) {
    rs.UpdateString(5, "note");
    rs.UpdateRow();
  };
  const TEdit remove = [](IDbResultSet& rs) { rs.DeleteRow(); };
  // Also takes the key column out of use for locating: with where=all, a delete is refused
  // although id is still the declared primary key.
  const TShape nothingSearchable = [](TDescribedResultSet& rs) {
    for (int32_t i = 1; i <= kColumns; ++i) rs.Column(i).Searchable = false;
  };
  // Four of the six columns take part: memo is left out as a stream and total because it belongs
  // to no table.
  const std::string whereAll =
      "UPDATE t SET name=? WHERE id=? AND name=? AND \"order\"=? AND \"Unit Price\"=?";
  // Parameters follow the question marks, so the new value of SET comes first and the old values
  // of WHERE after it. The name is therefore bound twice, as 'Bob' to write and as 'Ann' to find
  // the row.
  const std::vector<std::string> whereAllParams = {"String 'Bob'", "Integer 1", "String 'Ann'",
                                                   "String 'x'", "Double 2.5"};
  // The WHERE of every column, counted before anything changes.
  const std::string countAll =
      "SELECT COUNT(*) FROM t WHERE id=1 AND name='Ann' AND \"order\"='x' AND \"Unit Price\"=2.5";
  const char* notLocated = "no key or searchable column";
  const TShape nothingWritable = [](TDescribedResultSet& rs) {
    for (int32_t i = 1; i <= kColumns; ++i) rs.Column(i).Writable = false;
  };
  const char* notWritable = "no column of it can be written";

  // Counted and Sql together tell how far a post got. Both empty means it was refused or had
  // nothing to send before any query; Counted alone means the count stopped it; both set means the
  // write ran, and a wrong number of affected rows can still raise the error.
  const TPostCase cases[] = {
      {.Name = "changed column by key",
       .Edit = setName,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "UPDATE t SET name=? WHERE id=?",
       .Params = {"String 'Bob'", "Integer 1"},
       .After = "1|Bob|x|2.5|memo|10"},
      {.Name = "update=all sets every writable column",
       .Options = "update=all",
       .Edit = setName,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "UPDATE t SET id=?,name=?,\"order\"=?,\"Unit Price\"=?,memo=? WHERE id=?",
       .Params = {"Integer 1", "String 'Bob'", "String 'x'", "Double 2.5", "AsciiStream 'memo'",
                  "Integer 1"},
       .After = "1|Bob|x|2.5|memo|10"},
      {.Name = "other update values act as changed",
       .Options = "update=every",
       .Edit = setName,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "UPDATE t SET name=? WHERE id=?",
       .Params = {"String 'Bob'", "Integer 1"},
       .After = "1|Bob|x|2.5|memo|10"},
      {.Name = "where=all uses every searchable non-stream column",
       .Options = "where=ALL",
       .Edit = setName,
       .Counted = countAll,
       .Sql = whereAll,
       .Params = whereAllParams,
       .After = "1|Bob|x|2.5|memo|10"},
      {.Name = "key partly outside the result: the columns that locate the row are counted",
       .Keys = {"id", "code"},
       .Edit = setName,
       .Counted = countAll,
       .Sql = whereAll,
       .Params = whereAllParams,
       .After = "1|Bob|x|2.5|memo|10"},
      {.Name = "table without a key",
       .Keys = {},
       .Shape = [](TDescribedResultSet& rs) { rs.Column(5).TableName.clear(); },
       .Edit = setName,
       .Counted = countAll,
       .Sql = whereAll,
       .Params = whereAllParams,
       .After = "1|Bob|x|2.5|memo|10"},
      {.Name = "key of two columns",
       .Keys = {"name", "id"},
       .Edit =
           [](IDbResultSet& rs) {
             // The WHERE lists the key columns in the order the catalog gives them, name before
             // id, not in the order of the result's columns.
             rs.UpdateDouble(4, 3.5);
             rs.UpdateRow();
           },
       .Counted = "SELECT COUNT(*) FROM t WHERE name='Ann' AND id=1",
       .Sql = "UPDATE t SET \"Unit Price\"=? WHERE name=? AND id=?",
       .Params = {"Double 3.5", "String 'Ann'", "Integer 1"},
       .After = "1|Ann|x|3.5|memo|10"},
      {.Name = "changed stream column",
       .Edit = setMemo,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "UPDATE t SET memo=? WHERE id=?",
       .Params = {"AsciiStream 'note'", "Integer 1"},
       .After = "1|Ann|x|2.5|note|10"},
      {.Name = "null stream column set",
       .Row = 2,
       .Edit = setMemo,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=2",
       .Sql = "UPDATE t SET memo=? WHERE id=?",
       .Params = {"AsciiStream 'note'", "Integer 2"},
       .After = "2|NULL|NULL|NULL|note|NULL"},
      {.Name = "value set to null keeps no default",
       .Edit =
           [](IDbResultSet& rs) {
             // Column 3 has a default, but defaults are filled in for inserted rows only. In an
             // existing row an explicit null is an ordinary changed value and is bound as NULL.
             rs.UpdateNull(3);
             rs.UpdateRow();
           },
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "UPDATE t SET \"order\"=? WHERE id=?",
       .Params = {"String NULL", "Integer 1"},
       .After = "1|Ann|NULL|2.5|memo|10"},
      {.Name = "null set to a value",
       .Row = 2,
       .Edit = setName,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=2",
       .Sql = "UPDATE t SET name=? WHERE id=?",
       .Params = {"String 'Bob'", "Integer 2"},
       .After = "2|Bob|NULL|NULL|NULL|NULL"},
      {.Name = "null set to null sends nothing",
       .Row = 2,
       .Edit =
           [](IDbResultSet& rs) {
             // The name in row 2 is null already, so no column differs from its old value. The
             // post ends without a count, a statement or an error.
             rs.UpdateNull(2);
             rs.UpdateRow();
           },
       .After = "2|NULL|NULL|NULL|NULL|NULL"},
      {.Name = "null old values are matched with IS NULL",
       .Options = "where=all",
       .Row = 2,
       .Edit = setName,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=2 AND name IS NULL  AND \"order\" IS NULL  "
                  "AND \"Unit Price\" IS NULL ",
       .Sql = "UPDATE t SET name=? WHERE id=? AND name IS NULL  AND \"order\" IS NULL  AND "
              "\"Unit Price\" IS NULL ",
       .Params = {"String 'Bob'", "Integer 2"},
       .After = "2|Bob|NULL|NULL|NULL|NULL"},
      // (A NULL in the key names no row: every column locates it, counted.)
      {.Name = "null key value",
       .Keys = {"name", "id"},
       .Row = 2,
       .Edit =
           [](IDbResultSet& rs) {
             // IS NULL takes no parameter. The WHERE names four columns, yet only 'y' for SET and
             // 2 for id are bound.
             rs.UpdateString(3, "y");
             rs.UpdateRow();
           },
       .Counted = "SELECT COUNT(*) FROM t WHERE id=2 AND name IS NULL  AND \"order\" IS NULL  "
                  "AND \"Unit Price\" IS NULL ",
       .Sql = "UPDATE t SET \"order\"=? WHERE id=? AND name IS NULL  AND \"order\" IS NULL  AND "
              "\"Unit Price\" IS NULL ",
       .Params = {"String 'y'", "Integer 2"},
       .After = "2|NULL|y|NULL|NULL|NULL"},
      {.Name = "delete by key",
       .Edit = remove,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "DELETE FROM t WHERE id=?",
       .Params = {"Integer 1"},
       .After = "1|Ann|x|2.5|memo|10 d"},
      {.Name = "delete by every column",
       .Options = "where=all",
       .Edit = remove,
       .Counted = countAll,
       .Sql = "DELETE FROM t WHERE id=? AND name=? AND \"order\"=? AND \"Unit Price\"=?",
       .Params = {"Integer 1", "String 'Ann'", "String 'x'", "Double 2.5"},
       .After = "1|Ann|x|2.5|memo|10 d"},
      {.Name = "insert reads defaults and binds them",
       .Edit =
           [](IDbResultSet& rs) {
             // Column 3 is left unset, so its default is queried, bound and also shown in the
             // cached row. Unit Price and memo have no default and go out as NULL; total is not in
             // the list. An insert has no row to locate, so nothing is counted.
             rs.MoveToInsertRow();
             rs.UpdateInt(1, 3);
             rs.UpdateString(2, "Dan");
             rs.InsertRow();
           },
       .UpdateCount = 0,  // not examined for an insert
       .Sql = "INSERT INTO t (id,name,\"order\",\"Unit Price\",memo) VALUES (?,?,?,?,?)",
       .Params = {"Integer 3", "String 'Dan'", "String 'dflt' default 'dflt'", "Double NULL",
                  "AsciiStream NULL"},
       .After = "3|Dan|dflt|NULL|NULL|NULL"},
      {.Name = "insert without defaults",
       .Options = "defaults=false",
       .Edit =
           [](IDbResultSet& rs) {
             // The same unset column 3, but with defaults=false its default is not read, and both
             // the statement and the cached row keep NULL.
             rs.MoveToInsertRow();
             rs.UpdateInt(1, 3);
             rs.InsertRow();
           },
       .Sql = "INSERT INTO t (id,name,\"order\",\"Unit Price\",memo) VALUES (?,?,?,?,?)",
       .Params = {"Integer 3", "String NULL", "String NULL", "Double NULL", "AsciiStream NULL"},
       .After = "3|NULL|NULL|NULL|NULL|NULL"},
      {.Name = "update of a result without a writable column",
       .Shape = nothingWritable,
       .Edit = setName,
       .Error = notWritable,
       .After = kRow1},
      {.Name = "insert into a result without a writable column",
       .Options = "defaults=false",
       .Shape = nothingWritable,
       .Edit =
           [](IDbResultSet& rs) {
             rs.MoveToInsertRow();
             rs.UpdateInt(1, 3);
             rs.InsertRow();
           },
       .Error = notWritable,
       .After = "NULL|NULL|NULL|NULL|NULL|NULL"},  // still on the (emptied) insert row
      {.Name = "a value set in a column of no table is refused, not dropped",
       .Edit =
           [](IDbResultSet& rs) {
             // The change to name would be writable by itself, but one column that can't be
             // written refuses the whole row. Nothing is sent, and the name goes back to Ann along
             // with the total.
             rs.UpdateInt(6, 5);
             rs.UpdateString(2, "Bob");
             rs.UpdateRow();
           },
       .Error = "its column total cannot be written",
       .After = kRow1},
      {.Name = "update without key or searchable column",
       .Keys = {},
       .Shape = nothingSearchable,
       .Edit = setName,
       .Error = notLocated,
       .After = kRow1},
      {.Name = "delete without key or searchable column",
       .Options = "where=all",
       .Shape = nothingSearchable,
       .Edit = remove,
       .Error = notLocated,
       .After = kRow1},
      {.Name = "update matching no row",
       .Edit = setName,
       .UpdateCount = 0,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "UPDATE t SET name=? WHERE id=?",
       .Params = {"String 'Bob'", "Integer 1"},
       .Error = "0 rows matched",
       .After = kRow1},
      {.Name = "update matching two rows",
       .Options = "where=all",
       .Edit = setName,
       .Matching = 2,
       .Counted = countAll,
       .Error = "2 rows matched",
       .After = kRow1},
      {.Name = "delete matching two rows by every column",
       .Options = "where=all",
       .Edit = remove,
       .Matching = 2,
       .Counted = countAll,
       .Error = "2 rows matched",
       .After = kRow1},
      {.Name = "update whose counted row went before the update",
       .Options = "where=all",
       .Edit = setName,
       .UpdateCount = 0,
       .Counted = countAll,
       .Sql = whereAll,
       .Params = whereAllParams,
       .Error = "0 rows matched",
       .After = kRow1},
      {.Name = "delete matching no row",
       .Edit = remove,
       .UpdateCount = 0,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "DELETE FROM t WHERE id=?",
       .Params = {"Integer 1"},
       .Error = "0 rows matched",
       .After = kRow1},
      {.Name = "key matching two rows is refused before the write",
       .Edit = setName,
       .Matching = 2,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Error = "2 rows matched",
       .After = kRow1},
      {.Name = "delete matching two rows",
       .Edit = remove,
       .UpdateCount = 2,
       .Counted = "SELECT COUNT(*) FROM t WHERE id=1",
       .Sql = "DELETE FROM t WHERE id=?",
       .Params = {"Integer 1"},
       .Error = "2 rows matched",
       .After = kRow1},
  };

  // All cases share one driver, so the key, the recorded runs, both counts and the log are set
  // again for each. A new connection and a new cache keep one case from seeing what another left
  // behind.
  for (const TPostCase& c : cases) {
    SCOPED_TRACE(c.Name);
    driver->PrimaryKeys["t"] = c.Keys;
    driver->PreparedRuns.clear();
    Connect();
    Ref<TDbCachedResultSet> rs = Open(c.Options, c.Shape, c.Row);
    // Set after Open, as is the clearing of the log, so that the scripted counts and the recorded
    // queries concern the edit alone.
    driver->UpdateCount = c.UpdateCount;
    driver->MatchCount = c.Matching;
    log->clear();
    const std::string error = ResolverErrorOf([&] { c.Edit(*rs); });
    std::vector<std::string> counted;
    // Count queries are logged with the prefix "query ", whose six characters substr(6) removes.
    // Other entries, such as the query for a default, are passed over.
    for (const std::string& entry : *log)
      if (entry.rfind("query SELECT COUNT(*)", 0) == 0) counted.push_back(entry.substr(6));
    // Compares the whole list, so a second count or an unexpected one fails too. The count carries
    // its values as literals, while the write that follows is prepared with parameters.
    EXPECT_EQ(counted,
              c.Counted.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Counted});
    if (c.Error.empty())
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    if (c.Sql.empty()) {
      EXPECT_TRUE(driver->PreparedRuns.empty());
    } else {
      // Not fatal, so that the remaining cases still run. With no run recorded, the loop moves on
      // before reading entry 0.
      EXPECT_EQ(driver->PreparedRuns.size(), 1u);
      if (driver->PreparedRuns.empty()) continue;
      EXPECT_EQ(driver->PreparedRuns[0].Sql, c.Sql);
      EXPECT_EQ(driver->PreparedRuns[0].Params, c.Params);
    }
    EXPECT_EQ(RowText(*rs), c.After);
    // Holds for failed posts too: without cached updates, a refused edit is undone and not kept
    // for a later attempt.
    EXPECT_FALSE(rs->IsPendingUpdates());
  }
}

TEST_F(GenericCachedResolverTest, SendsTheBoundValuesAsLiterals) {
  Connect();
  Ref<TDbCachedResultSet> rs = Open("");
  // The quote inside the value shows the escaping: O'Hara must arrive as 'O''Hara', with the quote
  // doubled.
  rs->UpdateString(2, "O'Hara");
  rs->UpdateRow();
  std::vector<std::string> updates;
  // The lower-case "update " is the log's own tag in front of the statement text, which explains
  // the doubled word in the expected entry. The count is logged under "query " and so does not
  // appear here.
  for (const std::string& entry : *log)
    if (entry.rfind("update ", 0) == 0) updates.push_back(entry);
  EXPECT_EQ(updates, std::vector<std::string>{"update UPDATE t SET name='O''Hara' WHERE id=1"});
}

TEST_F(GenericCachedResolverTest, QualifiesAndQuotesTheTableName) {
  driver->PrimaryKeys["order"] = {"id"};
  Connect();
  Ref<TDbCachedResultSet> rs = Open("", [](TDescribedResultSet& rs) {
    // Each part of the name needs different treatment: main stays bare, Sales Data is quoted for
    // its blank and order because it is reserved.
    for (int32_t i = 1; i < kColumns; ++i) {
      rs.Column(i).CatalogName = "main";
      rs.Column(i).SchemaName = "Sales Data";
      rs.Column(i).TableName = "order";
    }
  });
  rs->DeleteRow();
  ASSERT_EQ(driver->PreparedRuns.size(), 1u);
  EXPECT_EQ(driver->PreparedRuns[0].Sql, "DELETE FROM main.\"Sales Data\".\"order\" WHERE id=?");
  // The catalog is asked with the plain names; quoting belongs to the SQL text only.
  EXPECT_EQ(driver->PrimaryKeysQueried, std::vector<std::string>{"main.Sales Data.order"});
}

TEST_F(GenericCachedResolverTest, QuotesMixedCaseNamesWhenTheCatalogFoldsCase) {
  // With a catalog that folds names to lower case, Sales and Name would not survive unquoted. The
  // lower-case id is unaffected and stays bare.
  driver->LowerCaseIdentifiers = true;
  Connect();
  Ref<TDbCachedResultSet> rs = Open("", [](TDescribedResultSet& rs) {
    rs.Column(2).ColumnName = "Name";
    for (int32_t i = 1; i < kColumns; ++i) rs.Column(i).TableName = "Sales";
  });
  // Registering the key after Open is early enough, because the resolver asks for it when a row is
  // posted.
  driver->PrimaryKeys["Sales"] = {"id"};
  rs->UpdateString(2, "Bob");
  rs->UpdateRow();
  ASSERT_EQ(driver->PreparedRuns.size(), 1u);
  EXPECT_EQ(driver->PreparedRuns[0].Sql, "UPDATE \"Sales\" SET \"Name\"=? WHERE id=?");
}

TEST_F(GenericCachedResolverTest, AsksForTheKeyOnceAlsoWithWhereAll) {
  Connect();
  Ref<TDbCachedResultSet> rs = Open("");
  rs->UpdateString(2, "Bob");
  rs->UpdateRow();
  rs->UpdateString(2, "Cyd");
  rs->UpdateRow();
  rs->DeleteRow();
  EXPECT_EQ(driver->PreparedRuns.size(), 3u);
  // Three posts through one resolver lead to a single key query, so the answer is kept between
  // posts. The two leading dots stand for the empty catalog and schema names.
  EXPECT_EQ(driver->PrimaryKeysQueried, std::vector<std::string>{"..t"});

  // A WHERE over every column that holds the key names one row at most;
  // without the key, a column that cannot take part would refuse the post.
  driver->PrimaryKeysQueried.clear();
  // A new Open brings a new resolver, which has to ask again. The list was cleared first because
  // it collects the queries of all resolvers on this driver.
  rs = Open("where=all");
  rs->DeleteRow();
  EXPECT_EQ(driver->PrimaryKeysQueried, std::vector<std::string>{"..t"});
}

TEST_F(GenericCachedResolverTest, RefusesResultsWithoutOneTable) {
  Connect();
  // Each shape disturbs the table information in one way. An empty schema beside "s" already
  // counts as two tables, even though the table name is the same.
  struct {
    const char* Name;
    TShape Shape;
    std::string Error;
  } cases[] = {
      {"two tables", [](TDescribedResultSet& rs) { rs.Column(2).TableName = "u"; },
       "Cannot update a complex query with more then one table"},
      {"two schemas", [](TDescribedResultSet& rs) { rs.Column(2).SchemaName = "s"; },
       "Cannot update a complex query with more then one table"},
      {"no table",
       [](TDescribedResultSet& rs) {
         for (int32_t i = 1; i <= kColumns; ++i) rs.Column(i).TableName.clear();
       },
       "Cannot update this query type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    driver->PreparedRuns.clear();
    Ref<TDbCachedResultSet> rs = Open("", c.Shape);
    // The message is compared as a whole. The checks after it show that the refusal comes before
    // any prepared statement and leaves the row undeleted.
    EXPECT_EQ(ResolverErrorOf([&] { rs->DeleteRow(); }), c.Error);
    EXPECT_TRUE(driver->PreparedRuns.empty());
    EXPECT_EQ(RowText(*rs), kRow1);
  }
}

TEST_F(GenericCachedResolverTest, RowInsertedAndDeletedBeforePostingSendsNothing) {
  Connect();
  Ref<TDbCachedResultSet> rs = Open("");
  // From here edits are only collected until PostUpdates is called.
  rs->SetCachedUpdates(true);
  rs->MoveToInsertRow();
  rs->UpdateInt(1, 3);
  rs->InsertRow();
  // InsertRow leaves the cursor on the new row, so this deletes the row just added. The database
  // never knew it, and the two edits cancel out.
  rs->DeleteRow();
  rs->PostUpdates();
  EXPECT_TRUE(driver->PreparedRuns.empty());
}

TEST_F(GenericCachedResolverTest, CachedUpdatesKeepTheFailingRowPending) {
  Connect();
  Ref<TDbCachedResultSet> rs = Open("");
  rs->SetCachedUpdates(true);
  rs->UpdateString(2, "Bob");
  rs->UpdateRow();
  // The edit is already cached, so this count applies to the first PostUpdates, whose update then
  // reports no affected row.
  driver->UpdateCount = 0;
  EXPECT_NE(ResolverErrorOf([&] { rs->PostUpdates(); }).find("0 rows matched"), std::string::npos);
  // Unlike an immediate post, a failed cached one keeps the edit, so the second PostUpdates can
  // send it again once the driver reports one row.
  EXPECT_TRUE(rs->IsPendingUpdates());
  driver->UpdateCount = 1;
  rs->PostUpdates();
  EXPECT_FALSE(rs->IsPendingUpdates());
  // One run for the failed attempt and one for the repeat: the failing statement did reach the
  // driver.
  EXPECT_EQ(driver->PreparedRuns.size(), 2u);
}

}  // namespace
