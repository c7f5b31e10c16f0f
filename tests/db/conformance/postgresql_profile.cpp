// The PostgreSQL engine in the conformance cases, and where it differs.

#include <cstdlib>

#include "db/components/connection.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/engine_profile.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

TEngineProfile PostgreSQLProfile() {
  TEngineProfile profile;
  profile.Name = "PostgreSQL";
  profile.Available = [] { return !Env("MX_TEST_PG_HOST").empty(); };
  profile.ConnectWithPassword = [](const std::string& password) {
    RegisterPostgreSQLDriver();
    TStringList properties;
    properties.Add("codepage=WIN1250");
    return DriverManager->GetConnectionWithParams(
        "dbc:postgresql://" + Env("MX_TEST_PG_HOST") + ":" + Env("MX_TEST_PG_PORT") + "/" +
            Env("MX_TEST_PG_NAME") + "?UID=" + Env("MX_TEST_PG_USER") + ";PWD=" + password,
        &properties);
  };
  profile.Connect = [connect = profile.ConnectWithPassword] {
    return connect(Env("MX_TEST_PG_PASSWORD"));
  };
  profile.SetUpComponent = [](TDbConnection& connection) {
    RegisterPostgreSQLDriver();
    connection.SetProtocol("postgresql");
    connection.SetHostName(Env("MX_TEST_PG_HOST"));
    connection.SetPort(std::atoi(Env("MX_TEST_PG_PORT").c_str()));
    connection.SetDatabase(Env("MX_TEST_PG_NAME"));
    connection.SetUser(Env("MX_TEST_PG_USER"));
    connection.SetPassword(Env("MX_TEST_PG_PASSWORD"));
    TStringList properties;
    properties.Add("codepage=WIN1250");
    connection.SetProperties(&properties);
  };
  profile.AutoKeyColumn = "SERIAL PRIMARY KEY";
  profile.BooleanColumn = "BOOLEAN";
  profile.DoubleColumn = "DOUBLE PRECISION";
  profile.TimestampColumn = "TIMESTAMP";
  profile.BinaryColumn = "BYTEA";
  profile.SingleColumn = "REAL";
  profile.FractionTimeColumn = "TIME";
  profile.FractionTimestampColumn = "TIMESTAMP";
  profile.OffsetTimestampColumn = "TIMESTAMPTZ";
  profile.MoneyColumn = "MONEY";

  // The server's text types cannot hold a zero byte.
  profile.TextHoldsZeroByte = false;
  // After a failed statement a transaction accepts nothing but its end.
  profile.FailureAbortsTransaction = true;
  // Refused row pairs: a single float reaches the client rounded, and money
  // compares with no number literal. (A moment with offset, held in the
  // session's local time, locates every moment that reads so: two only
  // where the session's zone turns its clocks back.)
  profile.RefusedPairs = {"single digits", "money"};

  profile.Generator = generator::PostgreSQLShapes();
  // Without a code page the client encoding is the database's (UTF8 on the
  // suite's server).
  profile.Generator.CodePages = {{"WIN1250", false}, {"UTF8", true}, {"", true}};
  return profile;
}
