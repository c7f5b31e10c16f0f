// The ADO driver judged by each engine's own client library: a SQLite file
// through the sqlite3 C API, a PostgreSQL server through libpq. What the
// driver reads must be what the engine keeps (a SQLite INTEGER's 64 bits, a
// NUMERIC's every digit, a PostgreSQL boolean however its ODBC driver
// describes it); a post through the row cache changes the row it edited or
// nothing, whatever form a value was stored in, the stored values of every
// other row kept as they were (their storage class and their exact text).

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/ado/ado_driver.h"
#include "db/drivers/postgresql/postgresql_plain_driver.h"
#include "tests/platform/ado/odbc_sources.h"

namespace {

template <class F>
bool RefusesValue(F&& f) {
  try {
    f();
  } catch (const EDbSQLException&) {
    return true;
  }
  return false;
}

Ref<IDbConnection> ConnectAdo(const std::string& connectionString, const std::string& user = "",
                              const std::string& password = "") {
  RegisterAdoDriver();
  std::string url = "dbc:ado:" + connectionString;
  if (!user.empty()) url += "?UID=" + user + ";PWD=" + password;
  Ref<IDbConnection> connection = DriverManager->GetConnection(url);
  connection->Open();
  return connection;
}

Ref<IDbResultSet> Query(const Ref<IDbConnection>& connection, const std::string& sql,
                        bool cached) {
  Ref<IDbStatement> statement = connection->CreateStatement();
  if (cached) statement->SetResultSetConcurrency(raUpdatable);
  return statement->ExecuteQuery(sql);
}

// --- SQLite, judged by the sqlite3 C API -------------------------------------

class AdoSQLiteJudged : public testing::Test {
 protected:
  void SetUp() override {
    if (!odbc_sources::DriversRegistered()) {
      if (odbc_sources::Required()) FAIL() << "no ODBC drivers registered";
      GTEST_SKIP() << "no ODBC drivers registered";
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mx_ado_engine_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    file_ = folder_ + "/judged.db";
    ASSERT_EQ(sqlite3_open(file_.c_str(), &judge_), SQLITE_OK);
    Connection = ConnectAdo(odbc_sources::SQLite(file_));
  }
  void TearDown() override {
    Connection = nullptr;
    if (judge_) sqlite3_close(judge_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  void Exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(judge_, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
  }
  // Every row of a query, each column as "<storage class>:<exact text>"
  // (the text of a double with 17 significant digits).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(judge_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    for (int guard = 0; guard < 100 && sqlite3_step(statement) == SQLITE_ROW; ++guard) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        switch (sqlite3_column_type(statement, i)) {
          case SQLITE_NULL: row.push_back("null"); break;
          case SQLITE_INTEGER:
            row.push_back("integer:" + std::to_string(sqlite3_column_int64(statement, i)));
            break;
          case SQLITE_FLOAT: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(statement, i));
            row.push_back(std::string("real:") + text);
            break;
          }
          default:
            row.push_back(std::string("text:") +
                          reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
        }
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
  }

  Ref<IDbConnection> Connection;

 private:
  std::string folder_, file_;
  sqlite3* judge_ = nullptr;
};

// INTEGER columns hold 64 bits and NUMERIC columns every digit of an
// integer, on the stored and on the cached path: the limits, integers
// beyond a double's 2^53 and nulls read as the engine keeps them, a getter
// too narrow refuses the value, and no value ends the cached read.
TEST_F(AdoSQLiteJudged, IntegerAndNumericColumnsReadAsTheEngineKeepsThem) {
  Exec("CREATE TABLE wide (id INTEGER, i INTEGER, n NUMERIC)");
  Exec("INSERT INTO wide VALUES (1, 9223372036854775807, 9007199254740993), "
       "(2, -9223372036854775807 - 1, -9007199254740993), (3, NULL, NULL), "
       "(4, 2147483648, 12345678901234567), (5, -7, 0)");
  const auto judged = Rows("SELECT i, n FROM wide ORDER BY id");
  ASSERT_EQ(judged.size(), 5u);
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "stored");
    Ref<IDbResultSet> rs = Query(Connection, "SELECT i, n FROM wide ORDER BY id", cached);
    EXPECT_EQ(rs->GetMetadata()->GetColumnType(1), stLong);
    EXPECT_EQ(rs->GetMetadata()->GetColumnType(2), stBigDecimal);
    for (const auto& row : judged) {
      ASSERT_TRUE(rs->Next());
      for (int32_t column = 1; column <= 2; ++column) {
        const std::string& judge = row[static_cast<size_t>(column - 1)];
        SCOPED_TRACE(judge);
        if (judge == "null") {
          EXPECT_TRUE(rs->IsNull(column));
          EXPECT_EQ(rs->GetString(column), "");
          EXPECT_TRUE(rs->WasNull());
          continue;
        }
        ASSERT_EQ(judge.rfind("integer:", 0), 0u);
        const std::string text = judge.substr(8);
        const int64_t value = std::stoll(text);
        EXPECT_EQ(rs->GetString(column), text);
        EXPECT_EQ(rs->GetLong(column), value);
        EXPECT_EQ(rs->GetBigDecimal(column), static_cast<long double>(value));
        if (value < INT32_MIN || value > INT32_MAX) {
          EXPECT_TRUE(RefusesValue([&] { rs->GetInt(column); }));
        } else {
          EXPECT_EQ(rs->GetInt(column), value);
        }
      }
    }
    EXPECT_FALSE(rs->Next());
  }
}

