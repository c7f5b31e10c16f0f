// The client library, called directly in the same process, is the judge:
// it reads the same rows, and every getter of both read paths (the
// statement's own result and the row cache) must agree with what its text
// says, or refuse a value the getter cannot hold; never another value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_plain_driver.h"
#include "platform/rtl/datetime.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

using TRawValue = std::optional<std::string>;

// libpq over the driver's own loading of it: a session in the layer's
// code page, date style and time zone.
class TRawPg {
 public:
  TRawPg() : driver_(new TDbPostgreSQL8xPlainDriver) {
    driver_->Initialize();
    const PgTestServer& server = PgTestServer::Get();
    const std::string info = "hostaddr=" + server.Host + " port=" + std::to_string(server.Port) +
                             " dbname=" + server.Database + " user=" + server.User +
                             " password=" + server.Password;
    handle_ = driver_->PQconnectdb(info.c_str());
    if (driver_->PQstatus(handle_) != CONNECTION_OK)
      ADD_FAILURE() << "raw connect: " << driver_->PQerrorMessage(handle_);
    Exec("SET client_encoding = 'WIN1250'; SET DateStyle = 'ISO, YMD'; SET TimeZone = 'UTC'");
  }
  ~TRawPg() { driver_->PQfinish(handle_); }
  TRawPg(const TRawPg&) = delete;
  TRawPg& operator=(const TRawPg&) = delete;

  void Exec(const std::string& sql) {
    PGresult* result = driver_->PQexec(handle_, sql.c_str());
    const ExecStatusType status = driver_->PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      ADD_FAILURE() << sql << ": " << driver_->PQresultErrorMessage(result);
    driver_->PQclear(result);
  }
  // The first column of every row, as the client hands it out.
  std::vector<TRawValue> Column(const std::string& sql) {
    std::vector<TRawValue> values;
    PGresult* result = driver_->PQexec(handle_, sql.c_str());
    for (int row = 0; row < driver_->PQntuples(result); ++row)
      values.push_back(
          driver_->PQgetisnull(result, row, 0)
              ? std::nullopt
              : TRawValue(std::string(driver_->PQgetvalue(result, row, 0),
                                      static_cast<size_t>(driver_->PQgetlength(result, row, 0)))));
    driver_->PQclear(result);
    return values;
  }

 private:
  Ref<IDbPostgreSQLPlainDriver> driver_;
  PGconn* handle_ = nullptr;
};

// What the judge's text says of a value.
enum TKind { kInteger, kDecimal, kFloat, kBoolean, kMoment, kTime, kBytes, kText };

// A value that refuses: the getter must raise.
struct TRefusal {};

// The whole text as an integer, or none.
std::optional<long long> IntegerOf(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != 0 || text.empty()) return std::nullopt;
  return value;
}

// The number of a float text; `single`: as the single float it names.
double DoubleOf(const std::string& text, bool single = false) {
  if (text == "Infinity") return INFINITY;
  if (text == "-Infinity") return -INFINITY;
  if (text == "NaN") return NAN;
  return single ? std::strtof(text.c_str(), nullptr) : std::strtod(text.c_str(), nullptr);
}

bool SameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// The moment a date-time text names in days, its offset ignored; none for
// the endless dates and those before Christ.
std::optional<long double> MomentOf(const std::string& text, bool timeOnly) {
  if (text.find("infinity") != std::string::npos || text.ends_with(" BC")) return std::nullopt;
  long double days = 0;
  size_t at = 0;
  if (!timeOnly) {
    days = EncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                      std::stoi(text.substr(8, 2)));
    if (text.size() == 10) return days;
    at = 11;
  }
  long double seconds = std::stoi(text.substr(at, 2)) * 3600.0L +
                        std::stoi(text.substr(at + 3, 2)) * 60.0L +
                        std::stoi(text.substr(at + 6, 2));
  if (text.size() > at + 8 && text[at + 8] == '.') {
    size_t end = at + 9;
    long double unit = 0.1L;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
      seconds += (text[end] - '0') * unit;
      unit /= 10;
      ++end;
    }
  }
  return days + seconds / 86400.0L;
}

// The bytes of a bytea text in the server's hexadecimal output.
std::string BytesOf(const std::string& text) {
  std::string bytes;
  for (size_t i = 2; i + 1 < text.size(); i += 2)
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}

struct TCase {
  const char* Type;
  TKind Kind;
  std::vector<std::string> Literals;  // SQL literals, "NULL" among them
};

