#pragma once
// Variant: a value that carries its type tag, with the platform's
// conversions between the tags, comparisons, and variant arrays.
//
// Conversion rules (As... and VarAsType):
//   Empty      -> 0, 0.0, false, "" , date 0
//   Null       -> raises EVariantTypeCastError (VarToStr gives "")
//   integers   -> string in decimal; to float exactly; to bool: non-zero
//   floats     -> string by FloatToStr (Single with 7 significant digits);
//                 to integer by rounding half to even
//   Currency   -> a fixed-point number with 4 decimals
//   Date       -> string by DateTimeToStr; as a number its day count
//   Boolean    -> "True"/"False"; as a number -1/0 (the platform's true)
//   String     -> integer: an integer text, else a float text rounded, else
//                 "True"/"False"; float: a float text (the settings'
//                 decimal separator), else "True"/"False"; bool: "True"/
//                 "False" (any case) or a number; date: a date-time text or
//                 a number
//   OleStr     -> as String after narrowing to cp1250
//   Unknown, Dispatch, Error, arrays -> nothing else (cast error)
// A failed conversion raises EVariantTypeCastError "Could not convert variant
// of type (%s) into type (%s)"; a number that does not fit the target raises
// EVariantOverflowError "Overflow while converting variant of type (%s) into
// type (%s)" (from a float) or "Range check error while converting variant
// of type (%s) into type (%s)" (from a wider integer).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/interfaces.h"

MX_DECLARE_EXCEPTION(EVariantError, Exception);
MX_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
MX_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
MX_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
MX_DECLARE_EXCEPTION(EVariantBadVarTypeError, EVariantError);
MX_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError);
MX_DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError);
MX_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
MX_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError);

using TVarType = uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;  // array elements of any type
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class TVarArray;

class Variant {
 public:
  // varEmpty.
  Variant() = default;
  Variant(const Variant& o);
  Variant(Variant&& o) noexcept;
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept;
  ~Variant();

  Variant(bool v) : type_(varBoolean), int_(v ? 1 : 0) {}
  Variant(int8_t v) : type_(varShortInt), int_(v) {}
  Variant(uint8_t v) : type_(varByte), int_(v) {}
  Variant(int16_t v) : type_(varSmallint), int_(v) {}
  Variant(uint16_t v) : type_(varWord), int_(v) {}
  Variant(int32_t v) : type_(varInteger), int_(v) {}
  Variant(uint32_t v) : type_(varLongWord), int_(v) {}
  Variant(long v) : type_(varInt64), int_(v) {}
  Variant(long long v) : type_(varInt64), int_(v) {}
  Variant(float v) : type_(varSingle), float_(v) {}
  Variant(double v) : type_(varDouble), float_(v) {}
  Variant(const char* v) : type_(varString), str_(v ? v : "") {}
  Variant(std::string v) : type_(varString), str_(std::move(v)) {}
  Variant(std::string_view v) : type_(varString), str_(v) {}
  Variant(const char16_t* v) : type_(varOleStr), wstr_(v ? v : u"") {}
  Variant(std::u16string v) : type_(varOleStr), wstr_(std::move(v)) {}
  // varUnknown, from a reference to any interface (a null reference stays a
  // varUnknown holding nothing).
  template <typename T, typename = std::enable_if_t<std::is_convertible_v<T*, IInterface*>>>
  Variant(const Ref<T>& v) : type_(varUnknown), intf_(v) {}

  // Values of the tags that share a C++ type with another.
  static Variant FromDateTime(TDateTime v);
  static Variant FromCurrency(double v);  // rounded to 4 decimals
  static Variant FromError(int32_t Code);
  static Variant FromDispatch(const Ref<IInterface>& v);
  static Variant MakeNull();

  TVarType VarType() const;
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsArray() const { return type_ == varArray; }

  // Conversions (see the rules above).
  std::string AsString() const;
  std::u16string AsWideString() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  double AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // varUnknown/varDispatch: the reference; Empty: null; else a cast error.
  Ref<IInterface> AsInterface() const;
  // varError: the code.
  int32_t ErrorCode() const;

  // The array, or null when this is not an array.
  TVarArray* Array() const { return array_.get(); }

 private:
  friend class TVarArray;
  friend Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType ElementType);
  friend Variant VarArrayCreate(const std::vector<int>& Bounds, TVarType ElementType);
  void Reset();
  [[noreturn]] void CastError(TVarType Target) const;
  [[noreturn]] void OverflowError(TVarType Target) const;
  [[noreturn]] void RangeError(TVarType Target) const;
  static Variant Zero(TVarType Type);

  TVarType type_ = varEmpty;
  int64_t int_ = 0;   // integers, boolean (0/1), error, currency (x 10000)
  double float_ = 0;  // single, double, date
  std::string str_;
  std::u16string wstr_;
  Ref<IInterface> intf_;
  std::unique_ptr<TVarArray> array_;
};

