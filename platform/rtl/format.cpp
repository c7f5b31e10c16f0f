/*
 * Expands a format text in one pass, copying plain characters and replacing each "%" item with a
 * converted argument. Formatter.Run hands an item to Item, which reads index, width and precision,
 * has Convert produce the text and then pads it. Items share one argument cursor, which "*" also
 * advances, so the order of reading decides which argument goes where. Bad items and missing
 * arguments raise EConvertError, while arguments left over are ignored.
 */
#include "platform/rtl/format.h"

#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"

namespace {

[[noreturn]] void RaiseInvalid(std::string_view format) {
  throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

[[noreturn]] void RaiseMissing(std::string_view format) {
  throw EConvertError("No argument for format '" + std::string(format) + "'");
}

// Characters and pointers do not count as integers, so they are refused for d, u and x and for
// "*".
bool IsInteger(const TVarRec& a) {
  return a.Type() == TVarRec::vtInteger || a.Type() == TVarRec::vtInt64;
}

// Digits come out lowest first and are inserted at the front. The loop runs at least once, so zero
// gives "0".
std::string Hex(uint64_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kHex[v & 15]);
    v >>= 4;
  } while (v != 0);
  return out;
}

// A precision of -1, meaning none was given, leaves the digits as they are.
void ZeroPad(std::string& digits, int precision) {
  if (static_cast<int>(digits.size()) < precision) digits.insert(0, precision - digits.size(), '0');
}

// Widths and precisions beyond this are mistakes, not layouts.
constexpr int kMaxWidth = 1000000;

// Walks a format text item by item.
class Formatter {
 public:
  // Only views and a reference are kept, so the format, arguments and settings must outlive the
  // object.
  Formatter(std::string_view format, std::span<const TVarRec> args, const TFormatSettings& settings)
      : format_(format), args_(args), settings_(settings) {}

  std::string Run() {
    std::string out;
    size_t i = 0;
    while (i < format_.size()) {
      const char c = format_[i++];
      if (c != '%') {
        out += c;
      } else if (i < format_.size() && format_[i] == '%') {
        out += '%';
        ++i;
      } else {
        // A lone "%" at the end also comes here, and Item raises for it.
        i = Item(i, out);
      }
    }
    return out;
  }

 private:
  const TVarRec& NextArg() {
    if (next_ >= args_.size()) RaiseMissing(format_);
    return args_[next_++];
  }

