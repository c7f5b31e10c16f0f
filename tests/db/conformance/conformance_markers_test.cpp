// Parameter markers as each engine counts them. A table of hostile
// statements (comments holding markers and quotes, nested and non-nested
// block comments, line comments at the end or ended by a lone carriage
// return, strings with escaped quotes, dollar-quoted bodies, markers inside
// quoted names) is run on every engine it is valid for. The engine's own
// client library, called directly in the same process, is the judge: the
// layer's tokenizer must find as many markers as the engine counts, and
// running the statement through the layer's prepared statement must leave
// the table exactly as running it through the client does.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ibase.h>
#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/core/tokenizer.h"
#include "tests/db/conformance/conformance_fixture.h"
#include "tests/db/drivers/interbase/fb_test_server.h"

namespace marker_conformance {

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// An entry point of a client library, looked up in the installed library
// itself (mapped once and kept).
template <class F>
F Entry(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  if (!handle) throw std::runtime_error(std::string("no client library ") + library);
  void* address = dlsym(handle, name);
  if (!address) throw std::runtime_error(std::string("no entry point ") + name);
  return reinterpret_cast<F>(address);
}

// The engine's client: how many parameters it finds in a text, and running
// a text with its parameters (texts) bound.
class TJudge {
 public:
  virtual ~TJudge() = default;
  // The parameter count the engine gives the prepared text, or -1 when it
  // refuses to prepare it (with the reason in `Error`).
  virtual int ParamCount(const std::string& sql) = 0;
  // Runs the text; false when the engine refuses it (reason in `Error`).
  virtual bool Run(const std::string& sql, const std::vector<std::string>& params) = 0;
  std::string Error;
};

#define MX_ENTRY(lib, name) decltype(&::name) name = Entry<decltype(&::name)>(lib, #name);

// libpq: PQprepare and PQdescribePrepared give PQnparams.
class TPgJudge : public TJudge {
  static constexpr const char* kLib = "libpq.so.5";
  MX_ENTRY(kLib, PQconnectdb)
  MX_ENTRY(kLib, PQstatus)
  MX_ENTRY(kLib, PQfinish)
  MX_ENTRY(kLib, PQprepare)
  MX_ENTRY(kLib, PQdescribePrepared)
  MX_ENTRY(kLib, PQnparams)
  MX_ENTRY(kLib, PQexecParams)
  MX_ENTRY(kLib, PQresultStatus)
  MX_ENTRY(kLib, PQresultErrorMessage)
  MX_ENTRY(kLib, PQclear)
  PGconn* conn_ = nullptr;

  bool Ok(PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) Error = PQresultErrorMessage(result);
    PQclear(result);
    return ok;
  }

 public:
  TPgJudge() {
    const std::string info =
        "hostaddr=" + EnvText("MX_TEST_PG_HOST") + " port=" + EnvText("MX_TEST_PG_PORT") +
        " dbname=" + EnvText("MX_TEST_PG_NAME") + " user=" + EnvText("MX_TEST_PG_USER") +
        " password=" + EnvText("MX_TEST_PG_PASSWORD");
    conn_ = PQconnectdb(info.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error("libpq cannot connect");
  }
  ~TPgJudge() override { PQfinish(conn_); }
  int ParamCount(const std::string& sql) override {
    if (!Ok(PQprepare(conn_, "", sql.c_str(), 0, nullptr))) return -1;
    PGresult* described = PQdescribePrepared(conn_, "");
    const int count = PQnparams(described);
    return Ok(described) ? count : -1;
  }
  bool Run(const std::string& sql, const std::vector<std::string>& params) override {
    std::vector<const char*> values;
    for (const std::string& param : params) values.push_back(param.c_str());
    return Ok(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0));
  }
};

