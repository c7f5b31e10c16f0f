/*
 * Describes the utility components to the class registry, so that their properties can be read and
 * written by name. RegisterUtilClasses runs Register once, which goes through the classes one by
 * one with a TClassRegistrar. Plain accessors are passed to the registrar directly; properties
 * that need a conversion, a nested object or a storing condition are filled in by hand as a
 * TPropertyInfo and added. Classes that serve as parents here are registered ahead of those that
 * name them.
 */
#include "util/util_classes.h"

#include <mutex>

#include "platform/gui/gui_classes.h"
#include "util/form_storage.h"
#include "util/helpers.h"
#include "util/unit_versions.h"
#include "util/window_hook.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kUtilClassesUnitVersion{"util/util_classes.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kUtilClassesUnitRegistration(kUtilClassesUnitVersion);

namespace {

// A published integer of the placement's size limits, registered flat
// ("MinMaxInfo.MinTrackWidth") as the form descriptions write nested values.
TPropertyInfo MinMaxProperty(const std::string& name, int (TWinMinMaxInfo::*get)() const,
                             void (TWinMinMaxInfo::*set)(int)) {
  TPropertyInfo p;
  p.Name = "MinMaxInfo." + name;
  p.Kind = pkInteger;
  p.TypeName = "Integer";
  // The member pointers are captured by value because the property outlives this call. The casts
  // are unchecked, so the property may only be added to TFormPlacement or classes derived from it.
  p.GetText = [get](const TObject* o) {
    return PropIntToText((static_cast<const TFormPlacement*>(o)->MinMaxInfo()->*get)());
  };
  p.SetText = [set](TObject* o, const std::string& t) {
    (static_cast<TFormPlacement*>(o)->MinMaxInfo()->*set)(static_cast<int>(PropTextToInt(t)));
  };
  p.Default = "0";
  return p;
}

void Register() {
  RegisterGuiClasses();

  TClassRegistrar<TWindowHook> hook("TWindowHook", "TComponent");
  hook.Prop("Active", &TWindowHook::Active, &TWindowHook::SetActive, true)
      .Component("WinControl", &TWindowHook::WinControl, &TWindowHook::SetWinControl, "TWinControl")
      .Prop("IsForm", &TWindowHook::IsForm, &TWindowHook::SetIsForm, false);
  // A hook on its own form is streamed as IsForm, not as a reference.
  TPropertyInfo winControl = *hook.Info().FindProperty("WinControl");
  // False for a hook on any form, true for other controls. With no control set the cast yields
  // null too, so the answer is also true. The changed property is a copy and takes effect only
  // through the AddProperty below.
  winControl.Stored = [](const TObject* o) {
    return !dynamic_cast<TForm*>(static_cast<const TWindowHook*>(o)->WinControl());
  };
  hook.Info().AddProperty(winControl);

  TClassRegistrar<TFormPlacement> placement("TFormPlacement", "TComponent");
  placement.Prop("Active", &TFormPlacement::Active, &TFormPlacement::SetActive, true)
      .Prop("IniFileName", &TFormPlacement::IniFileName, &TFormPlacement::SetIniFileName, "")
      .Prop("IniSection", &TFormPlacement::IniSection, &TFormPlacement::SetIniSection, "");
  // These accessors belong to the object behind MinMaxInfo() and not to the placement, so Prop
  // cannot take them. A new size limit needs its own entry in this list.
  for (TPropertyInfo p :
       {MinMaxProperty("MaxPosLeft", &TWinMinMaxInfo::MaxPosLeft, &TWinMinMaxInfo::SetMaxPosLeft),
        MinMaxProperty("MaxPosTop", &TWinMinMaxInfo::MaxPosTop, &TWinMinMaxInfo::SetMaxPosTop),
        MinMaxProperty("MaxSizeWidth", &TWinMinMaxInfo::MaxSizeWidth,
                       &TWinMinMaxInfo::SetMaxSizeWidth),
        MinMaxProperty("MaxSizeHeight", &TWinMinMaxInfo::MaxSizeHeight,
                       &TWinMinMaxInfo::SetMaxSizeHeight),
        MinMaxProperty("MaxTrackWidth", &TWinMinMaxInfo::MaxTrackWidth,
                       &TWinMinMaxInfo::SetMaxTrackWidth),
        MinMaxProperty("MaxTrackHeight", &TWinMinMaxInfo::MaxTrackHeight,
                       &TWinMinMaxInfo::SetMaxTrackHeight),
        MinMaxProperty("MinTrackWidth", &TWinMinMaxInfo::MinTrackWidth,
                       &TWinMinMaxInfo::SetMinTrackWidth),
        MinMaxProperty("MinTrackHeight", &TWinMinMaxInfo::MinTrackHeight,
                       &TWinMinMaxInfo::SetMinTrackHeight)})
    placement.Info().AddProperty(p);
  // The default options are fpState and fpPosition; fpActiveControl has to be asked for. The names
  // are passed as bare texts, so a new option or registry root must be added to its list here as
  // well.
  placement
      .Set("Options", &TFormPlacement::Options, &TFormPlacement::SetOptions,
           {"fpState", "fpPosition", "fpActiveControl"},
           std::optional{TPlacementOptions{fpState, fpPosition}}, "TPlacementOptions")
      .Prop("PreventResize", &TFormPlacement::PreventResize, &TFormPlacement::SetPreventResize,
            false)
      .Enum("RegistryRoot", &TFormPlacement::RegistryRoot, &TFormPlacement::SetRegistryRoot,
            {"prCurrentUser", "prLocalMachine", "prCurrentConfig", "prClassesRoot", "prUsers",
             "prDynData"},
            std::optional{prCurrentUser}, "TPlacementRegRoot")
      .Prop("UseRegistry", &TFormPlacement::UseRegistry, &TFormPlacement::SetUseRegistry, false)
      .Prop("Version", &TFormPlacement::Version, &TFormPlacement::SetVersion, 0);

  // Naming TFormPlacement as parent avoids listing the placement's properties again. Both objects
  // are given with a getter only: their contents can be reached, but the objects themselves cannot
  // be exchanged through the property.
  TClassRegistrar<TFormStorage>("TFormStorage", "TFormPlacement")
      .Object("StoredProps", &TFormStorage::StoredProps, "TStrings")
      .Object("StoredValues", &TFormStorage::StoredValues, "TStoredValues");

  TClassRegistrar<TCollectionItem>("TCollectionItem", "");
  TClassRegistrar<TStoredValue> value("TStoredValue", "TCollectionItem");
  value.Prop("Name", &TStoredValue::Name, &TStoredValue::SetName, "");
  TPropertyInfo v;
  v.Name = "Value";
  v.Kind = pkString;
  v.TypeName = "Variant";
  v.GetText = [](const TObject* o) {
    return VariantToText(static_cast<const TStoredValue*>(o)->Value());
  };
  // The new value is built from the text alone, and nothing here restores the type it had before
  // it was written out. Code that needs a number must convert it.
  v.SetText = [](TObject* o, const std::string& t) {
    static_cast<TStoredValue*>(o)->SetValue(Variant(t));
  };
  // An empty variant is left out when storing, so that it is not written as a text and read back
  // as a value that is set.
  v.Stored = [](const TObject* o) {
    return !static_cast<const TStoredValue*>(o)->Value().IsEmpty();
  };
  value.Info().AddProperty(v);
  value.Prop("KeyString", &TStoredValue::KeyString, &TStoredValue::SetKeyString, "");
}

}  // namespace

void RegisterUtilClasses() {
  static std::once_flag once;
  // Callers on other threads wait until the first run has finished. Should Register throw, the
  // flag stays unset and the next call runs it again from the start.
  std::call_once(once, Register);
}
