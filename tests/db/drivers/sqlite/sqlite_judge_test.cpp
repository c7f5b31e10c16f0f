// The SQLite driver judged by the engine's own C library in the same
// process: rows written by the library (as any other program writes them)
// read through every getter on the native and on the cached result agree
// with what the library reads; what the driver writes the library reads
// as the same values; files of earlier versions of the driver (cp1250
// texts, coded binary texts) still read; and editing one of two rows that
// differ only beyond a type's lossy point changes that row or nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/read_only_query.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/sqlite/sqlite_connection.h"
#include "db/drivers/sqlite/sqlite_plain_driver.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/drivers/sqlite/sqlite_fixture.h"

namespace {

// Czech text of 53 letters and blanks (cp1250, the layer's text).
const std::string kCzech = "Příliš žluťoučký kůň úpěl ďábelské ódy ĚŠČŘŽÝÁÍÉŮÚŤĎŇ";

// A statement of the judge, finalized however the case ends.
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TJudgeStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The database file as another program of the engine sees it.
class Judge {
 public:
  explicit Judge(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw Exception("judge: cannot open");
    sqlite3_busy_timeout(db_, 10000);
  }
  ~Judge() { sqlite3_close_v2(db_); }
  Judge(const Judge&) = delete;
  Judge& operator=(const Judge&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : "?";
      sqlite3_free(error);
      throw Exception("judge: " + message + " in " + sql);
    }
  }
  // Runs `sql` with one parameter bound by `bind`.
  void Insert(const std::string& sql, const std::function<int(sqlite3_stmt*)>& bind) {
    TJudgeStatement statement = Prepare(sql);
    const int bound = bind(statement.get());
    if (bound != SQLITE_OK || sqlite3_step(statement.get()) != SQLITE_DONE)
      throw Exception("judge: insert failed");
  }
  TJudgeStatement Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw Exception(std::string("judge: ") + sqlite3_errmsg(db_));
    return TJudgeStatement(statement);
  }

 private:
  sqlite3* db_ = nullptr;
};

using TBind = std::function<int(sqlite3_stmt*)>;

