#pragma once
// Helpers of the program's tests: the demo database on the test server
// (shared by a test suite), a connection component set up as the program
// sets up its own, and installations of the built program in scratch
// folders, started as separate processes.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/demo/demo_support.h"

class TDbConnection;

// Registers the database drivers once.
void RegisterAppTestDrivers();

// A connection component aimed at `database` of the test server (not
// connected), with the program's protocol and properties.
std::unique_ptr<TDbConnection> MakeConnection(const std::string& database);

// The demo database of the test program; made on first use, dropped when
// the program ends.
const DemoDatabase& SuiteDemo();

// Skips the test without a test server (fails it under MX_TEST_REQUIRE_DB).
#define MX_REQUIRE_DEMO()                                   \
  do {                                                      \
    MX_REQUIRE_TEST_SERVER();                               \
    ASSERT_TRUE(SuiteDemo().Loaded()) << "demo not loaded"; \
  } while (0)

// The workstation of an installation.
struct Workstation {
  std::string Pc = "01";
  bool SaleWrite = false, PurchaseWrite = false, SaleAccess = true, PurchaseAccess = false;
};

// The built program copied into a scratch folder under a file name of its
// own, with its ini files aimed at the demo database (the LogOn section
// given, else the test server's login), and "..\tervan05.ini" beside. The
// program's folder is "tervan/prog/" in the scratch folder unless `folder`
// names another (in the system's spelling: Czech letters are cp1250, made
// UTF-8 on disk).
class ProgramInstall {
 public:
  ProgramInstall(const std::string& fileName, const Workstation& workstation,
                 const std::string& logOn = "", const std::string& folder = "");
  ~ProgramInstall();

  // Starts the program in its folder, on the X display `display` (none
  // when ""), with the test's runtime folder; its output goes to a file.
  // Returns the process id.
  // Without a display the copy is asked to run on its headless screen
  // unless `askHeadless` is false.
  pid_t Start(const std::vector<std::string>& args = {"/S"}, const std::string& display = "",
              bool askHeadless = true);
  // Waits at most `seconds` for the process to end; true (with its exit
  // status) when it did.
  bool WaitExit(pid_t pid, double seconds, int* status = nullptr);
  // Ends the process (SIGTERM) and reaps it.
  void Kill(pid_t pid);
  // What the program wrote on its standard output and error (UTF-8).
  std::string Output() const;
  // The program's folder as the file system spells it (UTF-8).
  const std::string& Folder() const { return folder_; }
  const std::string& ProgramPath() const { return program_; }

 private:
  ScratchDir dir_;
  std::string folder_;
  std::string program_;
  std::vector<pid_t> running_;
};

// The runtime folder (XDG_RUNTIME_DIR) of every copy this test program
// starts, which holds their single-copy locks: a folder of the test
// process's own, so that a copy of the program the user has open elsewhere
// is none of the test's business.
const std::string& TestRuntimeFolder();

// The LogOn section aimed at the test server and the suite's demo database.
std::string TestLogOn(const std::string& password = "", const std::string& port = "",
                      const std::string& probePort = "");

// Polls the suite's demo database until `sql` gives `expected` (at most
// `seconds`); returns the last answer.
std::string WaitForAnswer(const std::string& sql, const std::string& expected, double seconds);
