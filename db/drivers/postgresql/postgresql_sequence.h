#pragma once
// TDbPostgreSQLSequence: reads a server sequence's values with SQL
// ("SELECT CURRVAL(...)", "SELECT NEXTVAL(...)"); the name is written as a
// string literal, so any name is safe.

#include <string>

#include "db/dbc/abstract_sequence.h"

class TDbPostgreSQLSequence : public TDbAbstractSequence {
 public:
  using TDbAbstractSequence::TDbAbstractSequence;

  // The value the session last took from the sequence (the server refuses
  // before the session's first NEXTVAL); 0 when the query gives no row.
  int64_t GetCurrentValue() override;
  // Takes the next value; 0 when the query gives no row.
  int64_t GetNextValue() override;

 private:
  int64_t ReadValue(const char* function);
};
