// Forward-only reads with "useresult=true": the rows arrive one by one as
// the server sends them, and the rules that brings (one statement at a time
// on the connection, a failure raised at its row, an early close, the paths
// that never stream).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

// A read-only query that reads one way.
class TOneWayQuery : public TDbReadOnlyQuery {
 public:
  TOneWayQuery() : TDbReadOnlyQuery(nullptr) { SetUniDirectional(true); }
};

class PostgreSQLStreamedReadTest : public PostgreSQLServerTest {
 protected:
  Ref<IDbResultSet> Streamed(const std::string& sql) {
    return OpenOn(*Connection, kStreamed, sql);
  }
  // The one value of a query on this test's connection.
  std::string Value(const std::string& sql) {
    Ref<IDbResultSet> rs = Connection->CreateStatement()->ExecuteQuery(sql);
    EXPECT_TRUE(rs->Next());
    return rs->GetString(1);
  }
};

// A streamed result is never whole in the client: it reads forward, row by
// row, and answers for its columns without the catalog while rows are on
// the way; every other statement kind reads whole, as before.
TEST_F(PostgreSQLStreamedReadTest, OnlyAForwardOnlyReadOnlyPlainStatementStreams) {
  const char* sql = "SELECT g AS n, 'row ' || g AS label FROM generate_series(1, 5) g";
  Ref<IDbResultSet> rs = Streamed(sql);
  EXPECT_FALSE(rs->RowsInClientMemory());
  int rows = 0;
  while (rs->Next()) {
    ++rows;
    EXPECT_EQ(rs->GetInt(1), rows);
    EXPECT_EQ(rs->GetString(2), "row " + std::to_string(rows));
    EXPECT_EQ(rs->GetRow(), rows);
    // The description answers while the rows keep the connection.
    EXPECT_EQ(rs->GetMetadata()->GetColumnLabel(2), "label");
    EXPECT_EQ(rs->GetMetadata()->GetTableName(2), "");
    EXPECT_FALSE(rs->GetMetadata()->IsWritable(2));
  }
  EXPECT_EQ(rows, 5);
  EXPECT_FALSE(rs->Next());
  EXPECT_THROW(rs->First(), EDbSQLException);

  // Without the option, scrollable, updatable or prepared: whole.
  EXPECT_TRUE(OpenOn(*Connection, kStored, sql)->RowsInClientMemory());
  {
    TStringList info;
    info.Add("useresult=true");
    Ref<IDbStatement> scrollable = Connection->CreateStatementWithParams(&info);
    EXPECT_TRUE(scrollable->ExecuteQuery(sql)->RowsInClientMemory());
    Ref<IDbStatement> forwardOnly = Connection->CreateStatement();
    forwardOnly->SetResultSetType(rkForwardOnly);
    EXPECT_TRUE(forwardOnly->ExecuteQuery(sql)->RowsInClientMemory());
    Ref<IDbPreparedStatement> prepared =
        Connection->PrepareStatementWithParams("SELECT g FROM generate_series(1, ?) g", &info);
    prepared->SetResultSetType(rkForwardOnly);
    prepared->SetInt(1, 3);
    Ref<IDbResultSet> whole = prepared->ExecuteQueryPrepared();
    EXPECT_TRUE(whole->RowsInClientMemory());
    // Nothing keeps the connection: another statement runs at once.
    EXPECT_EQ(Value("SELECT 7"), "7");
    Ref<IDbStatement> updatable = Connection->CreateStatementWithParams(&info);
    updatable->SetResultSetType(rkForwardOnly);
    updatable->SetResultSetConcurrency(raUpdatable);
    Ref<IDbResultSet> cached = updatable->ExecuteQuery(sql);
    EXPECT_EQ(Value("SELECT 8"), "8");
    int cachedRows = 0;
    while (cached->Next()) ++cachedRows;
    EXPECT_EQ(cachedRows, 5);
  }

  // A query that returns no rows, and a text whose rows follow a command.
  rs = Streamed("SELECT 1 WHERE false");
  EXPECT_FALSE(rs->Next());
  EXPECT_EQ(Value("SELECT 9"), "9");
  Exec({"DROP TABLE IF EXISTS streamed_t", "CREATE TABLE streamed_t (id INT)"});
  rs = Streamed("INSERT INTO streamed_t VALUES (1), (2); SELECT id FROM streamed_t ORDER BY id");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 1);
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 2);
  EXPECT_FALSE(rs->Next());
  TStringList info;
  info.Add("useresult=true");
  Ref<IDbStatement> command = Connection->CreateStatementWithParams(&info);
  command->SetResultSetType(rkForwardOnly);
  EXPECT_THROW(command->ExecuteQuery("DELETE FROM streamed_t"), EDbSQLException);
  EXPECT_FALSE(command->Execute("DELETE FROM streamed_t"));
  EXPECT_EQ(Value("SELECT count(*) FROM streamed_t"), "0");
}

