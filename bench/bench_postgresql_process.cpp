// One whole-process read of the 1,000,000-row table that bench_postgresql
// makes, for measuring what a program pays in wall time, CPU time of all
// its threads and peak memory:
//
//   bench_postgresql_process raw          the client library
//   bench_postgresql_process single       the client library's single-row
//                                         mode (the rows as they arrive)
//   bench_postgresql_process native       the PostgreSQL result set
//   bench_postgresql_process stream       the PostgreSQL result set of a
//                                         forward-only statement with
//                                         useresult=true (streamed rows)
//   bench_postgresql_process cached       the cached result set (updatable)
//   bench_postgresql_process one-row-raw  10,000 one-row SELECTs by key
//                                         through the client's prepared
//                                         statement
//   bench_postgresql_process one-row      the same through one prepared
//                                         statement of the layer
//
// A mode with "+large" after it runs with the row store's large pages on.
// Each mode prints a checksum and exits; bench/run_postgresql_process.sh
// runs the modes interleaved under /usr/bin/time.

#include <cstdio>
#include <string>

#include "bench/postgresql_reads.h"

using namespace postgresql_reads;

namespace {

constexpr int kOneRowCalls = 10000;

int KeyOf(int n) { return 1 + static_cast<int>((static_cast<int64_t>(n) * 7919) % kRows); }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = ProcessMode(argc, argv);
  Sink sink;
  if (mode == "raw" || mode == "single" || mode == "one-row-raw") {
    RawClient client;
    PGconn* conn = client.Library ? client.Connect() : nullptr;
    if (!conn) return 1;
    if (mode == "raw") {
      ReadRaw(client, conn, sink);
    } else if (mode == "single") {
      ReadSingleRows(client, conn, sink);
    } else {
      client.Clear(
          client.Prepare(conn, "one_row", (std::string(kOneRowQuery) + "$1").c_str(), 1, nullptr));
      for (int n = 0; n < kOneRowCalls; ++n) {
        const std::string key = std::to_string(KeyOf(n));
        const char* values[] = {key.c_str()};
        PGresult* result = client.ExecPrepared(conn, "one_row", 1, values, nullptr, nullptr, 0);
        ReadRows(client, result, sink);
        client.Clear(result);
      }
    }
    client.Finish(conn);
  } else if (mode == "native" || mode == "cached") {
    Ref<IDbStatement> statement = Connect()->CreateStatement();
    if (mode == "cached") statement->SetResultSetConcurrency(raUpdatable);
    ReadAll(*statement->ExecuteQuery(kQuery), sink);
  } else if (mode == "stream") {
    TStringList info;
    info.Add("useresult=true");
    Ref<IDbStatement> statement = Connect()->CreateStatementWithParams(&info);
    statement->SetResultSetType(rkForwardOnly);
    ReadAll(*statement->ExecuteQuery(kQuery), sink);
  } else if (mode == "one-row") {
    Ref<IDbPreparedStatement> statement =
        Connect()->PrepareStatement(std::string(kOneRowQuery) + "?");
    for (int n = 0; n < kOneRowCalls; ++n) {
      statement->SetInt(1, KeyOf(n));
      Ref<IDbResultSet> rs = statement->ExecuteQueryPrepared();
      ReadAll(*rs, sink);
      rs->Close();
    }
  } else {
    std::fprintf(stderr, "usage: %s raw|single|native|stream|cached|one-row-raw|one-row\n", argv[0]);
    return 2;
  }
  std::printf("%lld %.6g %zu\n", static_cast<long long>(sink.Integers), sink.Floats, sink.Bytes);
  return 0;
}
