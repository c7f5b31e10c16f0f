// The packed in-memory blob behaves as the plain in-memory blob, also when
// taken from an arena; pooled row buffers are reused and released with their
// accessor; large blocks are kept for reuse.

#include "db/dbc/packed_blob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/large_block.h"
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

// Blobs taken from an arena stay whole after the arena is gone; the memory
// checker of the sanitizer build sees every chunk freed once the last blob
// in it is released.
TEST(PackedBlob, ArenaBlobsOutliveTheirArena) {
  std::vector<std::pair<Ref<IDbBlob>, std::string>> kept;
  {
    TDbBlobArena arena;
    // Enough blobs to go through the small heap chunks and into mapped ones.
    for (int i = 0; i < 60000; ++i) {
      const std::string value = "value number " + std::to_string(i);
      Ref<IDbBlob> blob =
          TDbPackedBlob::Create(value.data(), static_cast<int32_t>(value.size()), &arena);
      if (i % 1999 == 0) kept.emplace_back(blob, value);
    }
    // Too big to share a chunk: a heap block of its own.
    const std::string big(20000, 'b');
    kept.emplace_back(TDbPackedBlob::Create(big.data(), 20000, &arena), big);
    kept.emplace_back(TDbPackedBlob::Create(nullptr, -1, &arena), std::string());
  }
  for (auto& [blob, value] : kept) {
    EXPECT_EQ(blob->GetString(), value);
    Ref<IDbBlob> copy = blob->Clone();
    blob->SetString(value + " changed");
    EXPECT_EQ(copy->GetString(), value);
  }
  EXPECT_TRUE(kept.back().first->IsUpdated());
  kept.clear();
}

TEST(LargeBlock, FreedMappedBlocksAreKeptUpToThePeakAndReused) {
  SetLargeBlocksAhead(0);  // nothing prepared behind the test's back
  ReleaseRetainedLargeBlocks();
  ASSERT_EQ(RetainedLargeBlockBytes(), 0u);
  const TDbLargeBlock first = AllocateLargeBlock(size_t{3} << 20);
  ASSERT_TRUE(first.Mapped);
  EXPECT_EQ(first.Bytes, size_t{4} << 20);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first.Data) % kDbLargePage, 0u);
  std::memset(first.Data, 7, first.Bytes);
  const TDbLargeBlock second = AllocateLargeBlock(size_t{2} << 20);
  FreeLargeBlock(first);
  EXPECT_EQ(RetainedLargeBlockBytes(), size_t{4} << 20);

  // The same size comes back from the kept blocks.
  const TDbLargeBlock again = AllocateLargeBlock(size_t{4} << 20);
  EXPECT_EQ(again.Data, first.Data);
  EXPECT_EQ(RetainedLargeBlockBytes(), 0u);
  FreeLargeBlock(again);
  FreeLargeBlock(second);
  // Never more is kept than was in use at once (6 MB here).
  EXPECT_LE(RetainedLargeBlockBytes(), size_t{6} << 20);
  ReleaseRetainedLargeBlocks();
  EXPECT_EQ(RetainedLargeBlockBytes(), 0u);

  const TDbLargeBlock small = AllocateLargeBlock(1000);
  EXPECT_FALSE(small.Mapped);
  FreeLargeBlock(small);
  EXPECT_EQ(RetainedLargeBlockBytes(), 0u);
  SetLargeBlocksAhead(2);
}

TEST(LargeBlock, TheNextBlocksArePreparedAhead) {
  ReleaseRetainedLargeBlocks();
  const TDbLargeBlock first = AllocateLargeBlock(kDbLargePage);
  // Two more blocks of that size are mapped and faulted in by the helper.
  for (int i = 0; i < 500 && RetainedLargeBlockBytes() < 2 * kDbLargePage; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(RetainedLargeBlockBytes(), 2 * kDbLargePage);
  SetLargeBlocksAhead(0);
  const TDbLargeBlock second = AllocateLargeBlock(kDbLargePage);
  EXPECT_EQ(RetainedLargeBlockBytes(), kDbLargePage);  // taken from the prepared ones
  EXPECT_EQ(second.Data[0], 0);
  EXPECT_EQ(second.Data[second.Bytes - 1], 0);
  FreeLargeBlock(first);
  FreeLargeBlock(second);
  ReleaseRetainedLargeBlocks();
  SetLargeBlocksAhead(2);
}

TEST(LargeBlock, ArraysGrowThroughMappedBlocks) {
  std::vector<uint64_t, TDbLargeArrayAllocator<uint64_t>> values;
  for (uint64_t i = 0; i < 1000000; ++i) values.push_back(i * 3);
  uint64_t sum = 0;
  for (uint64_t value : values) sum += value;
  EXPECT_EQ(sum, 3 * (999999ULL * 1000000ULL / 2));
  values.clear();
  values.shrink_to_fit();
  EXPECT_GT(RetainedLargeBlockBytes(), 0u);
  ReleaseRetainedLargeBlocks();
}
