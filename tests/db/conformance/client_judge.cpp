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
#include <iostream>
#include <stdexcept>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "tests/db/drivers/interbase/fb_test_server.h"

namespace client_judge {

namespace {

// Drives a database through its own C client and compares what that client reads before and after
// a post made by the layer under test. Four classes behind one interface load their client library
// at run time; a refused statement leaves its reason in the shared Error string, which stays until
// another failure overwrites it. JudgeOf asks the layer's connection which database or file it is
// on and opens the matching client there, so both see the same tables. The fixtures build that
// judge in SetUp; RunCases then makes the tables, reads them, posts through PostToCase and reads
// them again.
std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// An entry point of a client library (mapped once and kept).
template <class F>
F ClientEntry(const char* library, const char* name) {
  // Opening a library that is already loaded gives the same handle again, so one call per entry
  // point costs little. No dlclose follows, which keeps the returned addresses valid for the life
  // of the process.
  void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  if (!handle) throw std::runtime_error(std::string("no client library ") + library);
  void* address = dlsym(handle, name);
  if (!address) throw std::runtime_error(std::string("no entry point ") + name);
  // The cast checks nothing: F has to be the exact pointer type of the function named, which the
  // macro below ensures by taking it from the library's header.
  return reinterpret_cast<F>(address);
}

// Declares a member with the name and type of the C function and looks it up when the object is
// built. The type needs "::" because the member hides the global function; inside decltype the
// function is not really used, so no link-time reference arises. Calls in the class then go
// through the member. As these initializers run before the constructor's body, a missing library
// or entry point throws before any connection is tried.
#define MX_CLIENT_ENTRY(lib, name) \
  decltype(&::name) name = ClientEntry<decltype(&::name)>(lib, #name);

// libpq: PQprepare and PQdescribePrepared give PQnparams.
class TPgClient : public TClientJudge {
  static constexpr const char* kLib = "libpq.so.5";
  MX_CLIENT_ENTRY(kLib, PQconnectdb)
  MX_CLIENT_ENTRY(kLib, PQstatus)
  MX_CLIENT_ENTRY(kLib, PQerrorMessage)
  MX_CLIENT_ENTRY(kLib, PQfinish)
  MX_CLIENT_ENTRY(kLib, PQsetNoticeProcessor)
  MX_CLIENT_ENTRY(kLib, PQexec)
  MX_CLIENT_ENTRY(kLib, PQexecParams)
  MX_CLIENT_ENTRY(kLib, PQprepare)
  MX_CLIENT_ENTRY(kLib, PQdescribePrepared)
  MX_CLIENT_ENTRY(kLib, PQnparams)
  MX_CLIENT_ENTRY(kLib, PQresultStatus)
  MX_CLIENT_ENTRY(kLib, PQresultErrorMessage)
  MX_CLIENT_ENTRY(kLib, PQntuples)
  MX_CLIENT_ENTRY(kLib, PQnfields)
  MX_CLIENT_ENTRY(kLib, PQgetisnull)
  MX_CLIENT_ENTRY(kLib, PQgetvalue)
  MX_CLIENT_ENTRY(kLib, PQgetlength)
  MX_CLIENT_ENTRY(kLib, PQclear)
  PGconn* conn_ = nullptr;

  // The result when the engine ran the statement (the caller clears it),
  // else null with the reason in Error.
  PGresult* Ran(PGresult* result) {
    // A null result counts as a fatal error in libpq, so it takes the refusal path too, and
    // PQclear accepts it.
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    // The message belongs to the result, so it is copied before PQclear frees it.
    Error = PQresultErrorMessage(result);
    PQclear(result);
    return nullptr;
  }

 public:
  TPgClient() {
    // hostaddr takes a numeric address, not a host name. The client encoding is fixed here because
    // the judge's callers pass and expect UTF-8.
    const std::string info =
        "hostaddr=" + EnvText("MX_TEST_PG_HOST") + " port=" + EnvText("MX_TEST_PG_PORT") +
        " dbname=" + EnvText("MX_TEST_PG_NAME") + " user=" + EnvText("MX_TEST_PG_USER") +
        " password=" + EnvText("MX_TEST_PG_PASSWORD") + " client_encoding=UTF8";
    // PQconnectdb hands back an object even when the connection fails, so the status decides, and
    // the reason is read from that same object.
    conn_ = PQconnectdb(info.c_str());
    if (PQstatus(conn_) != CONNECTION_OK)
      throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(conn_));
    // The server's notices ("table ... does not exist, skipping") are
    // no judgement.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  }
  ~TPgClient() override { PQfinish(conn_); }

  bool Query(const std::string& sql, std::vector<std::string>* rows) override {
    PGresult* result = Ran(PQexec(conn_, sql.c_str()));
    if (!result) return false;
    // libpq has already fetched the whole result; the cap limits just the rows copied out. With
    // 250 rows, count is 100.
    const int count = std::min(PQntuples(result), static_cast<int>(kMostRows));
    // Without `rows` the loop is skipped, though the statement has run by then.
    for (int row = 0; rows && row < count; ++row) {
      std::string text;
      for (int i = 0; i < PQnfields(result); ++i)
        Append(text, PQgetisnull(result, row, i) ? nullptr : PQgetvalue(result, row, i),
               static_cast<size_t>(PQgetlength(result, row, i)), i == 0);
      rows->push_back(text);
    }
    PQclear(result);
    return true;
  }
  int ParamCount(const std::string& sql) override {
    // The empty name is the unnamed statement, which the next prepare replaces, so nothing has to
    // be deallocated. No parameter types are given, which leaves the server to infer them.
    PGresult* prepared = Ran(PQprepare(conn_, "", sql.c_str(), 0, nullptr));
    if (!prepared) return -1;
    PQclear(prepared);
    // The result of PQprepare carries no parameter data; PQnparams needs the result of a describe.
    PGresult* described = Ran(PQdescribePrepared(conn_, ""));
    if (!described) return -1;
    const int count = PQnparams(described);
    PQclear(described);
    return count;
  }
  bool ExecWith(const std::string& sql, const std::vector<std::string>& values) override {
    std::vector<const char*> texts;
    // These are pointers into `values`, not copies, so the strings must stay unchanged until the
    // call below returns. Each value is sent up to its first NUL.
    for (const std::string& value : values) texts.push_back(value.c_str());
    // The null type, length and format arrays mean that the server infers the types and that all
    // values travel as text; the final 0 asks for text results.
    PGresult* result = Ran(PQexecParams(conn_, sql.c_str(), static_cast<int>(texts.size()), nullptr,
                                        texts.data(), nullptr, nullptr, 0));
    PQclear(result);
    return result != nullptr;
  }
};

// The MariaDB client: mysql_stmt_prepare gives mysql_stmt_param_count.
class TMariaDBClient : public TClientJudge {
  static constexpr const char* kLib = "libmariadb.so.3";
  MX_CLIENT_ENTRY(kLib, mysql_init)
  MX_CLIENT_ENTRY(kLib, mysql_options)
  MX_CLIENT_ENTRY(kLib, mysql_real_connect)
  MX_CLIENT_ENTRY(kLib, mysql_close)
  MX_CLIENT_ENTRY(kLib, mysql_error)
  MX_CLIENT_ENTRY(kLib, mysql_real_query)
  MX_CLIENT_ENTRY(kLib, mysql_store_result)
  MX_CLIENT_ENTRY(kLib, mysql_field_count)
  MX_CLIENT_ENTRY(kLib, mysql_num_fields)
  MX_CLIENT_ENTRY(kLib, mysql_fetch_row)
  MX_CLIENT_ENTRY(kLib, mysql_fetch_lengths)
  MX_CLIENT_ENTRY(kLib, mysql_free_result)
  MX_CLIENT_ENTRY(kLib, mysql_stmt_init)
  MX_CLIENT_ENTRY(kLib, mysql_stmt_prepare)
  MX_CLIENT_ENTRY(kLib, mysql_stmt_param_count)
  MX_CLIENT_ENTRY(kLib, mysql_stmt_bind_param)
  MX_CLIENT_ENTRY(kLib, mysql_stmt_execute)
  MX_CLIENT_ENTRY(kLib, mysql_stmt_error)
  MX_CLIENT_ENTRY(kLib, mysql_stmt_close)
  MYSQL* conn_ = nullptr;

  // The statement prepared, or none (the reason in Error).
  MYSQL_STMT* Prepare(const std::string& sql) {
    // The handle belongs to the caller on success and must be closed there; on failure it is
    // closed here, after its message has been copied.
    MYSQL_STMT* stmt = mysql_stmt_init(conn_);
    if (mysql_stmt_prepare(stmt, sql.c_str(), sql.size()) == 0) return stmt;
    Error = mysql_stmt_error(stmt);
    mysql_stmt_close(stmt);
    return nullptr;
  }

 public:
  explicit TMariaDBClient(const std::string& database) {
    conn_ = mysql_init(nullptr);
    // The character set has to be chosen before connecting, since it is part of what the client
    // negotiates at login.
    mysql_options(conn_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(
            conn_, EnvText("MX_TEST_DB_HOST").c_str(), EnvText("MX_TEST_DB_USER").c_str(),
            EnvText("MX_TEST_DB_PASSWORD").c_str(), database.c_str(),
            static_cast<unsigned>(std::atoi(EnvText("MX_TEST_DB_PORT").c_str())), nullptr, 0))
      throw std::runtime_error(std::string("MariaDB client: ") + mysql_error(conn_));
  }
  ~TMariaDBClient() override { mysql_close(conn_); }

  bool Query(const std::string& sql, std::vector<std::string>* rows) override {
    if (mysql_real_query(conn_, sql.data(), sql.size()) != 0) {
      Error = mysql_error(conn_);
      return false;
    }
    // Takes the entire result off the connection, so that stopping at kMostRows leaves no unread
    // rows to block the next statement.
    MYSQL_RES* result = mysql_store_result(conn_);
    // A null result has two meanings: the statement yields no columns, or reading its rows failed.
    // The field count tells them apart.
    if (!result) {
      if (mysql_field_count(conn_) == 0) return true;  // a statement without rows
      Error = mysql_error(conn_);
      return false;
    }
    const unsigned count = mysql_num_fields(result);
    for (size_t read = 0; rows && read < kMostRows; ++read) {
      MYSQL_ROW row = mysql_fetch_row(result);
      if (!row) break;
      // The lengths apply to the row just fetched and have to be asked for again after the next
      // fetch. They let a value with a NUL byte inside come through whole.
      const unsigned long* lengths = mysql_fetch_lengths(result);
      std::string text;
      for (unsigned i = 0; i < count; ++i) Append(text, row[i], lengths[i], i == 0);
      rows->push_back(text);
    }
    mysql_free_result(result);
    return true;
  }
  int ParamCount(const std::string& sql) override {
    MYSQL_STMT* stmt = Prepare(sql);
    if (!stmt) return -1;
    const int count = static_cast<int>(mysql_stmt_param_count(stmt));
    mysql_stmt_close(stmt);
    return count;
  }
  bool ExecWith(const std::string& sql, const std::vector<std::string>& values) override {
    MYSQL_STMT* stmt = Prepare(sql);
    if (!stmt) return false;
    // Both vectors get their full size up front because each bind keeps the address of its length;
    // growing `lengths` later would leave those addresses dangling. The client reads one bind per
    // marker in the text, so `values` must hold one value for each.
    std::vector<MYSQL_BIND> binds(values.size());
    std::vector<unsigned long> lengths(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      binds[i] = MYSQL_BIND{};
      lengths[i] = values[i].size();
      binds[i].buffer_type = MYSQL_TYPE_STRING;
      // The client's struct wants a writable pointer, but an input buffer is just read, so the
      // caller's string is bound in place. It must outlive the execute below.
      binds[i].buffer = const_cast<char*>(values[i].data());
      binds[i].buffer_length = lengths[i];
      binds[i].length = &lengths[i];
    }
    // Binding is skipped for an empty list, where there is no array to pass. mysql_stmt_bind_param
    // returns non-zero on failure, hence the negation.
    const bool ok = (values.empty() || !mysql_stmt_bind_param(stmt, binds.data())) &&
                    mysql_stmt_execute(stmt) == 0;
    // Copied before the close, as the message lives in the statement.
    if (!ok) Error = mysql_stmt_error(stmt);
    mysql_stmt_close(stmt);
    return ok;
  }
};

// SQLite: sqlite3_prepare_v2 gives sqlite3_bind_parameter_count. A text
// runs its first statement.
class TSQLiteClient : public TClientJudge {
  static constexpr const char* kLib = "libsqlite3.so.0";
  MX_CLIENT_ENTRY(kLib, sqlite3_open_v2)
  MX_CLIENT_ENTRY(kLib, sqlite3_close)
  MX_CLIENT_ENTRY(kLib, sqlite3_busy_timeout)
  MX_CLIENT_ENTRY(kLib, sqlite3_errmsg)
  MX_CLIENT_ENTRY(kLib, sqlite3_prepare_v2)
  MX_CLIENT_ENTRY(kLib, sqlite3_bind_parameter_count)
  MX_CLIENT_ENTRY(kLib, sqlite3_bind_text)
  MX_CLIENT_ENTRY(kLib, sqlite3_step)
  MX_CLIENT_ENTRY(kLib, sqlite3_finalize)
  MX_CLIENT_ENTRY(kLib, sqlite3_column_count)
  MX_CLIENT_ENTRY(kLib, sqlite3_column_type)
  MX_CLIENT_ENTRY(kLib, sqlite3_column_text)
  MX_CLIENT_ENTRY(kLib, sqlite3_column_bytes)
  sqlite3* db_ = nullptr;

  // The statement prepared, or none (the reason in Error).
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) ==
        SQLITE_OK)
      return stmt;
    // The message is read first, because later calls on the connection may replace it. Finalizing
    // a null statement does nothing.
    Error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return nullptr;
  }

