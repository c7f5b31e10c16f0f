#pragma once
// TField: one column of a dataset's records. A field holds no value of its
// own: it reads and writes the value of the dataset's current record (as
// the dataset's state chooses it) through the dataset's GetFieldData and
// SetFieldData, in the field class's native buffer form, and converts that
// value to and from text, numbers, dates and variants. The classes for each
// data type are in string_fields.h, numeric_fields.h, date_time_fields.h and
// blob_fields.h.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/data/db_types.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

class TDataSet;
class TField;

// How a provider uses a field when it writes changes back.
enum TProviderFlag { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = TSet<TProviderFlag>;

using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const std::string& Text)>;

class TField : public TComponent {
 public:
  explicit TField(TComponent* AOwner);
  ~TField() override;

  // --- Identity --------------------------------------------------------------
  TDataSet* DataSet() const { return dataSet_; }
  // Moves the field to another dataset's field list (both closed).
  void SetDataSet(TDataSet* Value);
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value);
  // The label when one is set, else the field name.
  std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const std::string& Value) { displayLabel_ = Value; }
  std::string DisplayName() const { return DisplayLabel(); }
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind Value);
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  bool Lookup() const { return fieldKind_ == fkLookup; }
  // The column number in the dataset's source (set when the dataset binds
  // its fields): 1-based for data fields, -1 for calculated and lookup
  // fields, 0 while unbound.
  int FieldNo() const { return fieldNo_; }
  // The position in the dataset's field list, -1 without dataset.
  int Index() const;
  int Size() const { return size_; }
  void SetSize(int Value);
  // The number of bytes of the native buffer form.
  virtual int DataSize() const { return 0; }
  virtual bool IsBlob() const { return false; }
  bool Required() const { return required_; }
  void SetRequired(bool Value) { required_ = Value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value) { visible_ = Value; }
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(const std::string& Value) { editMask_ = Value; }
  TProviderFlags ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(TProviderFlags Value) { providerFlags_ = Value; }
  // Whether the character may be typed into the field.
  virtual bool IsValidChar(char InputChar) const;

  // --- Lookup fields -----------------------------------------------------------
  // The value of a lookup field is LookupResultField of the LookupDataSet
  // record whose LookupKeyFields equal this dataset's KeyFields.
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* Value) { lookupDataSet_ = Value; }
  const std::string& KeyFields() const { return keyFields_; }
  void SetKeyFields(const std::string& Value) { keyFields_ = Value; }
  const std::string& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const std::string& Value) { lookupKeyFields_ = Value; }
  const std::string& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const std::string& Value) { lookupResultField_ = Value; }
  // Sets a lookup field's value from its lookup dataset (left null when
  // that dataset is closed).
  void CalcLookupValue();

  // --- Raw data ------------------------------------------------------------------
  // Reads the value into Buffer (DataSize bytes); false for null. Without a
  // Buffer: whether the value is not null. A field without dataset raises
  // "Field '%s' has no dataset".
  bool GetData(void* Buffer, bool NativeFormat = true) const;
  // Writes Buffer (null: a null value).
  void SetData(const void* Buffer, bool NativeFormat = true);
  bool IsNull() const;
  virtual void Clear() { SetData(nullptr); }
  // Runs OnValidate with Buffer as the field's value (reads of the field
  // inside the handler see it).
  void Validate(const void* Buffer);
  void FocusControl();

  // --- Values ---------------------------------------------------------------------
  std::string AsString() const { return GetAsString(); }
  virtual void SetAsString(const std::string& Value);
  int32_t AsInteger() const { return GetAsInteger(); }
  virtual void SetAsInteger(int32_t Value);
  double AsFloat() const { return GetAsFloat(); }
  virtual void SetAsFloat(double Value);
  double AsCurrency() const { return GetAsCurrency(); }
  virtual void SetAsCurrency(double Value);
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  virtual void SetAsDateTime(TDateTime Value);
  bool AsBoolean() const { return GetAsBoolean(); }
  virtual void SetAsBoolean(bool Value);
  // Null for a null value.
  Variant Value() const;
  // Null (or Empty) clears the field.
  void SetValue(const Variant& Value);
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& Value) { SetValue(Value); }
  // The value before editing, as edited, and as the source now has it.
  Variant OldValue() const;
  Variant NewValue() const;
  Variant CurValue() const;
  // The text for editing and for display (OnGetText when assigned).
  std::string Text() const;
  void SetText(const std::string& Value);
  std::string DisplayText() const;

  // --- Events ---------------------------------------------------------------------
  // OnChange runs after each change of the field's value; OnValidate
  // before a value is written in the edit and insert states.
  TFieldNotifyEvent OnChange, OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

 protected:
  void SetDataType(TFieldType Value) { dataType_ = Value; }
  // Raises "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(const std::string& TypeName) const;
  // The derived classes' value conversions; the base raises AccessError.
  virtual std::string GetAsString() const;
  virtual int32_t GetAsInteger() const;
  virtual double GetAsFloat() const;
  virtual double GetAsCurrency() const { return GetAsFloat(); }
  virtual TDateTime GetAsDateTime() const;
  virtual bool GetAsBoolean() const;
  // The value of a non-null field.
  virtual Variant GetAsVariant() const;
  // Writes a value that is neither Null nor Empty.
  virtual void SetVarValue(const Variant& Value);
  // The field's text; DisplayText asks for the display form.
  virtual void GetText(std::string& Text, bool DisplayText) const;
  // Copies a native value (used while validating); the base copies
  // DataSize bytes.
  virtual void CopyData(const void* Source, void* Dest) const;
  // The value's text as the dataset's view of its record
  // (TDataSet::GetFieldTextView; not while validating): 1, 0 for null, -1
  // when there is none.
  int GetTextView(std::string_view& Text) const;
  // A blob field's content as the dataset reads it without a stream
  // (TDataSet::GetBlobFieldText; not while validating): 1, 0 for null or
  // empty, -1 when there is no such reading.
  int GetBlobText(std::string& Text) const;

 private:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;
  friend TField* CreateFieldOfType(TFieldType Type, TComponent* Owner);

  // GetData without a dataset (raises) or while validating.
  [[gnu::noinline]] bool GetDataOtherwise(void* Buffer, bool NativeFormat) const;

  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  std::string displayLabel_;
  std::string editMask_;
  std::string keyFields_;
  std::string lookupKeyFields_;
  std::string lookupResultField_;
  TDataSet* lookupDataSet_ = nullptr;
  TFieldType dataType_ = ftUnknown;
  TFieldKind fieldKind_ = fkData;
  TProviderFlags providerFlags_{pfInUpdate, pfInWhere};
  int fieldNo_ = 0;
  int size_ = 0;
  bool required_ = false;
  bool readOnly_ = false;
  bool visible_ = true;
  // While OnValidate runs: the address of the value being written.
  const void* const* validating_ = nullptr;
};
