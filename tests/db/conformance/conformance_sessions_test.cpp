// Sessions on every engine: a post and its row count as one unit in both
// commit modes, a failed statement that leaves no table held, a connection
// the server dropped that still closes, and a rollback with nothing to roll
// back. A second connection judges what the server keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/field.h"
#include "tests/db/conformance/conformance_fixture.h"
#include "tests/db/conformance/engine_profile.h"

namespace {

constexpr char kTwoRowsMatched[] =
    "Cannot post the row: 2 rows matched the key of the row instead of 1";

class SessionsTest : public ConformanceTest {
 protected:
  // Runs a statement on the second connection.
  void OtherRun(const std::string& sql) {
    if (!Other) Other = GetParam().Connect();
    Other->CreateStatement()->ExecuteUpdate(sql);
  }
};

// How a second connection makes the server drop a connection: the query
// that names the connection to itself, and the statement (ending in the
// name) the second connection sends. Empty for an engine without a server.
struct ServerKill {
  std::string OwnId;
  std::string Kill;
  bool KillIsQuery = false;
};

ServerKill KillFor(const std::string& engine) {
  if (engine == "MySQL" || engine == "AdoMariaDB")
    return {"SELECT CONNECTION_ID()", "KILL ", false};
  if (engine == "PostgreSQL" || engine == "AdoPostgreSQL")
    return {"SELECT pg_backend_pid()", "SELECT pg_terminate_backend(", true};
  if (engine == "Firebird")
    return {"SELECT CURRENT_CONNECTION FROM RDB$DATABASE",
            "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ", false};
  return {};
}

// Another program drops the table this connection has written to (its
// catalog keeps the table's key k) and makes it anew keyed by id, both rows
// sharing one k. An edit or a delete of the first row, through the cached
// result set or the dataset, in auto-commit (at the default level and at
// one that keeps a transaction running) or inside the caller's
// transaction, then changes that one row or nothing: a statement that
// reached both rows is undone before the error is raised, and the caller's
// work done before it in the same transaction stays.
TEST_P(SessionsTest, APostThatReachesTwoRowsChangesNothing) {
  const TEngineProfile& engine = GetParam();
  enum Path { kResultSet, kDataset };
  enum Mode { kAutoCommit, kAutoCommitAtLevel, kInTransaction };
  for (Path path : {kResultSet, kDataset}) {
    if (path == kDataset && !engine.SetUpComponent) continue;
    for (Mode mode : {kAutoCommit, kAutoCommitAtLevel, kInTransaction}) {
      const bool inTransaction = mode == kInTransaction;
      const TDbTransactIsolationLevel level =
          mode == kAutoCommitAtLevel ? tiReadCommitted : tiNone;
      for (bool remove : {false, true}) {
        SCOPED_TRACE(std::string(path == kDataset ? "dataset" : "result set") +
                     (inTransaction ? ", in a transaction" : ", auto-commit") +
                     (level == tiNone ? "" : " at read committed") +
                     (remove ? ", delete" : ", edit"));
        OtherRun(DropTable("cf_unit"));
        OtherRun(
            "CREATE TABLE cf_unit (id INT NOT NULL, k INT NOT NULL PRIMARY KEY, "
            "note VARCHAR(10))");
        OtherRun(InsertRows("cf_unit", {"1, 1, 'x'", "2, 2, 'x'"}));
        const std::string select = "SELECT id, k, note FROM cf_unit ORDER BY id";
        TDbConnection component(nullptr);
        TDbQuery query(nullptr);
        Ref<IDbConnection> connection = Connection;
        if (path == kDataset) {
          engine.SetUpComponent(component);
          query.SetConnection(&component);
          query.SQL()->SetText(select);
        }
        // One post that reads the catalog: the key is k.
        if (path == kResultSet) {
          Ref<IDbResultSet> rs = Open(select, true);
          ASSERT_TRUE(rs->Next());
          rs->UpdateString(3, "a");
          rs->UpdateRow();
          rs->Close();
        } else {
          query.Open();
          query.Edit();
          query.FieldByName("note")->SetAsString("a");
          query.Post();
          query.Close();
          connection = component.DbcConnection();
        }
        ASSERT_EQ(Seen("SELECT note FROM cf_unit WHERE id = 1"), "a");

        OtherRun(DropTable("cf_unit"));
        OtherRun(
            "CREATE TABLE cf_unit (id INT NOT NULL PRIMARY KEY, k INT NOT NULL, "
            "note VARCHAR(10))");
        OtherRun(InsertRows("cf_unit", {"1, 5, 'x'", "2, 5, 'x'"}));
        if (path == kDataset) {
          component.SetTransactIsolationLevel(level);
          component.SetAutoCommit(!inTransaction);
        } else {
          connection->SetTransactionIsolation(level);
          connection->SetAutoCommit(!inTransaction);
        }
        if (inTransaction) {
          // The caller's own work before the post.
          connection->CreateStatement()->ExecuteUpdate("INSERT INTO cf_unit VALUES (3, 6, 'm')");
        }
        std::string error;
        try {
          if (path == kResultSet) {
            Ref<IDbResultSet> rs = Open(select, true);
            ASSERT_TRUE(rs->Next());
            if (remove) {
              rs->DeleteRow();
            } else {
              rs->UpdateString(3, "y");
              rs->UpdateRow();
            }
            rs->Close();
          } else {
            query.Open();
            if (remove) {
              query.Delete();
            } else {
              query.Edit();
              query.FieldByName("note")->SetAsString("y");
              query.Post();
            }
            query.Close();
          }
        } catch (const Exception& e) {
          error = e.Message().empty() ? "(no message)" : e.Message();
        }
        if (inTransaction) connection->Commit();
        if (path == kDataset) {
          component.SetAutoCommit(true);
          component.SetTransactIsolationLevel(tiNone);
        } else {
          connection->SetAutoCommit(true);
          connection->SetTransactionIsolation(tiNone);
        }
        if (inTransaction) {
          EXPECT_EQ(Seen("SELECT note FROM cf_unit WHERE id = 3"), "m");
        }
        const std::string untouched = Seen("SELECT COUNT(*) FROM cf_unit WHERE note = 'x'");
        if (!error.empty()) {
          EXPECT_EQ(untouched, "2") << error;
          EXPECT_NE(error.find("Cannot post the row"), std::string::npos) << error;
        } else {
          // Done, then on the one row only.
          EXPECT_EQ(untouched, "1");
          EXPECT_EQ(Seen("SELECT note FROM cf_unit WHERE id = 2"), "x");
        }
        if (!error.empty() && error.find(kTwoRowsMatched) == std::string::npos) {
          EXPECT_EQ(engine.Name.find("SQLite"), 0u) << error;
        }
      }
    }
  }
}

// A statement that fails in auto-commit ends its transaction: the
// connection holds no table afterwards, and a second connection drops it
// at once (it would wait for the lock and fail otherwise).
TEST_P(SessionsTest, AFailedStatementInAutoCommitHoldsNoTable) {
  Exec({DropTable("cf_fail"), "CREATE TABLE cf_fail (n INT NOT NULL PRIMARY KEY)",
        "INSERT INTO cf_fail VALUES (1)"});
  EXPECT_THROW(Statement->ExecuteUpdate("INSERT INTO cf_fail VALUES (1)"), EDbSQLException);
  Ref<IDbPreparedStatement> insert = Connection->PrepareStatement("INSERT INTO cf_fail VALUES (?)");
  insert->SetInt(1, 1);
  EXPECT_THROW(insert->ExecuteUpdatePrepared(), EDbSQLException);
  EXPECT_NO_THROW(OtherRun(DropTable("cf_fail")));
  // The connection goes on.
  Exec({"CREATE TABLE cf_fail (n INT NOT NULL PRIMARY KEY)", "INSERT INTO cf_fail VALUES (2)"});
  EXPECT_EQ(Seen("SELECT n FROM cf_fail"), "2");
}

// A connection the server dropped inside a transaction (a second connection
// kills it) still closes: Close raises at most once, leaves it closed, a
// second Close is silent, the transaction's work is gone, and Open connects
// anew. A live connection closes in a transaction without a word.
TEST_P(SessionsTest, CloseAlwaysEndsClosed) {
  Exec({DropTable("cf_lost"), "CREATE TABLE cf_lost (n INT NOT NULL PRIMARY KEY)"});
  const ServerKill kill = KillFor(GetParam().Name);
  for (bool lost : {true, false}) {
    if (lost && kill.Kill.empty()) continue;  // no server to drop it
    SCOPED_TRACE(lost ? "connection lost" : "connection live");
    Connection->SetAutoCommit(false);
    std::string id;
    if (lost) {
      Ref<IDbResultSet> rs = Connection->CreateStatement()->ExecuteQuery(kill.OwnId);
      ASSERT_TRUE(rs->Next());
      id = rs->GetString(1);
      rs->Close();
    }
    Connection->CreateStatement()->ExecuteUpdate("INSERT INTO cf_lost VALUES (1)");
    if (lost) {
      if (kill.KillIsQuery)
        Seen(kill.Kill + id + ")");
      else
        OtherRun(kill.Kill + id);
    }
    int raised = 0;
    for (int i = 0; i < 2; ++i) {
      try {
        Connection->Close();
      } catch (const Exception&) {
        ++raised;
      }
      EXPECT_TRUE(Connection->IsClosed());
    }
    EXPECT_LE(raised, lost ? 1 : 0);
    if (lost) {
      EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_lost"), "0");
    }
    ASSERT_NO_THROW(Connection->Open());
    EXPECT_FALSE(Connection->IsClosed());
    Connection->SetAutoCommit(true);
    Connection->CreateStatement()->ExecuteUpdate("INSERT INTO cf_lost VALUES (2)");
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_lost WHERE n = 2"), "1");
    Connection->CreateStatement()->ExecuteUpdate("DELETE FROM cf_lost");
  }
}

// A closed connection has nothing to roll back: Rollback returns, in
// either commit mode, so a caller's cleanup goes on; Commit, which would
// report work as kept, raises.
TEST_P(SessionsTest, RollbackOnAClosedConnectionReturns) {
  for (bool autoCommit : {true, false}) {
    SCOPED_TRACE(autoCommit ? "auto-commit" : "in a transaction");
    Connection->SetAutoCommit(autoCommit);
    Connection->Close();
    EXPECT_NO_THROW(Connection->Rollback());
    EXPECT_THROW(Connection->Commit(), EDbSQLException);
    EXPECT_TRUE(Connection->IsClosed());
    Connection->Open();
  }
  Connection->SetAutoCommit(true);
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionsTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace
