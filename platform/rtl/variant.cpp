// Variant: one tag and plain fields for the scalar payloads (integers, floats,
// texts, an interface reference, an owned array). Conversions go through a
// few central routines (to 64-bit integer, to float, to text), each raising
// the platform's conversion errors with both type names.

#include "platform/rtl/variant.h"

#include <cmath>
#include <limits>

#include "platform/rtl/code_page.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

// True for the tags whose value sits in int_ unscaled. The As... conversions test it first, and
// varBoolean, varError and varCurrency stay out because their int_ needs its own reading: 0/1, a
// code, or an amount times 10000.
bool IsIntegerTag(TVarType t) {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}

// The element types VarArrayCreate accepts. varEmpty, varNull and a tag that already carries the
// varArray bit are refused, so an array of arrays has to be built with varVariant elements.
bool IsSimpleElementType(TVarType t) {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varOleStr:
    case varDispatch:
    case varError:
    case varBoolean:
    case varVariant:
    case varUnknown:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varString:
      return true;
    default:
      return false;
  }
}

// The range of each integer tag.
bool FitsTag(int64_t v, TVarType t) {
  switch (t) {
    case varSmallint:
      return v >= -32768 && v <= 32767;
    case varInteger:
      return v >= INT32_MIN && v <= INT32_MAX;
    case varShortInt:
      return v >= -128 && v <= 127;
    case varByte:
      return v >= 0 && v <= 255;
    case varWord:
      return v >= 0 && v <= 65535;
    case varLongWord:
      return v >= 0 && v <= UINT32_MAX;
    // Among the integer tags only varInt64 gets here, and v already has that range.
    default:
      return true;
  }
}

// Rounds half to even; false when the result does not fit 64 bits.
bool RoundToInt64(long double v, int64_t& out) {
  // NaN and the infinities must go first: NaN would pass both range comparisons below, and casting
  // it to an integer is undefined.
  if (!std::isfinite(v)) return false;
  // nearbyint follows the current rounding mode, which is half to even by default: 2.5 gives 2 and
  // 3.5 gives 4.
  long double r = std::nearbyint(v);
  // The upper bound is exclusive because 2^63 is one more than the largest int64_t, while -2^63
  // itself fits. The test comes after rounding, so the value checked is the one that gets cast.
  if (r < -9223372036854775808.0L || r >= 9223372036854775808.0L) return false;
  out = static_cast<int64_t>(r);
  return true;
}

// A currency amount (value x 10000) exactly: up to four decimals, trailing
// zeros dropped, the settings' decimal separator.
std::string CurrencyToText(int64_t scaled) {
  // For scaled = -12500 the magnitude is 12500, the whole part "1" and the decimals "2500", cut to
  // "25"; with a point as separator the result is "-1.25".
  bool negative = scaled < 0;
  // Negating in unsigned arithmetic also handles the smallest int64_t, whose positive counterpart
  // does not exist as a signed value.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string text = std::to_string(magnitude / 10000);
  // Adding 10000 and dropping the first digit keeps leading zeros: a remainder of 5 becomes 10005
  // and then "0005".
  std::string decimals = std::to_string(magnitude % 10000 + 10000).substr(1);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) text += FormatSettings.DecimalSeparator + decimals;
  return negative ? "-" + text : text;
}

// Raises `E` with "<what> variant of type (<source>) into type (<target>)".
template <typename E>
[[noreturn]] void RaiseConversionError(const char* what, TVarType source, TVarType target) {
  // Both types go through VarTypeAsText, so an array source reads like "Array Byte" in the
  // message.
  throw E(Format("%s variant of type (%s) into type (%s)", what, VarTypeAsText(source),
                 VarTypeAsText(target)));
}

[[noreturn]] void RaiseCastError(TVarType source, TVarType target) {
  RaiseConversionError<EVariantTypeCastError>("Could not convert", source, target);
}

[[noreturn]] void RaiseRangeError(TVarType source, TVarType target) {
  RaiseConversionError<EVariantOverflowError>("Range check error while converting", source, target);
}

