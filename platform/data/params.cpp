/*
 * Holds named, typed parameter values and converts the whole list to and from a binary string. A
 * parameter takes its type from the setter used, from a field, or, if still unknown, from the
 * first value that has a matching type; setting a value also marks it as bound. The list owns its
 * parameters and finds them by name regardless of case. WriteData and ReadData must agree on the
 * order and width of each item, and ParamDataProperty exposes this pair as a property of any
 * object that can supply a list.
 */
#include "platform/data/params.h"

#include <algorithm>
#include <cstring>

#include "platform/data/db_error.h"
#include "platform/data/field.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/exceptions.h"

namespace {

// The data type a Variant's tag stands for (ftUnknown for none).
TFieldType VarTypeToDataType(TVarType type) {
  // Small kinds are widened to the nearest field type that holds them: a byte's 255 fits a
  // smallint, but a word's 65535 does not and becomes ftInteger.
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
    // Null and empty values land here, so a parameter of unknown type stays open until a typed
    // value arrives.
    default:
      return ftUnknown;
  }
}

}  // namespace

// --- TParam ------------------------------------------------------------------------------

void TParam::Clear() { value_ = Null(); }

void TParam::SetValue(const Variant& Value) {
  // Only an unknown type is derived from the value. Once it is ftInteger, a later SetValue with a
  // double changes value_ but leaves the type at ftInteger.
  if (dataType_ == ftUnknown) dataType_ = VarTypeToDataType(VarType(Value));
  value_ = Value;
  bound_ = true;
}

// Unlike SetValue, replaces the type each time; the SetAs setters go through here, so the last one
// called decides the type.
void TParam::SetTypedValue(TFieldType Type, const Variant& Value) {
  dataType_ = Type;
  value_ = Value;
  bound_ = true;
}

std::string TParam::AsString() const { return IsNull() ? std::string() : value_.AsString(); }

int32_t TParam::AsInteger() const {
  if (IsNull()) return 0;
  // A 64-bit value is cut to its low 32 bits, so 4294967297 gives 1; other kinds are left to the
  // variant's own conversion.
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
  // An empty variant is stored as null, so a parameter filled from a field is bound to null rather
  // than left without a value.
  value_ = VarIsEmpty(Value) ? Null() : Value;
  bound_ = true;
}

void TParam::AssignField(TField* Field) {
  if (!Field) return;
  // Also takes over the field's name, which AssignFieldValue leaves as it was.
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
  // Matches by address and destroys the parameter, so the caller's pointer is dangling afterwards.
  // A pointer that is not in the list changes nothing.
  std::erase_if(items_, [Value](const std::unique_ptr<TParam>& p) { return p.get() == Value; });
}

TParam* TParams::FindParam(const std::string& Value) const {
  for (const auto& param : items_)
    if (SameText(param->Name(), Value)) return param.get();
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& Value) const {
  TParam* param = FindParam(Value);
  // The cast yields null when the owner is not a component, and the error is then raised without
  // one.
  if (!param) DatabaseErrorFmt(SParameterNotFound, {Value}, dynamic_cast<TComponent*>(owner_));
  return param;
}

void TParams::AssignValues(TParams* Value) {
  // Names without a counterpart here are skipped and no parameter is added. A match copies the
  // type, kind and bound flag along with the value.
  for (int i = 0; i < Value->Count(); ++i)
    if (TParam* param = FindParam(Value->Items(i)->Name())) param->Assign(Value->Items(i));
}

void TParams::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TParams*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // Clearing the list first would destroy the source when a list is assigned to itself.
  if (source == this) return;
  items_.clear();
  for (const auto& param : source->items_) {
    TParam* copy = CreateParam(ftUnknown, std::string(), ptUnknown);
    copy->Assign(param.get());
  }
}

// --- Stored form ----------------------------------------------------------------------------

