// The ADO driver on MariaDB through ODBC: type maps, the transaction rules,
// the result set and the identity read-back, parameters and a stored
// procedure, and the catalog from the schema rowsets.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/abstract_cached_result_set.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/ado/ado_cached_resolver.h"
#include "db/drivers/ado/ado_connection.h"
#include "db/drivers/ado/ado_database_metadata.h"
#include "db/drivers/ado/ado_driver.h"
#include "db/drivers/ado/ado_prepared_statement.h"
#include "db/drivers/ado/ado_utils.h"
#include "platform/ado/ado_command.h"
#include "platform/ado/ado_connection.h"
#include "tests/platform/ado/odbc_sources.h"

namespace {

// Checks the driver at two depths: plain tests call its static mapping functions with no server,
// and fixture tests run SQL on a live MariaDB. A fixture test drives the general connection,
// statement and result set interfaces, then casts down to the ADO classes to look at state those
// interfaces hide, such as a pending transaction, a bound parameter's type or the number of
// rowsets opened. Committed data is judged through a second connection, since the first would also
// see its own uncommitted rows. The tables stay behind after a run, so each test that needs one
// drops it by name before creating it.
TEST(AdoTypeMaps, DataTypesVariantsAndSchemas) {
  // Unsigned types go to a wider signed one where the same width would overflow:
  // adUnsignedSmallInt reaches 65535, past a signed 16-bit short, so it reads as stInteger, and
  // adUnsignedInt likewise as stLong.
  const std::pair<int32_t, TDbSQLType> toSql[] = {
      {adSingle, stDouble},         {adDouble, stDouble},          {adBinary, stBinaryStream},
      {adVarBinary, stBinaryStream}, {adUnsignedTinyInt, stShort},  {adTinyInt, stShort},
      {adUnsignedInt, stLong},      {adUnsignedSmallInt, stInteger}, {adUnsignedBigInt, stBigDecimal},   {adBigInt, stLong},            {adNumeric, stBigDecimal},
      {adCurrency, stBigDecimal},   {adBoolean, stBoolean},        {adDBDate, stDate},
      {adDBTime, stTime},           {adFileTime, stTimestamp},     {adVarWChar, stUnicodeString},
      {adLongVarChar, stAsciiStream}, {adLongVarWChar, stUnicodeStream}, {adChar, stString},
      {adGUID, stString},           {adEmpty, stString}};
  for (const auto& [ado, sql] : toSql) EXPECT_EQ(AdoTypeToSqlType(ado), sql) << ado;
  // Not the inverse of the map above: adSingle reads as stDouble, yet stFloat is sent as 4, which
  // is adSingle. A type with no counterpart, stUnknown, gives 0.
  const std::pair<TDbSQLType, int32_t> toAdo[] = {
      {stBoolean, 11}, {stByte, 16},  {stShort, 2},    {stInteger, 3},   {stLong, 20},
      {stFloat, 4},    {stDouble, 5}, {stBigDecimal, 14}, {stString, 200}, {stUnicodeString, 202},
      {stBytes, 204},  {stDate, 133}, {stTime, 134},   {stTimestamp, 135}, {stAsciiStream, 201},
      {stUnicodeStream, 203}, {stBinaryStream, 205}, {stUnknown, 0}};
  for (const auto& [sql, ado] : toAdo) EXPECT_EQ(SqlTypeToAdoType(sql), ado) << sql;
  // The array flag changes the answer and must not be masked away: varByte alone gives 17, varByte
  // with varArray gives 205. A null still needs a usable type and takes the one of varString, 200,
  // while varEmpty gives 0.
  const std::pair<TVarType, int32_t> variants[] = {
      {varEmpty, 0},   {varNull, 200},  {varInteger, 3},  {varDate, 7},
      {varOleStr, 202}, {varBoolean, 11}, {varShortInt, 16}, {varByte, 17},
      {varByte | varArray, 205}, {varInt64, 20}, {0x48, 130}, {varString, 200}, {0x101, 0}};
  for (const auto& [var, ado] : variants) EXPECT_EQ(VariantTypeToAdoType(var), ado) << var;
  EXPECT_EQ(SchemaGuidToAdoSchema("TABLES"), 20);
  EXPECT_EQ(SchemaGuidToAdoSchema("PROCEDURE_PARAMETERS"), 26);
  EXPECT_EQ(SchemaGuidToAdoSchema("{00000000-0000-0000-0000-000000000000}"), -1);
}

class AdoDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_ODBC_MARIADB();
    Connection = Connect();
    // Creating a statement is what opens the connection, so every fixture test starts with an open
    // one.
    Statement = Connection->CreateStatement();
  }
  // Returns a connection that is not open yet. It is called several times in one test, so
  // registering the driver again must do no harm, and each result must be a separate session for
  // Seen to judge by.
  static Ref<IDbConnection> Connect() {
    RegisterAdoDriver();
    return DriverManager->GetConnection(
        "dbc:ado:" + odbc_sources::MariaDB(odbc_sources::MariaDBDatabase()) +
        "?UID=" + odbc_sources::MariaDBUser() + ";PWD=" + odbc_sources::MariaDBPassword());
  }
  // One value seen by a second connection.
  std::string Seen(const std::string& sql) {
    // Opened at the first call and kept for the rest of the test. Its auto-commit is never turned
    // off here: inside a transaction held open, InnoDB's repeatable read could go on showing the
    // rows of an earlier snapshot.
    if (!Other) Other = Connect();
    Ref<IDbResultSet> rs = Other->CreateStatement()->ExecuteQuery(sql);
    // Three outcomes stay apart: a null value, no row at all, and a text, which may itself be
    // empty.
    return rs->Next() ? (rs->IsNull(1) ? "<null>" : rs->GetString(1)) : "<none>";
  }
  // Borrows the object that Connection owns, so the reference must not outlive it. The cast is
  // dereferenced unchecked: Connection has to hold an ADO connection.
  TDbAdoConnection& Ado() { return *dynamic_cast<TDbAdoConnection*>(Connection.Get()); }

  // Declared ahead of Statement, so on destruction, which runs in reverse order, the fixture lets
  // go of the statement first.
  Ref<IDbConnection> Connection;
  Ref<IDbStatement> Statement;
  Ref<IDbConnection> Other;
};

