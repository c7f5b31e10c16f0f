#pragma once
// What the MySQL benchmarks share: the query over the 1,000,000-row table
// (database mxt_mysql_bench, table big, made by bench_mysql), the client
// library called directly, and the same typed reads of every value of a row
// through the client, through the layer and through the fields of a
// read-only query dataset. The server is the one named by
// MX_TEST_DB_HOST, MX_TEST_DB_PORT, MX_TEST_DB_USER and MX_TEST_DB_PASSWORD.

#include <dlfcn.h>
#include <mysql.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/dataset_reads.h"
#include "bench/typed_reads.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/data/numeric_fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"

namespace mysql_reads {

constexpr int kRows = 1000000;
constexpr char kDatabase[] = "mxt_mysql_bench";
constexpr char kQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM big";

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A connection of the layer to `database` (the MySQL driver registered
// first), with the application's code page.
inline Ref<IDbConnection> ConnectThroughTheLayer(const std::string& database) {
  RegisterMySQLDriver();
  TStringList properties;
  properties.Add("codepage=cp1250");
  const std::string url = "dbc:mysql-4.1://" + Env("MX_TEST_DB_HOST") + ":" +
                          Env("MX_TEST_DB_PORT") + "/" + database +
                          "?UID=" + Env("MX_TEST_DB_USER") + ";PWD=" + Env("MX_TEST_DB_PASSWORD");
  return DriverManager->GetConnectionWithParams(url, &properties);
}

using namespace typed_reads;

// Looks up an entry point of the client library with its declared type.
template <class F>
F Entry(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

// The client library's calls the raw reads use.
struct RawClient {
  void* Library = dlopen("libmariadb.so.3", RTLD_NOW | RTLD_LOCAL);
  decltype(&mysql_init) Init = Entry<decltype(&mysql_init)>(Library, "mysql_init");
  decltype(&mysql_real_connect) RealConnect =
      Entry<decltype(&mysql_real_connect)>(Library, "mysql_real_connect");
  decltype(&mysql_query) Query = Entry<decltype(&mysql_query)>(Library, "mysql_query");
  decltype(&mysql_store_result) StoreResult =
      Entry<decltype(&mysql_store_result)>(Library, "mysql_store_result");
  decltype(&mysql_use_result) UseResult =
      Entry<decltype(&mysql_use_result)>(Library, "mysql_use_result");
  decltype(&mysql_real_escape_string) Escape =
      Entry<decltype(&mysql_real_escape_string)>(Library, "mysql_real_escape_string");
  decltype(&mysql_fetch_row) FetchRow =
      Entry<decltype(&mysql_fetch_row)>(Library, "mysql_fetch_row");
  decltype(&mysql_fetch_lengths) FetchLengths =
      Entry<decltype(&mysql_fetch_lengths)>(Library, "mysql_fetch_lengths");
  decltype(&mysql_free_result) FreeResult =
      Entry<decltype(&mysql_free_result)>(Library, "mysql_free_result");
  decltype(&mysql_close) Close = Entry<decltype(&mysql_close)>(Library, "mysql_close");

  // A connection to the benchmark's database with the layer's code page;
  // null when it fails.
  MYSQL* Connect() {
    MYSQL* handle = Init(nullptr);
    const unsigned int port = static_cast<unsigned int>(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
    if (!RealConnect(handle, Env("MX_TEST_DB_HOST").c_str(), Env("MX_TEST_DB_USER").c_str(),
                     Env("MX_TEST_DB_PASSWORD").c_str(), kDatabase, port, nullptr, 0))
      return nullptr;
    Query(handle, "SET CHARACTER SET cp1250");
    return handle;
  }
};

// Every row of the query run on `handle` and stored by the client (or
// streamed: `streamed`), each value converted as the layer's typed getters
// would.
inline void ReadRaw(RawClient& client, MYSQL* handle, Sink& sink, bool streamed = false,
                    const char* query = kQuery) {
  client.Query(handle, query);
  MYSQL_RES* result = streamed ? client.UseResult(handle) : client.StoreResult(handle);
  while (MYSQL_ROW row = client.FetchRow(result)) {
    unsigned long* lengths = client.FetchLengths(result);
    sink.Integers += ParseInt(row[0], lengths[0]) + ParseInt(row[1], lengths[1]);
    sink.Bytes += std::string(row[2], lengths[2]).size();
    sink.Floats += ParseDouble(row[3], lengths[3]);
    sink.Floats += ParseDateTime(row[4]);
    sink.Bytes += std::string(row[5], lengths[5]).size();
    sink.Floats += ParseDouble(row[6], lengths[6]);
    sink.Integers += ParseInt(row[7], lengths[7]) + ParseInt(row[8], lengths[8]);
    sink.Bytes += std::string(row[9], lengths[9]).size();
  }
  client.FreeResult(result);
}

// The one-row SELECT by key that the prepared-statement figures run.
constexpr char kOneRowQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM big WHERE id = ";

// The row of key `id` by a text query of the raw client, read as ReadRaw
// reads a row.
inline void ReadOneRowRaw(RawClient& client, MYSQL* handle, int id, Sink& sink) {
  const std::string sql = kOneRowQuery + std::to_string(id);
  client.Query(handle, sql.c_str());
  MYSQL_RES* result = client.StoreResult(handle);
  while (MYSQL_ROW row = client.FetchRow(result)) {
    unsigned long* lengths = client.FetchLengths(result);
    sink.Integers += ParseInt(row[0], lengths[0]) + ParseInt(row[1], lengths[1]);
    sink.Bytes += std::string(row[2], lengths[2]).size();
    sink.Floats += ParseDouble(row[3], lengths[3]);
    sink.Floats += ParseDateTime(row[4]);
    sink.Bytes += std::string(row[5], lengths[5]).size();
    sink.Floats += ParseDouble(row[6], lengths[6]);
    sink.Integers += ParseInt(row[7], lengths[7]) + ParseInt(row[8], lengths[8]);
    sink.Bytes += std::string(row[9], lengths[9]).size();
  }
  client.FreeResult(result);
}

// The same row through a prepared statement of the layer executed again.
inline void ReadOneRowPrepared(IDbPreparedStatement& statement, int id, Sink& sink) {
  statement.SetInt(1, id);
  Ref<IDbResultSet> rs = statement.ExecuteQueryPrepared();
  ReadAll(*rs, sink);
  rs->Close();
}

// A connection component for the benchmark's database, set up as the
// program sets up its own (code page, SQL-wait cursor).
inline void SetUpComponent(TDbConnection& connection) {
  RegisterMySQLDriver();
  connection.SetProtocol("mysql-4.1");
  connection.SetHostName(Env("MX_TEST_DB_HOST"));
  connection.SetPort(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  connection.SetDatabase(kDatabase);
  connection.SetUser(Env("MX_TEST_DB_USER"));
  connection.SetPassword(Env("MX_TEST_DB_PASSWORD"));
  connection.Properties()->Add("codepage=cp1250");
  connection.SetSQLHourGlass(true);
}

// A read-only query dataset over the benchmark's query, on a connection
// component set up as the program sets up its own.
struct QueryDataset : TQueryWalk {
  explicit QueryDataset(const std::string& query = kQuery) {
    SetUpComponent(Connection);
    UseQuery(query);
  }
};

}  // namespace mysql_reads
