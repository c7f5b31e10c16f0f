#pragma once
// What the Firebird benchmarks share: the table bench_big of ten mixed
// columns (made on first use with the asked number of rows), the client
// library's own calls doing the typed reads, the same typed reads through
// the layer and through the fields of a read-only query dataset. The server
// is the one named by MX_TEST_FB_HOST, MX_TEST_FB_PORT, MX_TEST_FB_USER,
// MX_TEST_FB_PASSWORD and MX_TEST_FB_NAME (scripts/fb-server writes them).
//
// Every path connects with the character set of the system (WIN1250),
// reads every row once and converts each value as the layer's typed getters
// would: integers, a scaled decimal and a double, a time stamp, and texts
// copied out.

#include <ibase.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/dataset_reads.h"
#include "bench/typed_reads.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/interbase/interbase_driver.h"
#include "db/drivers/interbase/interbase_plain_driver.h"
#include "db/drivers/interbase/interbase_sqlda.h"
#include "platform/data/field.h"
#include "platform/data/numeric_fields.h"
#include "platform/rtl/string_list.h"

namespace firebird_reads {

using namespace typed_reads;

inline std::string Env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

constexpr char kColumns[] = "id, qty, name, price, made, note, ratio, big, small, code";

// The benchmark's query; with `limit` >= 0, over its first `limit` rows
// only.
inline std::string Query(long limit = -1) {
  return std::string("SELECT ") + (limit >= 0 ? "FIRST " + std::to_string(limit) + " " : "") +
         kColumns + " FROM bench_big";
}

inline std::string AttachName() {
  return Env("MX_TEST_FB_HOST") + "/" + Env("MX_TEST_FB_PORT") + ":" + Env("MX_TEST_FB_NAME");
}

// A connection of the layer, read committed.
inline Ref<IDbConnection> Connect() {
  RegisterInterbaseDriver();
  TStringList properties;
  properties.Add("codepage=WIN1250");
  Ref<IDbConnection> connection = DriverManager->GetConnectionWithParams(
      "dbc:firebird-1.5://" + Env("MX_TEST_FB_HOST") + ":" + Env("MX_TEST_FB_PORT") + "/" +
          Env("MX_TEST_FB_NAME") + "?UID=" + Env("MX_TEST_FB_USER") +
          ";PWD=" + Env("MX_TEST_FB_PASSWORD"),
      &properties);
  connection->SetTransactionIsolation(tiReadCommitted);
  return connection;
}

// Makes bench_big with `rows` rows unless it has them already.
inline void EnsureData(int rows) {
  Ref<IDbStatement> statement = Connect()->CreateStatement();
  Ref<IDbResultSet> rs = statement->ExecuteQuery(
      "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BENCH_BIG'");
  rs->Next();
  if (rs->GetInt(1) == 1) {
    rs = statement->ExecuteQuery("SELECT COUNT(*) FROM bench_big");
    rs->Next();
    if (rs->GetInt(1) == rows) return;
  }
  statement->ExecuteUpdate(
      "RECREATE TABLE bench_big (id INT NOT NULL PRIMARY KEY, qty INT, name VARCHAR(40), "
      "price NUMERIC(10,2), made TIMESTAMP, note VARCHAR(50), ratio DOUBLE PRECISION, big "
      "BIGINT, small SMALLINT, code CHAR(10))");
  statement->ExecuteUpdate(
      "EXECUTE BLOCK AS DECLARE g INT = 1; BEGIN WHILE (g <= " + std::to_string(rows) +
      ") DO BEGIN INSERT INTO bench_big VALUES (:g, MOD(:g, 1000), 'name ' || :g, MOD(:g, "
      "10000) / 100.0, DATEADD(MOD(:g, 100000) MINUTE TO TIMESTAMP '2005-03-15 12:30:45'), "
      "LPAD('', MOD(:g, 50), 'x'), :g / 7.0, CAST(:g AS BIGINT) * 1000003, MOD(:g, 30000), "
      "LPAD(MOD(:g, 999), 10, '0')); g = g + 1; END END");
}

// The client's own calls: attach, start a read-committed transaction,
// prepare, describe and fetch into buffers of the client's types; every
// value converted as the layer's getters would.
struct RawReader {
  Ref<IDbInterbasePlainDriver> Plain;
  isc_db_handle Database = 0;
  isc_tr_handle Transaction = 0;

