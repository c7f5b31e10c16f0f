// The ADO driver judged by the ODBC API itself: on every ODBC source that
// runs here (MariaDB, PostgreSQL, SQLite files) the rows of a table of
// values are written and read by plain ODBC calls in the same process, and
// every getter of the driver's stored and cached results must agree with
// what those calls read (or refuse a value its type cannot hold). Row pairs
// that differ only beyond a type's lossy point are edited and deleted
// through the cached result set: the edit reaches its own row, or it is
// refused with nothing changed.

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "db/core/exact_text.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/ado/ado_driver.h"
#include "platform/rtl/code_page.h"
#include "tests/platform/ado/odbc_sources.h"

namespace {

// One ODBC source: its connection string with the account.
struct Source {
  std::string Name;
  std::function<bool()> Available;
  std::string ConnectionString;  // without the account
  std::string User;
  std::string Password;
};

void PrintTo(const Source& source, std::ostream* os) { *os << source.Name; }

const std::string& SQLiteFile() {
  static const std::string* const file = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "mx_ado_judge_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return new std::string("/tmp/mx_ado_judge.db");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(SQLiteFile()).parent_path(), ignored);
    });
    return new std::string(pattern + "/judge.db");
  }();
  return *file;
}

std::vector<Source> Sources() {
  return {
      {"MariaDB", [] { return odbc_sources::MariaDBAvailable(); },
       odbc_sources::MariaDB(odbc_sources::MariaDBDatabase()), odbc_sources::MariaDBUser(),
       odbc_sources::MariaDBPassword()},
      {"PostgreSQL", [] { return odbc_sources::PostgreSQLAvailable(); },
       odbc_sources::PostgreSQL(odbc_sources::PostgreSQLDatabase()), odbc_sources::PostgreSQLUser(),
       odbc_sources::PostgreSQLPassword()},
      {"SQLite", [] { return odbc_sources::DriversRegistered(); },
       odbc_sources::SQLite(SQLiteFile()), "", ""},
  };
}

