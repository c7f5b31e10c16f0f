#include "app/single_copy.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "util/helpers.h"
#include "util/running_processes.h"

namespace {

// The system path (cp1250) with links, "." and ".." resolved; the path
// itself when it does not exist (any more). A program file replaced while
// its process runs is listed by the kernel with " (deleted)" after it: that
// process still runs the program of that name.
std::string Resolved(std::string path) {
  static const std::string kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
    path.resize(path.size() - kDeleted.size());
  char buffer[PATH_MAX];
  if (realpath(Cp1250ToUtf8(path).c_str(), buffer)) return SystemPath(buffer);
  return path;
}

// The last part of a "/" path.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr const char* kRestartVariable = "MIXOLVAR_RESTART_OF";

// Whether the process runs (a process that has ended but was not yet
// reaped by its parent has released everything and counts as ended).
bool ProcessRuns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  const char state = line[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

}  // namespace

int CountProgramCopies(TStrings* Processes, const std::string& ExePath) {
  const std::string program = Resolved(ExePath);
  const std::string programName = BaseName(program);
  int count = 0;
  for (int i = 0; i < Processes->Count(); ++i) {
    const std::string entry = Processes->Strings(i);
    if (entry.find('/') == std::string::npos ? entry == programName : Resolved(entry) == program)
      ++count;
  }
  return count;
}

bool MayStartThisCopy(int CopiesRunning, bool TookSingleCopyLock) {
  return CopiesRunning == 1 || TookSingleCopyLock;
}

int CountRunningCopiesOfThisProgram() {
  auto list = std::make_unique<TStringList>();
  if (!ListRunningProcesses(list.get(), true)) return 0;
  return CountProgramCopies(list.get(), ProgramFileName());
}

bool StartSuccessor(const std::string& CommandLine) {
  setenv(kRestartVariable, std::to_string(getpid()).c_str(), 1);
  const bool started = RunCommand(CommandLine, false, false);
  unsetenv(kRestartVariable);
  return started;
}

void WaitForPredecessor(double Seconds) {
  const char* value = std::getenv(kRestartVariable);
  if (!value) return;
  const pid_t predecessor = static_cast<pid_t>(std::atol(value));
  unsetenv(kRestartVariable);
  if (predecessor <= 1 || predecessor == getpid()) return;
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long long>(Seconds * 1000));
  // The predecessor is normally this process's parent: once it has ended,
  // this process has another parent.
  while (std::chrono::steady_clock::now() < until &&
         (getppid() == predecessor || ProcessRuns(predecessor)))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
