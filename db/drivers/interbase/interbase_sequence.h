#pragma once
// TDbInterbase6Sequence: a generator read with GEN_ID: the current value
// (step 0) and the next one (step of the block size). The generator's name
// goes into the statement as a quoted name and as a quoted literal, so a
// name holding quotes is read as it is.

#include "db/dbc/abstract_sequence.h"

class TDbInterbase6Sequence : public TDbAbstractSequence {
 public:
  using TDbAbstractSequence::TDbAbstractSequence;

  int64_t GetCurrentValue() override;
  int64_t GetNextValue() override;
  // The statement that reads the generator with the given step.
  std::string BuildQuery(int64_t step);

 private:
  int64_t ReadValue(int64_t step);
};
