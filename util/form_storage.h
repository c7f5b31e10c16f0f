#pragma once
// `TFormStorage`: a form placement that also keeps chosen published
// properties of the form's components (`StoredProps`, one line
// "Component.Property" each, stored under the key "Component_Property") and
// named values (`StoredValues`) in the same ini section. Both are written
// on every save of the placement, after the placement's keys, and read on
// every restore.
//
// A stored value is written as text (see VariantToText) and always read
// back as a string; with a KeyString its text is kept scrambled
// (HexXorEncode).
//
// Thread rule: user-interface thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/collection.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/variant.h"
#include "util/form_placement.h"

class TFormStorage;
class TStoredValue;

// May change a copy of the value before it is written, or the value read
// before it is assigned.
using TStoredValueEvent = std::function<void(TStoredValue* Sender, Variant& Value)>;

class TStoredValue : public TCollectionItem {
 public:
  explicit TStoredValue(TCollection* Collection);

  const std::string& Name() const { return name_; }
  // A name another value of the collection has (letter case ignored)
  // raises EListError "String list does not allow duplicates".
  void SetName(const std::string& Value);
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& Value) { value_ = Value; }
  const std::string& KeyString() const { return keyString_; }
  void SetKeyString(const std::string& Value) { keyString_ = Value; }

  TStoredValueEvent OnSave;
  TStoredValueEvent OnRestore;

  // The name, or the inherited text without one.
  std::string DisplayName() const override;
  // Copies the value, name and key of another stored value.
  void Assign(TPersistent* Source) override;

  // Writes the value under its name through the owning storage; reads it
  // back (the present value is the default).
  virtual void WriteToStorage();
  virtual void ReadFromStorage();

  // The form storage that owns the collection, or null.
  TFormStorage* Storage() const;

 private:
  std::string name_;
  Variant value_;
  std::string keyString_;
};

class TStoredValues : public TOwnedCollection {
 public:
  explicit TStoredValues(TPersistent* AOwner);

  // The index of the value with that name (letter case ignored), -1 when
  // there is none.
  int IndexOf(const std::string& Name) const;
  TStoredValue* StoredValue(int Index) const;
  // The value with that name, or null.
  TStoredValue* FindValue(const std::string& Name) const;
  TStoredValue* AddValue() { return static_cast<TStoredValue*>(Add()); }

  virtual void WriteAll();
  virtual void ReadAll();
};

class TFormStorage : public TFormPlacement {
 public:
  explicit TFormStorage(TComponent* AOwner);
  ~TFormStorage() override;

  // Lines "Component.Property"; while the form runs each line carries the
  // component it names (lines naming no component of the form are dropped).
  TStrings* StoredProps() const { return storedProps_.get(); }
  void SetStoredProps(TStrings* Value);
  TStoredValues* StoredValues() const { return storedValues_.get(); }
  void SetStoredValues(TStoredValues* Value) { storedValues_->Assign(Value); }

  // The stored properties of the lines: written inside a save, while the
  // storage is open; read inside a restore (failures are passed over).
  virtual void WriteStoredProps();
  virtual void ReadStoredProps();

  void WritePlacement() override;
  void ReadPlacement() override;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // Gives each line the component of its name, dropping the others.
  void BindLines();

  std::unique_ptr<TStringList> storedProps_;
  std::unique_ptr<TStoredValues> storedValues_;
};