TEST_F(AdoDriverTest, AConnectionStartsClosedAndOpensOnItsFirstStatement) {
  // A connection of its own is needed, as SetUp has already opened the shared one.
  Ref<IDbConnection> fresh = Connect();
  EXPECT_TRUE(fresh->IsClosed());
  fresh->SetCatalog("information_schema");  // closed: not kept
  EXPECT_EQ(fresh->GetCatalog(), "");
  // Set while still closed, so the coming open takes it up: the mode then reads adModeUnknown,
  // where a read-only open gives adModeRead further down.
  fresh->SetReadOnly(false);
  fresh->CreateStatement();
  EXPECT_FALSE(fresh->IsClosed());
  TDbAdoConnection& ado = *dynamic_cast<TDbAdoConnection*>(fresh.Get());
  EXPECT_EQ(ado.GetAdoConnection()->Mode(), adModeUnknown);
  EXPECT_EQ(ado.GetAdoConnection()->CursorLocation(), adUseClient);
  // Read-only again: applied at the next open only.
  fresh->SetReadOnly(true);
  EXPECT_EQ(ado.GetAdoConnection()->Mode(), adModeUnknown);
  fresh->Close();
  fresh->Open();
  EXPECT_EQ(ado.GetAdoConnection()->Mode(), adModeRead);
  // The same call that was dropped on the closed connection now takes effect, because the
  // connection is open.
  fresh->SetCatalog("information_schema");
  EXPECT_EQ(fresh->GetCatalog(), "information_schema");
}

