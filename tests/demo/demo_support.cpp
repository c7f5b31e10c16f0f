/*
 * Runs SQL through the mariadb command-line client and gives a test its own demo database. TryRun
 * turns a call into one shell command, and Run reports a nonzero status as a test failure.
 * DemoDatabase loads through scripts/demo, then sends later statements through its client.
 */
#include "tests/demo/demo_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/db/drivers/mysql/test_server.h"

std::string SourceRoot() { return std::string(MX_SOURCE_DIR) + "/"; }

CommandResult MariadbClient::TryRun(const std::string& database, const std::string& sql,
                                    const std::string& charset) const {
  // The statements reach the client as standard input from a file, so the shell never parses their
  // quotes or other bytes. mkstemp only reserves the name; the stream reopens it by path.
  char path[] = "/tmp/demo_test_sql.XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  std::ofstream(path, std::ios::binary) << sql;
  // An empty database leaves the argument out, so DROP DATABASE can run with none selected.
  const CommandResult result = RunCommand(
      "mariadb --no-defaults " + options_ + " --default-character-set=" + charset + " -B -N " +
      (database.empty() ? "" : ShellQuote(database)) + " < " + ShellQuote(path));
  std::remove(path);
  return result;
}

std::string MariadbClient::Run(const std::string& database, const std::string& sql,
                               const std::string& charset) const {
  const CommandResult result = TryRun(database, sql, charset);
  if (result.status != 0) {
    ADD_FAILURE() << "mariadb failed (" << result.status << "): " << result.output
                  << "\nstatements:\n"
                  << sql;
    return "";
  }
  return result.output;
}

MariadbClient TestServerClient() {
  const TestServer& server = TestServer::Get();
  return MariadbClient("--protocol=tcp --host=" + ShellQuote(server.Host) + " --port=" +
                       std::to_string(server.Port) + " --user=" + ShellQuote(server.User) +
                       " --password=" + ShellQuote(server.Password));
}

DemoDatabase::DemoDatabase() : client_(TestServerClient()) {
  // The process id keeps concurrent test processes apart; two objects alive in one process would
  // share a database.
  name_ = "mxdemo_" + std::to_string(getpid());
  const TestServer& server = TestServer::Get();
  client_.TryRun("", "DROP DATABASE IF EXISTS " + name_);
  const CommandResult load =
      RunCommand("bash " + ShellQuote(SourceRoot() + "scripts/demo") + " load " + name_ +
                 " --protocol=tcp --host=" + ShellQuote(server.Host) +
                 " --port=" + std::to_string(server.Port) + " --user=" + ShellQuote(server.User) +
                 " --password=" + ShellQuote(server.Password));
  loaded_ = load.status == 0;
  if (!loaded_) ADD_FAILURE() << "scripts/demo load failed: " << load.output;
}

DemoDatabase::~DemoDatabase() { client_.TryRun("", "DROP DATABASE IF EXISTS " + name_); }

void DemoDatabase::Apply(const std::string& file) const {
  const std::string script = ReadWholeFile(SourceRoot() + "resources/demo/" + file);
  // A failed ASSERT returns from this function only, so the caller carries on. An empty script
  // counts as unreadable.
  ASSERT_FALSE(script.empty()) << "cannot read resources/demo/" << file;
  Run(script);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    // Adjacent breaks keep their empty line: "a\n\nb" gives "a", "" and "b".
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}
