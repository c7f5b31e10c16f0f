// The tokenizer states several SQL dialects share.

#include "db/drivers/kit/dialect_tokenizer_states.h"

#include "db/core/text_utils.h"
#include "platform/rtl/text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// No character: the end of the text was reached.
constexpr int kNone = -1;

// Reads characters while `belongs` accepts them and returns them. The first
// character that does not belong is given back and becomes `current`; at
// the end of the text `current` is kNone.
template <typename Pred>
std::string ReadWhile(TStream& stream, Pred belongs, int& current) {
  std::string text;
  current = kNone;
  char c;
  while (ReadChar(stream, c)) {
    if (!belongs(c)) {
      MoveBack(stream, 1);
      current = static_cast<unsigned char>(c);
      break;
    }
    text += c;
  }
  return text;
}

// Appends the digits that follow to `text`. The first character that is no
// digit is given back and becomes `current`; at the end of the text
// `current` is kNone.
void ReadDigits(TStream& stream, std::string& text, int& current) {
  text += ReadWhile(stream, IsDigit, current);
}

}  // namespace

// --- Numbers with hexadecimal literals
// -------------------------------------------------------------

TDbToken TDbHexNumberState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  std::string text(1, firstChar);
  bool point = firstChar == '.', exponent = false, hex = false;
  int current = kNone;
  char c;

  if (!point) {
    text += ReadWhile(stream, IsDigit, current);
    if (current == '.') {
      point = true;
      ReadChar(stream, c);
      text += c;
    }
  }
  if (point) text += ReadWhile(stream, IsDigit, current);

  if (current == 'E' || current == 'e') {
    ReadChar(stream, c);
    text += c;
    if (ReadChar(stream, c)) {
      if (c == '+' || c == '-' || IsDigit(c)) {
        text += c;
        text += ReadWhile(stream, IsDigit, current);
        exponent = true;
      } else {
        MoveBack(stream, 2);  // the letter belongs to what follows
        text.pop_back();
      }
    } else {
      MoveBack(stream, 1);
      text.pop_back();
    }
  }

  if (text == "0" && (current == 'X' || current == 'x')) {
    ReadChar(stream, c);
    text += c;
    text += ReadWhile(stream, IsHexDigit, current);
    hex = true;
  }

  if (text == ".") return SymbolToken(stream, '.', tokenizer, text);
  if (hex) return {text, tkHexNumber};
  return {text, point || exponent ? tkFloat : tkInteger};
}

// --- Quoted strings ------------------------------------------------------

TDbToken TDbBackslashQuoteState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  // A name knows no escape: `a\` is the name a\.
  const bool name = NameQuote(firstChar);
  const bool escapes = backslashEscapes_ && !name;
  std::string text(1, firstChar);
  int last = kNone;  // the last character taken, while it still counts
  char c;
  while (ReadChar(stream, c)) {
    if (last == firstChar && c != firstChar) {
      MoveBack(stream, 1);  // the string was closed before this character
      break;
    }
    text += c;
    // An escaped character and the second quote of a pair count no further.
    if ((escapes && last == '\\') || (last == firstChar && c == firstChar))
      last = kNone;
    else
      last = static_cast<unsigned char>(c);
  }
  // A name is a word (a table or column an analyser reads).
  return {text, name ? tkWord : tkQuoted};
}

std::string TDbBackslashQuoteState::EncodeQuoted(std::string_view text, char quoteChar) {
  if (!IsSQLQuoteChar(quoteChar)) return std::string(text);
  if (NameQuote(quoteChar) || !backslashEscapes_) return AnsiQuotedStr(text, quoteChar);
  return quoteChar + EncodeBackslashText(text) + quoteChar;
}

std::string TDbBackslashQuoteState::DecodeQuoted(std::string_view text, char quoteChar) {
  if (text.size() < 2 || !IsSQLQuoteChar(quoteChar) || text.front() != quoteChar ||
      text.back() != quoteChar)
    return std::string(text);
  if (NameQuote(quoteChar) || !backslashEscapes_)
    return text.size() == 2 ? std::string() : AnsiDequotedStr(text, quoteChar);
  return DecodeBackslashText(text.substr(1, text.size() - 2));
}