// The MariaDB client: mysql_stmt_prepare gives mysql_stmt_param_count.
class TMariaDBJudge : public TJudge {
  static constexpr const char* kLib = "libmariadb.so.3";
  MX_ENTRY(kLib, mysql_init)
  MX_ENTRY(kLib, mysql_real_connect)
  MX_ENTRY(kLib, mysql_close)
  MX_ENTRY(kLib, mysql_error)
  MX_ENTRY(kLib, mysql_stmt_init)
  MX_ENTRY(kLib, mysql_stmt_prepare)
  MX_ENTRY(kLib, mysql_stmt_param_count)
  MX_ENTRY(kLib, mysql_stmt_bind_param)
  MX_ENTRY(kLib, mysql_stmt_execute)
  MX_ENTRY(kLib, mysql_stmt_error)
  MX_ENTRY(kLib, mysql_stmt_close)
  MYSQL* conn_ = nullptr;

  // The statement prepared, or none (reason in Error).
  MYSQL_STMT* Prepare(const std::string& sql) {
    MYSQL_STMT* stmt = mysql_stmt_init(conn_);
    if (mysql_stmt_prepare(stmt, sql.c_str(), sql.size()) == 0) return stmt;
    Error = mysql_stmt_error(stmt);
    mysql_stmt_close(stmt);
    return nullptr;
  }

 public:
  TMariaDBJudge() {
    conn_ = mysql_init(nullptr);
    if (!mysql_real_connect(
            conn_, EnvText("MX_TEST_DB_HOST").c_str(), EnvText("MX_TEST_DB_USER").c_str(),
            EnvText("MX_TEST_DB_PASSWORD").c_str(), "mxt_conformance",
            static_cast<unsigned>(std::atoi(EnvText("MX_TEST_DB_PORT").c_str())), nullptr, 0))
      throw std::runtime_error(std::string("MariaDB client: ") + mysql_error(conn_));
  }
  ~TMariaDBJudge() override { mysql_close(conn_); }
  int ParamCount(const std::string& sql) override {
    MYSQL_STMT* stmt = Prepare(sql);
    if (!stmt) return -1;
    const int count = static_cast<int>(mysql_stmt_param_count(stmt));
    mysql_stmt_close(stmt);
    return count;
  }
  bool Run(const std::string& sql, const std::vector<std::string>& params) override {
    MYSQL_STMT* stmt = Prepare(sql);
    if (!stmt) return false;
    std::vector<MYSQL_BIND> binds(params.size());
    std::vector<unsigned long> lengths(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      binds[i] = MYSQL_BIND{};
      lengths[i] = params[i].size();
      binds[i].buffer_type = MYSQL_TYPE_STRING;
      binds[i].buffer = const_cast<char*>(params[i].data());
      binds[i].buffer_length = lengths[i];
      binds[i].length = &lengths[i];
    }
    const bool ok = (params.empty() || !mysql_stmt_bind_param(stmt, binds.data())) &&
                    mysql_stmt_execute(stmt) == 0;
    if (!ok) Error = mysql_stmt_error(stmt);
    mysql_stmt_close(stmt);
    return ok;
  }
};

// SQLite: sqlite3_prepare_v2 gives sqlite3_bind_parameter_count.
class TSQLiteJudge : public TJudge {
  static constexpr const char* kLib = "libsqlite3.so.0";
  MX_ENTRY(kLib, sqlite3_open_v2)
  MX_ENTRY(kLib, sqlite3_close)
  MX_ENTRY(kLib, sqlite3_busy_timeout)
  MX_ENTRY(kLib, sqlite3_errmsg)
  MX_ENTRY(kLib, sqlite3_prepare_v2)
  MX_ENTRY(kLib, sqlite3_bind_parameter_count)
  MX_ENTRY(kLib, sqlite3_bind_text)
  MX_ENTRY(kLib, sqlite3_step)
  MX_ENTRY(kLib, sqlite3_finalize)
  sqlite3* db_ = nullptr;

  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) ==
        SQLITE_OK)
      return stmt;
    Error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return nullptr;
  }

 public:
  explicit TSQLiteJudge(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("sqlite3 cannot open " + file);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~TSQLiteJudge() override { sqlite3_close(db_); }
  int ParamCount(const std::string& sql) override {
    sqlite3_stmt* stmt = Prepare(sql);
    if (!stmt) return -1;
    const int count = sqlite3_bind_parameter_count(stmt);
    sqlite3_finalize(stmt);
    return count;
  }
  bool Run(const std::string& sql, const std::vector<std::string>& params) override {
    sqlite3_stmt* stmt = Prepare(sql);
    if (!stmt) return false;
    for (size_t i = 0; i < params.size(); ++i)
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) Error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return ok;
  }
};

