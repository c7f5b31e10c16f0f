/*
 * Reads and writes the header fields of mail messages. On the way in, FindHeader returns a whole
 * unfolded field, name included; HeaderValue and HeaderParamValue take their part out of it, and
 * address fields are split into elements whose name and address are read separately before encoded
 * words are decoded. On the way out, the encoders return lists of pieces that may be separated by
 * a blank, and FoldHeaderLine breaks a finished line to the length limit. Text handed to the
 * encoders is in the system charset. Nothing is kept between calls.
 */
#include "net/mime_headers.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <random>

#include "net/base64_stream.h"
#include "net/mime_charset.h"
#include "net/quoted_printable.h"
#include "net/url.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the upper-case form of `line` begins with `key` (ASCII case rules:
// field names are ASCII).
bool StartsWithKey(std::string_view line, std::string_view key) {
  // Only the line is raised to upper case, so a key holding a lower-case letter never matches.
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char c = line[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != key[i]) return false;
  }
  return true;
}

// Shared search of both FindHeader forms. Empty lines before the header are skipped, and the first
// empty line after that ends it, so body text is never searched. The first match wins. The value
// keeps the field name, and continuation lines are joined with their leading blank but without a
// line break.
template <class LineAt>
bool FindHeaderImpl(std::string_view key, int count, LineAt lineAt, std::string& value) {
  int i = 0;
  while (i < count && lineAt(i).empty()) ++i;
  for (; i < count; ++i) {
    std::string_view line = lineAt(i);
    if (line.empty()) return false;
    if (!StartsWithKey(line, key)) continue;
    // Copied before the next lineAt call: the TStrings form returns a view of one scratch string,
    // which fetching another line overwrites.
    value.assign(line);
    for (int j = i + 1; j < count; ++j) {
      std::string_view next = lineAt(j);
      if (next.empty() || !IsBlank(next[0])) break;
      value.append(next);
    }
    return true;
  }
  return false;
}

// Random lower-case letters from "a" to the letter `last`.
std::string RandomLetters(int count, char last) {
  std::random_device device;
  // Both ends of the distribution are included, so `last` itself can occur.
  std::uniform_int_distribution<int> letter(0, last - 'a');
  std::string result(static_cast<size_t>(count), 'a');
  for (char& c : result) c = static_cast<char>('a' + letter(device));
  return result;
}

// --- Parameters -------------------------------------------------------------

struct Param {
  std::string name;  // lower case
  std::string value;
  bool quoted = false;
};

// The parameters after the first ";" of a field, values unquoted
// (backslash escapes inside quotes taken literally).
std::vector<Param> ParseParams(std::string_view field) {
  std::vector<Param> params;
  size_t i = field.find(';');
  if (i == std::string_view::npos) return params;
  const size_t n = field.size();
  while (i < n) {
    while (i < n && (field[i] == ';' || IsBlank(field[i]) || field[i] == '\r' || field[i] == '\n'))
      ++i;
    if (i >= n) break;
    // The name ends at "=" or ";", whichever comes first, so a parameter without a value does not
    // swallow the one behind it.
    size_t j = i;
    while (j < n && field[j] != '=' && field[j] != ';') ++j;
    Param p;
    p.name = LowerCase(Trim(field.substr(i, j - i)));
    i = j;
    if (i < n && field[i] == '=') {
      ++i;
      while (i < n && IsBlank(field[i])) ++i;
      if (i < n && field[i] == '"') {
        p.quoted = true;
        ++i;
        while (i < n && field[i] != '"') {
          if (field[i] == '\\' && i + 1 < n) ++i;
          p.value += field[i++];
        }
        if (i < n) ++i;  // closing quote
        while (i < n && field[i] != ';') ++i;
      } else {
        j = i;
        while (j < n && field[j] != ';') ++j;
        p.value = Trim(field.substr(i, j - i));
        i = j;
      }
    }
    if (!p.name.empty()) params.push_back(std::move(p));
  }
  return params;
}

// Splits "charset'language'text" of an extended parameter value; false
// when the value has not both quotes.
bool SplitExtended(std::string_view value, std::string& charset, std::string_view& text) {
  // The language between the two quotes may be empty, as in "utf-8''a%20b", and is dropped. `text`
  // is a view into `value` and still percent-encoded.
  const size_t q1 = value.find('\'');
  if (q1 == std::string_view::npos) return false;
  const size_t q2 = value.find('\'', q1 + 1);
  if (q2 == std::string_view::npos) return false;
  charset.assign(value.substr(0, q1));
  text = value.substr(q2 + 1);
  return true;
}

