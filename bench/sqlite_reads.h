#pragma once
// What the SQLite benchmarks share: the table of 1,000,000 rows of ten
// mixed columns (bench_big, made once in $MX_BENCH_SQLITE_DIR/bench.db,
// default /tmp/mx_bench_sqlite, and kept), the query over it, the engine's
// C API doing the typed reads a raw client does, and the same reads through
// the fields of a read-only query dataset.

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/dataset_reads.h"
#include "bench/typed_reads.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/sqlite/sqlite_connection.h"
#include "db/drivers/sqlite/sqlite_driver.h"
#include "platform/data/field.h"
#include "platform/data/numeric_fields.h"
#include "platform/rtl/string_list.h"

namespace sqlite_reads {

using namespace typed_reads;

constexpr int kRows = 1000000;
constexpr char kQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM bench_big";

inline std::string DatabaseFile() {
  const char* dir = std::getenv("MX_BENCH_SQLITE_DIR");
  const std::string folder = dir && *dir ? dir : "/tmp/mx_bench_sqlite";
  std::filesystem::create_directories(folder);
  return folder + "/bench.db";
}

inline Ref<IDbConnection> Connect() {
  RegisterSQLiteDriver();
  return DriverManager->GetConnection("dbc:sqlite:" + DatabaseFile());
}

// Makes the table once, with the C API.
inline void EnsureData() {
  static bool done = false;
  if (done) return;
  sqlite3* db = nullptr;
  sqlite3_open(DatabaseFile().c_str(), &db);
  sqlite3_stmt* count = nullptr;
  int rows = 0;
  if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM bench_big", -1, &count, nullptr) == SQLITE_OK &&
      sqlite3_step(count) == SQLITE_ROW)
    rows = sqlite3_column_int(count, 0);
  sqlite3_finalize(count);
  if (rows != kRows) {
    sqlite3_exec(db,
                 "DROP TABLE IF EXISTS bench_big;"
                 "CREATE TABLE bench_big (id INTEGER PRIMARY KEY, qty INT, name VARCHAR(40), "
                 "price NUMERIC(10,2), made TIMESTAMP, note TEXT, ratio DOUBLE, big BIGINT, "
                 "small SMALLINT, code CHAR(10));"
                 "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < "
                 "1000000) INSERT INTO bench_big SELECT n, n % 1000, 'name ' || n, "
                 "(n % 10000) / 100.0, datetime('2005-03-15 12:30:45', '+' || (n % 100000) || "
                 "' minutes'), substr('xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx', 1, "
                 "n % 50), n / 7.0, n * 1000003, n % 30000, substr('0000000000' || (n % 999), "
                 "-10, 10) FROM g;",
                 nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  done = true;
}

// The C API: each value read by its own type.
struct RawReader {
  RawReader() { sqlite3_open_v2(DatabaseFile().c_str(), &Db, SQLITE_OPEN_READONLY, nullptr); }
  ~RawReader() { sqlite3_close(Db); }
  // With `held`, the rows are kept there first and read from there after
  // the last one.
  void Read(Sink& sink, const char* query = kQuery, HeldRows* held = nullptr) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(Db, query, -1, &statement, nullptr);
    // A text as the layer's getters give it: a string of its own.
    const auto text = [&](int column) {
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                         static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    };
    while (sqlite3_step(statement) == SQLITE_ROW)
      TakeRow(sink, held, sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
              text(2), sqlite3_column_double(statement, 3),
              ParseDateTime(reinterpret_cast<const char*>(sqlite3_column_text(statement, 4))),
              text(5), sqlite3_column_double(statement, 6), sqlite3_column_int64(statement, 7),
              sqlite3_column_int(statement, 8), text(9));
    sqlite3_finalize(statement);
    if (held) held->Read(sink);
  }
  sqlite3* Db = nullptr;
};

// A read-only query dataset over the query, on a connection component to
// the benchmark's file.
struct QueryDataset : TQueryWalk {
  explicit QueryDataset(const std::string& query = kQuery) {
    RegisterSQLiteDriver();
    Connection.SetProtocol("sqlite");
    Connection.SetDatabase(DatabaseFile());
    UseQuery(query);
  }
};

}  // namespace sqlite_reads
