// The packed in-memory blob behaves as the plain in-memory blob, also when
// taken from an arena.

#include "db/dbc/packed_blob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/dbc/abstract_blob.h"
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
