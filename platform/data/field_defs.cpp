/*
 * Turns column descriptions into live field objects. A definition is added to its collection,
 * found there by name and asked to create a field; that call picks the class from the data type,
 * copies the definition's settings over and joins the field to the collection's dataset. The
 * collection owns its definitions, while a created field belongs to the component passed in. An
 * up-to-date flag decides whether Update asks the dataset to read its definitions again.
 */
#include "platform/data/field_defs.h"

#include "platform/data/blob_fields.h"
#include "platform/data/data_set.h"
#include "platform/data/date_time_fields.h"
#include "platform/data/db_error.h"
#include "platform/data/numeric_fields.h"
#include "platform/data/string_fields.h"
#include "platform/rtl/collation.h"

TField* CreateFieldOfType(TFieldType Type, TComponent* Owner) {
  switch (Type) {
    case ftString:
    case ftFixedChar:
      return new TStringField(Owner);
    case ftWideString:
      return new TWideStringField(Owner);
    case ftSmallint:
      return new TSmallintField(Owner);
    case ftInteger:
      return new TIntegerField(Owner);
    case ftAutoInc:
      return new TAutoIncField(Owner);
    case ftLargeint:
      return new TLargeintField(Owner);
    case ftBoolean:
      return new TBooleanField(Owner);
    case ftFloat:
      return new TFloatField(Owner);
    case ftCurrency:
      return new TCurrencyField(Owner);
    case ftDate:
      return new TDateField(Owner);
    case ftTime:
      return new TTimeField(Owner);
    case ftDateTime:
      return new TDateTimeField(Owner);
    case ftBytes:
      return new TBytesField(Owner);
    case ftBlob:
      return new TBlobField(Owner);
    case ftMemo:
      return new TMemoField(Owner);
    case ftFmtMemo: {
      TField* field = new TMemoField(Owner);
      // ftFmtMemo shares its class with ftMemo, so the type is written over after construction to
      // keep the two apart.
      field->dataType_ = ftFmtMemo;
      return field;
    }
    case ftGraphic:
      return new TGraphicField(Owner);
    default:
      return nullptr;
  }
}

// --- TFieldDef ----------------------------------------------------------------------

TFieldDef::TFieldDef(TFieldDefs* Owner, const std::string& Name, TFieldType DataType, int Size,
                     bool Required, int FieldNo)
    : owner_(Owner), name_(Name), dataType_(DataType), size_(Size), fieldNo_(FieldNo) {
  SetRequired(Required);
}

void TFieldDef::SetRequired(bool Value) {
  if (Value)
    attributes_.Include(faRequired);
  else
    attributes_.Exclude(faRequired);
}

TField* TFieldDef::CreateField(TComponent* Owner) {
  TField* field = CreateFieldOfType(dataType_, Owner);
  // Raised before the try block, since there is no field to free yet; the code below relies on a
  // non-null pointer.
  if (!field) DatabaseErrorFmt(SUnknownFieldType, {name_}, owner_->DataSet());
  try {
    field->SetFieldName(name_);
    // Only these four types take the definition's size; a size of 10 on an ftInteger definition is
    // ignored.
    switch (dataType_) {
      case ftString:
      case ftFixedChar:
      case ftWideString:
      case ftBytes:
        field->SetSize(size_);
        break;
      default:
        break;
    }
    field->SetRequired(Required());
    field->SetReadOnly(attributes_.Contains(faReadonly));
    // Precision 0 means none was given and leaves the field's default of 15; a positive one is
    // clamped by SetPrecision, so 1 becomes 2.
    if (auto* floatField = dynamic_cast<TFloatField*>(field); floatField && precision_ > 0)
      floatField->SetPrecision(precision_);
    field->SetDataSet(owner_->DataSet());
    field->fieldNo_ = fieldNo_;
  } catch (...) {
    // A half-configured field must not stay behind with its owner, so it is deleted before the
    // error goes on.
    delete field;
    throw;
  }
  return field;
}

void TFieldDef::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TFieldDef*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // owner_ is left alone: the definition takes over the content but stays in its own collection.
  name_ = source->name_;
  dataType_ = source->dataType_;
  size_ = source->size_;
  precision_ = source->precision_;
  fieldNo_ = source->fieldNo_;
  attributes_ = source->attributes_;
}

// --- TFieldDefs ---------------------------------------------------------------------

TFieldDef* TFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size, bool Required,
                           int FieldNo) {
  // Counted before the insertion: with two definitions present, the new one gets number 3.
  if (FieldNo == 0) FieldNo = Count() + 1;
  // Each definition has its own allocation, so returned pointers stay valid while the vector
  // grows, until Clear or Assign drops the items.
  items_.push_back(std::make_unique<TFieldDef>(this, Name, DataType, Size, Required, FieldNo));
  return items_.back().get();
}

void TFieldDefs::Clear() {
  items_.clear();
  updated_ = false;
}

int TFieldDefs::IndexOf(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i]->Name(), Name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& Name) const {
  int index = IndexOf(Name);
  if (index < 0) DatabaseErrorFmt(SFieldNotFound, {Name}, dataSet_);
  return items_[index].get();
}

void TFieldDefs::Update() {
  if (!updated_ && dataSet_) dataSet_->InitFieldDefs();
}

void TFieldDefs::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TFieldDefs*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  items_.clear();
  for (const auto& item : source->items_) {
    // Add numbers the copy by position; the Assign that follows replaces that with the source's
    // own field number.
    TFieldDef* def = Add(item->Name(), item->DataType());
    def->Assign(item.get());
  }
}
