#pragma once
// The scripted servers of tests/net (script_server.py, http_server.py,
// pop3_server.py) as child processes:
// started on a free loopback port with a mode, stopped (with their
// connections) when the object goes, however the test ends. Each server
// appends every byte it receives, on any connection, to a log file of
// its own (the environment's SCRIPT_LOG), which Received reads.

#include <sys/types.h>

#include <string>
#include <vector>

class ScriptServer {
 public:
  explicit ScriptServer(const std::vector<std::string>& ModeAndArgs,
                        const std::string& Script = "script_server.py");
  ~ScriptServer();
  ScriptServer(const ScriptServer&) = delete;
  ScriptServer& operator=(const ScriptServer&) = delete;

  bool Started() const { return port_ > 0; }
  std::string Port() const { return std::to_string(port_); }
  // The bytes the server received so far, as they came.
  std::string Received() const;

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
  std::string log_;
};

// The value of an environment variable, or empty.
std::string EnvText(const char* Name);
