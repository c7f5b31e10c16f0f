#pragma once
// The generic SQL tokenizer: the default tokenizer of the abstract driver and
// the shared fallback of the dataset utilities. Strings double their quotes,
// a double-quoted name is a word, comments are "/* */", "//" and "-- " (the
// dashes followed by a blank, a control character or the end of the text,
// which every engine reads as a comment); any other "-" is a symbol.

#include <string>
#include <string_view>

#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"

// Adds "<=", ">=", "<>", "<<" and ">>".
class TDbGenericSQLSymbolState : public TDbSymbolState {
 public:
  TDbGenericSQLSymbolState();
};

// Words of letters, digits, "$" and "_" (the letters beyond ASCII those of
// the character set, see SetIdentifierLetters). "AND",
// "OR", "NOT", "XOR", "LIKE", "IS", "NULL", "TRUE" and "FALSE" in any case are
// keywords (the text keeps its case).
class TDbGenericSQLWordState : public TDbWordState {
 public:
  TDbGenericSQLWordState();
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// Strings in which a doubled quote stands for one quote character. A
// double-quoted string is a name (tkWord), the others are tkQuoted.
class TDbGenericSQLQuoteState : public TDbQuoteState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // For the double quote, single quote and backquote: the text quoted with
  // each quote character doubled; for other characters the text unchanged.
  std::string EncodeQuoted(std::string_view text, char quoteChar) override;
  // For those three quotes, a text enclosed in them loses its quotes and has
  // each doubled quote reduced to one; anything else is unchanged.
  std::string DecodeQuoted(std::string_view text, char quoteChar) override;
};

// "/* */", "//" and "-- " comments; any other "/" or "-" is a symbol.
class TDbGenericSQLCommentState : public TDbCppCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

class TDbGenericSQLTokenizer : public TDbTokenizer {
 public:
  // `rules`: the letters of the session's character set (its string rule
  // changes nothing here).
  explicit TDbGenericSQLTokenizer(const TDbTextRules& rules = {});
};

// True for the SQL quote characters: double quote, single quote, backquote.
bool IsSQLQuoteChar(char c);

// Whether byte `c` belongs to a letter of the character set: an ASCII
// letter; in cp1250 one of its letters beyond ASCII (the carons and acutes
// of S, T, Z at 0x8A-0x9F, the letters at 0xA3-0xBF, and 0xC0 to 0xFE but
// the multiplication and division signs); in UTF-8 every byte of
// a character beyond ASCII (its first byte and its continuation bytes), so
// that a name of letters of any alphabet is one word.
bool IsIdentifierLetter(unsigned char c, bool utf8);
// Makes every byte beyond ASCII that IsIdentifierLetter accepts start and
// continue a word of `tokenizer`, and every other one a symbol. Each SQL
// tokenizer (and the expression tokenizer of filters and field lists) reads
// its names so.
void SetIdentifierLetters(TDbTokenizer& tokenizer, bool utf8);

// Maps the characters of `tokenizer` to its states as the SQL tokenizers read
// them: everything is a symbol, 0..32 whitespace, letters, 192..255, "_" and
// "$" start words, digits and "." numbers, the three quote characters quoted
// strings and "/" comments.
void SetSQLCharacterStates(TDbTokenizer& tokenizer);
