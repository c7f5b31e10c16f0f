#include "db/drivers/oracle/oracle_tokenizer.h"

#include <memory>
#include <string>

#include "platform/rtl/text.h"

TDbOracleSymbolState::TDbOracleSymbolState() {
  for (const char* symbol : {"<=", ">=", "<>", "!=", "||"}) AddSymbol(symbol);
}

TDbOracleWordState::TDbOracleWordState() {
  SetWordChars(0, 255, false);
  SetWordChars('a', 'z', true);
  SetWordChars('A', 'Z', true);
  SetWordChars('0', '9', true);
  for (char c : {'_', '$', '#', '@'}) SetWordChars(c, c, true);
}

TDbToken TDbOracleWordState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  TDbToken word = TDbGenericSQLWordState::NextToken(stream, firstChar, tokenizer);
  const std::string upper = UpperCase(word.Value);
  if (upper != "Q" && upper != "NQ") return word;
  char quote = 0, open = 0;
  if (!ReadChar(stream, quote)) return word;
  if (quote != '\'' || !ReadChar(stream, open)) {
    MoveBack(stream, 1);
    return word;
  }
  if (open == ' ' || open == '\t' || open == '\r' || open == '\n') {
    // Not the alternative quoting: the word, then a string in quotes.
    MoveBack(stream, 2);
    return word;
  }
  const char close = open == '['   ? ']'
                     : open == '{' ? '}'
                     : open == '(' ? ')'
                     : open == '<' ? '>'
                                   : open;
  std::string text = word.Value + quote + open;
  bool afterClose = false;
  char c;
  while (ReadChar(stream, c)) {
    text += c;
    if (afterClose && c == '\'') break;
    afterClose = c == close;
  }
  return {text, tkQuoted};
}

TDbOracleTokenizer::TDbOracleTokenizer() {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbOracleSymbolState>());
  SetNumberState(std::make_unique<TDbOracleNumberState>());
  SetQuoteState(std::make_unique<TDbOracleQuoteState>());
  SetWordState(std::make_unique<TDbOracleWordState>());
  SetCommentState(std::make_unique<TDbOracleCommentState>());

  SetCharacterState(0, 255, GetSymbolState());
  SetCharacterState(0, 32, GetWhitespaceState());
  SetCharacterState('a', 'z', GetWordState());
  SetCharacterState('A', 'Z', GetWordState());
  for (char c : {'_', '$', '#'}) SetCharacterState(c, c, GetWordState());
  SetCharacterState('0', '9', GetNumberState());
  SetCharacterState('.', '.', GetNumberState());
  SetCharacterState('"', '"', GetQuoteState());
  SetCharacterState('\'', '\'', GetQuoteState());
  SetCharacterState('/', '/', GetCommentState());
  SetCharacterState('-', '-', GetCommentState());
}
