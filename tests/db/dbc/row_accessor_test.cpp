// Row buffers: layout, typed access with conversions, blob ownership,
// copying and comparison.

#include "db/dbc/row_accessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/core/exact_text.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/packed_blob.h"
#include "db/dbc/row_store.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace {

struct Col {
  TDbSQLType Type;
  int32_t Precision = 0;
};

std::unique_ptr<TDbColumnInfoList> MakeColumns(std::initializer_list<Col> cols) {
  auto list = std::make_unique<TDbColumnInfoList>();
  for (const Col& c : cols) {
    auto* info = new TDbColumnInfo;
    info->ColumnType = c.Type;
    info->Precision = c.Precision;
    list->Add(info);
  }
  return list;
}

// An accessor with its own current buffer, freed at the end.
class RowFixture {
 public:
  explicit RowFixture(std::initializer_list<Col> cols, TDbRowLayout layout = TDbRowLayout::Fixed)
      : columns(MakeColumns(cols)), acc(*columns, layout) {
    acc.AllocateRowBuffer();
  }
  ~RowFixture() { acc.DisposeRowBuffer(); }

  std::unique_ptr<TDbColumnInfoList> columns;
  TDbRowAccessor acc;
  bool isNull = false;
};

std::string SqlMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDbSQLException& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace

TEST(RowAccessorLayout, SizesAndOffsetsFollowTypesAndPrecision) {
  auto columns = MakeColumns({{stBoolean},
                              {stByte},
                              {stBigDecimal},
                              {stString, 10},
                              {stUnicodeString, 3},
                              {stBytes, 5},
                              {stTimestamp},
                              {stBinaryStream},
                              {stUnknown}});
  TDbRowAccessor acc(*columns);
  // BigDecimal: the float and a decimal text of at least 32 characters; String:
  // the text and its length; Bytes: a 32-bit count; Timestamp: the double and
  // the microseconds.
  const std::vector<int32_t> lengths = {
      2, 1, 10 + 33, 10 + 1 + 4, 8, 4 + 5, 8 + 4, int32_t(sizeof(void*)), 0};
  EXPECT_EQ(acc.ColumnLengths(), lengths);
  int32_t offset = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    EXPECT_EQ(acc.ColumnOffsets()[i], offset);
    offset += lengths[i] + 1;
  }
  EXPECT_EQ(acc.ColumnsSize(), offset);
  EXPECT_EQ(acc.RowSize(), offset + 6);
  EXPECT_TRUE(acc.HasBlobs());
}

TEST(RowAccessorLayout, OversizedLayoutRaisesIntOverflow) {
  auto columns = MakeColumns({{stUnicodeString, 1 << 30}});
  EXPECT_THROW(TDbRowAccessor{*columns}, EIntOverflow);
}

TEST(RowAccessorBuffers, InitAndClearMarkEveryColumnNull) {
  RowFixture f({{stInteger}, {stString, 4}});
  TDbRowBuffer* buffer = f.acc.RowBuffer();
  EXPECT_EQ(buffer->Index, 0);
  EXPECT_TRUE(f.acc.IsNull(1));
  EXPECT_TRUE(f.acc.IsNull(2));
  f.acc.SetInt(1, 5);
  buffer->UpdateType = utModified;
  buffer->BookmarkFlag = 3;
  f.acc.ClearRowBuffer();
  EXPECT_EQ(buffer->Index, -1);
  EXPECT_EQ(buffer->UpdateType, utUnmodified);
  EXPECT_EQ(buffer->BookmarkFlag, 0);
  EXPECT_TRUE(f.acc.IsNull(1));
  f.acc.DisposeBuffer(nullptr);  // nothing happens
}

// A new row must tell a NULL the user chose from a column nobody set: only
// the latter may take the column's default when the row is written.
TEST(RowAccessorBuffers, NullsMadeOnPurposeAreToldFromUnsetColumns) {
  RowFixture f({{stInteger}, {stString, 4}, {stBytes, 4}, {stAsciiStream}, {stInteger}});
  for (int32_t i = 1; i <= 5; ++i) EXPECT_FALSE(f.acc.IsAssignedNull(i)) << i;
  f.acc.SetInt(1, 5);
  f.acc.SetNull(1);
  f.acc.SetPChar(2, nullptr);
  f.acc.SetNull(3);
  f.acc.SetBlob(4, nullptr);
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_TRUE(f.acc.IsNull(i)) << i;
    EXPECT_TRUE(f.acc.IsAssignedNull(i)) << i;
  }
  EXPECT_FALSE(f.acc.IsAssignedNull(5));
  // The mark travels with copies and goes with a value or a clearing.
  TDbRowBuffer* copy = f.acc.AllocateBuffer();
  f.acc.CopyBuffer(f.acc.RowBuffer(), copy);
  f.acc.SetInt(1, 9);
  EXPECT_FALSE(f.acc.IsAssignedNull(1));
  f.acc.ClearRowBuffer();
  EXPECT_FALSE(f.acc.IsAssignedNull(2));
  TDbRowBuffer* own = f.acc.RowBuffer();
  f.acc.SetRowBuffer(copy);
  EXPECT_TRUE(f.acc.IsAssignedNull(1));
  EXPECT_TRUE(f.acc.IsAssignedNull(4));
  f.acc.SetRowBuffer(own);
  f.acc.DisposeBuffer(copy);
}

