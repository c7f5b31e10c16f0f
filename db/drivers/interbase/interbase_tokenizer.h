#pragma once
// The tokenizer of the Interbase/Firebird dialect: numbers as the
// PostgreSQL dialect reads them ("1.5e3" is one number), strings in single
// quotes and names in double quotes (a doubled quote stands for one), the
// comments "/* ... */" and "--" to the end of the line (so a "?" inside a
// comment is no parameter), the symbols "<=", ">=", "<>", "!=", "!<" and
// "!>", words of a to z, A to Z, 0 to 9, "_" and "$" ("RDB$RELATIONS" is
// one word; accented letters are symbols), and strings in the alternative
// quoting q'{...}'.

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

class TDbInterbaseNumberState : public TDbPostgreSQLNumberState {};

class TDbInterbaseQuoteState : public TDbGenericSQLQuoteState {};

// "/* ... */" (no nesting) and "--" to the end of the line (a line feed or a
// carriage return); any other "/" or "-" is a symbol.
class TDbInterbaseCommentState : public TDbCCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

class TDbInterbaseSymbolState : public TDbSymbolState {
 public:
  TDbInterbaseSymbolState();
};

// Words, and the server's strings in the alternative quoting q'{...}'
// (ReadAlternativeQuoted), in which quotes and "?" are text.
class TDbInterbaseWordState : public TDbGenericSQLWordState {
 public:
  TDbInterbaseWordState();
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

class TDbInterbaseTokenizer : public TDbTokenizer {
 public:
  // `rules`: the letters of the session's character set.
  explicit TDbInterbaseTokenizer(const TDbTextRules& rules = {});
};
