#include "db/drivers/postgresql/postgresql_tokenizer.h"

#include <memory>
#include <string>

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