// Leaves out untouched when it returns false. Callers trim the text first, since the whole of s
// has to match.
bool TextToBool(std::string_view s, bool& out) {
  if (SameText(s, "True")) return out = true, true;
  if (SameText(s, "False")) return out = false, true;
  return false;
}

}  // namespace

// --- Construction and copying ------------------------------------------------------

Variant::Variant(const Variant& o)
    : type_(o.type_),
      int_(o.int_),
      float_(o.float_),
      str_(o.str_),
      wstr_(o.wstr_),
      intf_(o.intf_),
      array_(o.array_ ? std::make_unique<TVarArray>(*o.array_) : nullptr) {}

// Moves the texts, the reference and the array instead of copying them. The tag and the numbers
// are plain copies, so the source still needs the Reset below.
Variant::Variant(Variant&& o) noexcept
    : type_(o.type_),
      int_(o.int_),
      float_(o.float_),
      str_(std::move(o.str_)),
      wstr_(std::move(o.wstr_)),
      intf_(std::move(o.intf_)),
      array_(std::move(o.array_)) {
  // Leaves the source a proper varEmpty; otherwise it would keep a tag such as varArray with no
  // array behind it.
  o.Reset();
}

Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    // The copy is made before this object is touched, so if copying a text or an array throws, the
    // old value is still whole.
    Variant copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
  // Without this test a self-move would end in Reset and wipe the value.
  if (this != &o) {
    type_ = o.type_;
    int_ = o.int_;
    float_ = o.float_;
    str_ = std::move(o.str_);
    wstr_ = std::move(o.wstr_);
    intf_ = std::move(o.intf_);
    array_ = std::move(o.array_);
    o.Reset();
  }
  return *this;
}

// Defined here, where TVarArray is a complete type; the header only has it forward-declared at
// that point, and unique_ptr needs the full type to delete it.
Variant::~Variant() = default;

// Clears every payload field along with the tag, because conversions trust that the tag and the
// fields agree.
void Variant::Reset() {
  type_ = varEmpty;
  int_ = 0;
  float_ = 0;
  str_.clear();
  wstr_.clear();
  intf_ = nullptr;
  array_.reset();
}

// The double constructor would tag the value varDouble, so the tag and float_ are set by hand.
Variant Variant::FromDateTime(TDateTime v) {
  Variant r;
  r.type_ = varDate;
  r.float_ = v;
  return r;
}

// Stores the amount as a whole number of ten-thousandths: 1.23456 becomes 12345.6, is rounded to
// 12346 and reads back as 1.2346.
Variant Variant::FromCurrency(double v) {
  Variant r;
  r.type_ = varCurrency;
  int64_t scaled;
  if (!RoundToInt64(static_cast<long double>(v) * 10000.0L, scaled)) {
    // The temporary is there to supply the source type, so the message says Double. The call does
    // not return, which is why scaled is always set below.
    Variant(v).OverflowError(varCurrency);
  }
  r.int_ = scaled;
  return r;
}

Variant Variant::FromError(int32_t Code) {
  Variant r;
  r.type_ = varError;
  r.int_ = Code;
  return r;
}

Variant Variant::FromDispatch(const Ref<IInterface>& v) {
  // The constructor takes the reference and tags it varUnknown; only the tag is changed
  // afterwards. Both tags use intf_.
  Variant r(v);
  r.type_ = varDispatch;
  return r;
}

Variant Variant::MakeNull() {
  Variant r;
  r.type_ = varNull;
  return r;
}

// Relies on the field defaults: with zero numbers, empty texts and no reference, setting the tag
// alone yields that type's zero value. The array constructor fills its elements with it.
Variant Variant::Zero(TVarType Type) {
  Variant r;
  r.type_ = Type;
  return r;
}

