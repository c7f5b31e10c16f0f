// Base sequence: stored settings, no values.

#include "db/dbc/abstract_sequence.h"

// Keeps a sequence's name, block size and connection for the engine classes built on it. The
// setters only change the stored fields and run nothing on the connection, so a new value matters
// only to later readers.
TDbAbstractSequence::TDbAbstractSequence(const Ref<IDbConnection>& connection,
                                         const std::string& name, int32_t blockSize)
    : name_(name), blockSize_(blockSize), connection_(connection) {}

std::string TDbAbstractSequence::GetName() { return name_; }
int32_t TDbAbstractSequence::GetBlockSize() { return blockSize_; }
void TDbAbstractSequence::SetName(const std::string& value) { name_ = value; }
void TDbAbstractSequence::SetBlockSize(int32_t value) { blockSize_ = value; }
int64_t TDbAbstractSequence::GetCurrentValue() { return 0; }
int64_t TDbAbstractSequence::GetNextValue() { return 0; }
Ref<IDbConnection> TDbAbstractSequence::GetConnection() { return connection_; }
