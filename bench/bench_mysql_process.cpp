// One whole-process read of the 1,000,000-row table that bench_mysql makes,
// for measuring what a program pays in wall time, CPU time of all its
// threads and peak memory:
//
//   bench_mysql_process raw           the client library, stored result
//   bench_mysql_process native        the MySQL result set (public API only)
//   bench_mysql_process streamed-raw  the client library, streamed result
//   bench_mysql_process streamed      the MySQL streamed result set
//   bench_mysql_process cached        the cached result set (an updatable query)
//   bench_mysql_process query         the fields of a read-only query dataset
//   bench_mysql_process one-row-raw   10,000 one-row SELECTs by key, text queries
//   bench_mysql_process one-row       the same through one prepared statement
//
// Each mode connects, reads every value of every row with typed reads once,
// prints a checksum and exits. A row count after the mode reads only that
// many rows (a LIMIT on the query; not for the one-row modes), for runs
// A mode with "+large" after it runs with the row store's large pages on.
// under an instruction counter. bench/run_mysql_process.sh runs the modes
// interleaved under /usr/bin/time and reports medians and ratios.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/mysql_reads.h"

using namespace mysql_reads;

namespace {

constexpr int kOneRowCalls = 10000;

// The key of the n-th one-row call: spread over the table.
int KeyOf(int n) { return 1 + static_cast<int>((static_cast<int64_t>(n) * 7919) % kRows); }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = ProcessMode(argc, argv);
  std::string query = kQuery;
  if (argc > 2) query += " LIMIT " + std::to_string(std::max(0L, std::atol(argv[2])));
  Sink sink;
  if (mode == "raw" || mode == "streamed-raw" || mode == "one-row-raw") {
    RawClient client;
    MYSQL* handle = client.Library ? client.Connect() : nullptr;
    if (!handle) return 1;
    if (mode == "one-row-raw")
      for (int n = 0; n < kOneRowCalls; ++n) ReadOneRowRaw(client, handle, KeyOf(n), sink);
    else
      ReadRaw(client, handle, sink, mode == "streamed-raw", query.c_str());
    client.Close(handle);
  } else if (mode == "native" || mode == "cached") {
    Ref<IDbStatement> statement = ConnectThroughTheLayer(kDatabase)->CreateStatement();
    if (mode == "cached") statement->SetResultSetConcurrency(raUpdatable);
    ReadAll(*statement->ExecuteQuery(query), sink);
  } else if (mode == "streamed") {
    TStringList options;
    options.Add("useresult=true");
    Ref<IDbStatement> statement =
        ConnectThroughTheLayer(kDatabase)->CreateStatementWithParams(&options);
    statement->SetResultSetType(rkForwardOnly);
    ReadAll(*statement->ExecuteQuery(query), sink);
  } else if (mode == "one-row") {
    Ref<IDbPreparedStatement> statement =
        ConnectThroughTheLayer(kDatabase)->PrepareStatement(std::string(kOneRowQuery) + "?");
    for (int n = 0; n < kOneRowCalls; ++n) ReadOneRowPrepared(*statement, KeyOf(n), sink);
  } else if (mode == "query") {
    QueryDataset(query).Read(sink);
  } else {
    std::fprintf(stderr,
                 "usage: %s raw|native|streamed-raw|streamed|cached|query|one-row-raw|one-row\n",
                 argv[0]);
    return 2;
  }
  std::printf("%lld %.6g %zu\n", static_cast<long long>(sink.Integers), sink.Floats, sink.Bytes);
  return 0;
}