// For an array type_ is just varArray and the element type lives in the array, so the two are
// joined here: a byte array gives 0x2000 | 0x0011 = 0x2011. The conversions switch on type_
// instead, where an array matches no case and ends in a cast error.
TVarType Variant::VarType() const {
  return array_ ? static_cast<TVarType>(varArray | array_->ElementType()) : type_;
}

// --- Errors ----------------------------------------------------------------------------

void Variant::CastError(TVarType Target) const { RaiseCastError(VarType(), Target); }

void Variant::OverflowError(TVarType Target) const {
  RaiseConversionError<EVariantOverflowError>("Overflow while converting", VarType(), Target);
}

void Variant::RangeError(TVarType Target) const { RaiseRangeError(VarType(), Target); }

// --- Conversions --------------------------------------------------------------------------

int64_t Variant::AsInt64() const {
  if (IsIntegerTag(type_)) return int_;
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      // True is stored as 1 but reads as -1 in numeric conversions.
      return int_ ? -1 : 0;
    case varCurrency: {
      int64_t r = 0;
      // The result needs no check, since an int64_t divided by 10000 always fits. 25000 is 2.5 and
      // gives 2.
      RoundToInt64(static_cast<long double>(int_) / 10000.0L, r);
      return r;
    }
    case varSingle:
    case varDouble:
    case varDate: {
      int64_t r;
      if (!RoundToInt64(float_, r)) OverflowError(varInt64);
      return r;
    }
    case varString:
    case varOleStr: {
      std::string s = AsString();
      int64_t r;
      // The integer reading comes first so that a long integer text keeps all its digits instead
      // of passing through a float.
      if (TryStrToInt64(s, r)) return r;
      long double f;
      // Reached for texts such as "2.5", which rounds to 2 like any float.
      if (TryStrToFloat(s, f)) {
        if (!RoundToInt64(f, r)) OverflowError(varInt64);
        return r;
      }
      bool b;
      if (TextToBool(Trim(s), b)) return b ? -1 : 0;
      CastError(varInt64);
    }
    default:
      CastError(varInt64);
  }
}

// Goes through AsInt64 and then narrows. Errors from that first step are raised again so that the
// message names Integer, the type the caller asked for, and not Int64.
int32_t Variant::AsInteger() const {
  int64_t v;
  try {
    v = AsInt64();
  } catch (const EVariantTypeCastError&) {
    CastError(varInteger);
  } catch (const EVariantOverflowError&) {
    OverflowError(varInteger);
  }
  if (!FitsTag(v, varInteger)) {
    // The error depends on the source: an Int64 of 3000000000 raises the range error, while the
    // same number held as a Double or a text raises the overflow error.
    if (IsIntegerTag(type_)) RangeError(varInteger);
    OverflowError(varInteger);
  }
  return static_cast<int32_t>(v);
}

double Variant::AsDouble() const {
  // A double holds integers exactly only up to 2^53 in magnitude, so larger Int64 values are
  // rounded here.
  if (IsIntegerTag(type_)) return static_cast<double>(int_);
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      return int_ ? -1 : 0;
    case varCurrency:
      return static_cast<double>(static_cast<long double>(int_) / 10000.0L);
    case varSingle:
    case varDouble:
    case varDate:
      return float_;
    case varString:
    case varOleStr: {
      std::string s = AsString();
      double r;
      if (TryStrToFloat(s, r)) return r;
      bool b;
      if (TextToBool(Trim(s), b)) return b ? -1 : 0;
      CastError(varDouble);
    }
    default:
      CastError(varDouble);
  }
}

double Variant::AsCurrency() const {
  if (type_ == varCurrency) return AsDouble();
  double v;
  try {
    v = AsDouble();
  } catch (const EVariantTypeCastError&) {
    CastError(varCurrency);
  }
  // The trip through FromCurrency rounds to four decimals and checks the range. An amount too
  // large is reported with Double as its source type, whatever this variant holds.
  return FromCurrency(v).AsDouble();
}

