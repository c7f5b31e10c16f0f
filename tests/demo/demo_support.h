#pragma once
// Helpers of the demo tests: the mariadb command-line client, which checks
// the demo database from outside as an independent reader, and the demo
// database loaded into a fresh database of the test server.

#include <string>
#include <vector>

#include "tests/export/external_tools.h"

// The checkout's root folder (with scripts/ and resources/), with a trailing "/".
std::string SourceRoot();

// The mariadb command-line client with fixed connection options.
class MariadbClient {
 public:
  // `options`: client options such as "--host=... --port=... --user=...",
  // already quoted for the shell.
  explicit MariadbClient(std::string options) : options_(std::move(options)) {}

  // Runs the statements of `sql` in `database` over a session whose client
  // character set is `charset`. The bytes of `sql` go to the server
  // unchanged, and the result bytes come back unchanged: rows one per line,
  // columns separated by tabs, no header (the client's batch format, which
  // writes tab, line break and backslash inside a value as \t, \n and \\).
  CommandResult TryRun(const std::string& database, const std::string& sql,
                       const std::string& charset = "utf8mb4") const;
  // The same; a failing statement fails the current test and gives "".
  std::string Run(const std::string& database, const std::string& sql,
                  const std::string& charset = "utf8mb4") const;

 private:
  std::string options_;
};

// The client on the test server (MX_TEST_DB_*).
MariadbClient TestServerClient();

// The demo database, loaded by "scripts/demo load" into a fresh database of
// the test server, and dropped again when the object goes.
class DemoDatabase {
 public:
  // Fails the current test when the load fails; Loaded() then is false.
  DemoDatabase();
  ~DemoDatabase();
  DemoDatabase(const DemoDatabase&) = delete;
  DemoDatabase& operator=(const DemoDatabase&) = delete;

  bool Loaded() const { return loaded_; }
  const std::string& Name() const { return name_; }
  // Runs statements in the database (MariadbClient::Run).
  std::string Run(const std::string& sql) const { return client_.Run(name_, sql); }
  // Runs statements after "SET CHARACTER SET cp1250", as the program's
  // connection does: text goes in and comes out as cp1250 bytes.
  std::string RunCp1250(const std::string& sql) const {
    return client_.Run(name_, "SET CHARACTER SET cp1250;\n" + sql, "cp1250");
  }
  // Runs a script file of resources/demo/ (a path relative to it).
  void Apply(const std::string& file) const;

 private:
  MariadbClient client_;
  std::string name_;
  bool loaded_ = false;
};

// The lines of a text ("" gives none); a trailing line break adds no line.
std::vector<std::string> Lines(const std::string& text);
