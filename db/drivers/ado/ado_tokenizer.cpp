// The ADO driver's tokenizer: backquoted names are words.

#include "db/drivers/ado/ado_tokenizer.h"

#include <memory>

TDbToken TDbAdoQuoteState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  TDbToken token = TDbGenericSQLQuoteState::NextToken(stream, firstChar, tokenizer);
  if (firstChar == '`') token.TokenType = tkWord;
  return token;
}

TDbAdoTokenizer::TDbAdoTokenizer() {
  SetQuoteState(std::make_unique<TDbAdoQuoteState>());
  for (char quote : {'"', '\'', '`'}) SetCharacterState(quote, quote, GetQuoteState());
}
