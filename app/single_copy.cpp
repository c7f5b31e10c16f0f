#include "app/single_copy.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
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
