// Row pairs through the updatable query: two rows whose keys differ only
// beyond what a double holds (2^53 and 2^53+1, decimals apart in their 25th
// place). Editing one row changes that row only, the values nobody edited
// stay as the server holds them, a value the user sets is written as set,
// and Locate and Refresh find the exact row. The client library itself,
// in the same process, reads what the server holds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "db/core/exact_text.h"
#include "db/drivers/mysql/mysql_library_loader.h"
#include "platform/data/data_source.h"
#include "tests/db/components/updatable_query_support.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The rows of a query as the client library reads them from the server:
// every column as the server's text, NULL as "NULL".
Rows ClientRows(const std::string& sql) {
  TDbMySQLNativeLibraryLoader& library = MySQLLibraryLoader(mcv41);
  library.LoadIfNeeded();
  auto entry = [&](TDbMySQLEntry which) { return library.Require(which); };
  auto init = reinterpret_cast<decltype(&::mysql_init)>(entry(TDbMySQLEntry::mysql_init));
  auto connect =
      reinterpret_cast<decltype(&::mysql_real_connect)>(entry(TDbMySQLEntry::mysql_real_connect));
  auto query = reinterpret_cast<decltype(&::mysql_query)>(entry(TDbMySQLEntry::mysql_query));
  auto error = reinterpret_cast<decltype(&::mysql_error)>(entry(TDbMySQLEntry::mysql_error));
  auto store =
      reinterpret_cast<decltype(&::mysql_store_result)>(entry(TDbMySQLEntry::mysql_store_result));
  auto fieldCount =
      reinterpret_cast<decltype(&::mysql_num_fields)>(entry(TDbMySQLEntry::mysql_num_fields));
  auto fetch =
      reinterpret_cast<decltype(&::mysql_fetch_row)>(entry(TDbMySQLEntry::mysql_fetch_row));
  auto lengths =
      reinterpret_cast<decltype(&::mysql_fetch_lengths)>(entry(TDbMySQLEntry::mysql_fetch_lengths));
  auto release =
      reinterpret_cast<decltype(&::mysql_free_result)>(entry(TDbMySQLEntry::mysql_free_result));
  auto close = reinterpret_cast<decltype(&::mysql_close)>(entry(TDbMySQLEntry::mysql_close));

  const TestServer& server = TestServer::Get();
  MYSQL* mysql = init(nullptr);
  Rows rows;
  if (!connect(mysql, server.Host.c_str(), server.User.c_str(), server.Password.c_str(),
               kComponentsDatabase, server.Port, nullptr, 0) ||
      query(mysql, sql.c_str()) != 0) {
    ADD_FAILURE() << "client library: " << error(mysql);
    close(mysql);
    return rows;
  }
  MYSQL_RES* result = store(mysql);
  if (!result) {
    ADD_FAILURE() << "client library: " << error(mysql);
    close(mysql);
    return rows;
  }
  const unsigned count = fieldCount(result);
  while (MYSQL_ROW row = fetch(result)) {
    const unsigned long* length = lengths(result);
    std::vector<std::string> values;
    for (unsigned i = 0; i < count; ++i)
      values.push_back(row[i] ? std::string(row[i], length[i]) : std::string("NULL"));
    rows.push_back(std::move(values));
  }
  release(result);
  close(mysql);
  return rows;
}

// A key type with a lossy point, two values on either side of it, a value
// the user sets through the field (as the program does, a double) and the
// server's text of it.
struct KeyCase {
  const char* Type;
  const char* Low;
  const char* High;
  double NewValue;
  const char* NewText;
};

const KeyCase kKeyCases[] = {
    {"DECIMAL(30,0)", "9007199254740992", "9007199254740993", 123456789012.0, "123456789012"},
    {"DECIMAL(65,30)", "1.000000000000000000000000100000", "1.000000000000000000000000200000", 0.1,
     "0.100000000000000000000000000000"},
    {"DECIMAL(19,4)", "922337203685477.5806", "922337203685477.5807", 12.34, "12.3400"},
    {"BIGINT", "9007199254740992", "9007199254740993", 4.0, "4"},
    {"BIGINT UNSIGNED", "18446744073709551614", "18446744073709551615", 4.0, "4"},
};

class ExactKeysTest : public UpdatableQueryTest {
 protected:
  void MakeTable(const KeyCase& c, bool keyed) {
    Execute(observer_, "DROP TABLE IF EXISTS u_pairs");
    Execute(observer_, std::string("CREATE TABLE u_pairs (k ") + c.Type +
                           (keyed ? " PRIMARY KEY" : " NOT NULL") + ", note VARCHAR(10), v " +
                           c.Type + ") ENGINE=InnoDB");
    Execute(observer_, std::string("INSERT INTO u_pairs VALUES (") + c.Low + ", 'a', " + c.Low +
                           "), (" + c.High + ", 'b', " + c.High + ")");
    Open("select k, note, v from u_pairs order by k");
  }
  static Rows Stored() { return ClientRows("select k, note, v from u_pairs order by k"); }
};

