// TDbAnyValue: the boxed value's getters and equality go through the lenient
// manager.

#include "db/core/any_value.h"

#include "db/core/variant_manager.h"

TDbAnyValue::TDbAnyValue(const TDbVariant& Value) : value_(Value) {}

Ref<TDbAnyValue> TDbAnyValue::CreateFromString(const std::string& Value) {
  TDbVariant value;
  DefaultVariantManager()->SetString(value, Value);
  return Ref<TDbAnyValue>(new TDbAnyValue(value));
}

// Only the kind tag counts: a boxed empty string is not null.
bool TDbAnyValue::IsNull() { return value_.Kind == vkNull; }

bool TDbAnyValue::GetBoolean() { return LenientVariantManager()->ToBoolean(value_); }

int64_t TDbAnyValue::GetInteger() { return LenientVariantManager()->ToInteger(value_); }

long double TDbAnyValue::GetFloat() { return LenientVariantManager()->ToFloat(value_); }

std::string TDbAnyValue::GetString() { return LenientVariantManager()->ToString(value_); }

std::u16string TDbAnyValue::GetUnicodeString() {
  return LenientVariantManager()->ToUnicodeString(value_);
}

TDateTime TDbAnyValue::GetDateTime() { return LenientVariantManager()->ToDateTime(value_); }

bool TDbAnyValue::Equals(const Ref<IInterface>& Value) {
  if (!Value) return false;
  Ref<IDbAnyValue> other;
  if (!Supports<IDbAnyValue>(Value, other)) return TDbAbstractObject::Equals(Value);
  // The other value is read through the interface, so any implementation of IDbAnyValue can be
  // compared, not just this class.
  return LenientVariantManager()->Compare(value_, other->GetValue()) == 0;
}

// The class does not carry IDbClonnable, so TDbCollection::Clone shares boxes instead of calling
// this. Sharing does no harm, as a box has no method that changes its value.
Ref<IDbObject> TDbAnyValue::Clone() { return Ref<IDbObject>(new TDbAnyValue(value_)); }

std::string TDbAnyValue::ToString() { return GetString(); }