TEST(RowAccessorErrors, BufferThenIndexThenType) {
  auto columns = MakeColumns({{stTime}, {stInteger}});
  TDbRowAccessor acc(*columns);
  EXPECT_EQ(SqlMessage([&] { acc.SetInt(9, 1); }), "Row buffer is not assigned");
  acc.AllocateRowBuffer();
  EXPECT_EQ(SqlMessage([&] { acc.IsNull(0); }), "Column with index 0 is not accessable");
  EXPECT_EQ(SqlMessage([&] { acc.SetDate(1, 1.0); }),
            "Convertion is not possible for column 1 from Time to Date");
  bool isNull;
  EXPECT_EQ(SqlMessage([&] { acc.GetBlob(2, isNull); }),
            "Cannot access blob record in column 2 with type Integer");
  EXPECT_EQ(SqlMessage([&] { acc.SetAsciiStream(2, nullptr); }),
            "Convertion is not possible for column 2 from Integer to AsciiStream");
  acc.DisposeRowBuffer();
}

TEST(RowAccessorValues, NullReadsAsEmptyAndReportsNull) {
  RowFixture f({{stInteger}, {stString, 5}, {stBytes, 4}});
  EXPECT_EQ(f.acc.GetInt(1, f.isNull), 0);
  EXPECT_TRUE(f.isNull);
  EXPECT_EQ(f.acc.GetPChar(2, f.isNull), nullptr);
  EXPECT_TRUE(f.isNull);
  EXPECT_TRUE(f.acc.GetBytes(3, f.isNull).empty());
  EXPECT_TRUE(f.isNull);
  f.acc.SetInt(1, 7);
  EXPECT_EQ(f.acc.GetInt(1, f.isNull), 7);
  EXPECT_FALSE(f.isNull);
  f.acc.SetNull(1);
  EXPECT_TRUE(f.acc.IsNull(1));
  f.acc.SetNotNull(2);
  EXPECT_EQ(f.acc.GetString(2, f.isNull), "");
  EXPECT_FALSE(f.isNull);
}

// Text written into a column of each type and read back as text.
struct TextCase {
  TDbSQLType Type;
  int32_t Precision;
  std::string Written;
  std::string Read;
  // What the compact layout reads where it differs: it keeps a text whole,
  // whatever the column's width; the fixed one cuts it at its room.
  const char* CompactRead = nullptr;
};

class RowAccessorText
    : public ::testing::TestWithParam<std::tuple<TextCase, TDbRowLayout>> {};

TEST_P(RowAccessorText, RoundTripsThroughTheColumnType) {
  const auto& [c, layout] = GetParam();
  RowFixture f({{c.Type, c.Precision}}, layout);
  f.acc.SetString(1, c.Written);
  EXPECT_EQ(f.acc.GetString(1, f.isNull),
            layout == TDbRowLayout::Compact && c.CompactRead ? c.CompactRead : c.Read);
}

