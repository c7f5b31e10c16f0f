#include "db/core/expression_tokenizer.h"

#include "db/core/text_utils.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsExpressionQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

// --- Numbers --------------------------------------------------------------

TDbToken TDbExpressionNumberState::NextToken(TStream& stream, char firstChar,
                                             TDbTokenizer* tokenizer) {
  std::string text(1, firstChar);
  bool isFloat = firstChar == '.';
  char c = 0;
  bool haveChar = ReadChar(stream, c);  // `c` is the character after the text
  auto readDigits = [&] {
    while (haveChar && IsDigit(c)) {
      text += c;
      haveChar = ReadChar(stream, c);
    }
  };
  if (!isFloat) {
    readDigits();
    if (haveChar && c == '.') {
      text += c;
      isFloat = true;
      haveChar = ReadChar(stream, c);
    }
  }
  if (isFloat) readDigits();
  if (haveChar && (c == 'E' || c == 'e')) {
    const char letter = c;
    haveChar = ReadChar(stream, c);
    if (haveChar && (c == '+' || c == '-' || IsDigit(c))) {
      text += letter;
      text += c;
      isFloat = true;
      haveChar = ReadChar(stream, c);
      readDigits();
    } else {
      // The letter starts the next token: it and whatever was read after it
      // go back, so reading resumes at the letter.
      if (haveChar) MoveBack(stream, 1);
      c = letter;
      haveChar = true;
    }
  }
  if (haveChar) MoveBack(stream, 1);

  if (text == ".") return SymbolToken(stream, '.', tokenizer, text);
  return {text, isFloat ? tkFloat : tkInteger};
}

// --- Strings --------------------------------------------------------------

TDbToken TDbExpressionQuoteState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  std::string text(1, firstChar);
  // The character before the one just read, or none (0 with `havePrevious`
  // false) after an escape or a doubled quote.
  char previous = 0;
  bool havePrevious = false;
  char c;
  while (ReadChar(stream, c)) {
    if (havePrevious && previous == firstChar && c != firstChar) {
      MoveBack(stream, 1);  // the quote before closed the string
      break;
    }
    text += c;
    if (havePrevious && (previous == '\\' || (previous == firstChar && c == firstChar))) {
      havePrevious = false;
    } else {
      previous = c;
      havePrevious = true;
    }
  }
  return {text, firstChar == '"' ? tkWord : tkQuoted};
}

std::string TDbExpressionQuoteState::EncodeQuoted(std::string_view text, char quoteChar) {
  if (!IsExpressionQuote(quoteChar)) return std::string(text);
  std::string result(1, quoteChar);
  result += EncodeBackslashText(text);
  result += quoteChar;
  return result;
}

std::string TDbExpressionQuoteState::DecodeQuoted(std::string_view text, char quoteChar) {
  if (!IsExpressionQuote(quoteChar) || text.size() < 2 || text.front() != quoteChar ||
      text.back() != quoteChar)
    return std::string(text);
  // A doubled quote becomes an escaped one; a backslash keeps the character
  // after it, so "\\''" is an escaped backslash and a doubled quote.
  const std::string_view inner = text.substr(1, text.size() - 2);
  std::string escaped;
  escaped.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    if (c == '\\' && i + 1 < inner.size()) {
      escaped += c;
      escaped += inner[++i];
    } else if (c == quoteChar && i + 1 < inner.size() && inner[i + 1] == quoteChar) {
      escaped += '\\';
      escaped += c;
      ++i;
    } else {
      escaped += c;
    }
  }
  return DecodeBackslashText(escaped);
}

// --- Symbols and words ----------------------------------------------------

TDbExpressionSymbolState::TDbExpressionSymbolState() {
  for (const char* symbol : {"<=", ">=", "<>", "!="}) AddSymbol(symbol);
}

TDbExpressionWordState::TDbExpressionWordState() {
  SetWordChars(0, 255, false);
  SetWordChars('a', 'z', true);
  SetWordChars('A', 'Z', true);
  SetWordChars('0', '9', true);
  SetWordChars('_', '_', true);
  SetWordChars(128, 255, true);
}

// --- The tokenizer --------------------------------------------------------

TDbExpressionTokenizer::TDbExpressionTokenizer(bool utf8) {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbExpressionSymbolState>());
  SetNumberState(std::make_unique<TDbExpressionNumberState>());
  SetQuoteState(std::make_unique<TDbExpressionQuoteState>());
  SetWordState(std::make_unique<TDbExpressionWordState>());
  SetCommentState(std::make_unique<TDbExpressionCommentState>());

  // The SQL map, without back-tick quotes and without words that start
  // with "$".
  SetSQLCharacterStates(*this);
  SetCharacterState('$', '$', GetSymbolState());
  SetCharacterState('`', '`', GetSymbolState());
  SetExpressionNameLetters(*this, utf8);
}

void SetExpressionNameLetters(TDbTokenizer& tokenizer, bool utf8) {
  SetIdentifierLetters(tokenizer, utf8);
  if (utf8) return;
  // From 192 on every byte is a letter of a name here, the cp1250 signs
  // there (multiplication, division, dot above) included.
  if (TDbWordState* words = tokenizer.GetWordState()) {
    words->SetWordChars(192, 255, true);
    tokenizer.SetCharacterState(192, 255, words);
  }
}
