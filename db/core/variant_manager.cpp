// The variant managers. Every getter, comparison and operator converts
// through the virtual Convert, so the lenient manager needs to override only
// that one operation.

#include "db/core/variant_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/text.h"

namespace {

// Widening and narrowing use the system's code page, cp1250.
std::u16string Widen(const std::string& s) { return Cp1250ToUtf16(s); }
std::string Narrow(const std::u16string& s) { return Utf16ToCp1250(s); }

// Three-way comparison that needs nothing but operator <. Two values of which neither is less than
// the other count as equal. Compare also uses it with 0 as the second argument, to reduce a text
// comparison's result to -1, 0 or 1.
template <typename T>
int Sign(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Pointers are full-width addresses on this platform.
int64_t PointerToInteger(void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); }
// The inverse of PointerToInteger; the lenient Convert uses the pair to carry addresses through
// vkInteger and back.
void* IntegerToPointer(int64_t v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); }

// The reciprocal of base ^ n when that power is too large for an extended
// float (n > 0, base finite and not 0): the power is taken by the same
// repeated squaring, each product kept as a fraction in [0.5, 1) and a
// binary exponent of its own, so its reciprocal is formed whenever it is a
// float, subnormals included. One below the smallest float cannot be
// formed: the overflow of the power raises.
long double ReciprocalOfLargePower(long double base, uint32_t n) {
  // Throughout the loop, factor * 2^factorExponent is base raised to the current power of two, and
  // power * 2^powerExponent is the product of the factors taken so far. With base 2 and n = 5 the
  // factors stand for 2, 4 and 16; bits 0 and 2 select 2 and 16, leaving power 0.5 and
  // powerExponent 6, that is 32, and the result is ldexp(2, -6) = 1/32.
  int scale = 0;
  long double factor = std::frexp(base, &scale);
  int64_t factorExponent = scale;  // below 2^46 however large n is
  long double power = 1;
  int64_t powerExponent = 0;
  for (uint32_t e = n; e != 0;) {
    if (e & 1) {
      power = std::frexp(power * factor, &scale);
      powerExponent += factorExponent + scale;
    }
    e >>= 1;
    // The last bit has been used once e is 0, so a further squaring would be wasted.
    if (e != 0) {
      factor = std::frexp(factor * factor, &scale);
      factorExponent = 2 * factorExponent + scale;
    }
  }
  // 1 / power lies in (1, 2]; beyond 2^-17000 nothing is left of it.
  const int shift = static_cast<int>(std::clamp<int64_t>(-powerExponent, -17000, 17000));
  // The clamp above is needed because ldexp takes its exponent as an int, while powerExponent can
  // be far outside that range.
  const long double result = std::ldexp(1 / power, shift);
  // A zero here means that the reciprocal is smaller than any long double, so an error is raised
  // rather than a non-zero quantity being reported as 0.
  if (result == 0) RaiseFloatOverflow();
  return CheckFloat(result);
}

// base ^ exponent of the expressions. A negative whole exponent gives the
// reciprocal of the positive power; where that power overflows, the
// reciprocal is formed apart (ReciprocalOfLargePower) instead of being
// taken for 0.
long double ExpressionPower(long double base, long double exponent) {
  const long double plain = ::Power(base, exponent);
  // The lower limit keeps -exponent within 2147483647, so that it fits the uint32_t that
  // ReciprocalOfLargePower takes.
  const bool whole = exponent == std::trunc(exponent) && exponent >= -2147483647.0L;
  // A zero base is excluded because frexp could not scale it into [0.5, 1), and an infinite one
  // because 0 is then the right answer for a negative exponent. Fractional exponents keep the
  // plain result, as repeated squaring handles whole powers alone.
  if (plain == 0 && base != 0 && std::isfinite(base) && exponent < 0 && whole)
    return ReciprocalOfLargePower(base, static_cast<uint32_t>(-exponent));
  return plain;
}

}  // namespace

// --- Errors -------------------------------------------------------------------------

void TDbDefaultVariantManager::RaiseTypeMismatch() { throw EDbVariantException(STypesMismatch); }

// The operators raise this for a first operand whose kind they do not handle. A second operand
// that cannot be converted to the first one's kind raises the type mismatch from Convert instead.
void TDbDefaultVariantManager::RaiseUnsupportedOperation() {
  throw EDbVariantException(SUnsupportedOperation);
}

