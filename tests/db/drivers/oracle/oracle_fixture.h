#pragma once
// The stand-in client library (standin/) mapped by its path before the
// driver's first connect, so the driver's loader finds it already mapped
// under its name libclntsh.so; what the stand-in tells the tests; and a
// database file of its own for each test, removed afterwards. Every test
// of the fixture ends with no handle of the client left unfreed and no
// call made with a handle that was not live.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/oracle/oracle_driver.h"

struct OracleStandin {
  int (*LiveHandles)();
  int (*LiveTemporaryLobs)();
  int (*Faults)();
  int (*InitializeCalls)();
  const char* (*JournalText)();
  void (*ClearJournal)();
  void (*Script)(const char* call, int status, int code, const char* message);
  void (*ClearScripts)();

  // The calls since the last clearing, one a line.
  std::vector<std::string> Journal() const {
    std::vector<std::string> lines;
    std::istringstream text(JournalText());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  // The journal lines that begin with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Journal())
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
};

// Maps the stand-in (once per process) and binds what the tests ask it.
inline const OracleStandin& Standin() {
  static const OracleStandin standin = [] {
    void* library = dlopen(MX_ORACLE_STANDIN, RTLD_NOW | RTLD_GLOBAL);
    if (!library) ADD_FAILURE() << dlerror();
    auto bind = [&](const char* name) {
      void* address = library ? dlsym(library, name) : nullptr;
      if (!address) ADD_FAILURE() << "stand-in lacks " << name;
      return address;
    };
    OracleStandin s{};
    s.LiveHandles = reinterpret_cast<int (*)()>(bind("standin_live_handles"));
    s.LiveTemporaryLobs = reinterpret_cast<int (*)()>(bind("standin_live_temporary_lobs"));
    s.Faults = reinterpret_cast<int (*)()>(bind("standin_faults"));
    s.InitializeCalls = reinterpret_cast<int (*)()>(bind("standin_initialize_calls"));
    s.JournalText = reinterpret_cast<const char* (*)()>(bind("standin_journal"));
    s.ClearJournal = reinterpret_cast<void (*)()>(bind("standin_clear_journal"));
    s.Script =
        reinterpret_cast<void (*)(const char*, int, int, const char*)>(bind("standin_script"));
    s.ClearScripts = reinterpret_cast<void (*)()>(bind("standin_clear_scripts"));
    return s;
  }();
  return standin;
}

class OracleFixture : public testing::Test {
 protected:
  void SetUp() override {
    Standin();
    RegisterOracleDriver();
    std::string pattern = (std::filesystem::temp_directory_path() / "mx_oracle_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    Standin().ClearScripts();
  }
  void TearDown() override {
    EXPECT_EQ(Standin().LiveHandles(), 0) << "client handles left unfreed";
    EXPECT_EQ(Standin().LiveTemporaryLobs(), 0) << "temporary large objects left";
    EXPECT_EQ(Standin().Faults(), 0) << "calls with a handle that was not live";
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  std::string File(const std::string& name = "test.db") const { return Folder + "/" + name; }
  std::string Url(const std::string& name = "test.db", const std::string& protocol = "oracle",
                  int port = 0) const {
    return "dbc:" + protocol + "://dbhost:" + std::to_string(port) + "/" + File(name) +
           "?UID=mixer;PWD=secret";
  }
  Ref<IDbConnection> Connect(const std::string& name = "test.db",
                             const std::string& protocol = "oracle") {
    return DriverManager->GetConnection(Url(name, protocol));
  }
  static void Exec(const Ref<IDbConnection>& connection, std::initializer_list<const char*> sqls) {
    Ref<IDbStatement> statement = connection->CreateStatement();
    for (const char* sql : sqls) statement->ExecuteUpdate(sql);
  }
  // The first column of the first row as text ("<null>", "<none>").
  static std::string Value(const Ref<IDbConnection>& connection, const std::string& sql) {
    Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery(sql);
    const std::string value = rs->Next()
                                  ? (rs->IsNull(1) ? std::string("<null>") : rs->GetString(1))
                                  : std::string("<none>");
    rs->Close();
    return value;
  }

  std::string Folder;
};
