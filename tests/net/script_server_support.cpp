/*
 * Starts a Python script as a child process, learns its port from the first line it prints, and
 * stops it again. A constructor that gives up early leaves the port at 0, so Started is false, and
 * the destructor releases whatever was already acquired.
 */
#include "tests/net/script_server_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {
const std::string kFolder = std::string(MX_SOURCE_DIR) + "/tests/net/";
}  // namespace

std::string EnvText(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

ScriptServer::ScriptServer(const std::vector<std::string>& ModeAndArgs, const std::string& Script) {
  char log[] = "/tmp/script-server-XXXXXX";
  const int fd = mkstemp(log);
  if (fd < 0) return;
  close(fd);
  log_ = log;
  int in[2], out[2];
  // Close-on-exec keeps these ends out of other children; a stray copy of the write end would hold
  // back end of file on the script's stdin. The dup2 copies lose the flag.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  std::vector<std::string> args{"python3", kFolder + Script};
  args.insert(args.end(), ModeAndArgs.begin(), ModeAndArgs.end());
  std::vector<char*> argv;
  // These pointers reach into args, which must stay unchanged until execv.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    setenv("SCRIPT_LOG", log_.c_str(), 1);
    execv("/usr/bin/python3", argv.data());
    _exit(127);
  }
  close(in[0]);
  // With this copy open, read would never report that the child had died.
  close(out[1]);
  stdin_ = in[1];
  if (pid_ < 0) {
    close(out[0]);
    return;
  }
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    // A timeout or an interrupted poll loops back to the deadline check.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[64];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  // "PORT 5000" gives 5000.
  if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
}

ScriptServer::~ScriptServer() {
  // The script sees end of file on stdin and has about a second (50 × 20 ms) to exit before
  // SIGKILL.
  if (stdin_ >= 0) close(stdin_);
  if (pid_ > 0) {
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
      ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
      if (!ended) usleep(20 * 1000);
    }
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (!log_.empty()) unlink(log_.c_str());
}

std::string ScriptServer::Received() const {
  std::ifstream in(log_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