bool Variant::AsBoolean() const {
  if (IsIntegerTag(type_)) return int_ != 0;
  switch (type_) {
    case varEmpty:
      return false;
    case varBoolean:
    case varCurrency:
      // The scaled amount can be tested directly: 0.0001 is stored as 1 and so counts as true.
      return int_ != 0;
    case varSingle:
    case varDouble:
    case varDate:
      return float_ != 0;
    case varString:
    case varOleStr: {
      std::string s = Trim(AsString());
      bool b;
      // The words are tried before the number, so "True" and "False" never reach the float parser.
      if (TextToBool(s, b)) return b;
      double f;
      if (TryStrToFloat(s, f)) return f != 0;
      CastError(varBoolean);
    }
    default:
      CastError(varBoolean);
  }
}

TDateTime Variant::AsDateTime() const {
  switch (type_) {
    case varString:
    case varOleStr: {
      std::string s = AsString();
      TDateTime d;
      // A date-time text wins; only when that fails is the text read as a plain day count.
      if (TryStrToDateTime(s, d)) return d;
      double f;
      if (TryStrToFloat(s, f)) return f;
      CastError(varDate);
    }
    // Refused explicitly, because AsDouble in the default branch would accept a Boolean and turn
    // True into day -1.
    case varBoolean:
      CastError(varDate);
    default:
      try {
        // Numbers, dates and Empty are taken as a day count. A cast error is caught so that it can
        // name Date and not Double.
        return AsDouble();
      } catch (const EVariantTypeCastError&) {
        CastError(varDate);
      }
  }
}

std::string Variant::AsString() const {
  if (IsIntegerTag(type_)) return IntToStr(int_);
  switch (type_) {
    case varEmpty:
      return std::string();
    case varBoolean:
      return int_ ? "True" : "False";
    case varSingle:
      // float_ holds the Single widened to double, where 0.1 is about 0.10000000149; seven
      // significant digits keep that tail out of the text.
      return FloatToStrF(float_, ffGeneral, 7, 0);
    case varDouble:
      return FloatToStr(float_);
    case varCurrency:
      return CurrencyToText(int_);
    case varDate:
      return DateTimeToStr(float_);
    case varString:
      return str_;
    case varOleStr:
      return Utf16ToCp1250(wstr_);
    default:
      CastError(varString);
  }
}

std::u16string Variant::AsWideString() const {
  // Returned as it is, because going through AsString would lose characters that cp1250 does not
  // have.
  if (type_ == varOleStr) return wstr_;
  try {
    return Cp1250ToUtf16(AsString());
  } catch (const EVariantTypeCastError&) {
    // AsString names String as the target, so the error is raised again with OleStr.
    CastError(varOleStr);
  }
}

Ref<IInterface> Variant::AsInterface() const {
  if (type_ == varUnknown || type_ == varDispatch) return intf_;
  if (type_ == varEmpty) return nullptr;
  CastError(varUnknown);
}

int32_t Variant::ErrorCode() const {
  // Other types are not converted, not even integers; a code can be read only from a varError.
  if (type_ != varError) CastError(varError);
  return static_cast<int32_t>(int_);
}

// --- Free functions ---------------------------------------------------------------------------

Variant Null() { return Variant::MakeNull(); }
Variant Unassigned() { return Variant(); }

TVarType VarType(const Variant& V) { return V.VarType(); }
bool VarIsNull(const Variant& V) { return V.IsNull(); }
bool VarIsEmpty(const Variant& V) { return V.IsEmpty(); }
bool VarIsClear(const Variant& V) {
  TVarType t = V.VarType();
  // VarType gives an array its varArray bit, so an array of Unknown elements matches none of these
  // tags and AsInterface is not called on it.
  return t == varEmpty || t == varNull ||
         ((t == varUnknown || t == varDispatch) && !V.AsInterface());
}
bool VarIsArray(const Variant& V) { return V.IsArray(); }
bool VarIsStr(const Variant& V) {
  TVarType t = V.VarType();
  return t == varString || t == varOleStr;
}
// An array of integers is not ordinal, because the tag compared here includes the varArray bit.
bool VarIsOrdinal(const Variant& V) {
  TVarType t = V.VarType();
  return IsIntegerTag(t) || t == varBoolean;
}
bool VarIsFloat(const Variant& V) {
  TVarType t = V.VarType();
  // varDate is left out although it also keeps its value in float_.
  return t == varSingle || t == varDouble || t == varCurrency;
}
bool VarIsNumeric(const Variant& V) { return VarIsOrdinal(V) || VarIsFloat(V); }