// The judge: a connection of the ODBC API, read column by column in the
// C type that holds each kind of value whole.
class OdbcJudge {
 public:
  explicit OdbcJudge(const Source& source)
      : narrowUtf8_(source.Name != "PostgreSQL"), narrowStatements_(source.Name == "SQLite") {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::string text = source.ConnectionString;
    if (!source.User.empty()) text += ";UID=" + source.User + ";PWD=" + source.Password;
    const std::u16string wide = Cp1250ToUtf16(text);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN ret = SQLDriverConnectW(
        dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(wide.c_str())), SQL_NTS,
        out, 1024, &outLength, SQL_DRIVER_NOPROMPT);
    connected_ = SQL_SUCCEEDED(ret);
  }
  ~OdbcJudge() {
    if (connected_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  bool Connected() const { return connected_; }

  // Runs a text (from the system's code page); false on failure.
  bool Exec(const std::string& sql) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
    const SQLRETURN ret = Run(stmt, sql);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return SQL_SUCCEEDED(ret) || ret == SQL_NO_DATA;
  }
  SQLRETURN Run(SQLHSTMT stmt, const std::string& sql) {
    if (narrowStatements_) {
      std::string narrow = Cp1250ToUtf8(sql);
      return SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(narrow.data()), SQL_NTS);
    }
    std::u16string wide = Cp1250ToUtf16(sql);
    return SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
  }

  struct Cell {
    bool Null = false;
    std::string Text;               // texts (code page), numbers, times
    std::u16string Wide;            // texts as the source gave them
    std::string Bytes;              // binary values
    double Double = 0;              // floats
    SQL_TIMESTAMP_STRUCT Moment{};  // dates and timestamps
    bool Bit = false;               // booleans
  };
  enum Kind { kNumberText, kTime, kText, kBinary, kDouble, kMoment, kBit };

  // The first column of every row of a query.
  std::vector<Cell> Read(const std::string& sql, Kind kind) {
    std::vector<Cell> cells;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
    if (!SQL_SUCCEEDED(Run(stmt, sql))) {
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      ADD_FAILURE() << "the judge could not run " << sql;
      return cells;
    }
    for (int guard = 0; guard < 1000 && SQL_SUCCEEDED(SQLFetch(stmt)); ++guard) {
      Cell cell;
      SQLLEN indicator = 0;
      switch (kind) {
        case kDouble:
          SQLGetData(stmt, 1, SQL_C_DOUBLE, &cell.Double, sizeof cell.Double, &indicator);
          break;
        case kMoment:
          SQLGetData(stmt, 1, SQL_C_TYPE_TIMESTAMP, &cell.Moment, sizeof cell.Moment, &indicator);
          break;
        case kBit: {
          unsigned char bit = 0;
          SQLGetData(stmt, 1, SQL_C_BIT, &bit, 1, &indicator);
          cell.Bit = bit != 0;
          break;
        }
        case kBinary:
        case kNumberText:
        case kTime:
        case kText: {
          // Piece by piece, whatever the length.
          const bool binary = kind == kBinary;
          const bool wideText = kind == kText && !narrowUtf8_;
          std::string whole;
          std::vector<char> piece(65536);
          for (int part = 0; part < 100000; ++part) {
            const SQLRETURN r =
                SQLGetData(stmt, 1,
                           binary     ? SQL_C_BINARY
                           : wideText ? SQL_C_WCHAR
                                      : SQL_C_CHAR,
                           piece.data(), static_cast<SQLLEN>(piece.size()), &indicator);
            if (r == SQL_NO_DATA || indicator == SQL_NULL_DATA) break;
            if (!SQL_SUCCEEDED(r)) {
              ADD_FAILURE() << "the judge could not read " << sql;
              break;
            }
            const size_t room = piece.size() - (binary ? 0 : wideText ? 2 : 1);
            const size_t got = indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room
                                   ? room
                                   : static_cast<size_t>(indicator);
            whole.append(piece.data(), got);
            if (r == SQL_SUCCESS) break;
          }
          if (indicator != SQL_NULL_DATA) {
            if (binary) {
              cell.Bytes = whole;
            } else if (wideText) {
              cell.Wide.assign(reinterpret_cast<const char16_t*>(whole.data()), whole.size() / 2);
              cell.Text = Utf16ToCp1250(cell.Wide);
            } else if (kind == kText) {
              cell.Text = Utf8ToCp1250(whole);
              cell.Wide = Cp1250ToUtf16(cell.Text);
            } else {
              cell.Text = whole;
            }
          }
          break;
        }
      }
      cell.Null = indicator == SQL_NULL_DATA;
      cells.push_back(cell);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return cells;
  }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  // The MariaDB driver's wide texts lose a letter where the UTF-8 form is
  // longer: its texts are read as UTF-8 (the connection's character set),
  // as are the SQLite driver's, which has no wide entry points (the driver
  // manager would convert by the process's locale), and whose statement
  // texts are sent so too.
  bool narrowUtf8_ = false;
  bool narrowStatements_ = false;
};

Ref<IDbConnection> ConnectLayer(const Source& source) {
  RegisterAdoDriver();
  std::string url = "dbc:ado:" + source.ConnectionString;
  if (!source.User.empty()) url += "?UID=" + source.User + ";PWD=" + source.Password;
  return DriverManager->GetConnection(url);
}

// "Příliš žluťoučký kůň úpěl ďábelské ódy ĚŠČŘŽÝÁÍÉŮÚŤĎŇ": 53 letters.
const std::string kCzech = "Příliš žluťoučký kůň úpěl ďábelské ódy ĚŠČŘŽÝÁÍÉŮÚŤĎŇ";

struct ValueCase {
  std::string Type;
  OdbcJudge::Kind Kind;
  std::vector<std::string> Values;  // SQL expressions
};

std::vector<ValueCase> SourceValueCases(const std::string& source);

// `count` rows of integers, with a null among them, and of texts (Czech,
// short, null by turns): more rows than one fetch brings.
std::vector<ValueCase> ManyRowCases(const std::string& czech, int count) {
  ValueCase integers{"INT", OdbcJudge::kNumberText, {}};
  ValueCase texts{"VARCHAR(53)", OdbcJudge::kText, {}};
  for (int i = 0; i < count; ++i) {
    integers.Values.push_back(i == count / 2 ? "NULL" : std::to_string(i * 7919 - 1000000));
    texts.Values.push_back(i % 3 == 0   ? czech
                           : i % 3 == 1 ? "'v" + std::to_string(i) + "'"
                                        : "NULL");
  }
  return {integers, texts};
}

