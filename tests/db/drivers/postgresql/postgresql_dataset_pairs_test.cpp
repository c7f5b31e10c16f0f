// Pairs of rows whose keys differ only beyond a lossy point, edited and
// deleted through the updatable dataset over a PostgreSQL connection: each
// change reaches its own row, or is refused with nothing changed.

#include <gtest/gtest.h>

#include <string>

#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

// Exercises an updatable query against two-row tables, one table for each key type. The later
// key's row is edited and the earlier one's deleted, and Seen then reads back what the server
// holds. All dataset work runs on one connection opened inside the test, so its session settings
// hold for every case. A closing step posts a duplicate key and checks the error raised.
class PostgreSQLDatasetPairsTest : public PostgreSQLServerTest {};

TEST_F(PostgreSQLDatasetPairsTest, AnEditThroughTheDatasetReachesItsOwnRowOrNone) {
  struct Case {
    const char* Type;
    const char* First;
    const char* Second;
    bool Refused;
  };
  // First must sort before Second, since the test relies on ORDER BY k to know which row it stands
  // on. The int8 pair shows the danger: 9007199254740993 is 2^53 + 1, which a double rounds to
  // 9007199254740992, the other row's key.
  const Case cases[] = {
      {"timestamp", "2024-01-02 10:00:00", "2024-01-02 10:00:00.5", false},
      {"time", "10:00:00", "10:00:00.000001", false},
      {"int8", "9007199254740992", "9007199254740993", false},
      {"float8", "0.1", "0.10000000000000002", false},
      {"date", "0044-03-15 BC", "0044-03-15", false},
      {"timestamptz", "2024-01-02 10:00:00+00", "2024-01-02 10:00:00.5+00", false},
  };
  const PgTestServer& server = PgTestServer::Get();
  TDbConnection connection(nullptr);
  connection.SetProtocol("postgresql");
  connection.SetHostName(server.Host);
  connection.SetPort(static_cast<int32_t>(server.Port));
  connection.SetDatabase(server.Database);
  connection.SetUser(server.User);
  connection.SetPassword(server.Password);
  connection.Properties()->Add("codepage=WIN1250");
  connection.Connect();
  const auto run = [&](const std::string& sql) {
    connection.DbcConnection()->CreateStatement()->ExecuteUpdate(sql);
  };
  run("SET DateStyle = 'ISO, YMD'");
  // UTC has no hour that occurs twice, so a timestamptz read as local time still names one
  // instant.
  run("SET TimeZone = 'UTC'");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.Second);
    run("DROP TABLE IF EXISTS dpair");
    run(std::string("CREATE TABLE dpair (k ") + c.Type + " PRIMARY KEY, v INT NOT NULL)");
    run(std::string("INSERT INTO dpair VALUES ('") + c.First + "', 0), ('" + c.Second + "', 0)");
    const std::string sql = "SELECT string_agg(k::text || ':' || v, ',' ORDER BY k) FROM dpair";
    const std::string before = Seen(sql);
    TDbQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText("SELECT k, v FROM dpair ORDER BY k");
    query.Open();
    // Open stands on First's row, so one step reaches Second's.
    query.Next();
    ASSERT_FALSE(query.Eof());
    query.Edit();
    query.FieldByName("v")->SetAsInteger(7);
    if (c.Refused) {
      EXPECT_THROW(query.Post(), EDbDatabaseError);
      query.Cancel();
      query.First();
      EXPECT_THROW(query.Delete(), EDbDatabaseError);
      EXPECT_EQ(Seen(sql), before);
      continue;
    }
    query.Post();
    // A key matching neither row would give 0 here, and one matching both would give 2.
    EXPECT_EQ(Seen("SELECT count(*) FROM dpair WHERE v = 7"), "1");
    // The server compares in the key's own type, so no client rounding can hide a wrong row.
    EXPECT_EQ(Seen("SELECT k = '" + std::string(c.Second) + "' FROM dpair WHERE v = 7"), "True");
    query.First();
    query.Delete();
    // The edited row must survive: deleting it instead would leave "1:0".
    EXPECT_EQ(Seen("SELECT count(*) || ':' || min(v) FROM dpair"), "1:7");
    query.Close();
  }
  // A refused row keeps the server's SQL state for the program.
  run("DROP TABLE IF EXISTS dstate");
  run("CREATE TABLE dstate (id INT PRIMARY KEY)");
  run("INSERT INTO dstate VALUES (1)");
  TDbQuery query(nullptr);
  query.SetConnection(&connection);
  query.SQL()->SetText("SELECT id FROM dstate");
  query.Open();
  query.Append();
  // Id 1 is already stored, so the server refuses the insert with 23505, unique violation.
  query.FieldByName("id")->SetAsInteger(1);
  try {
    query.Post();
    ADD_FAILURE() << "a duplicate key was posted";
  } catch (const EDbDatabaseError& e) {
    EXPECT_EQ(e.SqlState(), "23505") << e.Message();
  }
  query.Cancel();
  query.Close();
  connection.Disconnect();
}

}  // namespace