// Auto-commit off begins a transaction at every level (tiNone too: a
// rollback the program asks for undoes its writes there as well); Commit
// and Rollback begin the next; they end only a transaction the driver
// began; closing commits a pending one.
TEST_F(AdoDriverTest, TransactionRules) {
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS ad_tx");
  // InnoDB is named because a rollback needs a transactional engine; under MyISAM the inserted row
  // would be visible at once and would stay.
  Statement->ExecuteUpdate("CREATE TABLE ad_tx (n INT) ENGINE=InnoDB");
  for (TDbTransactIsolationLevel level : {tiNone, tiReadCommitted, tiSerializable}) {
    SCOPED_TRACE(static_cast<int>(level));
    // From the second pass on, a transaction is still pending from the pass before. Turning
    // auto-commit on ends it, which the check two lines down relies on.
    Connection->SetAutoCommit(true);
    Connection->SetTransactionIsolation(level);
    EXPECT_FALSE(Ado().TransactionPending());
    Connection->SetAutoCommit(false);
    EXPECT_TRUE(Ado().TransactionPending());
    // Asks the platform connection as well, so that the driver's own flag is not the sole witness.
    EXPECT_TRUE(Ado().GetAdoConnection()->InTransaction());
    // A number of its own for each level, because the row committed in one pass is still in the
    // table during the next.
    const std::string n = std::to_string(10 + static_cast<int>(level));
    Statement->ExecuteUpdate("INSERT INTO ad_tx VALUES (" + n + ")");
    // Zero proves the insert is held in a transaction; with auto-commit still in force the other
    // session would count 1.
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM ad_tx WHERE n = " + n), "0");
    Connection->Rollback();
    EXPECT_TRUE(Ado().TransactionPending());  // the next one begun at once
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM ad_tx WHERE n = " + n), "0");
    Statement->ExecuteUpdate("INSERT INTO ad_tx VALUES (" + n + ")");
    Connection->Commit();
    // Exactly 1 also proves the rollback: had the first insert merely stayed pending, this commit
    // would have brought out 2 rows.
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM ad_tx WHERE n = " + n), "1");
    EXPECT_TRUE(Ado().TransactionPending());
  }
  // A level change commits the pending transaction first.
  Statement->ExecuteUpdate("INSERT INTO ad_tx VALUES (2)");
  // The loop left the level at tiSerializable with auto-commit off, so this is a real change made
  // while the row with 2 is pending.
  Connection->SetTransactionIsolation(tiReadCommitted);
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM ad_tx WHERE n = 2"), "1");
  EXPECT_TRUE(Ado().TransactionPending());
  // Closing with a pending transaction commits it.
  Statement->ExecuteUpdate("INSERT INTO ad_tx VALUES (3)");
  // The level change began a new transaction, and this row waits in it until the close.
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM ad_tx WHERE n = 3"), "0");
  Connection->Close();
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM ad_tx WHERE n = 3"), "1");
  // With auto-commit on, Commit and Rollback have nothing to end.
  Connection->Open();
  Connection->SetAutoCommit(true);
  EXPECT_NO_THROW(Connection->Commit());
  EXPECT_NO_THROW(Connection->Rollback());
  // A closed connection commits nothing: that raises, with auto-commit on
  // or off, and on a connection never opened.
  Connection->SetAutoCommit(false);
  Connection->Close();
  EXPECT_THROW(Connection->Commit(), EDbSQLException);
  EXPECT_THROW(Connect()->Commit(), EDbSQLException);
}