std::vector<ValueCase> ValueCases(const std::string& source) {
  std::vector<ValueCase> cases = SourceValueCases(source);
  for (ValueCase& c : ManyRowCases("'" + kCzech + "'", 600)) cases.push_back(std::move(c));
  if (source == "MariaDB") {
    // Bits of a block of rows (one byte apart in the bound array).
    ValueCase bits{"BIT(1)", OdbcJudge::kBit, {}};
    for (int i = 0; i < 300; ++i) bits.Values.push_back(i % 3 == 0 ? "b'1'" : "b'0'");
    cases.push_back(std::move(bits));
  }
  return cases;
}

std::vector<ValueCase> SourceValueCases(const std::string& source) {
  using K = OdbcJudge;
  const std::string czech = "'" + kCzech + "'";
  // Texts longer than a bound transfer takes (forty times the Czech one).
  const std::string longCzech = "REPEAT(" + czech + ", 40)";
  if (source == "MariaDB")
    return {
        {"TINYINT", K::kNumberText, {"-128", "127", "NULL"}},
        {"TINYINT UNSIGNED", K::kNumberText, {"0", "255"}},
        {"SMALLINT", K::kNumberText, {"-32768", "32767"}},
        {"SMALLINT UNSIGNED", K::kNumberText, {"65535"}},
        {"MEDIUMINT UNSIGNED", K::kNumberText, {"16777215"}},
        {"INT", K::kNumberText, {"-2147483648", "2147483647"}},
        {"INT UNSIGNED", K::kNumberText, {"4294967295"}},
        {"BIGINT",
         K::kNumberText,
         {"-9223372036854775808", "9223372036854775807", "9007199254740993", "NULL"}},
        {"BIGINT UNSIGNED", K::kNumberText, {"18446744073709551615", "9223372036854775808", "0"}},
        {"DECIMAL(65,30)",
         K::kNumberText,
         {"12345678901234567890123456789012345.123456789012345678901234567891",
          "-0.000000000000000000000000000001", "0", "NULL"}},
        {"DOUBLE",
         K::kDouble,
         {"1.7976931348623157e308", "0.1e0 + 0.2e0", "-2.2250738585072014e-308", "NULL"}},
        {"DATETIME(6)",
         K::kMoment,
         {"'9999-12-31 23:59:59.999999'", "'2005-03-15 10:00:00.5'", "'1000-01-01 00:00:00'"}},
        {"DATE", K::kMoment, {"'9999-12-31'", "'1000-01-01'"}},
        {"TIME(6)",
         K::kTime,
         {"'10:00:00.000001'", "'-838:59:59'", "'838:59:59.999999'", "'00:00:00'", "NULL"}},
        {"LONGBLOB", K::kBinary, {"X''", "X'00FF0061'", "REPEAT(X'00FF7F80', 262144)", "NULL"}},
        {"VARCHAR(53)", K::kText, {czech, "''", "NULL"}},
        {"TEXT", K::kText, {czech, longCzech, "''", "NULL", czech}},
        {"DECIMAL(10,2)", K::kNumberText, {"-12345678.90", "0.10", "99999999.99", "0.00", "NULL"}},
        {"DECIMAL(18,17)",
         K::kNumberText,
         {"0.12345678901234567", "-9.99999999999999999", "0.00000000000000001"}},
        {"DECIMAL(16,15)", K::kNumberText, {"0.300000000000000", "-1.000000000000001"}},
        {"BIT(1)", K::kBit, {"b'1'", "b'0'"}},
    };
  if (source == "PostgreSQL")
    return {
        {"SMALLINT", K::kNumberText, {"-32768", "32767", "NULL"}},
        {"INTEGER", K::kNumberText, {"-2147483648", "2147483647"}},
        {"BIGINT",
         K::kNumberText,
         {"-9223372036854775808", "9223372036854775807", "9007199254740993"}},
        {"NUMERIC(65,30)",
         K::kNumberText,
         {"12345678901234567890123456789012345.123456789012345678901234567891", "NULL"}},
        {"NUMERIC",
         K::kNumberText,
         {"123456789012345678901234567890.12345678901234567890123456789", "'NaN'", "-0.5", "NULL"}},
        {"DOUBLE PRECISION",
         K::kDouble,
         {"1.7976931348623157e308", "0.1::float8 + 0.2::float8", "'-0'", "'NaN'", "'Infinity'",
          "'-Infinity'", "NULL"}},
        {"TIMESTAMP",
         K::kMoment,
         {"'9999-12-31 23:59:59.999999'", "'2005-03-15 10:00:00.5'", "NULL"}},
        {"DATE", K::kMoment, {"'9999-12-31'", "'0001-01-01'"}},
        {"TIME", K::kTime, {"'10:00:00.000001'", "'23:59:59.999999'", "'00:00:00'"}},
        {"BYTEA",
         K::kBinary,
         {"'\\x'", "'\\x00ff0061'", "decode(repeat('00ff7f80', 262144), 'hex')", "NULL"}},
        {"VARCHAR(53)", K::kText, {czech, "''", "NULL"}},
        {"TEXT", K::kText, {czech, longCzech, "''", "NULL", czech}},
        {"NUMERIC(10,2)", K::kNumberText, {"-12345678.90", "0.10", "99999999.99", "0.00", "NULL"}},
        {"NUMERIC(18,17)",
         K::kNumberText,
         {"0.12345678901234567", "-9.99999999999999999", "0.00000000000000001"}},
        {"BOOLEAN", K::kBit, {"true", "false", "NULL"}},
    };
  return {
      {"BIGINT",
       K::kNumberText,
       {"-9223372036854775808", "9223372036854775807", "9007199254740993", "NULL"}},
      {"INTEGER", K::kNumberText, {"-2147483648", "2147483647"}},
      {"DOUBLE", K::kDouble, {"0.1 + 0.2", "-2.2250738585072014e-308", "NULL"}},
      {"TIMESTAMP", K::kMoment, {"'2005-03-15 10:00:00.5'", "'9999-12-31 23:59:59.999'"}},
      {"TIME", K::kTime, {"'10:00:00.5'", "'23:59:59'"}},
      {"BLOB", K::kBinary, {"X''", "X'00FF0061'", "randomblob(1048576)", "NULL"}},
      {"VARCHAR(53)", K::kText, {czech, "''", "NULL"}},
      {"TEXT",
       K::kText,
       {czech, "replace(hex(zeroblob(40)), '00', " + czech + ")", "''", "NULL", czech}},
  };
}