INSTANTIATE_TEST_SUITE_P(
    Types, RowAccessorText,
    ::testing::Combine(::testing::Values(
        TextCase{stBoolean, 0, "yes", "True"}, TextCase{stBoolean, 0, "Y", "True"},
        TextCase{stBoolean, 0, "1", "False"}, TextCase{stByte, 0, "-128", "-128"},
        TextCase{stShort, 0, "-12", "-12"}, TextCase{stInteger, 0, "x", "0"},
        TextCase{stLong, 0, "5000000000", "5000000000"}, TextCase{stInteger, 0, "12.5", "0"},
        TextCase{stDouble, 0, "2.5", "2.5"}, TextCase{stBigDecimal, 0, "$1.25", "1.25"},
        TextCase{stBigDecimal, 40, "-0.000000000000000000000000000001",
                 "-0.000000000000000000000000000001"},
        TextCase{stBigDecimal, 0, "18446744073709551615", "18446744073709551615"},
        TextCase{stString, 10, std::string("a\0b", 3), std::string("a\0b", 3)},
        TextCase{stTime, 0, "-838:59:59.5", "-838:59:59"},
        TextCase{stTimestamp, 0, "9999-12-31 23:59:59.999999", "9999-12-31 23:59:59"},
        TextCase{stString, 10, "abcdefghijKLM", "abcdefghij", "abcdefghijKLM"},
        TextCase{stString, 0, "abc", "", "abc"},
        TextCase{stString, 20, std::string(30, 'x'), std::string(20, 'x'),
                 "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        TextCase{stUnicodeString, 3, "Žluť", "Žlu"},
        TextCase{stBytes, 3, std::string("a\0bc", 4), std::string("a\0b", 3)},
        TextCase{stBytes, 3, "", ""}, TextCase{stDate, 0, "2004-05-06 13:45:00", "2004-05-06"},
        TextCase{stTime, 0, "2004-05-06 13:45:07", "13:45:07"},
        TextCase{stTimestamp, 0, "2004-05-06 13:45:00", "2004-05-06 13:45:00"},
        TextCase{stAsciiStream, 0, "long text", "long text"}, TextCase{stUnknown, 0, "x", ""}),
                       ::testing::Values(TDbRowLayout::Fixed, TDbRowLayout::Compact)));

TEST(RowAccessorValues, IntegerConversionsTruncateAndRefuseWhatDoesNotFit) {
  RowFixture f({{stByte},
                {stShort},
                {stInteger},
                {stDouble},
                {stString, 20},
                {stBoolean},
                {stBigDecimal},
                {stLong}});
  f.acc.SetDouble(3, -7.9);
  EXPECT_EQ(f.acc.GetInt(3, f.isNull), -7);
  f.acc.SetString(5, "5000000000");
  EXPECT_EQ(f.acc.GetLong(5, f.isNull), 5000000000);
  f.acc.SetString(5, "1");
  EXPECT_FALSE(f.acc.GetBoolean(5, f.isNull));
  f.acc.SetString(5, "TRUE");
  EXPECT_TRUE(f.acc.GetBoolean(5, f.isNull));
  f.acc.SetInt(6, 5);
  EXPECT_TRUE(f.acc.GetBoolean(6, f.isNull));
  EXPECT_EQ(f.acc.GetInt(6, f.isNull), 1);
  f.acc.SetBoolean(4, true);
  EXPECT_EQ(f.acc.GetDouble(4, f.isNull), 1.0);
  f.acc.SetString(7, "-12.99");
  EXPECT_EQ(f.acc.GetInt(7, f.isNull), -12);

  // A value outside the range of the type it is read or written as is
  // refused; the column keeps what it held.
  f.acc.SetInt(1, 7);
  f.acc.SetDouble(4, 300.7);
  f.acc.SetString(5, "5000000000");
  f.acc.SetString(7, "18446744073709551615");
  f.acc.SetLong(8, INT64_MIN);
  const struct {
    const char* Name;
    std::function<void()> Operation;
    const char* Error;
  } refused[] = {
      {"SetInt 200 into a Byte", [&] { f.acc.SetInt(1, 200); },
       "Value 200 of column 1 is out of range for Byte"},
      {"SetString 70000 into a Short", [&] { f.acc.SetString(2, "70000"); },
       "Value 70000 of column 2 is out of range for Short"},
      {"GetByte of 300.7", [&] { f.acc.GetByte(4, f.isNull); },
       "Value 300.7 of column 4 is out of range for Byte"},
      {"GetInt of text 5000000000", [&] { f.acc.GetInt(5, f.isNull); },
       "Value 5000000000 of column 5 is out of range for Integer"},
      {"GetLong of 2^64-1", [&] { f.acc.GetLong(7, f.isNull); },
       "Value 18446744073709551615 of column 7 is out of range for Long"},
      {"GetInt of -2^63", [&] { f.acc.GetInt(8, f.isNull); },
       "Value -9223372036854775808 of column 8 is out of range for Integer"},
      {"SetDouble 1e300 into a Long", [&] { f.acc.SetDouble(8, 1e300); },
       "Value 1e300 of column 8 is out of range for Long"},
      {"GetFloat of 1e300",
       [&] {
         f.acc.SetDouble(4, 1e300);
         f.acc.GetFloat(4, f.isNull);
       },
       "Value 1e300 of column 4 is out of range for Float"},
  };
  for (const auto& c : refused) EXPECT_EQ(SqlMessage(c.Operation), c.Error) << c.Name;
  EXPECT_EQ(f.acc.GetByte(1, f.isNull), 7);
  EXPECT_EQ(f.acc.GetLong(8, f.isNull), INT64_MIN);
}

class RowAccessorLayouts : public ::testing::TestWithParam<TDbRowLayout> {};
INSTANTIATE_TEST_SUITE_P(Layouts, RowAccessorLayouts,
                         ::testing::Values(TDbRowLayout::Fixed, TDbRowLayout::Compact));

TEST_P(RowAccessorLayouts, ValuesStayExactToTheirLastDigit) {
  RowFixture f(
      {{stBigDecimal, 67}, {stTimestamp}, {stTime}, {stString, 8}, {stBytes, 70000}, {stDouble}},
      GetParam());
  const std::string decimal = "-12345678901234567890123456789012345.123456789012345678901234567890";
  f.acc.SetString(1, decimal);
  EXPECT_EQ(f.acc.GetString(1, f.isNull), decimal);
  EXPECT_EQ(f.acc.Get<stBigDecimal>(1, f.isNull).Text, decimal);
  EXPECT_DOUBLE_EQ(f.acc.GetDouble(1, f.isNull), -1.2345678901234568e34);

  // A timestamp late in the calendar keeps its microseconds (a double
  // alone would not); so does one before 1899-12-30.
  for (const char* moment :
       {"9999-12-31 23:59:59.999999", "2104-05-06 07:08:09.000001", "1800-02-03 04:05:06.7"}) {
    f.acc.SetString(2, moment);
    EXPECT_EQ(TimestampText(f.acc.Get<stTimestamp>(2, f.isNull), -1), moment);
  }
  f.acc.Put<stTimestamp>(2, f.acc.Get<stTimestamp>(2, f.isNull));
  EXPECT_EQ(TimestampText(f.acc.Get<stTimestamp>(2, f.isNull), -1), "1800-02-03 04:05:06.7");

  // A time beyond a day keeps its whole length; SetTime takes the time of day.
  f.acc.SetString(3, "25:00:00");
  EXPECT_DOUBLE_EQ(f.acc.GetTime(3, f.isNull), 25.0 / 24);
  f.acc.SetTime(3, 1 + 0.25);
  EXPECT_EQ(f.acc.GetString(3, f.isNull), "06:00:00");

  // Texts and bytes keep zero bytes and any length; an empty byte value is
  // no null.
  f.acc.SetString(4, std::string("a\0b", 3));
  EXPECT_EQ(f.acc.GetString(4, f.isNull), std::string("a\0b", 3));
  EXPECT_STREQ(f.acc.GetPChar(4, f.isNull), "a");
  const TByteDynArray big(70000, 0xFF);
  f.acc.SetBytes(5, big);
  EXPECT_EQ(f.acc.GetBytes(5, f.isNull), big);
  f.acc.Put<stBytes>(5, TByteDynArray());
  EXPECT_FALSE(f.acc.IsNull(5));
  EXPECT_TRUE(f.acc.GetBytes(5, f.isNull).empty());

  f.acc.SetDouble(6, 0.1 + 0.2);
  EXPECT_EQ(f.acc.GetString(6, f.isNull), "0.30000000000000004");
}

// A reader that knows its moment is a whole second stores it without
// working the microseconds out again: the very bytes Put stores, on both
// sides of 1899-12-30 and at the ends of the calendar.
TEST(RowAccessorValues, WholeSecondTimestampsStoreAsPutStoresThem) {
  RowFixture f({{stTimestamp}, {stTimestamp}});
  std::vector<TDbMomentParts> moments;
  for (int i = 0; i < 20000; ++i) {
    TDbMomentParts parts;
    const uint32_t n = static_cast<uint32_t>(i) * 2654435761u;
    parts.Year = 1 + static_cast<int>(n % 9999);
    parts.Month = 1 + static_cast<int>((n >> 7) % 12);
    parts.Day = 1 + static_cast<int>((n >> 11) % 28);
    parts.Hours = static_cast<int>((n >> 3) % 24);
    parts.Minutes = static_cast<int>((n >> 13) % 60);
    parts.Seconds = static_cast<int>((n >> 19) % 60);
    moments.push_back(parts);
  }
  moments.push_back({1, 1, 1, 0, 0, 0, 0, false});
  moments.push_back({9999, 12, 31, 23, 59, 59, 0, false});
  moments.push_back({1899, 12, 29, 23, 59, 59, 0, false});
  moments.push_back({1899, 12, 30, 0, 0, 0, 0, false});
  for (const TDbMomentParts& parts : moments) {
    long double days = 0;
    ASSERT_TRUE(MomentPartsToDays(parts, days));
    f.acc.ClearRowBuffer();
    f.acc.Put<stTimestamp>(1, days);
    f.acc.PutWholeSecondTimestamp(2, days);
    bool null1 = true, null2 = true;
    const void* put = f.acc.GetColumnData(1, null1);
    const void* quick = f.acc.GetColumnData(2, null2);
    ASSERT_FALSE(null1);
    ASSERT_FALSE(null2);
    ASSERT_EQ(std::memcmp(put, quick, static_cast<size_t>(f.acc.GetColumnDataSize(1))), 0)
        << parts.Year << "-" << parts.Month << "-" << parts.Day << " " << parts.Hours << ":"
        << parts.Minutes << ":" << parts.Seconds;
    ASSERT_EQ(f.acc.Get<stTimestamp>(2, f.isNull), days);
  }
}

TEST(RowAccessorValues, TextsFollowTheColumnsScale) {
  auto columns = MakeColumns({{stDouble}, {stTime}, {stTimestamp}, {stFloat}});
  for (int i = 0; i < 3; ++i) columns->Column(i)->Scale = i == 0 ? 2 : 3;
  TDbRowAccessor acc(*columns);
  acc.AllocateRowBuffer();
  bool isNull;
  acc.SetDouble(1, 12.5);
  EXPECT_EQ(acc.GetString(1, isNull), "12.50");
  acc.SetString(2, "-01:00:00.5");
  EXPECT_EQ(acc.GetString(2, isNull), "-01:00:00.500");
  acc.SetString(3, "2004-05-06 07:08:09.25");
  EXPECT_EQ(acc.GetString(3, isNull), "2004-05-06 07:08:09.250");
  acc.SetFloat(4, 0.1f);
  EXPECT_EQ(acc.GetString(4, isNull), "0.1");
  EXPECT_EQ(acc.GetDouble(4, isNull), static_cast<double>(0.1f));
  acc.DisposeRowBuffer();
}

TEST_P(RowAccessorLayouts, SameValueTellsEveryDifference) {
  auto columns =
      MakeColumns({{stString, 5}, {stBigDecimal}, {stTimestamp}, {stDouble}, {stBytes, 4}});
  TDbRowAccessor acc(*columns, GetParam());
  TDbRowBuffer* a = acc.AllocateBuffer();
  TDbRowBuffer* b = acc.AllocateBuffer();
  const auto both = [&](const std::function<void(int)>& set) {
    acc.SetRowBuffer(a);
    set(0);
    acc.SetRowBuffer(b);
    set(1);
  };
  for (int32_t i = 1; i <= 5; ++i) EXPECT_TRUE(acc.SameValue(a, b, i));
  both([&](int n) { acc.SetString(1, n ? std::string("a\0b", 3) : std::string("a")); });
  both([&](int n) {
    acc.SetString(2, n ? "1.00000000000000000000001" : "1.00000000000000000000002");
  });
  both([&](int n) {
    acc.SetString(3, n ? "2004-01-01 00:00:00.000001" : "2004-01-01 00:00:00.000002");
  });
  both([&](int n) { acc.SetDouble(4, n ? 0.1 : 0.10000000000000002); });
  both([&](int n) { acc.SetBytes(5, n ? TByteDynArray{1} : TByteDynArray{1, 0}); });
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_FALSE(acc.SameValue(a, b, i)) << i;
    EXPECT_NE(acc.CompareBuffers(a, b, {i}, {true}), 0) << i;
  }
  acc.SetRowBuffer(a);
  acc.SetNull(4);
  EXPECT_FALSE(acc.SameValue(a, b, 4));

  // A date that is none reads as null, keeps the server's text, and is the
  // same only as the same no-date: not as another one, a null or a date.
  TDbMomentParts zero, zeroMonth;
  zeroMonth.Year = 2004;
  zeroMonth.Micros = 5;
  acc.SetRowBuffer(a);
  acc.PutNoDate(3, zero);
  std::string text;
  EXPECT_TRUE(acc.IsNull(3));
  EXPECT_TRUE(acc.NoDateText(3, text));
  EXPECT_EQ(text, "0000-00-00 00:00:00.000000");
  EXPECT_FALSE(acc.NoDateText(1, text));
  acc.SetRowBuffer(b);
  acc.PutNoDate(3, zeroMonth);
  EXPECT_TRUE(acc.NoDateText(3, text));
  EXPECT_EQ(text, "2004-00-00 00:00:00.000005");
  EXPECT_FALSE(acc.SameValue(a, b, 3));
  acc.SetNull(3);
  EXPECT_FALSE(acc.SameValue(a, b, 3));
  EXPECT_FALSE(acc.NoDateText(3, text));
  acc.CopyBuffer(a, b);
  EXPECT_TRUE(acc.SameValue(a, b, 3));
  acc.SetString(3, "2004-01-01 00:00:00");
  EXPECT_FALSE(acc.SameValue(a, b, 3));
  acc.DisposeBuffer(a);
  acc.DisposeBuffer(b);
}

