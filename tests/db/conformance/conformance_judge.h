#pragma once
// The engine's own C client as the judge of what the layer stored: it makes
// a case's tables, plays "another program" and reads every row before and
// after a post. It reaches the same database as a layer connection of the
// MariaDB, PostgreSQL and SQLite families (natively or over ADO), speaks
// UTF-8 to the engine and the system's cp1250 to the case. The client
// libraries are looked up in the installed libraries themselves.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "tests/db/conformance/conformance_fixture.h"
#include "tests/db/conformance/engine_profile.h"

namespace conformance_judge {

inline std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// An entry point of a client library (the library mapped once and kept).
template <class F>
F Entry(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  if (!handle) throw std::runtime_error(std::string("no client library ") + library);
  void* address = dlsym(handle, name);
  if (!address) throw std::runtime_error(std::string("no entry point ") + name);
  return reinterpret_cast<F>(address);
}

#define MX_JUDGE_ENTRY(lib, name) decltype(&::name) name = Entry<decltype(&::name)>(lib, #name);

// A row as the judge reads it: its values joined by "|", a null as
// "<null>".
class TJudge {
 public:
  virtual ~TJudge() = default;
  // Runs a statement (cp1250); raises std::runtime_error when the engine
  // refuses it.
  void Exec(const std::string& sql) { Run(Cp1250ToUtf8(sql), nullptr); }
  // Every row of a query, in the engine's order (at most 100).
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    Run(Cp1250ToUtf8(sql), &rows);
    for (std::string& row : rows) row = Utf8ToCp1250(row);
    return rows;
  }

 protected:
  virtual void Run(const std::string& sql, std::vector<std::string>* rows) = 0;
  static void Append(std::string& row, const char* value, size_t length, bool first) {
    if (!first) row += '|';
    row += value ? std::string(value, length) : std::string("<null>");
  }
};

class TMariaDBJudge : public TJudge {
  static constexpr const char* kLib = "libmariadb.so.3";
  MX_JUDGE_ENTRY(kLib, mysql_init)
  MX_JUDGE_ENTRY(kLib, mysql_options)
  MX_JUDGE_ENTRY(kLib, mysql_real_connect)
  MX_JUDGE_ENTRY(kLib, mysql_close)
  MX_JUDGE_ENTRY(kLib, mysql_error)
  MX_JUDGE_ENTRY(kLib, mysql_real_query)
  MX_JUDGE_ENTRY(kLib, mysql_store_result)
  MX_JUDGE_ENTRY(kLib, mysql_num_fields)
  MX_JUDGE_ENTRY(kLib, mysql_fetch_row)
  MX_JUDGE_ENTRY(kLib, mysql_fetch_lengths)
  MX_JUDGE_ENTRY(kLib, mysql_free_result)
  MYSQL* conn_ = nullptr;

 public:
  explicit TMariaDBJudge(const std::string& database) {
    conn_ = mysql_init(nullptr);
    mysql_options(conn_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(
            conn_, EnvText("MX_TEST_DB_HOST").c_str(), EnvText("MX_TEST_DB_USER").c_str(),
            EnvText("MX_TEST_DB_PASSWORD").c_str(), database.c_str(),
            static_cast<unsigned>(std::atoi(EnvText("MX_TEST_DB_PORT").c_str())), nullptr, 0))
      throw std::runtime_error(std::string("MariaDB client: ") + mysql_error(conn_));
  }
  ~TMariaDBJudge() override { mysql_close(conn_); }

 protected:
  void Run(const std::string& sql, std::vector<std::string>* rows) override {
    if (mysql_real_query(conn_, sql.c_str(), sql.size()) != 0)
      throw std::runtime_error(std::string("MariaDB client: ") + mysql_error(conn_));
    MYSQL_RES* result = mysql_store_result(conn_);
    if (!result) return;
    const unsigned count = mysql_num_fields(result);
    for (int guard = 0; guard < 100; ++guard) {
      MYSQL_ROW row = mysql_fetch_row(result);
      if (!row) break;
      const unsigned long* lengths = mysql_fetch_lengths(result);
      std::string text;
      for (unsigned i = 0; i < count; ++i) Append(text, row[i], lengths[i], i == 0);
      if (rows) rows->push_back(text);
    }
    mysql_free_result(result);
  }
};

