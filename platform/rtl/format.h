#pragma once
// Format: printf-like formatting with the platform's rules.
//
//   Format("%s <%p>", name, this)            variadic
//   Format("%d.%d", {major, minor})          array of arguments
//
// A format item is  "%" [index ":"] ["-"] [width] ["." precision] type
// where index, width and precision are decimal numbers or "*" (taken from the
// next argument, which must be an integer). "-" left-justifies within width.
// Padding to the width is always with blanks; zero padding is asked for with
// the precision: "%0.4d" of 7 gives "0007" (a "0" before the width is part of
// the width number, as in "%05d", which pads with blanks). "%%" gives "%".
//
//   d  integer, decimal; precision = minimum number of digits (zero-padded)
//   u  integer, unsigned decimal (a negative 32-bit value counts from 2^32,
//      a negative 64-bit value from 2^64)
//   x  integer, upper-case hexadecimal; precision = minimum digits
//   e  float, scientific "-d.ddddE+ddd"; precision = digits (default 15)
//   f  float, fixed; precision = decimals (default 2)
//   g  float, general (FloatToStrF ffGeneral): up to precision significant
//      digits (default 15), scientific as in FloatToStr but with at least
//      three exponent digits ("1E020")
//   n  float, fixed with thousands separators; precision = decimals (def. 2)
//   m  float, money with the currency settings; precision = decimals
//   p  pointer, upper-case hexadecimal, 16 digits (pointers are 64-bit)
//   s  string (cp1250); a wide string is narrowed to cp1250; a char gives
//      itself; precision = maximum number of characters
//
// Float items use the decimal and thousands separators of the settings
// (the global FormatSettings unless settings are passed).
// Errors raise EConvertError: "Format '%s' invalid or incompatible with
// argument" for a bad item or a wrong argument type, "No argument for format
// '%s'" when the arguments run out.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

struct TFormatSettings;

// One argument of Format. It refers to the caller's data (strings are not
// copied), so it lives only for the duration of the call.
class TVarRec {
 public:
  enum TVarType { vtInteger, vtInt64, vtExtended, vtString, vtWideString, vtChar, vtPointer };

  TVarRec(int v) : type_(vtInteger), int_(v) {}
  TVarRec(short v) : type_(vtInteger), int_(v) {}
  TVarRec(unsigned short v) : type_(vtInteger), int_(v) {}
  TVarRec(signed char v) : type_(vtInteger), int_(v) {}
  TVarRec(unsigned char v) : type_(vtInteger), int_(v) {}
  TVarRec(unsigned v) : type_(vtInt64), int_(v) {}
  TVarRec(long v) : type_(vtInt64), int_(v) {}
  TVarRec(long long v) : type_(vtInt64), int_(v) {}
  TVarRec(unsigned long v) : type_(vtInt64), int_(static_cast<int64_t>(v)) {}
  TVarRec(unsigned long long v) : type_(vtInt64), int_(static_cast<int64_t>(v)) {}
  TVarRec(float v) : type_(vtExtended), float_(v) {}
  TVarRec(double v) : type_(vtExtended), float_(v) {}
  TVarRec(long double v) : type_(vtExtended), float_(v) {}
  TVarRec(char v) : type_(vtChar), int_(static_cast<unsigned char>(v)) {}
  TVarRec(const char* v) : type_(vtString), string_(v ? v : "") {}
  TVarRec(char* v) : TVarRec(static_cast<const char*>(v)) {}
  TVarRec(std::string_view v) : type_(vtString), string_(v) {}
  TVarRec(const std::string& v) : type_(vtString), string_(v) {}
  TVarRec(std::u16string_view v) : type_(vtWideString), wide_(v) {}
  TVarRec(const std::u16string& v) : type_(vtWideString), wide_(v) {}
  TVarRec(const char16_t* v) : type_(vtWideString), wide_(v ? v : u"") {}
  TVarRec(std::nullptr_t) : type_(vtPointer), pointer_(nullptr) {}
  template <typename T>
  TVarRec(T* v) : type_(vtPointer), pointer_(static_cast<const void*>(v)) {}
  // A boolean is no valid argument; catch the mistake at compile time.
  TVarRec(bool) = delete;

  TVarType Type() const { return type_; }
  int64_t Int() const { return int_; }
  long double Float() const { return float_; }
  std::string_view String() const { return string_; }
  std::u16string_view Wide() const { return wide_; }
  const void* Pointer() const { return pointer_; }

 private:
  TVarType type_;
  int64_t int_ = 0;
  long double float_ = 0;
  std::string_view string_;
  std::u16string_view wide_;
  const void* pointer_ = nullptr;
};

// Formats with the global FormatSettings.
std::string Format(std::string_view format, std::span<const TVarRec> args);
// Formats with the given settings (separators and currency).
std::string Format(std::string_view format, std::span<const TVarRec> args,
                   const TFormatSettings& settings);

inline std::string Format(std::string_view format, std::initializer_list<TVarRec> args) {
  return Format(format, std::span<const TVarRec>(args.begin(), args.size()));
}

inline std::string Format(std::string_view format, std::initializer_list<TVarRec> args,
                          const TFormatSettings& settings) {
  return Format(format, std::span<const TVarRec>(args.begin(), args.size()), settings);
}

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return Format(format, std::span<const TVarRec>());
  } else {
    const TVarRec recs[] = {TVarRec(args)...};
    return Format(format, std::span<const TVarRec>(recs));
  }
}