std::string VarTypeAsText(TVarType VarType) {
  // Indexed by tag value, so the order is fixed and every gap needs an entry: "Decimal" and
  // "$000F" fill 0x000E and 0x000F so that varShortInt, 0x0010, finds "ShortInt".
  static const char* const names[] = {
      "Empty",   "Null",   "Smallint", "Integer", "Single",  "Double",   "Currency",
      "Date",    "OleStr", "Dispatch", "Error",   "Boolean", "Variant",  "Unknown",
      "Decimal", "$000F",  "ShortInt", "Byte",    "Word",    "LongWord", "Int64"};
  std::string prefix = (VarType & varArray) ? "Array " : "";
  // Drops the array bit before the lookup: 0x2011 leaves 0x0011, and the result is "Array Byte".
  TVarType t = VarType & varTypeMask;
  if (t < std::size(names)) return prefix + names[t];
  if (t == varString) return prefix + "String";
  return prefix + "$" + IntToHex(t, 4);
}

std::string VarToStr(const Variant& V) { return VarToStrDef(V, std::string()); }

std::string VarToStrDef(const Variant& V, const std::string& Default) {
  return V.IsNull() ? Default : V.AsString();
}

std::u16string VarToWideStr(const Variant& V) {
  return V.IsNull() ? std::u16string() : V.AsWideString();
}

Variant VarAsType(const Variant& V, TVarType VarType) {
  // Besides saving work, this lets an array or Null through when its own type is requested, ahead
  // of the refusal below.
  if (V.VarType() == VarType) return V;
  switch (VarType) {
    case varEmpty:
      return Variant();
    case varNull:
      return Null();
    case varVariant:
      return V;
    default:
      break;
  }
  // The targets Empty, Null and Variant have been served by now; no other target takes an array or
  // Null. The error is raised here so that it names the requested type.
  if (V.IsArray() || V.IsNull()) {
    RaiseCastError(V.VarType(), VarType);
  }
  if (IsIntegerTag(VarType)) {
    int64_t v;
    try {
      v = V.AsInt64();
    } catch (const EVariantTypeCastError&) {
      RaiseCastError(V.VarType(), VarType);
    }
    if (!FitsTag(v, VarType)) RaiseRangeError(V.VarType(), VarType);
    // The value is known to fit, so the casts lose nothing. Each one selects the constructor that
    // sets the wanted tag.
    switch (VarType) {
      case varSmallint:
        return Variant(static_cast<int16_t>(v));
      case varInteger:
        return Variant(static_cast<int32_t>(v));
      case varShortInt:
        return Variant(static_cast<int8_t>(v));
      case varByte:
        return Variant(static_cast<uint8_t>(v));
      case varWord:
        return Variant(static_cast<uint16_t>(v));
      case varLongWord:
        return Variant(static_cast<uint32_t>(v));
      default:
        return Variant(static_cast<long long>(v));
    }
  }
  switch (VarType) {
    case varSingle:
      return Variant(static_cast<float>(V.AsDouble()));
    case varDouble:
      return Variant(V.AsDouble());
    case varCurrency:
      return Variant::FromCurrency(V.AsCurrency());
    case varDate:
      return Variant::FromDateTime(V.AsDateTime());
    case varBoolean:
      return Variant(V.AsBoolean());
    case varString:
      return Variant(V.AsString());
    case varOleStr:
      return Variant(V.AsWideString());
    case varUnknown:
      return Variant(V.AsInterface());
    case varDispatch:
      return Variant::FromDispatch(V.AsInterface());
    case varError:
      return Variant::FromError(V.ErrorCode());
    default:
      // Reached for tags no value can be converted to, such as 0x000F or an array type other than
      // V's own.
      throw EVariantBadVarTypeError("Invalid variant type");
  }
}

