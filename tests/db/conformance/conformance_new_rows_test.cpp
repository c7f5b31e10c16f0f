// New rows, through the cached result set and through the dataset: the user
// sets some columns and leaves the others to the server (a key it numbers by
// auto-increment, sequence, identity or generator, one a trigger sets or
// moves, DEFAULT values, computed columns). The table then holds the row as
// the server stored it, the layer reads the new row so, and an edit and a
// delete of that row reach it alone. The engine's own client makes the
// tables and reads every row after each step.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "tests/db/conformance/client_judge.h"

namespace new_rows {

using client_judge::FamilyOf;
using client_judge::JudgedTest;

// One new row: the client runs Setup (cp1250 texts), the layer reads
// Select and inserts a row with Values (column, text) set and every other
// column left unset, then sets the new row's column "v" to 6, then deletes
// it. After each step the client reads Columns of Table (sorted rows,
// "a|b|..."). NewRow: the first columns of the new row as the layer reads
// it after the insert. Without Edited and Deleted the row the server
// stored cannot be known: its edit and its delete are refused with
// nothing changed.
struct TNewRowCase {
  std::string Name;
  std::vector<std::string> Setup;
  std::string Select;
  std::vector<std::pair<std::string, std::string>> Values;
  std::string Table;
  std::vector<std::string> Columns;
  std::vector<std::string> Inserted;
  std::string NewRow;
  std::vector<std::string> Edited;
  std::vector<std::string> Deleted;
  // Engines whose catalog does not list the last column (the ODBC driver
  // of SQLite files a generated one): the layer cannot read it back.
  std::vector<std::string> Unlisted = {};
};

// "when the column `ts` holds a value"
const char kStamped[] = "CASE WHEN ts IS NULL THEN 'no' ELSE 'ok' END";

// The shapes of the cases, each on a table the engine's `setup` makes
// (with its rows) named `table`.

// Rows 1|0 and `other`|0; a trigger adds 100 to a new row's key. The user
// inserts 7|5. `known`: the engine tells the row it stored (else a trigger
// after the INSERT moved it where it is found no more).
TNewRowCase KeyMovedByTrigger(const std::string& name, const std::string& table,
                              std::vector<std::string> setup, const std::string& other,
                              bool known = true) {
  TNewRowCase c{name,
                std::move(setup),
                "SELECT id, v FROM " + table + " ORDER BY id",
                {{"id", "7"}, {"v", "5"}},
                table,
                {"id", "v"},
                {"1|0", other + "|0", "107|5"},
                "107|5",
                {"1|0", other + "|0", "107|6"},
                {"1|0", other + "|0"}};
  if (!known) {
    c.NewRow.clear();
    c.Edited.clear();
    c.Deleted.clear();
  }
  return c;
}

// Row 1|0; the user inserts a row with v 5 and no key: the server gives it
// `key`.
TNewRowCase KeyOfTheServer(const std::string& name, const std::string& table,
                           std::vector<std::string> setup, const std::string& key) {
  return {name,
          std::move(setup),
          "SELECT id, v FROM " + table + " ORDER BY id",
          {{"v", "5"}},
          table,
          {"id", "v"},
          {"1|0", key + "|5"},
          key + "|5",
          {"1|0", key + "|6"},
          {"1|0"}};
}

// Columns id (numbered), v, d DEFAULT 42, n NOT NULL DEFAULT 43, t
// VARCHAR(2) DEFAULT 'x' and ts DEFAULT CURRENT_TIMESTAMP; row 1 with v 0.
TNewRowCase DefaultsFill(const std::string& table, std::vector<std::string> setup) {
  return {"defaults fill the columns the user left",
          std::move(setup),
          "SELECT id, v, d, n, t, ts FROM " + table + " ORDER BY id",
          {{"v", "5"}},
          table,
          {"id", "v", "d", "n", "t", kStamped},
          {"1|0|42|43|x|ok", "2|5|42|43|x|ok"},
          "2|5|42|43|x",
          {"1|0|42|43|x|ok", "2|6|42|43|x|ok"},
          {"1|0|42|43|x|ok"}};
}

// Columns v and g computed as v * 2, no key; row 1.
TNewRowCase KeylessComputed(const std::string& table, std::vector<std::string> setup) {
  return {"no key, a computed column",
          std::move(setup),
          "SELECT v, g FROM " + table + " ORDER BY v",
          {{"v", "3"}},
          table,
          {"v", "g"},
          {"1|2", "3|6"},
          "3|6",
          {"1|2", "6|12"},
          {"1|2"}};
}

// Columns id (numbered) and v DEFAULT 4; row 1|0; a row with no value.
TNewRowCase EveryColumnLeft(const std::string& name, const std::string& table,
                            std::vector<std::string> setup) {
  return {name,
          std::move(setup),
          "SELECT id, v FROM " + table + " ORDER BY id",
          {},
          table,
          {"id", "v"},
          {"1|0", "2|4"},
          "2|4",
          {"1|0", "2|6"},
          {"1|0"}};
}

// Columns id, v and g computed as v * 2; row 1|0|0.
TNewRowCase Computed(const std::string& name, const std::string& table,
                     std::vector<std::string> setup, std::vector<std::string> unlisted = {}) {
  return {name,
          std::move(setup),
          "SELECT id, v, g FROM " + table + " ORDER BY id",
          {{"id", "3"}, {"v", "5"}},
          table,
          {"id", "v", "g"},
          {"1|0|0", "3|5|10"},
          "3|5|10",
          {"1|0|0", "3|6|12"},
          {"1|0|0"},
          std::move(unlisted)};
}

const char kMoved[] = "a trigger moves the key the user typed";
const char kFilled[] = "a trigger fills the key";
const char kComputed[] = "computed columns are the server's";

std::vector<TNewRowCase> MariaDBCases() {
  return {
      KeyMovedByTrigger(
          kMoved, "nr_t",
          {"DROP TABLE IF EXISTS nr_t", "CREATE TABLE nr_t (id INT PRIMARY KEY, v INT)",
           "INSERT INTO nr_t VALUES (1, 0), (7, 0)",
           "CREATE TRIGGER nr_t_bi BEFORE INSERT ON nr_t FOR EACH ROW "
           "SET NEW.id = NEW.id + 100"},
          "7"),
      KeyOfTheServer(
          kFilled, "nr_k",
          {"DROP TABLE IF EXISTS nr_k", "CREATE TABLE nr_k (id INT NOT NULL PRIMARY KEY, v INT)",
           "INSERT INTO nr_k VALUES (1, 0)",
           "CREATE TRIGGER nr_k_bi BEFORE INSERT ON nr_k FOR EACH ROW "
           "SET NEW.id = COALESCE(NULLIF(NEW.id, 0), 500)"},
          "500"),
      DefaultsFill("nr_d", {"DROP TABLE IF EXISTS nr_d",
                            "CREATE TABLE nr_d (id INT AUTO_INCREMENT PRIMARY KEY, v INT, "
                            "d INT DEFAULT 42, n INT NOT NULL DEFAULT 43, t VARCHAR(2) DEFAULT "
                            "'x', ts DATETIME DEFAULT CURRENT_TIMESTAMP)",
                            "INSERT INTO nr_d (v) VALUES (0)"}),
      KeylessComputed("nr_kc", {"DROP TABLE IF EXISTS nr_kc",
                                "CREATE TABLE nr_kc (v INT, g INT AS (v * 2) VIRTUAL)",
                                "INSERT INTO nr_kc (v) VALUES (1)"}),
      EveryColumnLeft("every column left to the server", "nr_e",
                      {"DROP TABLE IF EXISTS nr_e",
                       "CREATE TABLE nr_e (id INT AUTO_INCREMENT PRIMARY KEY, v INT DEFAULT 4)",
                       "INSERT INTO nr_e (v) VALUES (0)"}),
      Computed(kComputed, "nr_c",
               {"DROP TABLE IF EXISTS nr_c",
                "CREATE TABLE nr_c (id INT PRIMARY KEY, v INT, g INT AS (v * 2) PERSISTENT)",
                "INSERT INTO nr_c (id, v) VALUES (1, 0)"}),
  };
}

// The PostgreSQL tables are cf_*: the test database is shared with the
// driver suites.
std::vector<TNewRowCase> PostgreSQLCases() {
  // A row trigger of `table` running `body` before (or after) an INSERT.
  auto trigger = [](const std::string& table, const char* when, const std::string& body) {
    return std::vector<std::string>{"CREATE OR REPLACE FUNCTION " + table +
                                        "_f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN " + body +
                                        " RETURN NEW; END$$",
                                    "CREATE TRIGGER " + table + "_tr " + when + " INSERT ON " +
                                        table + " FOR EACH ROW EXECUTE FUNCTION " + table + "_f()"};
  };
  std::vector<std::string> moved = {"DROP TABLE IF EXISTS cf_nr_t",
                                    "CREATE TABLE cf_nr_t (id INT PRIMARY KEY, v INT)",
                                    "INSERT INTO cf_nr_t VALUES (1, 0), (7, 0)"};
  std::vector<std::string> filled = {"DROP TABLE IF EXISTS cf_nr_k",
                                     "CREATE TABLE cf_nr_k (id INT NOT NULL PRIMARY KEY, v INT)",
                                     "INSERT INTO cf_nr_k VALUES (1, 0)"};
  // Another table numbered by a trigger after the INSERT: its serial is
  // not the new row's.
  std::vector<std::string> other = {"DROP TABLE IF EXISTS cf_nr_w",
                                    "DROP TABLE IF EXISTS cf_nr_lg",
                                    "CREATE TABLE cf_nr_w (id SERIAL PRIMARY KEY, v INT)",
                                    "CREATE TABLE cf_nr_lg (id SERIAL PRIMARY KEY, w INT)",
                                    "INSERT INTO cf_nr_w (v) VALUES (0), (0)",
                                    "DELETE FROM cf_nr_w WHERE id = 2"};
  const auto add = [](std::vector<std::string> to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
    return to;
  };
  return {
      KeyMovedByTrigger(kMoved, "cf_nr_t",
                        add(moved, trigger("cf_nr_t", "BEFORE", "NEW.id := NEW.id + 100;")), "7"),
      KeyOfTheServer(kFilled, "cf_nr_k",
                     add(filled, trigger("cf_nr_k", "BEFORE", "NEW.id := COALESCE(NEW.id, 500);")),
                     "500"),
      KeyOfTheServer(
          "another table's key numbered by a trigger", "cf_nr_w",
          add(other, trigger("cf_nr_w", "AFTER", "INSERT INTO cf_nr_lg (w) VALUES (NEW.id);")),
          "3"),
      DefaultsFill("cf_nr_d", {"DROP TABLE IF EXISTS cf_nr_d",
                               "CREATE TABLE cf_nr_d (id SERIAL PRIMARY KEY, v INT, d INT DEFAULT "
                               "42, n INT NOT NULL DEFAULT 43, t VARCHAR(2) DEFAULT 'x', "
                               "ts TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
                               "INSERT INTO cf_nr_d (v) VALUES (0)"}),
      KeyOfTheServer("an identity key by default", "cf_nr_i",
                     {"DROP TABLE IF EXISTS cf_nr_i",
                      "CREATE TABLE cf_nr_i (id INT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                      "v INT)",
                      "INSERT INTO cf_nr_i (v) VALUES (0)"},
                     "2"),
      KeyOfTheServer("an identity key always", "cf_nr_a",
                     {"DROP TABLE IF EXISTS cf_nr_a",
                      "CREATE TABLE cf_nr_a (id INT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                      "v INT)",
                      "INSERT INTO cf_nr_a (v) VALUES (0)"},
                     "2"),
      KeylessComputed("cf_nr_kc",
                      {"DROP TABLE IF EXISTS cf_nr_kc",
                       "CREATE TABLE cf_nr_kc (v INT, g INT GENERATED ALWAYS AS (v * 2) STORED)",
                       "INSERT INTO cf_nr_kc (v) VALUES (1)"}),
      EveryColumnLeft("every column left to the server", "cf_nr_e",
                      {"DROP TABLE IF EXISTS cf_nr_e",
                       "CREATE TABLE cf_nr_e (id INT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                       "v INT DEFAULT 4)",
                       "INSERT INTO cf_nr_e (v) VALUES (0)"}),
      Computed(kComputed, "cf_nr_c",
               {"DROP TABLE IF EXISTS cf_nr_c",
                "CREATE TABLE cf_nr_c (id INT PRIMARY KEY, v INT, g INT GENERATED ALWAYS AS "
                "(v * 2) STORED)",
                "INSERT INTO cf_nr_c (id, v) VALUES (1, 0)"}),
  };
}

