// A transaction the program starts on a connection component at its
// default level (tiNone) holds everything written inside it on every path,
// the ADO paths too: posts of a dataset, an apply of cached updates and a
// script. Rollback leaves the table as the transaction found it; Commit
// stores every write. An apply in auto-commit mode runs in a transaction
// of its own: refused at a row, it writes none. The engine's own client
// makes the table and reads it after the transaction ended.

#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/sql_processor.h"
#include "db/components/sql_strings.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/conformance_fixture.h"

namespace explicit_transactions {

using client_judge::JudgedTest;

const std::vector<std::string> kRows = {"1|a", "2|b", "3|c"};

class ExplicitTransactionsTest : public JudgedTest {
 protected:
  void SetUp() override {
    JudgedTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!GetParam().SetUpComponent) GTEST_SKIP() << "no connection component";
  }
  // cf_xtx anew with kRows.
  void MakeTable() {
    Judge->Run(DropTable("cf_xtx"));
    Judge->Run("CREATE TABLE cf_xtx (id INT NOT NULL PRIMARY KEY, note VARCHAR(10))");
    Judge->Run(InsertRows("cf_xtx", {"1, 'a'", "2, 'b'", "3, 'c'"}));
  }
  std::vector<std::string> Table() { return Judge->Rows("cf_xtx", {"id", "note"}); }
  // A connection component on the suite's database at the default level.
  void Connect(TDbConnection& connection) {
    GetParam().SetUpComponent(connection);
    connection.Connect();
    ASSERT_EQ(connection.TransactIsolationLevel(), tiNone);
  }
  static void Ends(TDbConnection& connection, bool commit) {
    if (commit)
      connection.Commit();
    else
      connection.Rollback();
  }
  // Appends the rows (id, note) to a dataset open on cf_xtx.
  static void Append(TDbQuery& query, const std::vector<std::pair<int, std::string>>& rows) {
    for (const auto& [id, note] : rows) {
      query.Append();
      query.FieldByName("id")->SetAsInteger(id);
      query.FieldByName("note")->SetAsString(note);
      query.Post();
    }
  }
};

// Posts (an edit, an insert, a delete) inside the transaction: a rollback
// takes every one back, a commit stores them all.
TEST_P(ExplicitTransactionsTest, PostsAreUndoneByRollback) {
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    MakeTable();
    TDbConnection connection(nullptr);
    ASSERT_NO_FATAL_FAILURE(Connect(connection));
    TDbQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText("SELECT id, note FROM cf_xtx ORDER BY id");
    connection.StartTransaction();
    query.Open();
    query.Edit();
    query.FieldByName("note")->SetAsString("x");
    query.Post();
    query.Next();
    query.Delete();
    Append(query, {{4, "d"}});
    query.Close();
    Ends(connection, commit);
    const std::vector<std::string> stored = {"1|x", "3|c", "4|d"};
    EXPECT_EQ(Table(), commit ? stored : kRows);
  }
}

// A script whose third statement fails, inside the transaction: the two
// before it are taken back by the rollback.
TEST_P(ExplicitTransactionsTest, AFailedScriptIsUndoneByRollback) {
  MakeTable();
  TDbConnection connection(nullptr);
  ASSERT_NO_FATAL_FAILURE(Connect(connection));
  TDbSQLProcessor processor(nullptr);
  processor.SetConnection(&connection);
  processor.Script()->SetText(
      "INSERT INTO cf_xtx VALUES (4, 'd');\n"
      "INSERT INTO cf_xtx VALUES (5, 'e');\n"
      "INSERT INTO cf_xtx VALUES (1, 'twice');\n"
      "INSERT INTO cf_xtx VALUES (6, 'f');\n");
  connection.StartTransaction();
  EXPECT_THROW(processor.Execute(), Exception);
  connection.Rollback();
  EXPECT_EQ(Table(), kRows);
}

// Cached updates whose third row is refused (a key the table holds): the
// apply raises and nothing stays written, inside the caller's transaction
// once it is rolled back, and in the apply's own transaction at once. The
// rows stay held; applied again inside a transaction without the refused
// one, a commit stores them.
TEST_P(ExplicitTransactionsTest, AFailedApplyIsUndone) {
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "the apply's own transaction" : "the caller's transaction");
    MakeTable();
    TDbConnection connection(nullptr);
    ASSERT_NO_FATAL_FAILURE(Connect(connection));
    TDbQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText("SELECT id, note FROM cf_xtx ORDER BY id");
    query.SetCachedUpdates(true);
    query.Open();
    Append(query, {{4, "d"}, {5, "e"}, {1, "twice"}});
    if (!own) connection.StartTransaction();
    EXPECT_THROW(query.ApplyUpdates(), Exception);
    if (!own) connection.Rollback();
    EXPECT_EQ(Table(), kRows);
    EXPECT_TRUE(query.UpdatesPending());
    query.Last();
    query.Delete();
    connection.StartTransaction();
    query.ApplyUpdates();
    connection.Commit();
    EXPECT_EQ(Table(), (std::vector<std::string>{"1|a", "2|b", "3|c", "4|d", "5|e"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ExplicitTransactionsTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace explicit_transactions