TBind Int64(int64_t value) {
  return [value](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 1, value); };
}
TBind Double(double value) {
  return [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 1, value); };
}
// A text of the file (UTF-8).
TBind Text(const std::string& utf8) {
  return [utf8](sqlite3_stmt* s) {
    return sqlite3_bind_text(s, 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  };
}
TBind Blob(const std::string& bytes) {
  return [bytes](sqlite3_stmt* s) {
    // A pointer that is never null: an empty blob, not NULL.
    return sqlite3_bind_blob(s, 1, bytes.data() ? bytes.data() : "", static_cast<int>(bytes.size()),
                             SQLITE_TRANSIENT);
  };
}
TBind Null() {
  return [](sqlite3_stmt* s) { return sqlite3_bind_null(s, 1); };
}

std::string EveryByte() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

std::string Megabyte() {
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

// Whether two doubles are the same value (signed zeros told apart).
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// A getter of a narrower type: the value where the type holds it, else an
// error (never another value).
template <typename T, typename Getter>
void ExpectNarrow(Getter get, int64_t value, const char* name) {
  if (value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()) {
    EXPECT_EQ(static_cast<int64_t>(get()), value) << name;
  } else {
    EXPECT_THROW(get(), EDbSQLException) << name << " of " << value;
  }
}

// A time text without the zeros that end its fraction (and without a
// fraction of zero): "10:00:00.500000" and "10:00:00.5" are one value.
std::string TrimFraction(std::string text) {
  const size_t point = text.rfind('.');
  if (point == std::string::npos || text.find(':') == std::string::npos || point < text.find(':'))
    return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// The shortest text that reads back as the double, with a decimal point or
// an exponent.
std::string ShortestText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Every getter that applies to the value the judge reads agrees with it.
void Agree(IDbResultSet& rs, sqlite3_stmt* judge) {
  const int kind = sqlite3_column_type(judge, 1);
  EXPECT_EQ(rs.IsNull(2), kind == SQLITE_NULL);
  switch (kind) {
    case SQLITE_NULL:
      EXPECT_EQ(rs.GetString(2), "");
      EXPECT_TRUE(rs.WasNull());
      break;
    case SQLITE_INTEGER: {
      const int64_t value = sqlite3_column_int64(judge, 1);
      EXPECT_EQ(rs.GetLong(2), value);
      EXPECT_EQ(rs.GetString(2), std::to_string(value));
      ExpectNarrow<int32_t>([&] { return rs.GetInt(2); }, value, "GetInt");
      ExpectNarrow<int16_t>([&] { return rs.GetShort(2); }, value, "GetShort");
      ExpectNarrow<int8_t>([&] { return rs.GetByte(2); }, value, "GetByte");
      EXPECT_EQ(rs.GetDouble(2), static_cast<double>(value));
      EXPECT_EQ(rs.GetBigDecimal(2), static_cast<long double>(value));
      break;
    }
    case SQLITE_FLOAT: {
      const double value = sqlite3_column_double(judge, 1);
      EXPECT_TRUE(SameDouble(rs.GetDouble(2), value)) << rs.GetDouble(2) << " " << value;
      EXPECT_TRUE(SameDouble(static_cast<double>(rs.GetBigDecimal(2)), value))
          << static_cast<double>(rs.GetBigDecimal(2)) << " " << value;
      if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        EXPECT_THROW(rs.GetFloat(2), EDbSQLException);
      } else {
        EXPECT_TRUE(SameDouble(rs.GetFloat(2), static_cast<float>(value)));
      }
      // The text reads back as the same double; a decimal column's is the
      // shortest such text (with a decimal point when it is whole).
      const std::string text = rs.GetString(2);
      EXPECT_TRUE(SameDouble(std::strtod(text.c_str(), nullptr), value)) << text;
      if (rs.GetMetadata()->GetColumnType(2) == stBigDecimal && std::isfinite(value)) {
        EXPECT_EQ(text, ShortestText(value));
      }
      break;
    }
    case SQLITE_TEXT: {
      const std::string utf8(reinterpret_cast<const char*>(sqlite3_column_text(judge, 1)),
                             static_cast<size_t>(sqlite3_column_bytes(judge, 1)));
      const TDbSQLType type = rs.GetMetadata()->GetColumnType(2);
      if (type == stTime || type == stTimestamp) {
        // The cache holds the moment: its text has the column's digits.
        EXPECT_EQ(TrimFraction(rs.GetString(2)), TrimFraction(utf8));
      } else {
        EXPECT_EQ(rs.GetString(2), Utf8ToCp1250(utf8));
      }
      break;
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(judge, 1));
      const std::string bytes(data ? data : "",
                              static_cast<size_t>(sqlite3_column_bytes(judge, 1)));
      EXPECT_EQ(BytesToString(rs.GetBytes(2)), bytes);
      if (rs.GetMetadata()->GetColumnType(2) == stBinaryStream) {
        EXPECT_EQ(rs.GetBlob(2)->GetString(), bytes);
      }
      EXPECT_FALSE(rs.WasNull());
      break;
    }
  }
}

// The 2.8 client as a library without the typed row reading binds it: the
// driver reads every value from the texts of sqlite_step.
class TextOnlyPlainDriver : public TDbSQLite28PlainDriver {
 public:
  bool HasTypedRows() override { return false; }
};

class SQLiteJudgeTest : public SQLiteFixture {
 protected:
  void SetUp() override {
    SQLiteFixture::SetUp();
    Connection = Connect();
    Engine = std::make_unique<Judge>(File());
  }
  void TearDown() override {
    Engine.reset();
    Connection = nullptr;
    SQLiteFixture::TearDown();
  }
  // A connection to the file through TextOnlyPlainDriver.
  Ref<IDbConnection> ConnectTextOnly() {
    const std::string url = "dbc:sqlite:" + File();
    Ref<IDbSQLitePlainDriver> plain(new TextOnlyPlainDriver);
    plain->Initialize();
    Ref<IDbConnection> connection(new TDbSQLiteConnection(DriverManager->GetDriver(url), url, plain,
                                                          "", 0, File(), "", "", nullptr));
    connection->Open();
    return connection;
  }
  // A query's result: native (forward-only) or cached (scrollable), through
  // `through` (the test's connection when null).
  Ref<IDbResultSet> Open(const std::string& sql, bool cached,
                         const Ref<IDbConnection>& through = nullptr) {
    Ref<IDbStatement> statement = (through ? through : Connection)->CreateStatement();
    statement->SetResultSetType(cached ? rkScrollInsensitive : rkForwardOnly);
    if (cached) statement->SetResultSetConcurrency(raUpdatable);
    return statement->ExecuteQuery(sql);
  }

  // What the library reads of the table's rows, in their order: the
  // column quoted as the engine quotes it, a blank and the note.
  std::vector<std::string> StoredRows(const std::string& table, const std::string& column) {
    std::vector<std::string> seen;
    TJudgeStatement s =
        Engine->Prepare("SELECT quote(" + column + "), note FROM " + table + " ORDER BY rowid");
    while (sqlite3_step(s.get()) == SQLITE_ROW)
      seen.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0))) +
                     " " + reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
    return seen;
  }
  // Sets the note of the second row of the query to "y", or deletes that
  // row: through the cached result set, or through an updatable dataset on
  // a connection component of its own. The layer's message when the post
  // was refused, else "".
  std::string PostToSecondRow(const std::string& select, bool remove, bool dataset) {
    try {
      if (dataset) {
        TDbConnection connection(nullptr);
        connection.SetProtocol("sqlite");
        connection.SetDatabase(File());
        TDbQuery query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText(select);
        query.Open();
        query.Next();
        if (remove) {
          query.Delete();
        } else {
          query.Edit();
          query.FieldByName("note")->SetAsString("y");
          query.Post();
        }
      } else {
        Ref<IDbResultSet> rs = Open(select, true);
        if (!rs->Next() || !rs->Next()) {
          ADD_FAILURE() << "the query has no second row";
          return "(no second row)";
        }
        if (remove) {
          rs->DeleteRow();
        } else {
          rs->UpdateString(rs->FindColumn("note"), "y");
          rs->UpdateRow();
        }
      }
    } catch (const Exception& e) {
      return e.Message().empty() ? "(no message)" : e.Message();
    }
    return "";
  }

  Ref<IDbConnection> Connection;
  std::unique_ptr<Judge> Engine;
};

