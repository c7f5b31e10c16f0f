#pragma once
// Floating-point numbers and text, independent of the process locale. The
// decimal separator comes from the settings (the global FormatSettings,
// whose separator is "." unless the program changes it); SQL texts pass
// TFormatSettings::Invariant() so they never depend on the global.

#include <string>
#include <string_view>

struct TFormatSettings;

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with up to 15 significant digits: fixed notation when
// 1e-5 <= |v| < 1e15 (after rounding to 15 digits), otherwise scientific with
// no "+" and no leading exponent zeros ("1E20", "1E-6", "1.5E-7"). No
// thousands separator; trailing zeros dropped; 0 is "0". Infinities and NaN
// give "INF", "-INF" and "NAN".
std::string FloatToStr(long double v);
std::string FloatToStr(long double v, const TFormatSettings& settings);

// The general float formatter:
//   ffGeneral   up to `precision` significant digits (as FloatToStr); the
//               exponent has at least `digits` digits
//   ffExponent  "-d.dddE+ddd": `precision` significant digits, the exponent
//               signed with at least `digits` digits
//   ffFixed     `digits` decimals; scientific when |v| >= 10^precision
//   ffNumber    as ffFixed with thousands separators
//   ffCurrency  as ffNumber with the currency string placed by the
//               settings' CurrencyFormat / NegCurrFormat
// Precision is clipped to 1..18; digits to 0..18. Digits are rounded half
// away from zero from the value's 18-digit decimal form.
std::string FloatToStrF(long double v, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(long double v, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);

// Text to float: optional blanks, optional sign, digits with at most one
// decimal separator (the settings' one), an optional exponent
// "E"/"e" [sign] digits, optional trailing blanks. No thousands separators.
// Out-of-range values fail. StrToFloat raises EConvertError
// "'%s' is not a valid floating point value".
long double StrToFloat(std::string_view s);
long double StrToFloat(std::string_view s, const TFormatSettings& settings);
long double StrToFloatDef(std::string_view s, long double def);
long double StrToFloatDef(std::string_view s, long double def, const TFormatSettings& settings);
bool TryStrToFloat(std::string_view s, long double& value);
bool TryStrToFloat(std::string_view s, long double& value, const TFormatSettings& settings);
bool TryStrToFloat(std::string_view s, double& value);
bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings);

// Formats with a picture: sections "positive;negative;zero" made of "0"
// (digit or zero), "#" (digit or nothing), "." (decimal separator, its first
// occurrence), "," (thousands separators on), "E+"/"E-"/"e+"/"e-" followed by
// "0"s (scientific), quoted text ('..' or "..") and other characters copied.
// An empty picture, or a value of 1e18 or more, gives FloatToStr.
std::string FormatFloat(std::string_view format, long double v);
std::string FormatFloat(std::string_view format, long double v, const TFormatSettings& settings);
