#pragma once
// Helpers of the program's tests: the demo database on the test server
// (shared by a test suite), a connection component set up as the program
// sets up its own, and installations of the built program in scratch
// folders, started as separate processes.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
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
  // status) when it did, also when an earlier wait saw it end.
  bool WaitExit(pid_t pid, double seconds, int* status = nullptr);
  // Ends the process (SIGTERM) and reaps it.
  void Kill(pid_t pid);

  // Copies started from now on are watched by a debugger where gdb is at
  // hand: attached in batch mode from the start, it writes the stacks of
  // every thread when the copy asks its application to end, calls exit,
  // or gets a fatal or ending signal (with the sender's process id). Such
  // a copy runs without the leak check at its exit, which would attach to
  // its threads itself.
  void WatchCopies() { watch_ = true; }
  // Whether a debugger watches (watched) the copy.
  bool Watched(pid_t pid) const { return watchers_.count(pid) != 0; }
  // How a copy that ended ended, for a test that found it gone: its exit
  // status or the signal that ended it (once WaitExit reaped it), then
  // what the copies wrote and what the debugger saw.
  std::string HowItEnded(pid_t pid) const;
  // The stacks of every thread of a running copy that stopped answering:
  // its watcher interrupts it, else gdb attaches for a moment; "" without
  // gdb.
  std::string Stacks(pid_t pid);
  // Ends (SIGKILL) every process that runs this installation's program file
  // but was not started here (the new copy a restart of the program
  // started), and waits at most 10 s for them to be gone.
  void EndCopiesStartedElsewhere();
  // What the program wrote on its standard output and error (UTF-8).
  std::string Output() const;
  // The program's folder as the file system spells it (UTF-8).
  const std::string& Folder() const { return folder_; }
  const std::string& ProgramPath() const { return program_; }

 private:
  void StartWatcher(pid_t pid);
  std::string WatchLog(pid_t pid) const;

  ScratchDir dir_;
  std::string folder_;
  std::string program_;
  std::vector<pid_t> running_;
  bool watch_ = false;
  std::map<pid_t, pid_t> watchers_;  // a copy's debugger
  std::map<pid_t, int> ended_;       // a reaped copy's wait status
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

// Waits (at most ten seconds) until the X window `window` of `display`
// shows more than a plain background: a window is mapped a moment before it
// is painted, and a picture of it before then shows nothing of what it
// says. False when it stayed plain, or at once when the window is gone.
bool WaitPainted(const std::string& display, const std::string& window);
// Whether the X window `window` (an id, or "root") exists on `display`.
bool WindowExists(const std::string& display, const std::string& window);
// The shell command that writes what window `window` of `display` shows
// ("root": the whole screen) to `target` (a file, or "png:-" for a pipe).
// It fails at once when the window is gone (the screen reader would then
// wait for a click to choose another), and is bounded to 20 s: a window
// may go while it is read.
std::string ScreenReadCommand(const std::string& display, const std::string& window,
                              const std::string& target);
