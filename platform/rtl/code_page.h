#pragma once
// Conversions between the system's text (Windows-1250 bytes) and UTF-8,
// UTF-16 and the OEM code page (cp852), by fixed tables, independent of the
// process locale. Characters a target cannot hold become "?".

#include <string>
#include <string_view>

std::string Cp1250ToUtf8(std::string_view s);
// Invalid UTF-8 sequences and characters outside cp1250 become "?".
std::string Utf8ToCp1250(std::string_view s);
std::u16string Cp1250ToUtf16(std::string_view s);
// Characters outside cp1250 (and lone surrogates) become "?".
std::string Utf16ToCp1250(std::u16string_view s);
// UTF-8 <-> UTF-16. A byte of no well-formed UTF-8 sequence becomes the lone
// surrogate U+DC80..U+DCFF of its value, which Utf16ToUtf8 turns back into
// that byte, so that any bytes make the round trip unchanged; any other lone
// surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// cp1250 <-> the OEM code page cp852 (the OEM translation of text).
std::string AnsiToOem(std::string_view s);
std::string OemToAnsi(std::string_view s);
// The Unicode character of a cp1250 byte; the five unused bytes (0x81, 0x83,
// 0x88, 0x90, 0x98) map to the control characters of the same number.
char16_t Cp1250ToUnicode(char c);
// The cp1250 byte of a Unicode character, or false when cp1250 lacks it.
bool UnicodeToCp1250(char32_t u, char& c);
// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);
// The text of a file people edit: UTF-8 (a leading byte-order mark dropped)
// converted to cp1250; bytes that are not valid UTF-8 are taken as cp1250.
std::string TextFileToCp1250(std::string_view bytes);