// Values the library writes, in columns of each declared type, read by
// every getter on both paths as the library reads them.
TEST_F(SQLiteJudgeTest, EveryGetterAgreesWithTheEnginesLibrary) {
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t k53 = int64_t{1} << 53;
  const double kInf = std::numeric_limits<double>::infinity();
  const std::vector<TBind> wide = {
      Int64(kMin), Int64(kMax), Int64(k53 + 1), Int64(-k53 - 1), Int64(INT32_MIN - int64_t{1}),
      Int64(0),    Null()};
  const std::vector<TBind> doubles = {
      Double(std::nan("")), Double(kInf),       Double(-kInf),  Double(-0.0),
      Double(0.1 + 0.2),    Double(0.1),        Double(5e-324), Double(1.7976931348623157e308),
      Double(-2.5),         Double(1e15 + 0.5), Null()};
  struct Column {
    const char* Type;
    std::vector<TBind> Values;
  };
  const Column columns[] = {
      {"INTEGER", wide},
      {"BIGINT", wide},
      {"INT", {Int64(INT32_MIN), Int64(INT32_MAX), Int64(-1)}},
      {"SMALLINT", {Int64(INT16_MIN), Int64(INT16_MAX)}},
      {"TINYINT", {Int64(INT8_MIN), Int64(INT8_MAX)}},
      // The engine keeps a whole number that fits as an integer, anything
      // else as a double.
      {"NUMERIC",
       {Text("0.5"), Text("12345678901234567890"), Text("9223372036854775807"), Text("-0.25"),
        Int64(k53 + 1), Null()}},
      // Floats of a decimal column: plain decimals of up to its scale (read
      // at once) and the others (read from their texts).
      {"NUMERIC(10,2)",
       {Double(12.34), Double(-0.05), Double(0.01), Double(0.001), Double(99999999.99),
        Double(-1234567.5), Double(0.1 + 0.2), Double(1e15 + 0.5), Double(12.345), Double(1e300),
        Double(5e-324), Double(2251799813685.25), Int64(kMax), Int64(-7)}},
      {"DECIMAL(30,15)",
       {Text("123456789012345.123456789012345"), Int64(kMin), Text("0.1"), Null()}},
      {"DOUBLE", doubles},
      {"REAL", doubles},
      {"TEXT", {Text(Cp1250ToUtf8(kCzech)), Text(""), Text("100% %0"), Null()}},
      {"VARCHAR(60)", {Text(Cp1250ToUtf8(kCzech)), Text("it's")}},
      // The engine keeps texts longer than their declared width whole.
      {"VARCHAR(5)", {Text("abcdefghijkl"), Text(Cp1250ToUtf8(kCzech)), Text("abcde")}},
      {"TIMESTAMP",
       {Text("2005-03-15 10:00:00.5"), Text("9999-12-31 23:59:59.999999"),
        Text("2005-03-15 10:00:00")}},
      {"TIME", {Text("10:00:00.123456"), Text("23:59:59.999")}},
      {"BLOB",
       {Blob(""), Blob(EveryByte()), Blob(Megabyte()), Blob(std::string("%0%%\0", 5)),
        Blob(Cp1250ToUtf8(kCzech)), Null()}},
      {"VARBINARY(300)", {Blob(EveryByte()), Blob("")}},
  };
  // Each result read typed (the library's typed rows) and from the texts.
  const Ref<IDbConnection> textOnly = ConnectTextOnly();
  int n = 0;
  for (const Column& column : columns) {
    const std::string table = "jv" + std::to_string(++n);
    Engine->Exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v " + column.Type + ")");
    for (const TBind& bind : column.Values)
      Engine->Insert("INSERT INTO " + table + " (v) VALUES (?)", bind);
    const std::string select = "SELECT id, v FROM " + table + " ORDER BY id";
    for (int path = 0; path < 4; ++path) {
      const bool cached = (path & 1) != 0;
      const bool texts = path >= 2;
      SCOPED_TRACE(std::string(column.Type) + (cached ? ", cached" : ", native") +
                   (texts ? ", from texts" : ""));
      Ref<IDbResultSet> rs = Open(select, cached, texts ? textOnly : nullptr);
      TJudgeStatement judge = Engine->Prepare(select);
      size_t row = 0;
      while (sqlite3_step(judge.get()) == SQLITE_ROW) {
        SCOPED_TRACE("row " + std::to_string(++row));
        ASSERT_TRUE(rs->Next());
        Agree(*rs, judge.get());
      }
      EXPECT_EQ(row, column.Values.size());
      EXPECT_FALSE(rs->Next());
    }
  }
}

