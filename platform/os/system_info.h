#pragma once
// Facts about the machine, the user and the system, under the platform's
// names: user and computer name, the folder that stands for the Windows
// directory, the environment, memory status, system version, processor and
// time zone.

#include <cstdint>
#include <string>
#include <vector>

// The user's login name (cp1250), "" when it cannot be read.
std::string GetUserName();
// The computer's name: the host name up to its first ".", at most 15
// characters (the platform's computer names are that short); "" when it
// cannot be read.
std::string GetComputerName();
// "/etc" stands for the Windows directory and "/usr/lib" for the system
// directory, without a trailing separator.
std::string GetWindowsDirectory();
std::string GetSystemDirectory();
// The environment as "NAME=value" lines (cp1250), in the order the process
// holds them.
std::vector<std::string> GetEnvironmentStrings();

// Memory in bytes, from /proc/meminfo: physical memory total and available;
// the page file is physical memory plus swap; virtual memory is this
// process's address space (its limit, or the user address space) and what
// of it is not yet mapped. The load is the percentage of physical memory in
// use.
struct MEMORYSTATUSEX {
  std::uint32_t dwLength = 64;
  std::uint32_t dwMemoryLoad = 0;
  std::uint64_t ullTotalPhys = 0;
  std::uint64_t ullAvailPhys = 0;
  std::uint64_t ullTotalPageFile = 0;
  std::uint64_t ullAvailPageFile = 0;
  std::uint64_t ullTotalVirtual = 0;
  std::uint64_t ullAvailVirtual = 0;
  std::uint64_t ullAvailExtendedVirtual = 0;
};
// False when /proc/meminfo cannot be read (the record is then all zero).
bool GlobalMemoryStatusEx(MEMORYSTATUSEX& status);

// The system's version: the kernel release's first three numbers, the NT
// platform id (2), no service pack, a workstation.
constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
constexpr std::uint8_t VER_NT_WORKSTATION = 1;
struct TOsVersionInfo {
  std::uint32_t MajorVersion = 0;
  std::uint32_t MinorVersion = 0;
  std::uint32_t BuildNumber = 0;
  std::uint32_t PlatformId = VER_PLATFORM_WIN32_NT;
  std::string CSDVersion;  // the service-pack text: empty
  std::uint16_t ServicePackMajor = 0;
  std::uint16_t ServicePackMinor = 0;
  std::uint16_t SuiteMask = 0;
  std::uint8_t ProductType = VER_NT_WORKSTATION;
  std::string SystemName;  // "Linux"
  std::string Release;     // the kernel release as uname gives it
};
bool GetOsVersion(TOsVersionInfo& info);

constexpr std::uint16_t PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;
constexpr std::uint32_t PROCESSOR_INTEL_386 = 386;
constexpr std::uint32_t PROCESSOR_INTEL_486 = 486;
constexpr std::uint32_t PROCESSOR_INTEL_PENTIUM = 586;
constexpr std::uint32_t PROCESSOR_AMD_X8664 = 8664;
struct SYSTEM_INFO {
  std::uint16_t wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
  std::uint32_t dwPageSize = 0;
  std::uintptr_t lpMinimumApplicationAddress = 0;
  std::uintptr_t lpMaximumApplicationAddress = 0;
  std::uint64_t dwActiveProcessorMask = 0;
  std::uint32_t dwNumberOfProcessors = 0;
  std::uint32_t dwProcessorType = 0;
  std::uint32_t dwAllocationGranularity = 0;
  std::uint16_t wProcessorLevel = 0;
  std::uint16_t wProcessorRevision = 0;
};
void GetSystemInfo(SYSTEM_INFO& info);
// One leaf of the processor's identification instruction: EAX, EBX, ECX,
// EDX in `regs`. False on processors without it (and for leaves above the
// highest one the processor has).
bool CpuId(std::uint32_t leaf, std::uint32_t regs[4]);

// The time zone. Bias is in minutes with UTC = local time + bias (so
// Central Europe has -60); StandardBias is 0 and DaylightBias the extra
// bias of summer time (-60 in Central Europe, 0 where there is none).
// UTC offset of a local time = -(Bias + StandardBias) in standard time,
// -(Bias + DaylightBias) in summer time.
constexpr std::uint32_t TIME_ZONE_ID_UNKNOWN = 0;
constexpr std::uint32_t TIME_ZONE_ID_STANDARD = 1;
constexpr std::uint32_t TIME_ZONE_ID_DAYLIGHT = 2;
struct TIME_ZONE_INFORMATION {
  std::int32_t Bias = 0;
  std::string StandardName;
  std::int32_t StandardBias = 0;
  std::string DaylightName;
  std::int32_t DaylightBias = 0;
};
// Returns TIME_ZONE_ID_DAYLIGHT while summer time is in force,
// TIME_ZONE_ID_STANDARD otherwise, TIME_ZONE_ID_UNKNOWN for a zone without
// summer time.
std::uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& info);