// --- Encoded words ------------------------------------------------------------

// An encoded word at `pos` ("=?" already seen there): its end (after "?=")
// and its parts. False when the text there is not a well-formed word.
bool ReadEncodedWord(std::string_view text, size_t pos, size_t& end, std::string_view& charset,
                     char& encoding, std::string_view& encoded) {
  const size_t cs = pos + 2;
  const size_t q1 = text.find('?', cs);
  // Exactly one character must stand between the second and third "?", and the charset may not be
  // empty. The size check comes first so that the index q1 + 2 stays inside the text.
  if (q1 == std::string_view::npos || q1 == cs || q1 + 2 >= text.size() || text[q1 + 2] != '?')
    return false;
  charset = text.substr(cs, q1 - cs);
  for (char c : charset)
    if (static_cast<unsigned char>(c) <= ' ' || c == '=') return false;
  encoding = text[q1 + 1];
  if (encoding >= 'a' && encoding <= 'z') encoding = static_cast<char>(encoding - 32);
  const size_t start = q1 + 3;
  // The search starts behind the third "?". In "=?utf-8?Q?=41?=" that "?" and the "=" after it
  // would otherwise look like the end of the word.
  const size_t close = text.find("?=", start);
  if (close == std::string_view::npos) return false;
  encoded = text.substr(start, close - start);
  for (char c : encoded)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return false;
  end = close + 2;
  return true;
}

// Length of the longest UTF-8 prefix of at most `limit` bytes that does not
// cut a character.
size_t Utf8Cut(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s.size();
  // s[cut] is the first byte left out; while it is a continuation byte, the cut lies inside a
  // character and moves back. With limit 3 and the bytes 61 61 C3 A9, s[3] is A9, so the cut
  // becomes 2. If no character start is found, the plain limit is used, so a caller looping over
  // the text still advances.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return cut == 0 ? limit : cut;
}

// Text a reader takes as written in a header: printable ASCII without "=?",
// which a reader may take for an encoded word's start even inside quotes.
bool ReadsAsWritten(std::string_view Text) {
  return IsPrintableAscii(Text) && Text.find("=?") == std::string_view::npos;
}

}  // namespace

bool FindHeader(std::string_view Key, const TStrings* Lines, std::string& Value) {
  // Each line is fetched once into a scratch string; TStrings hands out copies.
  std::string scratch;
  // No line has index -1, so the first request always fetches.
  int fetched = -1;
  return FindHeaderImpl(
      Key, Lines->Count(),
      [&](int i) -> std::string_view {
        if (i != fetched) {
          scratch = Lines->Strings(i);
          fetched = i;
        }
        return scratch;
      },
      Value);
}

bool FindHeader(std::string_view Key, std::span<const std::string_view> Lines, std::string& Value) {
  return FindHeaderImpl(
      Key, static_cast<int>(Lines.size()), [&](int i) { return Lines[static_cast<size_t>(i)]; },
      Value);
}

std::string HeaderParam(std::string_view Key, std::string_view Field) {
  // Pos counts from 1 and answers 0 for no match. The match is made in an upper-case copy, so Key
  // must be upper case, but the value is cut from the field itself and keeps its case. Quotes
  // around the value stay.
  const int p = Pos(Key, UpperCase(Field));
  if (p == 0) return std::string();
  std::string rest = Trim(Field.substr(static_cast<size_t>(p - 1) + Key.size()));
  const size_t semi = rest.find(';');
  if (semi != std::string::npos) rest.resize(semi);
  return Trim(rest);
}

std::string HeaderValue(std::string_view Field) {
  const size_t colon = Field.find(':');
  return colon == std::string_view::npos ? Trim(Field) : Trim(Field.substr(colon + 1));
}

