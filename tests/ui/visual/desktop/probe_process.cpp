/*
 * Runs a child program with its standard input and output on pipes and turns what it prints into
 * whole lines. Reading happens only inside the waits: WaitFor and WaitExit call ReadAvailable,
 * which fills lines_, and Said searches only what has been read by then. A value of -1 in pid_ or
 * out_ marks a missing process or a closed pipe, and exit_ is set once the child has been reaped.
 * TProbeCopy supplies the executable in a temporary folder, so it has to outlive the start of the
 * processes.
 */
#include "tests/ui/visual/desktop/probe_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

TProbeProcess::TProbeProcess(const std::string& program, const std::string& title,
                             const std::string& display, const std::string& mode) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  // The child must not keep the write end of its own standard input, or it would never see end of
  // file there.
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  // These pointers go into the strings of env, so env must not grow after this loop.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program, arg1 = title, arg2 = mode;
  char* argv[] = {arg0.data(), arg1.data(), mode.empty() ? nullptr : arg2.data(), nullptr};
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  // With this write end still open here, reading would not reach end of file when the child ends.
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
}

TProbeProcess::~TProbeProcess() {
  Kill();
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

void TProbeProcess::ReadAvailable(int timeoutMs) {
  if (out_ < 0) return;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buf[256];
  ssize_t n = read(out_, buf, sizeof buf);
  // End of file and a read error both set out_ to -1, which ends the loops that wait for output.
  if (n <= 0) {
    close(out_);
    out_ = -1;
    return;
  }
  partial_.append(buf, static_cast<std::size_t>(n));
  // Reads can split a line: "sho" and then "wn\nen" give the line "shown" and leave "en" in
  // partial_.
  for (std::size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
    lines_.push_back(partial_.substr(0, nl));
    partial_.erase(0, nl + 1);
  }
}

bool TProbeProcess::Said(const std::string& line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool TProbeProcess::WaitFor(const std::string& line, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Said(line)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0 || out_ < 0) return Said(line);
    ReadAvailable(static_cast<int>(std::min<long long>(left, 100)));
  }
  return true;
}

void TProbeProcess::Send(const std::string& line) {
  std::string text = line + "\n";
  if (in_ >= 0) [[maybe_unused]]
    auto n = write(in_, text.data(), text.size());
}

std::optional<int> TProbeProcess::WaitExit(int timeoutMs) {
  if (exit_ || pid_ < 0) return exit_;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // An end by signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
      exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      while (out_ >= 0) ReadAvailable(100);  // what it said before it ended
      return exit_;
    }
    // Emptying the pipe during the wait keeps a talkative child from blocking on a full one.
    ReadAvailable(20);
  }
  return std::nullopt;
}

void TProbeProcess::Kill() {
  // After reaping, the system may give the same pid to another process, so no signal is sent then.
  if (pid_ < 0 || exit_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  exit_ = 128 + SIGKILL;
}

TProbeCopy::TProbeCopy(const std::string& original) {
  char pattern[] = "/tmp/vc-probe-XXXXXX";
  if (!mkdtemp(pattern)) return;
  // mkdtemp has replaced the X characters in place; the last six now make the file name differ.
  dir_ = pattern;
  // The file name names the program-wide mutex: one of its own per copy.
  path_ = dir_ + "/probe" + std::to_string(getpid()) + "_" + dir_.substr(dir_.size() - 6);
  std::filesystem::copy_file(original, path_);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

TProbeCopy::~TProbeCopy() {
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}