// A variant array: one or more dimensions with their bounds, and elements of
// one type (varVariant: any variant). Elements are stored row-major with the
// last index varying fastest. Byte arrays keep their bytes contiguous.
class TVarArray {
 public:
  TVarArray(std::vector<int> LowBounds, std::vector<int> HighBounds, TVarType ElementType);

  TVarType ElementType() const { return element_type_; }
  int DimCount() const { return static_cast<int>(low_.size()); }
  // Dim is 1-based; outside 1..DimCount raises EVariantInvalidArgError
  // "Invalid argument".
  int LowBound(int Dim) const;
  int HighBound(int Dim) const;
  int ElementCount() const { return count_; }

  // Indices outside the bounds raise EVariantBadIndexError "Variant or safe
  // array index out of bounds". Put converts the value to the element type.
  Variant Get(const std::vector<int>& Indices) const;
  void Put(const std::vector<int>& Indices, const Variant& Value);

  // The bytes of a byte array (varByte elements), else null.
  uint8_t* Bytes() { return element_type_ == varByte ? bytes_.data() : nullptr; }
  const uint8_t* Bytes() const { return element_type_ == varByte ? bytes_.data() : nullptr; }

 private:
  int Offset(const std::vector<int>& Indices) const;

  std::vector<int> low_;
  std::vector<int> high_;
  TVarType element_type_;
  int count_ = 0;
  std::vector<Variant> items_;  // all element types but varByte
  std::vector<uint8_t> bytes_;  // varByte
};

// The special values.
Variant Null();
Variant Unassigned();

TVarType VarType(const Variant& V);
bool VarIsNull(const Variant& V);
bool VarIsEmpty(const Variant& V);
// Empty, Null, or an Unknown/Dispatch holding no reference.
bool VarIsClear(const Variant& V);
bool VarIsArray(const Variant& V);
bool VarIsStr(const Variant& V);      // String or OleStr
bool VarIsOrdinal(const Variant& V);  // integers of every width and Boolean
bool VarIsFloat(const Variant& V);    // Single, Double, Currency
bool VarIsNumeric(const Variant& V);  // ordinal or float
// The tag's name as in the conversion messages ("Integer", "String",
// "Array Byte").
std::string VarTypeAsText(TVarType VarType);

// The text of a value; Null gives "" (or Default).
std::string VarToStr(const Variant& V);
std::string VarToStrDef(const Variant& V, const std::string& Default);
std::u16string VarToWideStr(const Variant& V);
// Converts to the tag (Empty and Null stay as they are when asked for).
Variant VarAsType(const Variant& V, TVarType VarType);

// Arrays. Bounds are pairs low, high per dimension ({0, n - 1} for one
// dimension of n). ElementType is one of the simple tags or varVariant; a
// bad tag raises EVariantBadVarTypeError "Invalid variant type", bounds
// with high < low - 1 raise EVariantArrayCreateError "Error creating variant
// or safe array". Elements start as Empty (varVariant) or zero.
Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType ElementType);
Variant VarArrayCreate(const std::vector<int>& Bounds, TVarType ElementType);
// A one-dimensional array of variants 0..n-1 with the values.
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant>& Values);
// These raise EVariantNotAnArrayError "Variant is not an array" for other
// values.
int VarArrayDimCount(const Variant& A);  // 0 for a value that is no array
int VarArrayLowBound(const Variant& A, int Dim);
int VarArrayHighBound(const Variant& A, int Dim);
Variant VarArrayGet(const Variant& A, const std::vector<int>& Indices);
void VarArrayPut(Variant& A, const Variant& Value, const std::vector<int>& Indices);
// The bytes of a byte array; EVariantBadVarTypeError for other arrays.
uint8_t* VarArrayLock(Variant& A);

// Comparison as the platform does it: Null equals only Null and is less
// than any other value; Empty counts as 0 or ""; two texts compare by
// AnsiCompareStr; a text and a number compare as numbers (the text
// converted); Booleans as False < True; arrays and interfaces compare only
// for identity (equal or not equal).
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
// Equal under VarCompareValue.
bool VarSameValue(const Variant& A, const Variant& B);

bool operator==(const Variant& A, const Variant& B);
bool operator<(const Variant& A, const Variant& B);
inline bool operator!=(const Variant& A, const Variant& B) { return !(A == B); }
inline bool operator>(const Variant& A, const Variant& B) { return B < A; }
inline bool operator<=(const Variant& A, const Variant& B) { return !(B < A); }
inline bool operator>=(const Variant& A, const Variant& B) { return !(A < B); }