// Firebird: isc_dsql_prepare and isc_dsql_describe_bind give sqld.
class TFirebirdJudge : public TJudge {
  static constexpr const char* kLib = "libfbclient.so.2";
  MX_ENTRY(kLib, isc_attach_database)
  MX_ENTRY(kLib, isc_detach_database)
  MX_ENTRY(kLib, isc_start_transaction)
  MX_ENTRY(kLib, isc_commit_transaction)
  MX_ENTRY(kLib, isc_rollback_transaction)
  MX_ENTRY(kLib, isc_dsql_allocate_statement)
  MX_ENTRY(kLib, isc_dsql_prepare)
  MX_ENTRY(kLib, isc_dsql_describe_bind)
  MX_ENTRY(kLib, isc_dsql_execute)
  MX_ENTRY(kLib, isc_dsql_free_statement)
  MX_ENTRY(kLib, fb_interpret)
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
  // Prepares `sql` in a new transaction and describes its parameters into
  // `params` (sized for `room`); calls `use` with them, then ends the
  // transaction (committed when `use` succeeded). False when refused.
  template <class Use>
  bool WithStatement(const std::string& sql, Use use) {
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status_, &tr, 1, &db_, 0, nullptr), !Check()) return false;
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status_, &db_, &stmt);
    bool ok = Check();
    std::vector<char> area(XSQLDA_LENGTH(16));
    auto* params = reinterpret_cast<XSQLDA*>(area.data());
    params->version = SQLDA_VERSION1;
    params->sqln = 16;
    if (ok) ok = (isc_dsql_prepare(status_, &tr, &stmt, 0, sql.c_str(), 3, nullptr), Check());
    if (ok) ok = (isc_dsql_describe_bind(status_, &stmt, 1, params), Check());
    if (ok) ok = use(tr, stmt, params);
    if (stmt) isc_dsql_free_statement(status_, &stmt, DSQL_drop);
    ISC_STATUS_ARRAY ignored;
    if (ok)
      isc_commit_transaction(ignored, &tr);
    else
      isc_rollback_transaction(ignored, &tr);
    return ok;
  }

 public:
  TFirebirdJudge() {
    const FbTestServer& s = FbTestServer::Get();
    const std::string path = s.Dir.empty() ? s.Database : s.Dir + "/conformance.fdb";
    const std::string name = s.Host + "/" + std::to_string(s.Port) + ":" + path;
    std::string dpb(1, isc_dpb_version1);
    for (const auto& [tag, value] : {std::pair<char, std::string>{isc_dpb_user_name, s.User},
                                     {isc_dpb_password, s.Password}}) {
      dpb += tag;
      dpb += static_cast<char>(value.size());
      dpb += value;
    }
    isc_attach_database(status_, 0, name.c_str(), &db_, static_cast<short>(dpb.size()), dpb.data());
    if (!Check()) throw std::runtime_error("fbclient cannot attach: " + Error);
  }
  ~TFirebirdJudge() override {
    ISC_STATUS_ARRAY ignored;
    isc_detach_database(ignored, &db_);
  }
  int ParamCount(const std::string& sql) override {
    int count = -1;
    WithStatement(sql, [&](isc_tr_handle&, isc_stmt_handle&, XSQLDA* params) {
      count = params->sqld;
      return true;
    });
    return count;
  }
  bool Run(const std::string& sql, const std::vector<std::string>& values) override {
    return WithStatement(sql, [&](isc_tr_handle& tr, isc_stmt_handle& stmt, XSQLDA* params) {
      if (params->sqld != static_cast<short>(values.size())) {
        Error = "parameter count " + std::to_string(params->sqld);
        return false;
      }
      for (size_t i = 0; i < values.size(); ++i) {
        XSQLVAR& var = params->sqlvar[i];
        var.sqltype = SQL_TEXT;
        var.sqlsubtype = 0;
        var.sqlscale = 0;
        var.sqllen = static_cast<short>(values[i].size());
        var.sqldata = const_cast<char*>(values[i].data());
        var.sqlind = nullptr;
      }
      return isc_dsql_execute(status_, &tr, &stmt, 1, params), Check();
    });
  }
};

