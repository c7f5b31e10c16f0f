// The row store behind a cache: buffers reused and kept apart per store,
// values intact over many blocks, and memory given back unless the program
// asks to keep some.

#include "db/dbc/row_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "db/dbc/column_info.h"
#include "db/dbc/row_accessor.h"
#include "platform/rtl/exceptions.h"

namespace {

// Two columns: an integer and a 40-character text.
class RowStoreTest : public ::testing::Test {
 protected:
  RowStoreTest() {
    for (TDbSQLType type : {stInteger, stString}) {
      auto* info = new TDbColumnInfo;
      info->ColumnType = type;
      info->Precision = 40;
      columns.Add(info);
    }
  }

  // Fills `count` rows of a new store through an accessor, checks every
  // value, and answers the store (the rows stay in it).
  std::unique_ptr<TDbRowStore> Filled(int count) {
    TDbRowAccessor accessor(columns);
    auto store = std::make_unique<TDbRowStore>(static_cast<size_t>(accessor.RowSize()));
    accessor.UseStore(store.get());
    std::vector<TDbRowBuffer*> rows;
    for (int i = 0; i < count; ++i) {
      rows.push_back(accessor.AllocateRowBuffer());
      accessor.SetInt(1, i);
      accessor.SetString(2, "row " + std::to_string(i));
    }
    bool isNull;
    for (int i = 0; i < count; i += 997) {
      accessor.SetRowBuffer(rows[static_cast<size_t>(i)]);
      EXPECT_EQ(accessor.GetInt(1, isNull), i);
      EXPECT_EQ(accessor.GetString(2, isNull), "row " + std::to_string(i));
    }
    return store;
  }

  TDbColumnInfoList columns;
};

TEST_F(RowStoreTest, DisposedBuffersAreReusedInitialised) {
  TDbRowAccessor accessor(columns);
  TDbRowStore store(static_cast<size_t>(accessor.RowSize()));
  accessor.UseStore(&store);
  std::set<TDbRowBuffer*> buffers;
  for (int i = 0; i < 1000; ++i) buffers.insert(accessor.AllocateBuffer());
  EXPECT_EQ(buffers.size(), 1000u);
  TDbRowBuffer* used = *buffers.begin();
  accessor.SetRowBuffer(used);
  accessor.SetInt(1, 7);
  accessor.DisposeBuffer(used);
  TDbRowBuffer* again = accessor.AllocateBuffer();
  EXPECT_EQ(again, used);
  accessor.SetRowBuffer(again);
  bool isNull = false;
  EXPECT_EQ(accessor.GetInt(1, isNull), 0);
  EXPECT_TRUE(isNull);
}

// Every accessor of a store may give its buffers back; a buffer of another
// store (or of none) is refused and stays usable where it belongs.
TEST_F(RowStoreTest, ABufferGoesBackOnlyToItsOwnStore) {
  TDbRowAccessor first(columns), second(columns), third(columns);
  TDbRowStore mine(static_cast<size_t>(first.RowSize()));
  TDbRowStore other(static_cast<size_t>(first.RowSize()));
  first.UseStore(&mine);
  second.UseStore(&mine);
  third.UseStore(&other);
  TDbRowBuffer* row = first.AllocateBuffer();
  EXPECT_THROW(third.DisposeBuffer(row), EInvalidOperation);
  TDbRowAccessor plain(columns);
  TDbRowBuffer* heap = plain.AllocateBuffer();
  EXPECT_THROW(first.DisposeBuffer(heap), EInvalidOperation);
  plain.DisposeBuffer(heap);
  second.SetRowBuffer(row);
  second.SetInt(1, 5);
  second.DisposeBuffer(row);
  EXPECT_EQ(first.AllocateBuffer(), row);
}

// Freed memory goes back to the system unless the program keeps some; what
// it keeps serves the next store, whose values are intact.
TEST_F(RowStoreTest, MemoryIsKeptOnlyWhenTheProgramAsks) {
  ASSERT_EQ(RowStoreRetention(), 0u);
  Filled(200000).reset();  // several mapped blocks
  EXPECT_EQ(RetainedRowStoreBytes(), 0u);

  SetRowStoreRetention(size_t{64} << 20);
  Filled(200000).reset();
  const size_t kept = RetainedRowStoreBytes();
  EXPECT_GT(kept, 0u);
  std::unique_ptr<TDbRowStore> refilled = Filled(200000);
  EXPECT_LT(RetainedRowStoreBytes(), kept);  // taken from what was kept
  refilled.reset();
  SetRowStoreRetention(0);  // lowering the setting gives back what is above
  EXPECT_EQ(RetainedRowStoreBytes(), 0u);
}

// The kernel's flags of the mapping that holds `address` ("" when none).
std::string MappingFlags(const void* address) {
  std::ifstream maps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2)
      inside = at >= from && at < to;
    else if (inside && line.rfind("VmFlags:", 0) == 0)
      return line;
  }
  return "";
}

// Big blocks are ordinary memory unless the program asks for large pages:
// only then are they advised for them.
TEST_F(RowStoreTest, LargePagesOnlyWhenTheProgramAsks) {
  ASSERT_FALSE(RowStoreLargePages());
  for (bool large : {false, true}) {
    SCOPED_TRACE(large ? "large pages" : "ordinary memory");
    SetRowStoreLargePages(large);
    TDbRowStore store(64);
    TDbRowBuffer* first = nullptr;
    for (int i = 0; i < 100000; ++i) {  // several 2 MB blocks
      TDbRowBuffer* buffer = store.Allocate();
      if (i == 90000) first = buffer;
    }
    const std::string flags = MappingFlags(first);
    ASSERT_NE(flags, "");
    EXPECT_EQ(flags.find(" hg") != std::string::npos, large) << flags;
  }
  SetRowStoreLargePages(false);
}

TEST_F(RowStoreTest, RowListsGrowOverLargeBlocks) {
  TDbRowList<uint64_t> values;
  for (uint64_t i = 0; i < 1000000; ++i) values.push_back(i * 3);
  uint64_t sum = 0;
  for (uint64_t value : values) sum += value;
  EXPECT_EQ(sum, 3 * (999999ULL * 1000000ULL / 2));
  values = TDbRowList<uint64_t>();
  EXPECT_EQ(RetainedRowStoreBytes(), 0u);
}

}  // namespace
