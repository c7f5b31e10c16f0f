// The SQLite engine in the conformance cases, and where it differs. The
// engine needs no server: the suite's database is a file in a folder of
// its own, made once per test process.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/components/connection.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/sqlite/sqlite_driver.h"
#include "tests/db/conformance/engine_profile.h"

namespace {

// The folder of this process's database files (never destroyed, so that
// the exit handler that removes it can still read its name).
const std::string& SuiteFolder() {
  static const std::string* const folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mx_sqlite_conformance_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return new std::string("/tmp");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(SuiteFolder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

}  // namespace

TEngineProfile SQLiteProfile() {
  TEngineProfile profile;
  profile.Name = "SQLite";
  profile.Available = [] { return true; };
  // Files have no accounts: a connection that cannot be made is a file the
  // engine cannot open (here: in a folder that does not exist), and the
  // password changes nothing.
  profile.ConnectWithPassword = [](const std::string& password) {
    RegisterSQLiteDriver();
    const std::string file = password == "surely wrong" ? SuiteFolder() + "/missing/suite.db"
                                                        : SuiteFolder() + "/suite.db";
    return DriverManager->GetConnection("dbc:sqlite:" + file);
  };
  profile.Connect = [connect = profile.ConnectWithPassword] { return connect(""); };
  profile.SetUpComponent = [](TDbConnection& connection) {
    RegisterSQLiteDriver();
    connection.SetProtocol("sqlite");
    connection.SetDatabase(SuiteFolder() + "/suite.db");
  };
  profile.AutoKeyColumn = "INTEGER PRIMARY KEY";
  profile.BooleanColumn = "BOOLEAN";
  profile.DoubleColumn = "DOUBLE";
  profile.TimestampColumn = "TIMESTAMP";
  profile.BinaryColumn = "BLOB";
  profile.SingleColumn = "REAL";
  profile.FractionTimeColumn = "TIME";
  profile.FractionTimestampColumn = "TIMESTAMP";

  // Error codes are the engine's result codes (19: a constraint failed).
  profile.ServerErrorNumbers = true;
  // A decimal is kept as a 64-bit integer or a double: more digits than
  // these hold are lost by the engine itself.
  profile.WideDecimalsExact = false;
  // Decimals are read as what the engine holds, an integer or a double.
  profile.DecimalType = stBigDecimal;
  // Refused row pair: the wide decimals are one and the same number once
  // stored.
  profile.RefusedPairs = {"wide decimal"};

  profile.Generator = generator::SQLiteShapes();
  // The driver hands the file's texts as cp1250 whatever "codepage" says.
  profile.Generator.CodePages = {{"", false}, {"UTF-8", false}, {"cp1250", false}};
  return profile;
}