class PostgreSQLJudgedValuesTest : public PostgreSQLServerTest {};

// One read path's getters against the judge's text of one value.
// `asText`: the column holds a value no date-time holds, so the cache keeps
// the column as the server's texts.
void Judge(IDbResultSet& rs, const TCase& c, const TRawValue& raw, bool cached, bool asText) {
  const int32_t v = 2;
  if (!raw) {
    EXPECT_TRUE(rs.IsNull(v));
    rs.GetString(v);
    EXPECT_TRUE(rs.WasNull());
    return;
  }
  const std::string& text = *raw;
  EXPECT_FALSE(rs.IsNull(v));
  const auto refuses = [&](const std::function<void()>& getter) {
    EXPECT_THROW(getter(), EDbSQLException);
  };
  switch (c.Kind) {
    case kInteger: {
      const long long value = *IntegerOf(text);
      EXPECT_EQ(rs.GetString(v), text);
      EXPECT_EQ(rs.GetLong(v), value);
      EXPECT_EQ(rs.GetDouble(v), static_cast<double>(value));
      if (value >= INT32_MIN && value <= INT32_MAX) {
        EXPECT_EQ(rs.GetInt(v), value);
      } else {
        refuses([&] { rs.GetInt(v); });
      }
      if (value >= INT16_MIN && value <= INT16_MAX) {
        EXPECT_EQ(rs.GetShort(v), value);
      } else {
        refuses([&] { rs.GetShort(v); });
      }
      EXPECT_EQ(rs.GetBoolean(v), value != 0);
      break;
    }
    case kDecimal: {
      EXPECT_EQ(rs.GetString(v), text);
      EXPECT_TRUE(SameDouble(rs.GetDouble(v), DoubleOf(text))) << rs.GetDouble(v);
      const std::optional<long long> whole = IntegerOf(text);
      if (whole) {
        EXPECT_EQ(rs.GetLong(v), *whole);
      }
      break;
    }
    case kFloat: {
      const bool single = std::string(c.Type) == "float4";
      const double value = DoubleOf(text, single);
      EXPECT_TRUE(SameDouble(rs.GetDouble(v), value)) << rs.GetDouble(v);
      // The text reads back as the same number (the server's own text on
      // its result, the shortest that does on the cache).
      const std::string shown = rs.GetString(v);
      if (!cached) {
        EXPECT_EQ(shown, text);
      }
      EXPECT_TRUE(SameDouble(DoubleOf(shown, single), value)) << shown;
      break;
    }
    case kBoolean:
      EXPECT_EQ(rs.GetBoolean(v), text == "t");
      EXPECT_EQ(rs.GetInt(v), text == "t" ? 1 : 0);
      EXPECT_EQ(rs.GetLong(v), text == "t" ? 1 : 0);
      // The layer's text of a boolean, on every path.
      EXPECT_EQ(rs.GetString(v), text == "t" ? "True" : "False");
      EXPECT_EQ(rs.GetUnicodeString(v), text == "t" ? u"True" : u"False");
      break;
    case kMoment:
    case kTime: {
      const bool zoned = std::string(c.Type).find("tz") != std::string::npos;
      const std::optional<long double> moment = MomentOf(text, c.Kind == kTime);
      std::string shown = rs.GetString(v);
      if (!moment) {
        EXPECT_EQ(shown, text);
        refuses([&] { rs.GetDate(v); });
        refuses([&] { rs.GetTimestamp(v); });
        break;
      }
      // The cache holds a timestamp with a time zone as the time it shows.
      const size_t offset = text.find_first_of("+-", text.find(':'));
      if (cached && zoned && !asText && c.Kind == kMoment && offset != std::string::npos) {
        EXPECT_EQ(shown, text.substr(0, offset));
      } else {
        EXPECT_EQ(shown, text);
      }
      // A late date-time double is exact to some tens of microseconds.
      const long double tolerance = 5e-5L / 86400;
      if (c.Kind == kTime) {
        EXPECT_NEAR(rs.GetTime(v), static_cast<double>(*moment), static_cast<double>(tolerance));
      } else {
        EXPECT_NEAR(rs.GetTimestamp(v), static_cast<double>(*moment),
                    static_cast<double>(tolerance));
        EXPECT_EQ(rs.GetDate(v), std::trunc(static_cast<double>(*moment)));
      }
      break;
    }
    case kBytes: {
      const std::string bytes = BytesOf(text);
      const TByteDynArray got = rs.GetBytes(v);
      EXPECT_EQ(std::string(got.begin(), got.end()) == bytes, true)
          << got.size() << " bytes instead of " << bytes.size();
      break;
    }
    case kText:
      EXPECT_EQ(rs.GetString(v), text);
      break;
  }
}

