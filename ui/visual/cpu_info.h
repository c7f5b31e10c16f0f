#pragma once
// `TVcCPUInfoObject`: the processor's identification as the
// system-information component publishes it (ProcessorInfo): vendor,
// stepping, model and family, sixteen feature flags and, on processors of
// the "AuthenticAMD" vendor, the processor's name. Read once, when the
// object is made; on processors without the identification instruction
// everything is empty or zero. The properties are read-only.

#include <array>
#include <cstdint>
#include <string>

#include "ui/visual/vc_object.h"

// Indexes of the feature flags, in the record's order.
enum TVcCPUFeature : std::uint8_t {
  cfFPU,
  cfVirtualModeExtensions,
  cfDebuggingExtensions,
  cfPageSizeExtensions,
  cfTimeStampCounter,
  cfModelSpecificRegisters,
  cfMachineCheckException,
  cfCMPXCHG8B,
  cfAPIC,
  cfMemoryTypeRangeRegisters,
  cfGlobalPaging,
  cfConditionalMove,
  cfMMX,
  cfSysCallSysRet,
  cfFPConditionalMove,
  cfAMD3DNow,
};
constexpr int kVcCPUFeatureCount = 16;

struct TVcCPURecord {
  std::string VendorID;  // 12 characters, or empty
  int Stepping = 0;
  int Model = 0;
  int Family = 0;
  std::array<std::uint8_t, kVcCPUFeatureCount> Features{};
  std::string CPUName;
};

// Fills the record from the identification leaves the `cpuid` function
// answers (EAX, EBX, ECX, EDX into regs; false when the leaf or the
// instruction is missing). Separate from the processor so that tests can
// give it the answers of other processors.
using TVcCpuIdFn = bool (*)(std::uint32_t leaf, std::uint32_t regs[4]);
TVcCPURecord ReadCPURecord(TVcCpuIdFn cpuid);

class TVcCPUInfoObject : public TVcObject {
 public:
  TVcCPUInfoObject();

  const TVcCPURecord& Record() const { return record_; }
  std::string IDString() const { return record_.VendorID; }
  std::string CPUName() const { return record_.CPUName; }
  // 0 Stepping, 1 Model, 2 Family; 0 for other indexes.
  int GetIntByIndex(int Index) const;
  // 0..15 the feature flags; 16 (ExistCPUInfo) whether the processor has
  // the identification instruction, asked again on each read.
  bool GetBoolByIndex(int Index) const;

 private:
  TVcCPURecord record_;
};
