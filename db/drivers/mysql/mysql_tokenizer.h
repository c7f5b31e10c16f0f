#pragma once
// The tokenizer of the MySQL driver: numbers with exponents and "0x"
// hexadecimal literals, strings with backslash escapes in single and double
// quotes, names in backquotes, and the comments "-- ", "#" and "/* */".

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

// Numbers ("1.5e-3", "0x1F") and strings with backslash escapes in single
// quotes, double quotes and backquotes alike are read by the dialect states
// TDbMySQLNumberState and TDbMySQLQuoteState of the driver kit.

// Comments as the server reads them: "#" and "--" to the line feed (a lone
// carriage return does not end them), "--" only when a blank, a control
// character or the end of the text follows it ("n=n--1" is no comment), and
// "/* */". A "/*!" or "/*M!" comment whose text the server runs as SQL
// (see RunsVersionComment) is not one token: its opener ("/*!", "/*M!",
// with the version) and its closing "*/" are comments of their own and the
// text between is tokenized as SQL, so a "?" there is a marker as the
// server counts it. Anything else is a symbol ("*" too, unless it closes
// such a comment).
class TDbMySQLCommentState : public TDbCppCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;

 private:
  // The comment whose "/*" has been read.
  TDbToken BlockComment(TStream& stream);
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
  // `rules`: the letters of the session's character set and its string rule.
  explicit TDbMySQLTokenizer(const TDbTextRules& rules = {});
};