#undef MX_ENTRY

// The judge of an engine of the suite, or none (the ODBC engines: their
// drivers place the markers themselves).
std::unique_ptr<TJudge> JudgeOf(const std::string& engine, IDbConnection& connection) {
  if (engine == "PostgreSQL") return std::make_unique<TPgJudge>();
  if (engine == "MySQL") return std::make_unique<TMariaDBJudge>();
  if (engine == "Firebird") return std::make_unique<TFirebirdJudge>();
  if (engine == "SQLite") {
    const std::string url = connection.GetMetadata()->GetURL();
    const size_t at = url.find("sqlite:");
    return std::make_unique<TSQLiteJudge>(at == std::string::npos ? url : url.substr(at + 7));
  }
  return nullptr;
}

enum TEngineSet : unsigned { kMySQL = 1, kPostgreSQL = 2, kSQLite = 4, kFirebird = 8, kAll = 15 };

unsigned EngineBit(const std::string& engine) {
  if (engine == "MySQL") return kMySQL;
  if (engine == "PostgreSQL") return kPostgreSQL;
  if (engine == "SQLite") return kSQLite;
  if (engine == "Firebird") return kFirebird;
  return 0;
}

// A statement on the table {t} (id, name, a and a column named "c?", {c?}
// in the engine's quoting) with its real markers written {?}: the layer
// gets "?" for each, the engine's client its own marker ($1, $2... for
// PostgreSQL, "?" elsewhere). Every other "?" is text the engine does not
// count.
struct TMarkerCase {
  const char* Name;
  unsigned Engines;
  const char* Sql;
  std::vector<std::string> Params;
};