// The fields of a read-only query dataset (its records loaded from the
// cached rows) read what the library reads, nulls of every column
// included.
TEST_F(SQLiteJudgeTest, QueryDatasetFieldsAgreeWithTheEnginesLibrary) {
  Engine->Exec(
      "CREATE TABLE q (id INTEGER PRIMARY KEY, n NUMERIC(10,2), s VARCHAR(20), t TEXT, "
      "ts TIMESTAMP, d DOUBLE, b BLOB)");
  Engine->Exec(
      "INSERT INTO q VALUES (1, 12.34, 'abc', 'memo', '2005-03-15 12:30:45', 0.1, x'00ff25')");
  Engine->Exec("INSERT INTO q VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL)");
  Engine->Exec("INSERT INTO q VALUES (3, 7, '" + Cp1250ToUtf8(kCzech.substr(0, 20)) + "', '" +
               Cp1250ToUtf8(kCzech) + "', '2005-03-15 10:00:00.5', -2.5, x'')");
  Engine->Exec("INSERT INTO q VALUES (4, 0.1, '', '', '9999-12-31 23:59:59', 1e300, x'2530')");
  TDbConnection connection(nullptr);
  connection.SetProtocol("sqlite");
  connection.SetDatabase(File());
  TDbReadOnlyQuery query(nullptr);
  query.SetConnection(&connection);
  const std::string select = "SELECT id, n, s, t, ts, d, b FROM q ORDER BY id";
  query.SQL()->SetText(select);
  query.Open();
  TJudgeStatement judged = Engine->Prepare(select);
  sqlite3_stmt* judge = judged.get();
  auto text = [&](int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(judge, column));
    return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(judge, column)));
  };
  int rows = 0;
  while (sqlite3_step(judge) == SQLITE_ROW) {
    SCOPED_TRACE("row " + std::to_string(++rows));
    ASSERT_FALSE(query.Eof());
    for (int column = 0; column < 7; ++column) {
      TField* field = query.Fields()->Fields(column);
      const bool null = sqlite3_column_type(judge, column) == SQLITE_NULL;
      EXPECT_EQ(field->IsNull(), null) << column;
      if (null) continue;
      switch (column) {
        case 0:
          EXPECT_EQ(field->AsInteger(), sqlite3_column_int(judge, column));
          break;
        case 1:
        case 5:
          EXPECT_EQ(field->AsFloat(), sqlite3_column_double(judge, column)) << column;
          break;
        case 2:
        case 3:
          EXPECT_EQ(field->AsString(), Utf8ToCp1250(text(column))) << column;
          break;
        case 4: {
          const std::string moment = text(column);
          EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", field->AsDateTime()),
                    moment.size() == 19 ? moment + ".000" : moment + "00");
          break;
        }
        case 6:
          EXPECT_EQ(field->AsString(), text(column));
          break;
      }
    }
    query.Next();
  }
  EXPECT_EQ(rows, 4);
  EXPECT_TRUE(query.Eof());
  query.Close();
}

