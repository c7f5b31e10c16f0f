#pragma once
// The tokenizer of the PostgreSQL dialect: numbers without a hexadecimal
// form, single-quoted strings, E'...' strings with backslash escapes,
// dollar-quoted strings and double-quoted names, the comments "--" and "/* */"
// (block comments nest, as the server reads them), and words of letters,
// "_" and the characters 192 to 255, continued also by digits and "$" ("$"
// starting a token is a symbol, so "$1" is "$" and 1, but "a$1" is a word). The Interbase/Firebird,
// SQLite and Oracle tokenizers read numbers with the number state of this dialect.

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

// Numbers are read by the dialect state TDbPostgreSQLNumberState of the
// driver kit, dollar-quoted strings by its ReadDollarQuoted.

// Strings as the server reads them with standard_conforming_strings on (its
// default): in '...' and in a name "..." a doubled quote stands for one and
// a backslash is an ordinary character; "$tag$...$tag$" is a dollar-quoted
// string (the tag may be empty). A "$" that opens none is a symbol ("$1").
// A text in double quotes is a name (a word token), the others strings.
// The literal encoding of the base state is kept.
// With standard strings off (a session's standard_conforming_strings set to
// "off"), a backslash in '...' escapes the next character as in E'...'.
class TDbPostgreSQLQuoteState : public TDbMySQLQuoteState {
 public:
  explicit TDbPostgreSQLQuoteState(bool standardStrings = true)
      : standardStrings_(standardStrings) {}
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;

 private:
  bool standardStrings_;
};

// "--" to the end of the line (a line feed or a carriage return) and
// "/* ... */", which nests: "/* a /* b */ c */" is one comment, so a marker
// or a quote after the first "*/" is still inside it. Any other "-" or "/"
// is a symbol.
class TDbPostgreSQLCommentState : public TDbCppCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// "<=", ">=", "<>", "<<" and ">>"; every other character is a symbol of its
// own.
class TDbPostgreSQLSymbolState : public TDbGenericSQLSymbolState {};

// Words are read by the dialect state TDbPostgreSQLWordState of the driver
// kit ("$" continues a word; E'...' is a string with backslash escapes).

class TDbPostgreSQLTokenizer : public TDbTokenizer {
 public:
  // `rules`: the letters of the session's character set, and its string
  // rule (standard strings unless it is srBackslash: the session's
  // standard_conforming_strings off).
  explicit TDbPostgreSQLTokenizer(const TDbTextRules& rules = {});
};