TEST_F(AdoDriverTest, TheAutoIncrementColumnIsReadOnlyAndReadBackAfterAnInsert) {
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS ad_auto");
  Statement->ExecuteUpdate(
      "CREATE TABLE ad_auto (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20))");
  // An explicit 41 moves the counter on, so the next generated key is known to be 42.
  Statement->ExecuteUpdate("INSERT INTO ad_auto (id, name) VALUES (41, 'first')");
  Ref<IDbStatement> statement = Connection->CreateStatement();
  // Must come before the query: the concurrency set here is what makes the result a cached,
  // updatable one, as the cast below requires. The fixture's own statement keeps its setting.
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT id, name FROM ad_auto");
  Ref<IDbResultSetMetadata> md = rs->GetMetadata();
  EXPECT_TRUE(md->IsAutoIncrement(1));
  EXPECT_TRUE(md->IsReadOnly(1));
  EXPECT_FALSE(md->IsWritable(1));
  EXPECT_TRUE(md->IsWritable(2));
  Ref<IDbCachedResultSet> cached = RefCast<IDbCachedResultSet>(rs);
  ASSERT_TRUE(cached);
  auto* resolver = dynamic_cast<TDbAdoCachedResolver*>(cached->GetResolver().Get());
  ASSERT_TRUE(resolver);
  // The identity is a value of the session, so it has to be asked for on the connection that did
  // the insert.
  EXPECT_EQ(resolver->IdentityQuery(), "SELECT @@IDENTITY");
  EXPECT_EQ(resolver->AutoIncrementColumn(), 1);
  rs->MoveToInsertRow();
  // Only the name is given; id is left unset, so that the server generates it.
  rs->UpdateString(2, "second");
  rs->InsertRow();
  // The row never received an id from the test: 42 is what the resolver read back and put into the
  // cached row.
  EXPECT_EQ(rs->GetInt(1), 42);
  EXPECT_EQ(Seen("SELECT name FROM ad_auto WHERE id = 42"), "second");
}

// Values bound into the command: empty texts and byte arrays stay empty,
// wide texts and bytes arrive whole, integers beyond 32 bits are not cut.
TEST_F(AdoDriverTest, ParametersKeepTheirValues) {
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS ad_params");
  Statement->ExecuteUpdate("CREATE TABLE ad_params (id INT, v VARCHAR(20), w VARCHAR(20), "
                           "b VARBINARY(20), big BIGINT)");
  // Prepared once and run for all three rows, so values and types left by one row must be fully
  // replaced by the next.
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO ad_params VALUES (?, ?, ?, ?, ?)");
  auto* ado = dynamic_cast<TDbAdoPreparedStatement*>(insert.Get());
  ASSERT_TRUE(ado);
  struct Row {
    int32_t Id;
    std::string Text;
    std::u16string Wide;
    std::string Bytes;
    int64_t Big;
    int32_t BigType;  // the data type the value travels as
  };
  // Cut to 32 bits, 5000000000 would arrive as 705032704. The large negative number lies beyond
  // 2^53, so a detour through a double could alter its last digits. The bytes are given with a
  // length of 3, since their leading zero would otherwise end the string at once.
  const Row rows[] = {{1, "", u"", "", 5000000000LL, adBigInt},
                      {2, "it's", u"\u017Dlu\u0165ou\u010Dk\u00FD", std::string("\0\x01\xFF", 3),
                       -9000000000000000123LL, adBigInt},
                      {3, " lead", u"x", "y", 7, adInteger}};
  for (const Row& r : rows) {
    insert->SetInt(1, r.Id);
    insert->SetString(2, r.Text);
    insert->SetUnicodeString(3, r.Wide);
    insert->SetBytes(4, TByteDynArray(r.Bytes.begin(), r.Bytes.end()));
    // SetValue leaves the choice of type to the size of the number: 7 travels as adInteger,
    // 5000000000 as adBigInt. For the third row the same parameter therefore has to change from
    // adBigInt back to adInteger.
    insert->SetValue(5, DbInteger(r.Big));
    // The ADO collection counts from 0 and the statement from 1, so Item(4) is parameter 5.
    EXPECT_EQ(ado->Command()->Parameters().Item(4).Type(), r.BigType);
    EXPECT_EQ(ado->Command()->Parameters().Count(), 5);  // changed in place, not appended
    EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  }
  // Nothing is executed after this, so the table keeps its three rows. The parameter object alone
  // is inspected: a null must still carry the type it was given.
  insert->SetNull(2, stString);
  EXPECT_EQ(ado->Command()->Parameters().Item(1).Type(), adVarChar);
  EXPECT_TRUE(ado->Command()->Parameters().Item(1).Value().IsNull());

  // The server itself evaluates IS NULL, because a null and an empty text could look alike through
  // the getters.
  Ref<IDbResultSet> rs =
      Statement->ExecuteQuery("SELECT v, w, b, big, v IS NULL, b IS NULL FROM ad_params ORDER BY id");
  for (const Row& r : rows) {
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(1), r.Text);
    EXPECT_EQ(rs->GetUnicodeString(2), r.Wide);
    EXPECT_EQ(BytesToString(rs->GetBytes(3)), r.Bytes);
    EXPECT_EQ(rs->GetLong(4), r.Big);
    EXPECT_EQ(rs->GetInt(5), 0);  // empty, not null
    EXPECT_EQ(rs->GetInt(6), 0);
  }
}

