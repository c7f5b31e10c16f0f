/*
 * Turns raw version facts into a release class, keeps a once-filled record of the system, and
 * lists the running processes. ClassifyWindowsVersion reads the live version record and hands it
 * to ClassifyVersionFacts, which works on its argument alone. SystemFacts stores that result
 * beside the processor and page figures, and TSystemFacts::Is answers from the stored release. The
 * process listing uses none of this.
 */
#include "util/running_processes.h"

#include <vector>

#include "platform/os/process_list.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kRunningProcessesUnitVersion{"util/running_processes.cpp", MX_VERSION, "",
                                                    "util"};
const TUnitVersionRegistration kRunningProcessesUnitRegistration(kRunningProcessesUnitVersion);

TWindowsVersion ClassifyVersionFacts(const TWindowsVersionFacts& Facts) {
  std::string sp = Trim(Facts.ServicePack);
  unsigned major = Facts.MajorVersion, minor = Facts.MinorVersion;
  if (Facts.PlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    if (minor < 10) return sp == "B" || sp == "C" ? wvWin95OSR2 : wvWin95;
    if (minor < 90) {
      // A minor version from 10 to 89 is not enough to tell the release: 4.10 with a kernel file
      // of 4.90 is still classed as wvWinME, so this test comes before the service-pack letters.
      if (Facts.Kernel32ProductVersion == 0x0004005A) return wvWinME;
      return sp == "A" || sp == "B" ? wvWin98SE : wvWin98;
    }
    return minor == 90 ? wvWinME : wvUnknown;
  }
  if (Facts.PlatformId != VER_PLATFORM_WIN32_NT) return wvUnknown;
  switch (major) {
    case 3:
      return minor == 1 ? wvWinNT31 : minor == 5 ? wvWinNT35 : minor == 51 ? wvWinNT351 : wvUnknown;
    case 4:
      return wvWinNT4;
    case 5:
      if (minor == 0) return wvWin2000;
      if (minor == 1) return wvWinXP;
      if (minor != 2) return wvUnknown;
      // The order decides among the 5.2 systems: R2 wins whatever the architecture, then a
      // workstation that is not Intel is wvWinXP64, and the rest are wvWin2003.
      if (Facts.ServerR2) return wvWin2003R2;
      if (Facts.NativeArchitecture != PROCESSOR_ARCHITECTURE_INTEL &&
          Facts.ProductType == VER_NT_WORKSTATION)
        return wvWinXP64;
      return wvWin2003;
    case 6:
      if (minor != 0) return wvUnknown;
      return Facts.ProductType == VER_NT_WORKSTATION ? wvWinVista : wvWin2008;
    default:
      return wvUnknown;
  }
}

TWindowsVersion ClassifyWindowsVersion() {
  TOsVersionInfo info;
  // The version record here describes a Linux kernel, whose numbers mean
  // nothing in the table of the original's releases.
  if (!GetOsVersion(info) || info.SystemName != "Windows") return wvUnknown;
  TWindowsVersionFacts facts;
  facts.PlatformId = info.PlatformId;
  facts.MajorVersion = info.MajorVersion;
  facts.MinorVersion = info.MinorVersion;
  facts.ServicePack = info.CSDVersion;
  facts.ProductType = info.ProductType;
  SYSTEM_INFO native;
  ReadNativeSystemInfo(native);
  facts.NativeArchitecture = native.wProcessorArchitecture;
  return ClassifyVersionFacts(facts);
}

bool ReadNativeSystemInfo(SYSTEM_INFO& Info) {
  GetSystemInfo(Info);
  return true;
}

bool TSystemFacts::Is(TWindowsVersion Version) const {
  if (Version == wvUnknown) return false;
  // The match is one-way: a release of wvWinNT351 satisfies a question for wvWinNT35, but
  // wvWinNT35 does not satisfy one for wvWinNT351.
  return Release == Version || (Version == wvWinNT35 && Release == wvWinNT351);
}

const TSystemFacts& SystemFacts() {
  static const TSystemFacts facts = [] {
    TSystemFacts f;
    SYSTEM_INFO si;
    GetSystemInfo(si);
    f.ProcessorCount = si.dwNumberOfProcessors;
    f.AllocationGranularity = si.dwAllocationGranularity;
    f.PageSize = si.dwPageSize;
    TOsVersionInfo os;
    f.IsNT = GetOsVersion(os) && os.PlatformId == VER_PLATFORM_WIN32_NT;
    f.Release = ClassifyWindowsVersion();
    f.IsNT3 = f.Release == wvWinNT31 || f.Release == wvWinNT35 || f.Release == wvWinNT351;
    return f;
  }();
  return facts;
}

bool ListRunningProcesses(TStrings* List, bool FullPath) {
  std::vector<TProcessEntry> entries;
  // Leaves before BeginUpdate, so a failed read does not touch the list.
  if (!ListProcesses(entries)) return false;
  List->BeginUpdate();
  try {
    for (const TProcessEntry& e : entries) {
      const std::string& text = FullPath && !e.ExeFile.empty() ? e.ExeFile : e.Name;
      if (!text.empty()) List->AddTagged(text, e.ProcessID);
    }
  } catch (...) {
    // Closes the update block before passing the exception on, as BeginUpdate and EndUpdate must
    // stay paired.
    List->EndUpdate();
    throw;
  }
  List->EndUpdate();
  return true;
}