// --- Null, assignment -----------------------------------------------------------

bool TDbDefaultVariantManager::IsNull(const TDbVariant& Value) { return Value.Kind == vkNull; }

// Only the tag changes; the data fields keep their earlier contents. Code that reads a field must
// therefore look at Kind first.
void TDbDefaultVariantManager::SetNull(TDbVariant& Value) { Value.Kind = vkNull; }

// Copies the tag and the one field that belongs to it. Other fields of DstValue keep what they
// held before, which does no harm as long as readers go by Kind. A new kind needs its own case
// here, or its tag would be copied without its data.
void TDbDefaultVariantManager::Assign(const TDbVariant& SrcValue, TDbVariant& DstValue) {
  DstValue.Kind = SrcValue.Kind;
  switch (SrcValue.Kind) {
    case vkNull:
      break;
    case vkBoolean:
      DstValue.Boolean = SrcValue.Boolean;
      break;
    case vkInteger:
      DstValue.Integer = SrcValue.Integer;
      break;
    case vkFloat:
      DstValue.Float = SrcValue.Float;
      break;
    case vkString:
      DstValue.String = SrcValue.String;
      break;
    case vkUnicodeString:
      DstValue.UnicodeString = SrcValue.UnicodeString;
      break;
    case vkDateTime:
      DstValue.DateTime = SrcValue.DateTime;
      break;
    case vkPointer:
      DstValue.Pointer = SrcValue.Pointer;
      break;
    case vkInterface:
      DstValue.Interface = SrcValue.Interface;
      break;
  }
}

// No deeper than Assign: for vkInterface both values afterwards refer to the same object.
void TDbDefaultVariantManager::Clone(const TDbVariant& SrcValue, TDbVariant& DstValue) {
  Assign(SrcValue, DstValue);
}

// --- Strict conversion ----------------------------------------------------------

TDbVariant TDbDefaultVariantManager::Convert(const TDbVariant& Value, TDbVariantKind NewType) {
  // Strict rules: null becomes the zero or empty value of the target kind, Boolean widens to
  // Integer, both widen to Float, and the two string kinds convert into each other. Other changes
  // of kind raise a type mismatch, so the integer 1 is not accepted as a Boolean, nor the text "1"
  // as an integer. A vkNull target accepts any source and drops its data.
  TDbVariant result;
  result.Kind = NewType;
  const TDbVariantKind kind = Value.Kind;
  switch (NewType) {
    case vkNull:
      return result;
    case vkBoolean:
      if (kind == vkNull)
        result.Boolean = false;
      else if (kind == vkBoolean)
        result.Boolean = Value.Boolean;
      else
        RaiseTypeMismatch();
      return result;
    case vkInteger:
      if (kind == vkNull)
        result.Integer = 0;
      else if (kind == vkBoolean)
        result.Integer = Value.Boolean ? 1 : 0;
      else if (kind == vkInteger)
        result.Integer = Value.Integer;
      else
        RaiseTypeMismatch();
      return result;
    case vkFloat:
      if (kind == vkNull)
        result.Float = 0;
      else if (kind == vkBoolean)
        result.Float = Value.Boolean ? 1 : 0;
      else if (kind == vkInteger)
        result.Float = static_cast<long double>(Value.Integer);
      else if (kind == vkFloat)
        result.Float = Value.Float;
      else
        RaiseTypeMismatch();
      return result;
    case vkString:
      if (kind == vkNull)
        result.String.clear();
      else if (kind == vkString)
        result.String = Value.String;
      else if (kind == vkUnicodeString)
        result.String = Narrow(Value.UnicodeString);
      else
        RaiseTypeMismatch();
      return result;
    case vkUnicodeString:
      if (kind == vkNull)
        result.UnicodeString.clear();
      else if (kind == vkString)
        result.UnicodeString = Widen(Value.String);
      else if (kind == vkUnicodeString)
        result.UnicodeString = Value.UnicodeString;
      else
        RaiseTypeMismatch();
      return result;
    // Although a date is stored as a number, integers and floats are refused here; the lenient
    // manager accepts them as day counts.
    case vkDateTime:
      if (kind == vkNull)
        result.DateTime = 0;
      else if (kind == vkDateTime)
        result.DateTime = Value.DateTime;
      else
        RaiseTypeMismatch();
      return result;
    case vkPointer:
      if (kind == vkNull)
        result.Pointer = nullptr;
      else if (kind == vkPointer)
        result.Pointer = Value.Pointer;
      else
        RaiseTypeMismatch();
      return result;
    case vkInterface:
      if (kind == vkNull)
        result.Interface = nullptr;
      else if (kind == vkInterface)
        result.Interface = Value.Interface;
      else
        RaiseTypeMismatch();
      return result;
  }
  // Reached only when NewType is none of the listed kinds, since each case above returns or
  // raises.
  RaiseTypeMismatch();
}

