/*
 * Turns published properties into texts under section and key, and back again, for lines that name
 * a component and its property. StoreLines and LoadLines share WalkLines, which looks up each
 * line's property and hands it to StoreAnyProperty or LoadAnyProperty. A property that holds an
 * object goes to a nested engine, which treats that object's own properties in the same way.
 * Storage is reached only through the three callbacks, which nested engines copy. AObject, Prefix,
 * Section and AOwner are the state these steps share, so they must fit the object at hand before a
 * property is handled.
 */
#include "util/props_storage.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"
#include "util/text_utils.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kPropsStorageUnitVersion{"util/props_storage.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kPropsStorageUnitRegistration(kPropsStorageUnitVersion);

namespace {

// More lines or items than this in a stored list are taken for a damaged
// file: reading them one key at a time would hold the program for ever.
constexpr int kMaxStoredCount = 65536;

// Makes a key part from a property name: "Font.Name" becomes "FontName", and with the prefix
// "Edit1_" the key is "Edit1_FontName".
std::string Dotless(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != '.') out += c;
  return out;
}

// Gives the significant digits written for a float type. Any type name not listed gets 15, the
// decimal digits a double reliably holds.
int FloatDigits(const std::string& typeName) {
  if (SameText(typeName, "Single")) return 7;
  if (SameText(typeName, "Extended") || SameText(typeName, "Comp")) return 18;
  if (SameText(typeName, "Currency")) return 19;
  return 15;
}

// The forms of the program: the application's and every other form that
// has a window.
std::vector<TForm*> ScreenForms() {
  std::vector<TForm*> forms;
  if (Application)
    for (int i = 0; i < Application->ComponentCount(); ++i)
      if (auto* f = dynamic_cast<TForm*>(Application->Components(i))) forms.push_back(f);
  // The search by window adds forms the application does not own, and the find keeps a form from
  // being listed twice. The order matters to ApplyComponentText, which stops at the first form of
  // a matching name.
  for (HWND h : GetTopLevelWindows())
    if (auto* f = dynamic_cast<TForm*>(FindControl(h));
        f && std::find(forms.begin(), forms.end(), f) == forms.end())
      forms.push_back(f);
  return forms;
}

// Text that is no number, a negative count and one above the limit all give `def`; 65536 itself is
// still accepted.
int StoredCount(const std::string& text, int def) {
  int n = StrToIntDef(Trim(text), def);
  return n < 0 || n > kMaxStoredCount ? def : n;
}

}  // namespace

// --- Lines --------------------------------------------------------------------------------------

bool ParseStoredPropLine(std::string_view Line, std::string& Component, std::string& Property) {
  // Only the first dot separates, so "Edit1.Font.Name" gives the component "Edit1" and the
  // property "Font.Name".
  std::size_t dot = Line.find('.');
  if (dot == std::string_view::npos) return false;
  Component = Trim(Line.substr(0, dot));
  Property = Trim(Line.substr(dot + 1));
  return !Component.empty() && !Property.empty();
}

// Rewrites each line from its component's present name, so after Edit1 is renamed to Edit2 the
// line "Edit1.Text" becomes "Edit2.Text". Lines without a component or a readable text are
// dropped; the loop counts down so that deleting does not shift lines still to come.
void RefreshPropLines(TStrings* Lines) {
  for (int i = Lines->Count() - 1; i >= 0; --i) {
    std::string component, property;
    auto* object = dynamic_cast<TComponent*>(Lines->Objects(i));
    if (object && ParseStoredPropLine(Lines->Strings(i), component, property)) {
      std::string line = object->Name() + "." + property;
      if (line != Lines->Strings(i)) {
        // The line is inserted anew together with its object, so the component pointer stays with
        // the text.
        Lines->Delete(i);
        Lines->InsertObject(i, line, object);
      }
    } else {
      Lines->Delete(i);
    }
  }
}

// --- TPropInfoList ------------------------------------------------------------------------------

TPropInfoList::TPropInfoList(const TObject* AObject) {
  if (const TClassInfo* info = AObject ? GetClassInfo(AObject) : nullptr)
    props_ = info->Properties();
}

const TPropertyInfo* TPropInfoList::Find(std::string_view Name) const {
  for (const TPropertyInfo* p : props_)
    if (SameText(p->Name, Name)) return p;
  return nullptr;
}