// While a streamed result has rows on the way, every other statement on its
// connection is refused with the layer's message (the client would drop the
// unread rows without a word); once the rows are read, or the result is
// closed early, the connection runs statements again. The stream's own
// rows are never cut short by the refusal.
TEST_F(PostgreSQLStreamedReadTest, OneStatementAtATimeAndAnEarlyCloseFreesTheConnection) {
  const char* sql = "SELECT g FROM generate_series(1, 100000) g";
  Ref<IDbResultSet> rs = Streamed(sql);
  ASSERT_TRUE(rs->Next());
  ASSERT_TRUE(rs->Next());
  const auto refused = [&](const std::function<void()>& run) {
    try {
      run();
      ADD_FAILURE() << "not refused";
    } catch (const EDbSQLException& e) {
      EXPECT_NE(e.Message().find("A streamed result is still being read on this connection"),
                std::string::npos)
          << e.Message();
    }
  };
  refused([&] { Connection->CreateStatement()->ExecuteQuery("SELECT 1"); });
  refused([&] { Connection->CreateStatement()->ExecuteUpdate("SET search_path = public"); });
  refused([&] { Streamed("SELECT 2"); });
  refused([&] {
    Ref<IDbPreparedStatement> prepared = Connection->PrepareStatement("SELECT ?");
    prepared->SetInt(1, 3);
    prepared->ExecuteQueryPrepared();
  });
  int32_t read = 2;
  while (read < 100000 && rs->Next()) {
    ++read;
    ASSERT_EQ(rs->GetInt(1), read);
  }
  EXPECT_EQ(read, 100000);
  EXPECT_FALSE(rs->Next());
  EXPECT_EQ(Value("SELECT 'free'"), "free");

  // Closed after three rows: the rest is read and dropped.
  Connection->SetAutoCommit(false);
  rs = Streamed(sql);
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(rs->Next());
  refused([&] { Connection->Commit(); });
  rs->Close();
  EXPECT_EQ(Value("SELECT 'after close'"), "after close");
  Connection->Commit();
  // Dropped without a close: the same.
  rs = Streamed(sql);
  ASSERT_TRUE(rs->Next());
  rs = nullptr;
  EXPECT_EQ(Value("SELECT 'after release'"), "after release");
  // The row limit reached: the rest is read and dropped.
  {
    TStringList limited;
    limited.Add("useresult=true");
    Ref<IDbStatement> statement = Connection->CreateStatementWithParams(&limited);
    statement->SetResultSetType(rkForwardOnly);
    statement->SetMaxRows(2);
    rs = statement->ExecuteQuery(sql);
    ASSERT_TRUE(rs->Next());
    ASSERT_TRUE(rs->Next());
    EXPECT_FALSE(rs->Next());
    EXPECT_EQ(Value("SELECT 'after the limit'"), "after the limit");
  }
  // A statement's next execution closes its previous stream.
  TStringList info;
  info.Add("useresult=true");
  Ref<IDbStatement> statement = Connection->CreateStatementWithParams(&info);
  statement->SetResultSetType(rkForwardOnly);
  ASSERT_TRUE(statement->Execute(sql));
  ASSERT_TRUE(statement->GetResultSet()->Next());
  ASSERT_TRUE(statement->Execute("SELECT 'again'"));
  ASSERT_TRUE(statement->GetResultSet()->Next());
  EXPECT_EQ(statement->GetResultSet()->GetString(1), "again");
  statement->Close();
  Connection->Rollback();
  Connection->SetAutoCommit(true);
  EXPECT_EQ(Value("SELECT 'end'"), "end");
  // The connection closed under a stream: the stream says so, and the
  // connection opens again.
  rs = Streamed(sql);
  ASSERT_TRUE(rs->Next());
  Connection->Close();
  EXPECT_THROW(rs->Next(), EDbSQLException);
  rs = nullptr;
  Connection->Open();
  EXPECT_EQ(Value("SELECT 'reopened'"), "reopened");
}

