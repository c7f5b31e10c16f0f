#pragma once
// `TPropsStorage`: writes published properties of objects as texts under
// keys of an ini section, and reads them back, by the property registry.
//
// A key is Prefix followed by the property's name (a nested property
// registered as "Font.Name" gives "FontName"). Texts by kind: integers in
// decimal (or the property's own text, such as a colour name), Booleans and
// enumerations by identifier ("True", "alClient"), floats in general format
// with "." (7 significant digits for single, 15 for double, 18 for extended,
// 19 for currency), sets as "[a,b]", strings as they are, component
// references by name ("Name", "Owner.Name" for one of another owner,
// "(null)" for none). Values are trimmed; an empty text is written only for
// string properties.
//
// Object properties: a string list goes to its own section "<Section>.<key>"
// as "Count" and "Item0", "Item1", ... (untrimmed; an empty list erases the
// section and writes nothing); a collection writes "<key>.Count" in the
// section and each item's properties, keys "Item<n>_<property>", in the
// section "<Section>.<key>"; every object's own published properties follow
// with the key as prefix.
//
// Reading applies what is found: a missing key leaves a property as it is;
// a text that does not fit the property (an unknown identifier, a bad
// number) is skipped, and the next property follows.
//
// Thread rule: the object and the engine belong to one thread at a time.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/classes.h"

class TStrings;

using TReadStrEvent = std::function<std::string(
    const std::string& Section, const std::string& Ident, const std::string& Default)>;
using TWriteStrEvent = std::function<void(const std::string& Section, const std::string& Ident,
                                          const std::string& Value)>;
using TEraseSectEvent = std::function<void(const std::string& Section)>;

// The published properties of an object's class (bases first, each in
// declaration order).
class TPropInfoList : public TObject {
 public:
  explicit TPropInfoList(const TObject* AObject);
  int Count() const { return static_cast<int>(props_.size()); }
  const TPropertyInfo* Items(int Index) const { return props_.at(static_cast<std::size_t>(Index)); }
  // The property of that name (letter case ignored), or null.
  const TPropertyInfo* Find(std::string_view Name) const;
  // The properties "<Name>.<part>" that stand for the parts of a nested
  // object registered flat (a control's "Font.Name", "Font.Color", ...).
  std::vector<const TPropertyInfo*> Parts(std::string_view Name) const;

 private:
  std::vector<const TPropertyInfo*> props_;
};

class TPropsStorage : public TObject {
 public:
  // The object whose properties are handled.
  TObject* AObject = nullptr;
  // Put before every property name to make its key.
  std::string Prefix;
  std::string Section;
  // The component whose components are referred to by plain names.
  TComponent* AOwner = nullptr;
  TReadStrEvent OnReadString;
  TWriteStrEvent OnWriteString;
  TEraseSectEvent OnEraseSection;

  // Through the events; without one a read gives "" and the rest nothing.
  virtual std::string ReadString(const std::string& ASection, const std::string& Ident,
                                 const std::string& Default);
  virtual void WriteString(const std::string& ASection, const std::string& Ident,
                           const std::string& Value);
  virtual void EraseSection(const std::string& ASection);
  // Prefix + Name.
  virtual std::string KeyFor(const std::string& Name) const;
  // A new engine of the same class (for nested objects).
  virtual std::unique_ptr<TPropsStorage> NewEngine() const;

  // Every published property of AObject.
  void StoreObjectProperties();
  void LoadObjectProperties();
  // The lines "Component.Property" of `Lines`, whose objects are the
  // components (lines are refreshed first, see RefreshPropLines): each
  // property under the key "<component name>_<property>".
  void StoreLines(TComponent* Owner, TStrings* Lines);
  void LoadLines(TComponent* Owner, TStrings* Lines);

  // One property under the key KeyFor(<its name without dots>).
  void StoreAnyProperty(const TPropertyInfo& Prop);
  void LoadAnyProperty(const TPropertyInfo& Prop);

 private:
  std::unique_ptr<TPropsStorage> Nested(TObject* Object, const std::string& APrefix,
                                        const std::string& ASection) const;
  void StoreObjectProperty(const TPropertyInfo& Prop, const std::string& Key);
  void LoadObjectProperty(const TPropertyInfo& Prop, const std::string& Key);
  void ApplyText(const TPropertyInfo& Prop, const std::string& Text);
  std::string ComponentText(const TComponent* Component) const;
  void ApplyComponentText(const TPropertyInfo& Prop, const std::string& Text);
  template <class Each>
  void WalkLines(TComponent* Owner, TStrings* Lines, Each&& each);
};

// Splits a line "Component.Property" at its first "." into its trimmed
// parts; false when either is empty.
bool ParseStoredPropLine(std::string_view Line, std::string& Component, std::string& Property);
// Rewrites each line that carries its component (as the line's object) with
// the component's present name, and deletes every other line; from the last
// line to the first.
void RefreshPropLines(TStrings* Lines);
// The text a property is stored as (see above); "" for object properties.
std::string StoredPropText(const TObject* Instance, const TPropertyInfo& Prop);