// A decimal integer text as a value when it fits 64 bits.
bool IntegerOf(const std::string& text, int64_t& value) {
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != 0 || text.empty()) return false;
  value = n;
  return true;
}

template <typename F>
bool Raises(F&& f) {
  try {
    f();
    return false;
  } catch (const EDbSQLException&) {
    return true;
  }
}

// The integer getters on a value: its own value, or a refusal where the
// getter's type cannot hold it.
void CheckIntegerGetters(IDbResultSet& rs, const std::string& text) {
  int64_t n = 0;
  const bool fits = IntegerOf(text, n);
  if (fits)
    EXPECT_EQ(rs.GetLong(1), n);
  else
    EXPECT_TRUE(Raises([&] { rs.GetLong(1); })) << "GetLong of " << text;
  auto narrow = [&](auto getter, int64_t low, int64_t high, const char* name) {
    if (fits && n >= low && n <= high)
      EXPECT_EQ(static_cast<int64_t>(getter()), n) << name;
    else
      EXPECT_TRUE(Raises(getter)) << name << " of " << text;
  };
  narrow([&] { return rs.GetInt(1); }, INT32_MIN, INT32_MAX, "GetInt");
  narrow([&] { return rs.GetShort(1); }, INT16_MIN, INT16_MAX, "GetShort");
  narrow([&] { return rs.GetByte(1); }, INT8_MIN, INT8_MAX, "GetByte");
}

