#pragma once
// The tokenizer of the MySQL driver: numbers with exponents and "0x"
// hexadecimal literals, strings with backslash escapes in single quotes,
// double quotes and backquotes alike, and the comments "-- ", "#" and "/* */".

#include <string>
#include <string_view>

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"

// Decimal numbers with an optional point and exponent ("1.5e-3"), and
// hexadecimal numbers ("0x1F"). A lone "." is a symbol.
class TDbMySQLNumberState : public TDbNumberState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// Strings and back-quoted names, all tkQuoted: a doubled quote or a
// backslash-escaped character stays inside the string.
class TDbMySQLQuoteState : public TDbQuoteState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // For the three quote characters: the text backslash-escaped between the
  // quotes; for other characters the text unchanged.
  std::string EncodeQuoted(std::string_view text, char quoteChar) override;
  // For the three quote characters, a text enclosed in them: the inside with
  // its backslash escapes decoded (a doubled quote stays doubled); anything
  // else unchanged.
  std::string DecodeQuoted(std::string_view text, char quoteChar) override;
};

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
