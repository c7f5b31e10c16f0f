#include "ui/visual/vc_classes.h"

#include "platform/gui/gui_classes.h"
#include "ui/visual/global_hot_key.h"
#include "ui/visual/ini_ctrl.h"
#include "ui/visual/one_instance.h"
#include "ui/visual/sys_info_component.h"
#include "ui/visual/timer_pool.h"

namespace {

// A computed, read-only property of an indexed accessor: shown to readers
// of the class but never stored.
template <class C, class Get>
void ReadOnly(TClassInfo& info, const char* name, TPropertyKind kind, Get get) {
  TPropertyInfo p;
  p.Name = name;
  p.Kind = kind;
  p.TypeName = kind == pkBoolean ? "Boolean" : kind == pkString ? "String" : "Integer";
  p.GetText = [get](const TObject* o) { return get(static_cast<const C*>(o)); };
  p.Stored = [](const TObject*) { return false; };
  info.AddProperty(std::move(p));
}

void RegisterSysInfo() {
  TClassRegistrar<TVcSysInfo> r("TVcSysInfo", "TComponent");
  r.Prop("About", &TVcSysInfo::About, &TVcSysInfo::SetAbout, "");
  static const char* const strings[] = {
      "CurrentUser",  "RegisteredCompany", "RegisteredOwner",
      "VersionWIN",   "WinPath",           "WinSysPath",
      "FreeGdiRes",   "FreeUsrRes",        "FreeSysRes",
      "MemoryLoaded", "Platform",          "TempPath",
      "Computername", "ProcessorType",     "DefaultLanguageString",
      "TimeZone"};
  for (int i = 0; i < 16; ++i)
    ReadOnly<TVcSysInfo>(r.Info(), strings[i], pkString,
                         [i](const TVcSysInfo* s) { return s->GetByIndex(i); });
  static const std::pair<int, const char*> ints[] = {
      {0, "BuildNumber"},  {7, "ScreenSaverDelay"}, {8, "DefaultLanguageID"}, {9, "TimeZoneDiff"},
      {10, "ScreenWidth"}, {11, "ScreenHeight"},    {12, "ScreenPPi"}};
  for (auto [i, name] : ints)
    ReadOnly<TVcSysInfo>(r.Info(), name, pkInteger,
                         [i](const TVcSysInfo* s) { return PropIntToText(s->GetIntByIndex(i)); });
  static const char* const mem[] = {"MemPhysTotal", "MemPhysFree", "MemVirtTotal",   "MemVirtFree",
                                    "MemPageTotal", "MemPageFree", "MemVirtExtended"};
  for (int i = 1; i <= 7; ++i)
    ReadOnly<TVcSysInfo>(r.Info(), mem[i - 1], pkInt64,
                         [i](const TVcSysInfo* s) { return PropIntToText(s->GetMemByIndex(i)); });
  static const char* const bools[] = {"NumLockState",    "CapsLockState",   "ScrollLockState",
                                      "WindowAnimation", "WarningBeep",     "ScreenSaveActive",
                                      "FontSmoothing",   "DragFullWindows", "SnapToDefaultButton",
                                      "PlusAvailable"};
  for (int i = 0; i < 10; ++i)
    ReadOnly<TVcSysInfo>(r.Info(), bools[i], pkBoolean,
                         [i](const TVcSysInfo* s) { return PropBoolToText(s->GetBoolByIndex(i)); });
  r.Object("ProcessorInfo", &TVcSysInfo::ProcessorInfo, "TVcCPUInfoObject");

  TClassRegistrar<TVcCPUInfoObject> cpu("TVcCPUInfoObject", "");
  ReadOnly<TVcCPUInfoObject>(cpu.Info(), "IDString", pkString,
                             [](const TVcCPUInfoObject* c) { return c->IDString(); });
  ReadOnly<TVcCPUInfoObject>(cpu.Info(), "CPUName", pkString,
                             [](const TVcCPUInfoObject* c) { return c->CPUName(); });
  static const char* const cpuInts[] = {"Stepping", "Model", "Family"};
  for (int i = 0; i < 3; ++i)
    ReadOnly<TVcCPUInfoObject>(cpu.Info(), cpuInts[i], pkInteger, [i](const TVcCPUInfoObject* c) {
      return PropIntToText(c->GetIntByIndex(i));
    });
  static const char* const cpuFlags[] = {"FPU",
                                         "VirtualModeExtensions",
                                         "DebuggingExtensions",
                                         "PageSizeExtensions",
                                         "TimeStampCoutner",
                                         "K86_ModelSpecificRegisters",
                                         "MachineCheckException",
                                         "CMP_XCHG_8B",
                                         "APIC",
                                         "MemoryTypeRangeRegisters",
                                         "GlobalPaging",
                                         "Cond_MOVE_Instruct",
                                         "MMX",
                                         "SysCallAndSysRet",
                                         "FPCond_MOVE_Instruct",
                                         "AMD3DNow",
                                         "ExistCPUInfo"};
  for (int i = 0; i < 17; ++i)
    ReadOnly<TVcCPUInfoObject>(cpu.Info(), cpuFlags[i], pkBoolean, [i](const TVcCPUInfoObject* c) {
      return PropBoolToText(c->GetBoolByIndex(i));
    });
}

void RegisterComponents() {
  TClassRegistrar<TVcTimerPool>("TVcTimerPool", "TComponent")
      .Prop("About", &TVcTimerPool::About, &TVcTimerPool::SetAbout, "")
      .Prop("MinInterval", &TVcTimerPool::MinInterval, &TVcTimerPool::SetMinInterval, 1000);
  TClassRegistrar<TVcOneInstance>("TVcOneInstance", "TComponent")
      .Prop("About", &TVcOneInstance::About, &TVcOneInstance::SetAbout, "")
      .Prop("Enabled", &TVcOneInstance::Enabled, &TVcOneInstance::SetEnabled, true)
      .Enum("Mode", &TVcOneInstance::Mode, &TVcOneInstance::SetMode, OneInstanceModeNames(),
            std::optional(oiActivateOnly), "TVcOneInstanceMode");
  // Active before HotKey: a description that switches it off first
  // registers nothing when it sets the key.
  TClassRegistrar<TVcGlobalHotKey>("TVcGlobalHotKey", "TComponent")
      .Prop("About", &TVcGlobalHotKey::About, &TVcGlobalHotKey::SetAbout, "")
      .Prop("Active", &TVcGlobalHotKey::Active, &TVcGlobalHotKey::SetActive, true)
      .Prop("HotKey", &TVcGlobalHotKey::HotKey, &TVcGlobalHotKey::SetHotKey);
  TClassRegistrar<TVcIniCtrl>("TVcIniCtrl", "TComponent")
      .Prop("About", &TVcIniCtrl::About, &TVcIniCtrl::SetAbout, "")
      .Prop("AlphaCounter", &TVcIniCtrl::AlphaCounter, &TVcIniCtrl::SetAlphaCounter, false)
      .Prop("Common", &TVcIniCtrl::Common, &TVcIniCtrl::SetCommon, true)
      .Prop("IniFile", &TVcIniCtrl::IniFile, &TVcIniCtrl::SetIniFile, "")
      .Enum("IniPrefix", &TVcIniCtrl::IniPrefix, &TVcIniCtrl::SetIniPrefix, PathPrefixNames(),
            std::optional(ppWindows), "TVcPathPrefix")
      .Prop("MaxEntries", &TVcIniCtrl::MaxEntries, &TVcIniCtrl::SetMaxEntries, 16)
      .Prop("NetUser", &TVcIniCtrl::NetUser, &TVcIniCtrl::SetNetUser, false)
      .Prop("User", &TVcIniCtrl::User, &TVcIniCtrl::SetUser, "")
      .Prop("RegPath", &TVcIniCtrl::RegPath, &TVcIniCtrl::SetRegPath, "")
      .Enum("RegRoot", &TVcIniCtrl::RegRoot, &TVcIniCtrl::SetRegRoot, RegRootKeyNames(),
            std::optional(rpCurrentUser), "TVcRegRootKey")
      .Enum("Target", &TVcIniCtrl::Target, &TVcIniCtrl::SetTarget, IniTargetNames(),
            std::optional(itAuto), "TVcIniTarget")
      .Prop("EncKey", &TVcIniCtrl::EncKey, &TVcIniCtrl::SetEncKey, TVcIniCtrl::kDefaultEncKey)
      .Prop("Encoded", &TVcIniCtrl::Encoded, &TVcIniCtrl::SetEncoded, false)
      .Enum("CryptMode", &TVcIniCtrl::CryptMode, &TVcIniCtrl::SetCryptMode, IniCryptModeNames(),
            std::optional(icmKey), "TVcIniCryptMode");
}

void Register() {
  RegisterGuiClasses();
  RegisterSysInfo();
  RegisterComponents();
}

}  // namespace

void RegisterVcClasses() {
  static const bool registered = (Register(), true);
  (void)registered;
}
