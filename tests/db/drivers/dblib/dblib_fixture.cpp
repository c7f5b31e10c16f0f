/*
 * Runs a Python script as a local TDS server in a child process and points the real FreeTDS client
 * at it through configuration files in a temporary folder. SetUp() starts the script, waits for
 * the port it writes to a file, and only then can write the configuration and set the environment,
 * so connections are possible only after it. The script records what it receives as one JSON
 * object per line, which Log() and Batches() read back. TearDown() ends the child through a pipe
 * and deletes the folder.
 */
#include "dblib_fixture.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/dbc/driver_manager.h"
#include "db/drivers/dblib/dblib_driver.h"

namespace {

// A loopback port that was free a moment ago and that nobody listens on.
int ClosedPort() {
  // The port in the zeroed address is 0, so bind() lets the system pick a free one and
  // getsockname() tells which. The socket never listens, and closing it leaves the port unused.
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
  close(sock);
  return ntohs(address.sin_port);
}

// Reads one string value without a full JSON parser. It needs the form "name": "value" with one
// space after the colon and returns an empty string if that is not found. An escaped quote is
// taken as a character and does not end the value.
std::string Field(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\": \"";
  size_t at = json.find(key);
  if (at == std::string::npos) return std::string();
  at += key.size();
  std::string value;
  for (; at < json.size() && json[at] != '"'; ++at) {
    if (json[at] == '\\' && at + 1 < json.size()) {
      ++at;
      const char c = json[at];
      value += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      value += json[at];
    }
  }
  return value;
}

}  // namespace

// A failed ASSERT leaves this function early and the test body is skipped, but TearDown() still
// runs, so it has to cope with a half-finished setup.
void DBLibFixture::SetUp() {
  RegisterDBLibDriver();
  std::string pattern = (std::filesystem::temp_directory_path() / "mx_dblib_XXXXXX").string();
  // mkdtemp() replaces the XXXXXX in the string itself, so Folder can be set only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  Folder = pattern;
  const std::string script = std::string(MX_SOURCE_DIR) + "/tests/db/drivers/dblib/tds_responder.py";
  const std::string portFile = Folder + "/port";
  const std::string logFile = Folder + "/log";
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  responder_ = fork();
  ASSERT_GE(responder_, 0);
  if (responder_ == 0) {
    dup2(input[0], 0);
    close(input[0]);
    // The child must drop its copy of the write end, or its own input would never reach the end
    // when the parent closes the pipe.
    close(input[1]);
    // -S: without the site packages, which it does not need, it starts sooner.
    execlp("python3", "python3", "-S", script.c_str(), portFile.c_str(), logFile.c_str(),
           static_cast<char*>(nullptr));
    // Reached only if execlp() failed. _exit() ends the child without running the exit handlers or
    // flushing the buffers it copied from the test process.
    _exit(127);
  }
  close(input[0]);
  responderInput_ = input[1];
  // Keeps programs started later from inheriting the write end, which would hold the pipe open
  // after TearDown() closes it.
  fcntl(responderInput_, F_SETFD, FD_CLOEXEC);
  // A loaded machine may take seconds to start the interpreter; a responder
  // that ended is not waited for.
  std::string port;
  int status = 0;
  // 1200 rounds of 25 ms wait about 30 seconds at most.
  for (int i = 0; i < 1200 && port.empty(); ++i) {
    std::ifstream in(portFile);
    std::getline(in, port);
    if (!port.empty()) break;
    if (waitpid(responder_, &status, WNOHANG) == responder_) {
      // The child has already been reaped here, so TearDown() must neither wait for this process
      // id nor send it a signal.
      responder_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_FALSE(port.empty()) << "the TDS responder did not start";
  // The section names are the hosts used in the connection URLs. "resp" and "resp71" reach the
  // same responder with different protocol versions.
  std::ofstream conf(Folder + "/freetds.conf");
  conf << "[global]\n\ttds version = 7.4\n\tclient charset = UTF-8\n\tencryption = off\n"
       << "[resp]\n\thost = 127.0.0.1\n\tport = " << port << "\n"
       << "[resp71]\n\thost = 127.0.0.1\n\tport = " << port << "\n\ttds version = 7.1\n"
       << "[closed]\n\thost = 127.0.0.1\n\tport = " << ClosedPort() << "\n";
  conf.close();
  std::ofstream(Folder + "/locales.conf") << "[default]\n\tdate format = %Y-%m-%d %H:%M:%S.%z\n";
  // The last argument overwrites an existing value, which is needed because each test has a new
  // folder.
  setenv("FREETDSCONF", (Folder + "/freetds.conf").c_str(), 1);
  setenv("FREETDS", Folder.c_str(), 1);
}

void DBLibFixture::TearDown() {
  // Closing the write end gives the responder the end of its input, its cue to finish.
  if (responderInput_ >= 0) close(responderInput_);
  if (responder_ > 0) {
    int status = 0;
    bool ended = false;
    // Allows 100 rounds of 20 ms, about 2 seconds, before the child is killed. The blocking
    // waitpid() after the kill keeps it from staying behind as a zombie.
    for (int i = 0; i < 100 && !ended; ++i) {
      ended = waitpid(responder_, &status, WNOHANG) == responder_;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
      kill(responder_, SIGKILL);
      waitpid(responder_, &status, 0);
    }
  }
  std::error_code ignored;
  // With the error code passed in, a failed removal does not throw out of the cleanup.
  std::filesystem::remove_all(Folder, ignored);
}

Ref<IDbConnection> DBLibFixture::Connection(const std::string& protocol,
                                            const std::string& properties,
                                            const std::string& database) {
  return DriverManager->GetConnection("dbc:" + protocol + "://resp/" + database + "?" + properties);
}

Ref<IDbConnection> DBLibFixture::Open(const std::string& protocol) {
  Ref<IDbConnection> connection = Connection(protocol);
  connection->Open();
  return connection;
}

// Reads the file anew on each call, so the result is a snapshot. A missing file gives an empty
// list, and the raw line is kept for fields not split out here.
std::vector<TResponderEntry> DBLibFixture::Log() {
  std::vector<TResponderEntry> entries;
  std::ifstream in(Folder + "/log");
  std::string line;
  while (std::getline(in, line)) {
    const std::string kind = Field(line, "kind");
    entries.push_back({kind, kind == "rpc" ? Field(line, "name") : Field(line, "text"), line});
  }
  return entries;
}

std::vector<std::string> DBLibFixture::Batches() {
  std::vector<std::string> texts;
  for (const TResponderEntry& entry : Log())
    if (entry.Kind == "batch") texts.push_back(entry.Text);
  return texts;
}

// Opening with trunc empties the file, and the temporary stream closes it at once.
void DBLibFixture::ClearLog() { std::ofstream(Folder + "/log", std::ios::trunc); }