 public:
  explicit TSQLiteClient(const std::string& file) {
    // (An attached database's file is made when missing.)
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error("sqlite3 cannot open " + file);
    // The layer can hold a lock on the same file. The client then retries for up to 5000 ms before
    // a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
  }
  ~TSQLiteClient() override { sqlite3_close(db_); }

  bool Query(const std::string& sql, std::vector<std::string>* rows) override {
    sqlite3_stmt* stmt = Prepare(sql);
    if (!stmt) return false;
    // Keeps the last answer of sqlite3_step for the check after the loop. Leaving at the row limit
    // keeps SQLITE_ROW, which counts as success like SQLITE_DONE.
    int step = SQLITE_DONE;
    // Stepping is what runs the statement, so the loop is needed even when `rows` is null. An
    // INSERT without RETURNING does its work in the first step and answers SQLITE_DONE, so the
    // body is not entered.
    for (size_t read = 0; read < kMostRows && (step = sqlite3_step(stmt)) == SQLITE_ROW; ++read) {
      std::string text;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // The text is fetched before the byte count, since this call may convert a number to text
        // and the count has to describe the converted form.
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        Append(text, sqlite3_column_type(stmt, i) == SQLITE_NULL ? nullptr : value,
               static_cast<size_t>(sqlite3_column_bytes(stmt, i)), i == 0);
      }
      if (rows) rows->push_back(text);
    }
    const bool ok = step == SQLITE_ROW || step == SQLITE_DONE;
    if (!ok) Error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return ok;
  }
  int ParamCount(const std::string& sql) override {
    sqlite3_stmt* stmt = Prepare(sql);
    if (!stmt) return -1;
    const int count = sqlite3_bind_parameter_count(stmt);
    sqlite3_finalize(stmt);
    return count;
  }
  bool ExecWith(const std::string& sql, const std::vector<std::string>& values) override {
    sqlite3_stmt* stmt = Prepare(sql);
    if (!stmt) return false;
    // SQLite numbers its parameters from 1, so values[0] goes to parameter 1. The -1 reads up to
    // the NUL, and SQLITE_TRANSIENT makes SQLite take its own copy.
    for (size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    // Just SQLITE_DONE counts as success here, so this is for statements that yield no row.
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) Error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return ok;
  }
};

