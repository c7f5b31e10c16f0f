#include "platform/os/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/os/last_error.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

// A folder of ours: made if missing (owner only), and accepted only when it
// is a real folder owned by this user that others cannot write.
bool OwnFolder(const std::string& path) {
  mkdir(path.c_str(), 0700);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// Bytes outside letters, digits, ".", "-" and "_" are written as "%XX", so
// that every name gives its own file name and none leaves the folder.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '.' ||
        c == '-' || c == '_')
      out += c;
    else
      out += "%" + IntToHex(u, 2);
  }
  return out;
}

// "mutex-<name>.lock" for a name of every session, "mutex-<name>@<session>.lock"
// for a session's own ("@" never comes out of Escaped, so no name of one
// kind spells a file of the other).
std::string FileNameOf(std::string_view name) {
  constexpr std::string_view kGlobal = "Global\\", kLocal = "Local\\";
  if (name.substr(0, kGlobal.size()) == kGlobal)
    return "mutex-" + Escaped(name.substr(kGlobal.size())) + ".lock";
  if (name.substr(0, kLocal.size()) == kLocal) name.remove_prefix(kLocal.size());
  return "mutex-" + Escaped(name) + "@" + Escaped(DesktopSession()) + ".lock";
}

bool LockWithin(int fd, int operation, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (flock(fd, operation | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

std::string DesktopSession() {
  const char* value = std::getenv("DISPLAY");
  std::string display = value ? value : "";
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return {};
  std::string host = display.substr(0, colon);
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (host == "unix") host.clear();
  return host + ":" + number;
}

std::string RuntimeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::string dir = std::string(runtime) + "/tervan";
    if (OwnFolder(dir)) return dir + "/";
  }
  std::string dir = MapFilePath(GetTempDir()) + "tervan-" + std::to_string(geteuid());
  if (OwnFolder(dir)) return dir + "/";
  return {};
}

TNamedMutex::TNamedMutex(std::string_view name) {
  std::string folder = RuntimeFolder();
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return;
  }
  path_ = folder + FileNameOf(name);
  int gate = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (gate < 0 || fd < 0) {
    SetLastErrorFromErrno(errno);
    if (gate >= 0) close(gate);
    if (fd >= 0) close(fd);
    return;
  }
  // Under the folder's lock nobody else tests or takes a mutex: a free
  // exclusive lock means no holder exists; then every holder keeps a shared
  // lock (the exclusive test lock is given up first, which is safe only
  // because of the gate).
  if (!LockWithin(gate, LOCK_EX, 5000)) {
    SetLastError(WAIT_TIMEOUT);
    close(gate);
    close(fd);
    return;
  }
  bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (free) flock(fd, LOCK_UN);
  bool held = flock(fd, LOCK_SH | LOCK_NB) == 0;
  close(gate);
  if (!held) {
    SetLastErrorFromErrno(errno);
    close(fd);
    return;
  }
  fd_ = fd;
  alreadyExisted_ = !free;
  SetLastError(alreadyExisted_ ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}

TNamedMutex::~TNamedMutex() {
  if (fd_ >= 0) close(fd_);
}