std::string HeaderParamValue(std::string_view Field, std::string_view Name) {
  const std::string name = LowerCase(Name);
  // The forms are tried from the most to the least specific: `name*`, then the numbered pieces,
  // then plain `name`. A sender may give a plain form for old readers beside the extended one, and
  // then the extended one wins.
  const std::vector<Param> params = ParseParams(Field);
  // name*=charset'lang'text: one extended value.
  for (const Param& p : params) {
    if (p.name != name + "*") continue;
    std::string charset;
    std::string_view text;
    // Without both quotes no charset is known, so the decoded bytes are returned unconverted.
    if (!SplitExtended(p.value, charset, text)) return PercentDecoded(p.value);
    return CharsetToSystem(PercentDecoded(text), charset);
  }
  // name*0, name*1 ... (each perhaps with a trailing "*" for an encoded piece).
  std::string joined, charset;
  bool any = false;
  // Pieces are looked up by number, so their order in the field does not matter. The first missing
  // number ends the value; a field with only `name*1` has no pieces at all.
  for (int index = 0;; ++index) {
    const std::string plain = name + "*" + std::to_string(index);
    const Param* piece = nullptr;
    bool encoded = false;
    for (const Param& p : params) {
      if (p.name == plain) piece = &p;
      if (p.name == plain + "*") {
        piece = &p;
        encoded = true;
      }
    }
    if (!piece) break;
    any = true;
    std::string_view text = piece->value;
    // Only piece 0 carries the charset and language; in a later piece an apostrophe is plain text.
    if (encoded && index == 0) {
      std::string_view rest;
      if (SplitExtended(piece->value, charset, rest)) text = rest;
    }
    joined += encoded ? PercentDecoded(text) : std::string(text);
  }
  // The charset is converted once, after joining, because a multi-byte character may be split
  // between two pieces.
  if (any) return charset.empty() ? joined : CharsetToSystem(joined, charset);
  for (const Param& p : params)
    if (p.name == name) return p.value;
  return std::string();
}

// Leaves only the body: the header lines go first, then the blank lines behind them. A line of
// blanks counts as empty. Lines without any blank line are all deleted.
void StripPartHeader(TStrings* Lines) {
  while (Lines->Count() > 0 && !Trim(Lines->Strings(0)).empty()) Lines->Delete(0);
  while (Lines->Count() > 0 && Trim(Lines->Strings(0)).empty()) Lines->Delete(0);
}

