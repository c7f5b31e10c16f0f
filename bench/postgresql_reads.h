#pragma once
// What the PostgreSQL benchmarks share: the query over the 1,000,000-row
// table (bench_big, made by bench_postgresql), the client library called
// directly and the same typed reads through it as through the layer. The
// server is the one named by MX_TEST_PG_HOST, MX_TEST_PG_PORT,
// MX_TEST_PG_USER, MX_TEST_PG_PASSWORD and MX_TEST_PG_NAME; every path
// connects with the client encoding of the system (WIN1250).

#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <string>

#include "bench/typed_reads.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "platform/rtl/string_list.h"

namespace postgresql_reads {

using namespace typed_reads;

constexpr int kRows = 1000000;
constexpr char kQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM bench_big";

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

inline Ref<IDbConnection> Connect() {
  RegisterPostgreSQLDriver();
  TStringList properties;
  properties.Add("codepage=WIN1250");
  return DriverManager->GetConnectionWithParams(
      "dbc:postgresql://" + Env("MX_TEST_PG_HOST") + ":" + Env("MX_TEST_PG_PORT") + "/" +
          Env("MX_TEST_PG_NAME") + "?UID=" + Env("MX_TEST_PG_USER") +
          ";PWD=" + Env("MX_TEST_PG_PASSWORD"),
      &properties);
}

// The client library's calls the raw reads use, looked up by name.
struct RawClient {
  void* Library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
  template <class F>
  F Entry(const char* name) {
    return reinterpret_cast<F>(dlsym(Library, name));
  }
  decltype(&PQconnectdb) Connectdb = Entry<decltype(&PQconnectdb)>("PQconnectdb");
  decltype(&PQexec) Exec = Entry<decltype(&PQexec)>("PQexec");
  decltype(&PQprepare) Prepare = Entry<decltype(&PQprepare)>("PQprepare");
  decltype(&PQexecPrepared) ExecPrepared = Entry<decltype(&PQexecPrepared)>("PQexecPrepared");
  decltype(&PQntuples) Ntuples = Entry<decltype(&PQntuples)>("PQntuples");
  decltype(&PQgetvalue) Getvalue = Entry<decltype(&PQgetvalue)>("PQgetvalue");
  decltype(&PQgetlength) Getlength = Entry<decltype(&PQgetlength)>("PQgetlength");
  decltype(&PQclear) Clear = Entry<decltype(&PQclear)>("PQclear");
  decltype(&PQfinish) Finish = Entry<decltype(&PQfinish)>("PQfinish");
  decltype(&PQsendQuery) SendQuery = Entry<decltype(&PQsendQuery)>("PQsendQuery");
  decltype(&PQsetSingleRowMode) SetSingleRowMode =
      Entry<decltype(&PQsetSingleRowMode)>("PQsetSingleRowMode");
  decltype(&PQgetResult) GetResult = Entry<decltype(&PQgetResult)>("PQgetResult");

  PGconn* Connect() {
    const std::string text =
        "host='" + Env("MX_TEST_PG_HOST") + "' port=" + Env("MX_TEST_PG_PORT") + " dbname='" +
        Env("MX_TEST_PG_NAME") + "' user='" + Env("MX_TEST_PG_USER") + "' password='" +
        Env("MX_TEST_PG_PASSWORD") + "' client_encoding=WIN1250";
    return Connectdb(text.c_str());
  }
};

// Every row of the query, each value converted as the layer's typed getters
// would.
inline void ReadRaw(RawClient& client, PGconn* conn, Sink& sink) {
  PGresult* result = client.Exec(conn, kQuery);
  const int rows = client.Ntuples(result);
  for (int row = 0; row < rows; ++row) {
    auto value = [&](int column) { return client.Getvalue(result, row, column); };
    auto length = [&](int column) {
      return static_cast<size_t>(client.Getlength(result, row, column));
    };
    sink.Integers += ParseInt(value(0), length(0)) + ParseInt(value(1), length(1));
    sink.Bytes += std::string(value(2), length(2)).size();
    sink.Floats += ParseDouble(value(3), length(3));
    sink.Floats += ParseDateTime(value(4));
    sink.Bytes += std::string(value(5), length(5)).size();
    sink.Floats += ParseDouble(value(6), length(6));
    sink.Integers += ParseInt(value(7), length(7)) + ParseInt(value(8), length(8));
    sink.Bytes += std::string(value(9), length(9)).size();
  }
  client.Clear(result);
}

// Every row of `result`, each value converted as the layer's typed getters
// would.
inline void ReadRows(RawClient& client, PGresult* result, Sink& sink) {
  const int rows = client.Ntuples(result);
  for (int row = 0; row < rows; ++row) {
    auto value = [&](int column) { return client.Getvalue(result, row, column); };
    auto length = [&](int column) {
      return static_cast<size_t>(client.Getlength(result, row, column));
    };
    sink.Integers += ParseInt(value(0), length(0)) + ParseInt(value(1), length(1));
    sink.Bytes += std::string(value(2), length(2)).size();
    sink.Floats += ParseDouble(value(3), length(3));
    sink.Floats += ParseDateTime(value(4));
    sink.Bytes += std::string(value(5), length(5)).size();
    sink.Floats += ParseDouble(value(6), length(6));
    sink.Integers += ParseInt(value(7), length(7)) + ParseInt(value(8), length(8));
    sink.Bytes += std::string(value(9), length(9)).size();
  }
}

// Every row of the query as the server sends it, one result of one row at
// a time (the client's single-row mode), each value converted as the
// layer's typed getters would.
inline void ReadSingleRows(RawClient& client, PGconn* conn, Sink& sink) {
  if (!client.SendQuery(conn, kQuery) || !client.SetSingleRowMode(conn)) return;
  while (PGresult* result = client.GetResult(conn)) {
    ReadRows(client, result, sink);
    client.Clear(result);
  }
}

// The one-row SELECT by key of the prepared-statement figures, with its
// parameter as the layer writes it ("?") and as the client does ("$1").
constexpr char kOneRowQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM bench_big WHERE id = ";

}  // namespace postgresql_reads
