// PostgreSQL values a double, a date or a float cannot hold: each arrives
// exactly on the statement's own result and the cached copy, or the getter
// that cannot hold it refuses; an edit through the cache writes only what
// changed and never reaches another row.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

class PostgreSQLExactValuesTest : public PostgreSQLServerTest {
 protected:
  Ref<IDbStatement> Cached(const char* property = nullptr) {
    TStringList params;
    if (property) params.Add(property);
    Ref<IDbStatement> cached = Connection->CreateStatementWithParams(&params);
    cached->SetResultSetConcurrency(raUpdatable);
    return cached;
  }
};

// Each value read as text on both paths, then through GetDouble and
// GetBigDecimal: numbers a double cannot hold keep their text, and NaN and
// the infinities stay what they are.
TEST_F(PostgreSQLExactValuesTest, NumbersArriveAsTheServerSendsThem) {
  struct Case {
    const char* Expression;
    const char* Text;
    double Number;
  };
  const std::string digits = std::string(1000, '7') + "." + std::string(1000, '7');
  const std::vector<Case> cases = {
      {"'NaN'::numeric", "NaN", NAN},
      {"'-Infinity'::numeric", "-Infinity", -INFINITY},
      {"'-1234567.89'::money", "-1234567.89", -1234567.89},
      {"'0.30000000000000004'::float8", "0.30000000000000004", 0.30000000000000004},
      {"'-Infinity'::float8", "-Infinity", -INFINITY},
      {"'NaN'::float8", "NaN", NAN},
      {"'1e-320'::float8", "1e-320", 1e-320},
  };
  std::string sql = "SELECT ";
  for (const Case& c : cases) sql += std::string(c.Expression) + ", ";
  sql += "'" + digits + "'::numeric";
  Exec({"SET lc_monetary = 'C'"});
  Ref<IDbStatement> cached = Cached();
  for (const Ref<IDbStatement>& statement : {Statement, cached}) {
    SCOPED_TRACE(statement == Statement ? "plain" : "cached");
    Ref<IDbResultSet> rs = statement->ExecuteQuery(sql);
    ASSERT_TRUE(rs->Next());
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.Expression);
      const auto column = static_cast<int32_t>(i + 1);
      EXPECT_EQ(rs->GetString(column), c.Text);
      const double value = rs->GetDouble(column);
      const auto decimal = static_cast<double>(rs->GetBigDecimal(column));
      if (std::isnan(c.Number)) {
        EXPECT_TRUE(std::isnan(value) && std::isnan(decimal)) << value << " " << decimal;
      } else {
        EXPECT_EQ(value, c.Number);
        EXPECT_EQ(decimal, c.Number);
      }
    }
    EXPECT_EQ(rs->GetString(static_cast<int32_t>(cases.size() + 1)), digits);
  }
}