std::vector<TNewRowCase> SQLiteCases() {
  // An INTEGER PRIMARY KEY is the row number: a trigger that changes it
  // moves the row where it is found no more.
  auto moved = [](const std::string& table, const std::string& type) {
    return std::vector<std::string>{
        "DROP TABLE IF EXISTS " + table,
        "CREATE TABLE " + table + " (id " + type + " PRIMARY KEY, v INT)",
        "INSERT INTO " + table + " VALUES (1, 0), (17, 0)",
        "CREATE TRIGGER " + table + "_ai AFTER INSERT ON " + table + " BEGIN UPDATE " + table +
            " SET id = id + 100 WHERE id = NEW.id; END"};
  };
  TNewRowCase noRowNumbers =
      KeyOfTheServer("a table without row numbers", "nr_n",
                     {"DROP TABLE IF EXISTS nr_n",
                      "CREATE TABLE nr_n (id INT PRIMARY KEY, v INT DEFAULT 4) WITHOUT ROWID",
                      "INSERT INTO nr_n VALUES (1, 0)"},
                     "3");
  noRowNumbers.Values = {{"id", "3"}, {"v", "5"}};
  // Without row numbers the new row is read back by the key the user set.
  TNewRowCase noRowNumbersDefault = noRowNumbers;
  noRowNumbersDefault.Name = "a default in a table without row numbers";
  noRowNumbersDefault.Values = {{"id", "3"}};
  noRowNumbersDefault.Inserted = {"1|0", "3|4"};
  noRowNumbersDefault.NewRow = "3|4";
  return {
      KeyMovedByTrigger(kMoved, "nr_t", moved("nr_t", "INT"), "17"),
      KeyMovedByTrigger("a trigger renumbers the new row", "nr_r", moved("nr_r", "INTEGER"), "17",
                        false),
      noRowNumbers,
      noRowNumbersDefault,
      Computed("computed columns of a table without row numbers", "nr_wc",
               {"DROP TABLE IF EXISTS nr_wc",
                "CREATE TABLE nr_wc (id INT PRIMARY KEY, v INT, g INT GENERATED ALWAYS AS "
                "(v * 2) STORED) WITHOUT ROWID",
                "INSERT INTO nr_wc (id, v) VALUES (1, 0)"},
               {"AdoSQLite"}),
      DefaultsFill("nr_d", {"DROP TABLE IF EXISTS nr_d",
                            "CREATE TABLE nr_d (id INTEGER PRIMARY KEY, v INT, d INT DEFAULT 42, "
                            "n INT NOT NULL DEFAULT 43, t VARCHAR(2) DEFAULT 'x', "
                            "ts TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
                            "INSERT INTO nr_d (v) VALUES (0)"}),
      EveryColumnLeft("every column left to the engine", "nr_e",
                      {"DROP TABLE IF EXISTS nr_e",
                       "CREATE TABLE nr_e (id INTEGER PRIMARY KEY AUTOINCREMENT, v INT DEFAULT 4)",
                       "INSERT INTO nr_e (v) VALUES (0)"}),
      // The ODBC driver's catalog does not list a generated column.
      Computed("computed columns are the engine's", "nr_c",
               {"DROP TABLE IF EXISTS nr_c",
                "CREATE TABLE nr_c (id INTEGER PRIMARY KEY, v INT, g INT GENERATED ALWAYS AS "
                "(v * 2) STORED)",
                "INSERT INTO nr_c (id, v) VALUES (1, 0)"},
               {"AdoSQLite"}),
  };
}

