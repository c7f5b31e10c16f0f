/*
 * Writes a whole byte string to a file, replacing its former content, and accepts nothing but a
 * regular file.
 */
#include "app/fixed_name_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

void WriteFixedNameFile(const std::string& FileName, const std::string& Bytes) {
  const std::string path = MapFilePath(FileName);
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat st {};
  // O_NONBLOCK lets a pipe without a reader fail at open; one with a reader opens and is turned
  // away by S_ISREG.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    throw EFCreateError(Format("Cannot create file %s", FileName));
  }
  size_t done = 0;
  while (done < Bytes.size()) {
    const ssize_t n = ::write(fd, Bytes.data() + done, Bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, otherwise the loop could spin without progress.
    if (n <= 0) {
      ::close(fd);
      throw EWriteError(Format("Error writing to file %s", FileName));
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}
