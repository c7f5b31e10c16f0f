/*
 * Makes GUIDs and temporary file names from random bytes, both drawn through RandomBytes.
 * CreateTempFile claims a name by creating the file exclusively and returns it closed, for the
 * caller to open again.
 */
#include "platform/os/temp_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// until `size` bytes are filled.
void RandomBytes(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = getrandom(p + done, size - done, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      // No kernel source: the library's generator still gives distinct names.
      std::random_device rd;
      for (; done < size; ++done) p[done] = static_cast<unsigned char>(rd());
    }
  }
}

}  // namespace

TGUID CreateGuid() {
  unsigned char b[16];
  RandomBytes(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
  TGUID g;
  // Bytes are joined highest first, so the version set in b[6] becomes the top digit of D3: 0xAB
  // turns into 0x4B.
  g.D1 =
      (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  g.D2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
  g.D3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
  std::memcpy(g.D4, b + 8, 8);
  return g;
}

std::string CreateTempFile(std::string_view prefix, std::string_view extension) {
  std::string dir = GetTempDir();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint32_t r[2];
    RandomBytes(r, sizeof r);
    std::string name = dir + std::string(prefix) + IntToHex(r[0], 8) + IntToHex(r[1] & 0xFFFF, 4) +
                       std::string(extension);
    int fd =
        open(MapFilePath(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    // Only a name already taken is worth another try; other errors, such as a missing folder,
    // would repeat.
    if (errno != EEXIST) break;
  }
  throw EInOutError("Cannot create a temporary file in " + dir);
}