// Pairs of rows an engine keeps apart, edited and deleted through the row
// cache, by key and by every column: the post reaches its row or is
// refused, and every stored value other than the one written is as it was
// (class and text). Pairs whose column names its rows (each stored text
// the form a write gives, integers of any size) must post; the others may
// be refused.
TEST_F(AdoSQLiteJudged, StoredFormsPostToTheirRowOrNone) {
  struct Pair {
    const char* Type;
    const char* First;
    const char* Second;
    bool MustPost;
  };
  const Pair pairs[] = {
      {"DATETIME", "'2024-01-01 10:00:00'", "'2024-01-01T10:00:00'", false},
      {"DATETIME", "'2024-01-01 10:00:00'", "'2024-01-01 10:00:00.000'", false},
      {"TIMESTAMP", "'2024-01-01 10:00:00.5'", "'2024-01-01 10:00:00.500'", false},
      {"DATE", "'2024-01-01'", "'2024-01-01 00:00:00'", false},
      {"TIME", "'10:00:00'", "'10:00:00.000'", false},
      {"DATETIME", "'2024-01-01 10:00:00'", "'not a moment'", false},
      {"DATETIME", "'2024-01-01 10:00:00'", "'2024-01-01 10:00:00.25'", true},
      {"DATE", "'2024-01-01'", "'2024-01-02'", true},
      {"TIME", "'10:00:00'", "'10:00:00.5'", true},
      {"NUMERIC", "9007199254740993", "9007199254740992", true},
      {"NUMERIC", "0.3", "0.1 + 0.2", false},
      {"REAL", "0.3", "0.1 + 0.2", false},
      {"INTEGER", "9223372036854775807", "-9223372036854775807 - 1", true},
  };
  // (A table of its own for each case: a table made anew under a name the
  // connection's catalog knows is a case of its own.)
  int number = 0;
  for (const Pair& pair : pairs) {
    for (bool key : {false, true}) {
      for (int target : {1, 2}) {
        for (bool remove : {false, true}) {
          const std::string table = "pairs" + std::to_string(++number);
          SCOPED_TRACE(std::string(pair.Type) + " " + pair.First + " / " + pair.Second +
                       (key ? ", key" : "") + ", row " + std::to_string(target) +
                       (remove ? ", delete" : ", edit"));
          Exec("CREATE TABLE " + table + " (id INTEGER NOT NULL, v " + pair.Type +
               (key ? " PRIMARY KEY" : "") + ", note VARCHAR(10))");
          Exec("INSERT INTO " + table + " VALUES (1, " + pair.First + ", 'x'), (2, " +
               pair.Second + ", 'x')");
          const auto before = Rows("SELECT id, v, note FROM " + table + " ORDER BY id");
          ASSERT_EQ(before.size(), 2u);
          ASSERT_NE(before[0][1], before[1][1]) << "one value twice";
          std::string error;
          try {
            Ref<IDbResultSet> rs =
                Query(Connection, "SELECT v, note FROM " + table + " ORDER BY id", true);
            for (int row = 0; row < target; ++row) ASSERT_TRUE(rs->Next());
            if (remove) {
              rs->DeleteRow();
            } else {
              rs->UpdateString(2, "y");
              rs->UpdateRow();
            }
          } catch (const EDbSQLException& e) {
            error = e.Message();
          }
          auto expected = before;
          if (error.empty()) {
            if (remove)
              expected.erase(expected.begin() + (target - 1));
            else
              expected[static_cast<size_t>(target - 1)][2] = "text:y";
          } else {
            EXPECT_FALSE(pair.MustPost) << error;
          }
          EXPECT_EQ(Rows("SELECT id, v, note FROM " + table + " ORDER BY id"), expected)
              << error;
        }
      }
    }
  }
}

