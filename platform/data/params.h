#pragma once
// Parameters of a statement: TParam (name, data type, parameter type and a
// Variant value) and the TParams collection, found by name without regard
// to case.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/db_types.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/variant.h"

class TField;
class TParams;

// The "ParamData" property (pkBinary) of a class whose instances hold
// parameters, for its registry entry: read and written through WriteData /
// ReadData of the collection GetParams gives, stored when it is not empty.
TPropertyInfo ParamDataProperty(std::function<TParams*(const TObject*)> GetParams);

class TParam : public TPersistent {
 public:
  explicit TParam(TParams* Collection = nullptr) : collection_(Collection) {}
  TParam(TParams* Collection, const std::string& Name, TFieldType DataType, TParamType ParamType)
      : collection_(Collection), name_(Name), dataType_(DataType), paramType_(ParamType) {}

  TParams* Collection() const { return collection_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value) { name_ = Value; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType Value) { dataType_ = Value; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType Value) { paramType_ = Value; }
  // Whether a value was assigned since the parameter was made or cleared.
  bool Bound() const { return bound_; }
  void SetBound(bool Value) { bound_ = Value; }

  // Null or never assigned.
  bool IsNull() const { return VarIsClear(value_); }
  // Sets the value to Null (the data type stays).
  void Clear();
  const Variant& Value() const { return value_; }
  // Stores the value; an ftUnknown parameter takes the value's type.
  void SetValue(const Variant& Value);

  // Typed access. The setters also set the data type (AsString ftString,
  // AsInteger ftInteger, ...); the getters read a null value as 0 / "".
  std::string AsString() const;
  void SetAsString(const std::string& Value);
  // For an ftLargeint value: its low 32 bits.
  int32_t AsInteger() const;
  void SetAsInteger(int32_t Value);
  int32_t AsSmallInt() const { return AsInteger(); }
  void SetAsSmallInt(int32_t Value);
  bool AsBoolean() const;
  void SetAsBoolean(bool Value);
  double AsFloat() const;
  void SetAsFloat(double Value);
  double AsCurrency() const { return AsFloat(); }
  void SetAsCurrency(double Value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime Value);
  void SetAsDate(TDateTime Value);
  void SetAsTime(TDateTime Value);
  std::string AsMemo() const { return AsString(); }
  void SetAsMemo(const std::string& Value);
  std::string AsBlob() const { return AsString(); }
  void SetAsBlob(const std::string& Value);

  // Takes the field's data type, value (Null for a null field) and name.
  void AssignField(TField* Field);
  // Takes the field's data type and the given value.
  void AssignFieldValue(TField* Field, const Variant& Value);
  // From a TParam: name, types and value; from a TField: AssignField.
  void Assign(TPersistent* Source) override;

 private:
  void SetTypedValue(TFieldType Type, const Variant& Value);

  TParams* collection_;
  std::string name_;
  TFieldType dataType_ = ftUnknown;
  TParamType paramType_ = ptUnknown;
  Variant value_;
  bool bound_ = false;
};

class TParams : public TPersistent {
 public:
  // Owner names the parameters' holder in messages (a component).
  explicit TParams(TPersistent* Owner = nullptr) : owner_(Owner) {}

  TPersistent* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TParam* Items(int Index) const { return items_.at(Index).get(); }
  TParam* operator[](int Index) const { return Items(Index); }
  void Clear();
  TParam* CreateParam(TFieldType FldType, const std::string& ParamName, TParamType ParamType);
  void RemoveParam(TParam* Value);
  // By name, case-insensitive; null when absent.
  TParam* FindParam(const std::string& Value) const;
  // As FindParam; an unknown name raises "Parameter '%s' not found" (with
  // the owner's name).
  TParam* ParamByName(const std::string& Value) const;
  // Each parameter of Value that has a namesake here is copied into it.
  void AssignValues(TParams* Value);
  // Replaces all parameters with copies of Source's.
  void Assign(TPersistent* Source) override;

  // The collection in its stored binary form, as components holding
  // parameters keep it in their "ParamData" property: a collection header
  // byte, then per parameter an item marker, its name, data type, parameter
  // type, bound flag and value, and an end byte. Values of a kind that has
  // no stored form (arrays, interfaces) are stored as Null.
  std::string WriteData() const;
  // Replaces the parameters with those of a stored form. A form that does
  // not start with the collection header, or ends early, raises EReadError
  // and leaves the parameters as they were.
  void ReadData(const std::string& Data);

 private:
  TPersistent* owner_;
  std::vector<std::unique_ptr<TParam>> items_;
};