// The endless dates and dates before Christ have no date-time value: the
// text is the server's, a date getter refuses that value, and every other
// value of the column reads, on the statement's own result and on a cached
// copy (which then holds the column as the server's texts, and writes an
// edit of such a row back exactly).
TEST_F(PostgreSQLExactValuesTest, DatesWithoutAValueAreRefusedOneByOne) {
  struct Row {
    const char* Date;  // also the timestamps' date, at 10:00:00.5
    bool Refused;
  };
  const Row rows[] = {{"0044-03-15 BC", true}, {nullptr, false},    {"9999-12-31", false},
                      {"infinity", true},      {"-infinity", true}, {"2024-02-29", false}};
  Exec({"SET DateStyle = 'ISO, YMD'", "SET TimeZone = 'UTC'", "DROP TABLE IF EXISTS era",
        "CREATE TABLE era (id INT PRIMARY KEY, d date, t timestamp, tz timestamptz, note "
        "VARCHAR(10))"});
  for (size_t i = 0; i < std::size(rows); ++i) {
    const std::string date = rows[i].Date ? std::string(rows[i].Date) : std::string();
    const bool endless = date.find("infinity") != std::string::npos;
    const std::string moment = !rows[i].Date ? "NULL"
                               : endless     ? "'" + date + "'"
                                             : "'" + date.substr(0, 10) + " 10:00:00.5" +
                                               (date.ends_with(" BC") ? " BC'" : "'");
    Statement->ExecuteUpdate("INSERT INTO era VALUES (" + std::to_string(i) + ", " +
                             (rows[i].Date ? "'" + date + "'" : std::string("NULL")) + ", " +
                             moment + ", " + moment + ", 'x')");
  }
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "stored");
    Ref<IDbResultSet> rs =
        (cached ? Cached() : Statement)->ExecuteQuery("SELECT id, d, t, tz FROM era ORDER BY id");
    for (const Row& row : rows) {
      ASSERT_TRUE(rs->Next());
      SCOPED_TRACE(row.Date ? row.Date : "NULL");
      for (int32_t column = 2; column <= 4; ++column) {
        SCOPED_TRACE(column);
        const std::string text = rs->GetString(column);
        if (!row.Date) {
          EXPECT_TRUE(rs->WasNull());
          EXPECT_TRUE(rs->IsNull(column));
          EXPECT_EQ(rs->GetDate(column), 0);
          continue;
        }
        EXPECT_FALSE(rs->IsNull(column));
        if (row.Refused) {
          EXPECT_NE(text.find(std::string(row.Date).substr(0, 8)), std::string::npos) << text;
          EXPECT_THROW(rs->GetDate(column), EDbSQLException);
          EXPECT_THROW(rs->GetTimestamp(column), EDbSQLException);
          continue;
        }
        const std::string day(row.Date);
        const TDateTime expected = EncodeDate(
            std::stoi(day.substr(0, 4)), std::stoi(day.substr(5, 2)), std::stoi(day.substr(8, 2)));
        EXPECT_EQ(rs->GetDate(column), expected);
        if (column > 2) {
          EXPECT_EQ(text.substr(0, 21), day + " 10:00:00.5") << text;
          EXPECT_NEAR((rs->GetTimestamp(column) - expected) * 86400.0, 36000.5, 1e-4);
        }
      }
    }
  }
  // An edit of the row before Christ reaches it alone, by its date too.
  Ref<IDbResultSet> rs =
      Cached("where=all")->ExecuteQuery("SELECT id, d, note FROM era ORDER BY id");
  ASSERT_TRUE(rs->Next());
  rs->UpdateString(3, "edited");
  rs->UpdateRow();
  EXPECT_EQ(Seen("SELECT string_agg(id || ':' || note, ',' ORDER BY id) FROM era"),
            "0:edited,1:x,2:x,3:x,4:x,5:x");
  EXPECT_EQ(Seen("SELECT d FROM era WHERE id = 0"), "0044-03-15 BC");
}

// Times with a time zone read as the time they show, fractions of a second
// stay in the values and in their texts, a zero keeps its sign, and a
// boolean reads as a number: alike on the statement's own result and on a
// cached copy.
TEST_F(PostgreSQLExactValuesTest, ZonesFractionsAndSignsReadAlikeOnEveryPath) {
  Exec({"SET DateStyle = 'ISO, YMD'", "SET TimeZone = 'UTC'"});
  const std::string sql =
      "SELECT '10:11:12+02'::timetz, '2024-01-02 12:00:00.5+00'::timestamptz, "
      "'10:00:00.25'::time, '2024-01-02 10:00:00.5'::timestamp, '-0'::float8, true, false, "
      "'23:59:59.999999'::time, '2024-01-02 03:04:05.000001'::timestamp";
  const TDateTime day = EncodeDate(2024, 1, 2);
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "stored");
    Ref<IDbResultSet> rs = (cached ? Cached() : Statement)->ExecuteQuery(sql);
    ASSERT_TRUE(rs->Next());
    EXPECT_NEAR(rs->GetTime(1) * 86400.0, 36672, 1e-6);
    EXPECT_NEAR((rs->GetTimestamp(2) - day) * 86400.0, 43200.5, 1e-4);
    EXPECT_NEAR(rs->GetTime(3) * 86400.0, 36000.25, 1e-6);
    EXPECT_EQ(rs->GetString(3), "10:00:00.25");
    EXPECT_EQ(rs->GetString(4), "2024-01-02 10:00:00.5");
    EXPECT_NEAR((rs->GetTimestamp(4) - day) * 86400.0, 36000.5, 1e-4);
    EXPECT_EQ(rs->GetString(5), "-0");
    EXPECT_TRUE(std::signbit(rs->GetDouble(5)));
    EXPECT_EQ(rs->GetInt(6), 1);
    EXPECT_EQ(rs->GetLong(6), 1);
    EXPECT_EQ(rs->GetInt(7), 0);
    EXPECT_EQ(rs->GetString(8), "23:59:59.999999");
    EXPECT_EQ(rs->GetString(9), "2024-01-02 03:04:05.000001");
  }
}

