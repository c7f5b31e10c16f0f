// PostgreSQL's reads on every path the layer offers (the client's whole
// result, the row cache, the rows streamed one by one with useresult),
// judged by libpq itself: the client library, called directly, reads the
// same rows and says what each value is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_plain_driver.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/conformance_fixture.h"

namespace {

using TRawText = std::optional<std::string>;

std::string JudgeEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// libpq over the driver's own loading of it, in the layer's code page.
class TPgJudge {
 public:
  TPgJudge() : driver_(new TDbPostgreSQL8xPlainDriver) {
    driver_->Initialize();
    const std::string info = "hostaddr=" + JudgeEnv("MX_TEST_PG_HOST") +
                             " port=" + JudgeEnv("MX_TEST_PG_PORT") + " dbname=" +
                             JudgeEnv("MX_TEST_PG_NAME") + " user=" + JudgeEnv("MX_TEST_PG_USER") +
                             " password=" + JudgeEnv("MX_TEST_PG_PASSWORD");
    handle_ = driver_->PQconnectdb(info.c_str());
    if (driver_->PQstatus(handle_) != CONNECTION_OK)
      ADD_FAILURE() << "judge: " << driver_->PQerrorMessage(handle_);
    Rows("SET client_encoding = 'WIN1250'");
  }
  ~TPgJudge() { driver_->PQfinish(handle_); }
  TPgJudge(const TPgJudge&) = delete;
  TPgJudge& operator=(const TPgJudge&) = delete;

  // Every row of a query, each value as the client hands it out.
  std::vector<std::vector<TRawText>> Rows(const std::string& sql) {
    std::vector<std::vector<TRawText>> rows;
    PGresult* result = driver_->PQexec(handle_, sql.c_str());
    const ExecStatusType status = driver_->PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      ADD_FAILURE() << sql << ": " << driver_->PQresultErrorMessage(result);
    for (int row = 0; row < driver_->PQntuples(result); ++row) {
      rows.emplace_back();
      for (int column = 0; column < driver_->PQnfields(result); ++column)
        rows.back().push_back(
            driver_->PQgetisnull(result, row, column)
                ? std::nullopt
                : TRawText(std::string(
                      driver_->PQgetvalue(result, row, column),
                      static_cast<size_t>(driver_->PQgetlength(result, row, column)))));
    }
    driver_->PQclear(result);
    return rows;
  }