// Czech text in the file's UTF-8 reads as its 53 letters and blanks; what
// the driver writes, the library reads as UTF-8 and blobs byte for byte.
TEST_F(SQLiteJudgeTest, TextsAreTheFilesUtf8AndBlobsTheirBytes) {
  ASSERT_EQ(kCzech.size(), 53u);
  Exec(Connection, {"CREATE TABLE w (id INTEGER PRIMARY KEY, tx TEXT, bl BLOB)"});
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO w (tx, bl) VALUES (?, ?)");
  const std::string bytes = EveryByte();
  insert->SetString(1, kCzech);
  insert->SetBytes(2, StringToBytes(bytes));
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  // A literal in the SQL text is converted too.
  Exec(Connection, {"INSERT INTO w (tx) VALUES ('Čáp')"});

  TJudgeStatement judged = Engine->Prepare("SELECT tx, typeof(bl), bl FROM w ORDER BY id");
  sqlite3_stmt* judge = judged.get();
  ASSERT_EQ(sqlite3_step(judge), SQLITE_ROW);
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(judge, 0)), Cp1250ToUtf8(kCzech));
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(judge, 1)), "blob");
  ASSERT_EQ(sqlite3_column_bytes(judge, 2), 256);
  EXPECT_EQ(std::memcmp(sqlite3_column_blob(judge, 2), bytes.data(), 256), 0);
  ASSERT_EQ(sqlite3_step(judge), SQLITE_ROW);
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(judge, 0)), Cp1250ToUtf8("Čáp"));
  judged.reset();

  // And the driver reads back its own, on both paths, and finds the row by
  // its text.
  for (bool cached : {false, true}) {
    Ref<IDbResultSet> rs = Open("SELECT id, tx, bl FROM w WHERE tx = '" + kCzech + "'", cached);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(2), kCzech);
    EXPECT_EQ(rs->GetString(2).size(), 53u);
    EXPECT_EQ(BytesToString(rs->GetBytes(3)), bytes);
  }
  // Names of the file are converted as well.
  Engine->Exec(Cp1250ToUtf8("CREATE TABLE n (\"čítač\" INT)"));
  Ref<IDbResultSet> rs = Open("SELECT * FROM n", false);
  EXPECT_EQ(rs->GetMetadata()->GetColumnLabel(1), "čítač");
}

// Files written by earlier versions of the driver: texts in cp1250 bytes
// (not well-formed UTF-8) and binary values coded as texts ("%0" for a
// zero byte, "%%" for "%") read as they were written.
TEST_F(SQLiteJudgeTest, FilesOfEarlierVersionsStillRead) {
  Engine->Exec("CREATE TABLE old (id INTEGER PRIMARY KEY, tx VARCHAR(60), bl BLOB)");
  TJudgeStatement insert = Engine->Prepare("INSERT INTO old (tx, bl) VALUES (?, ?)");
  // The raw cp1250 bytes, as the driver used to hand its texts over.
  sqlite3_bind_text(insert.get(), 1, kCzech.data(), static_cast<int>(kCzech.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(insert.get(), 2, "a%0b%%c\x9a", -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
  insert.reset();
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "native");
    Ref<IDbResultSet> rs = Open("SELECT id, tx, bl FROM old", cached);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(2), kCzech);
    EXPECT_EQ(BytesToString(rs->GetBytes(3)), std::string("a\0b%c\x9a", 6));
    EXPECT_EQ(rs->GetBlob(3)->GetString(), std::string("a\0b%c\x9a", 6));
  }
}