TEST_F(AdoDriverTest, AStoredProcedureReturnsItsOutputParameters) {
  Statement->ExecuteUpdate("DROP PROCEDURE IF EXISTS ad_proc");
  Statement->ExecuteUpdate(
      "CREATE PROCEDURE ad_proc(IN a BIGINT, OUT doubled BIGINT, OUT label VARCHAR(30), "
      "OUT positive BOOLEAN, INOUT counter INT) "
      "BEGIN SET doubled = a * 2; SET label = CONCAT('n=', a); SET positive = a > 0; "
      "SET counter = counter + 1; END");
  // Just the procedure's name is passed, with no call syntax or placeholders; the parameters are
  // then addressed by position.
  Ref<IDbCallableStatement> call = Connection->PrepareCall("ad_proc");
  // Both the input and its double, 10000000000, exceed 32 bits, so a cut in either direction would
  // show.
  call->SetLong(1, 5000000000LL);
  call->RegisterOutParameter(2, stLong);
  call->RegisterOutParameter(3, stString);
  call->RegisterOutParameter(4, stBoolean);
  call->SetInt(5, 41);
  // An INOUT parameter is both set and registered. Registering it must not lose the 41, or the
  // procedure could not return 42.
  call->RegisterOutParameter(5, stInteger);
  call->ExecuteUpdatePrepared();
  EXPECT_EQ(call->GetLong(2), 10000000000LL);
  EXPECT_EQ(call->GetString(3), "n=5000000000");
  EXPECT_TRUE(call->GetBoolean(4));
  // Refers to the getter called last, here GetBoolean, so it has to stay directly behind it.
  EXPECT_FALSE(call->WasNull());
  EXPECT_EQ(call->GetInt(5), 42);
}