TEST(RowAccessorValues, BigDecimalKeepsExtendedPrecision) {
  RowFixture f({{stBigDecimal}, {stFloat}});
  const long double value = 1.0L + 1.0e-18L;
  f.acc.SetBigDecimal(1, value);
  EXPECT_EQ(f.acc.GetBigDecimal(1, f.isNull), value);
  f.acc.SetDouble(2, 0.1);
  EXPECT_EQ(f.acc.GetDouble(2, f.isNull), static_cast<double>(0.1f));
}

// A decimal read as a double is its text's nearest double, as the general
// reading of decimal texts gives it (a zero's sign included).
TEST(RowAccessorValues, BigDecimalReadsAsItsTextsNearestDouble) {
  RowFixture f({{stBigDecimal}});
  for (const char* text : {"0.1", "-12.345", "9007199254740993", "123456789012345678",
                           "0.0000000000000000001", "-0.00", "0", "1e-5", "12."}) {
    SCOPED_TRACE(text);
    f.acc.SetString(1, text);
    double expected = 0;
    ASSERT_TRUE(DecimalTextToFloat(text, expected));
    const double value = f.acc.GetDouble(1, f.isNull);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(std::signbit(value), std::signbit(expected));
  }
}

TEST(RowAccessorValues, DatesKeepOnlyTheirPart) {
  RowFixture f({{stTimestamp}, {stDate}, {stTime}, {stString, 30}});
  const TDateTime moment = EncodeDate(2004, 5, 6) + EncodeTime(13, 45, 0, 0);
  f.acc.SetTimestamp(1, moment);
  EXPECT_EQ(f.acc.GetString(1, f.isNull), "2004-05-06 13:45:00");
  f.acc.SetDate(1, moment);
  EXPECT_EQ(f.acc.GetTimestamp(1, f.isNull), EncodeDate(2004, 5, 6));
  f.acc.SetTimestamp(2, moment);
  EXPECT_EQ(f.acc.GetDate(2, f.isNull), EncodeDate(2004, 5, 6));
  f.acc.SetTimestamp(3, moment);
  EXPECT_NEAR(f.acc.GetTime(3, f.isNull), EncodeTime(13, 45, 0, 0), 1e-9);
  f.acc.SetTime(4, moment);
  EXPECT_EQ(f.acc.GetString(4, f.isNull), "13:45:00");
  EXPECT_NEAR(f.acc.GetTime(4, f.isNull), EncodeTime(13, 45, 0, 0), 1e-9);
}

