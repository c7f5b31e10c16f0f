#pragma once
// The tokenizer of the SQLite dialect: numbers as the PostgreSQL dialect
// reads them (no hexadecimal form), strings in '...' and names in "...",
// [...] or `...` (a doubled quote inside standing for one, as the engine
// reads them; nothing inside a name is a parameter marker) with the quote
// and comment states of the Sybase dialect, the
// symbols "<=", ">=", "<>", "!=", "==", "<<", ">>" and "||", and words of
// ASCII letters, digits and "_" only ("$x" is the symbol "$" and the word
// "x").

#include "db/core/generic_tokenizer.h"
#include "db/core/sybase_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

class TDbSQLiteNumberState : public TDbPostgreSQLNumberState {};
class TDbSQLiteQuoteState : public TDbSybaseQuoteState {
 public:
  // A name in backticks is a word, as one in "..." or [...].
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // "`" encloses the text with each backtick inside doubled and decodes it
  // back; other quote characters as the Sybase dialect.
  std::string EncodeQuoted(std::string_view text, char quoteChar) override;
  std::string DecodeQuoted(std::string_view text, char quoteChar) override;
};
// "--" to the line feed (the engine reads a lone carriage return as part of
// the comment) and "/* */", which does not nest.
class TDbSQLiteCommentState : public TDbSybaseCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

class TDbSQLiteSymbolState : public TDbSymbolState {
 public:
  TDbSQLiteSymbolState();
};

class TDbSQLiteWordState : public TDbGenericSQLWordState {
 public:
  TDbSQLiteWordState();
};

class TDbSQLiteTokenizer : public TDbTokenizer {
 public:
  // `rules`: the letters of the session's character set.
  explicit TDbSQLiteTokenizer(const TDbTextRules& rules = {});
};
