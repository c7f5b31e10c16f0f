/*
 * Saves a block of bytes so that the target path holds either its old content or the whole new
 * one. WriteFileSafely maps the path, has CreateTemporary open a dot-named file in the same
 * folder, writes and syncs it, then renames it over the target. A failure on the way removes the
 * temporary file and raises an exception with the system's reason.
 */
#include "export/safe_file.h"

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
    // Another error, such as a missing folder, would recur for each name, so it goes straight back
    // with errno set.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void WriteFileSafely(std::string_view fileName, std::string_view data) {
  const std::string target = MapFilePath(fileName);
  const std::string shown(fileName);
  if (target.empty() || target.back() == '/')
    throw EFCreateError(Format("Cannot create file \"%s\". It names no file", shown));
  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  std::string temporary;
  const int fd = CreateTemporary(folder, base, temporary);
  if (fd < 0)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", shown, SystemErrorText(errno)));

  int error = 0;
  for (size_t done = 0; done < data.size() && !error;) {
    // One call may take only part of the data; the loop goes on from done.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno != EINTR) error = errno;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // Synced before the rename, so that the target name does not come to point at data still
  // unwritten.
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
}