// --- Lenient conversion ---------------------------------------------------------

TDbVariant TDbSoftVariantManager::Convert(const TDbVariant& Value, TDbVariantKind NewType) {
  // The outer switch picks the target kind and the inner one the source kind; a source without a
  // case raises a type mismatch. The inherited getters, comparisons and operators reach this
  // version through the virtual call, so a change to one case here also changes how they treat
  // their second operand.
  TDbVariant result;
  result.Kind = NewType;
  if (NewType == vkNull) return result;

  // Wide text converts as the narrowed text would.
  if (Value.Kind == vkUnicodeString && NewType != vkString && NewType != vkUnicodeString &&
      NewType != vkPointer && NewType != vkInterface) {
    // The recursion ends after one step, because the copy is of kind vkString and fails the test
    // above. The text u"5" asked for as an integer thus becomes "5" and then 5. The string targets
    // are left out as they have cases of their own, the pointer and interface targets because they
    // refuse text anyway.
    TDbVariant narrowed;
    narrowed.Kind = vkString;
    narrowed.String = Narrow(Value.UnicodeString);
    return Convert(narrowed, NewType);
  }

  switch (NewType) {
    // Numbers and dates are true when they are not exactly 0, so 0.000001 is true even though
    // Compare would treat it as equal to 0. Pointers and interfaces end in the default case.
    case vkBoolean:
      switch (Value.Kind) {
        case vkNull:
          result.Boolean = false;
          break;
        case vkBoolean:
          result.Boolean = Value.Boolean;
          break;
        case vkInteger:
          result.Boolean = Value.Integer != 0;
          break;
        case vkFloat:
          result.Boolean = Value.Float != 0;
          break;
        case vkString:
          result.Boolean = TextToBoolean(Value.String);
          break;
        case vkDateTime:
          result.Boolean = Value.DateTime != 0;
          break;
        default:
          RaiseTypeMismatch();
      }
      return result;
    case vkInteger:
      switch (Value.Kind) {
        case vkNull:
          result.Integer = 0;
          break;
        case vkBoolean:
          result.Integer = Value.Boolean ? 1 : 0;
          break;
        case vkInteger:
          result.Integer = Value.Integer;
          break;
        case vkFloat:
          // The fraction is cut off, not rounded: 2.9 gives 2 and -2.9 gives -2.
          result.Integer = Trunc(Value.Float);
          break;
        // Read as a signed 32-bit integer; anything else gives 0.
        case vkString:
          // Large integers do not survive a trip through text: 3000000000 is written in full by
          // the vkString case, but read back here it is beyond 32 bits and gives 0.
          result.Integer = StrToIntDef(Value.String, 0);
          break;
        case vkDateTime:
          // Keeps the whole days and drops the time of day, which is the fraction: 45000.75 gives
          // 45000.
          result.Integer = Trunc(Value.DateTime);
          break;
        case vkPointer:
          result.Integer = PointerToInteger(Value.Pointer);
          break;
        default:
          RaiseTypeMismatch();
      }
      return result;
    case vkFloat:
      switch (Value.Kind) {
        case vkNull:
          result.Float = 0;
          break;
        case vkBoolean:
          result.Float = Value.Boolean ? 1 : 0;
          break;
        case vkInteger:
          result.Float = static_cast<long double>(Value.Integer);
          break;
        case vkFloat:
          result.Float = Value.Float;
          break;
        case vkString:
          // The 0 is the fallback for text that cannot be read as a number, so such text is not
          // reported as an error.
          result.Float = SqlTextToFloatDef(Value.String, 0);
          break;
        case vkDateTime:
          result.Float = Value.DateTime;
          break;
        default:
          RaiseTypeMismatch();
      }
      return result;
    case vkString:
      switch (Value.Kind) {
        case vkNull:
          result.String.clear();
          break;
        case vkBoolean:
          result.String = Value.Boolean ? "TRUE" : "FALSE";
          break;
        case vkInteger:
          result.String = IntToStr(Value.Integer);
          break;
        case vkFloat:
          result.String = FloatToSqlText(Value.Float);
          break;
        case vkString:
          result.String = Value.String;
          break;
        case vkUnicodeString:
          result.String = Narrow(Value.UnicodeString);
          break;
        case vkDateTime:
          result.String = DateTimeToAnsiSqlText(Value.DateTime);
          break;
        default:
          RaiseTypeMismatch();
      }
      return result;
    case vkUnicodeString:
      switch (Value.Kind) {
        case vkNull:
          result.UnicodeString.clear();
          break;
        case vkBoolean:
          // The spelling differs from the vkString case, which gives "TRUE" and "FALSE". A
          // case-sensitive comparison of text with a Boolean therefore depends on which string
          // kind the text has.
          result.UnicodeString = Value.Boolean ? u"True" : u"False";
          break;
        case vkInteger:
          // Numbers and dates are first written as narrow text by the same functions as in the
          // vkString case and then widened, so both string kinds show them alike.
          result.UnicodeString = Widen(IntToStr(Value.Integer));
          break;
        case vkFloat:
          result.UnicodeString = Widen(FloatToSqlText(Value.Float));
          break;
        case vkString:
          result.UnicodeString = Widen(Value.String);
          break;
        case vkUnicodeString:
          result.UnicodeString = Value.UnicodeString;
          break;
        case vkDateTime:
          result.UnicodeString = Widen(DateTimeToAnsiSqlText(Value.DateTime));
          break;
        default:
          RaiseTypeMismatch();
      }
      return result;
    // Numbers are taken as days, with the fraction as the time of day: 1.5 is noon of day 1. A
    // Boolean has no case here and raises, although a date does convert to a Boolean.
    case vkDateTime:
      switch (Value.Kind) {
        case vkNull:
          result.DateTime = 0;
          break;
        case vkInteger:
          result.DateTime = static_cast<TDateTime>(Value.Integer);
          break;
        case vkFloat:
          result.DateTime = static_cast<TDateTime>(Value.Float);
          break;
        case vkString:
          result.DateTime = AnsiSqlTextToDateTime(Value.String);
          break;
        case vkDateTime:
          result.DateTime = Value.DateTime;
          break;
        default:
          RaiseTypeMismatch();
      }
      return result;
    case vkPointer:
      switch (Value.Kind) {
        case vkNull:
          result.Pointer = nullptr;
          break;
        case vkInteger:
          // The integer is taken as an address as it stands; nothing checks that it points to
          // anything.
          result.Pointer = IntegerToPointer(Value.Integer);
          break;
        case vkPointer:
          result.Pointer = Value.Pointer;
          break;
        default:
          RaiseTypeMismatch();
      }
      return result;
    case vkInterface:
      switch (Value.Kind) {
        case vkNull:
          result.Interface = nullptr;
          break;
        case vkInterface:
          result.Interface = Value.Interface;
          break;
        default:
          RaiseTypeMismatch();
      }
      return result;
    // Not reached, because a vkNull target returns at the top; the case lets the switch name every
    // kind.
    case vkNull:
      break;
  }
  return result;
}