TEST(RowAccessorValues, PCharAndBytesEdgeCases) {
  RowFixture f({{stString, 8}, {stInteger}, {stBytes, 4}});
  f.acc.SetPChar(1, "abc");
  const char* p = f.acc.GetPChar(1, f.isNull);
  EXPECT_STREQ(p, "abc");
  // A String column hands out its own storage.
  EXPECT_GE(reinterpret_cast<const uint8_t*>(p), f.acc.RowBuffer()->Columns());
  f.acc.SetPChar(1, nullptr);
  EXPECT_TRUE(f.acc.IsNull(1));
  f.acc.SetPChar(2, nullptr);
  EXPECT_FALSE(f.acc.IsNull(2));
  EXPECT_EQ(f.acc.GetInt(2, f.isNull), 0);
  EXPECT_STREQ(f.acc.GetPChar(2, f.isNull), "0");
  f.acc.SetBytes(3, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(f.acc.GetBytes(3, f.isNull), (TByteDynArray{1, 2, 3, 4}));
  // Empty bytes are a value of length 0, not a null.
  f.acc.SetBytes(3, {});
  EXPECT_FALSE(f.acc.IsNull(3));
  EXPECT_TRUE(f.acc.GetBytes(3, f.isNull).empty());
  EXPECT_FALSE(f.isNull);

  // A text written into the area GetColumnData hands out (after SetNotNull,
  // within GetColumnDataSize) reads to its terminator, over a null column
  // and over a longer text alike.
  for (const char* before : {static_cast<const char*>(nullptr), "longer!", "a\0bcdef"}) {
    if (before)
      f.acc.SetString(1, std::string(before, 7));
    else
      f.acc.SetNull(1);
    f.acc.SetNotNull(1);
    ASSERT_EQ(f.acc.GetColumnDataSize(1), 9);
    char* area = static_cast<char*>(f.acc.GetColumnData(1, f.isNull));
    std::memcpy(area, "12345678", 9);
    EXPECT_EQ(f.acc.GetString(1, f.isNull), "12345678");
    std::memcpy(area, "xy", 3);
    EXPECT_EQ(f.acc.GetString(1, f.isNull), "xy");
  }
}

TEST(RowAccessorBlobs, EmptyBlobCountsAsNullAndGetBlobCreatesOne) {
  RowFixture f({{stBinaryStream}});
  Ref<IDbBlob> blob = f.acc.GetBlob(1, f.isNull);
  EXPECT_TRUE(f.isNull);
  ASSERT_TRUE(blob);
  EXPECT_TRUE(blob->IsEmpty());
  EXPECT_TRUE(f.acc.IsNull(1));
  bool flag;
  f.acc.GetColumnData(1, flag);
  EXPECT_FALSE(flag);  // the slot holds the new blob
  EXPECT_EQ(f.acc.GetBinaryStream(1, f.isNull), nullptr);
  EXPECT_TRUE(f.isNull);
  blob->SetString("xyz");
  EXPECT_FALSE(f.acc.IsNull(1));
  std::unique_ptr<TStream> stream = f.acc.GetBinaryStream(1, f.isNull);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(), 3);
  EXPECT_EQ(f.acc.GetBlob(1, f.isNull).Get(), blob.Get());
  EXPECT_FALSE(f.isNull);
}

