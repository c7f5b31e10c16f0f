#pragma once
// A MariaDB server of one test's own, with the demo database loaded, that
// the test stops and starts again (same data folder, same port) to take the
// server away from the program under test and give it back: the shared test
// server must stay up for the other tests.

#include <string>

#include "tests/export/external_tools.h"

class PrivateDemoServer {
 public:
  // Starts the server in a scratch folder, loads the demo database and
  // makes a login for the program; Ready() tells whether all of it worked.
  PrivateDemoServer();
  ~PrivateDemoServer();
  PrivateDemoServer(const PrivateDemoServer&) = delete;
  PrivateDemoServer& operator=(const PrivateDemoServer&) = delete;

  bool Ready() const { return ready_; }
  // Stops the server (connections are cut) and starts it again on the same
  // port with the same data; Start answers whether it came up.
  void Stop();
  bool Start();
  bool Running() const { return running_; }

  // The settings section that logs the program on to the demo database.
  std::string LogOn() const;
  // Runs statements through the mariadb client as the server's
  // administrator, in a cp1250 session as the program's.
  CommandResult Run(const std::string& sql) const;
  // The first line of what the client answers (its error in parentheses).
  std::string Value(const std::string& sql) const;
  // Polls until `sql` gives `expected` (at most `seconds`); the last answer.
  std::string WaitFor(const std::string& sql, const std::string& expected,
                      double seconds = 20) const;

 private:
  std::string Script(const std::string& args) const;

  ScratchDir dir_;
  std::string folder_;
  int port_ = 0;
  bool ready_ = false;
  bool running_ = false;
};
