/*
 * Fills a processor record from CPUID answers and serves its fields by index. ReadCPURecord takes
 * the query as a function and leaves the record at its defaults when leaf 0 fails.
 * TVcCPUInfoObject reads once, on construction, and answers from that copy except for one index
 * that queries again.
 */
#include "ui/visual/cpu_info.h"

#include <cstring>

#include "platform/os/system_info.h"

namespace {

std::string RegisterText(std::uint32_t r) {
  char c[4];
  std::memcpy(c, &r, 4);
  return std::string(c, 4);
}

}  // namespace

TVcCPURecord ReadCPURecord(TVcCpuIdFn cpuid) {
  TVcCPURecord rec;
  std::uint32_t r[4] = {};
  if (!cpuid(0, r)) return rec;
  rec.VendorID = RegisterText(r[1]) + RegisterText(r[3]) + RegisterText(r[2]);
  if (cpuid(1, r)) {
    // A signature of 0x673 gives stepping 3, model 7 and family 6.
    rec.Stepping = static_cast<int>(r[0] & 15);
    rec.Model = static_cast<int>((r[0] >> 4) & 15);
    rec.Family = static_cast<int>((r[0] >> 8) & 15);
    // Position i names the EDX bit stored in Features[i], so the order must match the feature
    // indices: entry 6 reads bit 7.
    static const int bits[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 15, 23};
    for (std::size_t i = 0; i < std::size(bits); ++i)
      rec.Features[i] = static_cast<std::uint8_t>((r[3] >> bits[i]) & 1);
  }
  std::uint32_t highest[4] = {};
  if (rec.VendorID == "AuthenticAMD" && cpuid(0x80000000u, highest) && (highest[0] & 0xFF) != 0) {
    if (cpuid(0x80000001u, r)) {
      rec.Features[cfSysCallSysRet] = static_cast<std::uint8_t>((r[3] >> 11) & 1);
      rec.Features[cfFPConditionalMove] = static_cast<std::uint8_t>((r[3] >> 16) & 1);
      rec.Features[cfAMD3DNow] = static_cast<std::uint8_t>((r[3] >> 31) & 1);
    }
    if (highest[0] >= 0x80000004u) {
      std::string name;
      for (std::uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
        std::uint32_t n[4] = {};
        cpuid(leaf, n);
        for (std::uint32_t v : n) name += RegisterText(v);
      }
      // Three leaves give 48 characters; the name ends at the first null, or uses them all.
      rec.CPUName = name.substr(0, name.find('\0'));
    }
  }
  return rec;
}

TVcCPUInfoObject::TVcCPUInfoObject() : record_(ReadCPURecord(&CpuId)) {}

int TVcCPUInfoObject::GetIntByIndex(int Index) const {
  switch (Index) {
    case 0:
      return record_.Stepping;
    case 1:
      return record_.Model;
    case 2:
      return record_.Family;
    default:
      return 0;
  }
}

bool TVcCPUInfoObject::GetBoolByIndex(int Index) const {
  // One past the last feature asks whether CPUID itself answers.
  if (Index == kVcCPUFeatureCount) {
    std::uint32_t r[4];
    return CpuId(0, r);
  }
  if (Index < 0 || Index > kVcCPUFeatureCount) return false;
  return record_.Features[static_cast<std::size_t>(Index)] != 0;
}
