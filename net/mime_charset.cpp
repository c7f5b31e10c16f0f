/*
 * Converts mail text between a named charset and Windows-1250. KindOf sorts the charset name into
 * a few kinds: ASCII and the system's own pass through untouched, UTF-8 and Latin-1 go through the
 * code page tables, and whatever remains goes through iconv. UTF-8 is the middle step on that last
 * path in both directions, so iconv never has to deal with Windows-1250 itself.
 */
#include "net/mime_charset.h"

#include <errno.h>
#include <iconv.h>

#include "platform/rtl/text.h"

namespace {

enum class Kind { Ascii, System, Utf8, Latin1, Other };

// An empty name counts as ASCII, so text whose charset was never named passes through byte for
// byte, bytes above 127 included.
Kind KindOf(std::string_view charset) {
  const std::string c = LowerCase(Trim(charset));
  if (c.empty() || c == "us-ascii" || c == "ascii") return Kind::Ascii;
  if (c == "windows-1250" || c == "cp1250" || c == "x-cp1250") return Kind::System;
  if (c == "utf-8" || c == "utf8") return Kind::Utf8;
  if (c == "iso-8859-1" || c == "latin1" || c == "iso8859-1") return Kind::Latin1;
  return Kind::Other;
}

// Converts with the C library's converter; false when it does not know the
// charsets. Sequences it cannot convert become "?".
bool Iconv(std::string_view text, const std::string& from, const std::string& to,
           std::string& result) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  result.clear();
  result.reserve(text.size() * 2);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buffer[4096];
  while (true) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    result.append(buffer, static_cast<size_t>(out - buffer));
    if (r != static_cast<size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    // A full buffer is no failure: its content is already appended, and iconv has moved `in` and
    // `inLeft` past what it converted.
    if (errno == E2BIG) continue;
    // An invalid or cut-off sequence: one "?" for its first byte, then on.
    result += '?';
    if (inLeft == 0) break;
    ++in;
    --inLeft;
  }
  // A stateful charset ends in its initial state.
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  result.append(buffer, static_cast<size_t>(out - buffer));
  iconv_close(cd);
  return true;
}

}  // namespace

std::string CharsetToSystem(std::string_view Text, std::string_view Charset) {
  switch (KindOf(Charset)) {
    case Kind::Ascii:
    case Kind::System:
      return std::string(Text);
    case Kind::Utf8:
      return Utf8ToCp1250(Text);
    case Kind::Latin1: {
      std::string result(Text.size(), '?');
      for (size_t i = 0; i < Text.size(); ++i)
        UnicodeToCp1250(static_cast<unsigned char>(Text[i]), result[i]);
      return result;
    }
    case Kind::Other:
      break;
  }
  std::string utf8;
  if (!Iconv(Text, std::string(Trim(Charset)), "UTF-8", utf8)) return std::string(Text);
  return Utf8ToCp1250(utf8);
}

std::string SystemToCharset(std::string_view Text, std::string_view Charset) {
  switch (KindOf(Charset)) {
    case Kind::Ascii:
    case Kind::System:
      return std::string(Text);
    case Kind::Utf8:
      return Cp1250ToUtf8(Text);
    case Kind::Latin1: {
      std::string result(Text.size(), '?');
      for (size_t i = 0; i < Text.size(); ++i) {
        const char16_t u = Cp1250ToUnicode(Text[i]);
        // Latin-1 is the first 256 Unicode code points, so the code point is the byte. Byte 0xA3
        // is U+0141 in Windows-1250, which is over 255 and stays "?"; 0xE9 is U+00E9 and stays
        // 0xE9.
        if (u < 256) result[i] = static_cast<char>(u);
      }
      return result;
    }
    case Kind::Other:
      break;
  }
  std::string result;
  // The suffix asks iconv for a similar character where the target has none, before "?" is used.
  if (!Iconv(Cp1250ToUtf8(Text), "UTF-8", std::string(Trim(Charset)) + "//TRANSLIT", result))
    return std::string(Text);
  return result;
}