// The Firebird client: every statement in a transaction of its own;
// isc_dsql_describe_bind gives the parameters. The columns read are texts
// (Rows casts them).
class TFirebirdClient : public TClientJudge {
  static constexpr const char* kLib = "libfbclient.so.2";
  static constexpr short kRoom = 16;  // columns or parameters of a statement
  MX_CLIENT_ENTRY(kLib, isc_attach_database)
  MX_CLIENT_ENTRY(kLib, isc_detach_database)
  MX_CLIENT_ENTRY(kLib, isc_start_transaction)
  MX_CLIENT_ENTRY(kLib, isc_commit_transaction)
  MX_CLIENT_ENTRY(kLib, isc_rollback_transaction)
  MX_CLIENT_ENTRY(kLib, isc_dsql_allocate_statement)
  MX_CLIENT_ENTRY(kLib, isc_dsql_prepare)
  MX_CLIENT_ENTRY(kLib, isc_dsql_describe_bind)
  MX_CLIENT_ENTRY(kLib, isc_dsql_execute)
  MX_CLIENT_ENTRY(kLib, isc_dsql_fetch)
  MX_CLIENT_ENTRY(kLib, isc_dsql_free_statement)
  MX_CLIENT_ENTRY(kLib, fb_interpret)
  isc_db_handle db_ = 0;
  // Shared by the calls below, each of which overwrites it. Check must therefore follow a call
  // directly, which is why the two are joined by a comma operator.
  ISC_STATUS_ARRAY status_{};

