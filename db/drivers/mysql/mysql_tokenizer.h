#pragma once
// The tokenizer of the MySQL driver: numbers with exponents and "0x"
// hexadecimal literals, strings with backslash escapes in single quotes,
// double quotes and backquotes alike, and the comments "-- ", "#" and "/* */".

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

// Numbers ("1.5e-3", "0x1F") and strings with backslash escapes in single
// quotes, double quotes and backquotes alike are read by the dialect states
// TDbMySQLNumberState and TDbMySQLQuoteState of the driver kit.

// "#" and "/* */" comments, and "--" when a blank, a control character or the
// end of the text follows it (as the server reads it: "n=n--1" is no comment).
// Anything else is a symbol.
class TDbMySQLCommentState : public TDbCppCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// Adds "<=", ">=", "<>", "<<" and ">>"; "!=", ":=" and "->" stay two symbols.
class TDbMySQLSymbolState : public TDbGenericSQLSymbolState {
 public:
  TDbMySQLSymbolState();
};

// Words and keywords as in the generic SQL tokenizer.
class TDbMySQLWordState : public TDbGenericSQLWordState {
 public:
  TDbMySQLWordState();
};

class TDbMySQLTokenizer : public TDbTokenizer {
 public:
  TDbMySQLTokenizer();
};
