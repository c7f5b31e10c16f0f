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

  // The locale items by name, in index order.
  std::string LocaleCalendarType() const { return GetLocaleByIndex(0); }
  void SetLocaleCalendarType(const std::string& Value) { SetLocaleByIndex(0, Value); }
  std::string LocaleCurrencyDigits() const { return GetLocaleByIndex(1); }
  void SetLocaleCurrencyDigits(const std::string& Value) { SetLocaleByIndex(1, Value); }
  std::string LocaleICurrency() const { return GetLocaleByIndex(2); }
  void SetLocaleICurrency(const std::string& Value) { SetLocaleByIndex(2, Value); }
  std::string LocaleDigits() const { return GetLocaleByIndex(3); }
  void SetLocaleDigits(const std::string& Value) { SetLocaleByIndex(3, Value); }
  std::string LocaleFirstDayOfWeek() const { return GetLocaleByIndex(4); }
  void SetLocaleFirstDayOfWeek(const std::string& Value) { SetLocaleByIndex(4, Value); }
  std::string LocaleFirstWeekOfYear() const { return GetLocaleByIndex(5); }
  void SetLocaleFirstWeekOfYear(const std::string& Value) { SetLocaleByIndex(5, Value); }
  std::string LocaleZero() const { return GetLocaleByIndex(6); }
  void SetLocaleZero(const std::string& Value) { SetLocaleByIndex(6, Value); }
  std::string LocaleMeasureSystem() const { return GetLocaleByIndex(7); }
  void SetLocaleMeasureSystem(const std::string& Value) { SetLocaleByIndex(7, Value); }
  std::string LocaleNegativeCurrencyFormat() const { return GetLocaleByIndex(8); }
  void SetLocaleNegativeCurrencyFormat(const std::string& Value) { SetLocaleByIndex(8, Value); }
  std::string LocaleNegativeNumberFormat() const { return GetLocaleByIndex(9); }
  void SetLocaleNegativeNumberFormat(const std::string& Value) { SetLocaleByIndex(9, Value); }
  std::string LocaleTime() const { return GetLocaleByIndex(10); }
  void SetLocaleTime(const std::string& Value) { SetLocaleByIndex(10, Value); }
  std::string LocaleMorningSymbol() const { return GetLocaleByIndex(11); }
  void SetLocaleMorningSymbol(const std::string& Value) { SetLocaleByIndex(11, Value); }
  std::string LocaleAfternoonSymbol() const { return GetLocaleByIndex(12); }
  void SetLocaleAfternoonSymbol(const std::string& Value) { SetLocaleByIndex(12, Value); }
  std::string LocaleCurrencySymbol() const { return GetLocaleByIndex(13); }
  void SetLocaleCurrencySymbol(const std::string& Value) { SetLocaleByIndex(13, Value); }
  std::string LocaleDateSeparator() const { return GetLocaleByIndex(14); }
  void SetLocaleDateSeparator(const std::string& Value) { SetLocaleByIndex(14, Value); }
  std::string LocaleDecimalSeparator() const { return GetLocaleByIndex(15); }
  void SetLocaleDecimalSeparator(const std::string& Value) { SetLocaleByIndex(15, Value); }
  std::string LocaleNumericGrouping() const { return GetLocaleByIndex(16); }
  void SetLocaleNumericGrouping(const std::string& Value) { SetLocaleByIndex(16, Value); }
  std::string LocaleListSeparator() const { return GetLocaleByIndex(17); }
  void SetLocaleListSeparator(const std::string& Value) { SetLocaleByIndex(17, Value); }
  std::string LocaleLongDateFormat() const { return GetLocaleByIndex(18); }
  void SetLocaleLongDateFormat(const std::string& Value) { SetLocaleByIndex(18, Value); }
  std::string LocaleMonthDecimalSeparator() const { return GetLocaleByIndex(19); }
  void SetLocaleMonthDecimalSeparator(const std::string& Value) { SetLocaleByIndex(19, Value); }
  std::string LocaleCurrencyGrouping() const { return GetLocaleByIndex(20); }
  void SetLocaleCurrencyGrouping(const std::string& Value) { SetLocaleByIndex(20, Value); }
  std::string LocaleThousandSeparator() const { return GetLocaleByIndex(21); }
  void SetLocaleThousandSeparator(const std::string& Value) { SetLocaleByIndex(21, Value); }
  std::string LocaleNegativeSign() const { return GetLocaleByIndex(22); }
  void SetLocaleNegativeSign(const std::string& Value) { SetLocaleByIndex(22, Value); }
  std::string LocalePositiveSign() const { return GetLocaleByIndex(23); }
  void SetLocalePositiveSign(const std::string& Value) { SetLocaleByIndex(23, Value); }
  std::string LocaleShortDateFormat() const { return GetLocaleByIndex(24); }
  void SetLocaleShortDateFormat(const std::string& Value) { SetLocaleByIndex(24, Value); }
  std::string LocaleThousand() const { return GetLocaleByIndex(25); }
  void SetLocaleThousand(const std::string& Value) { SetLocaleByIndex(25, Value); }
  std::string LocaleTimeSeparator() const { return GetLocaleByIndex(26); }
  void SetLocaleTimeSeparator(const std::string& Value) { SetLocaleByIndex(26, Value); }
  std::string LocaleShortTimeFormat() const { return GetLocaleByIndex(27); }
  void SetLocaleShortTimeFormat(const std::string& Value) { SetLocaleByIndex(27, Value); }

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
