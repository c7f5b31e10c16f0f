// Values of a MariaDB server that the layer cannot read exactly as the
// server holds them: texts the connection's code page cannot carry, zero
// and part-zero dates, TIMESTAMP moments that the session's time zone folds
// onto one reading, and tables whose engine cannot roll a write back. Each
// class is a table of cases: the server's own C client makes the tables,
// plays the other program and reads every row before and after; a post
// through the cached result set or the dataset then changes the edited row
// alone, exactly as edited, or is refused with nothing changed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/client_judge.h"

namespace mysql_values {

using client_judge::JudgedTest;

// The ways a post goes: the cached result set, the dataset, and a dataset
// with a calculated field (its rows loaded through the result's getters).
enum Path { kResultSet, kDataset, kCalculatingDataset };

const char* PathName(Path path) {
  return path == kResultSet ? "result set" : path == kDataset ? "dataset" : "calculating dataset";
}

// How the layer's connection is set up for a case: the MySQL driver's code
// page, the resolver's options, and statements run once it is open.
struct TLayerSetUp {
  std::string CodePage = "cp1250";
  std::vector<std::string> Options;
  std::vector<std::string> Statements;
};

class MariaDBValuesTest : public JudgedTest {
 protected:
  void SetUp() override {
    JudgedTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (client_judge::FamilyOf(GetParam()) != "MariaDB") GTEST_SKIP() << "not a MariaDB path";
    // Moments are written and read in UTC; the server's empty sql_mode
    // keeps zero dates.
    Judge->Run("SET time_zone = '+00:00', sql_mode = ''");
  }
  bool Native() const { return GetParam().Name == "MySQL"; }

  // A connection component of the case's set-up, connected.
  void ConnectLayer(TDbConnection& component, const TLayerSetUp& setUp) {
    GetParam().SetUpComponent(component);
    TStringList properties;
    if (Native()) properties.Add("codepage=" + setUp.CodePage);
    for (const std::string& option : setUp.Options) properties.Add(option);
    component.SetProperties(&properties);
    component.Connect();
    for (const std::string& sql : setUp.Statements)
      component.DbcConnection()->CreateStatement()->ExecuteUpdate(sql);
  }

  // Sets `column` of the row-th row (from 1) of the query to `value`, or
  // deletes that row, by the path on the component. The layer's message
  // when refused, else "".
  static std::string Post(TDbConnection& component, const std::string& select, int row, bool remove,
                          Path path, const std::string& column = "note",
                          const std::string& value = "y") {
    try {
      if (path == kResultSet) {
        Ref<IDbStatement> statement = component.DbcConnection()->CreateStatement();
        statement->SetResultSetConcurrency(raUpdatable);
        Ref<IDbResultSet> rs = statement->ExecuteQuery(select);
        for (int i = 0; i < row; ++i)
          if (!rs->Next()) return "(no such row)";
        if (remove) {
          rs->DeleteRow();
        } else {
          rs->UpdateString(rs->FindColumn(column), value);
          rs->UpdateRow();
        }
      } else {
        TDbQuery query(nullptr);
        query.SetConnection(&component);
        query.SQL()->SetText(select);
        if (path == kCalculatingDataset) {
          query.FieldDefs()->Update();
          for (int i = 0; i < query.FieldDefs()->Count(); ++i)
            query.FieldDefs()->Items(i)->CreateField(&query);
          TField* calculated = CreateFieldOfType(ftInteger, &query);
          calculated->SetFieldName("calculated");
          calculated->SetFieldKind(fkCalculated);
          calculated->SetDataSet(&query);
          query.OnCalcFields = [](TDataSet* dataset) {
            dataset->FieldByName("calculated")->SetAsInteger(1);
          };
        }
        query.Open();
        for (int i = 1; i < row; ++i) query.Next();
        if (remove) {
          query.Delete();
        } else {
          query.Edit();
          query.FieldByName(column)->SetAsString(value);
          query.Post();
        }
      }
    } catch (const Exception& e) {
      return e.Message().empty() ? "(no message)" : e.Message();
    }
    return "";
  }

