#include "ui/visual/vc_classes.h"

#include "platform/gui/gui_classes.h"
#include "ui/visual/sys_info_component.h"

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
}

void Register() {
  RegisterGuiClasses();
  RegisterSysInfo();
}

}  // namespace

void RegisterVcClasses() {
  static const bool registered = (Register(), true);
  (void)registered;
}