namespace {

constexpr char kCollectionHeader = 0x0E;
constexpr char kItemMarker = 0x01;
constexpr char kEndMarker = 0x00;

// Writes the low bytes first whatever the machine's byte order: 0x0102 in two bytes becomes 02 01.
void PutInt(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutDouble(std::string& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutInt(out, bits, 8);
}

void PutText(std::string& out, const std::string& text) {
  // The length prefix lets the text contain any byte, zero included: "ab" is stored as 2 in four
  // bytes, then the two characters.
  PutInt(out, text.size(), 4);
  out += text;
}

// Reads back what the Put functions write, moving a position forward through the data. It keeps a
// reference, so the string must outlive the reader.
class DataReader {
 public:
  explicit DataReader(const std::string& data) : data_(data) {}
  uint64_t Int(int bytes) {
    Need(bytes);
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
      value |= static_cast<uint64_t>(static_cast<uint8_t>(data_[pos_++])) << (8 * i);
    return value;
  }
  double Double() {
    uint64_t bits = Int(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string Text() {
    auto size = static_cast<std::size_t>(Int(4));
    Need(size);
    std::string text = data_.substr(pos_, size);
    pos_ += size;
    return text;
  }
  char Byte() { return static_cast<char>(Int(1)); }

 private:
  void Need(std::size_t n) const {
    // pos_ never passes the end, because each read is checked here first; the subtraction
    // therefore cannot wrap, as adding a huge n to pos_ could.
    if (data_.size() - pos_ < n) throw EReadError("Error reading ParamData");
  }
  const std::string& data_;
  std::size_t pos_ = 0;
};

void WriteValue(std::string& out, const Variant& value) {
  TVarType type = VarType(value);
  switch (type) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      PutInt(out, type, 2);
      // All integer kinds share one 8-byte form; the tag before it lets ReadValue restore the
      // original kind. Negative numbers survive the unsigned cast, -1 being stored as eight bytes
      // of FF.
      PutInt(out, static_cast<uint64_t>(value.AsInt64()), 8);
      return;
    case varSingle:
    case varDouble:
    case varDate:
    case varCurrency:
      PutInt(out, type, 2);
      PutDouble(out, value.AsDouble());
      return;
    case varBoolean:
      PutInt(out, type, 2);
      PutInt(out, value.AsBoolean() ? 1 : 0, 1);
      return;
    case varString:
      PutInt(out, type, 2);
      PutText(out, value.AsString());
      return;
    case varOleStr: {
      PutInt(out, type, 2);
      std::u16string text = value.AsWideString();
      // The count is in UTF-16 units, not bytes, so a character outside the basic plane counts as
      // two.
      PutInt(out, text.size(), 4);
      for (char16_t c : text) PutInt(out, c, 2);
      return;
    }
    case varEmpty:
      PutInt(out, varEmpty, 2);
      return;
    default:
      // A kind without a stored form is written as null, which keeps the data readable but drops
      // the value.
      PutInt(out, varNull, 2);
      return;
  }
}

Variant ReadValue(DataReader& in) {
  auto type = static_cast<TVarType>(in.Int(2));
  switch (type) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return VarAsType(Variant(static_cast<long long>(in.Int(8))), type);
    case varDate:
      return Variant::FromDateTime(in.Double());
    case varCurrency:
      return Variant::FromCurrency(in.Double());
    case varSingle:
    case varDouble:
      return VarAsType(Variant(in.Double()), type);
    case varBoolean:
      return Variant(in.Int(1) != 0);
    case varString:
      return Variant(in.Text());
    case varOleStr: {
      auto size = static_cast<std::size_t>(in.Int(4));
      std::u16string text;
      // Grown unit by unit with no memory reserved from the count, so a count larger than the data
      // ends in a read error.
      for (std::size_t i = 0; i < size; ++i) text += static_cast<char16_t>(in.Int(2));
      return Variant(std::move(text));
    }
    case varEmpty:
      return Variant();
    case varNull:
      return Null();
    default:
      throw EReadError("Error reading ParamData");
  }
}

}  // namespace

// An empty list gives just two bytes, the header and the end marker.
std::string TParams::WriteData() const {
  std::string out(1, kCollectionHeader);
  for (const auto& param : items_) {
    out += kItemMarker;
    PutText(out, param->Name());
    PutInt(out, static_cast<uint64_t>(param->DataType()), 2);
    PutInt(out, static_cast<uint64_t>(param->ParamType()), 1);
    PutInt(out, param->Bound() ? 1 : 0, 1);
    WriteValue(out, param->Value());
  }
  out += kEndMarker;
  return out;
}

void TParams::ReadData(const std::string& Data) {
  DataReader in(Data);
  if (in.Byte() != kCollectionHeader) throw EReadError("Error reading ParamData");
  // Items are collected apart and moved in only after the end marker, so an error halfway leaves
  // the current list unchanged.
  std::vector<std::unique_ptr<TParam>> items;
  for (char marker = in.Byte(); marker != kEndMarker; marker = in.Byte()) {
    if (marker != kItemMarker) throw EReadError("Error reading ParamData");
    auto param = std::make_unique<TParam>(this);
    param->SetName(in.Text());
    auto dataType = static_cast<int>(in.Int(2));
    auto paramType = static_cast<int>(in.Int(1));
    // Both numbers come from unsigned reads and cannot be negative, so the upper limits are enough
    // before the casts to the enums.
    if (dataType > ftTimeStamp || paramType > ptResult) throw EReadError("Error reading ParamData");
    param->SetDataType(static_cast<TFieldType>(dataType));
    param->SetParamType(static_cast<TParamType>(paramType));
    bool bound = in.Int(1) != 0;
    Variant value = ReadValue(in);
    param->SetValue(value);
    // Must follow SetValue, which marks the parameter as bound: a stored flag of 0 would otherwise
    // come back as 1.
    param->SetBound(bound);
    items.push_back(std::move(param));
  }
  items_ = std::move(items);
}

// Each callback holds its own copy of GetParams, so the property outlives this call. An empty list
// is reported as not stored.
TPropertyInfo ParamDataProperty(std::function<TParams*(const TObject*)> GetParams) {
  TPropertyInfo p;
  p.Name = "ParamData";
  p.Kind = pkBinary;
  p.TypeName = "Binary";
  p.GetText = [GetParams](const TObject* o) { return GetParams(o)->WriteData(); };
  p.SetText = [GetParams](TObject* o, const std::string& t) { GetParams(o)->ReadData(t); };
  p.Stored = [GetParams](const TObject* o) { return GetParams(o)->Count() > 0; };
  return p;
}
