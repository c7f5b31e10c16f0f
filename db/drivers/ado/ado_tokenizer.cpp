// The ADO driver's tokenizer: backquoted names are words, strings by the
// session's rules, "//" is no comment.

#include "db/drivers/ado/ado_tokenizer.h"

#include <memory>

#include "db/drivers/kit/dialect_tokenizer_states.h"

TDbToken TDbAdoCommentState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  if (firstChar != '/') return TDbGenericSQLCommentState::NextToken(stream, firstChar, tokenizer);
  char c;
  if (ReadChar(stream, c)) {
    if (c == '*') return {"/*" + ReadBlockComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return SymbolToken(stream, firstChar, tokenizer, "/");
}

TDbAdoTokenizer::TDbAdoTokenizer(const TDbTextRules& rules) : TDbGenericSQLTokenizer(rules) {
  SetCommentState(std::make_unique<TDbAdoCommentState>());
  for (char c : {'/', '-'}) SetCharacterState(c, c, GetCommentState());
  SetQuoteState(std::make_unique<TDbBackslashQuoteState>(rules.Strings == srBackslash,
                                                         rules.DoubleQuotes != dqString));
  for (char quote : {'"', '\'', '`'}) SetCharacterState(quote, quote, GetQuoteState());
}
