#pragma once
// The layer's tagged value TDbVariant (a kind and the payload of that kind)
// and IDbVariantManager, the interface through which every conversion,
// comparison and operator on such values goes. The managers themselves are
// in variant_manager.h.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/interfaces.h"

// Raised by the variant managers with "Types mismatch" or "Unsupported
// operation".
MX_DECLARE_EXCEPTION(EDbVariantException, Exception);

enum TDbVariantKind : uint8_t {
  vkNull,
  vkBoolean,
  vkInteger,
  vkFloat,
  vkString,
  vkUnicodeString,
  vkDateTime,
  vkPointer,
  vkInterface,
};

// A plain value record. All payload fields exist side by side; only the one
// that belongs to Kind is meaningful. The managers' setters write Kind and
// that one field and leave the others as they were.
struct TDbVariant {
  TDbVariantKind Kind = vkNull;
  bool Boolean = false;
  int64_t Integer = 0;
  long double Float = 0;
  std::string String;  // cp1250
  std::u16string UnicodeString;
  TDateTime DateTime = 0;
  void* Pointer = nullptr;
  Ref<IInterface> Interface;
};

using TDbVariantDynArray = std::vector<TDbVariant>;

// Values of one kind each; the other fields keep their defaults.
inline TDbVariant DbBoolean(bool value) {
  TDbVariant result;
  result.Kind = vkBoolean;
  result.Boolean = value;
  return result;
}
inline TDbVariant DbInteger(int64_t value) {
  TDbVariant result;
  result.Kind = vkInteger;
  result.Integer = value;
  return result;
}
inline TDbVariant DbFloat(long double value) {
  TDbVariant result;
  result.Kind = vkFloat;
  result.Float = value;
  return result;
}
inline TDbVariant DbString(std::string value) {
  TDbVariant result;
  result.Kind = vkString;
  result.String = std::move(value);
  return result;
}
inline TDbVariant DbUnicodeString(std::u16string value) {
  TDbVariant result;
  result.Kind = vkUnicodeString;
  result.UnicodeString = std::move(value);
  return result;
}
inline TDbVariant DbDateTime(TDateTime value) {
  TDbVariant result;
  result.Kind = vkDateTime;
  result.DateTime = value;
  return result;
}
inline TDbVariant DbPointer(void* value) {
  TDbVariant result;
  result.Kind = vkPointer;
  result.Pointer = value;
  return result;
}

// Conversion, comparison and arithmetic on tagged values. The first value's
// kind decides what a comparison or an operator does; the second value is
// converted to what it needs through the manager's own getters, so the rules
// of Convert reach every operation. Conversions the rules do not allow raise
// EDbVariantException "Types mismatch"; operators on kinds they do not take
// raise it with "Unsupported operation". A null first value gives a null
// result for every operator.
class IDbVariantManager : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{DAA373D9-1A98-4AA8-B65E-4C23167EE83F}")

  virtual bool IsNull(const TDbVariant& Value) = 0;
  virtual void SetNull(TDbVariant& Value) = 0;
  // A value of kind `NewType` converted from `Value`.
  virtual TDbVariant Convert(const TDbVariant& Value, TDbVariantKind NewType) = 0;
  // Copies Kind and the payload of that kind into `DstValue`.
  virtual void Assign(const TDbVariant& SrcValue, TDbVariant& DstValue) = 0;
  virtual void Clone(const TDbVariant& SrcValue, TDbVariant& DstValue) = 0;
  // Negative, zero or positive (-1, 0, 1).
  virtual int Compare(const TDbVariant& Value1, const TDbVariant& Value2) = 0;

  virtual bool ToBoolean(const TDbVariant& Value) = 0;
  virtual int64_t ToInteger(const TDbVariant& Value) = 0;
  virtual long double ToFloat(const TDbVariant& Value) = 0;
  virtual std::string ToString(const TDbVariant& Value) = 0;
  virtual std::u16string ToUnicodeString(const TDbVariant& Value) = 0;
  virtual TDateTime ToDateTime(const TDbVariant& Value) = 0;
  virtual void* ToPointer(const TDbVariant& Value) = 0;
  virtual Ref<IInterface> ToInterface(const TDbVariant& Value) = 0;

  virtual void SetBoolean(TDbVariant& Value, bool Data) = 0;
  virtual void SetInteger(TDbVariant& Value, int64_t Data) = 0;
  virtual void SetFloat(TDbVariant& Value, long double Data) = 0;
  virtual void SetString(TDbVariant& Value, const std::string& Data) = 0;
  virtual void SetUnicodeString(TDbVariant& Value, const std::u16string& Data) = 0;
  virtual void SetDateTime(TDbVariant& Value, TDateTime Data) = 0;
  virtual void SetPointer(TDbVariant& Value, void* Data) = 0;
  virtual void SetInterface(TDbVariant& Value, const Ref<IInterface>& Data) = 0;

  virtual TDbVariant Add(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Subtract(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Multiply(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Divide(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Modulo(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Power(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant And(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Or(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Xor(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Not(const TDbVariant& Value) = 0;
  virtual TDbVariant Negate(const TDbVariant& Value) = 0;

  // vkBoolean values from the sign of Compare.
  virtual TDbVariant Equal(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant NotEqual(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Greater(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant Less(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant GreaterOrEqual(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
  virtual TDbVariant LessOrEqual(const TDbVariant& Value1, const TDbVariant& Value2) = 0;
};
MX_REGISTER_INTERFACE(IDbVariantManager);
