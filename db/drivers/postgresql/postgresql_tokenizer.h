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
#include "db/drivers/mysql/mysql_tokenizer.h"

// Digits with an optional point and exponent: 12 is an integer; 12.5, .5,
// 5. and 1e5 are floats; 1.2.3 is 1.2 and .3. An "e" that no sign or digit
// follows still makes the number a float but is not part of it ("12ex" is
// the float 12 and the word "ex"). "0x1F" is 0 and the word "x1F"; a lone
// "." is a symbol.
class TDbPostgreSQLNumberState : public TDbMySQLNumberState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// Reads as the MySQL quote state; a text in double quotes is a name (a word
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