std::string DecodeHeaderWords(std::string_view Text) {
  std::string result;
  result.reserve(Text.size());
  size_t i = 0;
  bool afterWord = false;  // the last thing copied was an encoded word
  while (i < Text.size()) {
    const size_t start = Text.find("=?", i);
    if (start == std::string_view::npos) {
      result.append(Text.substr(i));
      break;
    }
    size_t end;
    std::string_view charset, encoded;
    char encoding;
    // A "=?" that starts no well-formed word is copied as text, and the search goes on right
    // behind it, so a real word later in the line is still found.
    if (!ReadEncodedWord(Text, start, end, charset, encoding, encoded)) {
      result.append(Text.substr(i, start + 2 - i));
      i = start + 2;
      afterWord = false;
      continue;
    }
    const std::string_view between = Text.substr(i, start - i);
    const bool onlyBlanks = std::all_of(between.begin(), between.end(), [](char c) {
      return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    // Blanks between two encoded words only separate them and are dropped, since a long text is
    // split into several words: "=?utf-8?Q?a?= =?utf-8?Q?b?=" gives "ab". Blanks between a word
    // and plain text are kept.
    if (!(afterWord && onlyBlanks)) result.append(between);
    // A language tag after "*" (RFC 2231) is not part of the charset.
    const std::string_view cs = charset.substr(0, charset.find('*'));
    if (encoding == 'Q')
      result += CharsetToSystem(DecodeQuotedPrintable(encoded), cs);
    else if (encoding == 'B')
      result += CharsetToSystem(DecodeBase64Text(encoded), cs);
    afterWord = true;
    i = end;
  }
  return result;
}

std::vector<std::string> EncodeHeaderWords(std::string_view Text, std::string_view Charset,
                                           bool Always) {
  // Text with a leading blank is encoded even when it is plain ASCII, since a reader trims the
  // blanks after the field's colon.
  if (!Always && ReadsAsWritten(Text) && (Text.empty() || Text.front() != ' '))
    return {std::string(Text)};
  const std::string bytes = SystemToCharset(Text, Charset);
  const bool utf8 = LowerCase(Charset) == "utf-8" || LowerCase(Charset) == "utf8";
  const std::string prefix = "=?" + std::string(Charset) + "?B?";
  // 75 characters per word: prefix, Base64 (whole groups) and "?=".
  const size_t room = 75 > prefix.size() + 2 + 4 ? (75 - prefix.size() - 2) / 4 * 3 : 3;
  std::vector<std::string> words;
  std::string_view rest = bytes;
  // The result holds at least one word, which EncodeAddressList relies on when it appends to the
  // last one.
  if (rest.empty()) words.push_back(prefix + "?=");
  while (!rest.empty()) {
    // Each word is decoded on its own, so a UTF-8 character must not be divided between two of
    // them.
    const size_t take = utf8 ? Utf8Cut(rest, room) : std::min(rest.size(), room);
    words.push_back(prefix + EncodeBase64Text(rest.substr(0, take)) + "?=");
    rest.remove_prefix(take);
  }
  return words;
}

bool FoldHeaderLine(std::string_view Line, bool AddressList, std::vector<std::string>& Lines) {
  // Folded lines are collected here first, so that `Lines` is unchanged when the answer is false.
  std::vector<std::string> out;
  std::string rest(Line);
  while (rest.size() > kMaxHeaderLine) {
    // The last comma between addresses that leaves the head short enough,
    // and the last blank (not the one a continuation line begins with).
    size_t comma = std::string::npos, blank = std::string::npos;
    bool quoted = false;
    int angle = 0, comment = 0;
    size_t start = 0;
    while (start < rest.size() && (rest[start] == ' ' || rest[start] == '\t')) ++start;
    for (size_t i = start; i <= kMaxHeaderLine && i < rest.size(); ++i) {
      const char c = rest[i];
      if (quoted) {
        if (c == '\\')
          ++i;
        else if (c == '"')
          quoted = false;
      } else if (c == '"') {
        quoted = true;
      } else if (c == '<') {
        ++angle;
      } else if (c == '>' && angle > 0) {
        --angle;
      } else if (c == '(') {
        ++comment;
      } else if (c == ')' && comment > 0) {
        --comment;
      } else if (c == ',' && angle == 0 && comment == 0 && i + 1 <= kMaxHeaderLine) {
        comma = i + 1;
      }
      // A blank at index kMaxHeaderLine still counts, because the cut goes before it and the head
      // is then exactly that long.
      if ((c == ' ' || c == '\t') && i > start) blank = i;
    }
    size_t cut;
    std::string next;
    if (AddressList && comma != std::string::npos) {
      cut = comma;
      size_t from = comma;
      while (from < rest.size() && (rest[from] == ' ' || rest[from] == '\t')) ++from;
      // The blanks after the comma are replaced by a single one, which marks the next line as a
      // continuation.
      next = " " + rest.substr(from);
    } else if (blank != std::string::npos) {
      cut = blank;
      // The blank itself moves to the next line and makes it a continuation, so unfolding restores
      // the text exactly.
      next = rest.substr(blank);
    } else {
      return false;
    }
    out.push_back(rest.substr(0, cut));
    rest = std::move(next);
  }
  out.push_back(std::move(rest));
  Lines.insert(Lines.end(), out.begin(), out.end());
  return true;
}

namespace {

// An address text read as RFC 5322 reads it: quoted strings are kept whole
// (a parenthesis, comma or angle bracket inside one is text), comments in
// parentheses may nest, and "<...>" outside quotes is the address.
struct AddressParts {
  std::string phrase;   // the text outside comments and "<...>", quotes undone
  std::string comment;  // the first comment's text
  std::string angle;    // what lies between "<" and ">"
  bool hasAngle = false;
  bool quoted = false;  // the phrase holds a quoted string
  bool hasComment = false;
};

AddressParts ReadAddress(std::string_view Text) {
  AddressParts p;
  size_t i = 0;
  while (i < Text.size()) {
    const char c = Text[i];
    if (c == '"') {
      p.quoted = true;
      for (++i; i < Text.size() && Text[i] != '"'; ++i) {
        if (Text[i] == '\\' && i + 1 < Text.size()) ++i;
        p.phrase += Text[i];
      }
      ++i;
    } else if (c == '(') {
      int depth = 0;
      std::string text;
      for (; i < Text.size(); ++i) {
        const char d = Text[i];
        if (d == '\\' && i + 1 < Text.size()) {
          text += Text[++i];
          continue;
        }
        // The outermost parentheses are left out and inner ones kept: "(a (b) c)" gives "a (b) c".
        if (d == '(' && depth++ == 0) continue;
        if (d == ')' && --depth == 0) break;
        text += d;
      }
      ++i;
      if (!p.hasComment) p.comment = text;
      // Only the first "<" that has a ">" behind it opens the address; any other is text of the
      // phrase.
      p.hasComment = true;
    } else if (c == '<' && !p.hasAngle && Text.find('>', i) != std::string_view::npos) {
      const size_t gt = Text.find('>', i);
      p.angle = std::string(Text.substr(i + 1, gt - i - 1));
      p.hasAngle = true;
      i = gt + 1;
    } else {
      p.phrase += c;
      ++i;
    }
  }
  return p;
}

// Quotes and backslashes inside the name get a backslash, which ReadAddress takes off again.
std::string QuotedName(std::string_view Name) {
  std::string quoted = "\"";
  for (char c : Name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string AddressOf(std::string_view Text, bool Brackets) {
  const AddressParts p = ReadAddress(Text);
  std::string s;
  if (p.hasAngle) {
    s = Trim(p.angle);
  } else {
    // A bare address: what is left without its comments (a quoted local
    // part keeps its quotes).
    std::string_view t = Text;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < t.size(); ++i) {
      const char c = t[i];
      if (depth == 0 && c == '"') quoted = !quoted;
      if (!quoted && c == '(') {
        ++depth;
        continue;
      }
      if (!quoted && c == ')' && depth > 0) {
        --depth;
        continue;
      }
      if (depth == 0) s += c;
    }
    s = Trim(s);
  }
  return Brackets ? "<" + s + ">" : s;
}

std::string DisplayNameOf(std::string_view Text, bool Quotes) {
  const AddressParts p = ReadAddress(Text);
  std::string s;
  if (p.quoted) {
    // A quoted name is the name, whatever it holds.
    s = Trim(p.phrase);
  } else if (p.hasComment) {
    // "address (Name)", or a name followed by a comment: the comment names.
    s = Trim(p.comment);
  } else {
    s = Trim(p.phrase);
    // A name in single quotes as a whole loses them; an apostrophe inside
    // a name ("O'Neil") is a letter of it.
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = Trim(s.substr(1, s.size() - 2));
  }
  return Quotes ? QuotedName(s) : s;
}

// The elements are views into Text, untrimmed, and live only as long as it does. Blank elements,
// as from a doubled or trailing comma, are dropped, so an empty text gives an empty list.
std::vector<std::string_view> SplitAddressList(std::string_view Text) {
  std::vector<std::string_view> elements;
  size_t start = 0;
  bool quoted = false;
  int angle = 0, comment = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (quoted) {
      // Skips the escaped character, so that \" does not end the quoted string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"')
      quoted = true;
    else if (c == '<')
      ++angle;
    else if (c == '>' && angle > 0)
      --angle;
    else if (c == '(')
      ++comment;
    else if (c == ')' && comment > 0)
      --comment;
    else if (c == ',' && angle == 0 && comment == 0) {
      elements.push_back(Text.substr(start, i - start));
      start = i + 1;
    }
  }
  elements.push_back(Text.substr(std::min(start, Text.size())));
  std::erase_if(elements, [](std::string_view e) { return Trim(e).empty(); });
  return elements;
}

std::string NormalizeAddressList(std::string_view Text) {
  std::string result;
  for (std::string_view e : SplitAddressList(Text)) {
    if (!result.empty()) result += ", ";
    // The name is found in the field as it came, then its encoded words
    // are decoded: a decoded parenthesis or quote is text of the name.
    result += QuotedName(DecodeHeaderWords(DisplayNameOf(e, false))) + " " + AddressOf(e, true);
  }
  return result;
}

std::vector<std::string> DisplayNameWords(std::string_view Name, std::string_view Charset) {
  // A plain name is sent as a quoted string, any other as encoded words without quotes, because
  // readers do not decode encoded words inside a quoted string.
  if (ReadsAsWritten(Name)) return {QuotedName(Name)};
  return EncodeHeaderWords(Name, Charset);
}

std::vector<std::string> EncodeAddressList(
    std::string_view Text, std::string_view Charset,
    const std::function<std::string(const std::string&)>& Address) {
  // A list that is wholly plain ASCII goes out unchanged as one piece, and `Address` is not called
  // for it.
  if (ReadsAsWritten(Text)) return {std::string(Text)};
  std::vector<std::string> pieces;
  const std::vector<std::string_view> elements = SplitAddressList(Text);
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string name = DisplayNameOf(elements[i], false);
    const std::string address = AddressOf(elements[i], false);
    const std::string sent = "<" + (Address ? Address(address) : address) + ">";
    if (name.empty() || name == address) {
      pieces.push_back(sent);
    } else {
      std::vector<std::string> words = DisplayNameWords(name, Charset);
      // The address joins the last word of its name, and the comma below joins the piece before
      // it, so no piece begins with a comma. An empty `Address` function leaves the addresses as
      // they are.
      words.back() += " " + sent;
      pieces.insert(pieces.end(), words.begin(), words.end());
    }
    if (i + 1 < elements.size()) pieces.back() += ",";
  }
  // An empty list still gives one empty piece, so the result is never empty.
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

// Printable ASCII becomes a quoted string. Anything else takes the extended form that
// HeaderParamValue reads back: the byte E9 followed by ".txt", under the name "filename", gives
// filename*=utf-8''%C3%A9.txt. Line breaks and other control characters are not printable, so they
// are percent-encoded and cannot end the header line.
std::string FormatHeaderParam(std::string_view Name, std::string_view Value) {
  if (IsPrintableAscii(Value)) {
    std::string quoted;
    for (char c : Value) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return std::string(Name) + "=\"" + quoted + "\"";
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : Cp1250ToUtf8(Value)) {
    const auto u = static_cast<unsigned char>(c);
    // The characters sent as they are leave out "*", "'" and "%", which have a meaning of their
    // own in the extended form.
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
        std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[u >> 4];
      encoded += kHex[u & 15];
    }
  }
  return std::string(Name) + "*=utf-8''" + encoded;
}

bool IsPrintableAscii(std::string_view Text) {
  return std::none_of(Text.begin(), Text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u > 126;
  });
}

// Takes at most one quote, single or double, from each end; the two need not match. The second
// test for empty covers a text that was a single quote character.
std::string Unquote(std::string_view Text) {
  std::string s(Text);
  if (s.empty()) return s;
  if (s.front() == '"' || s.front() == '\'') s.erase(0, 1);
  if (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.pop_back();
  return s;
}

std::string RemoveChar(std::string_view Text, char C) {
  std::string s;
  s.reserve(Text.size());
  for (char c : Text)
    if (c != C) s += c;
  return s;
}

// Returns the delimiter line as it stands in the body, two hyphens before the parameter's value,
// or an empty string when the field names no boundary.
std::string ExtractBoundary(std::string_view Field) {
  const std::string value = HeaderParamValue(Field, "boundary");
  return value.empty() ? std::string() : "--" + value;
}

std::string MakeMessageId(std::string_view Domain) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::snprintf(date, sizeof date, "%04d.%02d.%02d.", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return "<SAK." + std::string(date) + RandomLetters(16, 't') + "@" + std::string(Domain) + ">";
}

// Underscores and hyphens are outside the standard Base64 alphabet, so a line of Base64 data
// cannot be taken for this boundary.
std::string MakeBoundary() { return "--_SAK_bound_" + RandomLetters(12, 'y'); }

// Words count from 1 and are separated by runs of blanks; a line break inside the reply counts as
// a blank. Word 2 of "+OK 3 120" is 3. Default is returned when the word is missing, is not wholly
// a number or does not fit an int.
int ReplyNumber(std::string_view Text, int Word, int Default) {
  std::string s = StringReplace(Trim(Text), "\r\n", " ", rfReplaceAll);
  std::string_view rest = s;
  for (int n = 1; n < Word; ++n) {
    const size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return Default;
    rest.remove_prefix(blank + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  rest = rest.substr(0, rest.find(' '));
  std::string digits;
  for (char c : rest)
    if (c != '(' && c != ')' && c != '{' && c != '}') digits += c;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return digits.empty() || error != std::errc() || end != digits.data() + digits.size() ? Default
                                                                                        : value;
}

bool IsDottedQuad(std::string_view Text) {
  int parts = 0;
  size_t i = 0;
  while (true) {
    size_t j = i;
    while (j < Text.size() && Text[j] >= '0' && Text[j] <= '9') ++j;
    // One to three digits are required, which rejects an empty part as in "1..2.3" and keeps the
    // value within an int.
    if (j == i || j - i > 3) return false;
    int value = 0;
    std::from_chars(Text.data() + i, Text.data() + j, value);
    if (value > 255) return false;
    ++parts;
    if (j == Text.size()) return parts == 4;
    // A dot after the fourth part is refused, so neither "1.2.3.4." nor a fifth part is accepted.
    if (Text[j] != '.' || parts == 4) return false;
    i = j + 1;
  }
}

std::string TempFolder() { return GetTempDir(); }