// Every getter of the current row's first column against the judge's cell.
void CheckCell(IDbResultSet& rs, OdbcJudge::Kind kind, const OdbcJudge::Cell& judge, bool cached) {
  EXPECT_EQ(rs.IsNull(1), judge.Null);
  const std::string text = rs.GetString(1);
  EXPECT_EQ(rs.WasNull(), judge.Null);
  if (judge.Null) {
    EXPECT_EQ(text, "");
    return;
  }
  switch (kind) {
    case OdbcJudge::kNumberText: {
      long double expected = 0;
      if (judge.Text == "NaN") {
        EXPECT_EQ(text, "NaN");
        EXPECT_TRUE(std::isnan(rs.GetDouble(1)));
        EXPECT_TRUE(std::isnan(static_cast<double>(rs.GetBigDecimal(1))));
        break;
      }
      ASSERT_TRUE(IsDecimalNumberText(judge.Text)) << judge.Text;
      ASSERT_TRUE(IsDecimalNumberText(text)) << text;
      EXPECT_EQ(CompareDecimalNumberTexts(text, judge.Text), 0) << text << " / " << judge.Text;
      DecimalTextToFloat(judge.Text, expected);
      double nearest = 0;
      DecimalTextToFloat(judge.Text, nearest);
      EXPECT_EQ(rs.GetDouble(1), nearest) << judge.Text;
      EXPECT_EQ(rs.GetBigDecimal(1), expected) << judge.Text;
      if (judge.Text.find('.') == std::string::npos) {
        EXPECT_EQ(text, judge.Text);
        CheckIntegerGetters(rs, judge.Text);
      }
      break;
    }
    case OdbcJudge::kDouble: {
      const double d = rs.GetDouble(1);
      // A single float: the nearest, or a refusal beyond its range.
      if (std::isfinite(judge.Double) &&
          std::fabs(judge.Double) > std::numeric_limits<float>::max()) {
        EXPECT_TRUE(Raises([&] { rs.GetFloat(1); }));
      } else if (!std::isnan(judge.Double)) {
        EXPECT_EQ(rs.GetFloat(1), static_cast<float>(judge.Double));
      }
      if (std::isnan(judge.Double)) {
        EXPECT_TRUE(std::isnan(d));
        EXPECT_EQ(text, "NaN");
      } else {
        EXPECT_EQ(std::memcmp(&d, &judge.Double, sizeof d), 0)
            << ShortestFloatText(d) << " / " << ShortestFloatText(judge.Double);
        if (judge.Double == 0 && std::signbit(judge.Double)) {
          // (The cache writes a zero's text without its sign.)
          if (!cached) {
            EXPECT_EQ(text, "-0");
          }
        } else {
          EXPECT_EQ(text, ShortestFloatText(judge.Double));
        }
      }
      break;
    }
    case OdbcJudge::kMoment: {
      const SQL_TIMESTAMP_STRUCT& m = judge.Moment;
      TDbMomentParts expected;
      expected.Year = m.year;
      expected.Month = m.month;
      expected.Day = m.day;
      expected.Hours = m.hour;
      expected.Minutes = m.minute;
      expected.Seconds = m.second;
      expected.Micros = static_cast<int>(m.fraction / 1000);
      long double exact = 0;
      ASSERT_TRUE(MomentPartsToDays(expected, exact));
      TDbMomentParts read;
      ASSERT_TRUE(ReadDateTimeText(text, read)) << text;
      EXPECT_EQ(read.Year, expected.Year) << text;
      EXPECT_EQ(read.Month, expected.Month) << text;
      EXPECT_EQ(read.Day, expected.Day) << text;
      EXPECT_EQ(read.Hours, expected.Hours) << text;
      EXPECT_EQ(read.Minutes, expected.Minutes) << text;
      EXPECT_EQ(read.Seconds, expected.Seconds) << text;
      EXPECT_EQ(read.Micros, expected.Micros) << text;
      const TDateTime moment = rs.GetTimestamp(1);
      // The nearest double, on its own day (the row cache keeps the moment
      // exactly, but its TDateTime of one this late is the next midnight).
      EXPECT_NEAR(static_cast<double>(moment), static_cast<double>(exact), 5e-10) << text;
      const double day = static_cast<double>(std::trunc(exact));
      if (!cached) {
        EXPECT_EQ(std::trunc(moment), day) << text;
        EXPECT_EQ(rs.GetDate(1), day) << text;
      }
      break;
    }
    case OdbcJudge::kTime: {
      TDbMomentParts expected, read;
      ASSERT_TRUE(ReadTimeText(judge.Text, expected)) << judge.Text;
      ASSERT_TRUE(ReadTimeText(text, read)) << text;
      EXPECT_EQ(read.Negative, expected.Negative) << text;
      EXPECT_EQ(read.Hours, expected.Hours) << text;
      EXPECT_EQ(read.Minutes, expected.Minutes) << text;
      EXPECT_EQ(read.Seconds, expected.Seconds) << text;
      EXPECT_EQ(read.Micros, expected.Micros) << text;
      EXPECT_NEAR(rs.GetTime(1), DurationPartsToDays(expected), 1e-12) << text;
      break;
    }
    case OdbcJudge::kText:
      EXPECT_EQ(text, judge.Text);
      EXPECT_EQ(rs.GetUnicodeString(1), judge.Wide);
      break;
    case OdbcJudge::kBinary: {
      EXPECT_EQ(text.size(), judge.Bytes.size());
      EXPECT_TRUE(text == judge.Bytes);
      const TByteDynArray bytes = rs.GetBytes(1);
      EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == judge.Bytes);
      Ref<IDbBlob> blob = rs.GetBlob(1);
      ASSERT_TRUE(blob);
      EXPECT_FALSE(blob->IsEmpty());  // an empty value is no null
      EXPECT_TRUE(blob->GetString() == judge.Bytes);
      break;
    }
    case OdbcJudge::kBit:
      EXPECT_EQ(rs.GetBoolean(1), judge.Bit);
      EXPECT_EQ(rs.GetInt(1), judge.Bit ? 1 : 0);
      break;
  }
}