TEST(RowAccessorBlobs, ReferencesAreCountedAcrossCopiesAndReleased) {
  auto columns = MakeColumns({{stAsciiStream}, {stInteger}});
  TDbRowAccessor acc(*columns);
  Ref<TDbAbstractBlob> blob = TDbAbstractBlob::CreateFromBuffer("data", 4);
  TDbRowBuffer* a = acc.AllocateBuffer();
  TDbRowBuffer* b = acc.AllocateBuffer();
  TDbRowBuffer* c = acc.AllocateBuffer();
  acc.SetRowBuffer(a);
  acc.SetBlob(1, Ref<IDbBlob>(blob.Get()));
  acc.SetInt(2, 42);
  EXPECT_EQ(blob->RefCount(), 2);
  acc.CopyBuffer(a, b);
  EXPECT_EQ(blob->RefCount(), 3);
  acc.CloneBuffer(a, c);
  EXPECT_EQ(blob->RefCount(), 3);
  acc.SetRowBuffer(c);
  bool isNull;
  Ref<IDbBlob> cloned = acc.GetBlob(1, isNull);
  EXPECT_NE(cloned.Get(), static_cast<IDbBlob*>(blob.Get()));
  EXPECT_EQ(cloned->GetString(), "data");
  EXPECT_EQ(acc.GetInt(2, isNull), 42);
  acc.DisposeBuffer(a);
  EXPECT_EQ(blob->RefCount(), 2);
  acc.SetRowBuffer(b);
  EXPECT_EQ(acc.GetString(1, isNull), "data");
  acc.SetNull(1);
  EXPECT_EQ(blob->RefCount(), 1);
  acc.MoveBuffer(c, b);
  EXPECT_TRUE(acc.IsNull(1) == false);
  acc.SetRowBuffer(c);
  EXPECT_TRUE(acc.IsNull(1));
  EXPECT_EQ(c->Index, -1);
  acc.DisposeBuffer(b);
  acc.DisposeBuffer(c);
}

// Texts fetched into a store's rows are kept by the store as text: they
// read, compare and copy as blobs did; a blob asked for becomes the row's
// own (changing it changes the row); a copy outside the store outlives it.
TEST(RowAccessorBlobs, TextsKeptByTheStoreBehaveAsBlobs) {
  auto columns = MakeColumns({{stAsciiStream}, {stInteger}});
  TDbRowAccessor plain(*columns);
  TDbRowBuffer* outside = plain.AllocateBuffer();
  const std::string zeros("a\0b", 3);
  const std::string huge(TDbRowStore::kMaxStoreText + 1, 'h');
  {
    TDbRowAccessor acc(*columns);
    TDbRowStore store(static_cast<size_t>(acc.RowSize()));
    acc.UseStore(&store);
    std::vector<TDbRowBuffer*> rows;
    for (const std::string& text : {std::string(), zeros, std::string("text"), huge}) {
      rows.push_back(acc.AllocateRowBuffer());
      acc.PutText(1, text);
    }
    bool isNull = true;
    for (size_t i = 0; i < rows.size(); ++i) {
      acc.SetRowBuffer(rows[i]);
      const std::string expected = i == 0 ? "" : i == 1 ? zeros : i == 2 ? "text" : huge;
      EXPECT_FALSE(acc.IsNull(1));
      EXPECT_EQ(acc.GetString(1, isNull), expected);
      EXPECT_FALSE(isNull);
      EXPECT_EQ(acc.Get<stString>(1, isNull), expected);
      EXPECT_EQ(acc.GetBytes(1, isNull).size(), expected.size());
      std::unique_ptr<TStream> stream = acc.GetAsciiStream(1, isNull);
      ASSERT_TRUE(stream);
      EXPECT_EQ(stream->Size(), static_cast<int64_t>(expected.size()));
    }
    // Compared with a text held as a blob and with one another.
    acc.SetRowBuffer(outside);
    acc.SetBlob(1, TDbPackedBlob::Create("text", 4));
    EXPECT_TRUE(acc.SameValue(rows[2], outside, 1));
    EXPECT_FALSE(acc.SameValue(rows[1], outside, 1));
    EXPECT_LT(acc.CompareBuffers(rows[1], rows[2], {1}, {true}), 0);
    EXPECT_EQ(acc.CompareBuffers(rows[2], outside, {1}, {true}), 0);
    // A blob asked for is the row's own from then on.
    acc.SetRowBuffer(rows[2]);
    Ref<IDbBlob> blob = acc.GetBlob(1, isNull);
    blob->SetString("changed");
    EXPECT_EQ(acc.GetString(1, isNull), "changed");
    EXPECT_EQ(acc.GetBlob(1, isNull).Get(), blob.Get());
    // A copy into a buffer of no store, then the store goes.
    acc.CopyBuffer(rows[1], outside);
    acc.SetNull(1);
    acc.SetRowBuffer(rows[1]);
    acc.SetNull(1);
    EXPECT_TRUE(acc.IsNull(1));
    for (TDbRowBuffer* row : rows) acc.DisposeBuffer(row);
  }
  plain.SetRowBuffer(outside);
  bool isNull = true;
  EXPECT_EQ(plain.GetString(1, isNull), zeros);
  plain.DisposeBuffer(outside);
}

