#pragma once
// The tokenizer of the "oracle" dialect: numbers as the PostgreSQL dialect
// reads them, strings in '...' and names in "..." (a doubled quote stays
// inside), "--" and "/* */" comments, the symbols "<=", ">=", "<>", "!="
// and "||", and words of letters, digits, "_", "$", "#" and "@" that begin
// with a letter, "_", "$" or "#" (SYS$USERS, A#1 and x@y are one word each;
// "@x" is the symbol "@" and the word "x").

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

class TDbOracleWordState : public TDbGenericSQLWordState {
 public:
  TDbOracleWordState();
};

class TDbOracleTokenizer : public TDbTokenizer {
 public:
  TDbOracleTokenizer();
};