// A result of fixed-size columns only (a date key and an integer) is read
// by a forward-only cursor elsewhere: over a file the date's stored texts
// are all read first, so that the key names its rows.
TEST_F(AdoSQLiteJudged, ADateKeyBesideIntegersNamesItsRow) {
  Exec("CREATE TABLE dated (d DATE PRIMARY KEY, n INTEGER)");
  Exec("INSERT INTO dated VALUES ('2024-01-01', 1), ('2024-01-02', 1)");
  Ref<IDbResultSet> rs = Query(Connection, "SELECT d, n FROM dated ORDER BY d", true);
  ASSERT_TRUE(rs->Next());
  ASSERT_TRUE(rs->Next());
  rs->UpdateLong(2, 20);
  rs->UpdateRow();
  // (The integers are alike: only the key tells the rows apart.)
  const std::vector<std::vector<std::string>> expected = {{"text:2024-01-01", "integer:1"},
                                                          {"text:2024-01-02", "integer:20"}};
  EXPECT_EQ(Rows("SELECT d, n FROM dated ORDER BY d"), expected);
}

// Another program makes the table anew with another type of key while the
// connection keeps the catalog it read of the old table: the result's own
// types still read and locate the rows (the key is no double rounding
// 2^53 + 1 to its neighbour).
TEST_F(AdoSQLiteJudged, AKeptCatalogOfAReplacedTableTypesNoRow) {
  Exec("CREATE TABLE remade (v REAL PRIMARY KEY, note VARCHAR(10))");
  Exec("INSERT INTO remade VALUES (0.5, 'x')");
  {
    // The catalog of the table as it is now: read by a post (the source
    // describes the key as a single float, which cannot locate the row;
    // the other column, counted first, singles it out).
    Ref<IDbResultSet> rs = Query(Connection, "SELECT v, note FROM remade", true);
    ASSERT_TRUE(rs->Next());
    rs->UpdateString(2, "y");
    EXPECT_NO_THROW(rs->UpdateRow());
  }
  Exec("DROP TABLE remade");
  Exec("CREATE TABLE remade (v NUMERIC PRIMARY KEY, note VARCHAR(10))");
  Exec("INSERT INTO remade VALUES (9007199254740992, 'x'), (9007199254740993, 'x')");
  // (The ODBC driver describes the first query after the change by the old
  // table: a query of its own takes that.)
  Query(Connection, "SELECT COUNT(*) FROM remade", false);
  for (int target : {2, 1}) {
    SCOPED_TRACE(target);
    Ref<IDbResultSet> rs = Query(Connection, "SELECT v, note FROM remade ORDER BY v", true);
    for (int row = 0; row < target; ++row) ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(1), target == 1 ? "9007199254740992" : "9007199254740993");
    rs->UpdateString(2, "e" + std::to_string(target));
    rs->UpdateRow();
  }
  const std::vector<std::vector<std::string>> expected = {
      {"integer:9007199254740992", "text:e1"}, {"integer:9007199254740993", "text:e2"}};
  EXPECT_EQ(Rows("SELECT v, note FROM remade ORDER BY v"), expected);
}

// --- PostgreSQL booleans, judged by libpq ------------------------------------

// libpq over the PostgreSQL driver's own loading of it.
class RawPg {
 public:
  RawPg() : driver_(new TDbPostgreSQL8xPlainDriver) {
    driver_->Initialize();
    const std::string info = "host=" + odbc_sources::Env("MX_TEST_PG_HOST") +
                             " port=" + odbc_sources::Env("MX_TEST_PG_PORT") +
                             " dbname=" + odbc_sources::PostgreSQLDatabase() +
                             " user=" + odbc_sources::PostgreSQLUser() +
                             " password=" + odbc_sources::PostgreSQLPassword();
    handle_ = driver_->PQconnectdb(info.c_str());
    if (driver_->PQstatus(handle_) != CONNECTION_OK)
      ADD_FAILURE() << "libpq: " << driver_->PQerrorMessage(handle_);
  }
  ~RawPg() { driver_->PQfinish(handle_); }
  RawPg(const RawPg&) = delete;
  RawPg& operator=(const RawPg&) = delete;
  void Exec(const std::string& sql) {
    PGresult* result = driver_->PQexec(handle_, sql.c_str());
    const ExecStatusType status = driver_->PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      ADD_FAILURE() << sql << ": " << driver_->PQresultErrorMessage(result);
    driver_->PQclear(result);
  }
  // The first column of every row as libpq hands it out.
  std::vector<std::optional<std::string>> Column(const std::string& sql) {
    std::vector<std::optional<std::string>> values;
    PGresult* result = driver_->PQexec(handle_, sql.c_str());
    for (int row = 0; row < driver_->PQntuples(result); ++row)
      values.push_back(driver_->PQgetisnull(result, row, 0)
                           ? std::nullopt
                           : std::optional<std::string>(driver_->PQgetvalue(result, row, 0)));
    driver_->PQclear(result);
    return values;
  }

