// Every MySQL column type the driver maps, read through the read-only
// query's fields and compared with the value the driver's own result set
// gives for the same row: field type, value and null, with Czech text,
// NULLs, zero dates and midnight.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "db/components/dataset_utils.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/numeric_fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "tests/db/components/query_support.h"

namespace {

struct TypeCase {
  const char* Column;
  const char* Declaration;
  TFieldType FieldType;
};

// Column, declaration and the field type the dataset must give it.
const TypeCase kTypes[] = {
    {"ti", "TINYINT", ftSmallint},
    {"tu", "TINYINT UNSIGNED", ftSmallint},
    {"si", "SMALLINT", ftSmallint},
    {"su", "SMALLINT UNSIGNED", ftInteger},
    {"mi", "MEDIUMINT", ftInteger},
    {"i", "INT", ftInteger},
    {"iu", "INT UNSIGNED", ftLargeint},
    {"bi", "BIGINT", ftLargeint},
    {"fl", "FLOAT", ftFloat},
    {"db", "DOUBLE", ftFloat},
    {"de", "DECIMAL(10,2)", ftFloat},
    {"ch", "CHAR(10)", ftString},
    {"vc", "VARCHAR(40)", ftString},
    {"tx", "TEXT", ftMemo},
    {"bl", "BLOB", ftBlob},
    {"bn", "BINARY(4)", ftBytes},
    {"dt", "DATE", ftDate},
    {"tm", "TIME", ftTime},
    {"dtt", "DATETIME", ftDateTime},
    {"ts", "TIMESTAMP NULL", ftDateTime},
    {"yr", "YEAR", ftSmallint},
    {"yn", "ENUM('Y','N')", ftBoolean},
    {"en", "ENUM('a','b')", ftString},
    {"st", "SET('x','y')", ftString},
};

class QueryTypesTest : public QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    if (IsSkipped()) return;
    std::string columns = "id INT PRIMARY KEY";
    for (const TypeCase& c : kTypes) columns += std::string(", ") + c.Column + " " + c.Declaration;
    Execute(observer_, "DROP TABLE IF EXISTS q_types");
    Execute(observer_, "CREATE TABLE q_types (" + columns + ")");
    Execute(observer_,
            "INSERT INTO q_types VALUES "
            "(1, -128, 255, -32768, 65535, -8388608, -2147483647, 4294967295, "
            "-9223372036854775807, 1.5, 2.25e-300, 12345678.91, 'Žluťoučký', "
            "'Příliš žluťoučký kůň', 'úpěl ďábelské ódy', 'a\\0b', 'ab\\0d', '2005-03-15', "
            "'13:45:30', '2005-03-15 12:30:45', '2006-07-08 09:10:11', 2024, 'Y', 'b', 'x,y'),"
            "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            "(3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '', '', '', '', '0000-00-00', "
            "'00:00:00', '0000-00-00 00:00:00', NULL, 0, 'N', 'a', '')");
  }
};

