/*
 * Drives a MariaDB server through shell scripts: construction starts it, reads the port from its
 * folder, loads the database and creates a TCP login. Statements go over the socket in that folder
 * as the operating-system user running the tests, so they do not depend on the login that LogOn
 * hands out. Start and setup problems are recorded as non-fatal test failures, so a caller still
 * has to look at Ready() or at what Start() returns.
 */
#include "tests/app/guard/private_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/demo/demo_support.h"

namespace {
const char* const kDatabase = "tervan";
const char* const kUser = "salesperson";
const char* const kPassword = "road81";
}  // namespace

std::string PrivateDemoServer::Script(const std::string& args) const {
  return "bash " + ShellQuote(SourceRoot() + "scripts/db-server") + " " + args;
}

PrivateDemoServer::PrivateDemoServer() : folder_(dir_.Path() + "server") {
  // port_ is still 0 here, so this first Start skips its port comparison; later ones compare with
  // the value read below.
  if (!Start()) return;
  port_ = std::stoi(ReadWholeFile(folder_ + "/port"));
  const std::string admin = "-u\"$(id -un)\" --socket=" + ShellQuote(folder_ + "/mysql.sock");
  const CommandResult load = RunCommand("bash " + ShellQuote(SourceRoot() + "scripts/demo") +
                                        " load " + kDatabase + " " + admin);
  if (load.status != 0) {
    ADD_FAILURE_AT(__FILE__, __LINE__) << "demo load failed: " << load.output;
    return;
  }
  // Run names kDatabase on the client's command line, so the load has to come first.
  const CommandResult user =
      Run(std::string("CREATE USER '") + kUser + "'@'127.0.0.1' IDENTIFIED BY '" + kPassword +
          "';\nGRANT ALL PRIVILEGES ON *.* TO '" + kUser + "'@'127.0.0.1';\nFLUSH PRIVILEGES;");
  ready_ = user.status == 0;
  if (!ready_) ADD_FAILURE_AT(__FILE__, __LINE__) << user.output;
}

PrivateDemoServer::~PrivateDemoServer() { Stop(); }

void PrivateDemoServer::Stop() {
  RunCommand(Script("stop " + ShellQuote(folder_)));
  running_ = false;
}

bool PrivateDemoServer::Start() {
  const CommandResult r = RunCommand(Script("start " + ShellQuote(folder_) + " --keep"));
  running_ = r.status == 0;
  if (!running_) ADD_FAILURE_AT(__FILE__, __LINE__) << "the server did not start: " << r.output;
  // The port is kept while it is free; a new one would leave the program
  // aimed at nothing.
  else if (port_ && std::stoi(ReadWholeFile(folder_ + "/port")) != port_)
    ADD_FAILURE_AT(__FILE__, __LINE__) << "the server came back on another port";
  return running_;
}

std::string PrivateDemoServer::LogOn() const {
  return std::string("[LogOn]\nIP=127.0.0.1\nUser=") + kUser + "\nPassword=" + kPassword +
         "\nSQLport=" + std::to_string(port_) + "\nDatabase=" + kDatabase + "\n";
}

CommandResult PrivateDemoServer::Run(const std::string& sql) const {
  const std::string file = dir_.Path() + "statements.sql";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // client reads it.
  std::ofstream(file, std::ios::binary) << "SET CHARACTER SET cp1250;\n" << sql;
  return RunCommand(
      "mariadb --no-defaults -u\"$(id -un)\" --socket=" + ShellQuote(folder_ + "/mysql.sock") +
      " --default-character-set=cp1250 -B -N " + kDatabase + " < " + ShellQuote(file));
}

std::string PrivateDemoServer::Value(const std::string& sql) const {
  const CommandResult r = Run(sql);
  // With -N there is no header line, so output "5\n7\n" gives "5".
  return r.status == 0 ? r.output.substr(0, r.output.find('\n')) : "(" + r.output + ")";
}

std::string PrivateDemoServer::WaitFor(const std::string& sql, const std::string& expected,
                                       double seconds) const {
  std::string last;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The query runs at least once, even with zero seconds; an error in parentheses is just another
  // mismatch and is retried.
  do {
    last = Value(sql);
    if (last == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < end);
  return last;
}
