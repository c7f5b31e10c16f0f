// The MySQL engine in the conformance cases, and where it differs.

#include "db/components/connection.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/engine_profile.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

constexpr char kDatabase[] = "mxt_conformance";

Ref<IDbConnection> ConnectTo(const std::string& database,
                             const std::string& password = TestServer::Get().Password) {
  RegisterMySQLDriver();
  const TestServer& s = TestServer::Get();
  TStringList properties;
  properties.Add("codepage=cp1250");
  return DriverManager->GetConnectionWithParams("dbc:mysql-4.1://" + s.Host + ":" +
                                                    std::to_string(s.Port) + "/" + database +
                                                    "?UID=" + s.User + ";PWD=" + password,
                                                &properties);
}

}  // namespace

TEngineProfile MySQLProfile() {
  TEngineProfile profile;
  profile.Name = "MySQL";
  profile.Available = [] { return TestServer::Get().Available(); };
  profile.Connect = [] {
    static bool created = false;
    if (!created) {
      ConnectTo(TestServer::Get().Database)
          ->CreateStatement()
          ->ExecuteUpdate(std::string("CREATE DATABASE IF NOT EXISTS ") + kDatabase);
      created = true;
    }
    return ConnectTo(kDatabase);
  };
  profile.ConnectWithPassword = [](const std::string& password) {
    return ConnectTo(kDatabase, password);
  };
  profile.SetUpComponent = [](TDbConnection& connection) {
    RegisterMySQLDriver();
    const TestServer& s = TestServer::Get();
    connection.SetProtocol("mysql-4.1");
    connection.SetHostName(s.Host);
    connection.SetPort(s.Port);
    connection.SetDatabase(kDatabase);
    connection.SetUser(s.User);
    connection.SetPassword(s.Password);
    TStringList properties;
    properties.Add("codepage=cp1250");
    connection.SetProperties(&properties);
  };
  profile.AutoKeyColumn = "INT AUTO_INCREMENT PRIMARY KEY";
  profile.BooleanColumn = "ENUM('Y','N')";
  profile.DoubleColumn = "DOUBLE";
  profile.TimestampColumn = "DATETIME";
  profile.BinaryColumn = "LONGBLOB";
  profile.SingleColumn = "FLOAT";
  profile.FractionTimeColumn = "TIME(6)";
  profile.FractionTimestampColumn = "DATETIME(6)";

  profile.ServerErrorNumbers = true;
  profile.CommandRefusedBeforeItRuns = true;
  // Binary parameters are written as text literals, which the server
  // converts through the connection's character set.
  profile.BinaryExact = false;
  // A stored result answers a move beyond the row after its last with the
  // row it stays on.
  profile.MoveBeyondTheEndAnswersTrue = true;
  // Refused row pairs: a single float reaches the client rounded; a
  // DATETIME drops the fraction, so both rows hold the same moment; texts
  // are compared with trailing blanks ignored and case-insensitively.
  profile.RefusedPairs = {"single digits", "timestamp fraction", "trailing blanks", "letter case"};

  profile.Generator = generator::MariaDBShapes();
  // Without a code page the session keeps the client library's own
  // character set (utf8mb4).
  profile.Generator.CodePages = {{"cp1250", false}, {"utf8mb4", true}, {"", true}};
  return profile;
}