// --- Arrays --------------------------------------------------------------------------------

TVarArray::TVarArray(std::vector<int> LowBounds, std::vector<int> HighBounds, TVarType ElementType)
    : low_(std::move(LowBounds)), high_(std::move(HighBounds)), element_type_(ElementType) {
  int64_t count = 1;
  for (std::size_t i = 0; i < low_.size(); ++i) {
    // Computed in 64 bits because high - low + 1 can exceed an int. High equal to low - 1 gives 0,
    // a valid dimension without elements.
    int64_t n = static_cast<int64_t>(high_[i]) - low_[i] + 1;
    if (n < 0) throw EVariantArrayCreateError("Error creating variant or safe array");
    count *= n;
    // Checked after every dimension: count is then below 2^31 before the next multiplication and n
    // is at most 2^32, so the product cannot overflow 64 bits.
    if (count > std::numeric_limits<int32_t>::max())
      throw EVariantArrayCreateError("Error creating variant or safe array");
  }
  count_ = static_cast<int>(count);
  if (element_type_ == varByte)
    bytes_.assign(static_cast<std::size_t>(count_), 0);
  else
    items_.assign(static_cast<std::size_t>(count_),
                  element_type_ == varVariant ? Variant() : Variant::Zero(element_type_));
}

int TVarArray::LowBound(int Dim) const {
  if (Dim < 1 || Dim > DimCount()) throw EVariantInvalidArgError("Invalid argument");
  return low_[static_cast<std::size_t>(Dim - 1)];
}

int TVarArray::HighBound(int Dim) const {
  if (Dim < 1 || Dim > DimCount()) throw EVariantInvalidArgError("Invalid argument");
  return high_[static_cast<std::size_t>(Dim - 1)];
}

// Turns the indices into a position in row-major order, building it up one dimension at a time.
// With bounds 0..1 and 1..3, the indices {1, 2} give 1 after the first step and 1 * 3 + (2 - 1) =
// 4 after the second.
int TVarArray::Offset(const std::vector<int>& Indices) const {
  // There must be exactly one index per dimension; the loop below relies on equal sizes.
  if (Indices.size() != low_.size())
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
  int64_t offset = 0;
  for (std::size_t i = 0; i < low_.size(); ++i) {
    if (Indices[i] < low_[i] || Indices[i] > high_[i])
      throw EVariantBadIndexError("Variant or safe array index out of bounds");
    offset = offset * (static_cast<int64_t>(high_[i]) - low_[i] + 1) + (Indices[i] - low_[i]);
  }
  return static_cast<int>(offset);
}

Variant TVarArray::Get(const std::vector<int>& Indices) const {
  auto off = static_cast<std::size_t>(Offset(Indices));
  // Bytes are not stored as variants, so one is built on the fly, tagged varByte.
  if (element_type_ == varByte) return Variant(bytes_[off]);
  return items_[off];
}

void TVarArray::Put(const std::vector<int>& Indices, const Variant& Value) {
  // The index is checked before the value is converted, and the element is written only after the
  // conversion succeeds, so a failing Put leaves the array unchanged.
  auto off = static_cast<std::size_t>(Offset(Indices));
  if (element_type_ == varByte)
    bytes_[off] = static_cast<uint8_t>(VarAsType(Value, varByte).AsInteger());
  else if (element_type_ == varVariant)
    items_[off] = Value;
  else
    items_[off] = VarAsType(Value, element_type_);
}

