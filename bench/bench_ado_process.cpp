// One whole-process read of the 1,000,000-row table that bench_ado makes,
// through the MariaDB ODBC driver, for measuring what a program pays in
// wall time, CPU time of all its threads and peak memory:
//
//   bench_ado_process raw     the ODBC driver with bound columns (makes the
//                             table when it is missing)
//   bench_ado_process hold    the same, keeping every row in plain records
//                             first (what holding the rows costs a program)
//   bench_ado_process native  the ADO forward-only result set (public API only)
//   bench_ado_process cached  the cached result set (an updatable query)
//   bench_ado_process query   the fields of a read-only query dataset
//
// Each mode connects, reads every value of every row with typed reads once,
// prints a checksum and exits. A row count after the mode reads only that
// many rows (a LIMIT on the query), for runs under an instruction counter.
// A mode with "+large" after it runs with the row store's large pages on.
// bench/run_process.sh runs the modes interleaved under /usr/bin/time and
// reports medians and ratios.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ado_reads.h"

using namespace ado_reads;

int main(int argc, char** argv) {
  const std::string mode = ProcessMode(argc, argv);
  std::string query = kQuery;
  if (argc > 2) query += " LIMIT " + std::to_string(std::max(0L, std::atol(argv[2])));
  if (!odbc_sources::MariaDBAvailable()) {
    std::fprintf(stderr, "no MariaDB through ODBC (MX_TEST_DB_*, ODBCSYSINI)\n");
    return 1;
  }
  Sink sink;
  if (mode == "raw" || mode == "hold") {
    HeldRows rows;
    HeldRows* held = mode == "hold" ? &rows : nullptr;
    // The table is made when the read finds none.
    if (ReadOdbc(sink, query, held) < 0) {
      EnsureTable();
      if (ReadOdbc(sink, query, held) < 0) {
        std::fprintf(stderr, "the ODBC read of the table failed\n");
        return 1;
      }
    }
  } else if (mode == "native" || mode == "cached") {
    ReadAdo(sink, query, mode == "cached");
  } else if (mode == "query") {
    QueryDataset(query).Read(sink);
  } else if (mode == "make") {
    EnsureTable();
  } else {
    std::fprintf(stderr, "usage: %s raw|hold|native|cached|query|make [rows]\n", argv[0]);
    return 2;
  }
  std::printf("%lld %.6g %zu\n", static_cast<long long>(sink.Integers), sink.Floats, sink.Bytes);
  return 0;
}