class AdoJudge : public testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    if (!GetParam().Available()) {
      if (odbc_sources::Required()) FAIL() << "no " << GetParam().Name << " through ODBC";
      GTEST_SKIP() << "no " << GetParam().Name << " through ODBC";
    }
    Judge = std::make_unique<OdbcJudge>(GetParam());
    ASSERT_TRUE(Judge->Connected());
    Connection = ConnectLayer(GetParam());
  }
  // `cached`: through the row cache of an updatable result (over a
  // forward-only record set); `forwardOnly`: a forward-only result set
  // (over a forward-only record set); neither: the scrollable result set
  // over a static record set.
  Ref<IDbResultSet> Open(const std::string& sql, bool cached, bool forwardOnly = false) {
    Ref<IDbStatement> statement = Connection->CreateStatement();
    if (cached) statement->SetResultSetConcurrency(raUpdatable);
    if (forwardOnly) statement->SetResultSetType(rkForwardOnly);
    return statement->ExecuteQuery(sql);
  }

  std::unique_ptr<OdbcJudge> Judge;
  Ref<IDbConnection> Connection;
};

INSTANTIATE_TEST_SUITE_P(Sources, AdoJudge, testing::ValuesIn(Sources()),
                         [](const testing::TestParamInfo<Source>& info) {
                           return info.param.Name;
                         });

// The table of values: what the ODBC API reads is what every getter of the
// stored, the forward-only and the cached result gives (the many-row cases
// cross the blocks a forward-only record set fetches).
TEST_P(AdoJudge, EveryGetterOfEveryPathReadsWhatTheOdbcApiReads) {
  int number = 0;
  for (const ValueCase& c : ValueCases(GetParam().Name)) {
    SCOPED_TRACE(c.Type);
    // A table of its own for each type.
    const std::string table = "aj_values" + std::to_string(++number);
    ASSERT_TRUE(Judge->Exec("DROP TABLE IF EXISTS " + table));
    ASSERT_TRUE(Judge->Exec("CREATE TABLE " + table + " (id INT, v " + c.Type + ")"));
    for (size_t i = 0; i < c.Values.size(); ++i)
      ASSERT_TRUE(Judge->Exec("INSERT INTO " + table + " VALUES (" + std::to_string(i) + ", " +
                              c.Values[i] + ")"))
          << c.Values[i];
    const std::string select = "SELECT v FROM " + table + " ORDER BY id";
    const std::vector<OdbcJudge::Cell> judged = Judge->Read(select, c.Kind);
    ASSERT_EQ(judged.size(), c.Values.size());
    if (c.Kind == OdbcJudge::kText && !judged[0].Null) {
      ASSERT_EQ(judged[0].Wide.size(), 53u) << "the judge itself reads the letters short";
    }
    for (const int path : {0, 1, 2}) {
      const bool cached = path == 2;
      SCOPED_TRACE(path == 0 ? "stored" : path == 1 ? "forward-only" : "cached");
      Ref<IDbResultSet> rs = Open(select, cached, path == 1);
      for (size_t row = 0; row < judged.size(); ++row) {
        SCOPED_TRACE(c.Values[row]);
        ASSERT_TRUE(rs->Next());
        CheckCell(*rs, c.Kind, judged[row], cached);
      }
      EXPECT_FALSE(rs->Next());
    }
  }
}