 private:
  Ref<IDbPostgreSQLPlainDriver> driver_;
  PGconn* handle_ = nullptr;
};

enum TPgPath { kNative, kCached, kStreamed };
constexpr const char* kPgPathNames[] = {"native", "cached", "streamed"};

class PostgreSQLReads : public ConformanceTest {
 protected:
  // The rows of `sql` read by `path`.
  Ref<IDbResultSet> Read(TPgPath path, const std::string& sql) {
    TStringList info;
    if (path == kStreamed) info.Add("useresult=true");
    Ref<IDbStatement> statement = Connection->CreateStatementWithParams(&info);
    if (path == kCached) statement->SetResultSetConcurrency(raUpdatable);
    if (path == kStreamed) statement->SetResultSetType(rkForwardOnly);
    Ref<IDbResultSet> rs = statement->ExecuteQuery(sql);
    // The stream alone is never whole in the client.
    if (path != kCached) {
      EXPECT_EQ(rs->RowsInClientMemory(), path == kNative);
    }
    return rs;
  }
};

// A boolean's text is the layer's ("True", "False") on every path, also on
// the client's whole result, where the server's own text is 't' or 'f'.
TEST_P(PostgreSQLReads, ABooleanReadsAsTheLayersTextOnEveryPath) {
  Exec({DropTable("cf_pg_bool"), "CREATE TABLE cf_pg_bool (id INT PRIMARY KEY, b BOOLEAN)",
        InsertRows("cf_pg_bool", {"1, true", "2, false", "3, NULL"})});
  TPgJudge judge;
  const auto judged = judge.Rows("SELECT b FROM cf_pg_bool ORDER BY id");
  ASSERT_EQ(judged.size(), 3u);
  for (TPgPath path : {kNative, kCached, kStreamed}) {
    SCOPED_TRACE(kPgPathNames[path]);
    Ref<IDbResultSet> rs = Read(path, "SELECT id, b FROM cf_pg_bool ORDER BY id");
    for (const auto& row : judged) {
      ASSERT_TRUE(rs->Next());
      const TRawText& raw = row[0];
      EXPECT_EQ(rs->IsNull(2), !raw);
      const char* text = !raw ? "" : *raw == "t" ? "True" : "False";
      EXPECT_EQ(rs->GetString(2), text);
      EXPECT_EQ(rs->GetUnicodeString(2), !raw ? u"" : *raw == "t" ? u"True" : u"False");
      EXPECT_EQ(rs->GetBoolean(2), raw && *raw == "t");
      EXPECT_EQ(rs->GetInt(2), raw && *raw == "t" ? 1 : 0);
    }
    EXPECT_FALSE(rs->Next());
  }
}

// A money value reads as its exact number (the judge's numeric text of
// it), not as the server's locale text ("-$1,234,567.89"), on every path,
// down to the type's extremes.
TEST_P(PostgreSQLReads, MoneyReadsAsItsExactNumberOnEveryPath) {
  Exec({DropTable("cf_pg_money"), "CREATE TABLE cf_pg_money (id INT PRIMARY KEY, m MONEY)",
        InsertRows("cf_pg_money", {"1, -1234567.89", "2, 0", "3, 0.01", "4, 92233720368547758.07",
                                   "5, -92233720368547758.08", "6, NULL", "7, 1000"})});
  TPgJudge judge;
  const auto judged = judge.Rows("SELECT m, m::numeric FROM cf_pg_money ORDER BY id");
  ASSERT_EQ(judged.size(), 7u);
  EXPECT_EQ(*judged[0][0], "-$1,234,567.89");  // the server's own text
  for (TPgPath path : {kNative, kCached, kStreamed}) {
    SCOPED_TRACE(kPgPathNames[path]);
    Ref<IDbResultSet> rs = Read(path, "SELECT id, m FROM cf_pg_money ORDER BY id");
    for (const auto& row : judged) {
      ASSERT_TRUE(rs->Next());
      const TRawText& number = row[1];
      SCOPED_TRACE(number ? *number : "NULL");
      EXPECT_EQ(rs->IsNull(2), !number);
      EXPECT_EQ(rs->GetString(2), number ? *number : "");
      EXPECT_EQ(rs->GetDouble(2), number ? std::strtod(number->c_str(), nullptr) : 0.0);
    }
    EXPECT_FALSE(rs->Next());
  }
  // The session writes money in the C locale's form whatever locale the
  // server would give it (here the account's own default).
  judge.Rows("ALTER ROLE CURRENT_USER SET lc_monetary = 'POSIX'");
  Ref<IDbConnection> fresh = GetParam().Connect();
  Ref<IDbResultSet> shown = fresh->CreateStatement()->ExecuteQuery("SHOW lc_monetary");
  judge.Rows("ALTER ROLE CURRENT_USER RESET lc_monetary");
  ASSERT_TRUE(shown->Next());
  EXPECT_EQ(shown->GetString(1), "C");
}

// Every value of a table of the server's types reads alike on the client's
// whole result and on the stream: the same text, nulls, numbers, bytes and
// refusals; and each text the layer reads as it stands is the judge's.
TEST_P(PostgreSQLReads, AStreamedReadGivesEveryValueAsTheWholeResult) {
  Exec({"SET DateStyle = 'ISO, YMD'", "SET bytea_output = 'hex'", DropTable("cf_pg_types"),
        "CREATE TABLE cf_pg_types (id INT PRIMARY KEY, i2 SMALLINT, i4 INT, i8 BIGINT, "
        "n NUMERIC, n2 NUMERIC(10,2), f4 REAL, f8 DOUBLE PRECISION, t TEXT, v VARCHAR(40), "
        "c CHAR(6), by BYTEA, d DATE, tm TIME, ts TIMESTAMP, tz TIMESTAMPTZ, b BOOLEAN, "
        "m MONEY, iv INTERVAL, u UUID, j JSON)",
        InsertRows(
            "cf_pg_types",
            {"1, -32768, 2147483647, -9223372036854775808, "
             "12345678901234567890.123456789, 12.50, 0.1, 0.30000000000000004, '" +
                 kCzech +
                 "', 'a''b\\c', 'ab', '\\x00ff41', '2024-02-29', '23:59:59.5', "
                 "'2024-01-02 10:00:00.25', '2024-06-30 23:59:59+02', true, -1234567.89, "
                 "'1 day 02:00', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"k\": [1, 2]}'",
             "2, 0, 0, 0, 'NaN', 0, '-0', 'Infinity', '', '', '', '', 'infinity', '00:00', "
             "'-infinity', '2000-01-01 00:00+00', false, 0, '0', "
             "'00000000-0000-0000-0000-000000000000', 'null'",
             "3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
             "NULL, NULL, NULL, NULL, NULL, NULL, NULL"})});
  TPgJudge judge;
  judge.Rows("SET DateStyle = 'ISO, YMD'");
  const std::string sql = "SELECT * FROM cf_pg_types ORDER BY id";
  const auto judged = judge.Rows(sql);
  ASSERT_EQ(judged.size(), 3u);
  // The columns whose text the layer hands out as the server wrote it.
  const std::vector<int> asItStands = {2, 3, 4, 5, 6, 9, 10, 11, 13, 14, 15, 19, 20, 21};
  Ref<IDbResultSet> whole = Read(kNative, sql);
  Ref<IDbResultSet> streamed = Read(kStreamed, sql);
  const int32_t columns = whole->GetMetadata()->GetColumnCount();
  ASSERT_EQ(streamed->GetMetadata()->GetColumnCount(), columns);
  for (int32_t c = 1; c <= columns; ++c) {
    EXPECT_EQ(streamed->GetMetadata()->GetColumnType(c), whole->GetMetadata()->GetColumnType(c));
    EXPECT_EQ(streamed->GetMetadata()->GetColumnLabel(c),
              whole->GetMetadata()->GetColumnLabel(c));
  }
  // A getter's answer as text, or the refusal's message.
  const auto answer = [](const std::function<std::string()>& getter) {
    try {
      return getter();
    } catch (const EDbSQLException& e) {
      return "refused: " + e.Message();
    }
  };
  for (const auto& row : judged) {
    ASSERT_TRUE(whole->Next());
    ASSERT_TRUE(streamed->Next());
    for (int32_t c = 1; c <= columns; ++c) {
      SCOPED_TRACE("row " + *row[0] + ", column " + std::to_string(c));
      const TRawText& raw = row[static_cast<size_t>(c - 1)];
      EXPECT_EQ(streamed->IsNull(c), !raw);
      EXPECT_EQ(streamed->GetString(c), whole->GetString(c));
      for (IDbResultSet* rs : {whole.Get(), streamed.Get()}) {
        if (raw && std::find(asItStands.begin(), asItStands.end(), c) != asItStands.end()) {
          // A char(n) value without its padding.
          const std::string text = c == 11 ? raw->substr(0, raw->find_last_not_of(' ') + 1) : *raw;
          EXPECT_EQ(rs->GetString(c), text);
        }
      }
      const TDbSQLType type = whole->GetMetadata()->GetColumnType(c);
      if (type == stBinaryStream || type == stBytes) {
        const TByteDynArray a = whole->GetBytes(c), b = streamed->GetBytes(c);
        EXPECT_EQ(std::string(a.begin(), a.end()), std::string(b.begin(), b.end()));
        continue;
      }
      if (type == stAsciiStream || type == stString || type == stUnicodeStream) continue;
      EXPECT_EQ(answer([&] { return std::to_string(streamed->GetLong(c)); }),
                answer([&] { return std::to_string(whole->GetLong(c)); }));
      EXPECT_EQ(answer([&] { return std::to_string(streamed->GetDouble(c)); }),
                answer([&] { return std::to_string(whole->GetDouble(c)); }));
      EXPECT_EQ(answer([&] { return std::to_string(streamed->GetBoolean(c)); }),
                answer([&] { return std::to_string(whole->GetBoolean(c)); }));
      EXPECT_EQ(answer([&] { return std::to_string(streamed->GetTimestamp(c)); }),
                answer([&] { return std::to_string(whole->GetTimestamp(c)); }));
    }
  }
  EXPECT_FALSE(whole->Next());
  EXPECT_FALSE(streamed->Next());
}

// PostgreSQL's profile alone.
std::vector<TEngineProfile> PostgreSQLOnly() {
  std::vector<TEngineProfile> profiles;
  for (const TEngineProfile& profile : EngineProfiles())
    if (profile.Name == "PostgreSQL") profiles.push_back(profile);
  return profiles;
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgreSQLReads, testing::ValuesIn(PostgreSQLOnly()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace
