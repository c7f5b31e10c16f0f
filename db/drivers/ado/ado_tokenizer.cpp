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

TDbToken TDbAdoQuoteState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  if (firstChar != '$') return TDbBackslashQuoteState::NextToken(stream, firstChar, tokenizer);
  TDbToken token;
  if (ReadDollarQuoted(stream, token)) return token;
  return SymbolToken(stream, '$', tokenizer, "$");
}

TDbAdoTokenizer::TDbAdoTokenizer(const TDbTextRules& rules) : TDbGenericSQLTokenizer(rules) {
  SetCommentState(std::make_unique<TDbAdoCommentState>());
  SetQuoteState(std::make_unique<TDbAdoQuoteState>(rules.Strings == srBackslash,
                                                   rules.DoubleQuotes != dqString));
  if (rules.PostgreSQLStrings) {
    // The words of PostgreSQL, where E'...' opens a string: every character
    // that starts or continues a word is mapped to them anew.
    SetWordState(std::make_unique<TDbPostgreSQLWordState>());
    SetSQLCharacterStates(*this);
    SetCharacterState('-', '-', GetCommentState());
    SetIdentifierLetters(*this, rules.Utf8);
    // "$" opens a dollar-quoted string or is a symbol ("$1").
    SetCharacterState('$', '$', GetQuoteState());
  }
  for (char c : {'/', '-'}) SetCharacterState(c, c, GetCommentState());
  for (char quote : {'"', '\'', '`'}) SetCharacterState(quote, quote, GetQuoteState());
}