// --- Getters ----------------------------------------------------------------------

bool TDbDefaultVariantManager::ToBoolean(const TDbVariant& Value) {
  // All the getters work this way: Convert builds a new value of the wanted kind, whose matching
  // field is then read, and the argument stays as it was. The virtual call decides how strict this
  // is. For the float 2.9, ToInteger raises in the default manager and gives 2 in the lenient one.
  return Convert(Value, vkBoolean).Boolean;
}

int64_t TDbDefaultVariantManager::ToInteger(const TDbVariant& Value) {
  return Convert(Value, vkInteger).Integer;
}

long double TDbDefaultVariantManager::ToFloat(const TDbVariant& Value) {
  return Convert(Value, vkFloat).Float;
}

std::string TDbDefaultVariantManager::ToString(const TDbVariant& Value) {
  return Convert(Value, vkString).String;
}

std::u16string TDbDefaultVariantManager::ToUnicodeString(const TDbVariant& Value) {
  return Convert(Value, vkUnicodeString).UnicodeString;
}

TDateTime TDbDefaultVariantManager::ToDateTime(const TDbVariant& Value) {
  return Convert(Value, vkDateTime).DateTime;
}

void* TDbDefaultVariantManager::ToPointer(const TDbVariant& Value) {
  return Convert(Value, vkPointer).Pointer;
}

