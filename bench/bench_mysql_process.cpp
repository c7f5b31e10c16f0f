// One whole-process read of the 1,000,000-row table that bench_mysql makes
// (database mxt_mysql_bench, table big), for measuring what a program pays
// in wall time, CPU time of all its threads and peak memory:
//
//   bench_mysql_process raw      the client library called directly
//   bench_mysql_process native   the MySQL result set (public API only)
//   bench_mysql_process cached   the cached result set (an updatable query)
//
// Each mode connects, reads every value of every row with typed reads once,
// prints a checksum and exits. bench/run_mysql_process.sh runs the modes
// interleaved under /usr/bin/time and reports medians and ratios. The server
// is the one named by MX_TEST_DB_HOST, MX_TEST_DB_PORT, MX_TEST_DB_USER and
// MX_TEST_DB_PASSWORD.

#include <dlfcn.h>
#include <mysql.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/dbc/driver_manager.h"
#include "db/mysql/mysql_driver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"

namespace {

constexpr char kQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM big";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

struct Sink {
  int64_t Integers = 0;
  double Floats = 0;
  size_t Bytes = 0;
};

template <class F>
F Entry(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

int64_t ParseInt(const char* text, unsigned long length) {
  int64_t value = 0;
  if (text) std::from_chars(text, text + length, value);
  return value;
}

double ParseDouble(const char* text, unsigned long length) {
  double value = 0;
  if (text) std::from_chars(text, text + length, value);
  return value;
}

TDateTime ParseDateTime(const char* text) {
  if (!text) return 0;
  auto number = [&](int pos, int count) {
    int value = 0;
    std::from_chars(text + pos, text + pos + count, value);
    return value;
  };
  TDateTime date = 0, time = 0;
  TryEncodeDate(number(0, 4), number(5, 2), number(8, 2), date);
  TryEncodeTime(number(11, 2), number(14, 2), number(17, 2), 0, time);
  return date + time;
}

int ReadRaw(Sink& sink) {
  void* library = dlopen("libmariadb.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!library) return 1;
  auto init = Entry<decltype(&mysql_init)>(library, "mysql_init");
  auto connect = Entry<decltype(&mysql_real_connect)>(library, "mysql_real_connect");
  auto query = Entry<decltype(&mysql_query)>(library, "mysql_query");
  auto store = Entry<decltype(&mysql_store_result)>(library, "mysql_store_result");
  auto fetch = Entry<decltype(&mysql_fetch_row)>(library, "mysql_fetch_row");
  auto lengthsOf = Entry<decltype(&mysql_fetch_lengths)>(library, "mysql_fetch_lengths");
  auto freeResult = Entry<decltype(&mysql_free_result)>(library, "mysql_free_result");
  auto close = Entry<decltype(&mysql_close)>(library, "mysql_close");
  MYSQL* handle = init(nullptr);
  const unsigned int port = static_cast<unsigned int>(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  if (!connect(handle, Env("MX_TEST_DB_HOST").c_str(), Env("MX_TEST_DB_USER").c_str(),
               Env("MX_TEST_DB_PASSWORD").c_str(), "mxt_mysql_bench", port, nullptr, 0))
    return 1;
  query(handle, "SET CHARACTER SET cp1250");
  query(handle, kQuery);
  MYSQL_RES* result = store(handle);
  while (MYSQL_ROW row = fetch(result)) {
    unsigned long* lengths = lengthsOf(result);
    sink.Integers += ParseInt(row[0], lengths[0]) + ParseInt(row[1], lengths[1]);
    sink.Bytes += std::string(row[2], lengths[2]).size();
    sink.Floats += ParseDouble(row[3], lengths[3]);
    sink.Floats += ParseDateTime(row[4]);
    sink.Bytes += std::string(row[5], lengths[5]).size();
    sink.Floats += ParseDouble(row[6], lengths[6]);
    sink.Integers += ParseInt(row[7], lengths[7]) + ParseInt(row[8], lengths[8]);
    sink.Bytes += std::string(row[9], lengths[9]).size();
  }
  freeResult(result);
  close(handle);
  return 0;
}

int ReadThroughTheLayer(bool cached, Sink& sink) {
  RegisterMySQLDriver();
  TStringList properties;
  properties.Add("codepage=cp1250");
  const std::string url =
      "dbc:mysql-4.1://" + Env("MX_TEST_DB_HOST") + ":" + Env("MX_TEST_DB_PORT") +
      "/mxt_mysql_bench?UID=" + Env("MX_TEST_DB_USER") + ";PWD=" + Env("MX_TEST_DB_PASSWORD");
  Ref<IDbConnection> connection = DriverManager->GetConnectionWithParams(url, &properties);
  Ref<IDbStatement> statement = connection->CreateStatement();
  if (cached) statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
  while (rs->Next()) {
    sink.Integers += rs->GetInt(1) + rs->GetInt(2);
    sink.Bytes += rs->GetString(3).size();
    sink.Floats += rs->GetDouble(4);
    sink.Floats += rs->GetTimestamp(5);
    sink.Bytes += rs->GetString(6).size();
    sink.Floats += rs->GetDouble(7);
    sink.Integers += rs->GetLong(8) + rs->GetShort(9);
    sink.Bytes += rs->GetString(10).size();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  Sink sink;
  int status;
  if (mode == "raw")
    status = ReadRaw(sink);
  else if (mode == "native" || mode == "cached")
    status = ReadThroughTheLayer(mode == "cached", sink);
  else {
    std::fprintf(stderr, "usage: %s raw|native|cached\n", argv[0]);
    return 2;
  }
  std::printf("%lld %.6g %zu\n", static_cast<long long>(sink.Integers), sink.Floats, sink.Bytes);
  return status;
}
