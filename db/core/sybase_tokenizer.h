#pragma once
// The tokenizer of the SQL dialect that the Sybase and Microsoft SQL Server
// engines share, and the states other dialects take from it: the quote
// state ('...', "..." and [...]) and the comment state ("--" and "/* */").
// Everything here is engine-neutral; the drivers that speak the dialect, or
// a dialect derived from it, reach it from db/core.

#include <string>
#include <string_view>

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"

// Decimal numbers with an optional point and exponent ("1.5e+3") and
// hexadecimal numbers ("0x1F"; "0x" alone is a hexadecimal token too). An
// exponent letter that no sign or digit follows is not part of the number
// ("12Ex" is the float 12 and the word "Ex"). A lone "." is a symbol.
class TDbSybaseNumberState : public TDbNumberState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// Strings in '...' and names in "..." or [...]. A doubled quote stays
// inside ('it''s' is one token, as written); a bracketed name ends at the
// first "]" (so "[a]]b]" is "[a]" and then a token opened by "]"). Names
// are word tokens, strings quoted tokens; a text that ends before its
// closing quote gives a token without it.
class TDbSybaseQuoteState : public TDbQuoteState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // The text enclosed in the quote character: "[" gives [text] with every
  // "]" inside doubled; ' and " enclose it with the quote inside doubled, so
  // that any text quotes safely. Other characters: the text unchanged.
  std::string EncodeQuoted(std::string_view text, char quoteChar) override;
  // A text of at most one character is returned as it is. ' and ": a text
  // enclosed in the quote gives its inside with doubled quotes made single;
  // "[": a text in brackets gives its inside as it stands. Anything else is
  // returned unchanged.
  std::string DecodeQuoted(std::string_view text, char quoteChar) override;
};

// "--" to the end of the line and "/* ... */" (to the end of the text when
// unclosed); a "-" or "/" that opens neither is a symbol.
class TDbSybaseCommentState : public TDbCppCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// The dialect's own comments: as above, but block comments nest, so that a
// "/*" inside a comment opens one that needs its own "*/"
// ("/* a /* b */ c */" is one comment). The dialects that take the comment
// state above keep block comments that end at their first "*/".
class TDbSybaseNestedCommentState : public TDbSybaseCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// "<=", ">=", "<>", "!<", "!>" and "!="; every other character is a symbol
// of its own.
class TDbSybaseSymbolState : public TDbSymbolState {
 public:
  TDbSybaseSymbolState();
};

// Words of letters, digits, "$", "_", "@", "#" and the characters 192 to
// 255, so "@var", "@@rowcount" and "#temp" are single words; keywords are
// marked as by the generic SQL word state.
class TDbSybaseWordState : public TDbGenericSQLWordState {
 public:
  TDbSybaseWordState();
};

class TDbSybaseTokenizer : public TDbTokenizer {
 public:
  // `rules`: the letters of the session's character set.
  explicit TDbSybaseTokenizer(const TDbTextRules& rules = {});
};
