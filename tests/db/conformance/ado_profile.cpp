// The ADO driver in the conformance cases, over the ODBC drivers of three
// engines: MariaDB, PostgreSQL and SQLite files. Where the driver knowingly
// differs from the other engines' drivers, each profile says so.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/components/connection.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/ado/ado_driver.h"
#include "tests/db/conformance/engine_profile.h"
#include "tests/platform/ado/odbc_sources.h"

namespace {

constexpr char kMariaDBDatabase[] = "mxt_ado_conformance";

Ref<IDbConnection> ConnectAdo(const std::string& connectionString, const std::string& user,
                              const std::string& password) {
  RegisterAdoDriver();
  std::string url = "dbc:ado:" + connectionString;
  if (!user.empty()) url += "?UID=" + user + ";PWD=" + password;
  // The driver connects on the first statement; the suite wants a failed
  // login at once.
  Ref<IDbConnection> connection = DriverManager->GetConnection(url);
  connection->Open();
  return connection;
}

// What the ADO driver does alike on every engine. (Its texts come and go as
// wide texts, converted from and to cp1250 whatever "codepage" says: each
// path's code pages hand cp1250.)
void AdoCommon(TEngineProfile& profile) {
  // A text given as a query runs before it is refused.
  profile.CommandRefusedBeforeItRuns = false;
  // The data sources' native error numbers.
  profile.ServerErrorNumbers = true;
  // Decimal columns are read as decimals, digit for digit.
  profile.DecimalType = stBigDecimal;
}

// Points a connection component at a data source: the connection string
// stands as the database.
void SetUpAdoComponent(TDbConnection& connection, const std::string& connectionString,
                       const std::string& user, const std::string& password) {
  RegisterAdoDriver();
  connection.SetProtocol("ado");
  connection.SetHostName("");
  connection.SetDatabase(connectionString);
  connection.SetUser(user);
  connection.SetPassword(password);
}

const std::string& SQLiteFolder() {
  static const std::string* const folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mx_ado_conformance_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return new std::string("/tmp");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(SQLiteFolder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

}  // namespace

TEngineProfile AdoMariaDBProfile() {
  TEngineProfile profile;
  profile.Name = "AdoMariaDB";
  profile.Available = [] { return odbc_sources::MariaDBAvailable(); };
  profile.ConnectWithPassword = [](const std::string& password) {
    return ConnectAdo(odbc_sources::MariaDB(kMariaDBDatabase), odbc_sources::MariaDBUser(),
                      password);
  };
  profile.Connect = [] {
    static bool created = false;
    if (!created) {
      ConnectAdo(odbc_sources::MariaDB(odbc_sources::MariaDBDatabase()),
                 odbc_sources::MariaDBUser(), odbc_sources::MariaDBPassword())
          ->CreateStatement()
          ->ExecuteUpdate(std::string("CREATE DATABASE IF NOT EXISTS ") + kMariaDBDatabase);
      created = true;
    }
    return ConnectAdo(odbc_sources::MariaDB(kMariaDBDatabase), odbc_sources::MariaDBUser(),
                      odbc_sources::MariaDBPassword());
  };
  profile.SetUpComponent = [](TDbConnection& connection) {
    SetUpAdoComponent(connection, odbc_sources::MariaDB(kMariaDBDatabase),
                      odbc_sources::MariaDBUser(), odbc_sources::MariaDBPassword());
  };
  AdoCommon(profile);
  // The ODBC driver's text conversion ends a text at a zero character.
  profile.TextHoldsZeroByte = false;
  profile.AutoKeyColumn = "INT AUTO_INCREMENT PRIMARY KEY";
  profile.BooleanColumn = "BIT(1)";
  profile.DoubleColumn = "DOUBLE";
  profile.TimestampColumn = "DATETIME";
  profile.BinaryColumn = "LONGBLOB";
  profile.SingleColumn = "FLOAT";
  profile.FractionTimeColumn = "TIME(6)";
  profile.FractionTimestampColumn = "DATETIME(6)";
  // Refused row pairs: a DATETIME drops the fraction, so both rows hold the
  // same moment; texts compare with trailing blanks ignored and
  // case-insensitively.
  profile.RefusedPairs = {"timestamp fraction", "trailing blanks", "letter case"};

  profile.Generator = generator::MariaDBShapes();
  generator::OverOdbc(profile.Generator);
  profile.Generator.CodePages = {{"", false}, {"utf8mb4", false}, {"cp1250", false}};
  return profile;
}

TEngineProfile AdoPostgreSQLProfile() {
  TEngineProfile profile;
  profile.Name = "AdoPostgreSQL";
  profile.Available = [] { return odbc_sources::PostgreSQLAvailable(); };
  profile.ConnectWithPassword = [](const std::string& password) {
    return ConnectAdo(odbc_sources::PostgreSQL(odbc_sources::PostgreSQLDatabase()),
                      odbc_sources::PostgreSQLUser(), password);
  };
  profile.Connect = [connect = profile.ConnectWithPassword] {
    return connect(odbc_sources::PostgreSQLPassword());
  };
  profile.SetUpComponent = [](TDbConnection& connection) {
    SetUpAdoComponent(connection, odbc_sources::PostgreSQL(odbc_sources::PostgreSQLDatabase()),
                      odbc_sources::PostgreSQLUser(), odbc_sources::PostgreSQLPassword());
  };
  AdoCommon(profile);
  profile.AutoKeyColumn = "SERIAL PRIMARY KEY";
  profile.BooleanColumn = "BOOLEAN";
  profile.DoubleColumn = "DOUBLE PRECISION";
  profile.TimestampColumn = "TIMESTAMP";
  profile.BinaryColumn = "BYTEA";
  profile.SingleColumn = "REAL";
  profile.FractionTimeColumn = "TIME";
  profile.FractionTimestampColumn = "TIMESTAMP";
  profile.TextHoldsZeroByte = false;
  profile.FailureAbortsTransaction = true;

  profile.Generator = generator::PostgreSQLShapes();
  generator::OverOdbc(profile.Generator);
  profile.Generator.CodePages = {{"", false}, {"UTF8", false}, {"WIN1250", false}};
  // The ODBC driver reads a date before Christ as the date of the same
  // digits after him: a date names no row.
  profile.Generator.InexactKinds.push_back(generator::TKind::kDate);
  profile.Generator.Skipped.push_back({"bit", left_out::kBitNotWritable});
  return profile;
}

TEngineProfile AdoSQLiteProfile() {
  TEngineProfile profile;
  profile.Name = "AdoSQLite";
  profile.Available = [] { return odbc_sources::DriversRegistered(); };
  profile.ConnectWithPassword = [](const std::string& password) {
    const std::string file = password == "surely wrong" ? SQLiteFolder() + "/missing/suite.db"
                                                        : SQLiteFolder() + "/suite.db";
    return ConnectAdo(odbc_sources::SQLite(file), "", "");
  };
  profile.Connect = [connect = profile.ConnectWithPassword] { return connect(""); };
  profile.SetUpComponent = [](TDbConnection& connection) {
    SetUpAdoComponent(connection, odbc_sources::SQLite(SQLiteFolder() + "/suite.db"), "", "");
  };
  AdoCommon(profile);
  // The ODBC driver reports a key the engine numbers itself only when it is
  // declared so.
  profile.AutoKeyColumn = "INTEGER PRIMARY KEY AUTOINCREMENT";
  profile.BooleanColumn = "BOOLEAN";
  profile.DoubleColumn = "DOUBLE";
  profile.TimestampColumn = "TIMESTAMP";
  profile.BinaryColumn = "BLOB";
  profile.SingleColumn = "REAL";
  // (No fraction columns: the ODBC driver types the first query after
  // another connection re-created a table by the table it replaced, so the
  // time pair's re-created table would be read as the old one's type.)
  profile.TextHoldsZeroByte = false;
  profile.WideDecimalsExact = false;
  // The ODBC driver describes a DECIMAL column as text.
  profile.DecimalType = stString;
  // Refused row pairs: the wide decimals are one number once stored. The
  // ODBC driver hands a stored double with 15 significant digits, so it
  // names no row; a date or time column names its rows only while every
  // stored text is the form the layer writes ("2024-01-01 10:00:00", not
  // "2024-01-01T10:00:00"). Such a column locates none: the other columns
  // do, or the post is refused.
  profile.RefusedPairs = {"wide decimal",       "double large",  "double digits",
                          "single digits",      "moment with T", "moment with zero fraction",
                          "date with midnight", "real sum"};

  // The generator: dates, moments and decimals locate no row (see the
  // refused pairs).
  profile.Generator = generator::SQLiteShapes();
  generator::OverOdbc(profile.Generator);
  profile.Generator.CodePages = {{"", false}, {"UTF-8", false}, {"cp1250", false}};
  profile.Generator.InexactKinds = {generator::TKind::kDouble, generator::TKind::kSingle,
                                    generator::TKind::kDate, generator::TKind::kTimestamp,
                                    generator::TKind::kDecimal};
  // (The ODBC driver hands a float as its text of 15 digits.)
  profile.Generator.FloatsShownRounded = true;
  profile.Generator.Skipped = {
      {"text with a zero byte", left_out::kZeroByteKey},
  };
  return profile;
}