  bool Check() {
    // The client reports an error as a leading 1 followed by a non-zero code; anything else,
    // warnings included, passes.
    if (status_[0] != 1 || status_[1] == 0) return true;
    char text[512];
    // fb_interpret moves this pointer along the status vector and writes one message per call, so
    // the loop gathers the whole chain, parted by spaces.
    const ISC_STATUS* at = status_;
    Error.clear();
    while (fb_interpret(text, sizeof text, &at) > 0) Error += std::string(text) + " ";
    return false;
  }
  // Lays an XSQLDA with room for kRoom entries over the caller's bytes. The vector has to outlive
  // the returned pointer and must not be resized meanwhile. sqln states the room; the client puts
  // the number really needed in sqld, which may be larger.
  static XSQLDA* Area(std::vector<char>& area) {
    area.resize(XSQLDA_LENGTH(kRoom));
    auto* sqlda = reinterpret_cast<XSQLDA*>(area.data());
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = kRoom;
    return sqlda;
  }
  // Prepares `sql` in a new transaction, its columns described into `out`
  // and its parameters into `in`; calls `use(tr, stmt, in, out)`, then ends
  // the transaction (committed when `use` succeeded). False when refused.
  template <class Use>
  bool WithStatement(const std::string& sql, Use use) {
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status_, &tr, 1, &db_, 0, nullptr), !Check()) return false;
    isc_stmt_handle stmt = 0;
    std::vector<char> inArea, outArea;
    XSQLDA* in = Area(inArea);
    XSQLDA* out = Area(outArea);
    // Each step runs only if the one before it succeeded, so Error keeps the first refusal. The
    // length 0 tells the client that the text ends at its NUL, and 3 is the SQL dialect, in which
    // double quotes mark names.
    const bool ok = (isc_dsql_allocate_statement(status_, &db_, &stmt), Check()) &&
                    (isc_dsql_prepare(status_, &tr, &stmt, 0, sql.c_str(), 3, out), Check()) &&
                    (isc_dsql_describe_bind(status_, &stmt, 1, in), Check()) &&
                    use(tr, stmt, in, out);
    // The handle is still 0 when allocation failed, and then there is nothing to drop.
    if (stmt) isc_dsql_free_statement(status_, &stmt, DSQL_drop);
    // A separate status array keeps the outcome of ending the transaction apart from status_; the
    // result of `use` is already in `ok`.
    ISC_STATUS_ARRAY ignored;
    if (ok)
      isc_commit_transaction(ignored, &tr);
    else
      isc_rollback_transaction(ignored, &tr);
    return ok;
  }

 public:
  // Attaches to the database file `path` of the tests' server.
  explicit TFirebirdClient(const std::string& path) {
    const FbTestServer& s = FbTestServer::Get();
    // Gives the client's network form, host/port:path, so the path is resolved on the server.
    const std::string name = s.Host + "/" + std::to_string(s.Port) + ":" + path;
    // The parameter block is one version byte, then for each item a tag byte, a length byte and
    // the value. "UTF8" is thus written as its tag, 4 and four letters. With one byte for the
    // length, a value can have at most 255 bytes.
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

  bool Query(const std::string& sql, std::vector<std::string>* rows) override {
    return WithStatement(sql, [&](isc_tr_handle& tr, isc_stmt_handle& stmt, XSQLDA*, XSQLDA* out) {
      // Just kRoom columns were described. A query with 17 columns sets sqld to 17 while sqlvar
      // ends at 16, so it is refused before the loop below could run past the end.
      if (out->sqld > kRoom) {
        Error = std::to_string(out->sqld) + " columns";
        return false;
      }
      // Every column read is a text (VARYING or fixed): by the query's
      // casts, or a number, date or flag as the client writes it.
      std::vector<std::vector<char>> buffers(static_cast<size_t>(out->sqld));
      // One null indicator per column, filled by each fetch: a negative value means NULL.
      std::vector<short> nulls(static_cast<size_t>(out->sqld));
      for (short i = 0; i < out->sqld; ++i) {
        XSQLVAR& var = out->sqlvar[i];
        // The lowest bit of sqltype says whether the column may be null; it is masked off to
        // compare the type alone.
        switch (var.sqltype & ~1) {
          case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_FLOAT: case SQL_DOUBLE:
          case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_BOOLEAN:
            // Changing the described type makes the client convert the value while fetching. The
            // added 1 keeps the column nullable, and the cleared scale and subtype drop what
            // applied to the old type.
            var.sqltype = SQL_VARYING | 1;
            var.sqllen = 64;
            var.sqlscale = 0;
            var.sqlsubtype = 0;
            break;
          default:
            break;
        }
        // The 2 extra bytes hold the length that precedes a VARYING value: a converted number gets
        // 64 + 2 = 66. A fixed text leaves them unused.
        buffers[static_cast<size_t>(i)].resize(static_cast<size_t>(var.sqllen) + 2);
        var.sqldata = buffers[static_cast<size_t>(i)].data();
        var.sqlind = &nulls[static_cast<size_t>(i)];
      }
      if (isc_dsql_execute(status_, &tr, &stmt, 1, nullptr), !Check()) return false;
      // A statement without columns opens no cursor, so a fetch after it would be an error; the
      // sqld test skips the loop for it.
      for (size_t read = 0; out->sqld > 0 && read < kMostRows; ++read) {
        // 100 is the fetch's code for the end of the rows, not an error, so it is tested before
        // Check.
        if (isc_dsql_fetch(status_, &stmt, 1, out) == 100) break;
        if (!Check()) return false;
        std::string text;
        for (short i = 0; i < out->sqld; ++i) {
          const XSQLVAR& var = out->sqlvar[i];
          const bool varying = (var.sqltype & ~1) == SQL_VARYING;
          // A VARYING value starts with its length as a short and its characters follow 2 bytes
          // later. A fixed text has no prefix and is taken at its full declared length, padding
          // blanks included.
          Append(text, *var.sqlind < 0 ? nullptr : var.sqldata + (varying ? 2 : 0),
                 static_cast<size_t>(varying ? *reinterpret_cast<short*>(var.sqldata) : var.sqllen),
                 i == 0);
        }
        if (rows) rows->push_back(text);
      }
      return true;
    });
  }
  int ParamCount(const std::string& sql) override {
    // Stays -1 when the statement is refused, as the lambda is then not reached.
    int count = -1;
    WithStatement(sql, [&](isc_tr_handle&, isc_stmt_handle&, XSQLDA* in, XSQLDA*) {
      count = in->sqld;
      return true;
    });
    return count;
  }
  bool ExecWith(const std::string& sql, const std::vector<std::string>& values) override {
    return WithStatement(sql, [&](isc_tr_handle& tr, isc_stmt_handle& stmt, XSQLDA* in, XSQLDA*) {
      // A mismatch is refused here, before the loop fills one entry of `in` per value.
      if (in->sqld != static_cast<short>(values.size())) {
        Error = "parameter count " + std::to_string(in->sqld);
        return false;
      }
      for (size_t i = 0; i < values.size(); ++i) {
        XSQLVAR& var = in->sqlvar[i];
        // The described type is replaced by plain text, so the engine converts each value to the
        // parameter's own type. The type without its lowest bit means not nullable, which is why
        // no indicator is needed.
        var.sqltype = SQL_TEXT;
        var.sqlsubtype = 0;
        var.sqlscale = 0;
        var.sqllen = static_cast<short>(values[i].size());
        var.sqldata = const_cast<char*>(values[i].data());
        var.sqlind = nullptr;
      }
      return isc_dsql_execute(status_, &tr, &stmt, 1, in), Check();
    });
  }

 protected:
  // Lets the Rows overload that takes columns read all types as text through one path. Queries
  // passed as whole texts don't get this cast.
  std::string AsText(const std::string& column) override {
    return "CAST(" + column + " AS VARCHAR(200))";
  }
};

