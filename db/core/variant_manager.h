#pragma once
// The two variant managers and the process-wide shared values:
// TDbDefaultVariantManager converts only where nothing is lost or invented;
// TDbSoftVariantManager also converts between numbers, texts, Booleans and
// dates. They differ only in Convert, which every other operation calls, so
// the lenient rules reach comparisons and operators too.

#include "db/core/db_variant.h"

class TDbDefaultVariantManager : public TInterfacedObject, public virtual IDbVariantManager {
 public:
  bool IsNull(const TDbVariant& Value) final;
  void SetNull(TDbVariant& Value) final;
  // The strict rules: null to anything, Boolean to Integer and Float, Integer
  // to Float, String and UnicodeString to each other, every kind to itself.
  TDbVariant Convert(const TDbVariant& Value, TDbVariantKind NewType) override;
  void Assign(const TDbVariant& SrcValue, TDbVariant& DstValue) final;
  void Clone(const TDbVariant& SrcValue, TDbVariant& DstValue) final;
  int Compare(const TDbVariant& Value1, const TDbVariant& Value2) final;

  bool ToBoolean(const TDbVariant& Value) final;
  int64_t ToInteger(const TDbVariant& Value) final;
  long double ToFloat(const TDbVariant& Value) final;
  std::string ToString(const TDbVariant& Value) final;
  std::u16string ToUnicodeString(const TDbVariant& Value) final;
  TDateTime ToDateTime(const TDbVariant& Value) final;
  void* ToPointer(const TDbVariant& Value) final;
  Ref<IInterface> ToInterface(const TDbVariant& Value) final;

  void SetBoolean(TDbVariant& Value, bool Data) final;
  void SetInteger(TDbVariant& Value, int64_t Data) final;
  void SetFloat(TDbVariant& Value, long double Data) final;
  void SetString(TDbVariant& Value, const std::string& Data) final;
  void SetUnicodeString(TDbVariant& Value, const std::u16string& Data) final;
  void SetDateTime(TDbVariant& Value, TDateTime Data) final;
  void SetPointer(TDbVariant& Value, void* Data) final;
  void SetInterface(TDbVariant& Value, const Ref<IInterface>& Data) final;

  // Integer Add, Multiply, Divide and Negate raise EIntOverflow when the
  // result does not fit; Subtract wraps. Integer Divide and Modulo by zero
  // raise EDivByZero. Float results that would be infinite or NaN raise the
  // platform's floating-point errors.
  TDbVariant Add(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Subtract(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Multiply(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Divide(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Modulo(const TDbVariant& Value1, const TDbVariant& Value2) final;
  // Always a Float.
  TDbVariant Power(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant And(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Or(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Xor(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Not(const TDbVariant& Value) final;
  TDbVariant Negate(const TDbVariant& Value) final;

  TDbVariant Equal(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant NotEqual(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Greater(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant Less(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant GreaterOrEqual(const TDbVariant& Value1, const TDbVariant& Value2) final;
  TDbVariant LessOrEqual(const TDbVariant& Value1, const TDbVariant& Value2) final;

 protected:
  [[noreturn]] static void RaiseTypeMismatch();
  [[noreturn]] static void RaiseUnsupportedOperation();
};

class TDbSoftVariantManager : public TDbDefaultVariantManager {
 public:
  // The lenient rules: numbers, texts, Booleans and dates convert into each
  // other (texts that are no number give 0); pointers and interfaces still
  // convert only to themselves (and a pointer to and from Integer).
  TDbVariant Convert(const TDbVariant& Value, TDbVariantKind NewType) override;
};

// The process-wide strict and lenient managers and the shared null value.
// They come into being on first use, before any other object of the layer
// can need them, and live until the program ends.
const Ref<IDbVariantManager>& DefaultVariantManager();
const Ref<IDbVariantManager>& LenientVariantManager();
const TDbVariant& NullVariant();