std::vector<const TPropertyInfo*> TPropInfoList::Parts(std::string_view Name) const {
  std::vector<const TPropertyInfo*> parts;
  // "Font" takes "Font.Name" but not "FontSize", since a dot must follow the name. The length test
  // comes first: it keeps the index in range and asks for at least one character after the dot.
  for (const TPropertyInfo* p : props_)
    if (p->Name.size() > Name.size() + 1 && p->Name[Name.size()] == '.' &&
        SameText(std::string_view(p->Name).substr(0, Name.size()), Name))
      parts.push_back(p);
  return parts;
}

// --- Texts of properties
// --------------------------------------------------------------------------

std::string StoredPropText(const TObject* Instance, const TPropertyInfo& Prop) {
  switch (Prop.Kind) {
    case pkObject:
    case pkComponent:
      return {};
    case pkFloat: {
      double v = PropTextToFloat(Prop.GetText(Instance));
      // The number is written with the invariant settings, so the file does not depend on the
      // user's decimal separator.
      return FloatToStrF(v, ffGeneral, FloatDigits(Prop.TypeName), 0, TFormatSettings::Invariant());
    }
    default:
      return Prop.GetText ? Prop.GetText(Instance) : std::string();
  }
}

// --- TPropsStorage
// -----------------------------------------------------------------------------------

std::string TPropsStorage::ReadString(const std::string& ASection, const std::string& Ident,
                                      const std::string& Default) {
  return OnReadString ? OnReadString(ASection, Ident, Default) : std::string();
}

void TPropsStorage::WriteString(const std::string& ASection, const std::string& Ident,
                                const std::string& Value) {
  if (OnWriteString) OnWriteString(ASection, Ident, Value);
}

void TPropsStorage::EraseSection(const std::string& ASection) {
  if (OnEraseSection) OnEraseSection(ASection);
}

std::string TPropsStorage::KeyFor(const std::string& Name) const { return Prefix + Name; }

std::unique_ptr<TPropsStorage> TPropsStorage::NewEngine() const {
  return std::make_unique<TPropsStorage>();
}

std::unique_ptr<TPropsStorage> TPropsStorage::Nested(TObject* Object, const std::string& APrefix,
                                                     const std::string& ASection) const {
  // A separate engine leaves the caller's object, prefix and section alone while the inner object
  // is handled. It keeps the same AOwner, so component references inside are named and found as on
  // the outer level.
  std::unique_ptr<TPropsStorage> engine = NewEngine();
  engine->AObject = Object;
  engine->Prefix = APrefix;
  engine->Section = ASection;
  engine->AOwner = AOwner;
  engine->OnReadString = OnReadString;
  engine->OnWriteString = OnWriteString;
  engine->OnEraseSection = OnEraseSection;
  return engine;
}

void TPropsStorage::StoreObjectProperties() {
  TPropInfoList list(AObject);
  for (int i = 0; i < list.Count(); ++i) StoreAnyProperty(*list.Items(i));
}

void TPropsStorage::LoadObjectProperties() {
  TPropInfoList list(AObject);
  for (int i = 0; i < list.Count(); ++i) LoadAnyProperty(*list.Items(i));
}

template <class Each>
void TPropsStorage::WalkLines(TComponent* Owner, TStrings* Lines, Each&& each) {
  AOwner = Owner;
  // Refreshing first brings renamed components up to date, so the keys below use present names.
  RefreshPropLines(Lines);
  for (int i = 0; i < Lines->Count(); ++i) {
    auto* component = dynamic_cast<TComponent*>(Lines->Objects(i));
    std::string componentName, propName;
    if (!component || !ParseStoredPropLine(Lines->Strings(i), componentName, propName)) continue;
    // The object and prefix are set before `each` runs, because the property routines read them
    // from the engine and not from arguments.
    AObject = component;
    Prefix = component->Name() + "_";
    TPropInfoList list(component);
    if (const TPropertyInfo* prop = list.Find(propName)) {
      each(*prop);
    } else {
      // A nested object registered flat ("Font" as "Font.Name", ...).
      for (const TPropertyInfo* part : list.Parts(propName)) each(*part);
    }
  }
}

void TPropsStorage::StoreLines(TComponent* Owner, TStrings* Lines) {
  WalkLines(Owner, Lines, [this](const TPropertyInfo& p) { StoreAnyProperty(p); });
}

