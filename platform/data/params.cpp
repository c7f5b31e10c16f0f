#include "platform/data/params.h"

#include <algorithm>

#include "platform/data/db_error.h"
#include "platform/data/field.h"
#include "platform/rtl/collation.h"

namespace {

// The data type a Variant's tag stands for (ftUnknown for none).
TFieldType VarTypeToDataType(TVarType type) {
  switch (type) {
    case varSmallint:
    case varShortInt:
    case varByte:
      return ftSmallint;
    case varInteger:
    case varWord:
    case varLongWord:
      return ftInteger;
    case varInt64:
      return ftLargeint;
    case varSingle:
    case varDouble:
      return ftFloat;
    case varCurrency:
      return ftCurrency;
    case varDate:
      return ftDateTime;
    case varBoolean:
      return ftBoolean;
    case varString:
      return ftString;
    case varOleStr:
      return ftWideString;
    default:
      return ftUnknown;
  }
}

}  // namespace

// --- TParam ------------------------------------------------------------------------------

void TParam::Clear() { value_ = Null(); }

void TParam::SetValue(const Variant& Value) {
  if (dataType_ == ftUnknown) dataType_ = VarTypeToDataType(VarType(Value));
  value_ = Value;
  bound_ = true;
}

void TParam::SetTypedValue(TFieldType Type, const Variant& Value) {
  dataType_ = Type;
  value_ = Value;
  bound_ = true;
}

std::string TParam::AsString() const { return IsNull() ? std::string() : value_.AsString(); }

int32_t TParam::AsInteger() const {
  if (IsNull()) return 0;
  if (VarType(value_) == varInt64) return static_cast<int32_t>(value_.AsInt64());
  return value_.AsInteger();
}

bool TParam::AsBoolean() const { return !IsNull() && value_.AsBoolean(); }

double TParam::AsFloat() const { return IsNull() ? 0.0 : value_.AsDouble(); }

TDateTime TParam::AsDateTime() const { return IsNull() ? 0.0 : value_.AsDateTime(); }

void TParam::SetAsString(const std::string& Value) { SetTypedValue(ftString, Variant(Value)); }
void TParam::SetAsInteger(int32_t Value) { SetTypedValue(ftInteger, Variant(Value)); }
void TParam::SetAsSmallInt(int32_t Value) { SetTypedValue(ftSmallint, Variant(Value)); }
void TParam::SetAsBoolean(bool Value) { SetTypedValue(ftBoolean, Variant(Value)); }
void TParam::SetAsFloat(double Value) { SetTypedValue(ftFloat, Variant(Value)); }
void TParam::SetAsCurrency(double Value) {
  SetTypedValue(ftCurrency, Variant::FromCurrency(Value));
}
void TParam::SetAsDateTime(TDateTime Value) {
  SetTypedValue(ftDateTime, Variant::FromDateTime(Value));
}
void TParam::SetAsDate(TDateTime Value) { SetTypedValue(ftDate, Variant::FromDateTime(Value)); }
void TParam::SetAsTime(TDateTime Value) { SetTypedValue(ftTime, Variant::FromDateTime(Value)); }
void TParam::SetAsMemo(const std::string& Value) { SetTypedValue(ftMemo, Variant(Value)); }
void TParam::SetAsBlob(const std::string& Value) { SetTypedValue(ftBlob, Variant(Value)); }

void TParam::AssignFieldValue(TField* Field, const Variant& Value) {
  if (!Field) return;
  dataType_ = Field->DataType();
  value_ = VarIsEmpty(Value) ? Null() : Value;
  bound_ = true;
}

void TParam::AssignField(TField* Field) {
  if (!Field) return;
  AssignFieldValue(Field, Field->Value());
  name_ = Field->FieldName();
}

void TParam::Assign(TPersistent* Source) {
  if (auto* param = dynamic_cast<TParam*>(Source)) {
    name_ = param->name_;
    dataType_ = param->dataType_;
    paramType_ = param->paramType_;
    value_ = param->value_;
    bound_ = param->bound_;
  } else if (auto* field = dynamic_cast<TField*>(Source)) {
    AssignField(field);
  } else {
    TPersistent::Assign(Source);
  }
}

// --- TParams ------------------------------------------------------------------------------

void TParams::Clear() { items_.clear(); }

TParam* TParams::CreateParam(TFieldType FldType, const std::string& ParamName,
                             TParamType ParamType) {
  items_.push_back(std::make_unique<TParam>(this, ParamName, FldType, ParamType));
  return items_.back().get();
}

void TParams::RemoveParam(TParam* Value) {
  std::erase_if(items_, [Value](const std::unique_ptr<TParam>& p) { return p.get() == Value; });
}

TParam* TParams::FindParam(const std::string& Value) const {
  for (const auto& param : items_)
    if (SameText(param->Name(), Value)) return param.get();
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& Value) const {
  TParam* param = FindParam(Value);
  if (!param) DatabaseErrorFmt(SParameterNotFound, {Value}, dynamic_cast<TComponent*>(owner_));
  return param;
}

void TParams::AssignValues(TParams* Value) {
  for (int i = 0; i < Value->Count(); ++i)
    if (TParam* param = FindParam(Value->Items(i)->Name())) param->Assign(Value->Items(i));
}

void TParams::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TParams*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this) return;
  items_.clear();
  for (const auto& param : source->items_) {
    TParam* copy = CreateParam(ftUnknown, std::string(), ptUnknown);
    copy->Assign(param.get());
  }
}