// The value a field shows and the value the driver's result set gives for
// its column, both as text in the field type's terms.
std::string FieldValue(TField* field) {
  switch (field->DataType()) {
    case ftLargeint:
      return std::to_string(static_cast<TLargeintField*>(field)->AsLargeInt());
    case ftFloat:
      return std::to_string(field->AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime:
      return std::to_string(field->AsDateTime());
    case ftBoolean:
      return field->AsBoolean() ? "true" : "false";
    case ftSmallint:
    case ftInteger:
      return std::to_string(field->AsInteger());
    default:
      return field->AsString();
  }
}

std::string ResultValue(IDbResultSet* result, int32_t column, TFieldType type) {
  switch (type) {
    case ftLargeint:
      return std::to_string(result->GetLong(column));
    case ftFloat:
      return std::to_string(result->GetDouble(column));
    case ftDate:
      return std::to_string(result->GetDate(column));
    case ftTime:
      return std::to_string(result->GetTime(column));
    case ftDateTime:
      return std::to_string(result->GetTimestamp(column));
    case ftBoolean:
      return result->GetBoolean(column) ? "true" : "false";
    case ftSmallint:
    case ftInteger:
      return std::to_string(result->GetInt(column));
    case ftBytes: {
      const TByteDynArray bytes = result->GetBytes(column);
      return std::string(bytes.begin(), bytes.end());
    }
    default:
      return result->GetString(column);
  }
}

// Rows are copied field by field, or, when every field has its column's own
// type, filled by the result set itself: both give the getters' values.
TEST_F(QueryTypesTest, EveryColumnTypeArrivesWithTheResultSetsValue) {
  const struct {
    std::string Columns;
    bool FilledBySource;
  } selections[] = {
      {"*", false},  // TINYINT, FLOAT, ... take a field type of another width
      {"id, si, i, bi, db, de, ch, vc, tx, bl, bn, dt, tm, dtt, ts, yr, yn, en, st", true},
  };
  connection_.Connect();
  for (const auto& selection : selections) {
    const std::string sql = "SELECT " + selection.Columns + " FROM q_types ORDER BY id";
    Open(sql);
    EXPECT_EQ(query_.FilledBySource(), selection.FilledBySource) << sql;
    Ref<IDbResultSet> result = connection_.DbcConnection()->CreateStatement()->ExecuteQuery(sql);
    int rows = 0;
    while (!query_.Eof()) {
      ASSERT_TRUE(result->Next());
      ++rows;
      for (const TypeCase& c : kTypes) {
        TField* field = query_.FindField(c.Column);
        if (!field) continue;
        const std::string where =
            std::string(c.Column) + " row " + std::to_string(rows) + " of " + sql;
        ASSERT_EQ(field->DataType(), c.FieldType) << where;
        const int32_t column = field->FieldNo();
        const std::string expected = ResultValue(result.Get(), column, c.FieldType);
        // Midnight is a time, not NULL, whatever the driver's getter says.
        const bool expectedNull =
            c.FieldType == ftTime ? result->IsNull(column) : result->WasNull();
        EXPECT_EQ(field->IsNull(), expectedNull) << where;
        if (!expectedNull) {
          EXPECT_EQ(FieldValue(field), expected) << where;
        }
      }
      query_.Next();
    }
    EXPECT_EQ(rows, 3);
  }
}

TEST_F(QueryTypesTest, CzechTextNullsZeroDatesAndMidnight) {
  Open("SELECT * FROM q_types ORDER BY id");
  EXPECT_EQ(query_.FieldByName("vc")->AsString(), "Příliš žluťoučký kůň");
  EXPECT_EQ(query_.FieldByName("tx")->AsString(), "úpěl ďábelské ódy");
  EXPECT_EQ(query_.FieldByName("bl")->AsString(), std::string("a\0b", 3));
  EXPECT_EQ(query_.FieldByName("bn")->AsString(), std::string("ab\0d", 4));
  EXPECT_EQ(query_.FieldByName("tm")->AsString(), "13:45:30");
  query_.Next();
  for (const TypeCase& c : kTypes) EXPECT_TRUE(query_.FieldByName(c.Column)->IsNull()) << c.Column;
  EXPECT_EQ(query_.FieldByName("i")->AsInteger(), 0);  // NULL reads as 0
  query_.Next();
  // Zero dates stay NULL; midnight is a time; empty texts are no NULL.
  EXPECT_TRUE(query_.FieldByName("dt")->IsNull());
  EXPECT_TRUE(query_.FieldByName("dtt")->IsNull());
  EXPECT_FALSE(query_.FieldByName("tm")->IsNull());
  EXPECT_EQ(query_.FieldByName("tm")->AsDateTime(), 0.0);
  EXPECT_FALSE(query_.FieldByName("vc")->IsNull());
  EXPECT_FALSE(query_.FieldByName("tx")->IsNull());
  EXPECT_EQ(query_.FieldByName("tx")->AsString(), "");
}

// A read stream of a memo or blob field holds the value; a field that is not
// a blob, or a null blob, gives an empty stream.
TEST_F(QueryTypesTest, BlobsAreReadThroughStreams) {
  Open("SELECT id, tx, bl, vc FROM q_types ORDER BY id");
  auto content = [&](const char* name) {
    std::unique_ptr<TStream> stream(query_.CreateBlobStream(query_.FieldByName(name), bmRead));
    std::string text(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    if (!text.empty()) stream->ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
    return text;
  };
  EXPECT_EQ(content("tx"), "úpěl ďábelské ódy");
  EXPECT_EQ(content("bl"), std::string("a\0b", 3));
  EXPECT_EQ(content("vc"), "");
  query_.Next();
  EXPECT_EQ(content("tx"), "");
}

// A currency field over a DECIMAL column takes the value, converted from the
// row buffer's wider form, never its raw bytes (which would spill into the
// field's buffer).
TEST_F(QueryTypesTest, CurrencyFieldTakesTheValueNotTheBytes) {
  query_.SQL()->SetText("SELECT id, de, db FROM q_types ORDER BY id");
  auto* id = new TIntegerField(&query_);
  id->SetFieldName("id");
  id->SetDataSet(&query_);
  auto* amount = new TCurrencyField(&query_);
  amount->SetFieldName("de");
  amount->SetDataSet(&query_);
  auto* ratio = new TFloatField(&query_);
  ratio->SetFieldName("db");
  ratio->SetDataSet(&query_);
  query_.Open();
  EXPECT_DOUBLE_EQ(amount->AsCurrency(), 12345678.91);
  EXPECT_DOUBLE_EQ(ratio->AsFloat(), 2.25e-300);
  EXPECT_EQ(id->AsInteger(), 1);
  query_.Next();
  EXPECT_TRUE(amount->IsNull());
  query_.Next();
  EXPECT_DOUBLE_EQ(amount->AsCurrency(), 0.0);
  EXPECT_FALSE(amount->IsNull());
}

// The MySQL result set's TIME getter reads midnight as a value, as IsNull
// does.
TEST_F(QueryTypesTest, MySqlResultSetReadsMidnightTimeAsAValue) {
  connection_.Connect();
  Ref<IDbResultSet> result = connection_.DbcConnection()->CreateStatement()->ExecuteQuery(
      "SELECT tm FROM q_types WHERE id = 3");
  ASSERT_TRUE(result->Next());
  EXPECT_FALSE(result->IsNull(1));
  EXPECT_EQ(result->GetTime(1), 0.0);
  EXPECT_FALSE(result->WasNull());
}

}  // namespace

namespace {

// The row cache over MySQL results keeps a TIME of midnight as a value, so
// writing back a row of a table without key finds it by "tm = '00:00:00'".
TEST_F(QueryTypesTest, EditOfAMidnightRowFindsIt) {
  Execute(observer_, "DROP TABLE IF EXISTS q_nokey");
  Execute(observer_, "CREATE TABLE q_nokey (tm TIME, name VARCHAR(10))");
  Execute(observer_, "INSERT INTO q_nokey VALUES ('00:00:00', 'old')");
  connection_.Connect();
  Ref<IDbStatement> statement = connection_.DbcConnection()->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> result = statement->ExecuteQuery("SELECT tm, name FROM q_nokey");
  ASSERT_TRUE(result->Next());
  EXPECT_FALSE(result->IsNull(1));
  try {
    result->UpdateString(2, "new");
    result->UpdateRow();
  } catch (const EDbSQLException& e) {
    ADD_FAILURE() << e.Message();
  }
  EXPECT_EQ(QueryValue(observer_, "SELECT name FROM q_nokey"), "new");
}

}  // namespace

namespace {

// A query whose class converts through a DataConvert of its own (the
// platform's, counted): its date-time fields take the general way.
class TOwnConvertQuery : public TDbReadOnlyQuery {
 public:
  explicit TOwnConvertQuery(TComponent* AOwner = nullptr) : TDbReadOnlyQuery(AOwner) {}
  int Converts = 0;

 protected:
  void DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative) override {
    ++Converts;
    TDbReadOnlyQuery::DataConvert(Field, Source, Dest, ToNative);
  }
};

// Date-times read by a plain query equal to the bit those of a query with
// its own DataConvert, which is asked on every read: before 1899-12-30
// (negative values with a time of day) and after, to the last day, with
// milliseconds.
TEST_F(QueryServerTest, DateTimesReadAlikeWithAndWithoutOwnDataConvert) {
  const char* const kMoments[] = {
      "1000-01-01 00:00:00.000", "1000-01-01 23:59:59.999", "1899-12-29 12:00:00.001",
      "1899-12-30 00:00:00.000", "1899-12-30 00:00:00.001", "1970-01-01 23:59:59.500",
      "2005-03-15 12:30:45.123", "9999-12-31 23:59:59.999"};
  Execute(observer_, "DROP TABLE IF EXISTS q_moments");
  Execute(observer_, "CREATE TABLE q_moments (id INT PRIMARY KEY, m DATETIME(3))");
  std::string values;
  int id = 0;
  for (const char* moment : kMoments)
    values += (values.empty() ? "(" : ", (") + std::to_string(++id) + ", '" + moment + "')";
  Execute(observer_, "INSERT INTO q_moments VALUES " + values);
  const std::string sql = "SELECT id, m FROM q_moments ORDER BY id";
  TOwnConvertQuery own;
  own.SetConnection(&connection_);
  own.SQL()->SetText(sql);
  own.Open();
  Open(sql);
  size_t rows = 0;
  for (; !query_.Eof() && rows < std::size(kMoments); ++rows) {
    ASSERT_FALSE(own.Eof());
    const int converts = own.Converts;
    const TDateTime plain = query_.FieldByName("m")->AsDateTime();
    const TDateTime general = own.FieldByName("m")->AsDateTime();
    EXPECT_GT(own.Converts, converts) << kMoments[rows];
    EXPECT_EQ(std::bit_cast<uint64_t>(plain), std::bit_cast<uint64_t>(general)) << kMoments[rows];
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(plain, y, mo, d, h, mi, s, ms);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    EXPECT_STREQ(text, kMoments[rows]);
    query_.Next();
    own.Next();
  }
  EXPECT_EQ(rows, std::size(kMoments));
  EXPECT_TRUE(own.Eof());
}

}  // namespace