// The text of a time or moment keeps its fraction of a second, on both
// paths, and the value holds it.
TEST_F(SQLiteJudgeTest, TimeTextsKeepTheirFraction) {
  Exec(Connection, {"CREATE TABLE f (id INTEGER PRIMARY KEY, t TIME, ts TIMESTAMP)"});
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO f (t, ts) VALUES (?, ?)");
  const TDateTime time = EncodeTime(10, 11, 12, 500);
  const TDateTime moment = EncodeDate(2005, 3, 15) + EncodeTime(10, 0, 0, 250);
  insert->SetTime(1, time);
  insert->SetTimestamp(2, moment);
  insert->ExecuteUpdatePrepared();
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "native");
    Ref<IDbResultSet> rs = Open("SELECT id, t, ts FROM f", cached);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(2).substr(0, 12), "10:11:12.500");
    EXPECT_EQ(rs->GetString(3).substr(0, 23), "2005-03-15 10:00:00.250");
    EXPECT_NEAR(rs->GetTime(2), time, 1e-10);
    EXPECT_NEAR(rs->GetTimestamp(3), moment, 1e-9);
  }
}

// Two rows that differ only beyond a type's lossy point, written by the
// library: editing the second through the cached result set or through the
// updatable dataset changes the second and nothing else, or is refused and
// changes nothing; with the column as the table's key as well.
TEST_F(SQLiteJudgeTest, RowPairsEditTheSecondRowOrNone) {
  const int64_t k53 = int64_t{1} << 53;
  struct Pair {
    const char* Name;
    const char* Type;
    TBind First;
    TBind Second;
  };
  const Pair pairs[] = {
      {"integer 2^53", "INTEGER", Int64(k53), Int64(k53 + 1)},
      {"bigint maximum", "BIGINT", Int64(INT64_MAX - 1), Int64(INT64_MAX)},
      {"numeric 2^53", "NUMERIC", Int64(k53), Int64(k53 + 1)},
      {"double digits", "DOUBLE", Double(0.1), Double(0.10000000000000002)},
      {"timestamp fraction", "TIMESTAMP", Text("2005-03-15 10:00:00"),
       Text("2005-03-15 10:00:00.5")},
      {"time fraction", "TIME", Text("10:00:00"), Text("10:00:00.000001")},
      {"czech text", "VARCHAR(60)", Text(Cp1250ToUtf8(kCzech)), Text(Cp1250ToUtf8(kCzech + "."))},
  };
  enum Path { kResultSet, kDataset };
  int n = 0;
  for (const Pair& pair : pairs) {
    for (Path path : {kResultSet, kDataset}) {
      for (bool key : {false, true}) {
        SCOPED_TRACE(std::string(pair.Name) + (path == kDataset ? ", dataset" : ", result set") +
                     (key ? ", key" : ""));
        // The dataset's fields hold decimals as doubles, which cannot tell
        // these two apart: left to the dataset.
        if (path == kDataset && std::string(pair.Type) == "NUMERIC") continue;
        const std::string table = "jp" + std::to_string(++n);
        Engine->Exec("CREATE TABLE " + table + " (v " + pair.Type + (key ? " PRIMARY KEY" : "") +
                     ", note VARCHAR(10))");
        Engine->Insert("INSERT INTO " + table + " (v, note) VALUES (?, 'x')", pair.First);
        Engine->Insert("INSERT INTO " + table + " (v, note) VALUES (?, 'x')", pair.Second);
        auto rows = [&] { return StoredRows(table, "v"); };
        const std::vector<std::string> before = rows();
        ASSERT_EQ(before.size(), 2u);
        const std::string select = "SELECT v, note FROM " + table + " ORDER BY rowid";
        const std::string error = PostToSecondRow(select, false, path == kDataset);
        std::vector<std::string> expected = before;
        if (error.empty()) expected[1] = expected[1].substr(0, expected[1].size() - 1) + "y";
        EXPECT_EQ(rows(), expected) << error;
        // None of these pairs needs refusing: the driver holds both exactly.
        EXPECT_EQ(error, "");
      }
    }
  }
}

// A getter's value as text, for comparing the two paths.
std::string Render(int64_t value) { return std::to_string(value); }
std::string Render(int32_t value) { return std::to_string(value); }
std::string Render(bool value) { return value ? "true" : "false"; }
std::string Render(double value) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
std::string Render(long double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", value);
  return buffer;
}
std::string Render(const std::string& value) { return value; }

// What a getter gives, or that it raises, as one text.
template <typename Getter>
std::string Outcome(Getter get) {
  try {
    return Render(get());
  } catch (const EDbSQLException&) {
    return "<raises>";
  }
}

