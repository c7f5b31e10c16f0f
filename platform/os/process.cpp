/*
 * Starts programs with posix_spawn and collects their exit codes with waitpid. A command line is
 * split into words, the first word is resolved to a file, and the spawned child is wrapped in a
 * TProcess that has the duty to reap it. A TProcess destroyed before its child was collected puts
 * the pid on g_orphans, shared by all threads and guarded by g_orphansLock; a later start or
 * successful wait reaps it from there. A failed start is reported through the last error.
 */
#include "platform/os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/os/last_error.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"

extern char** environ;

namespace {

// Children that were started but not waited for.
std::mutex g_orphansLock;
std::vector<pid_t> g_orphans;

// Asks for each listed pid by itself instead of waiting for any child, so a child that still has a
// live TProcess keeps its status for Wait(). A running child gives 0 and stays listed; ECHILD
// means nothing is left to collect.
void ReapOrphans() {
  std::lock_guard<std::mutex> guard(g_orphansLock);
  std::erase_if(g_orphans, [](pid_t pid) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

int StatusToExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Death by a signal is shown the way shells do it: SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Tests only for a regular file, following symbolic links; the execute permission is checked
// separately with access().
bool IsRunnableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    // A blank ends the word only outside quotes, so an unclosed quote runs to the end of the line.
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        std::size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        // For a\\\"b there are 3 backslashes: 3 / 2 gives one, and the odd one makes the quote
        // literal, so the word is a\"b. After an even count the quote stays in place for the next
        // turn, which opens or closes the quoted part.
        if (i < n && line[i] == '"') {
          word.append(slashes / 2, '\\');
          if (slashes % 2) {
            word += '"';
            ++i;
          }
        } else {
          word.append(slashes, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        // The pair does not end the quoted part, so four quotes in a row give a word of one quote.
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          word += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      word += line[i++];
    }
    // Pushed even when empty, so "" passes an empty argument.
    words.push_back(std::move(word));
  }
  return words;
}

namespace {

std::vector<std::string> PathFolders() {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (true) {
      std::size_t colon = rest.find(':');
      std::string dir(rest.substr(0, colon));
      // An empty PATH entry means the current directory: /usr/bin::/bin gives /usr/bin/, ./ and
      // /bin/.
      dirs.push_back(dir.empty() ? std::string("./") : dir + "/");
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return dirs;
}

}  // namespace

std::string FindProgramInPath(std::string_view name) {
  std::string file = Cp1250ToUtf8(name);
  for (const std::string& dir : PathFolders()) {
    std::string candidate = dir + file;
    if (IsRunnableFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string FindProgramFile(std::string_view program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string_view::npos || program.find('\\') != std::string_view::npos) {
    std::string path = MapFilePath(program);
    return IsRunnableFile(path) ? path : std::string();
  }
  std::string name = Cp1250ToUtf8(program);
  std::vector<std::string> dirs{MapFilePath(ProgramDirectory()), "./"};
  for (std::string& dir : PathFolders()) dirs.push_back(std::move(dir));
  for (const std::string& dir : dirs) {
    std::string candidate = dir + name;
    if (IsRunnableFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  // A file that exists but may not be run is still found, so that the start
  // reports "access denied" rather than "not found".
  for (const std::string& dir : dirs)
    if (IsRunnableFile(dir + name)) return dir + name;
  return {};
}

TProcess::TProcess(pid_t pid) : pid_(pid) {
#ifdef SYS_pidfd_open
  // Where the kernel refuses the call the result is -1, and Wait() falls back to short sleeps.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
}

TProcess::~TProcess() {
  if (pidFd_ >= 0) close(pidFd_);
  if (!finished_) {
    std::lock_guard<std::mutex> guard(g_orphansLock);
    g_orphans.push_back(pid_);
  }
}

bool TProcess::Wait(int timeoutMs) {
  if (finished_) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    int status;
    // Checked before any blocking, so a timeout of 0 makes one test and returns false when the
    // child still runs.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      finished_ = true;
      exitCode_ = StatusToExitCode(status);
      ReapOrphans();
      return true;
    }
    if (r < 0 && errno != EINTR) {
      // Someone else reaped it: the code is lost.
      finished_ = true;
      return true;
    }
    int left = -1;
    if (timeoutMs >= 0) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
      if (ms <= 0) return false;
      left = static_cast<int>(ms);
    }
    if (pidFd_ >= 0) {
      // The descriptor becomes readable when the process ends.
      pollfd p{pidFd_, POLLIN, 0};
      // The result is ignored: after readiness, timeout or a signal the loop asks waitpid again
      // and works out the time left.
      poll(&p, 1, left);
    } else {
      // With 25 ms left the sleeps are about 10, 10 and 5 ms, so the deadline is not overslept by
      // a full step.
      std::this_thread::sleep_for(std::chrono::milliseconds(left < 0 ? 10 : std::min(left, 10)));
    }
  }
}

std::unique_ptr<TProcess> StartProcess(std::string_view commandLine, bool hidden,
                                       std::string_view currentDir) {
  return StartProgram(SplitCommandLine(commandLine), hidden, currentDir);
}

std::unique_ptr<TProcess> StartProgram(const std::vector<std::string>& words, bool hidden,
                                       std::string_view currentDir) {
  ReapOrphans();
  if (words.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::string file = FindProgramFile(words[0]);
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (access(file.c_str(), X_OK) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::string dir;
  if (!currentDir.empty()) {
    dir = MapFilePath(currentDir);
    struct stat st {};
    // Checked before the spawn, because a missing directory and a missing program could both come
    // back as ENOENT.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
  }
  std::vector<std::string> args;
  args.push_back(Cp1250ToUtf8(words[0]));
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(Cp1250ToUtf8(words[i]));
  std::vector<char*> argv;
  // The pointers are taken only once args is complete, since growing the vector could move the
  // strings and leave argv dangling.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (hidden)
    for (int fd = 0; fd <= 2; ++fd)
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with no blocked signals and the default action for
  // SIGPIPE, whatever this process set for itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // posix_spawn does no PATH search of its own, and it returns the error number instead of setting
  // errno.
  int err = posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    SetLastErrorFromErrno(err);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return std::unique_ptr<TProcess>(new TProcess(pid));
}

bool RunProgram(std::string_view commandLine, bool hidden, bool wait, int timeoutMs,
                int* exitCode) {
  if (exitCode) *exitCode = -1;
  std::unique_ptr<TProcess> process = StartProcess(commandLine, hidden);
  if (!process) return false;
  // After a timeout the program goes on running; the process object hands its pid to the orphan
  // list on return.
  if (wait && process->Wait(timeoutMs) && exitCode) *exitCode = process->ExitCode();
  return true;
}
