// Fuzz target of the skin file reader and its archive walk and inflater.
// The first byte chooses what the rest is (its value modulo 4): a skin file
// read without a password (0 and 3), one read with a password (1), or the
// item data of "SKINDATA.SK2" (2; put into a stored archive here, so that
// mutations reach the record walk). A damaged input must end in
// ESkinFileError or an empty reader, never in a crash, a read outside the
// data or an endless walk.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/ui/skin/memory_archive.h"
#include "ui/skin/skin_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 4;
  ++data;
  --size;
  Tsk2SkinFileReader reader;
  try {
    if (mode == 2) {
      const std::vector<std::uint8_t> archive = MemorySkinArchive(data, size, 0, size);
      reader.LoadFromData(archive.data(), archive.size(), "");
    } else {
      reader.LoadFromData(data, size, mode == 1 ? "heslo" : "");
    }
  } catch (const ESkinFileError&) {
    return 0;
  }
  reader.GetInteger("SKIN2_FORMCOLOR");
  reader.GetBool("SKIN2_BUTTONTRANS");
  reader.GetBitmap("SKIN2_BUTTON");
  reader.GetString("SKIN2_NOTE");
  return 0;
}
