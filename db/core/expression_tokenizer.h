#pragma once
// The tokenizer of expressions (record filters and the like): numbers with a
// decimal point and an exponent, strings with backslash escapes or doubled
// quotes (a double-quoted string is a name), block comments only, and the
// keywords of the expression grammar; "--" is two minus signs. Names are
// made of ASCII letters, digits, "_" and the letters of the text's character
// set (SetExpressionNameLetters): in a UTF-8 text every byte above 127, in a
// cp1250 one its letters (Š, ž, ť lie below 192 there) but not its signs
// (§ « © ° ±). Thread rule: a tokenizer belongs to one thread at a time.

#include <string>
#include <string_view>

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"

// "12", "12.5", ".5", "5.", "1e5", "2.5E-3", "3e+2". An "e" that is not
// followed by a sign or a digit is no part of the number ("7e" is the number
// 7 and the word "e"). A lone "." is the symbol ".".
class TDbExpressionNumberState : public TDbNumberState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// A backslash keeps the next character inside the string, and a doubled
// quote does not end it (both quote characters stay in the text). A
// double-quoted string is a name (tkWord), a single-quoted one tkQuoted. An
// unterminated string runs to the end of the text.
class TDbExpressionQuoteState : public TDbQuoteState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // For a double or single quote: the quote, the text with backslash
  // escapes, the quote. Any other quote character leaves the text unchanged.
  std::string EncodeQuoted(std::string_view text, char quoteChar) override;
  // For a double or single quote and a text of two or more characters
  // enclosed in it: the inner text with backslash escapes decoded and each
  // doubled quote made one ('O''Neil' is O'Neil). Anything else is returned
  // unchanged.
  std::string DecodeQuoted(std::string_view text, char quoteChar) override;
};

// "/*" block comments; "//" is two division symbols.
class TDbExpressionCommentState : public TDbCCommentState {};

// Adds "<=", ">=", "<>" and "!=".
class TDbExpressionSymbolState : public TDbSymbolState {
 public:
  TDbExpressionSymbolState();
};

// Words of ASCII letters, digits, "_" and the bytes 128 to 255 (narrowed to
// the letters of cp1250 by the tokenizer of a cp1250 text), with the
// keywords "AND", "OR", "NOT", "XOR", "LIKE", "IS", "NULL", "TRUE" and
// "FALSE" in any case (the same keywords as the generic SQL words; only "$"
// is no word character here).
class TDbExpressionWordState : public TDbGenericSQLWordState {
 public:
  TDbExpressionWordState();
};

class TDbExpressionTokenizer : public TDbTokenizer {
 public:
  // `utf8`: the texts read are UTF-8 (else cp1250); it decides the letters
  // of names.
  explicit TDbExpressionTokenizer(bool utf8 = true);
};

// Makes the bytes above 127 that are letters of a name in a filter or a
// field list start and continue a word of `tokenizer`, and the others
// symbols: in UTF-8 every byte (each byte of a character beyond ASCII); in
// cp1250 the letters IsIdentifierLetter knows below 192 (Š Ś Ť Ž Ź š ś ť ž
// ź Ł Ą Ş Ż ł ą ş Ľ ľ ż) and every byte from 192 on, so that its signs
// below 192 (§ « © ° ± and the like) end a name.
void SetExpressionNameLetters(TDbTokenizer& tokenizer, bool utf8);