std::vector<TNewRowCase> FirebirdCases() {
  // The engine has no DROP TABLE IF EXISTS.
  auto drop = [](const std::string& table) {
    return "EXECUTE BLOCK AS BEGIN IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE "
           "RDB$RELATION_NAME = '" +
           table + "')) THEN EXECUTE STATEMENT 'DROP TABLE " + table + "'; END";
  };
  return {
      KeyMovedByTrigger(kMoved, "nr_t",
                        {drop("NR_T"), "CREATE TABLE nr_t (id INT NOT NULL PRIMARY KEY, v INT)",
                         "INSERT INTO nr_t VALUES (1, 0)", "INSERT INTO nr_t VALUES (7, 0)",
                         "CREATE TRIGGER nr_t_bi FOR nr_t BEFORE INSERT AS BEGIN "
                         "NEW.id = NEW.id + 100; END"},
                        "7"),
      KeyOfTheServer("a generator's trigger fills the key", "nr_g",
                     {drop("NR_G"), "RECREATE SEQUENCE nr_gen",
                      "CREATE TABLE nr_g (id INT NOT NULL PRIMARY KEY, v INT)",
                      "CREATE TRIGGER nr_g_bi FOR nr_g BEFORE INSERT AS BEGIN "
                      "IF (NEW.id IS NULL) THEN NEW.id = NEXT VALUE FOR nr_gen; END",
                      "INSERT INTO nr_g (v) VALUES (0)"},
                     "2"),
      DefaultsFill("nr_d", {drop("NR_D"),
                            "CREATE TABLE nr_d (id INT GENERATED BY DEFAULT AS IDENTITY PRIMARY "
                            "KEY, v INT, d INT DEFAULT 42, n INT DEFAULT 43 NOT NULL, "
                            "t VARCHAR(2) DEFAULT 'x', ts TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
                            "INSERT INTO nr_d (v) VALUES (0)"}),
      KeylessComputed("nr_kc", {drop("NR_KC"), "CREATE TABLE nr_kc (v INT, g COMPUTED BY (v * 2))",
                                "INSERT INTO nr_kc (v) VALUES (1)"}),
      EveryColumnLeft("every column left to the server", "nr_e",
                      {drop("NR_E"),
                       "CREATE TABLE nr_e (id INT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                       "v INT DEFAULT 4)",
                       "INSERT INTO nr_e (v) VALUES (0)"}),
      Computed(kComputed, "nr_c",
               {drop("NR_C"),
                "CREATE TABLE nr_c (id INT NOT NULL PRIMARY KEY, v INT, g COMPUTED BY (v * 2))",
                "INSERT INTO nr_c (id, v) VALUES (1, 0)"}),
  };
}