// Two rows differing only beyond a type's lossy point: editing or deleting
// either through the cached result set changes that row alone, or is
// refused with the layer's error and changes nothing; with the column as
// the table's key too.
TEST_P(AdoJudge, RowPairsThroughTheCacheEditTheirOwnRowOrNone) {
  struct Pair {
    std::string Type;
    OdbcJudge::Kind Kind;
    std::string First;
    std::string Second;
  };
  std::vector<Pair> pairs;
  const std::string& source = GetParam().Name;
  using K = OdbcJudge;
  if (source == "MariaDB")
    pairs = {{"BIGINT", K::kNumberText, "9007199254740992", "9007199254740993"},
             {"BIGINT UNSIGNED", K::kNumberText, "18446744073709551614", "18446744073709551615"},
             {"INT UNSIGNED", K::kNumberText, "4294967294", "4294967295"},
             {"DOUBLE", K::kDouble, "0.1", "0.10000000000000002"},
             {"DECIMAL(65,30)", K::kNumberText, "100", "100.000000000000000000000000000001"},
             {"DATETIME(6)", K::kNumberText, "'2005-03-15 10:00:00'", "'2005-03-15 10:00:00.5'"},
             {"DATETIME(6)", K::kNumberText, "'9999-12-31 23:59:59.999998'",
              "'9999-12-31 23:59:59.999999'"},
             {"TIME(6)", K::kNumberText, "'10:00:00'", "'10:00:00.5'"},
             {"TIME(6)", K::kNumberText, "'-838:59:59'", "'-838:59:58.999999'"}};
  else if (source == "PostgreSQL")
    pairs = {{"BIGINT", K::kNumberText, "9007199254740992", "9007199254740993"},
             {"DOUBLE PRECISION", K::kDouble, "0.1", "0.10000000000000002"},
             {"NUMERIC", K::kNumberText, "100", "100.0000000000000000000000000000000000001"},
             {"TIMESTAMP", K::kNumberText, "'2005-03-15 10:00:00'", "'2005-03-15 10:00:00.5'"},
             {"TIMESTAMP", K::kNumberText, "'9999-12-31 23:59:59.999998'",
              "'9999-12-31 23:59:59.999999'"},
             {"TIME", K::kNumberText, "'10:00:00'", "'10:00:00.5'"},
             {"TIME", K::kNumberText, "'10:00:00.000001'", "'10:00:00.000002'"}};
  else
    pairs = {{"BIGINT", K::kNumberText, "9007199254740992", "9007199254740993"},
             // (Not doubles: the SQLite driver itself reads 0.10000000000000002
             // as 0.1.)
             {"TIMESTAMP", K::kNumberText, "'2005-03-15 10:00:00'", "'2005-03-15 10:00:00.5'"},
             {"TIME", K::kNumberText, "'10:00:00'", "'10:00:00.5'"}};
  // What tells two of the judge's values apart.
  auto valueOf = [](const Pair& pair, const OdbcJudge::Cell& cell) {
    return pair.Kind == OdbcJudge::kDouble ? ShortestFloatText(cell.Double) : cell.Text;
  };
  int number = 0;
  for (const Pair& pair : pairs) {
    const std::string table = "aj_pair" + std::to_string(++number);
    for (bool key : {false, true}) {
      for (int target : {0, 1}) {
        for (bool remove : {false, true}) {
          SCOPED_TRACE(pair.Type + " " + pair.Second + (key ? ", key" : "") +
                       (target ? ", second row" : ", first row") +
                       (remove ? ", delete" : ", edit"));
          ASSERT_TRUE(Judge->Exec("DROP TABLE IF EXISTS " + table));
          ASSERT_TRUE(Judge->Exec("CREATE TABLE " + table + " (v " + pair.Type +
                                  (key ? " PRIMARY KEY" : "") + ", note VARCHAR(10))"));
          ASSERT_TRUE(Judge->Exec("INSERT INTO " + table + " VALUES (" + pair.First + ", 'x')"));
          ASSERT_TRUE(Judge->Exec("INSERT INTO " + table + " VALUES (" + pair.Second + ", 'x')"));
          // The rows by the judge, in the order the result will have.
          const std::vector<OdbcJudge::Cell> before =
              Judge->Read("SELECT v FROM " + table + " ORDER BY v", pair.Kind);
          ASSERT_EQ(before.size(), 2u);
          ASSERT_NE(valueOf(pair, before[0]), valueOf(pair, before[1]))
              << "the source holds one value twice";
          std::string error;
          try {
            Ref<IDbResultSet> rs = Open("SELECT v, note FROM " + table + " ORDER BY v", true);
            ASSERT_TRUE(rs->Next());
            if (target == 1) {
              ASSERT_TRUE(rs->Next());
            }
            if (remove) {
              rs->DeleteRow();
            } else {
              rs->UpdateString(2, "y");
              rs->UpdateRow();
            }
          } catch (const EDbSQLException& e) {
            error = e.Message().empty() ? "(no message)" : e.Message();
          }
          const std::vector<OdbcJudge::Cell> changed =
              Judge->Read(remove ? "SELECT v FROM " + table + " ORDER BY v"
                                 : "SELECT v FROM " + table + " WHERE note = 'y'",
                          pair.Kind);
          if (!error.empty()) {
            EXPECT_EQ(changed.size(), remove ? 2u : 0u) << error;
            ADD_FAILURE() << "refused: " << error;
          } else if (remove) {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(valueOf(pair, changed[0]), valueOf(pair, before[1 - target]));
          } else {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(valueOf(pair, changed[0]), valueOf(pair, before[target]));
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// A short load: several threads, each on a connection of its own, run
// transactions of cached read-modify-write with an insert and a delete;
// afterwards every thread's rows hold exactly what its committed
// transactions wrote (no lost update, no other thread's row touched, no
// partial transaction).
TEST_P(AdoJudge, ThreadsOnTheirOwnConnectionsLoseNothing) {
  if (GetParam().Name == "SQLite") GTEST_SKIP() << "a file takes one writer at a time";
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  constexpr int kRows = 3;
  ASSERT_TRUE(Judge->Exec("DROP TABLE IF EXISTS aj_load"));
  ASSERT_TRUE(Judge->Exec("CREATE TABLE aj_load (id INT PRIMARY KEY, n INT)"));
  for (int t = 0; t < kThreads; ++t)
    for (int r = 0; r < kRows; ++r)
      ASSERT_TRUE(
          Judge->Exec("INSERT INTO aj_load VALUES (" + std::to_string(t * 1000 + r) + ", 0)"));
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        Ref<IDbConnection> connection = ConnectLayer(GetParam());
        connection->SetTransactionIsolation(tiReadCommitted);
        connection->SetAutoCommit(false);
        const std::string low = std::to_string(t * 1000);
        const std::string high = std::to_string(t * 1000 + 999);
        for (int round = 1; round <= kRounds; ++round) {
          Ref<IDbStatement> statement = connection->CreateStatement();
          statement->SetResultSetConcurrency(raUpdatable);
          Ref<IDbResultSet> rs = statement->ExecuteQuery(
              "SELECT id, n FROM aj_load WHERE id BETWEEN " + low + " AND " + high + " AND id < " +
              std::to_string(t * 1000 + kRows) + " ORDER BY id");
          while (rs->Next()) {
            rs->UpdateInt(2, rs->GetInt(2) + 1);
            rs->UpdateRow();
          }
          // A row inserted and the one of the round before deleted.
          const int added = t * 1000 + 100 + round;
          rs->MoveToInsertRow();
          rs->UpdateInt(1, added);
          rs->UpdateInt(2, round);
          rs->InsertRow();
          connection->CreateStatement()->ExecuteUpdate("DELETE FROM aj_load WHERE id = " +
                                                       std::to_string(added - 1));
          connection->Commit();
        }
        connection->Close();
      } catch (const Exception& e) {
        failures[static_cast<size_t>(t)] = e.Message();
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(failures[static_cast<size_t>(t)], "");
    const std::vector<OdbcJudge::Cell> counts =
        Judge->Read("SELECT n FROM aj_load WHERE id BETWEEN " + std::to_string(t * 1000) + " AND " +
                        std::to_string(t * 1000 + 999) + " ORDER BY id",
                    OdbcJudge::kNumberText);
    ASSERT_EQ(counts.size(), static_cast<size_t>(kRows + 1));
    for (int r = 0; r < kRows; ++r)
      EXPECT_EQ(counts[static_cast<size_t>(r)].Text, std::to_string(kRounds));
    EXPECT_EQ(counts[kRows].Text, std::to_string(kRounds));  // the last round's insert
  }
}

}  // namespace