  // How one post of a table with or without a key is traced.
  static std::string PostName(bool key, Path path, bool remove, int row) {
    return std::string(key ? "key" : "keyless") + ", " + PathName(path) +
           (remove ? ", delete" : ", edit") + " of row " + std::to_string(row);
  }
  // The rows ("...|note") after a post set the note of the row-th (from 1)
  // to "y", or deleted it.
  static std::vector<std::string> Posted(std::vector<std::string> rows, int row, bool remove) {
    if (remove)
      rows.erase(rows.begin() + (row - 1));
    else
      rows[static_cast<size_t>(row - 1)].back() = 'y';
    return rows;
  }

  // Runs one post and judges it by every row of `judged` before and after:
  // the rows after are `expected` when the post went through, the rows
  // before when it was refused. `mustPass`: a refusal is a failure too.
  void ExpectPost(TDbConnection& component, const std::string& select, int row, bool remove,
                  Path path, const std::string& judged, const std::vector<std::string>& expected,
                  bool mustPass, const std::string& column = "note",
                  const std::string& value = "y") {
    const std::vector<std::string> before = Judge->Rows(judged);
    const std::string error = Post(component, select, row, remove, path, column, value);
    const std::vector<std::string> after = Judge->Rows(judged);
    if (error.empty()) {
      EXPECT_EQ(after, expected);
    } else {
      EXPECT_EQ(after, before) << error;
      EXPECT_FALSE(mustPass) << error;
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, MariaDBValuesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

// Texts of a utf8mb4 table that the connection's code page cannot carry
// read with '?' in place of the letter: such a value never locates a row
// (the row whose text really is '?' stays as it was) and is never written
// back unless typed anew. With a code page that carries every letter the
// same posts reach their rows.
TEST_P(MariaDBValuesTest, TextsTheCodePageCannotCarry) {
  if (!Native()) GTEST_SKIP() << "the ODBC driver reads texts as Unicode";
  struct Case {
    const char* Name;
    const char* Create;
    std::vector<std::string> Rows;
    const char* Select;  // the edited row comes first
    bool Remove;
    std::vector<std::string> Options;
    const char* Column;
    const char* Value;
    const char* Judged;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"key that reads as '?'",
       "(k VARCHAR(10) NOT NULL PRIMARY KEY, note VARCHAR(10))",
       {"'\xC4\x81', 'x'", "'?', 'x'"},
       "SELECT k, note FROM cf_cp ORDER BY HEX(k) DESC",
       false,
       {},
       "note",
       "y",
       "SELECT HEX(k), note FROM cf_cp ORDER BY k",
       {"3F|x", "C481|y"}},
      {"keyless delete of a letter beyond the code page",
       "(v VARCHAR(10), note VARCHAR(10))",
       {"'x\xF0\x9F\x98\x80', 'x'", "'x?', 'x'"},
       "SELECT v, note FROM cf_cp ORDER BY HEX(v) DESC",
       true,
       {},
       "note",
       "",
       "SELECT HEX(v), note FROM cf_cp ORDER BY HEX(v)",
       {"783F|x"}},
      {"all columns written back",
       "(id INT NOT NULL PRIMARY KEY, name VARCHAR(10), memo TEXT, v INT)",
       {"1, 'R\xC4\xABga', 'R\xC4\xABga', 0", "2, 'R?ga', 'R?ga', 0"},
       "SELECT id, name, memo, v FROM cf_cp ORDER BY id",
       false,
       {"update=all"},
       "v",
       "1",
       "SELECT id, HEX(name), HEX(memo), v FROM cf_cp ORDER BY id",
       {"1|52C4AB6761|52C4AB6761|1", "2|523F6761|523F6761|0"}},
  };
  for (const char* codePage : {"cp1250", "utf8mb4"}) {
    const bool carried = std::string(codePage) == "utf8mb4";
    for (const Case& c : cases) {
      for (Path path : {kResultSet, kDataset}) {
        SCOPED_TRACE(std::string(c.Name) + ", " + codePage + ", " + PathName(path));
        Judge->Run("DROP TABLE IF EXISTS cf_cp");
        Judge->Run(std::string("CREATE TABLE cf_cp ") + c.Create +
                   " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
        for (const std::string& row : c.Rows) Judge->Run("INSERT INTO cf_cp VALUES (" + row + ")");
        TDbConnection component(nullptr);
        ConnectLayer(component, {codePage, c.Options, {}});
        ExpectPost(component, c.Select, 1, c.Remove, path, c.Judged, c.Expected,
                   carried || std::string(c.Name) == "all columns written back", c.Column, c.Value);
      }
    }
  }
  Judge->Run("DROP TABLE IF EXISTS cf_cp");
}

// Zero and part-zero dates of an empty sql_mode: editing another column of
// such a row, or deleting it, reaches that row alone and leaves its dates
// as the server held them, by key and without one; a row whose dates are
// NULL is never taken for it.
TEST_P(MariaDBValuesTest, ZeroDatesStayAndLocateTheirRow) {
  const std::vector<std::string> rows = {
      "1, '2024-00-00', '0000-00-00 00:00:00', 'x'", "2, '2024-05-00', '2024-00-10 10:00:00', 'x'",
      "3, NULL, NULL, 'x'", "4, '2024-05-01', '2024-01-10 10:00:00', 'x'"};
  const std::vector<std::string> stored = {
      "1|2024-00-00|0000-00-00 00:00:00|x", "2|2024-05-00|2024-00-10 10:00:00|x",
      "3|<null>|<null>|x", "4|2024-05-01|2024-01-10 10:00:00|x"};
  const std::string judged = "SELECT id, d, dt, note FROM cf_zero_dates ORDER BY id";
  // Read alike on every path: a date that is none as null, the others as
  // the dates they are.
  Judge->Run("DROP TABLE IF EXISTS cf_zero_dates");
  Judge->Run("CREATE TABLE cf_zero_dates (id INT NOT NULL, d DATE, dt DATETIME, note VARCHAR(10))");
  for (const std::string& values : rows)
    Judge->Run("INSERT INTO cf_zero_dates VALUES (" + values + ")");
  for (bool updatable : {false, true}) {
    SCOPED_TRACE(updatable ? "cached" : "native");
    Ref<IDbResultSet> rs = Open("SELECT d, dt FROM cf_zero_dates ORDER BY id", updatable);
    for (int row = 1; row <= 3; ++row) {
      ASSERT_TRUE(rs->Next());
      for (int column : {1, 2}) {
        EXPECT_TRUE(rs->IsNull(column)) << row << ", " << column;
        EXPECT_EQ(rs->GetString(column), "") << row << ", " << column;
        EXPECT_TRUE(rs->WasNull()) << row << ", " << column;
      }
    }
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(1), "2024-05-01");
    EXPECT_EQ(rs->GetString(2), "2024-01-10 10:00:00");
  }
  for (bool key : {true, false}) {
    for (Path path : {kResultSet, kDataset, kCalculatingDataset}) {
      for (bool remove : {false, true}) {
        for (int row : {1, 2}) {
          SCOPED_TRACE(PostName(key, path, remove, row));
          Judge->Run("DROP TABLE IF EXISTS cf_zero_dates");
          Judge->Run(std::string("CREATE TABLE cf_zero_dates (id INT NOT NULL") +
                     (key ? " PRIMARY KEY" : "") + ", d DATE, dt DATETIME, note VARCHAR(10))");
          for (const std::string& values : rows)
            Judge->Run("INSERT INTO cf_zero_dates VALUES (" + values + ")");
          TDbConnection component(nullptr);
          ConnectLayer(component, {});
          // Keyless, the row is located by its dates and note alone.
          const std::string select = key ? "SELECT id, d, dt, note FROM cf_zero_dates ORDER BY id"
                                         : "SELECT d, dt, note FROM cf_zero_dates ORDER BY id";
          ExpectPost(component, select, row, remove, path, judged, Posted(stored, row, remove),
                     true);
        }
      }
    }
  }
  Judge->Run("DROP TABLE IF EXISTS cf_zero_dates");
}

// Two TIMESTAMP keys an hour apart in UTC, in the hour the session's time
// zone turns its clocks back: both read as 02:30. Editing or deleting the
// second reaches it alone, or is refused with nothing changed; a moment
// outside the fold is edited as ever.
TEST_P(MariaDBValuesTest, FoldedMomentsLocateOneMoment) {
  const std::vector<std::string> stored = {"2024-10-27 00:30:00|x", "2024-10-27 01:30:00|x",
                                           "2024-10-27 03:30:00|x"};
  const std::string judged = "SELECT ts, note FROM cf_fold ORDER BY ts";
  ASSERT_EQ(Judge->Rows("SELECT CONVERT_TZ('2024-10-27 00:30:00', '+00:00', 'Europe/Prague')"),
            std::vector<std::string>{"2024-10-27 02:30:00"})
      << "the server has no time-zone tables";
  for (bool key : {true, false}) {
    for (Path path : {kResultSet, kDataset}) {
      for (bool remove : {false, true}) {
        for (int row : {2, 3}) {
          SCOPED_TRACE(PostName(key, path, remove, row));
          Judge->Run("DROP TABLE IF EXISTS cf_fold");
          Judge->Run(std::string("CREATE TABLE cf_fold (ts TIMESTAMP NOT NULL") +
                     (key ? " PRIMARY KEY" : "") + ", note VARCHAR(10))");
          Judge->Run(
              "INSERT INTO cf_fold VALUES ('2024-10-27 00:30:00', 'x'), "
              "('2024-10-27 01:30:00', 'x'), ('2024-10-27 03:30:00', 'x')");
          TDbConnection component(nullptr);
          ConnectLayer(component, {"cp1250", {}, {"SET time_zone = 'Europe/Prague'"}});
          ExpectPost(component, "SELECT ts, note FROM cf_fold ORDER BY ts", row, remove, path,
                     judged, Posted(stored, row, remove), row == 3);
        }
      }
    }
  }
  Judge->Run("DROP TABLE IF EXISTS cf_fold");
}

// A MyISAM or Aria table cannot undo a write: after another program
// re-creates it without the key the connection's catalog keeps, with two
// identical rows, a post by the kept key changes neither row.
TEST_P(MariaDBValuesTest, TablesThatCannotRollBackAreCountedFirst) {
  for (const char* engine : {"MyISAM", "Aria"}) {
    for (Path path : {kResultSet, kDataset}) {
      for (bool remove : {false, true}) {
        SCOPED_TRACE(std::string(engine) + ", " + PathName(path) +
                     (remove ? ", delete" : ", edit"));
        Judge->Run("DROP TABLE IF EXISTS cf_norollback");
        Judge->Run(std::string("CREATE TABLE cf_norollback (k INT NOT NULL PRIMARY KEY, "
                               "note VARCHAR(10)) ENGINE=") +
                   engine);
        Judge->Run("INSERT INTO cf_norollback VALUES (1, 'x'), (2, 'x')");
        TDbConnection component(nullptr);
        ConnectLayer(component, {});
        const std::string select = "SELECT k, note FROM cf_norollback ORDER BY k";
        // One post that reads the catalog: the key is k.
        ExpectPost(component, select, 2, false, path,
                   "SELECT k, note FROM cf_norollback ORDER BY k", {"1|x", "2|y"}, true);
        Judge->Run("DROP TABLE cf_norollback");
        Judge->Run(std::string("CREATE TABLE cf_norollback (k INT NOT NULL, note VARCHAR(10)) "
                               "ENGINE=") +
                   engine);
        Judge->Run("INSERT INTO cf_norollback VALUES (1, 'x'), (1, 'x')");
        const std::string error = Post(component, select, 1, remove, path);
        EXPECT_EQ(Judge->Rows("SELECT k, note FROM cf_norollback"),
                  (std::vector<std::string>{"1|x", "1|x"}))
            << error;
        EXPECT_NE(error.find("Cannot post the row"), std::string::npos) << error;
      }
    }
  }
  Judge->Run("DROP TABLE IF EXISTS cf_norollback");
}

}  // namespace mysql_values
