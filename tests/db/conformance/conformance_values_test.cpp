// Values of every kind the engines hold, set by the user through the cached
// result set and through the dataset, in an edit and in a new row: each is
// stored exactly as set and shown so afterwards, or the post is refused
// with nothing changed. Empty bytes are a value of their own (not null, not
// left out); a decimal reaches the server as its digits, never through a
// double; an unsigned 64-bit integer keeps its top values; a date before
// Christ is never taken for the date of the same digits after him; an
// infinite double is read and kept; a column the server takes from a text
// literal (a uuid, json) is written from its text, and one without an
// equality never locates a row. The engine's own client makes the tables
// and reads them after each post.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/data_link.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "tests/db/conformance/client_judge.h"

namespace values {

using client_judge::FamilyOf;
using client_judge::JudgedTest;

// One value the user sets: a text (cp1250), or bytes.
struct TSet {
  std::string Column;
  std::string Value;
  bool Bytes = false;
};

// One case: the client runs Setup; the layer reads Select and sets Sets in
// its Row-th row (from 1), or in a new row (Row 0), and posts. The client
// then reads Judged (sorted rows "a|b|..."): Stored, or, when the layer
// refused, the rows as they were. Shown: the layer's row after the post,
// through the result set's getters and (DatasetShown, else Shown) the
// dataset's fields ("<null>" for a null; not checked when absent).
struct TValueCase {
  std::string Name;
  std::vector<std::string> Setup;
  std::string Select;
  int Row = 1;
  std::vector<TSet> Sets;
  std::string Judged;
  std::vector<std::string> Stored;
  std::optional<std::string> Shown = std::nullopt;
  std::optional<std::string> DatasetShown = std::nullopt;
  // The engine paths that may refuse the post (with nothing changed).
  std::vector<std::string> MayRefuse = {};
};

// The case lists of an engine family; `drop` spells the statement that
// drops a table when it exists, `cast` a column read by the client.
struct TFamilySql {
  std::function<std::string(const std::string&)> Drop;
  std::function<std::string(const std::string&)> Cast = [](const std::string& c) { return c; };
};

// --- Empty bytes --------------------------------------------------------------------

// Table cf_vb (id, b of `type`) holding 1|'x' and 2|NULL: each row's b set
// to empty bytes, and a new row 3 with empty bytes, are stored with length
// 0 (`length` the engine's function of a byte count) and shown empty.
std::vector<TValueCase> EmptyBytes(const TFamilySql& sql, const std::string& type,
                                   const std::string& length) {
  const std::vector<std::string> setup = {
      sql.Drop("cf_vb"), "CREATE TABLE cf_vb (id INT NOT NULL PRIMARY KEY, b " + type + ")",
      "INSERT INTO cf_vb VALUES (1, 'x')", "INSERT INTO cf_vb VALUES (2, NULL)"};
  const std::string judged =
      "SELECT " + sql.Cast("id") + ", " + sql.Cast(length + "(b)") + " FROM cf_vb";
  const std::string select = "SELECT id, b FROM cf_vb ORDER BY id";
  return {
      {"empty bytes over a value, " + type,
       setup,
       select,
       1,
       {{"b", "", true}},
       judged,
       {"1|0", "2|<null>"},
       "1|"},
      {"empty bytes over a null, " + type,
       setup,
       select,
       2,
       {{"b", "", true}},
       judged,
       {"1|1", "2|0"},
       "2|"},
      {"a new row of empty bytes, " + type,
       setup,
       select,
       0,
       {{"id", "3"}, {"b", "", true}},
       judged,
       {"1|1", "2|<null>", "3|0"},
       "3|"},
  };
}

// --- Decimals -----------------------------------------------------------------------

// A float field's text of the double nearest to the digits.
std::string Nearest(const std::string& digits) {
  return FloatToStr(std::strtod(digits.c_str(), nullptr));
}

// Table cf_vd (id, d of `type`) holding 1|0 (the client reads its 0 as
// `zero`): d set to `digits` in row 1, and in a new row 2, is stored as
// those digits (the client's text `stored`). The result set shows them, the
// dataset's float field the double nearest to them. `mayRefuse`: the paths
// whose dataset has room for fewer digits (refused, nothing written).
std::vector<TValueCase> Decimals(const TFamilySql& sql, const std::string& type,
                                 const std::string& digits, const std::string& stored,
                                 const std::string& zero,
                                 const std::vector<std::string>& mayRefuse = {}) {
  const std::vector<std::string> setup = {
      sql.Drop("cf_vd"), "CREATE TABLE cf_vd (id INT NOT NULL PRIMARY KEY, d " + type + ")",
      "INSERT INTO cf_vd VALUES (1, 0)"};
  const std::string judged = "SELECT " + sql.Cast("id") + ", " + sql.Cast("d") + " FROM cf_vd";
  const std::string select = "SELECT id, d FROM cf_vd ORDER BY id";
  const std::string name = "a decimal of every digit, " + type;
  return {
      {name + ", edit",
       setup,
       select,
       1,
       {{"d", digits}},
       judged,
       {"1|" + stored},
       "1|" + digits,
       "1|" + Nearest(digits),
       mayRefuse},
      {name + ", new row",
       setup,
       select,
       0,
       {{"id", "2"}, {"d", digits}},
       judged,
       {"1|" + zero, "2|" + stored},
       "2|" + digits,
       "2|" + Nearest(digits),
       mayRefuse},
  };
}

template <class T>
void Add(std::vector<T>& to, std::vector<T> more) {
  for (T& c : more) to.push_back(std::move(c));
}

// An edit of column v of table cf_vf(id, f, v), one case a row, beside
// what `stored` says the rows hold ("id|f|v", v 0): the edited row ends with
// v 7, the others as they were.
std::vector<TValueCase> EditsBeside(const std::vector<std::string>& setup,
                                    const std::vector<std::string>& stored,
                                    const std::string& suffix) {
  std::vector<TValueCase> cases;
  for (size_t row = 1; row <= stored.size(); ++row) {
    std::vector<std::string> edited = stored;
    edited[row - 1].back() = '7';
    cases.push_back({"another column beside " + stored[row - 1] + suffix,
                     setup,
                     "SELECT id, f, v FROM cf_vf ORDER BY id",
                     static_cast<int>(row),
                     {{"v", "7"}},
                     "SELECT id, f, v FROM cf_vf",
                     edited});
  }
  return cases;
}

std::vector<TValueCase> MariaDBCases() {
  const TFamilySql sql{[](const std::string& t) { return "DROP TABLE IF EXISTS " + t; }};
  std::vector<TValueCase> cases;
  // A time column holds a duration: past a day, negative, up to the type's
  // end. Shown whole beside an edit of another column, and its text set
  // is stored exactly; a time of day stays one.
  const std::vector<std::string> timeSetup = {
      sql.Drop("cf_vtm"), "CREATE TABLE cf_vtm (id INT NOT NULL PRIMARY KEY, t TIME, v INT)",
      "INSERT INTO cf_vtm VALUES (1, '100:30:00', 0), (2, '-05:00:00', 0), (3, '12:34:56', 0)"};
  const std::string timeSelect = "SELECT id, t, v FROM cf_vtm ORDER BY id";
  const std::string timeJudged = "SELECT id, t, v FROM cf_vtm";
  const std::vector<std::string> timeRows = {"1|100:30:00|0", "2|-05:00:00|0", "3|12:34:56|0"};
  for (int row = 1; row <= 3; ++row) {
    std::vector<std::string> edited = timeRows;
    edited[static_cast<size_t>(row - 1)].back() = '7';
    cases.push_back({"another column beside the time " + timeRows[static_cast<size_t>(row - 1)],
                     timeSetup, timeSelect, row, {{"v", "7"}}, timeJudged, edited,
                     edited[static_cast<size_t>(row - 1)]});
  }
  for (const auto& [row, text] : std::vector<std::pair<int, std::string>>{
           {3, "838:59:59"}, {3, "-838:59:59"}, {1, "-00:00:01"}, {2, "24:00:00"}, {1, "12:00:00"}}) {
    std::vector<std::string> stored = timeRows;
    stored[static_cast<size_t>(row - 1)] = std::to_string(row) + "|" + text + "|0";
    cases.push_back({"the time " + text + " set", timeSetup, timeSelect, row, {{"t", text}},
                     timeJudged, stored, stored[static_cast<size_t>(row - 1)]});
  }
  std::vector<std::string> timeAdded = timeRows;
  timeAdded.push_back("4|-100:30:00|<null>");
  cases.push_back({"a new row of a negative time past a day", timeSetup, timeSelect, 0,
                   {{"id", "4"}, {"t", "-100:30:00"}}, timeJudged, timeAdded,
                   "4|-100:30:00|<null>"});
  Add(cases, EmptyBytes(sql, "BLOB", "LENGTH"));
  Add(cases, EmptyBytes(sql, "VARBINARY(10)", "LENGTH"));
  Add(cases, Decimals(sql, "DECIMAL(65,30)",
                      "12345678901234567890123456789012345.000000000000000000000000000001",
                      "12345678901234567890123456789012345.000000000000000000000000000001",
                      "0.000000000000000000000000000000"));
  // The top values of an unsigned 64-bit integer, in a table keyed by id.
  const std::vector<std::string> unsignedSetup = {
      sql.Drop("cf_vu"),
      "CREATE TABLE cf_vu (id INT NOT NULL PRIMARY KEY, u BIGINT UNSIGNED, v INT)",
      "INSERT INTO cf_vu VALUES (1, 18446744073709551615, 0), (2, 0, 0)"};
  const std::string unsignedSelect = "SELECT id, u, v FROM cf_vu ORDER BY id";
  const std::string unsignedJudged = "SELECT id, u, v FROM cf_vu";
  const std::string top = "18446744073709551615";
  const std::string belowTop = "18446744073709551614";
  cases.push_back({"the largest unsigned integer but one over the largest",
                   unsignedSetup,
                   unsignedSelect,
                   1,
                   {{"u", belowTop}},
                   unsignedJudged,
                   {"1|" + belowTop + "|0", "2|0|0"},
                   "1|" + belowTop + "|0",
                   "1|" + Nearest(belowTop) + "|0"});
  cases.push_back({"the largest unsigned integer over 0",
                   unsignedSetup,
                   unsignedSelect,
                   2,
                   {{"u", top}},
                   unsignedJudged,
                   {"1|" + top + "|0", "2|" + top + "|0"},
                   "2|" + top + "|0",
                   "2|" + Nearest(top) + "|0"});
  cases.push_back({"another column beside the largest unsigned integer",
                   unsignedSetup,
                   unsignedSelect,
                   1,
                   {{"v", "7"}},
                   unsignedJudged,
                   {"1|" + top + "|7", "2|0|0"},
                   "1|" + top + "|7",
                   "1|" + Nearest(top) + "|7"});
  cases.push_back({"a new row of the largest unsigned integer",
                   unsignedSetup,
                   unsignedSelect,
                   0,
                   {{"id", "3"}, {"u", top}},
                   unsignedJudged,
                   {"1|" + top + "|0", "2|0|0", "3|" + top + "|<null>"},
                   "3|" + top + "|<null>",
                   "3|" + Nearest(top) + "|<null>"});
  return cases;
}

std::vector<TValueCase> PostgreSQLCases() {
  const TFamilySql sql{[](const std::string& t) { return "DROP TABLE IF EXISTS " + t; }};
  std::vector<TValueCase> cases;
  Add(cases, EmptyBytes(sql, "BYTEA", "OCTET_LENGTH"));
  Add(cases, Decimals(sql, "NUMERIC", "98765432109876543210987654321.123456789",
                      "98765432109876543210987654321.123456789", "0"));
  // A numeric whose declared digits have no room for the number: refused.
  Add(cases, Decimals(sql, "NUMERIC(12,2)", "98765432109876543210.5", "", "0.00",
                      {"PostgreSQL", "AdoPostgreSQL"}));
  // A date before Christ and the date of the same digits after him, each
  // the key of its row: an edit of either reaches its own row.
  const std::vector<std::string> bcSetup = {
      sql.Drop("cf_vbc"), "CREATE TABLE cf_vbc (d DATE PRIMARY KEY, v INT)",
      "INSERT INTO cf_vbc VALUES ('0044-03-15 BC', 0), ('0044-03-15', 0)"};
  const std::string bcSelect = "SELECT d, v FROM cf_vbc ORDER BY d";
  const std::string bcJudged = "SELECT d, v FROM cf_vbc";
  cases.push_back({"a date before Christ",
                   bcSetup,
                   bcSelect,
                   1,
                   {{"v", "7"}},
                   bcJudged,
                   {"0044-03-15 BC|7", "0044-03-15|0"},
                   "0044-03-15 BC|7",
                   std::nullopt,
                   {"AdoPostgreSQL"}});
  cases.push_back({"the date of the same digits after Christ",
                   bcSetup,
                   bcSelect,
                   2,
                   {{"v", "7"}},
                   bcJudged,
                   {"0044-03-15 BC|0", "0044-03-15|7"},
                   "0044-03-15|7",
                   std::nullopt,
                   {"AdoPostgreSQL"}});
  // Columns the server takes from a text literal.
  for (const auto& [type, value] : std::vector<std::pair<std::string, std::string>>{
           {"UUID", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
           {"INET", "192.168.0.1"},
           {"MACADDR", "08:00:2b:01:02:03"}}) {
    const std::vector<std::string> setup = {
        sql.Drop("cf_vt"), "CREATE TABLE cf_vt (id INT PRIMARY KEY, u " + type + ")",
        "INSERT INTO cf_vt VALUES (1, NULL)"};
    const std::string select = "SELECT id, u FROM cf_vt ORDER BY id";
    cases.push_back({"a column of type " + type,
                     setup,
                     select,
                     1,
                     {{"u", value}},
                     "SELECT id, u FROM cf_vt",
                     {"1|" + value},
                     "1|" + value});
    cases.push_back({"a new row with a column of type " + type,
                     setup,
                     select,
                     0,
                     {{"id", "2"}, {"u", value}},
                     "SELECT id, u FROM cf_vt",
                     {"1|<null>", "2|" + value}});
  }
  // A json column (which has no equality) of a table without a key: written
  // from its text, never locating the row.
  const std::vector<std::string> jsonSetup = {sql.Drop("cf_vj"),
                                              "CREATE TABLE cf_vj (v INT, j JSON)",
                                              "INSERT INTO cf_vj VALUES (1, '{\"a\": 1}')"};
  cases.push_back({"a json column of a table without a key",
                   jsonSetup,
                   "SELECT v, j FROM cf_vj",
                   1,
                   {{"j", "{\"b\": [2, 3]}"}},
                   "SELECT v, j FROM cf_vj",
                   {"1|{\"b\": [2, 3]}"},
                   "1|{\"b\": [2, 3]}"});
  cases.push_back({"another column beside json without a key",
                   jsonSetup,
                   "SELECT v, j FROM cf_vj",
                   1,
                   {{"v", "2"}},
                   "SELECT v, j FROM cf_vj",
                   {"2|{\"a\": 1}"},
                   "2|{\"a\": 1}"});
  // Money of more digits than a double holds: written exactly (never
  // through a double) or refused with nothing changed, and read exactly.
  const std::vector<std::string> moneySetup = {
      sql.Drop("cf_vm"), "CREATE TABLE cf_vm (id INT PRIMARY KEY, m MONEY, v INT)",
      "INSERT INTO cf_vm VALUES (1, 0, 0), (2, '92233720368547758.07', 0)"};
  const std::string moneySelect = "SELECT id, m, v FROM cf_vm ORDER BY id";
  const std::string moneyJudged = "SELECT id, m::numeric, v FROM cf_vm";
  const std::string wideMoney = "92233720368547758.07";
  const std::string lowMoney = "-92233720368547758.08";
  cases.push_back({"money past a double's digits set", moneySetup, moneySelect, 1,
                   {{"m", lowMoney}}, moneyJudged,
                   {"1|" + lowMoney + "|0", "2|" + wideMoney + "|0"}, "1|" + lowMoney + "|0",
                   "1|" + Nearest(lowMoney) + "|0"});
  cases.push_back({"another column beside money past a double's digits", moneySetup,
                   moneySelect, 2, {{"v", "7"}}, moneyJudged,
                   {"1|0.00|0", "2|" + wideMoney + "|7"}, "2|" + wideMoney + "|7",
                   "2|" + Nearest(wideMoney) + "|7"});
  cases.push_back({"a new row of money past a double's digits", moneySetup, moneySelect, 0,
                   {{"id", "3"}, {"m", "12345678901234567.89"}}, moneyJudged,
                   {"1|0.00|0", "2|" + wideMoney + "|0", "3|12345678901234567.89|<null>"},
                   "3|12345678901234567.89|<null>", "3|" + Nearest("12345678901234567.89") + "|<null>"});
  // Doubles that are no finite number: an edit of another column of their
  // rows leaves them as stored.
  const std::vector<std::string> infSetup = {
      sql.Drop("cf_vf"), "CREATE TABLE cf_vf (id INT PRIMARY KEY, f DOUBLE PRECISION, v INT)",
      "INSERT INTO cf_vf VALUES (1, 'Infinity', 0), (2, '-Infinity', 0), (3, 'NaN', 0)"};
  Add(cases, EditsBeside(infSetup, {"1|Infinity|0", "2|-Infinity|0", "3|NaN|0"}, ""));
  return cases;
}

std::vector<TValueCase> SQLiteCases() {
  const TFamilySql sql{[](const std::string& t) { return "DROP TABLE IF EXISTS " + t; }};
  std::vector<TValueCase> cases;
  Add(cases, EmptyBytes(sql, "BLOB", "LENGTH"));
  // Infinite doubles: the dataset moves to their rows, and an edit of
  // another column of those rows leaves them as stored.
  for (const char* type : {"DOUBLE", "REAL", "NUMERIC", "DECIMAL(10,2)"}) {
    const std::vector<std::string> setup = {
        sql.Drop("cf_vf"),
        std::string("CREATE TABLE cf_vf (id INTEGER PRIMARY KEY, f ") + type + ", v INT)",
        "INSERT INTO cf_vf VALUES (1, 9e999, 0), (2, -9e999, 0), (3, 1.5, 0)"};
    Add(cases, EditsBeside(setup, {"1|Inf|0", "2|-Inf|0", "3|1.5|0"}, std::string(", ") + type));
  }
  return cases;
}

std::vector<TValueCase> FirebirdCases() {
  const TFamilySql sql{
      [](const std::string& t) {
        return "EXECUTE BLOCK AS BEGIN IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE "
               "RDB$RELATION_NAME = UPPER('" +
               t + "'))) THEN EXECUTE STATEMENT 'DROP TABLE " + t + "'; END";
      },
      [](const std::string& c) { return "CAST(" + c + " AS VARCHAR(200))"; }};
  std::vector<TValueCase> cases;
  Add(cases, EmptyBytes(sql, "BLOB SUB_TYPE BINARY", "OCTET_LENGTH"));
  Add(cases, EmptyBytes(sql, "VARCHAR(10) CHARACTER SET OCTETS", "OCTET_LENGTH"));
  Add(cases, Decimals(sql, "DECIMAL(18,9)", "-999999999.000000001", "-999999999.000000001",
                      "0.000000000"));
  return cases;
}

std::vector<TValueCase> CasesOf(const std::string& family) {
  if (family == "MariaDB") return MariaDBCases();
  if (family == "PostgreSQL") return PostgreSQLCases();
  if (family == "SQLite") return SQLiteCases();
  if (family == "Firebird") return FirebirdCases();
  return {};
}

class ValuesTest : public JudgedTest {
 protected:
  // The rows of the case's query as the client reads them (cp1250).
  std::vector<std::string> Rows(const TValueCase& c) {
    std::vector<std::string> rows = Judge->Rows(Cp1250ToUtf8(c.Judged));
    for (std::string& row : rows) row = Utf8ToCp1250(row);
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // The case's post on one path; the layer's message when it was refused,
  // else "". `shown` receives the row as the layer shows it afterwards.
  std::string Post(const TValueCase& c, bool dataset, std::string& shown);
  void RunCase(const TValueCase& c, bool dataset);
};

INSTANTIATE_TEST_SUITE_P(Engines, ValuesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

std::string ValuesTest::Post(const TValueCase& c, bool dataset, std::string& shown) {
  try {
    if (!dataset) {
      Ref<IDbStatement> statement = GetParam().Connect()->CreateStatement();
      statement->SetResultSetConcurrency(raUpdatable);
      Ref<IDbResultSet> rs = statement->ExecuteQuery(c.Select);
      if (c.Row == 0) {
        rs->MoveToInsertRow();
      } else {
        for (int i = 0; i < c.Row; ++i)
          if (!rs->Next()) return "(the query has no row " + std::to_string(c.Row) + ")";
      }
      for (const TSet& set : c.Sets) {
        const int32_t column = rs->FindColumn(StoredName(set.Column));
        if (set.Bytes)
          rs->UpdateBytes(column, TByteDynArray(set.Value.begin(), set.Value.end()));
        else
          rs->UpdateString(column, set.Value);
      }
      if (c.Row == 0)
        rs->InsertRow();
      else
        rs->UpdateRow();
      for (int32_t i = 1; i <= rs->GetMetadata()->GetColumnCount(); ++i)
        shown += (i > 1 ? "|" : "") + (rs->IsNull(i) ? std::string("<null>") : rs->GetString(i));
      return "";
    }
    TDbConnection connection(nullptr);
    GetParam().SetUpComponent(connection);
    TDbQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText(c.Select);
    query.Open();
    if (c.Row == 0) {
      query.Append();
    } else {
      for (int i = 1; i < c.Row; ++i) query.Next();
      query.Edit();
    }
    for (const TSet& set : c.Sets)
      query.FieldByName(StoredName(set.Column))->SetAsString(set.Value);
    query.Post();
    for (int i = 0; i < query.Fields()->Count(); ++i) {
      TField* field = query.Fields()->Fields(i);
      std::string value = field->IsNull() ? std::string("<null>") : field->AsString();
      // A field of bytes reads its whole size: zeros after the value.
      if (field->DataType() == ftBytes) value.erase(value.find_last_not_of('\0') + 1);
      shown += (i > 0 ? "|" : "") + value;
    }
  } catch (const Exception& e) {
    return e.Message().empty() ? "(no message)" : e.Message();
  }
  return "";
}

void ValuesTest::RunCase(const TValueCase& c, bool dataset) {
  for (const std::string& sql : c.Setup)
    if (!Judge->Exec(Cp1250ToUtf8(sql))) {
      ADD_FAILURE() << sql << ": " << Judge->Error;
      return;
    }
  const std::vector<std::string> before = Rows(c);
  std::string shown;
  const std::string error = Post(c, dataset, shown);
  const std::vector<std::string> after = Rows(c);
  if (!error.empty()) {
    const bool mayRefuse =
        std::find(c.MayRefuse.begin(), c.MayRefuse.end(), GetParam().Name) != c.MayRefuse.end();
    EXPECT_TRUE(mayRefuse) << "refused: " << error;
    EXPECT_EQ(after, before) << "refused (" << error << "), yet rows changed";
    return;
  }
  std::vector<std::string> stored = c.Stored;
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(after, stored) << "after the post";
  const std::optional<std::string>& expected = dataset && c.DatasetShown ? c.DatasetShown : c.Shown;
  if (expected) {
    EXPECT_EQ(shown, *expected) << "the row as the layer shows it after the post";
  }
}

// Every case of the engine's family on both paths.
TEST_P(ValuesTest, AValueIsStoredAndShownAsSetOrRefused) {
  for (const TValueCase& c : CasesOf(FamilyOf(GetParam()))) {
    for (bool dataset : {false, true}) {
      SCOPED_TRACE(c.Name + (dataset ? ", dataset" : ", result set"));
      RunCase(c, dataset);
    }
  }
}

}  // namespace values

namespace values {

// A date column that holds a date before Christ and an endless date is
// read as the server's texts: the dataset's field reads every other date
// as exactly that date, refuses a date for the two it cannot hold (showing
// their texts, which write back unchanged), and a date set into it reaches
// the server as that date, whatever the local form of dates.
TEST_P(ValuesTest, DatesBesideOnesWithoutADayCountReadAndWriteExactly) {
  if (GetParam().Name != "PostgreSQL") GTEST_SKIP() << "no date before Christ here";
  ASSERT_TRUE(Judge->Exec("DROP TABLE IF EXISTS cf_vdt")) << Judge->Error;
  ASSERT_TRUE(Judge->Exec("CREATE TABLE cf_vdt (id INT PRIMARY KEY, d DATE)")) << Judge->Error;
  ASSERT_TRUE(Judge->Exec("INSERT INTO cf_vdt VALUES (1, '0001-01-01'), (2, '0044-03-15 BC'), "
                          "(3, 'infinity'), (4, '1900-02-28'), (5, '2024-02-29')"))
      << Judge->Error;
  TDbConnection connection(nullptr);
  GetParam().SetUpComponent(connection);
  TDbQuery query(nullptr);
  query.SetConnection(&connection);
  query.SQL()->SetText("SELECT id, d FROM cf_vdt ORDER BY id");
  query.Open();
  TField* d = query.FieldByName("d");
  const TDateTime dates[] = {EncodeDate(1, 1, 1), 0, 0, EncodeDate(1900, 2, 28),
                             EncodeDate(2024, 2, 29)};
  std::vector<std::string> texts;
  for (const TDateTime date : dates) {
    SCOPED_TRACE(query.FieldByName("id")->AsString());
    if (date != 0) {
      EXPECT_EQ(d->AsDateTime(), date);
    } else {
      EXPECT_THROW(d->AsDateTime(), Exception) << d->AsString();
    }
    texts.push_back(d->AsString());
    query.Next();
  }
  EXPECT_EQ(texts[1], "0044-03-15 BC");
  EXPECT_EQ(texts[2], "infinity");
  // Dates set, a text no date-time holds written back, and a new row.
  query.First();
  const std::vector<std::pair<int, TDateTime>> sets = {{1, EncodeDate(1900, 2, 28)},
                                                       {4, EncodeDate(1, 1, 1)}};
  for (const auto& [row, date] : sets) {
    query.First();
    for (int i = 1; i < row; ++i) query.Next();
    query.Edit();
    d->SetAsDateTime(date);
    query.Post();
  }
  query.Last();
  query.Edit();
  d->SetAsString(texts[1]);
  query.Post();
  query.Append();
  query.FieldByName("id")->SetAsInteger(6);
  d->SetAsDateTime(EncodeDate(1899, 12, 30));
  query.Post();
  std::vector<std::string> rows = Judge->Rows("SELECT id, d FROM cf_vdt");
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"1|1900-02-28", "2|0044-03-15 BC", "3|infinity",
                                            "4|0001-01-01", "5|0044-03-15 BC", "6|1899-12-30"}));
  // Once another program took away the dates no date-time holds, the
  // server's dates reach the same field on a refresh, read and written as
  // before.
  ASSERT_TRUE(Judge->Exec("DELETE FROM cf_vdt WHERE id IN (2, 3, 5)")) << Judge->Error;
  query.Refresh();
  query.First();
  EXPECT_EQ(d->AsDateTime(), EncodeDate(1900, 2, 28));
  query.Edit();
  d->SetAsDateTime(EncodeDate(1, 1, 1));
  query.Post();
  rows = Judge->Rows("SELECT id, d FROM cf_vdt");
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"1|0001-01-01", "4|0001-01-01", "6|1899-12-30"}));
}