// Texts that return rows give a result whatever their first word; values
// convert or raise; the cursor scrolls.
TEST_F(AdoDriverTest, ResultsAndTheirValues) {
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS ad_rs");
  Statement->ExecuteUpdate("CREATE TABLE ad_rs (n INT, v VARCHAR(10), c CHAR(6), t TEXT)");
  Statement->ExecuteUpdate(
      "INSERT INTO ad_rs VALUES (1, ' a  ', 'b', 'long'), (2, 'x', 'y', NULL), (3, 'abc', 'z', '')");
  for (const char* sql : {"\r\n  select n FROM ad_rs ORDER BY n", "(SELECT n FROM ad_rs ORDER BY n)",
                          "WITH q AS (SELECT n FROM ad_rs) SELECT n FROM q ORDER BY n"}) {
    SCOPED_TRACE(sql);
    Ref<IDbResultSet> rs = Statement->ExecuteQuery(sql);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetInt(1), 1);
  }
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT n, v, c, t FROM ad_rs ORDER BY n");
  Ref<IDbResultSetMetadata> md = rs->GetMetadata();
  EXPECT_EQ(md->GetColumnType(4), stAsciiStream);
  EXPECT_FALSE(md->IsSearchable(4));
  EXPECT_TRUE(md->IsSearchable(2));
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(2), " a  ");  // a VARCHAR keeps its blanks
  EXPECT_EQ(rs->GetString(3), "b");     // a CHAR loses its padding
  // The text ' a  ' is no number, and the getter must raise instead of quietly giving 0.
  EXPECT_THROW(rs->GetInt(2), EDbSQLException);
  EXPECT_EQ(rs->GetBlob(4)->GetString(), "long");
  ASSERT_TRUE(rs->Next());
  // The second row holds a null text: the getter still returns a blob object, an empty one, and
  // WasNull tells the null.
  EXPECT_TRUE(rs->GetBlob(4)->IsEmpty());
  EXPECT_TRUE(rs->WasNull());
  // A negative position counts from the end: -1 of three rows is row 3, whose n is 3.
  EXPECT_TRUE(rs->MoveAbsolute(-1));
  EXPECT_EQ(rs->GetInt(1), 3);
  EXPECT_FALSE(rs->Next());
  // Asked again past the end, Next must go on answering false.
  EXPECT_FALSE(rs->Next());
  Ref<IDbResultSet> empty = Statement->ExecuteQuery("SELECT n FROM ad_rs WHERE n > 9");
  EXPECT_FALSE(empty->Next());
  // Each n is set to itself, so the 2 counts the rows matched, n = 1 and n = 2, and not rows whose
  // content changed.
  EXPECT_EQ(Statement->ExecuteUpdate("UPDATE ad_rs SET n = n WHERE n < 3"), 2);
  try {
    Statement->ExecuteUpdate("SELECT nonsense FROM ad_rs");
    FAIL() << "an unknown column was accepted";
  } catch (const EDbSQLException& e) {
    // Searching backwards from position 0 can match nowhere but at the start, so this tests for a
    // prefix.
    EXPECT_EQ(e.Message().rfind("SQL Error: ", 0), 0u);
    EXPECT_NE(e.Message().find("nonsense"), std::string::npos) << e.Message();
    // MariaDB's own code for an unknown column, which must come through the ODBC and ADO layers
    // unchanged.
    EXPECT_EQ(e.ErrorCode(), 1054);
  }
}

// A forward-only result set (over a forward-only record set): its rows in
// order across fetches, its row count growing as they are read, a later row
// reached forward, going back refused with the layer's error; a SELECT run
// as an update counts its rows all the same; one left unread as the
// connection closes.
TEST_F(AdoDriverTest, AForwardOnlyResultReadsOnAndRefusesToGoBack) {
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS ad_forward");
  Statement->ExecuteUpdate("CREATE TABLE ad_forward (n INT, v VARCHAR(10))");
  // seq_1_to_700 is a virtual table of MariaDB's Sequence engine; it supplies the 700 numbers
  // without a loop.
  Statement->ExecuteUpdate(
      "INSERT INTO ad_forward SELECT seq, CONCAT('v', seq) FROM seq_1_to_700");
  // The setting stays on the statement, so the result left unread at the end of the test is
  // forward-only too.
  Statement->SetResultSetType(rkForwardOnly);
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT n, v FROM ad_forward ORDER BY n");
  EXPECT_EQ(rs->GetType(), rkForwardOnly);
  for (int n = 1; n <= 300; ++n) {
    ASSERT_TRUE(rs->Next());
    // ASSERT ends the test at the first wrong row, where EXPECT could report hundreds.
    ASSERT_EQ(rs->GetRow(), n);
    ASSERT_EQ(rs->GetString(2), "v" + std::to_string(n));
  }
  // Row 300 is current, so both this and First lie behind the cursor.
  EXPECT_THROW(rs->MoveAbsolute(1), EDbSQLException);
  EXPECT_THROW(rs->First(), EDbSQLException);
  EXPECT_TRUE(rs->MoveAbsolute(600));  // forward, across a fetch
  EXPECT_EQ(rs->GetInt(1), 600);
  // The connection runs other statements while rows remain.
  Ref<IDbResultSet> other =
      Connection->CreateStatement()->ExecuteQuery("SELECT COUNT(*) FROM ad_forward");
  ASSERT_TRUE(other->Next());
  EXPECT_EQ(other->GetInt(1), 700);
  int rows = 600;
  while (rs->Next()) ++rows;
  EXPECT_EQ(rows, 700);
  // One past the last row: the cursor now stands on no row, which is why the getter below raises.
  EXPECT_EQ(rs->GetRow(), 701);
  EXPECT_THROW(rs->GetInt(1), EDbSQLException);
  // The rows 251 to 700 make 450.
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT n FROM ad_forward WHERE n > 250"), 450);
  // A result left unread as its connection closes lets its statement go.
  Ref<IDbResultSet> unread = Statement->ExecuteQuery("SELECT n FROM ad_forward ORDER BY n");
  ASSERT_TRUE(unread->Next());
  Connection->Close();
  unread = nullptr;
  Statement = nullptr;
}