// The compact layout of a cache's rows: a text takes the room of its value,
// is kept whole when read from a source (an engine may hold texts beyond
// their declared width), is cut at the width when a caller sets it, and
// moves into another accessor's rows as a copy of its own.
TEST(RowAccessorCompact, TextsTakeTheRoomOfTheirValueAndStayWhole) {
  auto columns = MakeColumns({{stString, 40}, {stBigDecimal, 10}, {stString, 5}, {stInteger}});
  EXPECT_EQ(TDbRowAccessor(*columns, TDbRowLayout::Compact).RowSize(),
            6 + (1 + 16) + (1 + 10 + 15) + (1 + 10) + (1 + 4));
  EXPECT_EQ(TDbRowAccessor(*columns).RowSize(),
            6 + (1 + 45) + (1 + 10 + 33) + (1 + 10) + (1 + 4));

  std::string withZero("a\0b", 3);
  const std::string decimalOf67 =
      "-12345678901234567890123456789012345.123456789012345678901234567890";
  const struct {
    std::string Text;
    std::string Decimal;
  } values[] = {
      {"", "0"},
      {withZero, "-0.00"},
      {std::string(14, 'i'), "-12345678.90"},  // the last text kept inline
      {std::string(15, 'k'), "123456789012.5"},  // the first kept by the store
      {"Žluťoučký kůň " + std::string(300, 'z'), decimalOf67},
      {std::string(70000, 'h'), "1e-5"},
  };

  TDbRowAccessor fixed(*columns);
  TDbRowBuffer* record = fixed.AllocateRowBuffer();
  {
    auto store = std::make_unique<TDbRowStore>(
        static_cast<size_t>(TDbRowAccessor(*columns, TDbRowLayout::Compact).RowSize()));
    TDbRowAccessor cache(*columns, TDbRowLayout::Compact);
    cache.UseStore(store.get());
    TDbRowAccessor other(*columns, TDbRowLayout::Compact);  // a store of its own
    TDbRowBuffer* copy = other.AllocateRowBuffer();
    bool isNull = true;
    for (const auto& v : values) {
      SCOPED_TRACE(v.Text.size());
      TDbRowBuffer* row = cache.AllocateRowBuffer();
      long double value = 0;
      DecimalTextToFloat(v.Decimal, value);
      cache.Put<stString>(1, v.Text);
      cache.Put<stBigDecimal>(2, TDbDecimal(value, v.Decimal));
      cache.Put<stString>(3, v.Text);
      cache.SetInt(4, 7);
      // Filled whole, whatever the width.
      EXPECT_EQ(cache.GetString(1, isNull), v.Text);
      EXPECT_EQ(cache.Get<stString>(3, isNull), v.Text);
      EXPECT_EQ(cache.Get<stBigDecimal>(2, isNull).Text, v.Decimal);
      EXPECT_EQ(cache.GetBigDecimal(2, isNull), value);
      EXPECT_STREQ(cache.GetPChar(1, isNull), v.Text.c_str());

      // Into another compact accessor: its own copies (the first store goes
      // before they are read below).
      other.SetRowBuffer(copy);
      other.ClearBuffer(copy);
      other.CopyRowFrom(cache, row);
      EXPECT_EQ(other.GetString(1, isNull), v.Text);
      EXPECT_EQ(other.GetString(3, isNull), v.Text);

      // Into a dataset's fixed record: as the record's width holds it; a
      // decimal too long for it is refused, as a fetch refuses it.
      fixed.ClearBuffer(record);
      if (v.Decimal.size() > 32) {
        EXPECT_NE(SqlMessage([&] { fixed.CopyRowFrom(cache, row); }), "(no error)");
      } else {
        fixed.CopyRowFrom(cache, row);
        EXPECT_EQ(fixed.GetString(1, isNull), v.Text.substr(0, 40));
        EXPECT_EQ(fixed.GetString(3, isNull), v.Text.substr(0, 5));
        EXPECT_EQ(fixed.Get<stBigDecimal>(2, isNull).Text, v.Decimal);
        EXPECT_EQ(fixed.GetInt(4, isNull), 7);
      }

      // A caller's text is kept whole too, whatever the width (the server
      // decides what a longer one becomes); texts alike in value are the
      // same however they are kept.
      TDbRowBuffer* edited = cache.AllocateRowBuffer();
      cache.SetString(1, v.Text);
      cache.SetString(3, v.Text);
      EXPECT_EQ(cache.GetString(1, isNull), v.Text);
      EXPECT_EQ(cache.GetString(3, isNull), v.Text);
      cache.SetString(1, v.Text.substr(0, 40));
      EXPECT_TRUE(cache.SameValue(row, edited, 1) == (v.Text.size() <= 40));
      EXPECT_EQ(cache.CompareBuffers(row, edited, {1}, {true}) == 0, v.Text.size() <= 40);
      cache.DisposeBuffer(edited);
      cache.SetRowBuffer(row);
    }
    // No area to write a text in place; a column made not null reads as its
    // type's empty value.
    EXPECT_EQ(SqlMessage([&] { cache.GetColumnData(1, isNull); }),
              "Column 1 keeps its text apart from the row: it cannot be written in place");
    cache.SetNull(1);
    cache.SetNull(2);
    cache.SetNotNull(1);
    cache.SetNotNull(2);
    EXPECT_EQ(cache.GetString(1, isNull), "");
    EXPECT_FALSE(isNull);
    EXPECT_EQ(cache.GetString(2, isNull), "0");
    store.reset();
    other.SetRowBuffer(copy);
    EXPECT_EQ(other.GetString(1, isNull), values[5].Text);
    EXPECT_EQ(other.Get<stBigDecimal>(2, isNull).Text, "1e-5");
    other.DisposeRowBuffer();
  }
  fixed.DisposeRowBuffer();
}