// Values of every storage class, stored by the library in columns of every
// declared type (the engine keeps what was stored, converted only by the
// column's affinity): on both paths each value reads as the library reads
// it, its text and its bytes whole, and every getter gives the same value
// or raises alike on both; a text that is no number raises in the number
// getters, never reading as 0.
TEST_F(SQLiteJudgeTest, StoredValuesReadAsStoredInEveryColumn) {
  const std::string digits70000 = std::string(70000, '7');
  const std::vector<TBind> values = {
      Int64(42), Int64(std::numeric_limits<int64_t>::min()), Double(1.5), Double(-2e300),
      Text("abc"), Text(std::string("ab\0cd", 5)), Text(Cp1250ToUtf8(kCzech)), Text("12abc"),
      Text("Infinity"), Text("-inf"), Text("12,5"), Text(""), Text(digits70000),
      Text("2024-01-01T10:00:00"), Text("Y"), Blob(EveryByte()), Blob(Megabyte()), Blob(""),
      Blob(std::string("a\0b", 3)), Null()};
  const char* const types[] = {"",        "TEXT",    "VARCHAR(10)", "INTEGER",       "SMALLINT",
                               "NUMERIC", "DECIMAL(10,2)", "DOUBLE", "BOOLEAN",     "DATE",
                               "TIMESTAMP", "TIME",  "BLOB",        "VARBINARY(4)"};
  int n = 0;
  for (const char* type : types) {
    const std::string table = "sv" + std::to_string(++n);
    Engine->Exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v " + type + ")");
    for (const TBind& bind : values)
      Engine->Insert("INSERT INTO " + table + " (v) VALUES (?)", bind);
    const std::string select = "SELECT id, v FROM " + table + " ORDER BY id";
    Ref<IDbResultSet> native = Open(select, false);
    Ref<IDbResultSet> cached = Open(select, true);
    const TDbSQLType columnType = native->GetMetadata()->GetColumnType(2);
    TJudgeStatement judged = Engine->Prepare(select);
    sqlite3_stmt* judge = judged.get();
    size_t row = 0;
    while (sqlite3_step(judge) == SQLITE_ROW) {
      SCOPED_TRACE(std::string(type) + ", row " + std::to_string(++row));
      ASSERT_TRUE(native->Next());
      ASSERT_TRUE(cached->Next());
      const int kind = sqlite3_column_type(judge, 1);
      const auto* data = static_cast<const char*>(sqlite3_column_blob(judge, 1));
      const std::string bytes(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(judge, 1)));
      for (IDbResultSet* rs : {native.Get(), cached.Get()}) {
        SCOPED_TRACE(rs == native.Get() ? "native" : "cached");
        EXPECT_EQ(rs->IsNull(2), kind == SQLITE_NULL);
        const std::string text = rs->GetString(2);
        if (kind == SQLITE_BLOB) {
          EXPECT_EQ(text, bytes);
          if (CanConvertSqlType(columnType, stBytes)) {
            EXPECT_EQ(BytesToString(rs->GetBytes(2)), bytes);
          }
        } else if (kind == SQLITE_TEXT) {
          // The file's UTF-8 as the layer's text; a binary column's texts
          // are bytes.
          const bool binary = columnType == stBinaryStream || columnType == stBytes;
          EXPECT_EQ(text, IsValidUtf8(bytes) && !binary ? Utf8ToCp1250(bytes) : bytes);
        } else if (kind == SQLITE_INTEGER) {
          EXPECT_EQ(text, std::to_string(sqlite3_column_int64(judge, 1)));
        } else if (kind == SQLITE_FLOAT) {
          EXPECT_TRUE(SameDouble(std::strtod(text.c_str(), nullptr), sqlite3_column_double(judge, 1)))
              << text;
        }
        // A text that is no number (or none a double holds) never reads
        // as one.
        double parsed;
        const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), parsed);
        const bool number =
            kind == SQLITE_INTEGER || kind == SQLITE_FLOAT ||
            (kind == SQLITE_TEXT && !bytes.empty() && end == bytes.data() + bytes.size() &&
             error == std::errc());
        if (kind != SQLITE_NULL && !number && CanConvertSqlType(columnType, stBigDecimal)) {
          EXPECT_THROW(rs->GetBigDecimal(2), EDbSQLException) << text.substr(0, 20);
          EXPECT_THROW(rs->GetDouble(2), EDbSQLException) << text.substr(0, 20);
          EXPECT_THROW(rs->GetLong(2), EDbSQLException) << text.substr(0, 20);
        }
      }
      // One rule on both paths, getter by getter.
      EXPECT_EQ(Outcome([&] { return native->GetLong(2); }),
                Outcome([&] { return cached->GetLong(2); }));
      EXPECT_EQ(Outcome([&] { return native->GetInt(2); }),
                Outcome([&] { return cached->GetInt(2); }));
      EXPECT_EQ(Outcome([&] { return native->GetDouble(2); }),
                Outcome([&] { return cached->GetDouble(2); }));
      EXPECT_EQ(Outcome([&] { return native->GetBigDecimal(2); }),
                Outcome([&] { return cached->GetBigDecimal(2); }));
      EXPECT_EQ(Outcome([&] { return native->GetBoolean(2); }),
                Outcome([&] { return cached->GetBoolean(2); }));
      EXPECT_EQ(Outcome([&] { return native->GetTimestamp(2); }),
                Outcome([&] { return cached->GetTimestamp(2); }));
      EXPECT_EQ(Outcome([&] { return BytesToString(native->GetBytes(2)); }),
                Outcome([&] { return BytesToString(cached->GetBytes(2)); }));
    }
    EXPECT_EQ(row, values.size());
    EXPECT_FALSE(native->Next());
  }
}