Variant VarArrayCreate(const std::vector<int>& Bounds, TVarType ElementType) {
  // An odd count would leave a low bound without its high one.
  if (Bounds.empty() || Bounds.size() % 2 != 0)
    throw EVariantArrayCreateError("Error creating variant or safe array");
  if (!IsSimpleElementType(ElementType)) throw EVariantBadVarTypeError("Invalid variant type");
  std::vector<int> low, high;
  // Splits the pairs: {0, 1, 1, 3} becomes lows {0, 1} and highs {1, 3}, two dimensions of two and
  // three elements.
  for (std::size_t i = 0; i < Bounds.size(); i += 2) {
    low.push_back(Bounds[i]);
    high.push_back(Bounds[i + 1]);
  }
  Variant v;
  // Only the bare array tag goes here; IsArray compares type_ with exactly varArray, and VarType
  // adds the element type.
  v.type_ = varArray;
  v.array_ = std::make_unique<TVarArray>(std::move(low), std::move(high), ElementType);
  return v;
}

Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType ElementType) {
  return VarArrayCreate(std::vector<int>(Bounds), ElementType);
}

Variant VarArrayOf(const std::vector<Variant>& Values) {
  // An empty list gives the bounds 0 and -1, hence an array with no elements, and the loop does
  // not run.
  Variant a = VarArrayCreate({0, static_cast<int>(Values.size()) - 1}, varVariant);
  for (std::size_t i = 0; i < Values.size(); ++i) a.Array()->Put({static_cast<int>(i)}, Values[i]);
  return a;
}

Variant VarArrayOf(std::initializer_list<Variant> Values) {
  return VarArrayOf(std::vector<Variant>(Values));
}

namespace {

// Hands out a modifiable pointer even from a const Variant, because Array is const while the array
// it points to is not. Both the reading and the writing functions go through it.
TVarArray* CheckArray(const Variant& A) {
  if (!A.Array()) throw EVariantNotAnArrayError("Variant is not an array");
  return A.Array();
}

}  // namespace

int VarArrayDimCount(const Variant& A) { return A.Array() ? A.Array()->DimCount() : 0; }
int VarArrayLowBound(const Variant& A, int Dim) { return CheckArray(A)->LowBound(Dim); }
int VarArrayHighBound(const Variant& A, int Dim) { return CheckArray(A)->HighBound(Dim); }

Variant VarArrayGet(const Variant& A, const std::vector<int>& Indices) {
  return CheckArray(A)->Get(Indices);
}

void VarArrayPut(Variant& A, const Variant& Value, const std::vector<int>& Indices) {
  CheckArray(A)->Put(Indices, Value);
}

// Gives direct access to the array's own storage, without a copy and without an unlock step. The
// bytes are not resized after construction, so the pointer holds for as long as that array object
// exists; a copy of A has its own bytes.
uint8_t* VarArrayLock(Variant& A) {
  TVarArray* array = CheckArray(A);
  if (array->ElementType() != varByte) throw EVariantBadVarTypeError("Invalid variant type");
  return array->Bytes();
}

// --- Comparison --------------------------------------------------------------------------------

namespace {

template <typename T>
TVariantRelationship Relate(const T& a, const T& b) {
  // Needs only operator< of the type.
  return a < b ? vrLessThan : b < a ? vrGreaterThan : vrEqual;
}

// Maps the sign of a text comparison result, whatever its size, to a relationship.
TVariantRelationship Sign(int c) { return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual; }

}  // namespace

