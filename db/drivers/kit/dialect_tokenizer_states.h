#pragma once
// Tokenizer states that several SQL dialects share. A driver's tokenizer
// takes the ones its dialect reads as they are and derives its own from
// them; no state here knows a client library.

#include <string>
#include <string_view>

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"

// Decimal numbers with an optional point and exponent ("1.5e-3"), and
// hexadecimal numbers ("0x1F"). A lone "." is a symbol.
class TDbHexNumberState : public TDbNumberState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// Digits with an optional point and exponent: 12 is an integer; 12.5, .5,
// 5. and 1e5 are floats; 1.2.3 is 1.2 and .3. An "e" that no sign or digit
// follows still makes the number a float but is not part of it ("12ex" is
// the float 12 and the word "ex"). "0x1F" is 0 and the word "x1F"; a lone
// "." is a symbol. The PostgreSQL, Interbase/Firebird, SQLite and Oracle
// dialects read numbers so.
class TDbPostgreSQLNumberState : public TDbHexNumberState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// Strings (tkQuoted) and names in backquotes (tkWord): a doubled quote stays inside, and
// so does a backslash-escaped character in '...' and "..." (a name in
// backquotes has no escapes: `a\` ends at its second backquote). Without
// backslash escapes (a MySQL session in NO_BACKSLASH_ESCAPES) a backslash
// is an ordinary character in every quote, and only a doubled quote stands
// for one. With `doubleQuotedNames` (a MySQL session in ANSI_QUOTES) a text
// in double quotes is a name, read as one in backquotes.
class TDbBackslashQuoteState : public TDbQuoteState {
 public:
  explicit TDbBackslashQuoteState(bool backslashEscapes = true, bool doubleQuotedNames = false)
      : backslashEscapes_(backslashEscapes), doubleQuotedNames_(doubleQuotedNames) {}
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // For a string's quote: the text backslash-escaped between the quotes;
  // for a name's the text with each quote doubled; for other characters the
  // text unchanged.
  std::string EncodeQuoted(std::string_view text, char quoteChar) override;
  // For a string's quote, a text enclosed in it: the inside with its
  // backslash escapes decoded (a doubled quote stays doubled); for a name's
  // the inside with doubled quotes made single; anything else unchanged.
  std::string DecodeQuoted(std::string_view text, char quoteChar) override;

 private:
  // Whether the quote encloses a name (the backquote; the double quote
  // with doubleQuotedNames_).
  bool NameQuote(char quoteChar) const {
    return quoteChar == '`' || (quoteChar == '"' && doubleQuotedNames_);
  }
  bool backslashEscapes_;
  bool doubleQuotedNames_;
};

// The rest of a string in the alternative quoting q'X...X' (Oracle, also
// nq'X...X'; Firebird) once its word ("q", "Q", "nq", "NQ") has been read:
// X is any character but a blank, tab or line end, the opening "[", "{",
// "(" or "<" is closed by "]", "}", ")" or ">", and the string ends at the
// first closing character followed by a quote (quotes and markers inside are
// text). The token is the whole string as written, a quoted token; an
// unclosed one runs to the end of the text. When no such string follows the
// word, nothing is read and the result is false.
bool ReadAlternativeQuoted(TStream& stream, const std::string& word, TDbToken& token);

// The rest of a dollar-quoted string "$tag$...$tag$" (PostgreSQL) once its
// "$" has been read: the tag is empty or a letter, "_" or a character from
// 128 up followed by those and digits, and the string ends at the first
// repetition of "$tag$" (quotes, backslashes and markers inside are text).
// The token is the whole string as written, a quoted token; an unclosed one
// runs to the end of the text. When no tag opens ("$1", "$ "), nothing is
// read and the result is false.
bool ReadDollarQuoted(TStream& stream, TDbToken& token);

// The generic SQL words and keywords, where "E" or "e" right before a quote
// opens a string with backslash escapes (E'a\'b', whatever the session's
// string rule), as PostgreSQL reads it.
class TDbPostgreSQLWordState : public TDbGenericSQLWordState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;

 private:
  TDbBackslashQuoteState escapes_;
};

// The dialect names these states go by: the MySQL dialect reads its numbers
// and strings with them, and the others derive theirs from them.
using TDbMySQLNumberState = TDbHexNumberState;
using TDbMySQLQuoteState = TDbBackslashQuoteState;