  // A number or "*" at `i` (-1 when there is neither).
  int Number(size_t& i) {
    if (i < format_.size() && format_[i] == '*') {
      ++i;
      // The argument is consumed at once: "%*.*f" takes width, then precision, then the value.
      const TVarRec& a = NextArg();
      if (!IsInteger(a) || a.Int() < -kMaxWidth || a.Int() > kMaxWidth) RaiseInvalid(format_);
      return static_cast<int>(a.Int());
    }
    if (i >= format_.size() || format_[i] < '0' || format_[i] > '9') return -1;
    int n = 0;
    while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
      n = n * 10 + (format_[i++] - '0');
      // Checking after every digit also keeps n far from overflowing an int on a long run of
      // digits.
      if (n > kMaxWidth) RaiseInvalid(format_);
    }
    return n;
  }

  // Formats the item after a "%" at `i`; returns the position after it.
  size_t Item(size_t i, std::string& out) {
    bool left = false;
    int width = -1, precision = -1;
    if (i < format_.size() && format_[i] == '-') {
      left = true;
      ++i;
    }
    width = Number(i);
    if (!left && i < format_.size() && format_[i] == ':') {
      // It was the argument index.
      if (width < 0) RaiseInvalid(format_);
      // The cursor moves for good: in "%1:d %d" the first item takes argument 1 and the second
      // takes argument 2.
      next_ = static_cast<size_t>(width);
      ++i;
      if (i < format_.size() && format_[i] == '-') {
        left = true;
        ++i;
      }
      width = Number(i);
    }
    if (i < format_.size() && format_[i] == '.') {
      ++i;
      precision = Number(i);
      // Both "%.d" and a negative "*" precision end up as 0, which differs from the -1 that
      // selects the defaults.
      if (precision < 0) precision = 0;
    }
    if (i >= format_.size()) RaiseInvalid(format_);
    const char type = static_cast<char>(format_[i] | 0x20);  // lower case
    std::string text = Convert(type, precision);
    // A negative width from "*" adds no padding and does not turn on left justification. The width
    // counts the sign and the zeros: "%6.4d" of -7 gives one blank and "-0007".
    if (width > static_cast<int>(text.size())) {
      const std::string pad(width - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
    return i + 1;
  }

  std::string Convert(char type, int precision) {
    switch (type) {
      case 'd': {
        const TVarRec& a = NextArg();
        if (!IsInteger(a)) RaiseInvalid(format_);
        const int64_t v = a.Int();
        // The magnitude is taken in unsigned arithmetic because the lowest int64_t has no positive
        // counterpart. The sign is added after zero padding, so precision counts digits only.
        std::string digits =
            std::to_string(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
        ZeroPad(digits, precision);
        return v < 0 ? "-" + digits : digits;
      }
      case 'u': {
        const TVarRec& a = NextArg();
        if (!IsInteger(a)) RaiseInvalid(format_);
        std::string digits = std::to_string(UnsignedOf(a));
        ZeroPad(digits, precision);
        return digits;
      }
      case 'x': {
        const TVarRec& a = NextArg();
        if (!IsInteger(a)) RaiseInvalid(format_);
        std::string digits = Hex(UnsignedOf(a));
        ZeroPad(digits, precision);
        return digits;
      }
      case 'p': {
        const TVarRec& a = NextArg();
        if (a.Type() != TVarRec::vtPointer) RaiseInvalid(format_);
        std::string digits = Hex(reinterpret_cast<uintptr_t>(a.Pointer()));
        // The item's precision is not used for pointers; the digit count follows from the pointer
        // size.
        ZeroPad(digits, static_cast<int>(sizeof(void*) * 2));
        return digits;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        const TVarRec& a = NextArg();
        // Integers are not converted to floating point here, so "%f" with an int argument raises.
        if (a.Type() != TVarRec::vtExtended) RaiseInvalid(format_);
        return Float(type, a.Float(), precision);
      }
      case 's': {
        const TVarRec& a = NextArg();
        std::string text;
        if (a.Type() == TVarRec::vtString) {
          text = a.String();
        } else if (a.Type() == TVarRec::vtWideString) {
          text = Utf16ToCp1250(a.Wide());
        } else if (a.Type() == TVarRec::vtChar) {
          text = std::string(1, static_cast<char>(a.Int()));
        } else {
          RaiseInvalid(format_);
        }
        // The cut comes after narrowing to cp1250, where one byte is one character, so wide
        // strings are measured in the same way as narrow ones.
        if (precision >= 0 && static_cast<size_t>(precision) < text.size()) text.resize(precision);
        return text;
      }
      default:
        RaiseInvalid(format_);
    }
  }

  // A 32-bit argument is cut to 32 bits first, so -1 as an int prints as FFFFFFFF with x, while a
  // 64-bit -1 prints sixteen F digits.
  static uint64_t UnsignedOf(const TVarRec& a) {
    return a.Type() == TVarRec::vtInteger ? static_cast<uint32_t>(a.Int())
                                          : static_cast<uint64_t>(a.Int());
  }

  // For e and g the item's precision is passed as the third argument, with a fixed 3 after it. For
  // f, n and m the third argument is a fixed 18 and the item's precision follows as the number of
  // decimals.
  std::string Float(char type, long double v, int precision) {
    switch (type) {
      case 'e':
        return FloatToStrF(v, ffExponent, precision < 0 ? 15 : precision, 3, settings_);
      case 'f':
        return FloatToStrF(v, ffFixed, 18, precision < 0 ? 2 : precision, settings_);
      case 'g':
        return FloatToStrF(v, ffGeneral, precision < 0 ? 15 : precision, 3, settings_);
      case 'n':
        return FloatToStrF(v, ffNumber, 18, precision < 0 ? 2 : precision, settings_);
      default:
        // Only m gets here, since Convert passes no other letter; without a precision it takes the
        // number of decimals from the settings.
        return FloatToStrF(v, ffCurrency, 18,
                           precision < 0 ? settings_.CurrencyDecimals : precision, settings_);
    }
  }

  std::string_view format_;
  std::span<const TVarRec> args_;
  const TFormatSettings& settings_;
  // Index of the next argument to take; an explicit index in an item overwrites it.
  size_t next_ = 0;
};

}  // namespace

std::string Format(std::string_view format, std::span<const TVarRec> args) {
  // Each call builds its own Formatter, so the argument cursor starts at zero.
  return Formatter(format, args, FormatSettings).Run();
}

std::string Format(std::string_view format, std::span<const TVarRec> args,
                   const TFormatSettings& settings) {
  return Formatter(format, args, settings).Run();
}
