#pragma once
// The machine's running processes as a string list, and the answers about
// the system release that the original chose its method of listing by.
//
// Thread rule: any thread; SystemFacts is filled once, on first use.

#include <cstdint>
#include <string>

#include "platform/os/system_info.h"

class TStrings;

// Release classes of the original platform (0: unknown, and every system
// that is none of these, such as this one).
enum TWindowsVersion {
  wvUnknown,
  wvWin95,
  wvWin95OSR2,
  wvWin98,
  wvWin98SE,
  wvWinME,
  wvWinNT31,
  wvWinNT35,
  wvWinNT351,
  wvWinNT4,
  wvWin2000,
  wvWinXP,
  wvWin2003,
  wvWinXP64,
  wvWin2003R2,
  wvWinVista,
  wvWin2008,
};

constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;  // the 9x releases

// What the release class is told by.
struct TWindowsVersionFacts {
  std::uint32_t PlatformId = 0;
  std::uint32_t MajorVersion = 0;
  std::uint32_t MinorVersion = 0;
  // The service-pack text (trimmed when classified).
  std::string ServicePack;
  // The loaded kernel file's product version (9x only): major in the high
  // word, minor in the low word (4.90 is 0x0004005A).
  std::uint32_t Kernel32ProductVersion = 0;
  // The "server R2" system metric is not 0.
  bool ServerR2 = false;
  std::uint16_t NativeArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  std::uint8_t ProductType = VER_NT_WORKSTATION;
};

// The release class of those facts.
TWindowsVersion ClassifyVersionFacts(const TWindowsVersionFacts& Facts);
// The release class of the running system: wvUnknown here, whose kernel is
// no release of the original platform.
TWindowsVersion ClassifyWindowsVersion();
// The system information of the machine's native processor architecture.
// Returns true: this system always answers for its native architecture.
bool ReadNativeSystemInfo(SYSTEM_INFO& Info);

// Facts read once: processors, memory pages, the platform and its release.
struct TSystemFacts {
  std::uint32_t ProcessorCount = 0;
  std::uint32_t AllocationGranularity = 0;
  std::uint32_t PageSize = 0;
  bool IsNT = false;
  std::uint32_t Kernel32ProductVersion = 0;  // 0 on the NT platform
  TWindowsVersion Release = wvUnknown;
  // Set for the NT 3.x releases.
  bool IsNT3 = false;
  // Whether the running release is `Version` (NT 3.51 also counts as 3.5).
  bool Is(TWindowsVersion Version) const;
};
const TSystemFacts& SystemFacts();

// Appends one line per running process to `List` (in one update block):
// the executable's full path with `FullPath` (the process's name when its
// path cannot be read, as for other users' processes), else the
// executable's file name, each with the process id as the line's tag.
// False (and nothing appended) when the system's list cannot be read.
bool ListRunningProcesses(TStrings* List, bool FullPath);
