#pragma once
// Field definitions: what the dataset's source says about its columns
// (name, type, size, required, attributes, precision and the column's
// field number). Default fields are made from them; persistent fields are
// checked against them.

#include <memory>
#include <string>
#include <vector>

#include "platform/data/db_types.h"
#include "platform/rtl/classes.h"

class TDataSet;
class TField;
class TFieldDefs;

// A new field of the class for Type with that owner, or null for a type
// without a field class (ftUnknown, ftWord, ftBCD, ftVarBytes, ...).
TField* CreateFieldOfType(TFieldType Type, TComponent* Owner);

class TFieldDef : public TPersistent {
 public:
  TFieldDef(TFieldDefs* Owner, const std::string& Name, TFieldType DataType, int Size,
            bool Required, int FieldNo);

  TFieldDefs* Collection() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value) { name_ = Value; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType Value) { dataType_ = Value; }
  int Size() const { return size_; }
  void SetSize(int Value) { size_ = Value; }
  int Precision() const { return precision_; }
  void SetPrecision(int Value) { precision_ = Value; }
  int FieldNo() const { return fieldNo_; }
  void SetFieldNo(int Value) { fieldNo_ = Value; }
  // Required is the faRequired attribute.
  bool Required() const { return attributes_.Contains(faRequired); }
  void SetRequired(bool Value);
  TFieldAttributes Attributes() const { return attributes_; }
  void SetAttributes(TFieldAttributes Value) { attributes_ = Value; }

  // A field for this definition, owned by Owner, in the definitions'
  // dataset: its name, size (for the types that have one), required and
  // read-only flags and field number come from here. A type without a
  // field class raises "Field '%s' is of an unknown type".
  TField* CreateField(TComponent* Owner);

  void Assign(TPersistent* Source) override;

 private:
  TFieldDefs* owner_;
  std::string name_;
  TFieldType dataType_;
  int size_;
  int precision_ = 0;
  int fieldNo_;
  TFieldAttributes attributes_;
};

class TFieldDefs : public TPersistent {
 public:
  explicit TFieldDefs(TDataSet* DataSet) : dataSet_(DataSet) {}

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TFieldDef* Items(int Index) const { return items_.at(Index).get(); }
  TFieldDef* operator[](int Index) const { return Items(Index); }
  // Adds a definition. FieldNo 0 numbers it by its position (1-based).
  TFieldDef* Add(const std::string& Name, TFieldType DataType, int Size = 0, bool Required = false,
                 int FieldNo = 0);
  void Clear();
  // The index of the definition of that name (case-insensitive), or -1.
  int IndexOf(const std::string& Name) const;
  // As IndexOf; an unknown name raises "Field '%s' not found" with the
  // dataset's name.
  TFieldDef* Find(const std::string& Name) const;
  bool Updated() const { return updated_; }
  void SetUpdated(bool Value) { updated_ = Value; }
  // Reads the definitions from the dataset's source when they are not up
  // to date (also while the dataset is closed).
  void Update();

  void Assign(TPersistent* Source) override;

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
  bool updated_ = false;
};
