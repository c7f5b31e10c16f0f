/*
 * Puts the routines of sys_info and sys_locale behind accessors chosen by index, so that many
 * properties share a few methods. A getter passes its index to one routine and formats or scales
 * the result; an index it does not know gives an empty string, 0 or false. The list getters refill
 * string lists that the component owns and hand out plain pointers to them. Locale values live in
 * sys_locale, not here, so all components in the process share them.
 */
#include "ui/visual/sys_info_component.h"

#include "platform/gui/graphics.h"
#include "platform/gui/window_system.h"
#include "platform/os/printers.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "ui/visual/sys_info.h"
#include "ui/visual/sys_locale.h"
#include "ui/visual/vc_classes.h"
#include "ui/visual/vc_utils.h"

TVcSysInfo::TVcSysInfo(TComponent* AOwner)
    : TVcCustomComponent(AOwner),
      environment_(std::make_unique<TStringList>()),
      fonts_(std::make_unique<TStringList>()),
      printers_(std::make_unique<TStringList>()),
      cpu_(std::make_unique<TVcCPUInfoObject>()) {
  RegisterVcClasses();
}

// Defined here rather than in the header, where TStringList is only forward-declared: destroying
// the unique_ptr members needs the complete type.
TVcSysInfo::~TVcSysInfo() = default;

std::string TVcSysInfo::GetByIndex(int Index) const {
  // The doubled percent sign prints one, so 45 gives "45 %".
  auto percent = [](unsigned v) { return Format("%d %%", {static_cast<int>(v)}); };
  switch (Index) {
    case 0:
      return SysUserName();
    case 1:
      return SysRegisteredCompany();
    case 2:
      return SysRegisteredOwner();
    case 3:
      return SysWindowsVersion();
    case 4:
      return SysWindowsDirectory();
    case 5:
      return SysSystemDirectory();
    case 6:
      // The mask clears bit 7 before formatting, so 0x85 would show as 5. The kinds do not follow
      // the index order: 6 asks for kind 1, 7 for kind 2 and 8 for kind 0.
      return percent(SysFreeResources(1) & ~0x80);
    case 7:
      return percent(SysFreeResources(2) & ~0x80);
    case 8:
      return percent(SysFreeResources(0) & ~0x80);
    case 9:
      return percent(SysMemoryLoad());
    case 10:
      return SysPlatformName();
    case 11:
      return SysTempPath();
    case 12:
      return SysComputerName();
    case 13:
      return SysProcessorType();
    case 14:
      // Holds the name to 256 bytes.
      return SysDefaultLanguageName().substr(0, 256);
    case 15:
      return SysTimeZoneName();
    default:
      return std::string();
  }
}

int TVcSysInfo::GetIntByIndex(int Index) const {
  switch (Index) {
    case 0:
      return SysBuildNumber();
    case 7:
      return SysScreenSaverMinutes();
    case 8:
      return SysDefaultLangID();
    case 9:
      return SysTimeZoneBias();
    case 10:
      return GetSystemMetrics(SM_CXSCREEN);
    case 11:
      return GetSystemMetrics(SM_CYSCREEN);
    case 12:
      return ScreenPixelsPerInch;
    default:
      return 0;
  }
}

// Takes a new snapshot on each call, so a total and a free amount read one after the other come
// from different moments.
std::int64_t TVcSysInfo::GetMemByIndex(int Index) const {
  const MEMORYSTATUSEX m = SysMemoryStatus();
  std::uint64_t bytes = 0;
  switch (Index) {
    case 1:
      bytes = m.ullTotalPhys;
      break;
    case 2:
      bytes = m.ullAvailPhys;
      break;
    case 3:
      bytes = m.ullTotalVirtual;
      break;
    case 4:
      bytes = m.ullAvailVirtual;
      break;
    case 5:
      bytes = m.ullTotalPageFile;
      break;
    case 6:
      bytes = m.ullAvailPageFile;
      break;
    case 7:
      bytes = m.ullAvailExtendedVirtual;
      break;
    default:
      break;
  }
  // Whole KiB, rounded down: 1535 bytes give 1. After the division even the largest 64-bit count
  // fits the signed result.
  return static_cast<std::int64_t>(bytes / 1024);
}

bool TVcSysInfo::GetBoolByIndex(int Index) const {
  switch (Index) {
    case 0:
      return SysNumLock();
    case 1:
      return SysCapsLock();
    case 2:
      return SysScrollLock();
    case 9:
      return OSPlusAvailable();
    default:
      // SysDesktopSwitch uses this same numbering, so the index goes through unchanged; unknown
      // ones come back false.
      return SysDesktopSwitch(Index);
  }
}

void TVcSysInfo::SetBoolByIndex(int Index, bool Value) {
  // SysSetLockKey is not called when the key already has the wanted state. Whether a change took
  // effect is not reported, so a caller who needs to know reads the switch again.
  if (Value == GetBoolByIndex(Index)) return;
  if (Index >= 0 && Index <= 2) SysSetLockKey(Index, Value);
}

std::string TVcSysInfo::GetLocaleByIndex(int Index) const { return VcLocaleInfo(Index); }

void TVcSysInfo::SetLocaleByIndex(int Index, const std::string& Value) {
  SetVcLocaleInfo(Index, Value);
}

std::uint8_t TVcSysInfo::ProcessorNumber() const { return SysProcessorCount(); }
std::uint8_t TVcSysInfo::ColorDepth() const { return SysColorDepth(); }
int TVcSysInfo::KeyboardDelay() const { return SysKeyboardDelay(); }
int TVcSysInfo::KeyboardSpeed() const { return SysKeyboardSpeed(); }

// The pointer stays the same but the next call replaces the contents, so a caller who wants to
// keep the lines copies them.
TStrings* TVcSysInfo::GetEnvironment() {
  SysEnvironment(environment_.get());
  return environment_.get();
}

TStrings* TVcSysInfo::AllFonts() {
  fonts_->Clear();
  for (const std::string& face : SysFontFaces()) fonts_->Add(face);
  // Sorting is turned on after the names are in, so the first fill is ordered in one go.
  fonts_->SetSorted(true);
  return fonts_.get();
}

TStrings* TVcSysInfo::AllPrinters() {
  printers_->Clear();
  for (const std::string& name : InstalledPrinters()) printers_->Add(name);
  printers_->SetSorted(true);
  return printers_.get();
}
