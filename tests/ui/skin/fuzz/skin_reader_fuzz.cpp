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

#include "ui/skin/skin_file_reader.h"

namespace {

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A skin archive with one stored entry "SKINDATA.SK2" holding `data`.
std::vector<std::uint8_t> StoredArchive(const std::uint8_t* data, std::size_t size) {
  const std::string name = "SKINDATA.SK2";
  std::vector<std::uint8_t> a;
  Put32(a, 0x04034B50);
  a[0] = 'S';
  for (std::uint32_t v : {20u, 0u, 0u, 0u, 0u}) Put16(a, v);
  Put32(a, 0);
  Put32(a, static_cast<std::uint32_t>(size));
  Put32(a, static_cast<std::uint32_t>(size));
  Put16(a, static_cast<std::uint32_t>(name.size()));
  Put16(a, 0);
  a.insert(a.end(), name.begin(), name.end());
  a.insert(a.end(), data, data + size);
  const std::size_t directory = a.size();
  Put32(a, 0x02014B50);
  for (std::uint32_t v : {20u, 20u, 0u, 0u, 0u, 0u}) Put16(a, v);
  Put32(a, 0);
  Put32(a, static_cast<std::uint32_t>(size));
  Put32(a, static_cast<std::uint32_t>(size));
  for (std::uint32_t v : {static_cast<std::uint32_t>(name.size()), 0u, 0u, 0u, 0u}) Put16(a, v);
  Put32(a, 0);
  Put32(a, 0);
  a.insert(a.end(), name.begin(), name.end());
  const std::size_t directorySize = a.size() - directory;
  Put32(a, 0x06054B50);
  for (std::uint32_t v : {0u, 0u, 1u, 1u}) Put16(a, v);
  Put32(a, static_cast<std::uint32_t>(directorySize));
  Put32(a, static_cast<std::uint32_t>(directory));
  Put16(a, 0);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 4;
  ++data;
  --size;
  Tsk2SkinFileReader reader;
  try {
    if (mode == 2) {
      const std::vector<std::uint8_t> archive = StoredArchive(data, size);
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