TEST_F(PostgreSQLJudgedValuesTest, EveryGetterOfEveryPathAgreesWithTheClientLibrary) {
  const std::string czech =
      "P\xF8\xEDli\x9A \x9Elu\x9Do\xE8k\xFD k\xF9\xF2 \xDAP\xC9L "
      "\xCC\x8A\xC8\xD8\x8E\xDD\xC1\xCD\xC9\xD9\xDA\x8D\xCF\xD2";
  const std::vector<TCase> cases = {
      {"int2", kInteger, {"-32768", "32767", "0", "NULL"}},
      {"int4", kInteger, {"-2147483648", "2147483647"}},
      {"int8",
       kInteger,
       {"-9223372036854775808", "9223372036854775807", "9007199254740993", "NULL"}},
      {"numeric",
       kDecimal,
       {"'NaN'", "12345678901234567890.123456789012345678901234567890",
        "-0.000000000000000000000000000001", "100.000000000000001", "NULL"}},
      {"numeric(65,30)",
       kDecimal,
       {"'99999999999999999999999999999999999.999999999999999999999999999999'"}},
      {"float8",
       kFloat,
       {"'NaN'", "'Infinity'", "'-Infinity'", "'-0'", "0.30000000000000004",
        "1.7976931348623157e308", "5e-324", "0.1", "NULL"}},
      {"float4", kFloat, {"'-0'", "3.4028235e38", "0.1", "'NaN'"}},
      {"bool", kBoolean, {"true", "false", "NULL"}},
      {"date",
       kMoment,
       {"'0044-03-15 BC'", "'9999-12-31'", "'infinity'", "'-infinity'", "NULL", "'0001-01-01'"}},
      {"timestamp",
       kMoment,
       {"'2024-01-02 10:00:00.5'", "'9999-12-31 23:59:59.999999'", "'1900-01-01 00:00:00.000001'",
        "'0044-03-15 10:00:00 BC'", "'infinity'", "NULL"}},
      {"timestamptz",
       kMoment,
       {"'2024-01-02 12:00:00.5+00'", "'2024-06-30 23:59:59.999999+02'", "'-infinity'"}},
      {"time", kTime, {"'10:11:12.5'", "'23:59:59.999999'", "'00:00:00'", "'24:00:00'"}},
      {"timetz", kTime, {"'10:11:12+02'", "'23:59:59.999999-03:30'"}},
      {"bytea", kBytes, {"''", "'\\x00410000'", "decode(repeat('00ff7f', 349526), 'hex')", "NULL"}},
      {"text", kText, {"'" + czech + "'", "''"}},
      {"varchar(40)", kText, {"'" + czech + "'"}},
  };
  TRawPg raw;
  Exec({"SET DateStyle = 'ISO, YMD'", "SET TimeZone = 'UTC'", "SET bytea_output = 'hex'"});
  raw.Exec("SET bytea_output = 'hex'");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    raw.Exec("DROP TABLE IF EXISTS judged");
    raw.Exec(std::string("CREATE TABLE judged (id INT PRIMARY KEY, v ") + c.Type + ")");
    for (size_t i = 0; i < c.Literals.size(); ++i)
      raw.Exec("INSERT INTO judged VALUES (" + std::to_string(i) + ", " + c.Literals[i] + ")");
    const std::vector<TRawValue> judged = raw.Column("SELECT v FROM judged ORDER BY id");
    ASSERT_EQ(judged.size(), c.Literals.size());
    bool asText = false;
    for (const TRawValue& value : judged)
      asText = asText || (c.Kind == kMoment && value && !MomentOf(*value, false));
    for (TReadPath path : {kStored, kCached, kStreamed}) {
      SCOPED_TRACE(kPathNames[path]);
      const bool cached = path == kCached;
      Ref<IDbResultSet> rs = OpenOn(*Connection, path, "SELECT id, v FROM judged ORDER BY id");
      for (size_t i = 0; i < judged.size(); ++i) {
        SCOPED_TRACE(c.Literals[i].substr(0, 40));
        ASSERT_TRUE(rs->Next());
        Judge(*rs, c, judged[i], cached, asText);
      }
      EXPECT_FALSE(rs->Next());
    }
  }
}

}  // namespace
