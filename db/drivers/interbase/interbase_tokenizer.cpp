/*
 * Splits SQL text into tokens by handing each character to the state registered for it, which then
 * reads the rest of the token from the stream. The constructor first installs the states and then
 * maps characters to them, with later mappings replacing earlier ones.
 */
#include "db/drivers/interbase/interbase_tokenizer.h"

#include <memory>

// The two opening characters are already consumed, so they are put back in front of the comment's
// text. In "a-b" the "b" is read, matches nothing and is returned to the stream, and "-" becomes a
// symbol; at the end of the text there is nothing to return.
TDbToken TDbInterbaseCommentState::NextToken(TStream& stream, char firstChar,
                                             TDbTokenizer* tokenizer) {
  char c;
  if (ReadChar(stream, c)) {
    if (firstChar == '-' && c == '-') return {"--" + ReadLineComment(stream), tkComment};
    if (firstChar == '/' && c == '*') return {"/*" + ReadBlockComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

TDbInterbaseSymbolState::TDbInterbaseSymbolState() {
  for (const char* symbol : {"<=", ">=", "<>", "!=", "!<", "!>"}) AddSymbol(symbol);
}

TDbInterbaseWordState::TDbInterbaseWordState() {
  // Clears the whole range first, so that just the characters enabled below belong to words.
  SetWordChars(0, 255, false);
  SetWordChars('a', 'z', true);
  SetWordChars('A', 'Z', true);
  SetWordChars('0', '9', true);
  SetWordChars('_', '_', true);
  SetWordChars('$', '$', true);
}

TDbToken TDbInterbaseWordState::NextToken(TStream& stream, char firstChar,
                                          TDbTokenizer* tokenizer) {
  TDbToken word = TDbGenericSQLWordState::NextToken(stream, firstChar, tokenizer);
  TDbToken quoted;
  // The whole word is compared, so "qty" stays a word; in q'{a}' the quote ends the word after
  // "q".
  if ((word.Value == "q" || word.Value == "Q") && ReadAlternativeQuoted(stream, word.Value, quoted))
    return quoted;
  return word;
}

TDbInterbaseTokenizer::TDbInterbaseTokenizer(const TDbTextRules& rules) {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbInterbaseSymbolState>());
  SetNumberState(std::make_unique<TDbInterbaseNumberState>());
  SetQuoteState(std::make_unique<TDbInterbaseQuoteState>());
  SetWordState(std::make_unique<TDbInterbaseWordState>());
  SetCommentState(std::make_unique<TDbInterbaseCommentState>());

  // The catch-all mapping must come first, or it would overwrite the narrower ones.
  SetCharacterState(0, 255, GetSymbolState());
  SetCharacterState(0, 32, GetWhitespaceState());
  SetCharacterState('a', 'z', GetWordState());
  SetCharacterState('A', 'Z', GetWordState());
  SetCharacterState('_', '_', GetWordState());
  SetCharacterState('$', '$', GetWordState());
  SetCharacterState('0', '9', GetNumberState());
  SetCharacterState('.', '.', GetNumberState());
  SetCharacterState('"', '"', GetQuoteState());
  SetCharacterState('\'', '\'', GetQuoteState());
  SetCharacterState('/', '/', GetCommentState());
  SetCharacterState('-', '-', GetCommentState());
  SetIdentifierLetters(*this, rules.Utf8);
}