TEST_F(ExactKeysTest, AnEditWritesItsOwnRowAndOnlyWhatWasSet) {
  for (const KeyCase& c : kKeyCases) {
    for (const bool keyed : {true, false}) {
      SCOPED_TRACE(std::string(c.Type) + (keyed ? " primary key" : " no key"));
      MakeTable(c, keyed);
      // The program reads the columns as numbers, as it always has.
      query_.Last();
      EXPECT_EQ(query_.FieldByName("v")->AsFloat(), std::strtod(c.High, nullptr));

      query_.Edit();
      query_.FieldByName("note")->SetAsString("B");
      query_.Post();
      EXPECT_EQ(Stored(), (Rows{{c.Low, "a", c.Low}, {c.High, "B", c.High}}));

      query_.Edit();
      query_.FieldByName("v")->SetAsFloat(c.NewValue);
      query_.Post();
      EXPECT_EQ(Stored(), (Rows{{c.Low, "a", c.Low}, {c.High, "B", c.NewText}}));
      EXPECT_EQ(query_.FieldByName("v")->AsFloat(), c.NewValue);

      // A cancelled edit and the cached edits: the same rows.
      query_.Edit();
      query_.FieldByName("note")->SetAsString("X");
      query_.Cancel();
      query_.SetCachedUpdates(true);
      query_.First();
      query_.Edit();
      query_.FieldByName("note")->SetAsString("A");
      query_.Post();
      query_.ApplyUpdates();
      query_.SetCachedUpdates(false);
      EXPECT_EQ(Stored(), (Rows{{c.Low, "A", c.Low}, {c.High, "B", c.NewText}}));

      query_.Last();
      query_.Delete();
      EXPECT_EQ(Stored(), (Rows{{c.Low, "A", c.Low}}));
    }
  }
}

TEST_F(ExactKeysTest, LocateAndRefreshFindTheExactRow) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.Type);
    MakeTable(c, true);
    EXPECT_TRUE(query_.Locate("k", Variant(std::string(c.High)), TLocateOptions()));
    EXPECT_EQ(query_.FieldByName("note")->AsString(), "b");
    EXPECT_TRUE(query_.Locate("k", Variant(std::string(c.Low)), TLocateOptions()));
    EXPECT_EQ(query_.FieldByName("note")->AsString(), "a");
    // Refresh comes back to the row it stood on.
    EXPECT_TRUE(query_.Locate("v", Variant(std::string(c.High)), TLocateOptions()));
    query_.Refresh();
    EXPECT_EQ(query_.FieldByName("note")->AsString(), "b");
    // A double finds the row holding exactly its shortest text, or none.
    const double nearest = std::strtod(c.High, nullptr);
    const bool lowIsDouble = CompareDecimalNumberTexts(ShortestFloatText(nearest), c.Low) == 0;
    EXPECT_EQ(query_.Locate("k", Variant(nearest), TLocateOptions()), lowIsDouble);
    EXPECT_EQ(query_.FieldByName("note")->AsString(), lowIsDouble ? "a" : "b");
    if (lowIsDouble) query_.Last();
    // A value of neither row finds none.
    const std::string between = std::string(c.Low) + "5";
    EXPECT_FALSE(query_.Locate("k", Variant(between), TLocateOptions())) << between;
    EXPECT_EQ(query_.FieldByName("note")->AsString(), "b");
  }
  // A whole number as a 64-bit integer.
  MakeTable(kKeyCases[0], true);
  EXPECT_TRUE(query_.Locate("k", Variant(9007199254740993LL), TLocateOptions()));
  EXPECT_EQ(query_.FieldByName("note")->AsString(), "b");
}

TEST_F(ExactKeysTest, DetailRowsBelongToTheExactMaster) {
  // Each key type under a master of its own type, and a decimal detail
  // under a 64-bit integer master.
  std::vector<std::pair<KeyCase, std::string>> links;
  for (const KeyCase& c : kKeyCases) links.emplace_back(c, c.Type);
  links.emplace_back(kKeyCases[3], "DECIMAL(30,0)");
  for (const auto& [c, detailType] : links) {
    SCOPED_TRACE(std::string(c.Type) + " master, " + detailType + " detail");
    MakeTable(c, true);
    Execute(observer_, "DROP TABLE IF EXISTS u_pair_details");
    Execute(observer_,
            "CREATE TABLE u_pair_details (id INT PRIMARY KEY, k " + detailType + ") ENGINE=InnoDB");
    Execute(observer_, std::string("INSERT INTO u_pair_details VALUES (1, ") + c.Low + "), (2, " +
                           c.High + "), (3, " + c.High + ")");
    TDataSource source(nullptr);
    source.SetDataSet(&query_);
    TDbQuery detail(nullptr);
    detail.SetConnection(&connection_);
    detail.SQL()->SetText("select id, k from u_pair_details order by id");
    detail.Open();
    detail.SetMasterSource(&source);
    detail.SetMasterFields("k");
    detail.SetIndexFieldNames("k");
    query_.First();
    EXPECT_EQ(ColumnOf(detail, "id"), (Texts{"1"}));
    query_.Last();
    EXPECT_EQ(ColumnOf(detail, "id"), (Texts{"2", "3"}));
    // A new detail takes its master's key whole.
    detail.Append();
    detail.FieldByName("id")->SetAsInteger(4);
    detail.Post();
    EXPECT_EQ(ColumnOf(detail, "id"), (Texts{"2", "3", "4"}));
    EXPECT_EQ(ClientRows("select k from u_pair_details where id = 4"), (Rows{{c.High}}));
    detail.SetMasterSource(nullptr);
  }
}

}  // namespace