// A control's link: counts the layouts it is told of and reads the texts
// of a column over the records of its window.
class TWindowLink : public TDataLink {
 public:
  int Layouts = 0;
  std::vector<std::string> Texts(const std::string& column) {
    std::vector<std::string> texts;
    const int active = ActiveRecord();
    for (int i = 0; i < RecordCount(); ++i) {
      SetActiveRecord(i);
      texts.push_back(DataSet()->FieldByName(column)->AsString());
    }
    SetActiveRecord(active);
    return texts;
  }

 protected:
  void LayoutChanged() override { ++Layouts; }
};

// Another program stores a date before Christ in a date column the dataset
// opened as dates: a refresh makes the dataset's own fields anew, the
// column's a string field of the server's texts (as an opening would), the
// controls are told of the new layout, the row the user stood on stays
// current, and edits are written exactly.
TEST_P(ValuesTest, ADateBeforeChristStoredByAnotherProgramReachesARefresh) {
  if (GetParam().Name != "PostgreSQL") GTEST_SKIP() << "no date before Christ here";
  ASSERT_TRUE(Judge->Exec("DROP TABLE IF EXISTS cf_vbc")) << Judge->Error;
  ASSERT_TRUE(Judge->Exec("CREATE TABLE cf_vbc (id INT PRIMARY KEY, d DATE, t VARCHAR(8))"))
      << Judge->Error;
  ASSERT_TRUE(Judge->Exec("INSERT INTO cf_vbc VALUES (1, '2024-02-29', 'a'), "
                          "(2, '1900-01-01', 'b')"))
      << Judge->Error;
  TDbConnection connection(nullptr);
  GetParam().SetUpComponent(connection);
  TDbQuery query(nullptr);
  query.SetConnection(&connection);
  query.SQL()->SetText("SELECT id, d, t FROM cf_vbc ORDER BY id");
  TDataSource source(nullptr);
  source.SetDataSet(&query);
  TWindowLink link;
  link.SetBufferCount(4);
  link.SetDataSource(&source);
  query.Open();
  ASSERT_EQ(query.FieldByName("d")->DataType(), ftDate);
  query.Next();
  ASSERT_TRUE(Judge->Exec("INSERT INTO cf_vbc VALUES (3, '0044-03-15 BC', 'c')")) << Judge->Error;
  ASSERT_NO_THROW(query.Refresh());
  EXPECT_EQ(query.FieldByName("d")->DataType(), ftString);
  EXPECT_EQ(query.FieldByName("id")->AsInteger(), 2);
  EXPECT_EQ(link.Layouts, 1);
  EXPECT_EQ(link.Texts("d"), (std::vector<std::string>{"2024-02-29", "1900-01-01", "0044-03-15 BC"}));
  EXPECT_EQ(link.Texts("t"), (std::vector<std::string>{"a", "b", "c"}));
  query.Edit();
  query.FieldByName("t")->SetAsString("B");
  query.Post();
  query.Last();
  query.Edit();
  query.FieldByName("t")->SetAsString("C");
  query.Post();
  std::vector<std::string> rows = Judge->Rows("SELECT id, d, t FROM cf_vbc");
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"1|2024-02-29|a", "2|1900-01-01|B",
                                            "3|0044-03-15 BC|C"}));
  // A refresh whose columns still fit keeps the fields and tells no layout.
  TField* d = query.FieldByName("d");
  query.Refresh();
  EXPECT_EQ(query.FieldByName("d"), d);
  EXPECT_EQ(link.Layouts, 1);
  query.Close();
}

}  // namespace values
