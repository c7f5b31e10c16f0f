#include "platform/rtl/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"

std::string SystemErrorText(int error) { return SystemPath(std::strerror(error)); }

namespace {

// A name in `folder` that no other writer uses: process id, a counter of this
// process and a fresh attempt number; the file is created exclusively, so a
// clash with anything already there only means trying the next number.
int CreateTemporary(const std::string& folder, const std::string& base, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "." + base + "." + std::to_string(getpid()) + "." + std::to_string(counter++) +
           ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The file a name stands for: a symbolic link is followed (a chain of them
// too), so that saving over it writes the file it points to and the link
// stays a link.
std::string ResolveLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return path;
    link.resize(static_cast<size_t>(n));
    if (!link.empty() && link.front() != '/') {
      const size_t slash = path.rfind('/');
      link = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
    }
    path = link;
  }
  return path;
}

// Flushes a folder's entries (a rename in it) to disk.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

void WriteFileSafely(std::string_view fileName, std::string_view data) {
  const std::string shown(fileName);
  const std::string named = MapFilePath(fileName);
  if (named.empty() || named.back() == '/')
    throw EFCreateError(Format("Cannot create file \"%s\". It names no file", shown));
  const std::string target = ResolveLinks(named);
  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  std::string temporary;
  const int fd = CreateTemporary(folder, base, temporary);
  if (fd < 0)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", shown, SystemErrorText(errno)));
  // A file saved over keeps its permissions (and, where allowed, its owner).
  struct stat old;
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    fchmod(fd, old.st_mode & 07777);
    [[maybe_unused]] int owned = fchown(fd, old.st_uid, old.st_gid);
  }

  int error = 0;
  for (size_t done = 0; done < data.size() && !error;) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno != EINTR) error = errno;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (error) {
    unlink(temporary.c_str());
    throw EWriteError(Format("Cannot write file \"%s\". %s", shown, SystemErrorText(error)));
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    unlink(temporary.c_str());
    throw EFCreateError(Format("Cannot create file \"%s\". %s", shown, SystemErrorText(error)));
  }
  // The rename itself is on disk only once the folder is.
  SyncFolder(folder);
}