// A record's text column whose engine keeps texts past their width: a text
// longer than the area is kept apart, owned by each buffer that holds it
// (the sanitizer catches one freed twice or never), and read whole.
TEST(RowAccessorOpenText, ATextPastTheWidthIsKeptApartAndOwnedByItsBuffer) {
  auto columns = MakeColumns({{stString, 1}, {stInteger}});
  columns->Column(0)->WidthBound = false;
  TDbRowAccessor record(*columns);
  EXPECT_EQ(record.RowSize(), 6 + (1 + 8 + 4) + (1 + 4));
  const std::string longText = "Žluťoučký " + std::string(3000, 'x');
  const std::string texts[] = {"a", "abcdefg", "abcdefgh", longText, "", "ab"};
  bool isNull = true;
  TDbRowBuffer* row = record.AllocateRowBuffer();
  TDbRowBuffer* copy = record.AllocateBuffer();
  TDbRowBuffer* clone = record.AllocateBuffer();
  for (const std::string& before : texts)
    for (const std::string& text : texts) {
      SCOPED_TRACE(before.size() * 10000 + text.size());
      record.SetRowBuffer(row);
      record.SetString(1, before);
      record.SetInt(2, 5);
      // The text replaces one it may be made of.
      if (text == before)
        record.Set<stString>(1, record.Get<stString>(1, isNull));
      else
        record.SetString(1, text);
      EXPECT_EQ(record.GetString(1, isNull), text);
      EXPECT_STREQ(record.GetPChar(1, isNull), text.c_str());
      record.CopyBuffer(row, copy);
      record.CloneBuffer(row, clone);
      record.ClearBuffer(row);
      for (TDbRowBuffer* other : {copy, clone}) {
        record.SetRowBuffer(other);
        EXPECT_EQ(record.GetString(1, isNull), text);
        EXPECT_FALSE(isNull);
        EXPECT_EQ(record.GetInt(2, isNull), 5);
      }
      record.SetNull(1);
      EXPECT_TRUE(record.IsNull(1));
    }
  // From a cache's row, whole; no area to write a text in place.
  TDbRowAccessor cache(*columns, TDbRowLayout::Compact);
  TDbRowBuffer* cached = cache.AllocateRowBuffer();
  cache.Put<stString>(1, longText);
  record.SetRowBuffer(row);
  record.ClearBuffer(row);
  record.CopyRowFrom(cache, cached);
  EXPECT_EQ(record.GetString(1, isNull), longText);
  EXPECT_EQ(SqlMessage([&] { record.GetColumnData(1, isNull); }),
            "Column 1 keeps its text apart from the row: it cannot be written in place");
  cache.DisposeRowBuffer();
  record.DisposeBuffer(copy);
  record.DisposeBuffer(clone);
  record.DisposeRowBuffer();
}

TEST(RowAccessorCompare, OrdersByColumnsAndDirections) {
  auto columns =
      MakeColumns({{stInteger}, {stBoolean}, {stString, 10}, {stBinaryStream}, {stDouble}});
  TDbRowAccessor acc(*columns);
  TDbRowBuffer* a = acc.AllocateBuffer();
  TDbRowBuffer* b = acc.AllocateBuffer();
  auto cmp = [&](int32_t column, bool asc) { return acc.CompareBuffers(a, b, {column}, {asc}); };

  EXPECT_EQ(acc.CompareBuffers(a, b, {}, {}), 0);
  EXPECT_EQ(cmp(1, true), 0);  // both null
  acc.SetRowBuffer(b);
  acc.SetInt(1, 3);
  EXPECT_LT(cmp(1, true), 0);  // null first
  EXPECT_GT(cmp(1, false), 0);
  acc.SetRowBuffer(a);
  acc.SetInt(1, 4);
  EXPECT_GT(cmp(1, true), 0);

  acc.SetBoolean(2, false);
  acc.SetRowBuffer(b);
  acc.SetBoolean(2, true);
  EXPECT_LT(cmp(2, true), 0);
  EXPECT_GT(cmp(2, false), 0);

  acc.SetString(3, "b");
  acc.SetRowBuffer(a);
  acc.SetString(3, "a");
  EXPECT_LT(cmp(3, true), 0);

  bool isNull;
  acc.GetBlob(4, isNull);  // an empty blob
  acc.SetRowBuffer(b);
  acc.SetString(4, "x");
  EXPECT_LT(cmp(4, true), 0);
  EXPECT_GT(cmp(4, false), 0);

  // The first unequal column decides.
  acc.SetDouble(5, 1.0);
  EXPECT_LT(acc.CompareBuffers(a, b, {5, 1}, {true, true}), 0);
  EXPECT_LT(acc.CompareBuffers(a, b, {2, 1}, {true, false}), 0);
  acc.DisposeBuffer(a);
  acc.DisposeBuffer(b);
}