TEST_F(AdoDriverTest, CatalogQueriesReadTheSchemaRowsetsOnce) {
  // The child goes first: its foreign key refers to ad_cat, and InnoDB refuses to drop a table
  // still referred to.
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS ad_child");
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS ad_cat");
  // The columns z, a, m are deliberately out of alphabetical order, so a catalog sorted by name
  // would fail the comparison below.
  Statement->ExecuteUpdate("CREATE TABLE ad_cat (z INT NOT NULL, a VARCHAR(10) DEFAULT 'q', "
                           "m INT, PRIMARY KEY (z), UNIQUE KEY ad_u (a)) ENGINE=InnoDB");
  Statement->ExecuteUpdate("CREATE TABLE ad_child (id INT PRIMARY KEY, z INT, "
                           "FOREIGN KEY (z) REFERENCES ad_cat (z)) ENGINE=InnoDB");
  Ref<IDbDatabaseMetadata> md = Connection->GetMetadata();
  auto* catalog = dynamic_cast<TDbAdoDatabaseMetadata*>(md.Get());
  ASSERT_TRUE(catalog);

  // The underscore is a wildcard for one character in such a pattern and the percent sign for any
  // run of them; both tables made above match.
  Ref<IDbResultSet> tables = md->GetTables("", "", "ad_c%", {"TABLE", "VIEW"});
  std::string names;
  while (tables->Next())
    names += tables->GetStringByName("TABLE_NAME") + ":" + tables->GetStringByName("TABLE_TYPE") + " ";
  EXPECT_EQ(names, "ad_cat:TABLE ad_child:TABLE ");

  // Columns in their order, as information_schema lists them.
  Ref<IDbResultSet> columns = md->GetColumns("", "", "ad_cat", "");
  Ref<IDbResultSet> expected = Statement->ExecuteQuery(
      "SELECT column_name FROM information_schema.columns WHERE table_schema = DATABASE() "
      "AND table_name = 'ad_cat' ORDER BY ordinal_position");
  while (expected->Next()) {
    ASSERT_TRUE(columns->Next());
    EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), expected->GetString(1));
    // The catalog column is an empty text and not a null, while DATA_TYPE is a null; the two
    // checks below keep these cases apart.
    EXPECT_EQ(columns->GetStringByName("TABLE_CAT"), "");
    EXPECT_FALSE(columns->IsNullByName("TABLE_CAT"));
    EXPECT_TRUE(columns->IsNullByName("DATA_TYPE"));
  }
  EXPECT_FALSE(columns->Next());
  columns->First();
  EXPECT_EQ(columns->GetIntByName("NULLABLE"), 0);
  columns->Next();
  // The second row is column a. MariaDB lists a text default as an expression, so its quotes
  // belong to the value.
  EXPECT_EQ(columns->GetStringByName("COLUMN_DEF"), "'q'");

  Ref<IDbResultSet> keys = md->GetPrimaryKeys("", "", "ad_cat");
  ASSERT_TRUE(keys->Next());
  EXPECT_EQ(keys->GetStringByName("COLUMN_NAME"), "z");
  EXPECT_EQ(keys->GetStringByName("PK_NAME"), "PRIMARY");
  EXPECT_FALSE(keys->Next());

  Ref<IDbResultSet> indexes = md->GetIndexInfo("", "", "ad_cat", false, false);
  int unique = 0;
  while (indexes->Next())
    if (indexes->GetStringByName("INDEX_NAME") == "ad_u") {
      EXPECT_FALSE(indexes->GetBooleanByName("NON_UNIQUE"));
      EXPECT_EQ(indexes->GetStringByName("COLUMN_NAME"), "a");
      ++unique;
    }
  EXPECT_EQ(unique, 1);

  // The second call of each is served from the cache; imported keys and
  // the cross reference share one entry.
  const int32_t opened = catalog->SchemaRowsetsOpened();
  md->GetTables("", "", "ad_c%", {"TABLE", "VIEW"});
  md->GetColumns("", "", "ad_cat", "");
  Ref<IDbResultSet> imported = md->GetImportedKeys("", "", "ad_child");
  ASSERT_TRUE(imported->Next());
  EXPECT_EQ(imported->GetStringByName("PKTABLE_NAME"), "ad_cat");
  // The one extra rowset belongs to GetImportedKeys, called here for the first time.
  EXPECT_EQ(catalog->SchemaRowsetsOpened(), opened + 1);
  // With just the foreign table given, this asks the same as the imported keys of ad_child, so the
  // count must stay where it is.
  md->GetCrossReference("", "", "", "", "", "ad_child");
  EXPECT_EQ(catalog->SchemaRowsetsOpened(), opened + 1);

  Ref<IDbResultSet> types = md->GetTableTypes();
  int count = 0;
  while (types->Next()) ++count;
  EXPECT_EQ(count, 8);
  EXPECT_FALSE(md->GetUDTs("", "", "", {})->Next());
}