void TPropsStorage::LoadLines(TComponent* Owner, TStrings* Lines) {
  WalkLines(Owner, Lines, [this](const TPropertyInfo& p) { LoadAnyProperty(p); });
}

void TPropsStorage::StoreAnyProperty(const TPropertyInfo& Prop) {
  std::string key = KeyFor(Dotless(Prop.Name));
  if (Prop.Kind == pkObject) {
    StoreObjectProperty(Prop, key);
    return;
  }
  std::string text;
  if (Prop.Kind == pkComponent) {
    TPersistent* value = Prop.GetObject ? Prop.GetObject(AObject) : nullptr;
    text = ComponentText(dynamic_cast<TComponent*>(value));
  } else {
    text = Trim(StoredPropText(AObject, Prop));
  }
  // An empty string is a real value and must replace an older stored one; for other kinds an empty
  // text means there is nothing to write. An unset component reference is not empty here, as it
  // arrives as "(null)".
  if (!text.empty() || Prop.Kind == pkString) WriteString(Section, key, text);
}

void TPropsStorage::StoreObjectProperty(const TPropertyInfo& Prop, const std::string& Key) {
  TPersistent* object = Prop.GetObject ? Prop.GetObject(AObject) : nullptr;
  if (!object) return;
  // With the section "Main" and the key "Memo1_Lines" the items go to the section
  // "Main.Memo1_Lines".
  std::string section = Format("%s.%s", Section, Key);
  if (auto* strings = dynamic_cast<TStrings*>(object)) {
    // The old section goes first, or items of a longer earlier list would stay behind the new
    // ones.
    EraseSection(section);
    if (strings->Count() > 0) {
      WriteString(section, "Count", IntToStr(strings->Count()));
      for (int i = 0; i < strings->Count(); ++i)
        WriteString(section, Format("Item%d", i), strings->Strings(i));
    }
  } else if (auto* collection = dynamic_cast<TCollection*>(object)) {
    EraseSection(section);
    // The count goes to the outer section, for example as "Grid1_Columns.Count", while the items
    // go to the inner one with prefixes such as "Item0_". It is written for an empty collection
    // too, so that state can be restored.
    WriteString(Section, Format("%s.%s", Key, "Count"), IntToStr(collection->Count()));
    for (int i = 0; i < collection->Count(); ++i)
      Nested(collection->Items(i), Format("Item%d_", i), section)->StoreObjectProperties();
  }
  // The object's own published properties follow, for lists and collections as well. The key
  // itself is the prefix, so "Edit1_Font" and "Name" give "Edit1_FontName", the same key a flat
  // "Font.Name" gets.
  Nested(object, Key, Section)->StoreObjectProperties();
}

void TPropsStorage::LoadAnyProperty(const TPropertyInfo& Prop) {
  std::string key = KeyFor(Dotless(Prop.Name));
  try {
    if (Prop.Kind == pkObject) {
      LoadObjectProperty(Prop, key);
      return;
    }
    // A property with no setter of either kind cannot be restored, so its key is not even read.
    if (!Prop.SetText && !Prop.SetObject) return;
    // The present text serves as the default, so a missing key and an unchanged value look alike
    // and the setter is not called. For a component reference this text is empty, which makes an
    // absent or empty entry count as unchanged.
    std::string current = StoredPropText(AObject, Prop);
    std::string text = ReadString(Section, key, current);
    // A missing key leaves the property as it is.
    if (text == current) return;
    if (Prop.Kind == pkComponent)
      ApplyComponentText(Prop, Trim(text));
    else
      ApplyText(Prop, Trim(text));
  } catch (const std::exception&) {
    // A text that does not fit the property: the next one follows.
  }
}

