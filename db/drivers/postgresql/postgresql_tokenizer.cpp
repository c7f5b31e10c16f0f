#include "db/drivers/postgresql/postgresql_tokenizer.h"

#include <memory>
#include <string>

TDbToken TDbPostgreSQLQuoteState::NextToken(TStream& stream, char firstChar,
                                            TDbTokenizer* tokenizer) {
  if (firstChar == '$') {
    // "$tag$ ... $tag$"; a "$" that opens none is the symbol "$" ("$1" is a
    // positional parameter).
    TDbToken token;
    if (ReadDollarQuoted(stream, token)) return token;
    return SymbolToken(stream, '$', tokenizer, "$");
  }
  // Without standard strings a backslash escapes inside '...'.
  if (firstChar == '\'' && !standardStrings_)
    return TDbMySQLQuoteState::NextToken(stream, firstChar, tokenizer);
  // A standard string or a quoted name: a doubled quote stands for one,
  // a backslash is an ordinary character.
  std::string text(1, firstChar);
  char c;
  while (ReadChar(stream, c)) {
    text += c;
    if (c != firstChar) continue;
    char next;
    if (!ReadChar(stream, next)) break;
    if (next == firstChar) {
      text += next;
      continue;
    }
    MoveBack(stream, 1);
    break;
  }
  return {text, firstChar == '"' ? tkWord : tkQuoted};
}

TDbToken TDbPostgreSQLCommentState::NextToken(TStream& stream, char firstChar,
                                              TDbTokenizer* tokenizer) {
  char c;
  if (ReadChar(stream, c)) {
    if (firstChar == '-' && c == '-') return {"--" + ReadLineComment(stream), tkComment};
    if (firstChar == '/' && c == '*') return {"/*" + ReadNestedBlockComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

TDbPostgreSQLTokenizer::TDbPostgreSQLTokenizer(const TDbTextRules& rules) {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbPostgreSQLSymbolState>());
  SetNumberState(std::make_unique<TDbPostgreSQLNumberState>());
  SetQuoteState(std::make_unique<TDbPostgreSQLQuoteState>(rules.Strings != srBackslash));
  SetWordState(std::make_unique<TDbPostgreSQLWordState>());
  SetCommentState(std::make_unique<TDbPostgreSQLCommentState>());

  // The SQL map, without back-tick quotes; "$" starts a dollar-quoted
  // string or is a symbol.
  SetSQLCharacterStates(*this);
  SetCharacterState('$', '$', GetQuoteState());
  SetCharacterState('`', '`', GetSymbolState());
  SetCharacterState('-', '-', GetCommentState());
  SetIdentifierLetters(*this, rules.Utf8);
}
