#include "db/drivers/postgresql/postgresql_tokenizer.h"

#include <memory>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// No character: the end of the text was reached.
constexpr int kNone = -1;

// Appends the digits that follow to `text`. The first character that is no
// digit is given back and becomes `current`; at the end of the text
// `current` is kNone.
void ReadDigits(TStream& stream, std::string& text, int& current) {
  current = kNone;
  char c;
  while (ReadChar(stream, c)) {
    if (!IsDigit(c)) {
      MoveBack(stream, 1);
      current = static_cast<unsigned char>(c);
      return;
    }
    text += c;
  }
}

}  // namespace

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

TDbToken TDbPostgreSQLQuoteState::NextToken(TStream& stream, char firstChar,
                                            TDbTokenizer* tokenizer) {
  TDbToken token = TDbMySQLQuoteState::NextToken(stream, firstChar, tokenizer);
  if (firstChar == '"') token.TokenType = tkWord;
  return token;
}

TDbToken TDbPostgreSQLCommentState::NextToken(TStream& stream, char firstChar,
                                              TDbTokenizer* tokenizer) {
  char c;
  if (ReadChar(stream, c)) {
    if (firstChar == '-' && c == '-') return {"--" + ReadLineComment(stream), tkComment};
    if (firstChar == '/' && c == '*') return {"/*" + ReadBlockComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

TDbPostgreSQLWordState::TDbPostgreSQLWordState() { SetWordChars('$', '$', false); }

TDbPostgreSQLTokenizer::TDbPostgreSQLTokenizer() {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbPostgreSQLSymbolState>());
  SetNumberState(std::make_unique<TDbPostgreSQLNumberState>());
  SetQuoteState(std::make_unique<TDbPostgreSQLQuoteState>());
  SetWordState(std::make_unique<TDbPostgreSQLWordState>());
  SetCommentState(std::make_unique<TDbPostgreSQLCommentState>());

  // The SQL map, without back-tick quotes and without words that start
  // with "$".
  SetSQLCharacterStates(*this);
  SetCharacterState('$', '$', GetSymbolState());
  SetCharacterState('`', '`', GetSymbolState());
  SetCharacterState('-', '-', GetCommentState());
}