void TPropsStorage::LoadObjectProperty(const TPropertyInfo& Prop, const std::string& Key) {
  TPersistent* object = Prop.GetObject ? Prop.GetObject(AObject) : nullptr;
  if (!object) return;
  std::string section = Format("%s.%s", Section, Key);
  if (auto* strings = dynamic_cast<TStrings*>(object)) {
    // A missing, unusable or zero count leaves the strings as they are.
    int count = StoredCount(ReadString(section, "Count", "0"), 0);
    if (count > 0) {
      TStringList lines;
      // The lines are gathered apart and assigned in one step. A missing item becomes an empty
      // line, so those after it keep their positions.
      for (int i = 0; i < count; ++i) lines.Add(ReadString(section, Format("Item%d", i), ""));
      strings->Assign(&lines);
    }
  } else if (auto* collection = dynamic_cast<TCollection*>(object)) {
    // The present count is the fallback, so without a usable stored count the existing items stay
    // and only their properties are read.
    int current = collection->Count();
    int count =
        StoredCount(ReadString(Section, Format("%s.%s", Key, "Count"), IntToStr(current)), current);
    collection->BeginUpdate();
    try {
      // Items are made anew only when the number differs: with 3 present and 3 stored the same
      // objects are kept and filled, with 5 stored all are cleared and five added.
      if (count != current) {
        collection->Clear();
        for (int i = 0; i < count; ++i) collection->Add();
      }
      for (int i = 0; i < collection->Count(); ++i)
        Nested(collection->Items(i), Format("Item%d_", i), section)->LoadObjectProperties();
    } catch (...) {
      // BeginUpdate needs its EndUpdate on the failing path too, before the exception goes on to
      // the caller.
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
  }
  Nested(object, Key, Section)->LoadObjectProperties();
}

void TPropsStorage::ApplyText(const TPropertyInfo& Prop, const std::string& Text) {
  switch (Prop.Kind) {
    case pkInteger:
    case pkInt64:
      // The property's own text (a colour name, say), else a decimal number,
      // 0 when it is none.
      try {
        Prop.SetText(AObject, Text);
      } catch (const EConvertError&) {
        Prop.SetText(AObject, PropIntToText(StrToInt64Def(Text, 0)));
      }
      return;
    case pkSet: {
      if (!Prop.Identifiers) break;
      // Words that name no member of the set are left out.
      std::string members;
      // Words count from 1, and brackets, commas and blanks all separate them. If the set knows
      // akLeft and akTop, "[akLeft, other, akTop]" is passed on as "[akLeft,akTop]".
      for (int n = 1, count = WordCount(Text, " ,[]"); n <= count; ++n) {
        std::string word = WordAt(n, Text, " ,[]");
        auto& ids = *Prop.Identifiers;
        auto it = std::find_if(ids.begin(), ids.end(),
                               [&](const std::string& id) { return SameText(id, word); });
        // Only the first 32 identifiers, positions 0 to 31, are accepted, and the registered
        // spelling is used in place of the stored one.
        if (it != ids.end() && it - ids.begin() < 32) members += (members.empty() ? "" : ",") + *it;
      }
      Prop.SetText(AObject, "[" + members + "]");
      return;
    }
    default:
      break;
  }
  Prop.SetText(AObject, Text);
}

std::string TPropsStorage::ComponentText(const TComponent* Component) const {
  if (!Component) return "(null)";
  const TComponent* owner = Component->Owner();
  // A component of the same owner, or of none, is named alone; any other gets its owner's name in
  // front, which ApplyComponentText recognises by the dot.
  if (!owner || owner == AOwner) return Component->Name();
  std::string ownerName = owner->Name();
  if (ownerName.empty()) {
    // An unnamed owner is represented by its class name without the leading T, so "TMainForm"
    // gives "MainForm".
    ownerName = owner->ClassName();
    if (!ownerName.empty() && (ownerName[0] == 'T' || ownerName[0] == 't')) ownerName.erase(0, 1);
  }
  return Format("%s.%s", ownerName, Component->Name());
}

void TPropsStorage::ApplyComponentText(const TPropertyInfo& Prop, const std::string& Text) {
  if (Text.empty() || !Prop.SetObject) return;
  // "(null)" clears the reference on purpose, whereas an empty text above leaves it as it is.
  if (Text == "(null)") {
    Prop.SetObject(AObject, nullptr);
    return;
  }
  std::size_t dot = Text.find('.');
  if (dot == std::string::npos) {
    Prop.SetObject(AObject, AOwner ? AOwner->FindComponent(Text) : nullptr);
    return;
  }
  std::string ownerName = Text.substr(0, dot), name = Text.substr(dot + 1);
  // The first form of that name decides, even when it lacks the component; if no form has the
  // name, the property keeps its value.
  for (TForm* form : ScreenForms())
    if (SameText(form->Name(), ownerName)) {
      Prop.SetObject(AObject, form->FindComponent(name));
      return;
    }
}
