// A connection that runs transaction after transaction keeps a bounded
// heap, and a commit that cannot commit says so.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "db/dbc/sql_exception.h"
#include "tests/db/drivers/mysql/mysql_driver_fixture.h"

namespace {

// The bytes the process holds on its heap now.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class MySQLLongRunTest : public MySQLServerTest {};

// One transaction of an editing program on a statement and a prepared
// statement it keeps: a cached read, an edit, a new row and a deleted row,
// a refused row (a duplicate key) and a failing statement, a read by key,
// committed.
void RunTransaction(IDbConnection& connection, IDbStatement& kept, IDbPreparedStatement& byKey,
                    int round) {
  Ref<IDbStatement> statement = connection.CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT id, n FROM long_run ORDER BY id");
  ASSERT_TRUE(rs->Next());
  rs->UpdateInt(2, rs->GetInt(2) + 1);
  rs->UpdateRow();
  rs->MoveToInsertRow();
  rs->UpdateInt(1, 1000 + round);
  rs->UpdateInt(2, 0);
  rs->InsertRow();
  rs->Last();
  rs->DeleteRow();
  rs->MoveToInsertRow();
  rs->UpdateInt(1, 1);
  rs->UpdateInt(2, 0);
  EXPECT_THROW(rs->InsertRow(), EDbSQLException);
  rs->Close();
  statement->Close();
  EXPECT_THROW(kept.ExecuteUpdate("INSERT INTO long_run VALUES (2, 0)"), EDbSQLException);
  byKey.SetInt(1, 1);
  Ref<IDbResultSet> one = byKey.ExecuteQueryPrepared();
  EXPECT_TRUE(one->Next());
  one->Close();
  connection.Commit();
}

// Hundreds of transactions on one connection: once the first ones have
// made what a connection keeps, the heap does not grow with their number.
TEST_F(MySQLLongRunTest, TheHeapOfAConnectionDoesNotGrowWithItsTransactions) {
  Exec({"DROP TABLE IF EXISTS long_run",
        "CREATE TABLE long_run (id INT PRIMARY KEY, n INT NOT NULL) ENGINE=InnoDB",
        "INSERT INTO long_run VALUES (1, 0), (2, 0)"});
  Connection->SetAutoCommit(false);
  Ref<IDbStatement> kept = Connection->CreateStatement();
  Ref<IDbPreparedStatement> byKey =
      Connection->PrepareStatement("SELECT n FROM long_run WHERE id = ?");
  int round = 0;
  for (; round < 50; ++round) RunTransaction(*Connection, *kept, *byKey, round);
  const size_t before = HeapInUse();
  constexpr int kRounds = 300;
  for (; round < 50 + kRounds; ++round) RunTransaction(*Connection, *kept, *byKey, round);
  const long grown = static_cast<long>(HeapInUse()) - static_cast<long>(before);
  // Ten bytes a transaction would be three kilobytes here.
  EXPECT_LT(grown, 1024) << grown << " bytes more after " << kRounds << " transactions";
  EXPECT_EQ(Connection->CreateStatement()
                ->ExecuteQuery("SELECT n FROM long_run WHERE id = 1")
                ->GetMetadata()
                ->GetColumnCount(),
            1);
}

// A commit on a connection that is closed has nothing it could commit: it
// raises instead of returning as if it had, in either mode.
TEST_F(MySQLLongRunTest, ACommitOnAClosedConnectionRaises) {
  for (bool autoCommit : {false, true}) {
    Ref<IDbConnection> connection = ConnectTo(Database());
    connection->SetAutoCommit(autoCommit);
    connection->Close();
    try {
      connection->Commit();
      ADD_FAILURE() << "the commit reported success";
    } catch (const EDbSQLException& e) {
      EXPECT_NE(e.Message().find("not opened"), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