 private:
  Ref<IDbPostgreSQLPlainDriver> driver_;
  PGconn* handle_ = nullptr;
};

// A boolean reads as libpq's "t" and "f" say on both paths, whether the
// ODBC driver describes the column as a boolean (BoolsAsChar=0) or, by its
// default, as a character column holding "1" and "0": every getter, the
// column's type, and a boolean written back through the row cache.
TEST(AdoPostgreSQLBooleans, EveryGetterOfBothPathsReadsAsLibpq) {
  if (!odbc_sources::PostgreSQLAvailable()) {
    if (odbc_sources::Required()) FAIL() << "no PostgreSQL through ODBC";
    GTEST_SKIP() << "no PostgreSQL through ODBC";
  }
  RawPg judge;
  judge.Exec("DROP TABLE IF EXISTS ado_bool_judged");
  judge.Exec("CREATE TABLE ado_bool_judged (id INT PRIMARY KEY, v BOOLEAN)");
  judge.Exec("INSERT INTO ado_bool_judged VALUES (1, true), (2, false), (3, NULL)");
  const std::string base = odbc_sources::PostgreSQL(odbc_sources::PostgreSQLDatabase());
  const std::string asChar = base.substr(0, base.find(";BoolsAsChar=0"));
  ASSERT_NE(asChar, base);
  for (const std::string& source : {base, asChar}) {
    SCOPED_TRACE(source == base ? "BoolsAsChar=0" : "the driver's default");
    Ref<IDbConnection> connection = ConnectAdo(source, odbc_sources::PostgreSQLUser(),
                                               odbc_sources::PostgreSQLPassword());
    const auto judged = judge.Column("SELECT v FROM ado_bool_judged ORDER BY id");
    ASSERT_EQ(judged.size(), 3u);
    for (bool cached : {false, true}) {
      SCOPED_TRACE(cached ? "cached" : "stored");
      Ref<IDbResultSet> rs =
          Query(connection, "SELECT v FROM ado_bool_judged ORDER BY id", cached);
      EXPECT_EQ(rs->GetMetadata()->GetColumnType(1), stBoolean);
      for (const auto& value : judged) {
        ASSERT_TRUE(rs->Next());
        EXPECT_EQ(rs->IsNull(1), !value.has_value());
        if (!value) {
          EXPECT_FALSE(rs->GetBoolean(1));
          EXPECT_TRUE(rs->WasNull());
          EXPECT_EQ(rs->GetString(1), "");
          continue;
        }
        ASSERT_TRUE(*value == "t" || *value == "f") << *value;
        const bool truth = *value == "t";
        EXPECT_EQ(rs->GetBoolean(1), truth);
        EXPECT_EQ(rs->GetByte(1), truth ? 1 : 0);
        EXPECT_EQ(rs->GetShort(1), truth ? 1 : 0);
        EXPECT_EQ(rs->GetInt(1), truth ? 1 : 0);
        EXPECT_EQ(rs->GetLong(1), truth ? 1 : 0);
        EXPECT_EQ(rs->GetFloat(1), truth ? 1.0f : 0.0f);
        EXPECT_EQ(rs->GetDouble(1), truth ? 1.0 : 0.0);
        EXPECT_EQ(rs->GetBigDecimal(1), truth ? 1.0L : 0.0L);
        // The layer's text of a boolean, alike on both paths.
        EXPECT_EQ(rs->GetString(1), truth ? "True" : "False");
      }
    }
    // Written back: the true row made false and the false one true.
    {
      Ref<IDbResultSet> rs =
          Query(connection, "SELECT id, v FROM ado_bool_judged ORDER BY id", true);
      for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(rs->Next());
        rs->UpdateBoolean(2, !rs->GetBoolean(2));
        rs->UpdateRow();
      }
    }
    const auto flipped = judge.Column("SELECT v FROM ado_bool_judged ORDER BY id");
    ASSERT_EQ(flipped.size(), 3u);
    EXPECT_EQ(flipped[0], std::optional<std::string>("f"));
    EXPECT_EQ(flipped[1], std::optional<std::string>("t"));
    EXPECT_EQ(flipped[2], std::nullopt);
    judge.Exec("UPDATE ado_bool_judged SET v = NOT v");
  }
  judge.Exec("DROP TABLE ado_bool_judged");
}

}  // namespace
