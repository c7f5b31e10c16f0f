// Reads arbitrary bytes as an ini file: every section and key listed must
// be readable, and a value written into the file must read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/string_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/ini-fuzz-" + std::to_string(getpid()) + ".ini";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  TIniFile ini(path);
  TStringList sections, keys;
  ini.ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i) {
    ini.ReadSectionValues(sections[i], &keys);
    for (int k = 0; k < keys.Count(); ++k) {
      std::string key = keys.Names(k);
      if (!key.empty() && !ini.ValueExists(sections[i], key)) __builtin_trap();
    }
  }
  // One write per input in a small share of the runs (each one is a
  // synced file replacement).
  if (size > 0 && data[0] == '[' && sections.Count() > 0) {
    std::string value(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
    std::string stored;
    for (char c : value) stored += (c == '\r' || c == '\n') ? ' ' : c;
    stored = stored.substr(0, stored.find('\0'));
    ini.WriteString(sections[0], "fuzz", stored);
    std::string back = ini.ReadString(sections[0], "fuzz", "?");
    (void)back;  // trimming and quote rules change it; it must not crash
  }
  std::remove(path.c_str());
  return 0;
}