  RawReader() : Plain(new TDbFirebird15PlainDriver) {
    Plain->Initialize();
    std::string dpb(1, isc_dpb_version1);
    auto add = [&dpb](int code, const std::string& value) {
      dpb += static_cast<char>(code);
      dpb += static_cast<char>(value.size());
      dpb += value;
    };
    add(isc_dpb_user_name, Env("MX_TEST_FB_USER"));
    add(isc_dpb_password, Env("MX_TEST_FB_PASSWORD"));
    add(isc_dpb_lc_ctype, "WIN1250");
    ISC_STATUS_ARRAY status = {};
    const std::string name = AttachName();
    Plain->isc_attach_database(status, static_cast<short>(name.size()), name.c_str(), &Database,
                               static_cast<short>(dpb.size()), dpb.data());
    const char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                        isc_tpb_nowait};
    Plain->isc_start_transaction(status, &Transaction, 1, &Database, sizeof tpb, tpb);
  }
  ~RawReader() {
    ISC_STATUS_ARRAY status = {};
    Plain->isc_commit_transaction(status, &Transaction);
    Plain->isc_detach_database(status, &Database);
  }
  bool Attached() const { return Database != 0; }

  // False when the query cannot be prepared (no table yet). With `held`,
  // the rows are kept there first and read from there after the last one.
  bool Read(Sink& sink, const std::string& query = Query(), HeldRows* held = nullptr) {
    ISC_STATUS_ARRAY status = {};
    isc_stmt_handle statement = 0;
    Plain->isc_dsql_allocate_statement(status, &Database, &statement);
    Plain->isc_dsql_prepare(status, &Transaction, &statement, 0, query.c_str(), 3, nullptr);
    if (status[0] == 1 && status[1] != 0) {
      Plain->isc_dsql_free_statement(status, &statement, DSQL_drop);
      return false;
    }
    std::vector<char> area(XSQLDA_LENGTH(10));
    auto* sqlda = reinterpret_cast<XSQLDA*>(area.data());
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = 10;
    Plain->isc_dsql_describe(status, &statement, 3, sqlda);
    std::vector<std::vector<char>> data(10);
    std::vector<short> nulls(10);
    for (int i = 0; i < 10; ++i) {
      XSQLVAR& var = sqlda->sqlvar[i];
      data[i].resize(static_cast<size_t>(var.sqllen) + 2);
      var.sqldata = data[i].data();
      var.sqlind = &nulls[static_cast<size_t>(i)];
    }
    Plain->isc_dsql_execute(status, &Transaction, &statement, 3, nullptr);
    auto text = [&](int i) {
      const XSQLVAR& var = sqlda->sqlvar[i];
      if ((var.sqltype & ~1) == SQL_VARYING)
        return std::string(var.sqldata + 2, *reinterpret_cast<unsigned short*>(var.sqldata));
      size_t length = static_cast<size_t>(var.sqllen);
      while (length > 0 && var.sqldata[length - 1] == ' ') --length;
      return std::string(var.sqldata, length);
    };
    auto at = [&](int i) { return sqlda->sqlvar[i].sqldata; };
    while (Plain->isc_dsql_fetch(status, &statement, 3, sqlda) == 0) {
      const auto* stamp = reinterpret_cast<ISC_TIMESTAMP*>(at(4));
      TakeRow(sink, held, *reinterpret_cast<ISC_LONG*>(at(0)), *reinterpret_cast<ISC_LONG*>(at(1)),
              text(2), static_cast<double>(*reinterpret_cast<ISC_INT64*>(at(3))) / 100.0,
              DecodeIbDate(stamp->timestamp_date) + DecodeIbTime(stamp->timestamp_time), text(5),
              *reinterpret_cast<double*>(at(6)), *reinterpret_cast<ISC_INT64*>(at(7)),
              static_cast<int32_t>(*reinterpret_cast<short*>(at(8))), text(9));
    }
    if (held) held->Read(sink);
    Plain->isc_dsql_free_statement(status, &statement, DSQL_drop);
    return true;
  }
};

// A statement whose queries give the forward-only result set.
inline Ref<IDbStatement> NativeStatement(const Ref<IDbConnection>& connection) {
  Ref<IDbStatement> statement = connection->CreateStatement();
  statement->SetResultSetType(rkForwardOnly);
  return statement;
}

// Runs the query on `statement` and reads every row with the typed getters.
inline void ReadThrough(const Ref<IDbStatement>& statement, Sink& sink,
                        const std::string& query = Query()) {
  Ref<IDbResultSet> rs = statement->ExecuteQuery(query);
  ReadAll(*rs, sink);
  rs->Close();
}

// A read-only query dataset over `query`, on a connection component set up
// as the program sets up its own (character set, SQL-wait cursor).
struct QueryDataset : TQueryWalk {
  explicit QueryDataset(const std::string& query = Query()) {
    RegisterInterbaseDriver();
    Connection.SetProtocol("firebird-1.5");
    Connection.SetHostName(Env("MX_TEST_FB_HOST"));
    Connection.SetPort(std::atoi(Env("MX_TEST_FB_PORT").c_str()));
    Connection.SetDatabase(Env("MX_TEST_FB_NAME"));
    Connection.SetUser(Env("MX_TEST_FB_USER"));
    Connection.SetPassword(Env("MX_TEST_FB_PASSWORD"));
    Connection.Properties()->Add("codepage=WIN1250");
    Connection.SetSQLHourGlass(true);
    UseQuery(query);
  }
};

}  // namespace firebird_reads