// A failure while the rows arrive is raised by the Next that reaches it,
// after the rows before it read as they are, and again by every later Next:
// the result never ends as if it were complete. The connection works
// afterwards.
TEST_F(PostgreSQLStreamedReadTest, AFailureMidStreamIsRaisedAtItsRow) {
  for (bool autoCommit : {true, false}) {
    SCOPED_TRACE(autoCommit ? "auto-commit" : "transaction");
    Connection->SetAutoCommit(autoCommit);
    Ref<IDbResultSet> rs = Streamed("SELECT g, 10 / (g - 5) FROM generate_series(1, 9) g");
    for (int row = 1; row <= 4; ++row) {
      ASSERT_TRUE(rs->Next());
      EXPECT_EQ(rs->GetInt(1), row);
      EXPECT_EQ(rs->GetInt(2), 10 / (row - 5));
    }
    for (int again = 0; again < 2; ++again) {
      try {
        rs->Next();
        ADD_FAILURE() << "the fifth row did not fail";
      } catch (const EDbSQLException& e) {
        EXPECT_NE(e.Message().find("division by zero"), std::string::npos) << e.Message();
        EXPECT_EQ(e.SqlState(), "22012");
      }
    }
    EXPECT_THROW(rs->GetInt(1), EDbSQLException);
    rs->Close();
    if (!autoCommit) Connection->Rollback();
    EXPECT_EQ(Value("SELECT 'usable'"), "usable");
    // At the first row: the query itself raises.
    EXPECT_THROW(Streamed("SELECT 1 / 0"), EDbSQLException);
    if (!autoCommit) Connection->Rollback();
    EXPECT_EQ(Value("SELECT 'usable again'"), "usable again");
  }
  Connection->SetAutoCommit(true);
}

// The server process ended from another connection while the rows arrive:
// the read raises (the client's own words) before the result would end, and
// the connection says it is gone.
TEST_F(PostgreSQLStreamedReadTest, TheBackendEndedMidStreamRaises) {
  const std::string pid = Value("SELECT pg_backend_pid()");
  const int32_t total = 3000000;
  Ref<IDbResultSet> rs = Streamed("SELECT g, repeat('x', 40) FROM generate_series(1, " +
                                  std::to_string(total) + ") g");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(Seen("SELECT pg_terminate_backend(" + pid + ")"), "True");
  int32_t read = 1;
  bool raised = false;
  try {
    while (read < total && rs->Next()) {
      ++read;
      ASSERT_EQ(rs->GetInt(1), read);
    }
  } catch (const EDbSQLException& e) {
    raised = true;
    EXPECT_FALSE(e.Message().empty());
  }
  EXPECT_TRUE(raised) << "read " << read << " rows of " << total << " without an error";
  EXPECT_LT(read, total);
  EXPECT_THROW(rs->Next(), EDbSQLException);
  EXPECT_THROW(Value("SELECT 1"), EDbSQLException);
}

// A dataset never streams, even when its connection asks every statement to
// ("useresult=true" among the connection's properties): a one-way read-only
// query holds its rows as before and leaves the connection free.
TEST_F(PostgreSQLStreamedReadTest, ADatasetNeverStreams) {
  const PgTestServer& server = PgTestServer::Get();
  TDbConnection connection(nullptr);
  connection.SetProtocol("postgresql");
  connection.SetHostName(server.Host);
  connection.SetPort(server.Port);
  connection.SetDatabase(server.Database);
  connection.SetUser(server.User);
  connection.SetPassword(server.Password);
  TStringList properties;
  properties.Add("codepage=WIN1250");
  properties.Add("useresult=true");
  connection.SetProperties(&properties);
  connection.Connect();
  TOneWayQuery query;
  query.SetConnection(&connection);
  query.SQL()->SetText("SELECT g FROM generate_series(1, 1000) g");
  query.Open();
  query.Next();
  EXPECT_EQ(query.FieldByName("g")->AsInteger(), 2);
  TDbReadOnlyQuery other(nullptr);
  other.SetConnection(&connection);
  other.SQL()->SetText("SELECT 'free' AS f");
  other.Open();
  EXPECT_EQ(other.FieldByName("f")->AsString(), "free");
  int rows = 2;
  for (query.Next(); !query.Eof() && rows < 2000; query.Next()) ++rows;
  EXPECT_EQ(rows, 1000);
}

}  // namespace
