#pragma once
// The tokenizer of the SQLite dialect: numbers as the PostgreSQL dialect
// reads them (no hexadecimal form), strings in '...' and names in "..." or
// [...] with the quote and comment states of the Sybase dialect, the
// symbols "<=", ">=", "<>", "!=", "==", "<<", ">>" and "||", and words of
// ASCII letters, digits and "_" only ("$x" is the symbol "$" and the word
// "x").

#include "db/core/generic_tokenizer.h"
#include "db/core/sybase_tokenizer.h"
#include "db/core/tokenizer.h"
#include "db/drivers/kit/dialect_tokenizer_states.h"

class TDbSQLiteNumberState : public TDbPostgreSQLNumberState {};
class TDbSQLiteQuoteState : public TDbSybaseQuoteState {};
class TDbSQLiteCommentState : public TDbSybaseCommentState {};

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
  TDbSQLiteTokenizer();
};
