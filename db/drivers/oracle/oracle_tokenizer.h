#pragma once
// The tokenizer of the "oracle" dialect: numbers as the PostgreSQL dialect
// reads them, strings in '...' and names in "..." (a doubled quote stays
// inside), "--" and "/* */" comments, the symbols "<=", ">=", "<>", "!="
// and "||", and words of letters, digits, "_", "$", "#" and "@" that begin
// with a letter, "_", "$" or "#" (SYS$USERS, A#1 and x@y are one word each;
// "@x" is the symbol "@" and the word "x"); strings also in the alternative
// quoting q'[...]' (see the word state).

#include "db/core/generic_tokenizer.h"
#include "db/core/sybase_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

class TDbOracleNumberState : public TDbPostgreSQLNumberState {};

class TDbOracleQuoteState : public TDbGenericSQLQuoteState {};

class TDbOracleCommentState : public TDbSybaseCommentState {};

class TDbOracleSymbolState : public TDbSymbolState {
 public:
  TDbOracleSymbolState();
};

// Words as above, and the alternative quoting of strings: q'X...X' (also
// Q, nq or NQ before the quote), where X is any character but a space, tab
// or line end, and the string ends at the first X followed by a quote; the
// opening "[", "{", "(" or "<" is closed by "]", "}", ")" or ">". Such a
// string is one quoted token as written (quotes inside it stay text); when
// it is not closed it runs to the end of the text.
class TDbOracleWordState : public TDbGenericSQLWordState {
 public:
  TDbOracleWordState();
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

class TDbOracleTokenizer : public TDbTokenizer {
 public:
  // `rules`: the letters of the session's character set.
  explicit TDbOracleTokenizer(const TDbTextRules& rules = {});
};
