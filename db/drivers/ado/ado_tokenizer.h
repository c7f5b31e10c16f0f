#pragma once
// The tokenizer of texts sent through the ADO driver: the generic SQL
// tokenizer, except that a name in backquotes is a word as one in double
// quotes is. Which of the two quotes a data source's names take is its own
// (the catalog's identifier quote string): a text quoted otherwise stays a
// word with its quotes, which names no column or table. Strings are read as
// the session behind the data source reads them (TDbTextRules): with
// backslash escapes where its string rule has them, and a text in double
// quotes as a string where the session takes it for one (MariaDB without
// ANSI_QUOTES). A PostgreSQL session's escape strings (E'...') and
// dollar-quoted strings are read as its own dialect reads them.

#include <string>

#include "db/core/generic_tokenizer.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

// Strings by the session's string rule (TDbBackslashQuoteState); "$" opens
// a dollar-quoted string where the session is PostgreSQL's, and is a symbol
// when it opens none.
class TDbAdoQuoteState : public TDbBackslashQuoteState {
 public:
  using TDbBackslashQuoteState::TDbBackslashQuoteState;
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// "/* */" and "-- " comments. No engine behind a data source reads "//" as
// a comment ("SET TERM // ;" makes it a script's delimiter): it is two
// symbols.
class TDbAdoCommentState : public TDbGenericSQLCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

class TDbAdoTokenizer : public TDbGenericSQLTokenizer {
 public:
  // `rules`: the letters of the session's character set, its string rule
  // and what its double quotes enclose (by default: doubled quotes only,
  // and a name), and whether it is PostgreSQL's.
  explicit TDbAdoTokenizer(const TDbTextRules& rules = {});
};