const std::vector<TMarkerCase>& MarkerCases() {
  static const std::vector<TMarkerCase> cases = {
      {"line comment keeps its line end",
       kAll,
       "UPDATE {t} SET a = {?} -- it's a = ?\nWHERE id = {?}",
       {"7", "1"}},
      {"line comment at the end of the text",
       kAll,
       "UPDATE {t} SET a = {?} WHERE id = {?} -- or ?",
       {"7", "3"}},
      {"line comment runs past a lone carriage return",
       kMySQL | kSQLite,
       "UPDATE {t} SET a = {?} -- a\r, a = ?\nWHERE id = {?}",
       {"7", "1"}},
      {"line comment ends at a lone carriage return",
       kPostgreSQL | kFirebird,
       "UPDATE {t} SET a = {?} -- a\rWHERE id = {?}",
       {"7", "1"}},
      {"block comment holding a marker and a quote",
       kAll,
       "DELETE FROM {t} /* by id = ? it's */ WHERE name = {?}",
       {"two"}},
      {"block comments nest",
       kPostgreSQL,
       "DELETE FROM {t} /* was: /* by id */ WHERE id = ? */ WHERE name = {?}",
       {"two"}},
      {"block comments do not nest",
       kMySQL | kSQLite | kFirebird,
       "DELETE FROM {t} /* was: /* by id */ WHERE name = {?}",
       {"two"}},
      {"string with a doubled quote",
       kAll,
       "UPDATE {t} SET a = {?} WHERE name = 'it''s ?' OR id = {?}",
       {"7", "1"}},
      {"backslash ends no standard string",
       kPostgreSQL | kSQLite | kFirebird,
       "UPDATE {t} SET a = {?} WHERE name = 'a\\' OR id = {?} -- '",
       {"7", "2"}},
      {"backslash escapes a quote",
       kMySQL,
       "UPDATE {t} SET a = {?} WHERE name = 'a\\' OR id = ? -- ' OR id = {?}",
       {"7", "2"}},
      {"escape string",
       kPostgreSQL,
       "UPDATE {t} SET a = {?} WHERE name = E'a\\' OR id = ? -- ' OR id = {?}",
       {"7", "2"}},
      {"dollar-quoted strings",
       kPostgreSQL,
       "UPDATE {t} SET a = {?} WHERE name = $q$it's ? $$ $q$ OR name = $$ ? ' $$ OR id = {?}",
       {"7", "3"}},
      {"dollar inside a name",
       kPostgreSQL,
       "UPDATE {t} AS x$q$ SET a = {?} WHERE x$q$.id = {?} -- $q$",
       {"7", "1"}},
      {"marker inside a quoted name", kAll, "UPDATE {t} SET {c?} = {?} WHERE id = {?}", {"7", "2"}},
      {"marker inside a bracketed or backquoted name",
       kSQLite,
       "UPDATE {t} SET [c?] = {?}, `c?` = `c?` + 1 WHERE id = {?}",
       {"7", "2"}},
      {"backquoted name ending in a backslash",
       kMySQL,
       "UPDATE {t} AS `w\\` SET a = {?} WHERE `w\\`.id = {?}",
       {"7", "2"}},
      {"alternative quoting",
       kFirebird,
       "UPDATE {t} SET a = {?} WHERE name = q'{it's ?}' OR name = Q'!?'!' OR id = {?}",
       {"7", "1"}},
      {"hash comment", kMySQL, "UPDATE {t} SET a = {?} # a = ?\nWHERE id = {?}", {"7", "1"}},
      {"two dashes without a blank are two minus signs",
       kMySQL,
       "UPDATE {t} SET a = 5--{?}\nWHERE id = {?}",
       {"2", "1"}},
      {"comment whose text runs as SQL",
       kMySQL,
       "UPDATE {t} SET a = {?} /*!, name = {?} */ /*M!100000 , a = a + {?}*/ WHERE id = {?}",
       {"7", "x", "1", "2"}},
      {"comment for MySQL versions only",
       kMySQL,
       "UPDATE {t} SET a = {?} /*!80000 , name = ? */ WHERE id = {?}",
       {"7", "2"}},
  };
  return cases;
}

