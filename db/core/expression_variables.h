#pragma once
// The variables of expressions: TDbVariable (a name and a value) and the
// list IDbVariablesList / TDbVariablesList, which stores names upper-cased
// and finds them without regard to ASCII letter case. Indexes are 0-based.
// Thread rule: a list may be shared by several expressions of one thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/core/db_variant.h"
#include "platform/rtl/interfaces.h"

class TDbVariable : public TObject {
 public:
  TDbVariable(std::string name, TDbVariant value)
      : Name(std::move(name)), Value(std::move(value)) {}

  std::string Name;
  TDbVariant Value;
};

class IDbVariablesList : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{F4347F46-32F3-4021-B6DB-7A39BF171275}")

  virtual int Count() = 0;
  // An index outside 0 .. Count-1 raises EListError "List index out of
  // bounds (%d)" in NameAt, ValueAt and SetValueAt.
  virtual std::string NameAt(int Index) = 0;
  virtual TDbVariant ValueAt(int Index) = 0;
  virtual void SetValueAt(int Index, const TDbVariant& Value) = 0;
  // A null value when no variable has the name.
  virtual TDbVariant ValueOf(std::string_view Name) = 0;
  // Replaces the value, or adds the variable when the name is new.
  virtual void SetValueOf(std::string_view Name, const TDbVariant& Value) = 0;
  // Appends a variable; a name already there raises Exception
  // "Variable "%s" already exists" (the name as passed) and changes nothing.
  virtual void Add(std::string_view Name, const TDbVariant& Value) = 0;
  // Removes the variable; nothing happens when the name is absent.
  virtual void Remove(std::string_view Name) = 0;
  // The index of the name, or -1.
  virtual int IndexOf(std::string_view Name) = 0;
  // Sets every value to null, keeping the names.
  virtual void ResetValues() = 0;
  virtual void Clear() = 0;
};
MX_REGISTER_INTERFACE(IDbVariablesList);

class TDbVariablesList : public TInterfacedObject, public virtual IDbVariablesList {
 public:
  int Count() override { return static_cast<int>(variables_.size()); }
  std::string NameAt(int Index) override;
  TDbVariant ValueAt(int Index) override;
  void SetValueAt(int Index, const TDbVariant& Value) override;
  TDbVariant ValueOf(std::string_view Name) override;
  void SetValueOf(std::string_view Name, const TDbVariant& Value) override;
  void Add(std::string_view Name, const TDbVariant& Value) override;
  void Remove(std::string_view Name) override;
  int IndexOf(std::string_view Name) override;
  void ResetValues() override;
  void Clear() override { variables_.clear(); }

 private:
  TDbVariable& At(int Index);

  std::vector<std::unique_ptr<TDbVariable>> variables_;
};
