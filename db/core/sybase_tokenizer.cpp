/*
 * Cuts SQL text into tokens with one state object per kind of token; the tokenizer's constructor
 * assigns a state to each first character. A state receives that character, already read, and
 * reads on until its token ends. Finding the end often takes a character or two too many, which
 * the state must put back, since the next token starts where the stream is left. The number and
 * comment states turn to SymbolToken when their first character proves to be a plain symbol.
 */
#include "db/core/sybase_tokenizer.h"

#include <memory>

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Appends the run of characters that `accept` takes. The first character
// after the run is left unread and returned in `next` (`hasNext` false at
// the end of the text).
template <typename Accept>
void ReadRun(TStream& stream, std::string& text, Accept accept, char& next, bool& hasNext) {
  char c;
  while (ReadChar(stream, c)) {
    if (!accept(c)) {
      // The character stays in the stream, so `next` is only a preview: a caller that wants it in
      // the token must read it again.
      MoveBack(stream, 1);
      next = c;
      hasNext = true;
      return;
    }
    text += c;
  }
  hasNext = false;
}

}  // namespace

TDbToken TDbSybaseNumberState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  std::string text(1, firstChar);
  bool decimal = firstChar == '.';
  bool hexadecimal = false;
  char next = 0;
  bool hasNext = false;
  char c;
  if (!decimal) {
    ReadRun(stream, text, IsDecimalDigit, next, hasNext);
    if (hasNext && next == '.') {
      ReadChar(stream, c);
      text += c;
      decimal = true;
      // The point has now been consumed, so the preview no longer holds; the run of fraction
      // digits below sets it anew. For "12" that run is skipped and the preview from the first run
      // stays valid.
      hasNext = false;
    }
  }
  if (decimal) ReadRun(stream, text, IsDecimalDigit, next, hasNext);
  if (hasNext && (next == 'E' || next == 'e')) {
    // An exponent only when a sign or a digit follows its letter.
    ReadChar(stream, c);
    // Set before the following character is known, which is why "12Ex" gives a float even though
    // its letter goes back.
    decimal = true;
    hasNext = false;
    char after;
    if (ReadChar(stream, after)) {
      if (after == '+' || after == '-' || IsDecimalDigit(after)) {
        text += c;
        text += after;
        ReadRun(stream, text, IsDecimalDigit, next, hasNext);
      } else {
        // Two characters were read past the number, the letter and the one after it; at the end of
        // the text, below, only the letter was.
        MoveBack(stream, 2);
      }
    } else {
      MoveBack(stream, 1);
    }
  }
  // Only a single "0" can open a hexadecimal number: "10x" is the integer 10 and then a word.
  if (text == "0" && hasNext && (next == 'X' || next == 'x')) {
    ReadChar(stream, c);
    text += c;
    ReadRun(stream, text, IsHexDigit, next, hasNext);
    hexadecimal = true;
  }
  // No digit followed the point, so it is a symbol, as in "a.b"; ".5" has its digit and stays a
  // float.
  if (text == ".") return SymbolToken(stream, '.', tokenizer, ".");
  return {text, hexadecimal ? tkHexNumber : decimal ? tkFloat : tkInteger};
}

TDbToken TDbSybaseQuoteState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  std::string text(1, firstChar);
  const bool bracket = firstChar == '[';
  // The opening quote is not recorded in `last`, so the second quote of '' counts as the closing
  // one and not as half of a doubled pair.
  bool hasLast = false;
  char last = 0;
  char c;
  while (ReadChar(stream, c)) {
    // A quote can be judged only by the character after it. In 'it''s' the third quote follows a
    // quote, so the pair is kept and `last` is forgotten; the final quote is followed by something
    // else, which is put back. At the end of the text nothing needs putting back.
    if ((hasLast && last == firstChar && c != firstChar && !bracket) ||
        (bracket && hasLast && last == ']')) {
      MoveBack(stream, 1);
      break;
    }
    text += c;
    if (hasLast && last == firstChar && c == firstChar) {
      hasLast = false;  // a doubled quote stands for one
    } else {
      hasLast = true;
      last = c;
    }
  }
  return {text, firstChar == '"' || bracket ? tkWord : tkQuoted};
}

