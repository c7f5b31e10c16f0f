#pragma once
// The tokenizer of the PostgreSQL dialect: numbers without a hexadecimal
// form, single-quoted strings and double-quoted names (a doubled quote or a
// backslash escape stays inside either), the comments "--" and "/* */", and
// words of letters, digits, "_" and the characters 192 to 255 ("$" is a
// symbol, so "$1" is "$" and 1). The Interbase/Firebird, SQLite and Oracle
// tokenizers read numbers with the number state of this dialect.

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

// Numbers are read by the dialect state TDbPostgreSQLNumberState of the
// driver kit.

// Reads as the kit's quote state TDbMySQLQuoteState; a text in double quotes is a name (a word
// token), one in single quotes a string.
class TDbPostgreSQLQuoteState : public TDbMySQLQuoteState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// "--" to the end of the line and "/* ... */"; any other "-" or "/" is a
// symbol.
class TDbPostgreSQLCommentState : public TDbCppCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// "<=", ">=", "<>", "<<" and ">>"; every other character is a symbol of its
// own.
class TDbPostgreSQLSymbolState : public TDbGenericSQLSymbolState {};

// The generic SQL words and keywords, without "$" as a word character.
class TDbPostgreSQLWordState : public TDbGenericSQLWordState {
 public:
  TDbPostgreSQLWordState();
};

class TDbPostgreSQLTokenizer : public TDbTokenizer {
 public:
  TDbPostgreSQLTokenizer();
};
