/*
 * Maps each possible first character to the state that reads the token beginning with it. The word
 * state alone adds reading logic here, turning a q or nq prefix and the quoted text after it into
 * one token.
 */
#include "db/drivers/oracle/oracle_tokenizer.h"

#include <memory>
#include <string>

#include "platform/rtl/text.h"

TDbOracleSymbolState::TDbOracleSymbolState() {
  for (const char* symbol : {"<=", ">=", "<>", "!=", "||"}) AddSymbol(symbol);
}

TDbOracleWordState::TDbOracleWordState() {
  // Clears the whole table first, so that only characters switched on afterwards can continue a
  // word.
  SetWordChars(0, 255, false);
  SetWordChars('a', 'z', true);
  SetWordChars('A', 'Z', true);
  SetWordChars('0', '9', true);
  for (char c : {'_', '$', '#', '@'}) SetWordChars(c, c, true);
}

TDbToken TDbOracleWordState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  TDbToken word = TDbGenericSQLWordState::NextToken(stream, firstChar, tokenizer);
  const std::string upper = UpperCase(word.Value);
  TDbToken quoted;
  // The whole word is read before this test, so a name such as QTY is not taken for a prefix.
  if ((upper == "Q" || upper == "NQ") && ReadAlternativeQuoted(stream, word.Value, quoted))
    return quoted;
  return word;
}

TDbOracleTokenizer::TDbOracleTokenizer(const TDbTextRules& rules) {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbOracleSymbolState>());
  SetNumberState(std::make_unique<TDbOracleNumberState>());
  SetQuoteState(std::make_unique<TDbOracleQuoteState>());
  SetWordState(std::make_unique<TDbOracleWordState>());
  SetCommentState(std::make_unique<TDbOracleCommentState>());

  // Later ranges replace earlier ones, so this catch-all must come first. "@" stays a symbol here
  // although it can continue a word.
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
  SetIdentifierLetters(*this, rules.Utf8);
}
