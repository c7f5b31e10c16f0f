// The row cache under load: filling a cached result set with 1,000,000 rows
// of ten mixed columns from a native result set that generates its rows,
// then scrolling it forward and backward with typed reads of every column.
// Reports rows per second, the row layout size and the memory the cache
// holds per row (growth of the resident size: the row blocks are not all
// heap blocks); the fill is measured with fresh memory (the row store's
// default) and with the memory of the previous cache kept.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "db/dbc/cached_result_set.h"
#include "db/dbc/column_info.h"
#include "db/dbc/row_accessor.h"
#include "db/dbc/row_store.h"

namespace {

constexpr int32_t kRows = 1000000;

struct BenchColumn {
  const char* Label;
  TDbSQLType Type;
  int32_t Precision;
};

constexpr BenchColumn kColumns[] = {{"ID", stInteger, 0},        {"CODE", stString, 10},
                                    {"NAME", stString, 40},      {"PRICE", stDouble, 0},
                                    {"AMOUNT", stBigDecimal, 0}, {"STOCK", stLong, 0},
                                    {"ACTIVE", stBoolean, 0},    {"CHANGED", stTimestamp, 0},
                                    {"SOWN", stDate, 0},         {"GRADE", stShort, 0}};

// A forward-only native result whose values are computed from the row
// number, so that the benchmark measures the cache and not the source. Every
// seventh row has a null PRICE.
class TGeneratedResultSet : public TDbAbstractResultSet {
 public:
  explicit TGeneratedResultSet(int32_t rows) : TDbAbstractResultSet(nullptr, "bench"), rows_(rows) {
    for (const BenchColumn& c : kColumns) {
      auto* info = new TDbColumnInfo;
      info->ColumnLabel = c.Label;
      info->ColumnType = c.Type;
      info->Precision = c.Precision;
      ColumnsInfo->Add(info);
    }
    Open();
  }

  bool Next() override {
    if (RowNo >= rows_) return false;
    ++RowNo;
    return true;
  }
  bool GetBoolean(int32_t) override { return Done(RowNo % 2 == 0); }
  int16_t GetShort(int32_t) override { return Done(static_cast<int16_t>(RowNo % 5)); }
  int32_t GetInt(int32_t) override { return Done(RowNo); }
  int64_t GetLong(int32_t) override { return Done(int64_t{RowNo} * 1000); }
  double GetDouble(int32_t) override {
    LastWasNull = RowNo % 7 == 0;
    return LastWasNull ? 0 : RowNo * 0.25;
  }
  long double GetBigDecimal(int32_t) override { return Done(RowNo * 1.5L); }
  TDateTime GetTimestamp(int32_t) override { return Done(38000.0 + RowNo / 1440.0); }
  TDateTime GetDate(int32_t) override { return Done(38000.0 + RowNo % 365); }
  const char* GetPChar(int32_t columnIndex) override {
    char* p = text_;
    const char* prefix = columnIndex == 2 ? "C" : "Seed variety number ";
    const size_t n = std::strlen(prefix);
    std::memcpy(p, prefix, n);
    p = std::to_chars(p + n, text_ + sizeof(text_) - 1, RowNo).ptr;
    *p = '\0';
    LastWasNull = false;
    return text_;
  }

 private:
  template <typename T>
  T Done(T value) {
    LastWasNull = false;
    return value;
  }

  int32_t rows_;
  char text_[64];
};

Ref<TDbCachedResultSet> FilledCache(int32_t rows) {
  Ref<IDbResultSet> native(new TGeneratedResultSet(rows));
  Ref<TDbCachedResultSet> cache(new TDbCachedResultSet(native, "bench", nullptr));
  cache->SetType(rkScrollInsensitive);
  cache->Last();
  return cache;
}

// Reads every column of the current row as its own type.
int64_t ReadRow(IDbResultSet& rs) {
  int64_t sum = rs.GetInt(1);
  sum += static_cast<int64_t>(std::strlen(rs.GetPChar(2)));
  sum += static_cast<int64_t>(rs.GetString(3).size());
  sum += static_cast<int64_t>(rs.GetDouble(4));
  sum += static_cast<int64_t>(rs.GetBigDecimal(5));
  sum += rs.GetLong(6);
  sum += rs.GetBoolean(7) ? 1 : 0;
  sum += static_cast<int64_t>(rs.GetTimestamp(8));
  sum += static_cast<int64_t>(rs.GetDate(9));
  sum += rs.GetShort(10);
  return sum;
}

// The resident size of the process in bytes, after giving freed heap memory
// back to the system.
size_t ResidentBytes() {
  malloc_trim(0);
  size_t pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu %zu", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void BM_FillCachedResultSet(benchmark::State& state) {
  size_t heapPerRow = 0;
  int32_t rowSize = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t before = ResidentBytes();
    state.ResumeTiming();
    Ref<TDbCachedResultSet> cache = FilledCache(kRows);
    state.PauseTiming();
    const size_t after = ResidentBytes();
    heapPerRow = after > before ? (after - before) / kRows : 0;
    benchmark::DoNotOptimize(cache->GetRow());
    cache = nullptr;
    state.ResumeTiming();
  }
  {
    TDbColumnInfoList columns;
    for (const BenchColumn& c : kColumns) {
      auto* info = new TDbColumnInfo;
      info->ColumnType = c.Type;
      info->Precision = c.Precision;
      columns.Add(info);
    }
    rowSize = TDbRowAccessor(columns, TDbRowLayout::Compact).RowSize();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["row_layout_bytes"] = rowSize;
  state.counters["heap_bytes_per_row"] = static_cast<double>(heapPerRow);
}
BENCHMARK(BM_FillCachedResultSet)->Unit(benchmark::kMillisecond);

// The same with the row store keeping the memory of a closed cache for the
// next one (SetRowStoreRetention): the fill then writes to memory that is
// already there instead of faulting fresh pages in.
void BM_FillCachedResultSetKeepingMemory(benchmark::State& state) {
  SetRowStoreRetention(size_t{512} << 20);
  FilledCache(kRows);  // the memory to keep
  for (auto _ : state) {
    Ref<TDbCachedResultSet> cache = FilledCache(kRows);
    benchmark::DoNotOptimize(cache->GetRow());
    state.PauseTiming();
    cache = nullptr;
    state.ResumeTiming();
  }
  SetRowStoreRetention(0);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FillCachedResultSetKeepingMemory)->Unit(benchmark::kMillisecond);

void BM_ScrollForward(benchmark::State& state) {
  Ref<TDbCachedResultSet> cache = FilledCache(kRows);
  for (auto _ : state) {
    int64_t sum = 0;
    cache->BeforeFirst();
    while (cache->Next()) sum += ReadRow(*cache);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScrollForward)->Unit(benchmark::kMillisecond);

void BM_ScrollBackward(benchmark::State& state) {
  Ref<TDbCachedResultSet> cache = FilledCache(kRows);
  for (auto _ : state) {
    int64_t sum = 0;
    cache->AfterLast();
    while (cache->Previous()) sum += ReadRow(*cache);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScrollBackward)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
