// One whole-process read of the 1,000,000-row table that bench_mysql makes,
// for measuring what a program pays in wall time, CPU time of all its
// threads and peak memory:
//
//   bench_mysql_process raw      the client library called directly
//   bench_mysql_process native   the MySQL result set (public API only)
//   bench_mysql_process cached   the cached result set (an updatable query)
//   bench_mysql_process query    the fields of a read-only query dataset
//
// Each mode connects, reads every value of every row with typed reads once,
// prints a checksum and exits. bench/run_mysql_process.sh runs the modes
// interleaved under /usr/bin/time and reports medians and ratios.

#include <cstdio>
#include <string>

#include "bench/mysql_reads.h"

using namespace mysql_reads;

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  Sink sink;
  if (mode == "raw") {
    RawClient client;
    MYSQL* handle = client.Library ? client.Connect() : nullptr;
    if (!handle) return 1;
    ReadRaw(client, handle, sink);
    client.Close(handle);
  } else if (mode == "native" || mode == "cached") {
    Ref<IDbStatement> statement = ConnectThroughTheLayer(kDatabase)->CreateStatement();
    if (mode == "cached") statement->SetResultSetConcurrency(raUpdatable);
    ReadAll(*statement->ExecuteQuery(kQuery), sink);
  } else if (mode == "query") {
    QueryDataset().Read(sink);
  } else {
    std::fprintf(stderr, "usage: %s raw|native|cached|query\n", argv[0]);
    return 2;
  }
  std::printf("%lld %.6g %zu\n", static_cast<long long>(sink.Integers), sink.Floats, sink.Bytes);
  return 0;
}
