#pragma once
// A program-wide named mutex, for telling whether another copy of a program
// runs ("already existed").
//
// The mutex is a lock file named after the mutex in the user's runtime
// folder ($XDG_RUNTIME_DIR/tervan, else a private folder under the
// temporary folder). Every holder keeps a shared lock on it; the mutex
// exists while any process holds it, and the kernel drops a holder's lock
// when the process ends, however it ends. Whether it already existed is
// decided under a short exclusive lock on the folder, so two processes
// starting at the same moment cannot both find it new. Names are
// case-sensitive, as on the original platform.
//
// A mutex belongs to the desktop session of the process that makes it (its
// X display, DesktopSession()): the same name on another display is
// another mutex, as a named mutex covers one logon session. A name with the
// prefix "Global\" is one mutex for every session of the user; "Local\"
// names the session's own, as a name without prefix does.
//
// Thread rule: an object belongs to one thread at a time; the lock is the
// process's.

#include <string>
#include <string_view>

class TNamedMutex {
 public:
  // Creates or opens the mutex. When it cannot be made (no usable folder),
  // Valid() is false and the last error says why.
  explicit TNamedMutex(std::string_view name);
  // Gives up this process's hold.
  ~TNamedMutex();
  TNamedMutex(const TNamedMutex&) = delete;
  TNamedMutex& operator=(const TNamedMutex&) = delete;

  bool Valid() const { return fd_ >= 0; }
  // Another holder had it when this one was made.
  bool AlreadyExisted() const { return alreadyExisted_; }
  // The lock file (a platform path).
  const std::string& LockFile() const { return path_; }

 private:
  int fd_ = -1;
  bool alreadyExisted_ = false;
  std::string path_;
};

// The desktop session of this process: the X display named by DISPLAY
// without its screen number (":1", ":1.0" and "unix:1" are one session,
// "otherhost:1" another), or "" for a process without a display.
std::string DesktopSession();

// The folder that holds the lock files (a platform path with a trailing
// "/"), made on first use with owner-only access; "" when none can be made.
std::string RuntimeFolder();
