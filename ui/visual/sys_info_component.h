#pragma once
// `TVcSysInfo`: the system information as read-only properties of a
// component (sys_info.h has the routines behind them). Several properties
// share one accessor and are chosen by their index, which is part of the
// interface: GetByIndex(0) is CurrentUser, GetByIndex(12) Computername.
// Every value is read again on each access, except the processor
// description, read when the component is made. Only the lock keys and the
// locale items can be written; the desktop settings keep the user's
// values.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/visual/cpu_info.h"
#include "ui/visual/vc_component.h"

class TStringList;
class TStrings;

class TVcSysInfo : public TVcCustomComponent {
 public:
  explicit TVcSysInfo(TComponent* AOwner);
  ~TVcSysInfo() override;

  // Strings: 0 CurrentUser, 1 RegisteredCompany, 2 RegisteredOwner,
  // 3 VersionWIN, 4 WinPath, 5 WinSysPath, 6 FreeGdiRes, 7 FreeUsrRes,
  // 8 FreeSysRes, 9 MemoryLoaded, 10 Platform, 11 TempPath,
  // 12 Computername, 13 ProcessorType, 14 DefaultLanguageString,
  // 15 TimeZone; "" for other indexes.
  std::string GetByIndex(int Index) const;
  // Integers: 0 BuildNumber, 7 ScreenSaverDelay (minutes),
  // 8 DefaultLanguageID, 9 TimeZoneDiff, 10 ScreenWidth, 11 ScreenHeight,
  // 12 ScreenPPi; 0 for other indexes.
  int GetIntByIndex(int Index) const;
  // Memory in KiB: 1 MemPhysTotal, 2 MemPhysFree, 3 MemVirtTotal,
  // 4 MemVirtFree, 5 MemPageTotal, 6 MemPageFree, 7 MemVirtExtended.
  std::int64_t GetMemByIndex(int Index) const;
  // Switches: 0 NumLockState, 1 CapsLockState, 2 ScrollLockState,
  // 3 WindowAnimation, 4 WarningBeep, 5 ScreenSaveActive, 6 FontSmoothing,
  // 7 DragFullWindows, 8 SnapToDefaultButton, 9 PlusAvailable.
  bool GetBoolByIndex(int Index) const;
  // Writes only a value that differs from the current one; a lock key is
  // toggled where the display lets a program do so, the other switches
  // keep the user's settings.
  void SetBoolByIndex(int Index, bool Value);
  // Locale items 0..27 (sys_locale.h); a written value holds for this
  // process.
  std::string GetLocaleByIndex(int Index) const;
  void SetLocaleByIndex(int Index, const std::string& Value);

  std::string CurrentUser() const { return GetByIndex(0); }
  std::string Computername() const { return GetByIndex(12); }
  std::string WinPath() const { return GetByIndex(4); }
  std::uint8_t ProcessorNumber() const;
  std::uint8_t ColorDepth() const;
  int KeyboardDelay() const;
  int KeyboardSpeed() const;
  // The user's keyboard settings are kept.
  void SetKeyboardDelay(int) {}
  void SetKeyboardSpeed(int) {}

  // The environment, one "NAME=value" line each, refilled on every call;
  // always the same list object, owned by the component.
  TStrings* GetEnvironment();
  // The screen's font faces and the printers, sorted; owned by the
  // component, refilled on every call.
  TStrings* AllFonts();
  TStrings* AllPrinters();

  TVcCPUInfoObject* ProcessorInfo() const { return cpu_.get(); }

 private:
  std::unique_ptr<TStringList> environment_;
  std::unique_ptr<TStringList> fonts_;
  std::unique_ptr<TStringList> printers_;
  std::unique_ptr<TVcCPUInfoObject> cpu_;
};