// The order of the tests matters: Null, arrays and interfaces are settled first because the
// numeric and text conversions further down would raise a cast error for them.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) {
  TVarType ta = A.VarType();
  TVarType tb = B.VarType();
  if (ta == varNull || tb == varNull)
    return ta == tb ? vrEqual : ta == varNull ? vrLessThan : vrGreaterThan;
  if (A.IsArray() || B.IsArray()) {
    // ta and tb include the element type, so an Integer array never equals a Byte array, even with
    // the same numbers.
    if (!A.IsArray() || !B.IsArray() || ta != tb) return vrNotEqual;
    const TVarArray* x = A.Array();
    const TVarArray* y = B.Array();
    if (x->DimCount() != y->DimCount()) return vrNotEqual;
    for (int d = 1; d <= x->DimCount(); ++d)
      if (x->LowBound(d) != y->LowBound(d) || x->HighBound(d) != y->HighBound(d)) return vrNotEqual;
    // Walk both arrays in storage order.
    std::vector<int> index(static_cast<std::size_t>(x->DimCount()));
    for (int d = 0; d < x->DimCount(); ++d) index[static_cast<std::size_t>(d)] = x->LowBound(d + 1);
    for (int n = 0; n < x->ElementCount(); ++n) {
      // Elements follow the full comparison rules, so nested arrays recurse, and a pair such as
      // "abc" and 1 raises a cast error instead of counting as different.
      if (!VarSameValue(x->Get(index), y->Get(index))) return vrNotEqual;
      // Steps the indices like an odometer: the last one advances, and on passing its high bound
      // it returns to the low one and carries to the left. With bounds 0..1 and 1..3, {0, 3} is
      // followed by {1, 1}.
      for (int d = x->DimCount() - 1; d >= 0; --d) {
        auto& i = index[static_cast<std::size_t>(d)];
        if (++i <= x->HighBound(d + 1)) break;
        i = x->LowBound(d + 1);
      }
    }
    return vrEqual;
  }
  auto is_intf = [](TVarType t) { return t == varUnknown || t == varDispatch; };
  if (is_intf(ta) || is_intf(tb)) {
    // An interface against anything else is merely not equal, and that includes Empty.
    if (!is_intf(ta) || !is_intf(tb)) return vrNotEqual;
    return A.AsInterface() == B.AsInterface() ? vrEqual : vrNotEqual;
  }
  if (ta == varEmpty && tb == varEmpty) return vrEqual;
  auto is_str = [](TVarType t) { return t == varString || t == varOleStr; };
  if (is_str(ta) && is_str(tb)) {
    // Two wide texts are compared without narrowing; a mixed pair meets in cp1250 through
    // AsString.
    if (ta == varOleStr && tb == varOleStr)
      return Sign(WideCompareStr(A.AsWideString(), B.AsWideString()));
    return Sign(AnsiCompareStr(A.AsString(), B.AsString()));
  }
  // Empty against a text is the empty text.
  if ((ta == varEmpty && is_str(tb)) || (tb == varEmpty && is_str(ta)))
    return Sign(AnsiCompareStr(A.AsString(), B.AsString()));
  // Has to come before the integer branch, where True would read as -1 and sort below False.
  if (ta == varBoolean && tb == varBoolean) return Relate(A.AsBoolean(), B.AsBoolean());
  // These pairs are compared as 64-bit integers, so large Int64 values are not rounded. Empty
  // counts as 0, and True against an integer counts as -1.
  bool ints = (IsIntegerTag(ta) || ta == varBoolean || ta == varEmpty || ta == varError) &&
              (IsIntegerTag(tb) || tb == varBoolean || tb == varEmpty || tb == varError);
  if (ints) {
    auto value = [](const Variant& v, TVarType t) {
      // AsInt64 refuses varError, so the code is read directly.
      return t == varError ? static_cast<int64_t>(v.ErrorCode()) : v.AsInt64();
    };
    return Relate(value(A, ta), value(B, tb));
  }
  // Numbers, dates and numeric texts compare as floats.
  auto number = [](const Variant& v, TVarType t) -> long double {
    if (IsIntegerTag(t)) return static_cast<long double>(v.AsInt64());
    // A text that is neither a number nor "True" or "False" raises a cast error here, so comparing
    // it with a number can throw.
    return v.AsDouble();
  };
  return Relate(number(A, ta), number(B, tb));
}

bool VarSameValue(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrEqual; }

bool operator==(const Variant& A, const Variant& B) { return VarSameValue(A, B); }

// Arrays or interfaces that differ give vrNotEqual, so A < B and B < A are both false, while <=
// and >=, which the header builds by negation, are both true.
bool operator<(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrLessThan; }
