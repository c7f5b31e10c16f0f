#include "platform/os/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/last_error.h"
#include "platform/os/process.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

// "scheme:" of two or more letters, digits, "+", "-", "." (one letter and a
// colon is a drive).
bool IsUrl(std::string_view s) {
  std::size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = s[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

bool IsProgramFile(const std::string& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4] = {};
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  return (n == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
         (n >= 2 && head[0] == '#' && head[1] == '!');
}

std::intptr_t ErrorToShellResult(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
      return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
      return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
      return SE_ERR_OOM;
    default:
      return SE_ERR_NOASSOC;
  }
}

}  // namespace

std::intptr_t ShellExecute(std::uintptr_t, std::string_view operation, std::string_view file,
                           std::string_view parameters, std::string_view directory, int showCmd) {
  std::string verb = LowerCase(Trim(operation));
  if (!verb.empty() && verb != "open" && verb != "explore") return SE_ERR_NOASSOC;
  std::string target(file.substr(0, file.find('\0')));
  if (target.empty()) return SE_ERR_FNF;
  if (!IsUrl(target)) {
    std::string name = target;
    bool relative = name[0] != '/' && name[0] != '\\' && !(name.size() > 1 && name[1] == ':');
    if (relative && !directory.empty()) name = IncludeTrailingPathDelimiter(directory) + name;
    std::string path = MapFilePath(name);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      struct stat dir {};
      std::string folder = ExtractFilePath(path);
      if (!folder.empty() && stat(folder.c_str(), &dir) != 0) return SE_ERR_PNF;
      return SE_ERR_FNF;
    }
    if (IsProgramFile(path, st)) {
      std::vector<std::string> words{SystemPath(path)};
      for (std::string& w : SplitCommandLine(parameters)) words.push_back(std::move(w));
      auto process = StartProgram(words, showCmd == 0, directory);
      return process ? SHELL_EXECUTE_OK : ErrorToShellResult(GetLastError());
    }
    target = SystemPath(path);
  }
  std::string openerFile = FindProgramInPath("xdg-open");
  if (openerFile.empty()) return SE_ERR_NOASSOC;
  auto opener = StartProgram({SystemPath(openerFile), target}, true);
  if (!opener) return SE_ERR_NOASSOC;
  // The opener hands the target on and ends, or says at once that it has no
  // program for it; one still busy after the wait has found a program and
  // shows the document itself (a viewer run in the foreground keeps it
  // until the viewer closes), so the caller's window is not held for it.
  if (!opener->Wait(kOpenerVerdictMs)) return SHELL_EXECUTE_OK;
  switch (opener->ExitCode()) {
    case 0:
      return SHELL_EXECUTE_OK;
    case 2:
      return SE_ERR_FNF;
    default:
      return SE_ERR_NOASSOC;
  }
}