// Pairs of rows whose keys differ only where a lossy reading would make
// them equal: an edit and a delete through the cache reach their own row,
// or are refused with nothing changed (a timestamp with a time zone is read
// as local time, which two instants of the hour the clocks go back share:
// it names both;
// money compares with no number; a single float's text is not its value).
TEST_F(PostgreSQLExactValuesTest, EditsReachTheirOwnRowOrNone) {
  struct Case {
    const char* Type;
    const char* First;
    const char* Second;
    bool Refused;
  };
  const Case cases[] = {
      {"float8", "0.1", "0.10000000000000002", false},
      {"float8", "1.7976931348623157e308", "Infinity", false},
      {"numeric", "100", "100.000000000000001", false},
      {"numeric(30,15)", "100", "100.000000000000001", false},
      {"numeric", "0", "NaN", false},
      {"money", "-1234567.88", "-1234567.89", true},
      {"timestamp", "2024-01-02 10:00:00", "2024-01-02 10:00:00.5", false},
      {"time", "10:00:00", "10:00:00.000001", false},
      {"timestamptz", "2024-10-27 02:30:00+02", "2024-10-27 02:30:00+01", true},
      {"timestamptz", "2024-01-02 10:00:00+00", "2024-01-02 10:00:00.5+00", false},
      {"int8", "9007199254740992", "9007199254740993", false},
      {"int8", "-9223372036854775808", "9223372036854775807", false},
      {"float4", "0.1", "0.100000009", true},
      {"date", "0044-03-15 BC", "0044-03-15", false},
      {"date", "9999-12-31", "infinity", false},
      {"timestamp", "9999-12-31 23:59:59.999998", "9999-12-31 23:59:59.999999", false},
      {"timestamp", "0044-03-15 10:00:00 BC", "0044-03-15 10:00:00.5 BC", false},
      {"time", "23:59:59.999999", "24:00:00", false},
      {"timetz", "10:00:00+02", "10:00:00+01", false},
      {"bytea", "\\x41", "\\x4100", false},
      {"varchar(5)", "a", "a ", false},
      {"numeric(40,30)", "1.000000000000000000000000000001", "1.000000000000000000000000000002",
       false},
  };
  Exec({"SET TimeZone = 'Europe/Prague'", "SET lc_monetary = 'C'", "SET DateStyle = 'ISO, YMD'",
        "SET bytea_output = 'hex'"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.Second);
    Exec({"DROP TABLE IF EXISTS pair"});
    Statement->ExecuteUpdate(std::string("CREATE TABLE pair (k ") + c.Type +
                             " PRIMARY KEY, v INT NOT NULL)");
    Statement->ExecuteUpdate(std::string("INSERT INTO pair VALUES ('") + c.First + "', 0), ('" +
                             c.Second + "', 0)");
    const std::string before =
        Seen("SELECT string_agg(k::text || ':' || v, ',' ORDER BY k) FROM pair");
    Ref<IDbResultSet> rs = Cached()->ExecuteQuery("SELECT k, v FROM pair ORDER BY k");
    ASSERT_TRUE(rs->Next());
    ASSERT_TRUE(rs->Next());
    rs->UpdateInt(2, 7);
    if (c.Refused) {
      EXPECT_THROW(rs->UpdateRow(), EDbSQLException);
      rs->CancelRowUpdates();
      rs->First();
      EXPECT_THROW(rs->DeleteRow(), EDbSQLException);
      EXPECT_EQ(Seen("SELECT string_agg(k::text || ':' || v, ',' ORDER BY k) FROM pair"), before);
      continue;
    }
    try {
      rs->UpdateRow();
    } catch (const EDbSQLException& e) {
      ADD_FAILURE() << e.Message();
      continue;
    }
    EXPECT_EQ(Seen("SELECT count(*) FROM pair WHERE v = 7"), "1");
    EXPECT_EQ(Seen("SELECT k = '" + std::string(c.Second) + "' FROM pair WHERE v = 7"), "True");
    rs->First();
    rs->DeleteRow();
    EXPECT_EQ(Seen("SELECT count(*) || ':' || min(v) FROM pair"), "1:7");
  }
}