#undef MX_CLIENT_ENTRY

}  // namespace

void TClientJudge::Run(const std::string& sql) {
  if (!Exec(sql)) throw std::runtime_error(sql + ": " + Error);
}

std::vector<std::string> TClientJudge::Rows(const std::string& sql) {
  std::vector<std::string> rows;
  if (!Query(sql, &rows)) throw std::runtime_error(sql + ": " + Error);
  return rows;
}

std::vector<std::string> TClientJudge::Rows(const std::string& table,
                                            const std::vector<std::string>& columns) {
  std::string list;
  // Columns "id" and "note" give "id, note", or on Firebird "CAST(id AS VARCHAR(200)), CAST(note
  // AS VARCHAR(200))".
  for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + AsText(column);
  std::vector<std::string> rows;
  // Returned as a row instead of thrown, so that a comparison with expected rows shows the
  // engine's reason in its output.
  if (!Query("SELECT " + list + " FROM " + table, &rows)) return {"<error: " + Error + ">"};
  // The query has no ORDER BY, so sorting makes the result comparable. The order is that of the
  // texts: "10|x" comes before "2|x".
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TClientJudge::Append(std::string& row, const char* value, size_t length, bool first) {
  // The flag is needed because an empty row text does not prove that no value was added: "" and
  // then "x" must give "|x", not "x".
  if (!first) row += '|';
  row += value ? std::string(value, length) : std::string("<null>");
}

// PostgreSQL and SQLite are found anywhere in the profile's name, so several profiles can share
// one family; the other names must match exactly. JudgeOf returns null for "".
std::string FamilyOf(const TEngineProfile& engine) {
  for (const char* family : {"PostgreSQL", "SQLite"})
    if (engine.Name.find(family) != std::string::npos) return family;
  if (engine.Name == "MySQL" || engine.Name == "AdoMariaDB") return "MariaDB";
  if (engine.Name == "Firebird") return "Firebird";
  return "";
}

std::unique_ptr<TClientJudge> JudgeOf(const TEngineProfile& engine, IDbConnection& layer) {
  const std::string family = FamilyOf(engine);
  // Reads the first column of the first row through the layer, not the client, since the answer
  // must describe the layer's own connection.
  auto first = [&](const std::string& sql) {
    Ref<IDbResultSet> rs = layer.CreateStatement()->ExecuteQuery(sql);
    return rs->Next() ? rs->GetString(1) : std::string();
  };
  if (family == "MariaDB") return std::make_unique<TMariaDBClient>(first("SELECT DATABASE()"));
  if (family == "PostgreSQL") return std::make_unique<TPgClient>();
  if (family == "SQLite")
    return std::make_unique<TSQLiteClient>(
        first("SELECT file FROM pragma_database_list WHERE name = 'main'"));
  if (family == "Firebird")
    return std::make_unique<TFirebirdClient>(
        first("SELECT TRIM(MON$DATABASE_NAME) FROM MON$DATABASE"));
  return nullptr;
}

void JudgedTest::SetUp() {
  ConformanceTest::SetUp();
  // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
  // tested here before Connection is used.
  if (IsSkipped() || HasFatalFailure()) return;
  Judge = JudgeOf(GetParam(), *Connection);
  ASSERT_TRUE(Judge) << "no client for " << GetParam().Name;
}

void JudgedTest::ForEachPost(const std::string& name, const std::function<void(bool, bool)>& post) {
  for (bool dataset : {false, true}) {
    // An engine without component setup gets the two result set posts, the others get four in all.
    if (dataset && !GetParam().SetUpComponent) continue;
    for (bool remove : {false, true}) {
      SCOPED_TRACE(name + (dataset ? ", dataset" : ", result set") +
                   (remove ? ", delete" : ", edit"));
      post(dataset, remove);
      // A fatal assertion inside `post` leaves just that call, so the loops have to stop
      // themselves.
      if (HasFatalFailure()) return;
    }
  }
}

// Prints Judge->Error as it stands, so call it right after the refusal it reports. It just writes
// the line; leaving the case is up to the caller.
void JudgedTest::NoCase(const std::string& what) {
  std::cout << "[ skipped  ] " << GetParam().Name << " " << what << ": " << Judge->Error << "\n";
}

void JudgedPostTest::RunCases(const std::vector<TJudgedCase>& cases,
                              const std::vector<std::string>& judgeSetup) {
  // Case texts are cp1250 while the judge's client speaks UTF-8, so they are converted on the way
  // in and the rows converted back in Everything. The layer gets Select and LayerSetup
  // unconverted.
  for (const std::string& sql : judgeSetup) Judge->Run(Cp1250ToUtf8(sql));
  for (const TJudgedCase& c : cases)
    ASSERT_NO_FATAL_FAILURE(ForEachPost(c.Name, [&](bool dataset, bool remove) {
      // Runs again for each of the up to four posts, because the previous one changed the tables.
      // Setup must therefore be repeatable, for instance by dropping a table before creating it.
      for (const std::string& sql : c.Setup) Judge->Run(Cp1250ToUtf8(sql));
      const std::vector<std::vector<std::string>> before = Everything(c);
      ASSERT_LT(c.Table, before.size());
      std::vector<std::vector<std::string>> expected = before;
      std::vector<std::string>& aimed = expected[c.Table];
      const auto at = std::find(aimed.begin(), aimed.end(), c.Before);
      // Exactly one row may match: with duplicates the aimed row would be ambiguous, and with none
      // `at` is the end. The assertion leaves before `at` is used.
      ASSERT_EQ(std::count(aimed.begin(), aimed.end(), c.Before), 1) << c.Before;
      // For rows "1|x" and "2|x" aimed at "1|x", an edit expects "1|y" and "2|x", a delete just
      // "2|x". The other tables in `expected` stay as read, so a write that strayed there shows
      // up.
      if (remove)
        aimed.erase(at);
      else
        *at = c.Edited;
      const std::string error = PostToCase(c, dataset, remove);
      const std::vector<std::vector<std::string>> after = Everything(c);
      // The tables are compared whichever way the post ended. Outcome just narrows which ending is
      // allowed, and kEither accepts both.
      if (error.empty()) {
        EXPECT_NE(c.Outcome, TJudgedCase::kRefused) << "posted";
        EXPECT_EQ(after, expected);
      } else {
        EXPECT_NE(c.Outcome, TJudgedCase::kPosts) << error;
        EXPECT_EQ(after, before) << error;
      }
    }));
}

std::vector<std::vector<std::string>> JudgedPostTest::Everything(const TJudgedCase& c) {
  std::vector<std::vector<std::string>> tables;
  for (const std::string& sql : c.Watched) {
    // The rows keep the order of the query and are later compared by position, so a Watched query
    // should fix its order. The outer vector follows Watched, which makes Table an index into it.
    std::vector<std::string> rows = Judge->Rows(Cp1250ToUtf8(sql));
    for (std::string& row : rows) row = Utf8ToCp1250(row);
    tables.push_back(rows);
  }
  return tables;
}

std::string JudgedPostTest::PostToCase(const TJudgedCase& c, bool dataset, bool remove) {
  try {
    if (!dataset) {
      // A connection of its own, so LayerSetup does not touch the fixture's connection that the
      // other posts share.
      Ref<IDbConnection> connection = GetParam().Connect();
      for (const std::string& sql : c.LayerSetup) connection->CreateStatement()->ExecuteUpdate(sql);
      Ref<IDbStatement> statement = connection->CreateStatement();
      // Set before the query runs, since the result set takes its concurrency from the statement.
      statement->SetResultSetConcurrency(raUpdatable);
      Ref<IDbResultSet> rs = statement->ExecuteQuery(c.Select);
      // The result set starts before its first row, so Row 1 needs one Next; the dataset below
      // opens on the first row and needs Row - 1.
      for (int i = 0; i < c.Row; ++i)
        if (!rs->Next()) return "(the query has no row " + std::to_string(c.Row) + ")";
      if (remove) {
        rs->DeleteRow();
      } else {
        rs->UpdateString(c.Column, "y");
        rs->UpdateRow();
      }
      rs->Close();
      connection->Close();
    } else {
      // Declared before the query, so it is destroyed after it, also when an exception leaves the
      // block.
      TDbConnection connection(nullptr);
      GetParam().SetUpComponent(connection);
      connection.Connect();
      for (const std::string& sql : c.LayerSetup)
        connection.DbcConnection()->CreateStatement()->ExecuteUpdate(sql);
      TDbQuery query(nullptr);
      query.SetConnection(&connection);
      query.SQL()->SetText(c.Select);
      query.Open();
      for (int i = 1; i < c.Row; ++i) query.Next();
      if (remove) {
        query.Delete();
      } else {
        query.Edit();
        // Fields counts from 0 and Column from 1, so Column 2 is Fields(1), the field
        // UpdateString(2) sets on the other path.
        query.Fields()->Fields(c.Column - 1)->SetAsString("y");
        query.Post();
      }
      query.Close();
      connection.Disconnect();
    }
  } catch (const Exception& e) {
    return e.Message().empty() ? "(no message)" : e.Message();
  }
  return "";
}

}  // namespace client_judge