class ConformanceMarkersTest : public ConformanceTest {
 protected:
  void SetUp() override {
    ConformanceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!EngineBit(GetParam().Name)) GTEST_SKIP() << "the ODBC driver places the markers itself";
    Quote = GetParam().Name == "MySQL" ? "`" : "\"";
    Exec({DropTable("mxt_markers"),
          "CREATE TABLE mxt_markers (id INTEGER NOT NULL PRIMARY KEY, "
          "name VARCHAR(40), a INTEGER, " +
              Quote + "c?" + Quote + " INTEGER)"});
    Judge = JudgeOf(GetParam().Name, *Connection);
  }
  void TearDown() override {
    Judge.reset();
    if (!Quote.empty()) Statement->ExecuteUpdate(DropTable("mxt_markers"));
  }

  // The case's text for the layer (native false) or the engine's client.
  std::string Spell(const std::string& sql, bool native) {
    std::string text;
    int marker = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
      if (sql.compare(i, 3, "{t}") == 0) {
        text += "mxt_markers";
        i += 2;
      } else if (sql.compare(i, 4, "{c?}") == 0) {
        text += Quote + "c?" + Quote;
        i += 3;
      } else if (sql.compare(i, 3, "{?}") == 0) {
        ++marker;
        text += native && GetParam().Name == "PostgreSQL" ? "$" + std::to_string(marker) : "?";
        i += 2;
      } else {
        text += sql[i];
      }
    }
    return text;
  }
  void Reset() {
    Exec({"DELETE FROM mxt_markers",
          InsertRows("mxt_markers", {"1, 'one', 0, 0", "2, 'two', 0, 0", "3, '*/ --', 0, 0"})});
  }
  // Every row of the table, in key order.
  std::string Rows() {
    Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT id, name, a, " + Quote + "c?" + Quote +
                                                   " FROM mxt_markers ORDER BY id");
    std::string rows;
    while (rs->Next())
      rows += rs->GetString(1) + "|" + rs->GetString(2) + "|" + rs->GetString(3) + "|" +
              rs->GetString(4) + ";";
    return rows;
  }
  // The markers the layer's tokenizer for the engine finds in `sql`.
  int LayerMarkers(const std::string& sql) {
    Ref<IDbTokenizer> tokenizer = Connection->GetDriver()->GetTokenizer();
    return static_cast<int>(SplitAtParameterMarkers(tokenizer.Get(), sql).size()) - 1;
  }

  std::string Quote;  // of names; set once the table is made
  std::unique_ptr<TJudge> Judge;
};

INSTANTIATE_TEST_SUITE_P(Engines, ConformanceMarkersTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

TEST_P(ConformanceMarkersTest, MarkersAndRowsAsTheEngineCounts) {
  const unsigned engine = EngineBit(GetParam().Name);
  for (const TMarkerCase& c : MarkerCases()) {
    if (!(c.Engines & engine)) continue;
    SCOPED_TRACE(c.Name);
    const std::string layerSql = Spell(c.Sql, false);
    const std::string nativeSql = Spell(c.Sql, true);
    const int expected = static_cast<int>(c.Params.size());
    ASSERT_EQ(Judge->ParamCount(nativeSql), expected) << nativeSql << ": " << Judge->Error;
    EXPECT_EQ(LayerMarkers(layerSql), expected) << layerSql;

    Reset();
    ASSERT_TRUE(Judge->Run(nativeSql, c.Params)) << nativeSql << ": " << Judge->Error;
    const std::string judged = Rows();
    Reset();
    try {
      Ref<IDbPreparedStatement> statement = Connection->PrepareStatement(layerSql);
      // Numbers as numbers: not every driver converts a text parameter.
      for (size_t i = 0; i < c.Params.size(); ++i) {
        const std::string& param = c.Params[i];
        if (param.find_first_not_of("0123456789") == std::string::npos)
          statement->SetInt(static_cast<int32_t>(i + 1), std::stoi(param));
        else
          statement->SetString(static_cast<int32_t>(i + 1), param);
      }
      statement->ExecuteUpdatePrepared();
    } catch (const std::exception& e) {
      ADD_FAILURE() << layerSql << ": " << e.what();
    }
    EXPECT_EQ(Rows(), judged) << layerSql;
  }
}

// The statement of the report: a marker inside a nested comment is no
// marker, so a second parameter has nowhere to go and cannot close the
// comment early: no row is deleted.
TEST_P(ConformanceMarkersTest, SurplusParameterReopensNoComment) {
  if (GetParam().Name != "PostgreSQL") GTEST_SKIP() << "block comments nest only here";
  Reset();
  Ref<IDbPreparedStatement> statement = Connection->PrepareStatement(
      "DELETE FROM mxt_markers /* was: /* by id */ WHERE id = ? */ WHERE name = ?");
  statement->SetString(1, "nobody");
  statement->SetString(2, "*/ --");
  EXPECT_EQ(statement->ExecuteUpdatePrepared(), 0);
  EXPECT_EQ(Rows(), "1|one|0|0;2|two|0|0;3|*/ --|0|0;");
}

}  // namespace marker_conformance