std::vector<TNewRowCase> CasesOf(const std::string& family) {
  if (family == "MariaDB") return MariaDBCases();
  if (family == "PostgreSQL") return PostgreSQLCases();
  if (family == "SQLite") return SQLiteCases();
  if (family == "Firebird") return FirebirdCases();
  return {};
}

// The values of a row as "a|b|..." (a null as "<null>").
std::string Joined(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : "|") + value;
  return text;
}

// The first columns of `row` ("a|b|c|..."), as many as `like` has.
std::string Prefix(const std::string& row, const std::string& like) {
  const auto bars = std::count(like.begin(), like.end(), '|');
  size_t at = 0;
  for (long i = 0;; ++i) {
    const size_t bar = row.find('|', at);
    if (bar == std::string::npos) return row;
    if (i == bars) return row.substr(0, bar);
    at = bar + 1;
  }
}

// The steps of a case on one path, each answering the layer's message when
// it was refused, else "".
class TNewRowSteps {
 public:
  virtual ~TNewRowSteps() = default;
  virtual std::string Insert(const std::vector<std::pair<std::string, std::string>>& values) = 0;
  // The new row's values as the layer reads them now.
  virtual std::string Row() = 0;
  virtual std::string Edit(const std::string& column, const std::string& value) = 0;
  virtual std::string Delete() = 0;

