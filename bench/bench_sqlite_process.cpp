// One whole-process read of the 1,000,000-row table of bench_sqlite, for
// measuring what a program pays in wall time, CPU time and peak memory:
//
//   bench_sqlite_process raw     the engine's C API stepping the SELECT
//   bench_sqlite_process hold    the same, keeping every row in plain records
//                                first (what holding the result costs)
//   bench_sqlite_process native  the SQLite result set (forward-only)
//   bench_sqlite_process cached  the cached result set (an updatable query)
//   bench_sqlite_process query   the fields of a read-only query dataset
//
// Each mode reads every value of every row with typed reads once, prints a
// checksum and exits. A row count after the mode reads only that many rows
// (a LIMIT on the query), for runs under an instruction counter.
// A mode with "+large" after it runs with the row store's large pages on.
// bench/run_process.sh runs the modes interleaved under /usr/bin/time and
// reports medians and ratios.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/sqlite_reads.h"

using namespace sqlite_reads;

int main(int argc, char** argv) {
  const std::string mode = ProcessMode(argc, argv);
  std::string query = kQuery;
  if (argc > 2) query += " LIMIT " + std::to_string(std::max(0L, std::atol(argv[2])));
  EnsureData();
  Sink sink;
  if (mode == "raw" || mode == "hold") {
    HeldRows held;
    RawReader().Read(sink, query.c_str(), mode == "hold" ? &held : nullptr);
  } else if (mode == "native" || mode == "cached") {
    Ref<IDbStatement> statement = Connect()->CreateStatement();
    if (mode == "cached")
      statement->SetResultSetConcurrency(raUpdatable);
    else
      statement->SetResultSetType(rkForwardOnly);
    ReadAll(*statement->ExecuteQuery(query), sink);
  } else if (mode == "query") {
    QueryDataset(query).Read(sink);
  } else {
    std::fprintf(stderr, "usage: %s raw|hold|native|cached|query [rows]\n", argv[0]);
    return 2;
  }
  std::printf("%lld %.6g %zu\n", static_cast<long long>(sink.Integers), sink.Floats, sink.Bytes);
  return 0;
}
