/*
 * Asks the platform layer for facts about the running system and brings them into the small ranges
 * and texts that the component publishes. The version record and the facts drawn from it are read
 * once and kept in function-local statics, while memory, desktop and lock-key values are asked
 * afresh on each call. The numeric version functions go through SysVersionField, which turns an
 * unreadable record into 0, and the registry texts go through RegisteredValue, which picks its key
 * by OSIsNT.
 */
#include "ui/visual/sys_info.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/font_engine.h"
#include "platform/gui/window_system.h"
#include "platform/os/registry.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "ui/visual/sys_locale.h"

const char* const SUnknown = "(Unknown)";

namespace {

// The fields start false, so a fact that Facts() leaves alone reads as "no"; it sets NT and
// PlusAvailable.
struct TOsFacts {
  bool Win98OrLater = false;
  bool NT = false;
  bool Win2000 = false;
  bool WinXP = false;
  bool PlusAvailable = false;
};

// Computed once. The 9x branch never applies here; on the NT kind the
// Windows 2000 and XP facts stay false, because the version numbers are
// the kernel's and name no Windows release.
const TOsFacts& Facts() {
  static const TOsFacts facts = [] {
    TOsFacts f;
    TOsVersionInfo v;
    GetOsVersion(v);
    f.NT = v.PlatformId == VER_PLATFORM_WIN32_NT;
    f.PlusAvailable = true;
    return f;
  }();
  return facts;
}

const TOsVersionInfo& Version(bool* ok = nullptr) {
  // Declared before `info` because the lambda that fills `info` also writes this flag. Both keep
  // the outcome of the first call, so a failed read is not tried again.
  static bool read = false;
  static const TOsVersionInfo info = [] {
    TOsVersionInfo v;
    read = GetOsVersion(v);
    return v;
  }();
  if (ok) *ok = read;
  return info;
}

// The root is set before the key is opened, because the path is looked up below it. On the NT kind
// that path is \SOFTWARE\Microsoft\Windows NT\CurrentVersion.
std::string RegisteredValue(const char* name) {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  const std::string key = std::string("\\SOFTWARE\\Microsoft\\") +
                          (OSIsNT() ? "Windows NT" : "Windows") + "\\CurrentVersion";
  if (!reg.OpenKeyReadOnly(key)) return SUnknown;
  return reg.ReadString(name);
}

}  // namespace

bool OSIsWin98OrLater() { return Facts().Win98OrLater; }
bool OSIsNT() { return Facts().NT; }
bool OSIsWin2000() { return Facts().Win2000; }
bool OSIsWinXP() { return Facts().WinXP; }
bool OSPlusAvailable() { return Facts().PlusAvailable; }

std::string SysUserName() {
  // The platform reads the name into 63 characters with its terminator.
  std::string name = GetUserName();
  return name.empty() || name.size() > 62 ? SUnknown : name;
}

std::string SysComputerName() {
  std::string name = GetComputerName();
  return name.empty() ? SUnknown : name;
}

std::string SysRegisteredCompany() { return RegisteredValue("RegisteredOrganization"); }
std::string SysRegisteredOwner() { return RegisteredValue("RegisteredOwner"); }

// Major 5 and minor 10 give "5.10": two whole numbers around a dot, not a decimal fraction. An
// unreadable version gives "0.0".
std::string SysWindowsVersion() {
  return Format("%d.%d",
                {static_cast<int>(SysMajorVersion()), static_cast<int>(SysMinorVersion())});
}

std::string SysPlatformName() {
  switch (SysVersionField(2)) {
    case 0:
      return "Win32s";
    case 1:
      return "Windows 95";
    case 2:
      return "Windows NT";
    default:
      return SUnknown;
  }
}

std::string SysTempPath() { return GetTempDir(); }

std::string SysProcessorType() {
  SYSTEM_INFO info;
  GetSystemInfo(info);
  switch (info.dwProcessorType) {
    case 386:
      return "Intel 386";
    case 486:
      return "Intel 486";
    case 586:
      return "Intel Pentium";
    case 2000:
    case 3000:
    case 4000:
      // The type number is itself the model number, so 4000 gives "Mips R4000".
      return "Mips R" + std::to_string(info.dwProcessorType);
    case 21064:
      return "Alpha 21064";
    default:
      return std::to_string(info.dwProcessorType);
  }
}

std::uint8_t SysProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(info);
  // Limited before the cast: 300 processors give 255, where a bare cast would keep the low byte,
  // 44.
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(info.dwNumberOfProcessors, 255));
}

