// One whole-process read of the 1,000,000-row table bench_big, for
// measuring what a program pays in wall time, CPU time of all its threads
// and peak memory:
//
//   bench_firebird_process make    makes the table when it has another
//                                  row count (raw makes it when it is
//                                  missing; the others do not look)
//   bench_firebird_process raw     the client library's own calls
//   bench_firebird_process hold    the same, keeping every row in plain
//                                  records first (what holding costs)
//   bench_firebird_process native  the forward-only Firebird result set
//   bench_firebird_process cached  the cached result set
//   bench_firebird_process query   the fields of a read-only query dataset
//
// Each mode connects, reads every value of every row with typed reads once,
// prints a checksum and exits. A row count after the mode reads only that
// many rows (SELECT FIRST), for runs under an instruction counter.
// A mode with "+large" after it runs with the row store's large pages on.
// bench/run_process.sh runs the modes interleaved under /usr/bin/time.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/firebird_reads.h"

using namespace firebird_reads;

namespace {

constexpr int kRows = 1000000;

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = ProcessMode(argc, argv);
  const std::string query = Query(argc > 2 ? std::max(0L, std::atol(argv[2])) : -1);
  Sink sink;
  if (mode == "make") {
    EnsureData(kRows);
  } else if (mode == "raw" || mode == "hold") {
    HeldRows rows;
    HeldRows* held = mode == "hold" ? &rows : nullptr;
    RawReader raw;
    if (!raw.Attached()) return 1;
    if (!raw.Read(sink, query, held)) {
      EnsureData(kRows);
      RawReader again;
      if (!again.Read(sink, query, held)) return 1;
    }
  } else if (mode == "native" || mode == "cached") {
    Ref<IDbConnection> connection = Connect();
    ReadThrough(mode == "native" ? NativeStatement(connection) : connection->CreateStatement(),
                sink, query);
  } else if (mode == "query") {
    QueryDataset(query).Read(sink);
  } else {
    std::fprintf(stderr, "usage: %s make|raw|hold|native|cached|query [rows]\n", argv[0]);
    return 2;
  }
  std::printf("%lld %.6g %zu\n", static_cast<long long>(sink.Integers), sink.Floats, sink.Bytes);
  return 0;
}
