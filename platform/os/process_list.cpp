/*
 * Lists processes by walking the numbered folders of /proc and reading a few small files in each.
 * Processes come and go during the walk, so the result is no exact snapshot: an entry whose stat
 * file has vanished is skipped, and one whose executable cannot be read falls back to the kernel's
 * name for it.
 */
#include "platform/os/process_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/paths.h"

namespace {

std::string ReadSmallFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[512];
  ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The state letter of /proc/<pid>/stat ("R", "S", "Z", ...), after the
// name in parentheses, which may itself hold blanks and parentheses.
char ProcessState(const std::string& stat) {
  // In "7 (a) b) S 1" the last parenthesis is the one found, and the state S stands two characters
  // after it.
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return '?';
  return stat[close + 2];
}

}  // namespace

bool ListProcesses(std::vector<TProcessEntry>& list) {
  list.clear();
  DIR* dir = opendir("/proc");
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    // Leaves out entries such as self and meminfo, whose names are not numbers.
    if (pid <= 0 || *end != '\0') continue;
    std::string base = std::string("/proc/") + e->d_name;
    std::string stat = ReadSmallFile(base + "/stat");
    if (stat.empty() || ProcessState(stat) == 'Z' || ProcessState(stat) == 'X') continue;
    TProcessEntry entry;
    entry.ProcessID = static_cast<int>(pid);
    char link[4096];
    ssize_t n = readlink((base + "/exe").c_str(), link, sizeof link - 1);
    if (n > 0) {
      // readlink adds no terminating zero, so the length has to come from n.
      entry.ExeFile = SystemPath(std::string(link, static_cast<std::size_t>(n)));
      entry.Name = ExtractFileName(entry.ExeFile);
    } else {
      std::string comm = ReadSmallFile(base + "/comm");
      while (!comm.empty() && comm.back() == '\n') comm.pop_back();
      entry.Name = SystemPath(comm);
    }
    list.push_back(std::move(entry));
  }
  closedir(dir);
  // readdir promises no order, so the order by id is made here.
  std::sort(list.begin(), list.end(), [](const TProcessEntry& a, const TProcessEntry& b) {
    return a.ProcessID < b.ProcessID;
  });
  return true;
}
