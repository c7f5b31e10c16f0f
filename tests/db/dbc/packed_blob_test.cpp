// The packed in-memory blob behaves as the plain in-memory blob; pooled row
// buffers are reused and released with their accessor.

#include "db/dbc/packed_blob.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/row_accessor.h"
#include "platform/rtl/streams.h"

TEST(PackedBlob, HoldsACopyOfTheBytes) {
  char bytes[] = {'a', '\0', 'b'};
  Ref<IDbBlob> blob = TDbPackedBlob::Create(bytes, 3);
  bytes[0] = 'z';
  EXPECT_FALSE(blob->IsEmpty());
  EXPECT_FALSE(blob->IsUpdated());
  EXPECT_EQ(blob->Length(), 3);
  EXPECT_EQ(blob->GetString(), std::string("a\0b", 3));
  EXPECT_EQ(blob->GetBytes(), (TByteDynArray{'a', 0, 'b'}));
  std::unique_ptr<TStream> stream = blob->GetStream();
  EXPECT_EQ(stream->Size(), 3);
  EXPECT_EQ(stream->Position(), 0);
}

TEST(PackedBlob, EmptyAndZeroLengthDiffer) {
  Ref<IDbBlob> empty = TDbPackedBlob::Create(nullptr, -1);
  Ref<IDbBlob> zero = TDbPackedBlob::Create("", 0);
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_EQ(empty->Length(), -1);
  EXPECT_TRUE(empty->GetBytes().empty());
  EXPECT_FALSE(zero->IsEmpty());
  EXPECT_EQ(zero->Length(), 0);
  EXPECT_TRUE(empty->Clone()->IsEmpty());
  EXPECT_EQ(zero->Clone()->Length(), 0);
}

TEST(PackedBlob, ChangesMatchThePlainBlob) {
  Ref<IDbBlob> packed = TDbPackedBlob::Create("short", 5);
  Ref<IDbBlob> plain(new TDbAbstractBlob("short", 5));
  for (IDbBlob* blob : {packed.Get(), plain.Get()}) {
    blob->SetString("a much longer value than before");
    EXPECT_TRUE(blob->IsUpdated());
  }
  EXPECT_EQ(packed->GetString(), plain->GetString());
  EXPECT_EQ(packed->Length(), plain->Length());

  TStringStream source("from a stream");
  packed->SetStream(&source);
  plain->SetStream(&source);
  EXPECT_EQ(packed->GetString(), plain->GetString());

  packed->SetBytes({});
  plain->SetBytes({});
  EXPECT_EQ(packed->IsEmpty(), plain->IsEmpty());
  EXPECT_TRUE(packed->IsUpdated());

  packed->SetUnicodeString(u"ab");
  plain->SetUnicodeString(u"ab");
  EXPECT_EQ(packed->GetUnicodeString(), plain->GetUnicodeString());

  packed->Clear();
  EXPECT_TRUE(packed->IsEmpty());
  Ref<IDbBlob> clone = packed->Clone();
  EXPECT_TRUE(clone->IsEmpty());
  EXPECT_FALSE(clone->IsUpdated());
}

TEST(PooledRowBuffers, DisposedBuffersAreReusedAndInitialised) {
  TDbColumnInfoList columns;
  auto* info = new TDbColumnInfo;
  info->ColumnType = stInteger;
  columns.Add(info);
  TDbRowAccessor acc(columns);
  acc.UsePooledBuffers();
  EXPECT_TRUE(acc.IsPooled());
  std::set<TDbRowBuffer*> buffers;
  for (int i = 0; i < 1000; ++i) buffers.insert(acc.AllocateBuffer());
  EXPECT_EQ(buffers.size(), 1000u);
  TDbRowBuffer* first = *buffers.begin();
  acc.SetRowBuffer(first);
  acc.SetInt(1, 7);
  acc.DisposeBuffer(first);
  TDbRowBuffer* again = acc.AllocateBuffer();
  EXPECT_EQ(again, first);
  acc.SetRowBuffer(again);
  bool isNull = false;
  EXPECT_EQ(acc.GetInt(1, isNull), 0);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(again->Index, 0);
}
