/*
 * These helpers work on plain byte strings and leave their arguments untouched. Both routines that
 * add or drop a final separator test IsBlank before looking at the last character. Scrambling and
 * unscrambling share one loop that differs only in which byte drives the register. The text
 * encoding puts the unpadded length in front, and the decoder uses it to cut the padding off
 * again.
 */
#include "ui/visual/vc_string_utils.h"

#include "platform/rtl/text.h"

std::string GetToken(std::string_view S, char Sep, int N) {
  if (N < 0) return std::string();
  std::size_t start = 0;
  for (int i = 0; i < N; ++i) {
    std::size_t p = S.find(Sep, start);
    if (p == std::string_view::npos) return std::string();
    // A Sep at the very end leaves start equal to S.size(), which find and substr both accept:
    // "a;" with N = 1 gives an empty part.
    start = p + 1;
  }
  std::size_t end = S.find(Sep, start);
  return std::string(S.substr(start, end == std::string_view::npos ? S.npos : end - start));
}

bool IsBlank(std::string_view S) { return S.find_first_not_of(' ') == std::string_view::npos; }

std::string TrimText(std::string_view S) { return Trim(S); }

std::string ReplaceChar(std::string_view S, char From, char To) {
  std::string r(S);
  for (char& c : r)
    if (c == From) c = To;
  return r;
}

char PathSeparatorOf(std::string_view S) {
  return S.find('/') != S.npos && S.find('\\') == S.npos ? '/' : '\\';
}

std::string AppendBackslash(std::string_view S) {
  // The blank test comes first because back() must not be called on an empty view.
  if (!IsBlank(S) && (S.back() == '\\' || S.back() == '/')) return std::string(S);
  return std::string(S) + PathSeparatorOf(S);
}

std::string RemoveBackslash(std::string_view S) {
  if (IsBlank(S)) return std::string(S);
  if (S.back() == '\\' || S.back() == '/') S.remove_suffix(1);
  return std::string(S);
}

namespace {

std::string Scramble(std::string_view S, std::uint16_t Key, bool scrambling) {
  std::string r(S.size(), '\0');
  std::uint16_t reg = Key;
  for (std::size_t i = 0; i < S.size(); ++i) {
    auto in = static_cast<std::uint8_t>(S[i]);
    auto out = static_cast<std::uint8_t>(in ^ (reg >> 8));
    r[i] = static_cast<char>(out);
    // The register has to advance with the scrambled byte in both directions. That byte is the
    // output when scrambling and the input when unscrambling, so both runs see the same register
    // values.
    std::uint8_t b = scrambling ? out : in;
    reg = static_cast<std::uint16_t>((reg + b) * 46477u + 76056u);
  }
  return r;
}

}  // namespace

std::string ScrambleString(std::string_view S, std::uint16_t Key) { return Scramble(S, Key, true); }

std::string UnscrambleString(std::string_view S, std::uint16_t Key) {
  return Scramble(S, Key, false);
}

std::string EncodeText6(std::string_view S) {
  std::string data(S);
  // An empty S still yields one full group. Otherwise the outer % 3 turns a padding of 3 into 0
  // when the size is already a multiple of 3.
  if (data.empty())
    data = std::string("  \0", 3);
  else
    data.append((3 - data.size() % 3) % 3, ' ');
  std::string r = IntToStr(static_cast<std::int64_t>(S.size())) + ":";
  r.reserve(r.size() + data.size() / 3 * 4);
  for (std::size_t i = 0; i < data.size(); i += 3) {
    // Example: "A" is padded to the bytes 65, 32, 32, which split into the six-bit values 16, 18,
    // 0 and 32, giving "1:@B0P".
    std::uint32_t v = static_cast<std::uint8_t>(data[i]) << 16 |
                      static_cast<std::uint8_t>(data[i + 1]) << 8 |
                      static_cast<std::uint8_t>(data[i + 2]);
    r += static_cast<char>(48 + (v >> 18));
    r += static_cast<char>(48 + ((v >> 12) & 63));
    r += static_cast<char>(48 + ((v >> 6) & 63));
    r += static_cast<char>(48 + (v & 63));
  }
  return r;
}

std::string DecodeText6(std::string_view T) {
  std::size_t colon = T.find(':');
  int length = StrToInt(T.substr(0, colon == T.npos ? 0 : colon));
  std::string_view body = colon == T.npos ? std::string_view() : T.substr(colon + 1);
  std::string r;
  r.reserve(body.size() / 4 * 3);
  for (std::size_t i = 0; i + 4 <= body.size(); i += 4) {
    auto d = [&](std::size_t k) {
      // A character below "0" wraps round in unsigned arithmetic, and the masks below keep only
      // the low 24 bits of the sum.
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(body[i + k]) - 48);
    };
    std::uint32_t v = d(0) * 262144u + d(1) * 4096u + d(2) * 64u + d(3);
    r += static_cast<char>((v >> 16) & 255);
    r += static_cast<char>((v >> 8) & 255);
    r += static_cast<char>(v & 255);
  }
  if (length < 0) length = 0;
  // The stated length can only shorten the result; a larger one leaves all decoded bytes, padding
  // included.
  if (static_cast<std::size_t>(length) < r.size()) r.resize(static_cast<std::size_t>(length));
  return r;
}