class TPostgreSQLJudge : public TJudge {
  static constexpr const char* kLib = "libpq.so.5";
  MX_JUDGE_ENTRY(kLib, PQconnectdb)
  MX_JUDGE_ENTRY(kLib, PQstatus)
  MX_JUDGE_ENTRY(kLib, PQerrorMessage)
  MX_JUDGE_ENTRY(kLib, PQfinish)
  MX_JUDGE_ENTRY(kLib, PQexec)
  MX_JUDGE_ENTRY(kLib, PQresultStatus)
  MX_JUDGE_ENTRY(kLib, PQresultErrorMessage)
  MX_JUDGE_ENTRY(kLib, PQntuples)
  MX_JUDGE_ENTRY(kLib, PQnfields)
  MX_JUDGE_ENTRY(kLib, PQgetvalue)
  MX_JUDGE_ENTRY(kLib, PQgetlength)
  MX_JUDGE_ENTRY(kLib, PQgetisnull)
  MX_JUDGE_ENTRY(kLib, PQclear)
  PGconn* conn_ = nullptr;

 public:
  TPostgreSQLJudge() {
    const std::string info =
        "hostaddr=" + EnvText("MX_TEST_PG_HOST") + " port=" + EnvText("MX_TEST_PG_PORT") +
        " dbname=" + EnvText("MX_TEST_PG_NAME") + " user=" + EnvText("MX_TEST_PG_USER") +
        " password=" + EnvText("MX_TEST_PG_PASSWORD") + " client_encoding=UTF8";
    conn_ = PQconnectdb(info.c_str());
    if (PQstatus(conn_) != CONNECTION_OK)
      throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(conn_));
  }
  ~TPostgreSQLJudge() override { PQfinish(conn_); }

 protected:
  void Run(const std::string& sql, std::vector<std::string>* rows) override {
    PGresult* result = PQexec(conn_, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const std::string error = PQresultErrorMessage(result);
      PQclear(result);
      throw std::runtime_error("libpq: " + error);
    }
    const int count = PQnfields(result);
    for (int r = 0; r < PQntuples(result) && r < 100; ++r) {
      std::string text;
      for (int i = 0; i < count; ++i)
        Append(text, PQgetisnull(result, r, i) ? nullptr : PQgetvalue(result, r, i),
               static_cast<size_t>(PQgetlength(result, r, i)), i == 0);
      if (rows) rows->push_back(text);
    }
    PQclear(result);
  }
};

class TSQLiteJudge : public TJudge {
  static constexpr const char* kLib = "libsqlite3.so.0";
  MX_JUDGE_ENTRY(kLib, sqlite3_open_v2)
  MX_JUDGE_ENTRY(kLib, sqlite3_close)
  MX_JUDGE_ENTRY(kLib, sqlite3_busy_timeout)
  MX_JUDGE_ENTRY(kLib, sqlite3_errmsg)
  MX_JUDGE_ENTRY(kLib, sqlite3_prepare_v2)
  MX_JUDGE_ENTRY(kLib, sqlite3_step)
  MX_JUDGE_ENTRY(kLib, sqlite3_column_count)
  MX_JUDGE_ENTRY(kLib, sqlite3_column_text)
  MX_JUDGE_ENTRY(kLib, sqlite3_column_bytes)
  MX_JUDGE_ENTRY(kLib, sqlite3_column_type)
  MX_JUDGE_ENTRY(kLib, sqlite3_finalize)
  sqlite3* db_ = nullptr;

 public:
  explicit TSQLiteJudge(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error("sqlite3: cannot open " + file);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~TSQLiteJudge() override { sqlite3_close(db_); }

 protected:
  void Run(const std::string& sql, std::vector<std::string>* rows) override {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error(std::string("sqlite3: ") + sqlite3_errmsg(db_));
    int step = SQLITE_ROW;
    for (int guard = 0; guard < 100 && (step = sqlite3_step(statement)) == SQLITE_ROW; ++guard) {
      std::string text;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const bool isNull = sqlite3_column_type(statement, i) == SQLITE_NULL;
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        Append(text, isNull ? nullptr : value,
               static_cast<size_t>(sqlite3_column_bytes(statement, i)), i == 0);
      }
      if (rows) rows->push_back(text);
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE)
      throw std::runtime_error(std::string("sqlite3: ") + sqlite3_errmsg(db_));
  }
};

#undef MX_JUDGE_ENTRY

// The engine family of a profile: "MariaDB", "PostgreSQL", "SQLite", or ""
// for one the judges do not reach.
inline std::string FamilyOf(const TEngineProfile& engine) {
  for (const char* family : {"PostgreSQL", "SQLite"})
    if (engine.Name.find(family) != std::string::npos) return family;
  if (engine.Name == "MySQL" || engine.Name == "AdoMariaDB") return "MariaDB";
  return "";
}