Ref<IInterface> TDbDefaultVariantManager::ToInterface(const TDbVariant& Value) {
  // A null value gives a null reference rather than an error, so callers must be ready for one.
  return Convert(Value, vkInterface).Interface;
}

// --- Setters ----------------------------------------------------------------------

void TDbDefaultVariantManager::SetBoolean(TDbVariant& Value, bool Data) {
  // Each setter changes the tag together with its field, and leaves the other fields alone.
  // Setting one without the other would let a later reader pick up stale data.
  Value.Kind = vkBoolean;
  Value.Boolean = Data;
}

void TDbDefaultVariantManager::SetInteger(TDbVariant& Value, int64_t Data) {
  Value.Kind = vkInteger;
  Value.Integer = Data;
}

void TDbDefaultVariantManager::SetFloat(TDbVariant& Value, long double Data) {
  Value.Kind = vkFloat;
  Value.Float = Data;
}

void TDbDefaultVariantManager::SetString(TDbVariant& Value, const std::string& Data) {
  Value.Kind = vkString;
  Value.String = Data;
}

void TDbDefaultVariantManager::SetUnicodeString(TDbVariant& Value, const std::u16string& Data) {
  Value.Kind = vkUnicodeString;
  Value.UnicodeString = Data;
}

void TDbDefaultVariantManager::SetDateTime(TDbVariant& Value, TDateTime Data) {
  Value.Kind = vkDateTime;
  Value.DateTime = Data;
}

void TDbDefaultVariantManager::SetPointer(TDbVariant& Value, void* Data) {
  Value.Kind = vkPointer;
  Value.Pointer = Data;
}

void TDbDefaultVariantManager::SetInterface(TDbVariant& Value, const Ref<IInterface>& Data) {
  // The kind is vkInterface even when Data is a null reference, so IsNull is then false.
  // SetPointer treats nullptr in the same way.
  Value.Kind = vkInterface;
  Value.Interface = Data;
}

// --- Comparison -------------------------------------------------------------------

int TDbDefaultVariantManager::Compare(const TDbVariant& Value1, const TDbVariant& Value2) {
  // The first value's kind decides, and the second is converted to it, so swapping the operands
  // can change the answer. Null against the integer 0 gives -1, but 0 against null gives 0,
  // because null converts to 0. With the lenient manager, integer 2 against float 2.9 gives 0,
  // while float 2.9 against integer 2 gives 1.
  switch (Value1.Kind) {
    case vkNull:
      return IsNull(Value2) ? 0 : -1;
    case vkBoolean:
      return Sign(Value1.Boolean, ToBoolean(Value2));
    case vkInteger:
      return Sign(Value1.Integer, ToInteger(Value2));
    case vkFloat: {
      // An absolute tolerance of 1e-5.
      const long double d = Value1.Float - ToFloat(Value2);
      // Equality within a tolerance does not carry over: 0 equals 0.000008 and that equals
      // 0.000016, yet 0 is less than 0.000016. Do not rely on it as a strict sort order.
      return d < -0.00001L ? -1 : d > 0.00001L ? 1 : 0;
    }
    case vkString:
      return Sign(AnsiCompareStr(Value1.String, ToString(Value2)), 0);
    case vkUnicodeString:
      return Sign(WideCompareStr(Value1.UnicodeString, ToUnicodeString(Value2)), 0);
    case vkDateTime:
      // Dates are compared exactly, without the tolerance used for floats.
      return Sign(Value1.DateTime, ToDateTime(Value2));
    case vkPointer:
      return Sign(PointerToInteger(Value1.Pointer), ToInteger(Value2));
    case vkInterface:
      return 0;
  }
  return 0;
}