 protected:
  template <class F>
  static std::string Refusal(F&& step) {
    try {
      step();
    } catch (const Exception& e) {
      return e.Message().empty() ? "(no message)" : e.Message();
    }
    return "";
  }
};

class TResultSetSteps : public TNewRowSteps {
 public:
  TResultSetSteps(const Ref<IDbConnection>& connection, const std::string& select) {
    Ref<IDbStatement> statement = connection->CreateStatement();
    statement->SetResultSetConcurrency(raUpdatable);
    rs_ = statement->ExecuteQuery(select);
  }
  std::string Insert(const std::vector<std::pair<std::string, std::string>>& values) override {
    return Refusal([&] {
      rs_->MoveToInsertRow();
      for (const auto& [column, value] : values) rs_->UpdateString(rs_->FindColumn(column), value);
      rs_->InsertRow();
    });
  }
  std::string Row() override {
    std::vector<std::string> values;
    for (int32_t i = 1; i <= rs_->GetMetadata()->GetColumnCount(); ++i)
      values.push_back(rs_->IsNull(i) ? std::string("<null>") : rs_->GetString(i));
    return Joined(values);
  }
  std::string Edit(const std::string& column, const std::string& value) override {
    return Refusal([&] {
      rs_->UpdateString(rs_->FindColumn(column), value);
      rs_->UpdateRow();
    });
  }
  std::string Delete() override {
    return Refusal([&] { rs_->DeleteRow(); });
  }

