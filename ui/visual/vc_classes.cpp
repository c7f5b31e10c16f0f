/*
 * Fills the class registry through which form descriptions reach the set's components and their
 * properties by name. One entry point runs the whole registration a single time per process: the
 * platform's classes first, then containers, system information, non-visual components and
 * controls. Properties are tied to getters and setters, or to plain fields, that turn values into
 * text and back. Computed values and names kept for older descriptions are marked as not stored. A
 * child handler, installed with the containers, puts list items found inside a container into it.
 */
#include "ui/visual/vc_classes.h"

#include <type_traits>

#include "platform/gui/form_reader.h"
#include "platform/gui/gui_classes.h"
#include "platform/gui/menus.h"
#include "platform/gui/property_helpers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "ui/visual/global_hot_key.h"
#include "ui/visual/ini_ctrl.h"
#include "ui/visual/one_instance.h"
#include "ui/visual/sys_info_component.h"
#include "ui/visual/sys_locale.h"
#include "ui/visual/timer_pool.h"
#include "ui/visual/vc_button.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_label.h"

namespace {

// A computed, read-only property of an indexed accessor: shown to readers
// of the class but never stored.
template <class C, class Get>
void ReadOnly(TClassInfo& info, const char* name, TPropertyKind kind, Get get) {
  // No SetText is given, so the property can only be read. Kinds other than Boolean and string,
  // pkInt64 among them, carry the type name "Integer". `get` is copied into the closure and
  // outlives this call. The cast is unchecked, so `C` must be the class that `info` describes.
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
  // A name's place in the table is the index given to GetByIndex, so a new name has to match the
  // accessor's numbering and the count of 16 has to follow.
  for (int i = 0; i < 16; ++i)
    ReadOnly<TVcSysInfo>(r.Info(), strings[i], pkString,
                         [i](const TVcSysInfo* s) { return s->GetByIndex(i); });
  // These indexes have a gap, 0 and then 7 to 12, so each name carries its own.
  static const std::pair<int, const char*> ints[] = {
      {0, "BuildNumber"},  {7, "ScreenSaverDelay"}, {8, "DefaultLanguageID"}, {9, "TimeZoneDiff"},
      {10, "ScreenWidth"}, {11, "ScreenHeight"},    {12, "ScreenPPi"}};
  for (auto [i, name] : ints)
    ReadOnly<TVcSysInfo>(r.Info(), name, pkInteger,
                         [i](const TVcSysInfo* s) { return PropIntToText(s->GetIntByIndex(i)); });
  static const char* const mem[] = {"MemPhysTotal", "MemPhysFree", "MemVirtTotal",   "MemVirtFree",
                                    "MemPageTotal", "MemPageFree", "MemVirtExtended"};
  // GetMemByIndex is called with indexes from 1: "MemPhysTotal" is 1 and "MemVirtExtended" is 7,
  // hence the i - 1 into the table.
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
  // The sub-object's own properties come from the class registered under that type name further
  // down.
  r.Object("ProcessorInfo", &TVcSysInfo::ProcessorInfo, "TVcCPUInfoObject");
  // The locale items: read from the system and written to it, never
  // stored with the form.
  for (int i = 0; i < kVcLocaleItemCount; ++i) {
    TPropertyInfo p;
    p.Name = VcLocaleItemName(i);
    p.Kind = pkString;
    p.TypeName = "String";
    p.GetText = [i](const TObject* o) {
      return static_cast<const TVcSysInfo*>(o)->GetLocaleByIndex(i);
    };
    // Setting one of these writes through to the system, so assigning it has an effect beyond the
    // object.
    p.SetText = [i](TObject* o, const std::string& t) {
      static_cast<TVcSysInfo*>(o)->SetLocaleByIndex(i, t);
    };
    p.Stored = [](const TObject*) { return false; };
    r.Info().AddProperty(std::move(p));
  }

  // The empty base name means that the class adds to no registered parent; it is reached only as
  // the ProcessorInfo value above.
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
  // As with the tables above, position is index: "FPU" is 0 and "ExistCPUInfo" is 16. The names
  // are what readers look up, so changing a spelling changes the property.
  for (int i = 0; i < 17; ++i)
    ReadOnly<TVcCPUInfoObject>(cpu.Info(), cpuFlags[i], pkBoolean, [i](const TVcCPUInfoObject* c) {
      return PropBoolToText(c->GetBoolByIndex(i));
    });
}

// The last value given to Prop, and the optional one given to Enum, is the property's default.
// HotKey is registered without one.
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

// A property kept in a plain field of the class.
template <class C, class V>
TPropertyInfo FieldProperty(const std::string& name, V C::*field, V def) {
  // Handles bool and integer fields; anything not bool is treated as an integer. The setter writes
  // the field directly, with no notification or repaint, so use it only where the class reads the
  // field when it needs it. A number is narrowed to the field's type: 70000 put into a 16-bit
  // field becomes 4464.
  constexpr bool isBool = std::is_same_v<V, bool>;
  return ValueProperty(
      name, isBool ? pkBoolean : pkInteger, isBool ? "Boolean" : "Integer",
      [field](const TObject* o) {
        const V v = static_cast<const C*>(o)->*field;
        if constexpr (isBool)
          return PropBoolToText(v);
        else
          return std::to_string(v);
      },
      [field](TObject* o, const std::string& t) {
        if constexpr (isBool)
          static_cast<C*>(o)->*field = PropTextToBool(t);
        else
          static_cast<C*>(o)->*field = static_cast<V>(PropTextToInt(t));
      },
      isBool ? PropBoolToText(static_cast<bool>(def)) : std::to_string(def));
}

// A property that older descriptions hold: read, never stored.
TPropertyInfo OlderProperty(const std::string& name, TPropertyKind kind,
                            std::function<void(TObject*, const std::string&)> set) {
  // Values only flow in: the setter does the work, the getter gives an empty string and Stored is
  // false. A description read in the old form is therefore written back with the current
  // properties only.
  TPropertyInfo p = ValueProperty(
      name, kind, kind == pkBoolean ? "Boolean" : "String",
      [](const TObject*) { return std::string(); }, std::move(set));
  p.Stored = [](const TObject*) { return false; };
  return p;
}

// The image-list reference a control keeps as "Internal": the name of one
// of the process-wide lists ("VcBML30", "VcIML30"), as text or as the
// bytes of a short string (a length byte first).
TVcCustomContainer* ReferencedList(const std::string& stored) {
  std::string name = stored;
  // Seven characters behind a length byte make 8 bytes, and the first byte, 7, equals 8 - 1, so it
  // is removed. Plain "VcBML30" starts with "V", which is 86 and not 6, and stays whole. Trailing
  // zero bytes are trimmed afterwards, because they count in the length test.
  if (!name.empty() && static_cast<unsigned char>(name[0]) == name.size() - 1) name.erase(0, 1);
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return ReadListReference(name);
}

std::vector<std::string> ButtonStyleNames() {
  std::vector<std::string> names;
  // Names are collected in the order of the enumeration, so a position in the result equals the
  // style's value. The loop ends at ubsWin40Ext, and a style added after it would have no name
  // here until the bound is moved.
  for (int i = 0; i <= static_cast<int>(ubsWin40Ext); ++i)
    names.push_back(ButtonStyleName(static_cast<TVcUserButtonStyle>(i)));
  return names;
}

void RegisterControls() {
  // The defaults given for this class repeat the starting values of its fields, such as ubsWin40
  // for the style and 500 and 100 for the repetition. Change both places together, or a default
  // and a fresh button disagree.
  TClassRegistrar<TVcCustomButton> button("TVcCustomButton", "TButton");
  button
      .Enum("ButtonStyle", &TVcCustomButton::ButtonStyle, &TVcCustomButton::SetButtonStyle,
            ButtonStyleNames(), std::optional(ubsWin40), "TVcUserButtonStyle")
      .Prop("UseCaption", &TVcCustomButton::UseCaption, &TVcCustomButton::SetUseCaption, true)
      .Prop("MultiLine", &TVcCustomButton::MultiLine, &TVcCustomButton::SetMultiLine, false)
      .Prop("NumGlyphs", &TVcCustomButton::NumGlyphs, &TVcCustomButton::SetNumGlyphs, 1)
      .Component("ImageList", &TVcCustomButton::ImageList, &TVcCustomButton::SetImageList);
  TClassInfo& info = button.Info();
  // Built by hand because GetCtlXP is not const and needs the cast; the button's own version only
  // returns a field.
  info.AddProperty(ValueProperty(
      "CtlXP", pkBoolean, "Boolean",
      [](const TObject* o) {
        return PropBoolToText(
            const_cast<TVcCustomButton*>(static_cast<const TVcCustomButton*>(o))->GetCtlXP());
      },
      [](TObject* o, const std::string& t) {
        static_cast<TVcCustomButton*>(o)->SetCtlXP(PropTextToBool(t));
      },
      "True"));
  // One loop serves both properties because SetIndex takes the same numbering, 0 for ImageIndex
  // and 1 for ListIndex. A negative number in a description is ignored there and the former index
  // stays.
  for (int index = 0; index < 2; ++index)
    info.AddProperty(ValueProperty(
        index == 0 ? "ImageIndex" : "ListIndex", pkInteger, "Integer",
        [index](const TObject* o) {
          const auto* b = static_cast<const TVcCustomButton*>(o);
          return std::to_string(index == 0 ? b->ImageIndex() : b->ListIndex());
        },
        [index](TObject* o, const std::string& t) {
          static_cast<TVcCustomButton*>(o)->SetIndex(index, static_cast<int>(PropTextToInt(t)));
        },
        "0"));
  info.AddProperty(FieldProperty("HideHint", &TVcCustomButton::HideHint, true));
  info.AddProperty(FieldProperty("RepeatedClick", &TVcCustomButton::RepeatedClick, false));
  // The delay is read when a press creates the timer, so a change during a held press waits for
  // the next one. RepeatingInterval is read again at each repeat and acts at once.
  info.AddProperty(
      FieldProperty("RepeatingDelay", &TVcCustomButton::RepeatingDelay, std::uint16_t{500}));
  info.AddProperty(
      FieldProperty("RepeatingInterval", &TVcCustomButton::RepeatingInterval, std::uint16_t{100}));
  info.AddProperty(FieldProperty("UseGlobalTimer", &TVcCustomButton::UseGlobalTimer, false));
  // Older descriptions: "Style" names the face of two older looks,
  // "ExtStyle" the style by its own or an older name (the platform-style
  // names switch the visual-styles look on).
  info.AddProperty(OlderProperty("Style", pkEnumeration, [](TObject* o, const std::string& t) {
    // Upper-casing makes the comparison ignore case. An unknown name throws before the button is
    // touched.
    const std::string u = UpperCase(t);
    TVcUserButtonStyle style;
    if (u == "NBSAUTODETECT" || u == "NBSWIN40")
      style = ubsWin40;
    else if (u == "NBSWIN31")
      style = ubsWin31;
    else
      throw EConvertError("Invalid property value");
    static_cast<TVcCustomButton*>(o)->SetButtonStyle(style);
  }));
  info.AddProperty(OlderProperty("ExtStyle", pkEnumeration, [](TObject* o, const std::string& t) {
    // ReadButtonStyle reports through this flag that the name was a platform-style one. The flag
    // only ever switches CtlXP on; other names leave it as it was.
    bool platformStyle = false;
    auto* b = static_cast<TVcCustomButton*>(o);
    b->SetButtonStyle(ReadButtonStyle(t, platformStyle));
    if (platformStyle) b->SetCtlXP(true);
  }));
  info.AddProperty(OlderProperty("Internal", pkString, [](TObject* o, const std::string& t) {
    // A reference that leads to no list leaves the button's present list in place instead of
    // clearing it.
    if (TVcCustomContainer* list = ReferencedList(t))
      static_cast<TVcCustomButton*>(o)->SetImageList(list);
  }));
  // The drop-down members live in TVcCustomButton but are published only from this class down,
  // which is why the accessors below cast to the base.
  TClassRegistrar<TVcButton> dropDown("TVcButton", "TVcCustomButton");
  TPropertyInfo menu;
  menu.Name = "DropDownMenu";
  menu.Kind = pkComponent;
  menu.TypeName = "TPopupMenu";
  menu.GetObject = [](const TObject* o) -> TPersistent* {
    return static_cast<const TVcCustomButton*>(o)->DropDownMenu();
  };
  menu.SetObject = [](TObject* o, TPersistent* v) {
    auto* m = dynamic_cast<TPopupMenu*>(v);
    // Null is accepted and clears the menu. A non-null object that is not a TPopupMenu fails the
    // cast and is refused, so a wrong reference is not mistaken for null.
    if (v && !m) throw EPropertyError("Invalid property value");
    static_cast<TVcCustomButton*>(o)->SetDropDownMenu(m);
  };
  dropDown.Info().AddProperty(std::move(menu));
  dropDown.Info().AddProperty(FieldProperty("DropDownIndent", &TVcCustomButton::DropDownIndent, 0));
  dropDown.Info().AddProperty(
      FieldProperty("DropDownRight", &TVcCustomButton::DropDownRight, false));

  TClassRegistrar<TVcCustomSimpleLabel> label("TVcCustomSimpleLabel", "TGraphicControl");
  label
      .Enum("JumpMode", &TVcCustomSimpleLabel::JumpMode, &TVcCustomSimpleLabel::SetJumpMode,
            {"jmInternet", "jmApplication", "jmNone", "jmCustom"}, std::optional(jmNone),
            "TVcJumpModes")
      .Prop("JumpUnderline", &TVcCustomSimpleLabel::JumpUnderline,
            &TVcCustomSimpleLabel::SetJumpUnderline, true);
  // Jump is a public string field, and FieldProperty covers only bool and integers, so the
  // accessors are written out.
  label.Info().AddProperty(ValueProperty(
      "Jump", pkString, "String",
      [](const TObject* o) { return static_cast<const TVcCustomSimpleLabel*>(o)->Jump; },
      [](TObject* o, const std::string& t) { static_cast<TVcCustomSimpleLabel*>(o)->Jump = t; },
      ""));
  label.Info().AddProperty(ColorProperty(
      "ActiveColor",
      [](const TObject* o) { return static_cast<const TVcCustomSimpleLabel*>(o)->ActiveColor(); },
      [](TObject* o, TColor c) { static_cast<TVcCustomSimpleLabel*>(o)->SetActiveColor(c); },
      0x800080));
  label.Info().AddProperty(ColorProperty(
      "InActiveColor",
      [](const TObject* o) { return static_cast<const TVcCustomSimpleLabel*>(o)->InActiveColor(); },
      [](TObject* o, TColor c) { static_cast<TVcCustomSimpleLabel*>(o)->SetInActiveColor(c); },
      0xFF0000));
  // Older descriptions mark links with "UseAsJump".
  label.Info().AddProperty(
      OlderProperty("UseAsJump", pkBoolean, [](TObject* o, const std::string& t) {
        static_cast<TVcCustomSimpleLabel*>(o)->SetUseAsJump(PropTextToBool(t));
      }));
  // Adds no properties of its own; it makes the inherited ones available under the final class
  // name.
  TClassRegistrar<TVcSimpleLabel>("TVcSimpleLabel", "TVcCustomSimpleLabel");
}

// The items of the containers, and the containers that take them when a
// description has them inside: "Internal" holds an item's data.
template <class C>
void RegisterItem(const char* name) {
  TClassRegistrar<C> item(name, "TComponent");
  TClassInfo& info = item.Info();
  info.AddProperty(ValueProperty(
      "Description", pkString, "String",
      [](const TObject* o) { return static_cast<const C*>(o)->Description; },
      [](TObject* o, const std::string& t) { static_cast<C*>(o)->Description = t; }, ""));
  // `Ident` and `Compressed` belong to TVcListItem, so the field accessors cast to that base
  // whatever `C` is.
  info.AddProperty(FieldProperty("Ident", &TVcListItem::Ident, std::uint16_t{0}));
  info.AddProperty(FieldProperty("Compressed", &TVcListItem::Compressed, false));
  info.AddProperty(OlderProperty("Internal", pkString, [](TObject* o, const std::string& t) {
    TMemoryStream data;
    // The bytes of the text are copied as they are, zero bytes included, because the length comes
    // from the string. Empty text skips the write, and ReadData then gets an empty stream.
    if (!t.empty()) data.Write(t.data(), static_cast<std::int32_t>(t.size()));
    // Writing leaves the position at the end; without the rewind ReadData would find nothing to
    // read.
    data.SetPosition(0);
    static_cast<C*>(o)->ReadData(data);
  }));
}

template <class C>
void RegisterContainer(const char* name, const char* base = "TComponent") {
  TClassRegistrar<C> r(name, base);
  // Only containers directly under TComponent publish DefaultCompressed. The image and bitmap
  // lists name TVcCustomImageList as their base and get it from there, so adding it again would
  // repeat the property.
  if (std::string(base) == "TComponent")
    r.Info().AddProperty(
        FieldProperty("DefaultCompressed", &TVcCustomContainer::DefaultCompressed, false));
}

// The image lists' base: DefaultCompressed and DefaultPixelFormat.
void RegisterImageListBase() {
  // Static because the accessors below use the table long after this function has returned. The
  // order has to follow TVcSavePixelFormat: the getter uses the value as an index without a bounds
  // check, so it must lie between 0 and 3.
  static const std::vector<std::string> names = {"spfDefault", "spfMono", "spf4bit", "spf8bit"};
  TClassRegistrar<TVcCustomImageList>("TVcCustomImageList", "TComponent")
      .Info()
      .AddProperty(ValueProperty(
          "DefaultPixelFormat", pkEnumeration, "TVcSavePixelFormat",
          [](const TObject* o) {
            return names[static_cast<std::size_t>(
                static_cast<const TVcCustomImageList*>(o)->DefaultPixelFormat)];
          },
          [](TObject* o, const std::string& t) {
            // The position found is the enumeration value: "SPF4BIT" matches the third name and
            // stores 2. Text that matches nothing throws and leaves the field unchanged.
            for (std::size_t i = 0; i < names.size(); ++i)
              if (UpperCase(names[i]) == UpperCase(t)) {
                static_cast<TVcCustomImageList*>(o)->DefaultPixelFormat =
                    static_cast<TVcSavePixelFormat>(i);
                return;
              }
            throw EConvertError("Invalid property value");
          },
          std::optional<std::string>("spfDefault")));
}

// The pixel format bitmaps and image strips are stored in.
template <class C>
void RegisterPixelFormat(const char* name) {
  // Each item class gets its own copy of the table, since a static in a template function exists
  // once per instantiation. Its order follows the same rule as the image lists' table.
  static const std::vector<std::string> names = {"spfDefault", "spfMono", "spf4bit", "spf8bit"};
  TClassRegistrar<C>(name, "TComponent")
      .Info()
      .AddProperty(ValueProperty(
          "PixelFormat", pkEnumeration, "TVcSavePixelFormat",
          [](const TObject* o) {
            return names[static_cast<std::size_t>(static_cast<const C*>(o)->PixelFormat)];
          },
          [](TObject* o, const std::string& t) {
            for (std::size_t i = 0; i < names.size(); ++i)
              if (UpperCase(names[i]) == UpperCase(t)) {
                static_cast<C*>(o)->PixelFormat = static_cast<TVcSavePixelFormat>(i);
                return;
              }
            throw EConvertError("Invalid property value");
          },
          "spfDefault"));
}

// Bases come before the classes that name them: TVcCustomImageList before the image and bitmap
// lists. The item classes are registered first, then extended with their pixel format under the
// same name.
void RegisterContainers() {
  RegisterItem<TVcImageListItem>("TVcImageListItem");
  RegisterItem<TVcBitmapListItem>("TVcBitmapListItem");
  RegisterPixelFormat<TVcImageListItem>("TVcImageListItem");
  RegisterPixelFormat<TVcBitmapListItem>("TVcBitmapListItem");
  RegisterItem<TVcWaveListItem>("TVcWaveListItem");
  RegisterItem<TVcStringListItem>("TVcStringListItem");
  RegisterContainer<TVcCustomImageList>("TVcCustomImageList");
  RegisterImageListBase();
  RegisterContainer<TVcImageList>("TVcImageList", "TVcCustomImageList");
  RegisterContainer<TVcBitmapList>("TVcBitmapList", "TVcCustomImageList");
  RegisterContainer<TVcWaveList>("TVcWaveList");
  RegisterContainer<TVcStringList>("TVcStringList");
  TFormChildHandler items;
  items.Adopt = [](TComponent* container, TComponent* child) {
    auto* list = dynamic_cast<TVcCustomContainer*>(container);
    auto* item = dynamic_cast<TVcListItem*>(child);
    // False means that the pair is not a list with a list item and so not this handler's business.
    if (!list || !item) return false;
    // A list that refuses an item is an error in the description, so reading stops with the
    // container's name instead of quietly dropping the item.
    if (!list->AdoptItem(item))
      throw EReadError("An item of another kind cannot go into " + container->Name());
    return true;
  };
  items.Release = [](TComponent* container, TComponent* child) {
    // Takes a pair that Adopt has accepted; the container cast is not tested here, so any other
    // container would be dereferenced as null.
    dynamic_cast<TVcCustomContainer*>(container)->ReleaseItem(dynamic_cast<TVcListItem*>(child));
  };
  RegisterFormChildHandler(items);
}

void Register() {
  // Comes first because the registrations after it name platform classes such as TComponent,
  // TButton and TGraphicControl as their bases.
  RegisterGuiClasses();
  RegisterContainers();
  RegisterSysInfo();
  RegisterComponents();
  RegisterControls();
}

}  // namespace

void RegisterVcClasses() {
  // The static's initialiser runs Register on the first call only, and the comma expression gives
  // it a value to keep. If Register throws, the static stays uninitialised and the next call tries
  // again. Register must not create a TVcCustomButton: its constructor calls this function, and
  // re-entering the initialisation of a static is undefined.
  static const bool registered = (Register(), true);
  (void)registered;
}
