/*
 * Moves field values between callers and the dataset's current record. Raw reads and writes meet
 * in GetData and SetData, which hand the buffer to the dataset, except that reads made during
 * Validate come from the pending buffer. The base value conversions raise an access error, so a
 * derived class supports a type by overriding its getter and setter. Changes of dataset, kind or
 * size first call the dataset's CheckInactive.
 */
#include "platform/data/field.h"

#include <cstring>

#include "platform/data/data_set.h"
#include "platform/data/db_error.h"
#include "platform/data/fields.h"
#include "platform/rtl/collation.h"

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() {
  // Leaves the field list first, so that the dataset does not keep a pointer to a destroyed field.
  if (dataSet_) dataSet_->Fields()->Remove(this);
}

void TField::SetDataSet(TDataSet* Value) {
  if (Value == dataSet_) return;
  // All checks run before the first list change, so an error raised by one leaves the field in its
  // old dataset.
  if (dataSet_) dataSet_->CheckInactive();
  if (Value) {
    Value->CheckInactive();
    Value->Fields()->CheckFieldName(fieldName_);
  }
  if (dataSet_) dataSet_->Fields()->Remove(this);
  if (Value) Value->Fields()->Add(this);
}

void TField::SetFieldName(const std::string& Value) {
  // A change of case only skips the check, because the field is itself listed under that name.
  if (dataSet_ && !SameText(Value, fieldName_)) dataSet_->Fields()->CheckFieldName(Value);
  fieldName_ = Value;
}

void TField::SetFieldKind(TFieldKind Value) {
  if (dataSet_) dataSet_->CheckInactive();
  fieldKind_ = Value;
}

void TField::SetSize(int Value) {
  if (dataSet_) dataSet_->CheckInactive();
  size_ = Value;
}

int TField::Index() const { return dataSet_ ? dataSet_->Fields()->IndexOf(this) : -1; }

bool TField::IsValidChar(char) const { return true; }

void TField::CalcLookupValue() {
  // The field must belong to a dataset here, since its key values come from there. The result
  // passes through SetValue, so a Null result clears the field.
  if (lookupDataSet_ && lookupDataSet_->Active())
    SetValue(lookupDataSet_->Lookup(lookupKeyFields_, dataSet_->FieldValues(keyFields_),
                                    lookupResultField_));
}

// --- Raw data ----------------------------------------------------------------------

bool TField::GetData(void* Buffer, bool NativeFormat) const {
  if (dataSet_ && !validating_) [[likely]]
    return dataSet_->GetFieldData(const_cast<TField*>(this), Buffer, NativeFormat);
  return GetDataOtherwise(Buffer, NativeFormat);
}

bool TField::GetDataOtherwise(void* Buffer, bool NativeFormat) const {
  if (!dataSet_) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  // Inside OnValidate the field shows the value being written.
  const void* value = *static_cast<const void* const*>(validating_);
  // The pending value itself is null, which reads as a null field.
  if (!value) return false;
  if (Buffer) {
    if (NativeFormat)
      CopyData(value, Buffer);
    else
      dataSet_->DataConvert(const_cast<TField*>(this), value, Buffer, false);
  }
  return true;
}

int TField::GetTextView(std::string_view& Text) const {
  // The dataset's view would show the stored record rather than the value being written, so none
  // is offered during validation.
  if (!dataSet_ || validating_) return -1;
  return dataSet_->GetFieldTextView(const_cast<TField*>(this), Text);
}

int TField::GetBlobText(std::string& Text) const {
  if (!dataSet_ || validating_) return -1;
  return dataSet_->GetBlobFieldText(const_cast<TField*>(this), Text);
}

void TField::SetData(const void* Buffer, bool NativeFormat) {
  if (!dataSet_) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  dataSet_->SetFieldData(this, Buffer, NativeFormat);
}

void TField::CopyData(const void* Source, void* Dest) const {
  std::memcpy(Dest, Source, DataSize());
}

// Without a buffer nothing is copied; inside OnValidate this tests the pending value.
bool TField::IsNull() const { return !GetData(nullptr); }

void TField::Validate(const void* Buffer) {
  if (!OnValidate) return;
  const void* value = Buffer;
  // Holds the address of the local pointer, not the pointer itself, so validating a null value
  // still differs from not validating. That address dies with this call, so both the normal and
  // the throwing exit must reset it.
  validating_ = &value;
  try {
    OnValidate(this);
  } catch (...) {
    validating_ = nullptr;
    throw;
  }
  validating_ = nullptr;
}

void TField::FocusControl() {
  if (dataSet_) dataSet_->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(this));
}

// --- Values -------------------------------------------------------------------------

void TField::AccessError(const std::string& TypeName) const {
  DatabaseErrorFmt(SFieldAccessError, {DisplayName(), TypeName});
}

// These need no return statement because AccessError never returns.
std::string TField::GetAsString() const { AccessError("String"); }
int32_t TField::GetAsInteger() const { AccessError("Integer"); }
double TField::GetAsFloat() const { AccessError("Float"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
Variant TField::GetAsVariant() const { AccessError("Variant"); }
void TField::SetVarValue(const Variant&) { AccessError("Variant"); }

void TField::SetAsString(const std::string&) { AccessError("String"); }
void TField::SetAsInteger(int32_t) { AccessError("Integer"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
// Currency goes through the float setter, so a class that overrides SetAsFloat supports both.
void TField::SetAsCurrency(double Value) { SetAsFloat(Value); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }

Variant TField::Value() const {
  // Null is tested first because a getter may hide it: a null date field's GetAsDateTime gives
  // 0.0.
  if (IsNull()) return Null();
  return GetAsVariant();
}

void TField::SetValue(const Variant& Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else
    SetVarValue(Value);
}

Variant TField::OldValue() const {
  // The dataset picks the old, new or current value by the state passed, so these three methods
  // need a field that has a dataset.
  return dataSet_->GetStateFieldValue(dsOldValue, const_cast<TField*>(this));
}

Variant TField::NewValue() const {
  return dataSet_->GetStateFieldValue(dsNewValue, const_cast<TField*>(this));
}

Variant TField::CurValue() const {
  return dataSet_->GetStateFieldValue(dsCurValue, const_cast<TField*>(this));
}

// The base ignores the display flag, so both forms are the same unless a derived class overrides
// this.
void TField::GetText(std::string& Text, bool) const { Text = GetAsString(); }

std::string TField::Text() const {
  std::string text;
  // The handler replaces GetText entirely and starts from an empty string, so one that sets
  // nothing yields empty text.
  if (OnGetText)
    OnGetText(const_cast<TField*>(this), text, false);
  else
    GetText(text, false);
  return text;
}

std::string TField::DisplayText() const {
  std::string text;
  if (OnGetText)
    OnGetText(const_cast<TField*>(this), text, true);
  else
    GetText(text, true);
  return text;
}

void TField::SetText(const std::string& Value) {
  // An assigned handler takes over the write: the field changes only if the handler stores a
  // value.
  if (OnSetText)
    OnSetText(this, Value);
  else
    SetAsString(Value);
}