TDbVariant TDbDefaultVariantManager::Equal(const TDbVariant& Value1, const TDbVariant& Value2) {
  // The six comparisons turn the sign of Compare into a Boolean value and never yield null, unlike
  // SQL: null equals null is true, and null less than 5 is true. A failing conversion of the
  // second value raises out of them.
  return DbBoolean(Compare(Value1, Value2) == 0);
}

TDbVariant TDbDefaultVariantManager::NotEqual(const TDbVariant& Value1, const TDbVariant& Value2) {
  return DbBoolean(Compare(Value1, Value2) != 0);
}

TDbVariant TDbDefaultVariantManager::Greater(const TDbVariant& Value1, const TDbVariant& Value2) {
  return DbBoolean(Compare(Value1, Value2) > 0);
}

TDbVariant TDbDefaultVariantManager::Less(const TDbVariant& Value1, const TDbVariant& Value2) {
  return DbBoolean(Compare(Value1, Value2) < 0);
}

TDbVariant TDbDefaultVariantManager::GreaterOrEqual(const TDbVariant& Value1,
                                                    const TDbVariant& Value2) {
  return DbBoolean(Compare(Value1, Value2) >= 0);
}

TDbVariant TDbDefaultVariantManager::LessOrEqual(const TDbVariant& Value1,
                                                 const TDbVariant& Value2) {
  return DbBoolean(Compare(Value1, Value2) <= 0);
}

// --- Operators ----------------------------------------------------------------------