// --- Numbers without hexadecimal literals ---------------------------

TDbToken TDbPostgreSQLNumberState::NextToken(TStream& stream, char firstChar,
                                             TDbTokenizer* tokenizer) {
  std::string text(1, firstChar);
  bool isFloat = firstChar == '.';
  int current = kNone;
  char c;

  if (!isFloat) {
    ReadDigits(stream, text, current);
    if (current == '.') {
      ReadChar(stream, c);
      text += c;
      isFloat = true;
    }
  }
  if (isFloat) ReadDigits(stream, text, current);

  if (current == 'E' || current == 'e') {
    ReadChar(stream, c);
    text += c;
    isFloat = true;
    if (ReadChar(stream, c)) {
      if (c == '+' || c == '-' || IsDigit(c)) {
        text += c;
        ReadDigits(stream, text, current);
      } else {
        // The "E" and the character after it belong to what follows.
        MoveBack(stream, 2);
        text.pop_back();
      }
    } else {
      MoveBack(stream, 1);
      text.pop_back();
    }
  }

  if (text == ".") return SymbolToken(stream, '.', tokenizer, text);
  return {text, isFloat ? tkFloat : tkInteger};
}

// --- Strings in the alternative quoting ----------------------------------

bool ReadAlternativeQuoted(TStream& stream, const std::string& word, TDbToken& token) {
  char quote = 0, open = 0;
  if (!ReadChar(stream, quote)) return false;
  if (quote != '\'' || !ReadChar(stream, open)) {
    MoveBack(stream, 1);
    return false;
  }
  if (open == ' ' || open == '\t' || open == '\r' || open == '\n') {
    MoveBack(stream, 2);  // the word, then a string in quotes
    return false;
  }
  const char close = open == '['   ? ']'
                     : open == '{' ? '}'
                     : open == '(' ? ')'
                     : open == '<' ? '>'
                                   : open;
  std::string text = word + quote + open;
  bool afterClose = false;
  char c;
  while (ReadChar(stream, c)) {
    text += c;
    if (afterClose && c == '\'') break;
    afterClose = c == close;
  }
  token = {text, tkQuoted};
  return true;
}

// --- PostgreSQL's escape and dollar-quoted strings -----------------------

namespace {

bool IsTagStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || u >= 128;
}

bool IsTagChar(char c) { return IsTagStart(c) || IsDigit(c); }

}  // namespace

bool ReadDollarQuoted(TStream& stream, TDbToken& token) {
  std::string tag(1, '$');
  char c;
  bool opened = false;
  while (ReadChar(stream, c)) {
    if (c == '$') {
      tag += c;
      opened = true;
      break;
    }
    if (!(tag.size() == 1 ? IsTagStart(c) : IsTagChar(c))) {
      MoveBack(stream, 1);
      break;
    }
    tag += c;
  }
  if (!opened) {
    MoveBack(stream, static_cast<int>(tag.size() - 1));
    return false;
  }
  std::string text = tag;
  while (ReadChar(stream, c)) {
    text += c;
    if (text.size() >= 2 * tag.size() &&
        text.compare(text.size() - tag.size(), tag.size(), tag) == 0)
      break;
  }
  token = {text, tkQuoted};
  return true;
}

TDbToken TDbPostgreSQLWordState::NextToken(TStream& stream, char firstChar,
                                           TDbTokenizer* tokenizer) {
  if (firstChar == 'E' || firstChar == 'e') {
    char c;
    if (ReadChar(stream, c)) {
      if (c == '\'') {
        TDbToken token = escapes_.NextToken(stream, '\'', tokenizer);
        token.Value.insert(token.Value.begin(), firstChar);
        return token;
      }
      MoveBack(stream, 1);
    }
  }
  return TDbGenericSQLWordState::NextToken(stream, firstChar, tokenizer);
}