std::string TDbSybaseQuoteState::EncodeQuoted(std::string_view text, char quoteChar) {
  char closing;
  if (quoteChar == '[')
    closing = ']';
  else if (quoteChar == '"' || quoteChar == '\'')
    closing = quoteChar;
  else
    return std::string(text);
  std::string quoted(1, quoteChar);
  for (char c : text) {
    // Only the closing character is doubled, so with brackets a "[" inside stays single: a[b]c
    // becomes [a[b]]c].
    if (c == closing) quoted += c;
    quoted += c;
  }
  quoted += closing;
  return quoted;
}

std::string TDbSybaseQuoteState::DecodeQuoted(std::string_view text, char quoteChar) {
  // A lone quote would pass as both opening and closing character, and the size minus 2 below
  // would wrap round; an empty text has no front or back to look at.
  if (text.size() <= 1) return std::string(text);
  if (quoteChar == '"' || quoteChar == '\'') {
    if (text.front() != quoteChar || text.back() != quoteChar) return std::string(text);
    std::string inside;
    const std::string_view body = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < body.size(); ++i) {
      inside += body[i];
      // Skips the second quote of a pair once the first is copied, so it''s gives it's and four
      // quotes in a row give two.
      if (body[i] == quoteChar && i + 1 < body.size() && body[i + 1] == quoteChar) ++i;
    }
    return inside;
  }
  if (quoteChar == '[' && text.front() == '[' && text.back() == ']')
    return std::string(text.substr(1, text.size() - 2));
  return std::string(text);
}

TDbToken TDbSybaseCommentState::NextToken(TStream& stream, char firstChar,
                                          TDbTokenizer* tokenizer) {
  char c;
  if ((firstChar == '-' || firstChar == '/') && ReadChar(stream, c)) {
    if (firstChar == '-' && c == '-') return {"--" + ReadLineComment(stream), tkComment};
    if (firstChar == '/' && c == '*') return {"/*" + ReadBlockComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

TDbToken TDbSybaseNestedCommentState::NextToken(TStream& stream, char firstChar,
                                                TDbTokenizer* tokenizer) {
  char c;
  if (firstChar == '/' && ReadChar(stream, c)) {
    if (c == '*') return {"/*" + ReadNestedBlockComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return TDbSybaseCommentState::NextToken(stream, firstChar, tokenizer);
}

TDbSybaseSymbolState::TDbSybaseSymbolState() {
  for (const char* symbol : {"<=", ">=", "<>", "!<", "!>", "!="}) AddSymbol(symbol);
}

TDbSybaseWordState::TDbSybaseWordState() {
  // Clears the whole range first, so that the word characters are those enabled below, whatever
  // the base class had set.
  SetWordChars(0, 255, false);
  SetWordChars('a', 'z', true);
  SetWordChars('A', 'Z', true);
  SetWordChars('0', '9', true);
  for (char c : {'$', '_', '@', '#'}) SetWordChars(c, c, true);
  SetWordChars(192, 255, true);
}

TDbSybaseTokenizer::TDbSybaseTokenizer(const TDbTextRules& rules) {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbSybaseSymbolState>());
  SetNumberState(std::make_unique<TDbSybaseNumberState>());
  SetQuoteState(std::make_unique<TDbSybaseQuoteState>());
  SetWordState(std::make_unique<TDbSybaseWordState>());
  SetCommentState(std::make_unique<TDbSybaseNestedCommentState>());

  // Later assignments override earlier ones, so the symbol state goes in first as the default. The
  // states have to be installed above before their getters are used here.
  SetCharacterState(0, 255, GetSymbolState());
  SetCharacterState(0, 32, GetWhitespaceState());
  SetCharacterState('a', 'z', GetWordState());
  SetCharacterState('A', 'Z', GetWordState());
  SetCharacterState(192, 255, GetWordState());
  for (char c : {'_', '$', '@', '#'}) SetCharacterState(c, c, GetWordState());
  // Digits are word characters too, but the first character decides: "a1" is one word, while "1a"
  // is a number and then a word.
  SetCharacterState('0', '9', GetNumberState());
  SetCharacterState('.', '.', GetNumberState());
  for (char c : {'"', '\'', '[', ']'}) SetCharacterState(c, c, GetQuoteState());
  SetCharacterState('/', '/', GetCommentState());
  SetCharacterState('-', '-', GetCommentState());
  SetIdentifierLetters(*this, rules.Utf8);
}