TEST(AdoRestrictions, EmptyAndUnacceptedPositionsRestrictNothing) {
  std::vector<TDbAdoSchemaEntry>& table = TDbAdoDatabaseMetadata::SupportedSchemas();
  // A copy, not a reference: the shared table is overwritten next and must be put back for other
  // users of it.
  const std::vector<TDbAdoSchemaEntry> saved = table;
  // The second field is a bit mask of the positions a schema accepts: 0x0F takes 0 to 3, while
  // 0x13, binary 10011, takes 0, 1 and 4.
  table = {{"TABLES", 0x0F, 20}, {"INDEXES", 0x13, 12}};
  Variant r = TDbAdoDatabaseMetadata::MakeRestrictions(20, {"", "dbo", "t%", "TABLE,VIEW"});
  ASSERT_TRUE(r.IsArray());
  EXPECT_TRUE(VarArrayGet(r, {0}).IsEmpty());
  EXPECT_EQ(VarArrayGet(r, {1}).AsString(), "dbo");
  EXPECT_EQ(VarArrayGet(r, {3}).AsString(), "TABLE,VIEW");
  // Position 2 holds a text but its bit is clear in 0x13, so it is dropped; the values after it
  // keep their places and do not move up.
  r = TDbAdoDatabaseMetadata::MakeRestrictions(12, {"c", "s", "i", "", "t"});
  EXPECT_EQ(VarArrayGet(r, {0}).AsString(), "c");
  EXPECT_TRUE(VarArrayGet(r, {2}).IsEmpty());  // position 2 not accepted
  EXPECT_EQ(VarArrayGet(r, {4}).AsString(), "t");
  EXPECT_TRUE(TDbAdoDatabaseMetadata::MakeRestrictions(4, {"x"}).IsNull());  // not listed
  // A listed schema without restrictions gives an array of no elements, whose high bound is -1,
  // unlike the null for a schema that is not listed.
  EXPECT_EQ(VarArrayHighBound(TDbAdoDatabaseMetadata::MakeRestrictions(20, {}), 1), -1);
  table = saved;
}

}  // namespace
