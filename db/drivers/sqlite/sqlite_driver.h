#pragma once
// TDbSQLiteDriver: the driver of the embedded engine's database files. It
// serves the protocols "sqlite" and "sqlite-2.8", both through the one 2.8
// plain driver, and opens connections ("dbc:sqlite:/path/file.db" or
// "dbc:sqlite://host/path": the database part is the file).
// A program registers the driver by calling RegisterSQLiteDriver once while
// it starts.

#include <string>
#include <vector>

#include "db/dbc/abstract_driver.h"
#include "db/drivers/sqlite/sqlite_plain_driver.h"

class TDbSQLiteDriver : public TDbAbstractDriver {
 public:
  TDbSQLiteDriver();

  std::vector<std::string> GetSupportedProtocols() override;
  // A new connection, opened: a file that cannot be opened raises "SQL
  // Error: %s" with the engine's message.
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override;
  int32_t GetMinorVersion() override;
  // The dialect's tokenizer reading by `rules`.
  Ref<IDbTokenizer> MakeTokenizer(const TDbTextRules& rules) override;
  Ref<IDbStatementAnalyser> GetStatementAnalyser() override;
  // "cp1250", whatever the properties ask: the driver reads the file's
  // UTF-8 as the system's cp1250 and writes it back so.
  std::string GetClientCodePage(TStrings* info) override;

  Ref<IDbSQLitePlainDriver> GetPlainDriver() { return plainDriver_; }

 private:
  Ref<IDbSQLitePlainDriver> plainDriver_;
  Ref<IDbStatementAnalyser> analyser_;
};

// Registers the program's SQLite driver with the driver manager; calling it
// again changes nothing.
void RegisterSQLiteDriver();
// The program's SQLite driver; registers it first.
Ref<IDbDriver> SQLiteDriver();