std::uint8_t SysColorDepth() {
  return static_cast<std::uint8_t>(std::clamp(GetDesktopSettings().ColorDepth, 0, 255));
}

std::uint16_t SysDefaultLangID() { return SystemLanguage().Id; }

std::string SysDefaultLanguageName() { return SystemLanguage().Name; }

std::string SysTimeZoneName() {
  TIME_ZONE_INFORMATION tz;
  GetTimeZoneInformation(tz);
  return tz.StandardName;
}

int SysTimeZoneBias() {
  TIME_ZONE_INFORMATION tz;
  GetTimeZoneInformation(tz);
  return tz.Bias;
}

// Whole minutes, rounded down: 90 seconds give 1.
int SysScreenSaverMinutes() { return GetDesktopSettings().ScreenSaverSeconds / 60; }

bool SysNumLock() { return GetLockKeyState(VK_NUMLOCK); }
bool SysCapsLock() { return GetLockKeyState(VK_CAPITAL); }
bool SysScrollLock() { return GetLockKeyState(VK_SCROLL); }

std::uint32_t SysVersionField(int n) {
  bool ok = false;
  const TOsVersionInfo& v = Version(&ok);
  if (!ok) return 0;
  switch (n) {
    case 0:
      return v.MajorVersion;
    case 1:
      return v.MinorVersion;
    case 2:
      return v.PlatformId;
    case 3:
      return v.BuildNumber;
    case 4:
      return v.ServicePackMajor;
    case 5:
      return v.ServicePackMinor;
    case 6:
      return v.SuiteMask;
    case 7:
      return v.ProductType;
    default:
      return 0;
  }
}

std::uint16_t SysMajorVersion() { return static_cast<std::uint16_t>(SysVersionField(0)); }
std::uint16_t SysMinorVersion() { return static_cast<std::uint16_t>(SysVersionField(1)); }
std::uint16_t SysBuildNumber() { return static_cast<std::uint16_t>(SysVersionField(3)); }

MEMORYSTATUSEX SysMemoryStatus() {
  MEMORYSTATUSEX status;
  GlobalMemoryStatusEx(status);
  // Cleared whatever the platform filled in, so the component's MemVirtExtended reads 0.
  status.ullAvailExtendedVirtual = 0;
  return status;
}

std::uint32_t SysMemoryLoad() { return SysMemoryStatus().dwMemoryLoad; }

int SysFreeResources(int) { return 0; }

void SysEnvironment(TStrings* List) {
  if (!List) return;
  // The update bracket lets whoever watches the list see one change instead of one for each line,
  // so the two calls must stay paired.
  List->BeginUpdate();
  List->Clear();
  for (const std::string& line : GetEnvironmentStrings()) List->Add(line);
  List->EndUpdate();
}

// The platform's scales: the delay in quarter seconds above the first
// (0..3), the speed from about 2.5 (0) to 30 (31) repeats a second.
int SysKeyboardDelay() {
  // Subtracting 125, half a step, makes the division round to the nearest step: 250 ms gives 0,
  // 500 ms gives 375 / 250 = 1, and 1000 ms gives 875 / 250 = 3. Shorter or longer delays are held
  // at 0 and 3.
  return std::clamp((GetDesktopSettings().KeyRepeatDelayMs - 125) / 250, 0, 3);
}

int SysKeyboardSpeed() {
  const double rate = GetDesktopSettings().KeyRepeatRate;
  // Maps the span 2.5..30, which is 27.5 wide, onto 0..31: a rate of 25 gives 22.5 * 31 / 27.5 =
  // 25.4, rounded to 25. The clamp catches rates outside the span.
  return std::clamp(static_cast<int>(std::lround((rate - 2.5) * 31 / 27.5)), 0, 31);
}

bool SysSetLockKey(int Key, bool On) {
  static const int keys[] = {VK_NUMLOCK, VK_CAPITAL, VK_SCROLL};
  // The range test comes first, so a bad Key neither indexes the array nor reaches the platform.
  return Key >= 0 && Key <= 2 && SetLockKeyState(keys[Key], On);
}

bool SysDesktopSwitch(int Index) {
  switch (Index) {
    case 4:  // WarningBeep
    case 6:  // FontSmoothing
    case 7:  // DragFullWindows
      return true;
    case 5:
      return SysScreenSaverMinutes() > 0;
    // Indexes 3 and 8 end here on purpose, together with unknown ones.
    default:
      return false;
  }
}

std::vector<std::string> SysFontFaces() { return FontFaceNames(); }
