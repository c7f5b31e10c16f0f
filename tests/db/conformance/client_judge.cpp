// The engines' own clients as judges: libpq, the MariaDB client, sqlite3
// and the Firebird client.

#include "tests/db/conformance/client_judge.h"

#include <dlfcn.h>
#include <ibase.h>
#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "tests/db/drivers/interbase/fb_test_server.h"

namespace client_judge {

namespace {

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// An entry point of a client library (mapped once and kept).
template <class F>
F ClientEntry(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  if (!handle) throw std::runtime_error(std::string("no client library ") + library);
  void* address = dlsym(handle, name);
  if (!address) throw std::runtime_error(std::string("no entry point ") + name);
  return reinterpret_cast<F>(address);
}

#define MX_CLIENT_ENTRY(lib, name) \
  decltype(&::name) name = ClientEntry<decltype(&::name)>(lib, #name);

class TPgClient : public TClientJudge {
  static constexpr const char* kLib = "libpq.so.5";
  MX_CLIENT_ENTRY(kLib, PQconnectdb)
  MX_CLIENT_ENTRY(kLib, PQstatus)
  MX_CLIENT_ENTRY(kLib, PQfinish)
  MX_CLIENT_ENTRY(kLib, PQsetNoticeProcessor)
  MX_CLIENT_ENTRY(kLib, PQexec)
  MX_CLIENT_ENTRY(kLib, PQresultStatus)
  MX_CLIENT_ENTRY(kLib, PQresultErrorMessage)
  MX_CLIENT_ENTRY(kLib, PQntuples)
  MX_CLIENT_ENTRY(kLib, PQnfields)
  MX_CLIENT_ENTRY(kLib, PQgetisnull)
  MX_CLIENT_ENTRY(kLib, PQgetvalue)
  MX_CLIENT_ENTRY(kLib, PQclear)
  PGconn* conn_ = nullptr;

  PGresult* Run(const std::string& sql, ExecStatusType expected) {
    PGresult* result = PQexec(conn_, sql.c_str());
    if (PQresultStatus(result) == expected) return result;
    Error = PQresultErrorMessage(result);
    PQclear(result);
    return nullptr;
  }

 public:
  TPgClient() {
    const std::string info =
        "hostaddr=" + EnvText("MX_TEST_PG_HOST") + " port=" + EnvText("MX_TEST_PG_PORT") +
        " dbname=" + EnvText("MX_TEST_PG_NAME") + " user=" + EnvText("MX_TEST_PG_USER") +
        " password=" + EnvText("MX_TEST_PG_PASSWORD");
    conn_ = PQconnectdb(info.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error("libpq cannot connect");
    // The server's notices ("table ... does not exist, skipping") are
    // no judgement.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  }
  ~TPgClient() override { PQfinish(conn_); }
  bool Exec(const std::string& sql) override {
    PGresult* result = Run(sql, PGRES_COMMAND_OK);
    PQclear(result);
    return result != nullptr;
  }

  bool Query(const std::string& sql, std::vector<std::string>& rows) override {
    PGresult* result = Run(sql, PGRES_TUPLES_OK);
    if (!result) return false;
    for (int row = 0; row < PQntuples(result); ++row) {
      std::string text;
      for (int column = 0; column < PQnfields(result); ++column)
        text += (column ? "|" : "") + std::string(PQgetisnull(result, row, column)
                                                      ? "<null>"
                                                      : PQgetvalue(result, row, column));
      rows.push_back(text);
    }
    PQclear(result);
    return true;
  }
};

class TMariaDBClient : public TClientJudge {
  static constexpr const char* kLib = "libmariadb.so.3";
  MX_CLIENT_ENTRY(kLib, mysql_init)
  MX_CLIENT_ENTRY(kLib, mysql_real_connect)
  MX_CLIENT_ENTRY(kLib, mysql_close)
  MX_CLIENT_ENTRY(kLib, mysql_error)
  MX_CLIENT_ENTRY(kLib, mysql_set_character_set)
  MX_CLIENT_ENTRY(kLib, mysql_real_query)
  MX_CLIENT_ENTRY(kLib, mysql_store_result)
  MX_CLIENT_ENTRY(kLib, mysql_num_fields)
  MX_CLIENT_ENTRY(kLib, mysql_fetch_row)
  MX_CLIENT_ENTRY(kLib, mysql_free_result)
  MYSQL* conn_ = nullptr;

 public:
  explicit TMariaDBClient(const std::string& database) {
    conn_ = mysql_init(nullptr);
    if (!mysql_real_connect(
            conn_, EnvText("MX_TEST_DB_HOST").c_str(), EnvText("MX_TEST_DB_USER").c_str(),
            EnvText("MX_TEST_DB_PASSWORD").c_str(), database.c_str(),
            static_cast<unsigned>(std::atoi(EnvText("MX_TEST_DB_PORT").c_str())), nullptr, 0))
      throw std::runtime_error(std::string("MariaDB client: ") + mysql_error(conn_));
    mysql_set_character_set(conn_, "utf8mb4");
  }
  ~TMariaDBClient() override { mysql_close(conn_); }
  bool Exec(const std::string& sql) override {
    if (mysql_real_query(conn_, sql.data(), sql.size()) == 0) return true;
    Error = mysql_error(conn_);
    return false;
  }

  bool Query(const std::string& sql, std::vector<std::string>& rows) override {
    if (!Exec(sql)) return false;
    MYSQL_RES* result = mysql_store_result(conn_);
    if (!result) {
      Error = mysql_error(conn_);
      return false;
    }
    const unsigned count = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
      std::string text;
      for (unsigned column = 0; column < count; ++column)
        text += (column ? "|" : "") + std::string(row[column] ? row[column] : "<null>");
      rows.push_back(text);
    }
    mysql_free_result(result);
    return true;
  }
};

class TSQLiteClient : public TClientJudge {
  static constexpr const char* kLib = "libsqlite3.so.0";
  MX_CLIENT_ENTRY(kLib, sqlite3_open_v2)
  MX_CLIENT_ENTRY(kLib, sqlite3_close)
  MX_CLIENT_ENTRY(kLib, sqlite3_busy_timeout)
  MX_CLIENT_ENTRY(kLib, sqlite3_errmsg)
  MX_CLIENT_ENTRY(kLib, sqlite3_prepare_v2)
  MX_CLIENT_ENTRY(kLib, sqlite3_step)
  MX_CLIENT_ENTRY(kLib, sqlite3_finalize)
  MX_CLIENT_ENTRY(kLib, sqlite3_column_count)
  MX_CLIENT_ENTRY(kLib, sqlite3_column_type)
  MX_CLIENT_ENTRY(kLib, sqlite3_column_text)
  sqlite3* db_ = nullptr;

 public:
  explicit TSQLiteClient(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("sqlite3 cannot open " + file);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~TSQLiteClient() override { sqlite3_close(db_); }
  bool Exec(const std::string& sql) override {
    std::vector<std::string> none;
    return Query(sql, none);
  }

  bool Query(const std::string& sql, std::vector<std::string>& rows) override {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
      Error = sqlite3_errmsg(db_);
      sqlite3_finalize(stmt);
      return false;
    }
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::string text;
      for (int column = 0; column < sqlite3_column_count(stmt); ++column)
        text += (column ? "|" : "") +
                std::string(sqlite3_column_type(stmt, column) == SQLITE_NULL
                                ? "<null>"
                                : reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
      rows.push_back(text);
    }
    if (step != SQLITE_DONE) Error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return step == SQLITE_DONE;
  }
};

// The Firebird client: every statement in a transaction of its own; the
// columns read are cast to texts.
class TFirebirdClient : public TClientJudge {
  static constexpr const char* kLib = "libfbclient.so.2";
  MX_CLIENT_ENTRY(kLib, isc_attach_database)
  MX_CLIENT_ENTRY(kLib, isc_detach_database)
  MX_CLIENT_ENTRY(kLib, isc_start_transaction)
  MX_CLIENT_ENTRY(kLib, isc_commit_transaction)
  MX_CLIENT_ENTRY(kLib, isc_rollback_transaction)
  MX_CLIENT_ENTRY(kLib, isc_dsql_allocate_statement)
  MX_CLIENT_ENTRY(kLib, isc_dsql_prepare)
  MX_CLIENT_ENTRY(kLib, isc_dsql_describe)
  MX_CLIENT_ENTRY(kLib, isc_dsql_execute)
  MX_CLIENT_ENTRY(kLib, isc_dsql_fetch)
  MX_CLIENT_ENTRY(kLib, isc_dsql_free_statement)
  MX_CLIENT_ENTRY(kLib, fb_interpret)
  isc_db_handle db_ = 0;
  ISC_STATUS_ARRAY status_{};

  bool Check() {
    if (status_[0] != 1 || status_[1] == 0) return true;
    char text[512];
    const ISC_STATUS* at = status_;
    Error.clear();
    while (fb_interpret(text, sizeof text, &at) > 0) Error += std::string(text) + " ";
    return false;
  }

 public:
  TFirebirdClient() {
    const FbTestServer& s = FbTestServer::Get();
    const std::string path = s.Dir.empty() ? s.Database : s.Dir + "/conformance.fdb";
    const std::string name = s.Host + "/" + std::to_string(s.Port) + ":" + path;
    std::string dpb(1, isc_dpb_version1);
    for (const auto& [tag, value] : {std::pair<char, std::string>{isc_dpb_user_name, s.User},
                                     {isc_dpb_password, s.Password},
                                     {isc_dpb_lc_ctype, "UTF8"}}) {
      dpb += tag;
      dpb += static_cast<char>(value.size());
      dpb += value;
    }
    isc_attach_database(status_, 0, name.c_str(), &db_, static_cast<short>(dpb.size()), dpb.data());
    if (!Check()) throw std::runtime_error("fbclient cannot attach: " + Error);
  }
  ~TFirebirdClient() override {
    ISC_STATUS_ARRAY ignored;
    isc_detach_database(ignored, &db_);
  }
  bool Exec(const std::string& sql) override {
    std::vector<std::string> none;
    return Query(sql, none);
  }

 protected:
  std::string AsText(const std::string& column) override {
    return "CAST(" + column + " AS VARCHAR(200))";
  }

 public:
  bool Query(const std::string& sql, std::vector<std::string>& rows) override {
    constexpr short kRoom = 16;
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status_, &tr, 1, &db_, 0, nullptr), !Check()) return false;
    isc_stmt_handle stmt = 0;
    std::vector<char> area(XSQLDA_LENGTH(kRoom));
    auto* out = reinterpret_cast<XSQLDA*>(area.data());
    out->version = SQLDA_VERSION1;
    out->sqln = kRoom;
    bool ok = (isc_dsql_allocate_statement(status_, &db_, &stmt), Check()) &&
              (isc_dsql_prepare(status_, &tr, &stmt, 0, sql.c_str(), 3, out), Check()) &&
              out->sqld <= kRoom;
    // Every column read is a text (VARYING or fixed), by the query's casts.
    std::vector<std::vector<char>> buffers(static_cast<size_t>(out->sqld));
    std::vector<short> nulls(static_cast<size_t>(out->sqld));
    for (short i = 0; ok && i < out->sqld; ++i) {
      XSQLVAR& var = out->sqlvar[i];
      buffers[static_cast<size_t>(i)].resize(static_cast<size_t>(var.sqllen) + 2);
      var.sqldata = buffers[static_cast<size_t>(i)].data();
      var.sqlind = &nulls[static_cast<size_t>(i)];
    }
    if (ok) ok = (isc_dsql_execute(status_, &tr, &stmt, 1, nullptr), Check());
    while (ok && out->sqld > 0) {
      const ISC_STATUS fetched = isc_dsql_fetch(status_, &stmt, 1, out);
      if (fetched == 100) break;
      if (!(ok = Check())) break;
      std::string text;
      for (short i = 0; i < out->sqld; ++i) {
        const XSQLVAR& var = out->sqlvar[i];
        std::string value;
        if (*var.sqlind < 0)
          value = "<null>";
        else if ((var.sqltype & ~1) == SQL_VARYING)
          value.assign(var.sqldata + 2,
                       static_cast<size_t>(*reinterpret_cast<short*>(var.sqldata)));
        else
          value.assign(var.sqldata, static_cast<size_t>(var.sqllen));
        text += (i ? "|" : "") + value;
      }
      rows.push_back(text);
    }
    if (stmt) isc_dsql_free_statement(status_, &stmt, DSQL_drop);
    ISC_STATUS_ARRAY ignored;
    if (ok)
      isc_commit_transaction(ignored, &tr);
    else
      isc_rollback_transaction(ignored, &tr);
    return ok;
  }
};

#undef MX_CLIENT_ENTRY

// The value of `key` in a connection text "...;KEY=value;..." (empty when
// missing).
std::string ConnectionTextValue(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + "=");
  if (at == std::string::npos) return std::string();
  const size_t from = at + key.size() + 1;
  return text.substr(from, text.find_first_of(";?", from) - from);
}

}  // namespace

std::vector<std::string> TClientJudge::Rows(const std::string& table,
                                            const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + AsText(column);
  std::vector<std::string> rows;
  if (!Query("SELECT " + list + " FROM " + table, rows)) return {"<error: " + Error + ">"};
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::unique_ptr<TClientJudge> ClientJudgeOf(const std::string& engine, IDbConnection& connection) {
  if (engine == "PostgreSQL" || engine == "AdoPostgreSQL") return std::make_unique<TPgClient>();
  if (engine == "MySQL") return std::make_unique<TMariaDBClient>("mxt_conformance");
  if (engine == "AdoMariaDB") return std::make_unique<TMariaDBClient>("mxt_ado_conformance");
  if (engine == "Firebird") return std::make_unique<TFirebirdClient>();
  const std::string url = connection.GetMetadata()->GetURL();
  if (engine == "SQLite") {
    const size_t at = url.find("sqlite:");
    return std::make_unique<TSQLiteClient>(at == std::string::npos ? url : url.substr(at + 7));
  }
  if (engine == "AdoSQLite")
    return std::make_unique<TSQLiteClient>(ConnectionTextValue(url, "DATABASE"));
  return nullptr;
}

}  // namespace client_judge