 private:
  Ref<IDbResultSet> rs_;
};

class TDatasetSteps : public TNewRowSteps {
 public:
  // `updateAll`: an edit writes every column.
  TDatasetSteps(const TEngineProfile& engine, const std::string& select, bool updateAll)
      : connection_(nullptr), query_(nullptr) {
    engine.SetUpComponent(connection_);
    query_.SetConnection(&connection_);
    if (updateAll) query_.SetUpdateMode(umUpdateAll);
    query_.SQL()->SetText(select);
    query_.Open();
  }
  std::string Insert(const std::vector<std::pair<std::string, std::string>>& values) override {
    return Refusal([&] {
      query_.Append();
      for (const auto& [column, value] : values) query_.FieldByName(column)->SetAsString(value);
      query_.Post();
    });
  }
  std::string Row() override {
    std::vector<std::string> values;
    for (int i = 0; i < query_.Fields()->Count(); ++i) {
      TField* field = query_.Fields()->Fields(i);
      values.push_back(field->IsNull() ? std::string("<null>") : field->AsString());
    }
    return Joined(values);
  }
  std::string Edit(const std::string& column, const std::string& value) override {
    return Refusal([&] {
      query_.Edit();
      query_.FieldByName(column)->SetAsString(value);
      query_.Post();
    });
  }
  std::string Delete() override {
    return Refusal([&] { query_.Delete(); });
  }

 private:
  TDbConnection connection_;
  TDbQuery query_;
};