// The judge of the database `layer` is connected to (null for an engine of
// no judged family).
inline std::unique_ptr<TJudge> JudgeOf(const TEngineProfile& engine,
                                       const Ref<IDbConnection>& layer) {
  const std::string family = FamilyOf(engine);
  auto first = [&](const std::string& sql) {
    Ref<IDbResultSet> rs = layer->CreateStatement()->ExecuteQuery(sql);
    return rs->Next() ? rs->GetString(1) : std::string();
  };
  if (family == "MariaDB") return std::make_unique<TMariaDBJudge>(first("SELECT DATABASE()"));
  if (family == "PostgreSQL") return std::make_unique<TPostgreSQLJudge>();
  if (family == "SQLite")
    return std::make_unique<TSQLiteJudge>(
        first("SELECT file FROM pragma_database_list WHERE name = 'main'"));
  return nullptr;
}

// One post judged by the engine's client: the client makes the tables
// (Setup), the layer reads Select on a connection of its own (after
// LayerSetup on it) and sets column Column of row Row to "y", or deletes
// that row, through the cached result set or the dataset; the client reads
// every row of every table (Watched, one query each) before and after.
struct TJudgedCase {
  enum TOutcome { kPosts, kRefused, kEither };
  std::string Name;
  std::vector<std::string> Setup;
  std::vector<std::string> LayerSetup;
  std::string Select;
  int Row = 1;
  int Column = 2;
  std::vector<std::string> Watched;
  // The row of Watched[Table] the post aims at, as the client reads it
  // before and after the edit.
  size_t Table = 0;
  std::string Before, Edited;
  TOutcome Outcome = kPosts;
};

class JudgedPostTest : public ConformanceTest {
 protected:
  // Runs every case of the engine's family on both paths, edit and delete:
  // each ends with the aimed row alone changed, exactly as edited (or
  // gone), or with a refusal and nothing changed.
  // `judgeSetup` runs once on the client first.
  void RunCases(const std::vector<TJudgedCase>& cases,
                const std::vector<std::string>& judgeSetup = {}) {
    std::unique_ptr<TJudge> judge = JudgeOf(GetParam(), Connection);
    if (!judge) GTEST_SKIP() << "no judge for " << GetParam().Name;
    for (const std::string& sql : judgeSetup) judge->Exec(sql);
    for (const TJudgedCase& c : cases)
      for (bool dataset : {false, true})
        for (bool remove : {false, true}) {
          SCOPED_TRACE(c.Name + (dataset ? ", dataset" : ", result set") +
                       (remove ? ", delete" : ", edit"));
          for (const std::string& sql : c.Setup) judge->Exec(sql);
          const std::vector<std::vector<std::string>> before = Everything(*judge, c);
          ASSERT_LT(c.Table, before.size());
          std::vector<std::vector<std::string>> expected = before;
          std::vector<std::string>& aimed = expected[c.Table];
          const auto at = std::find(aimed.begin(), aimed.end(), c.Before);
          ASSERT_EQ(std::count(aimed.begin(), aimed.end(), c.Before), 1) << c.Before;
          if (remove)
            aimed.erase(at);
          else
            *at = c.Edited;
          const std::string error = PostToCase(c, dataset, remove);
          const std::vector<std::vector<std::string>> after = Everything(*judge, c);
          if (error.empty()) {
            EXPECT_NE(c.Outcome, TJudgedCase::kRefused) << "posted";
            EXPECT_EQ(after, expected);
          } else {
            EXPECT_NE(c.Outcome, TJudgedCase::kPosts) << error;
            EXPECT_EQ(after, before) << error;
          }
        }
  }

 private:
  static std::vector<std::vector<std::string>> Everything(TJudge& judge, const TJudgedCase& c) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& sql : c.Watched) rows.push_back(judge.Rows(sql));
    return rows;
  }

  // The post of the case; the layer's message when it was refused, else "".
  std::string PostToCase(const TJudgedCase& c, bool dataset, bool remove) {
    try {
      if (!dataset) {
        Ref<IDbConnection> connection = GetParam().Connect();
        for (const std::string& sql : c.LayerSetup)
          connection->CreateStatement()->ExecuteUpdate(sql);
        Ref<IDbStatement> statement = connection->CreateStatement();
        statement->SetResultSetConcurrency(raUpdatable);
        Ref<IDbResultSet> rs = statement->ExecuteQuery(c.Select);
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
};

}  // namespace conformance_judge