// Editing one column with "update=all" writes back the others as they
// were: each value the cache holds is the server's, and a column it does
// not hold whole (a time with a time zone) is left alone.
TEST_F(PostgreSQLExactValuesTest, UntouchedColumnsStayAsTheyWere) {
  Exec({"SET TimeZone = 'Europe/Prague'", "SET lc_monetary = 'C'", "DROP TABLE IF EXISTS wide",
        "CREATE TABLE wide (id INT PRIMARY KEY, note VARCHAR(20), n numeric, nn numeric, "
        "t time, o oid, f float8, fi float8, ts timestamp, tz timestamptz, m money, "
        "r real, iv interval)",
        "INSERT INTO wide VALUES (1, 'a', 12345678901234567890.123, 'NaN', '10:11:12.5', "
        "3000000000, 0.30000000000000004, '-Infinity', '2024-01-02 03:04:05.678', "
        "'2024-10-27 02:30:00+01', '-1234567.89', 0.1, '1 day 02:03:04.5')"});
  const std::string sql = "SELECT wide::text FROM wide";
  const std::string before = Seen(sql);
  Ref<IDbResultSet> rs = Cached("update=all")->ExecuteQuery("SELECT * FROM wide");
  ASSERT_TRUE(rs->Next());
  rs->UpdateString(2, "b");
  rs->UpdateRow();
  std::string expected = before;
  expected.replace(expected.find(",a,"), 3, ",b,");
  EXPECT_EQ(Seen(sql), expected);
}

// Columns the server makes (identity and generated ones) are never written:
// a new row through the cache gets them from the server, and an edit of
// another column leaves them alone.
TEST_F(PostgreSQLExactValuesTest, ColumnsTheServerMakesAreNotWritten) {
  Exec({"DROP TABLE IF EXISTS made",
        "CREATE TABLE made (id INT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
        "n INT GENERATED BY DEFAULT AS IDENTITY, v INT, "
        "twice INT GENERATED ALWAYS AS (v * 2) STORED, s SERIAL)",
        "INSERT INTO made (v) VALUES (1)"});
  Ref<IDbResultSet> rs = Cached()->ExecuteQuery("SELECT * FROM made ORDER BY id");
  Ref<IDbResultSetMetadata> md = rs->GetMetadata();
  EXPECT_FALSE(md->IsWritable(1));
  EXPECT_FALSE(md->IsWritable(4));
  EXPECT_TRUE(md->IsWritable(2) && md->IsWritable(3) && md->IsWritable(5));
  EXPECT_EQ(md->GetDefaultValue(4), "");
  rs->MoveToInsertRow();
  rs->UpdateInt(2, 40);
  rs->UpdateInt(3, 5);
  rs->InsertRow();
  // The cache shows the row the server stored.
  const auto row = [&] {
    std::string text;
    for (int32_t column = 1; column <= 5; ++column)
      text += (column > 1 ? ":" : "") + rs->GetString(column);
    return text;
  };
  EXPECT_EQ(row(), "2:40:5:10:2");
  // A column left unset (an identity by default among them) is the
  // server's to fill.
  rs->MoveToInsertRow();
  rs->UpdateInt(3, 7);
  rs->InsertRow();
  EXPECT_EQ(row(), "3:2:7:14:3");
  ASSERT_TRUE(rs->First());
  rs->UpdateInt(3, 6);
  rs->UpdateRow();
  EXPECT_EQ(
      Seen("SELECT string_agg(concat_ws(':', id, n, v, twice, s), ',' ORDER BY id) FROM made"),
      "1:1:6:12:1,2:40:5:10:2,3:2:7:14:3");
}

}  // namespace