// Rows keyed by two forms of one value, stored by the library (two text
// forms of one moment, a number and its text, a blob and its text): editing
// or deleting the second through the cached result or the updatable dataset
// reaches the second row only, the first stays as it was; with the column
// as the table's key and as one of the columns that locate a row without a
// key. (A blob locates its row by its bytes, apart from a text of them; a
// dataset cannot load a value its field cannot hold, a text that is no
// number in an integer field: there the post is refused and nothing
// changes. An infinite double in a decimal column is held as it is.)
TEST_F(SQLiteJudgeTest, TwoFormsOfOneValueAreTwoRows) {
  struct Pair {
    const char* Type;
    TBind First;
    TBind Second;
    bool Refused = false;
    bool RefusedByDataset = false;
  };
  const Pair pairs[] = {
      {"TIMESTAMP", Text("2024-01-01 10:00:00"), Text("2024-01-01T10:00:00")},
      {"TIMESTAMP", Text("2024-01-01 10:00:00"), Text("2024-01-01 10:00:00.000")},
      {"DATETIME", Text("2024-01-01 10:00:00.5"), Text("2024-01-01 10:00:00.500")},
      {"DATE", Text("2024-01-01"), Text("2024-01-01 00:00:00")},
      {"TIME", Text("10:00:00"), Text("10:00:00.000")},
      {"", Int64(12), Text("12")},
      {"", Double(1.5), Text("1.5")},
      {"BLOB", Text("ab"), Blob("ab")},
      {"VARCHAR(10)", Text("ab"), Blob("ab")},
      {"BIGINT", Int64(12), Text("12abc"), false, true},
      {"DECIMAL(10,2)", Text("Infinity"), Double(std::numeric_limits<double>::infinity())},
      {"BOOLEAN", Text("Y"), Int64(1)},
  };
  int n = 0;
  for (const Pair& pair : pairs) {
    for (int way = 0; way < 8; ++way) {
      const bool key = (way & 1) != 0;
      const bool remove = (way & 2) != 0;
      const bool dataset = (way & 4) != 0;
      {
        SCOPED_TRACE(std::string(pair.Type) + (key ? ", key" : ", no key") +
                     (remove ? ", delete" : ", edit") + (dataset ? ", dataset" : ", result set"));
        const std::string table = "tf" + std::to_string(++n);
        Engine->Exec("CREATE TABLE " + table + " (k " + pair.Type +
                     (key ? " PRIMARY KEY" : "") + ", note VARCHAR(10))");
        Engine->Insert("INSERT INTO " + table + " (k, note) VALUES (?, 'x')", pair.First);
        Engine->Insert("INSERT INTO " + table + " (k, note) VALUES (?, 'x')", pair.Second);
        auto rows = [&] { return StoredRows(table, "k"); };
        std::vector<std::string> expected = rows();
        ASSERT_EQ(expected.size(), 2u);
        const std::string select = "SELECT k, note FROM " + table + " ORDER BY rowid";
        const std::string error = PostToSecondRow(select, remove, dataset);
        if (pair.Refused || (dataset && pair.RefusedByDataset)) {
          EXPECT_NE(error, "");
        } else {
          EXPECT_EQ(error, "");
          if (remove)
            expected.pop_back();
          else
            expected[1].back() = 'y';
        }
        EXPECT_EQ(rows(), expected);
      }
    }
  }
}

}  // namespace
