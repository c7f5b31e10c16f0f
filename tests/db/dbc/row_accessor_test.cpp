// Row buffers: layout, typed access with conversions, blob ownership,
// copying and comparison.

#include "db/dbc/row_accessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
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
  explicit RowFixture(std::initializer_list<Col> cols) : columns(MakeColumns(cols)), acc(*columns) {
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
  const std::vector<int32_t> lengths = {2, 1, 10, 11, 8, 7, 8, int32_t(sizeof(void*)), 0};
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
  f.acc.SetBytes(3, {});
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
};

class RowAccessorText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RowAccessorText, RoundTripsThroughTheColumnType) {
  const TextCase& c = GetParam();
  RowFixture f({{c.Type, c.Precision}});
  f.acc.SetString(1, c.Written);
  EXPECT_EQ(f.acc.GetString(1, f.isNull), c.Read);
}

INSTANTIATE_TEST_SUITE_P(
    Types, RowAccessorText,
    ::testing::Values(TextCase{stBoolean, 0, "yes", "True"}, TextCase{stBoolean, 0, "Y", "True"},
                      TextCase{stBoolean, 0, "1", "False"}, TextCase{stByte, 0, "200", "-56"},
                      TextCase{stShort, 0, "-12", "-12"}, TextCase{stInteger, 0, "x", "0"},
                      TextCase{stLong, 0, "5000000000", "0"}, TextCase{stDouble, 0, "2.5", "2.5"},
                      TextCase{stBigDecimal, 0, "$1.25", "1.25"},
                      TextCase{stString, 10, "abcdefghijKLM", "abcdefghij"},
                      TextCase{stString, 0, "abc", ""}, TextCase{stUnicodeString, 3, "Žluť", "Žlu"},
                      TextCase{stBytes, 3, std::string("a\0bc", 4), std::string("a\0b", 3)},
                      TextCase{stDate, 0, "2004-05-06 13:45:00", "2004-05-06"},
                      TextCase{stTime, 0, "2004-05-06 13:45:07", "13:45:07"},
                      TextCase{stTimestamp, 0, "2004-05-06 13:45:00", "2004-05-06 13:45:00"},
                      TextCase{stAsciiStream, 0, "long text", "long text"},
                      TextCase{stUnknown, 0, "x", ""}));

TEST(RowAccessorValues, IntegerConversionsCutAndTruncate) {
  RowFixture f({{stByte}, {stShort}, {stInteger}, {stDouble}, {stString, 20}, {stBoolean}});
  f.acc.SetInt(1, 200);
  EXPECT_EQ(f.acc.GetByte(1, f.isNull), -56);
  EXPECT_EQ(f.acc.GetString(1, f.isNull), "-56");
  f.acc.SetLong(2, 70000);
  EXPECT_EQ(f.acc.GetShort(2, f.isNull), 70000 - 65536);
  f.acc.SetDouble(3, -7.9);
  EXPECT_EQ(f.acc.GetInt(3, f.isNull), -7);
  f.acc.SetDouble(4, 300.7);
  EXPECT_EQ(f.acc.GetByte(4, f.isNull), static_cast<int8_t>(300));
  f.acc.SetString(5, "5000000000");
  EXPECT_EQ(f.acc.GetLong(5, f.isNull), 0);
  f.acc.SetString(5, "1");
  EXPECT_FALSE(f.acc.GetBoolean(5, f.isNull));
  f.acc.SetString(5, "TRUE");
  EXPECT_TRUE(f.acc.GetBoolean(5, f.isNull));
  f.acc.SetInt(6, 5);
  EXPECT_TRUE(f.acc.GetBoolean(6, f.isNull));
  EXPECT_EQ(f.acc.GetInt(6, f.isNull), 1);
  f.acc.SetBoolean(4, true);
  EXPECT_EQ(f.acc.GetDouble(4, f.isNull), 1.0);
}

TEST(RowAccessorValues, BigDecimalKeepsExtendedPrecision) {
  RowFixture f({{stBigDecimal}, {stFloat}});
  const long double value = 1.0L + 1.0e-18L;
  f.acc.SetBigDecimal(1, value);
  EXPECT_EQ(f.acc.GetBigDecimal(1, f.isNull), value);
  f.acc.SetDouble(2, 0.1);
  EXPECT_EQ(f.acc.GetDouble(2, f.isNull), static_cast<double>(0.1f));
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
  f.acc.SetBytes(3, {});
  EXPECT_TRUE(f.acc.IsNull(3));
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