class NewRowsTest : public JudgedTest {
 protected:
  std::vector<std::string> Rows(const TNewRowCase& c) {
    std::vector<std::string> columns;
    for (const std::string& column : c.Columns) columns.push_back(Cp1250ToUtf8(column));
    std::vector<std::string> rows = Judge->Rows(c.Table, columns);
    for (std::string& row : rows) row = Utf8ToCp1250(row);
    return rows;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  void RunCase(const TNewRowCase& c, bool dataset, bool updateAll);
};

INSTANTIATE_TEST_SUITE_P(Engines, NewRowsTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

// Each case on both paths: the insert, the edit and the delete of the new
// row each end with the table as the user's step made it and the server
// stored it; the layer reads the new row as stored.
TEST_P(NewRowsTest, ANewRowIsTheServersAndPostsToItself) {
  enum TPath { kResultSet, kDataset, kDatasetWritingAll };
  for (const TNewRowCase& c : CasesOf(FamilyOf(GetParam())))
    for (TPath path : {kResultSet, kDataset, kDatasetWritingAll}) {
      // Computed columns are never written, also by an edit that writes
      // every column.
      if (path == kDatasetWritingAll && c.Name.find("computed") == std::string::npos) continue;
      SCOPED_TRACE(c.Name + (path == kResultSet ? ", result set"
                             : path == kDataset ? ", dataset"
                                                : ", dataset writing every column"));
      RunCase(c, path != kResultSet, path == kDatasetWritingAll);
    }
}

// A key the user types into a column the server numbers: stored as typed,
// or refused with nothing stored; never another number.
TEST_P(NewRowsTest, AKeyTypedIntoANumberedColumnIsStoredAsTypedOrRefused) {
  for (bool dataset : {false, true}) {
    SCOPED_TRACE(dataset ? "dataset" : "result set");
    ASSERT_TRUE(Judge->Exec(DropTable("cf_ak"))) << Judge->Error;
    ASSERT_TRUE(Judge->Exec(Dialect("CREATE TABLE cf_ak (id {key}, v INT)"))) << Judge->Error;
    std::unique_ptr<TNewRowSteps> steps;
    const std::string select = "SELECT id, v FROM cf_ak";
    if (dataset)
      steps = std::make_unique<TDatasetSteps>(GetParam(), select, false);
    else
      steps = std::make_unique<TResultSetSteps>(GetParam().Connect(), select);
    const std::string error = steps->Insert({{StoredName("id"), "1005"}, {StoredName("v"), "5"}});
    const std::vector<std::string> rows = Judge->Rows("cf_ak", {"id", "v"});
    if (error.empty()) {
      EXPECT_EQ(rows, std::vector<std::string>{"1005|5"});
    } else {
      EXPECT_TRUE(rows.empty()) << error;
    }
  }
  Judge->Exec(DropTable("cf_ak"));
}

// A row of nothing but a key the server numbers: inserted with no value
// given, it is the server's, and the layer reads its number.
TEST_P(NewRowsTest, ARowOfOnlyANumberedKeyIsTheServers) {
  for (bool dataset : {false, true}) {
    SCOPED_TRACE(dataset ? "dataset" : "result set");
    ASSERT_TRUE(Judge->Exec(DropTable("cf_ok"))) << Judge->Error;
    ASSERT_TRUE(Judge->Exec(Dialect("CREATE TABLE cf_ok (id {key})"))) << Judge->Error;
    std::unique_ptr<TNewRowSteps> steps;
    const std::string select = "SELECT id FROM cf_ok";
    if (dataset)
      steps = std::make_unique<TDatasetSteps>(GetParam(), select, false);
    else
      steps = std::make_unique<TResultSetSteps>(GetParam().Connect(), select);
    EXPECT_EQ(steps->Insert({}), "");
    const std::vector<std::string> rows = Judge->Rows("cf_ok", {"id"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(steps->Row(), rows[0]);
  }
  Judge->Exec(DropTable("cf_ok"));
}

// A decimal written whole: every digit of the value typed arrives.
TEST_P(NewRowsTest, ADecimalArrivesWithEveryDigit) {
  for (bool dataset : {false, true}) {
    SCOPED_TRACE(dataset ? "dataset" : "result set");
    ASSERT_TRUE(Judge->Exec(DropTable("cf_dc"))) << Judge->Error;
    ASSERT_TRUE(
        Judge->Exec("CREATE TABLE cf_dc (id INTEGER NOT NULL PRIMARY KEY, d DECIMAL(10,2))"))
        << Judge->Error;
    std::unique_ptr<TNewRowSteps> steps;
    const std::string select = "SELECT id, d FROM cf_dc";
    if (dataset)
      steps = std::make_unique<TDatasetSteps>(GetParam(), select, false);
    else
      steps = std::make_unique<TResultSetSteps>(GetParam().Connect(), select);
    EXPECT_EQ(steps->Insert({{StoredName("id"), "2"}, {StoredName("d"), "99999999.99"}}), "");
    EXPECT_EQ(Judge->Rows("cf_dc", {"id", "d"}), std::vector<std::string>{"2|99999999.99"});
  }
  Judge->Exec(DropTable("cf_dc"));
}

void NewRowsTest::RunCase(const TNewRowCase& c, bool dataset, bool updateAll) {
  for (const std::string& sql : c.Setup)
    if (!Judge->Exec(Cp1250ToUtf8(sql))) {
      ADD_FAILURE() << sql << ": " << Judge->Error;
      return;
    }
  std::unique_ptr<TNewRowSteps> steps;
  if (dataset)
    steps = std::make_unique<TDatasetSteps>(GetParam(), c.Select, updateAll);
  else
    steps = std::make_unique<TResultSetSteps>(GetParam().Connect(), c.Select);
  const std::string inserted = steps->Insert(c.Values);
  if (!inserted.empty()) {
    ADD_FAILURE() << "the insert was refused: " << inserted;
    return;
  }
  EXPECT_EQ(Rows(c), Sorted(c.Inserted)) << "after the insert";
  std::string newRow = c.NewRow;  // (empty: not checked)
  if (std::count(c.Unlisted.begin(), c.Unlisted.end(), GetParam().Name) > 0)
    newRow.resize(newRow.rfind('|'));
  if (!newRow.empty()) {
    EXPECT_EQ(Prefix(steps->Row(), newRow), newRow) << "the new row as the layer reads it";
  }
  const bool known = !c.Edited.empty();
  // The column of the edit, as the engine's catalog names it.
  const std::string v = GetParam().CatalogNamesInUpperCase ? "V" : "v";
  std::vector<std::string> before = Rows(c);
  const std::string edited = steps->Edit(v, "6");
  EXPECT_EQ(edited.empty(), known) << "the edit of the new row: " << edited;
  EXPECT_EQ(Rows(c), edited.empty() ? Sorted(c.Edited) : before) << "after the edit";
  before = Rows(c);
  const std::string deleted = steps->Delete();
  EXPECT_EQ(deleted.empty(), known) << "the delete of the new row: " << deleted;
  EXPECT_EQ(Rows(c), deleted.empty() ? Sorted(c.Deleted) : before) << "after the delete";
}

}  // namespace new_rows
