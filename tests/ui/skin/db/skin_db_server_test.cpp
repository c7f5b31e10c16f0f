// The skinned grid with its skinned bar over 50,000 rows of a MariaDB
// table, and the skinned navigator editing that table; what reached the
// server is read back with the mariadb client.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "db/components/query.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "tests/db/components/server_support.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/skin_db_grid.h"
#include "ui/skin/skin_db_navigator.h"
#include "ui/skin/skin_scroll_bar.h"

namespace {

// Row count and highest seeded id in one: ids run 1 to 50000 without gaps, so in the untouched
// table a row's id is also its record number.
constexpr int kRows = 50000;

// Makes one shell word of `s`: inside single quotes only the quote itself is special, so each is
// written as close, escaped quote, reopen. For example it's becomes 'it'\''s', and an empty string
// stays a word as ''.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Wires table, query, data source, grid and bar together, so that a move made by key, bar or
// navigator passes through the one query they share and shows up in the others. The components
// made with `form_` as owner are held here as plain pointers.
class SkinGridServer : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    MX_REQUIRE_TEST_SERVER();
    RegisterTestDrivers();
    CreateComponentsDatabase();
    SetUpForTestServer(connection_);
    connection_.Connect();
    // Each test starts from a freshly seeded table, whatever an earlier one inserted or deleted.
    Execute(connection_, "DROP TABLE IF EXISTS g_rows");
    Execute(connection_,
            "CREATE TABLE g_rows (id INT PRIMARY KEY, name VARCHAR(20), price DOUBLE) "
            "ENGINE=InnoDB");
    // The server stops a recursive query at 1000 rounds unless told.
    Execute(connection_, "SET SESSION max_recursive_iterations = 1000000");
    // The last round starts from i = 49999 and yields 50000. The limit raised above belongs to the
    // session, so this must run on the same connection.
    Execute(connection_,
            "INSERT INTO g_rows WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < " + std::to_string(kRows) + ") SELECT i, CONCAT('seed ', i), i / 4 FROM n");
    query_.SetConnection(&connection_);
    // The order makes record number n the row with id n, which ExpectInStep relies on.
    query_.SQL()->SetText("select * from g_rows order by id");
    query_.Open();
    source_ = new TDataSource(form_);
    source_->SetDataSet(&query_);
    form_->SetBounds(20, 20, 520, 420);
    grid_ = new TscDBGrid(form_);
    grid_->SetParent(form_);
    grid_->SetBounds(10, 40, 400, 300);
    grid_->SetDataSource(source_);
    bar_ = new TscScrollBar(form_);
    bar_->SetParent(form_);
    grid_->SetVScrollBar(bar_);
    grid_->SetFocus();
    Pump();
  }
  void TearDown() override {
    // Closed while the form and its controls still exist, before the base class tears down.
    query_.Close();
    SkinControlTest::TearDown();
  }

  // Rows of `sql` as the mariadb client prints them (tab-separated lines,
  // in the program's single-byte code page like the literals here).
  static std::string Client(const std::string& sql) {
    const TestServer& s = TestServer::Get();
    // -B -N gives tab-separated rows without a heading line. Error text is merged into the output,
    // so a failing client shows up in the comparison.
    const std::string command = "mariadb --no-defaults --protocol=tcp --host=" + Quote(s.Host) +
                                " --port=" + std::to_string(s.Port) + " --user=" + Quote(s.User) +
                                " --password=" + Quote(s.Password) +
                                " --default-character-set=cp1250 -B -N " +
                                Quote(kComponentsDatabase) + " -e " + Quote(sql) + " 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
      pclose(p);
    }
    return out;
  }

  // Holds only while the table is as seeded: it compares the id with the record number, which
  // differ once row 1 is deleted.
  void ExpectInStep(const std::string& step) {
    SCOPED_TRACE(step);
    Pump();
    EXPECT_EQ(bar_->Max(), kRows);
    EXPECT_EQ(bar_->Position(), query_.RecNo());
    EXPECT_EQ(query_.FieldByName("id")->AsInteger(), query_.RecNo());
    EXPECT_TRUE(bar_->Visible());
  }

  TDbConnection connection_{nullptr};
  TDbQuery query_{nullptr};
  TDataSource* source_ = nullptr;
  TscDBGrid* grid_ = nullptr;
  TscScrollBar* bar_ = nullptr;
};

// To the end and back by keys and the skinned bar: the bar keeps the row.
TEST_F(SkinGridServer, FiftyThousandRowsToTheEndAndBack) {
  ExpectInStep("opened");
  Key(VK_END, Ctrl);
  ExpectInStep("ctrl+end");
  EXPECT_EQ(query_.RecNo(), kRows);
  // The page size depends on the grid's height, so only the agreement of bar, query and row is
  // checked, not a particular row.
  for (int i = 0; i < 5; ++i) Key(VK_PRIOR);
  ExpectInStep("five pages up");
  bar_->SetPosition(40000);
  ExpectInStep("skinned bar at 40,000");
  EXPECT_EQ(query_.RecNo(), 40000);
  Key(VK_HOME, Ctrl);
  ExpectInStep("ctrl+home");
  EXPECT_EQ(query_.RecNo(), 1);
}

// The navigator inserts, edits, cancels and deletes rows of the table.
TEST_F(SkinGridServer, NavigatorEditsReachTheServer) {
  auto* nav = new TscDBNavigator(form_);
  nav->SetParent(form_);
  nav->SetBounds(10, 5, 250, 25);
  nav->SetDataSource(source_);
  nav->SetConfirmDelete(false);
  Pump();

  nav->BtnClick(nbLast);
  nav->BtnClick(nbInsert);
  // One past the last seeded id, so it cannot clash with the primary key and sorts to the end.
  query_.FieldByName("id")->SetAsInteger(kRows + 1);
  query_.FieldByName("name")->SetAsString("nová");
  nav->BtnClick(nbPost);
  // The client has its own connection, so it sees the row only once the post is committed.
  EXPECT_EQ(Client("select id, name from g_rows where id > 49999 order by id"),
            "50000\tseed 50000\n50001\tnová\n");

  nav->BtnClick(nbFirst);
  nav->BtnClick(nbNext);
  nav->BtnClick(nbEdit);
  query_.FieldByName("name")->SetAsString("upravená");
  nav->BtnClick(nbPost);
  // This second edit starts from the posted name, so cancelling must bring back that one and not
  // "seed 2".
  nav->BtnClick(nbEdit);
  query_.FieldByName("name")->SetAsString("zrušená");
  nav->BtnClick(nbCancel);
  EXPECT_EQ(query_.FieldByName("name")->AsString(), "upravená");
  EXPECT_EQ(Client("select name from g_rows where id = 2"), "upravená\n");

  nav->BtnClick(nbFirst);
  nav->BtnClick(nbDelete);
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 2);
  // 50000 seeded, one inserted, one deleted: the count is the same again, but ids now run from 2
  // to 50001.
  EXPECT_EQ(Client("select count(*), min(id), max(id) from g_rows"), "50000\t2\t50001\n");
  Pump();
  EXPECT_EQ(bar_->Max(), kRows) << "the bar follows the changed row count";
  EXPECT_EQ(bar_->Position(), 1);
}

}  // namespace