TDbVariant TDbDefaultVariantManager::Add(const TDbVariant& Value1, const TDbVariant& Value2) {
  // The first value's kind selects the operation and the kind of a non-null result. With the
  // lenient manager, integer 5 plus text "12" is 17, but text "12" plus integer 5 is "125". A null
  // first value gives null, whereas a null second value counts as zero or empty text, so 5 plus
  // null is 5.
  TDbVariant result;
  switch (Value1.Kind) {
    case vkNull:
      return result;
    case vkInteger:
      // Keep the helper when changing this: a plain + on signed integers is undefined in C++ once
      // it overflows.
      return DbInteger(Int64Add(Value1.Integer, ToInteger(Value2)));
    case vkFloat:
      return DbFloat(FloatAdd(Value1.Float, ToFloat(Value2)));
    case vkString:
      SetString(result, Value1.String + ToString(Value2));
      return result;
    case vkUnicodeString:
      SetUnicodeString(result, Value1.UnicodeString + ToUnicodeString(Value2));
      return result;
    case vkDateTime:
      // Both dates are added as day counts, so 45000 plus 0.5 is noon of day 45000. The strict
      // manager accepts just a date or null as the second value.
      SetDateTime(result, static_cast<TDateTime>(FloatAdd(Value1.DateTime, ToDateTime(Value2))));
      return result;
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Subtract(const TDbVariant& Value1, const TDbVariant& Value2) {
  // Unlike Add, this takes neither text nor dates as the first value; a date minus a date raises
  // the unsupported operation error.
  switch (Value1.Kind) {
    case vkNull:
      return TDbVariant();
    case vkInteger:
      return DbInteger(Int64Sub(Value1.Integer, ToInteger(Value2)));
    case vkFloat:
      return DbFloat(FloatSub(Value1.Float, ToFloat(Value2)));
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Multiply(const TDbVariant& Value1, const TDbVariant& Value2) {
  // Null is handled by position: null times 5 is null, but 5 times null is 0.
  switch (Value1.Kind) {
    case vkNull:
      return TDbVariant();
    case vkInteger:
      return DbInteger(Int64Mul(Value1.Integer, ToInteger(Value2)));
    case vkFloat:
      return DbFloat(FloatMul(Value1.Float, ToFloat(Value2)));
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Divide(const TDbVariant& Value1, const TDbVariant& Value2) {
  switch (Value1.Kind) {
    case vkNull:
      return TDbVariant();
    case vkInteger:
      // An integer first value keeps the division in integers, and the second is converted before
      // dividing: with the lenient manager, 7 divided by 2.5 becomes 7 divided by 2. A null second
      // value becomes the divisor 0.
      return DbInteger(Int64Div(Value1.Integer, ToInteger(Value2)));
    case vkFloat:
      return DbFloat(FloatDivide(Value1.Float, ToFloat(Value2)));
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Modulo(const TDbVariant& Value1, const TDbVariant& Value2) {
  // Defined for integers alone; a float first value raises, even when it is whole.
  switch (Value1.Kind) {
    case vkNull:
      return TDbVariant();
    case vkInteger:
      return DbInteger(Int64Mod(Value1.Integer, ToInteger(Value2)));
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Power(const TDbVariant& Value1, const TDbVariant& Value2) {
  switch (Value1.Kind) {
    case vkNull:
      return TDbVariant();
    case vkInteger:
      // The result is a float even for two integers, which leaves room for 2 ^ -1 = 0.5. The
      // exponent is made an integer first, so with the lenient manager 2 ^ 0.5 is computed as 2 ^
      // 0 = 1, while a float base 2.0 keeps the exponent 0.5.
      return DbFloat(ExpressionPower(static_cast<long double>(Value1.Integer),
                                     static_cast<long double>(ToInteger(Value2))));
    case vkFloat:
      return DbFloat(ExpressionPower(Value1.Float, ToFloat(Value2)));
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::And(const TDbVariant& Value1, const TDbVariant& Value2) {
  switch (Value1.Kind) {
    case vkNull:
      return TDbVariant();
    // The second value is not looked at when the first is false.
    case vkBoolean:
      // Because of the short cut, a second value that cannot be converted raises only when the
      // first is true. A null second value counts as false.
      return DbBoolean(Value1.Boolean && ToBoolean(Value2));
    case vkInteger:
      // Integers are combined bit by bit, not as truth values: 6 and 3 give 2.
      return DbInteger(Value1.Integer & ToInteger(Value2));
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Or(const TDbVariant& Value1, const TDbVariant& Value2) {
  switch (Value1.Kind) {
    case vkNull:
      // Null wins whatever the second value is, so null or true is null here, where SQL logic
      // would give true.
      return TDbVariant();
    // The second value is not looked at when the first is true.
    case vkBoolean:
      return DbBoolean(Value1.Boolean || ToBoolean(Value2));
    case vkInteger:
      // Bitwise as well: 6 or 3 gives 7.
      return DbInteger(Value1.Integer | ToInteger(Value2));
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Xor(const TDbVariant& Value1, const TDbVariant& Value2) {
  switch (Value1.Kind) {
    case vkNull:
      return TDbVariant();
    case vkBoolean:
      // Both sides are needed for the answer, so the second value is converted in every case and a
      // mismatch raises whatever the first value is.
      return DbBoolean(Value1.Boolean != ToBoolean(Value2));
    case vkInteger:
      return DbInteger(Value1.Integer ^ ToInteger(Value2));
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Not(const TDbVariant& Value) {
  switch (Value.Kind) {
    case vkNull:
      return TDbVariant();
    case vkBoolean:
      return DbBoolean(!Value.Boolean);
    case vkInteger:
      // The bitwise complement, so 5 becomes -6; an integer is not treated as a truth value here.
      return DbInteger(~Value.Integer);
    default:
      RaiseUnsupportedOperation();
  }
}

TDbVariant TDbDefaultVariantManager::Negate(const TDbVariant& Value) {
  switch (Value.Kind) {
    case vkNull:
      return TDbVariant();
    case vkInteger:
      // Goes through a helper because the smallest 64-bit integer has no positive counterpart, and
      // a plain minus on it would be undefined in C++.
      return DbInteger(Int64Negate(Value.Integer));
    case vkFloat:
      return DbFloat(-Value.Float);
    default:
      RaiseUnsupportedOperation();
  }
}

// --- Shared instances ---------------------------------------------------------------

const Ref<IDbVariantManager>& DefaultVariantManager() {
  // Created on the first call, which C++ guarantees happens once even with several threads, and
  // held by the static reference until the program ends. Callers share this one instance.
  static const Ref<IDbVariantManager> manager(new TDbDefaultVariantManager());
  return manager;
}

const Ref<IDbVariantManager>& LenientVariantManager() {
  static const Ref<IDbVariantManager> manager(new TDbSoftVariantManager());
  return manager;
}

const TDbVariant& NullVariant() {
  // One shared constant is returned by reference; a caller that wants to change the value has to
  // copy it first.
  static const TDbVariant value;  // kind vkNull
  return value;
}
