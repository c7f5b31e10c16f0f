/*
 * Keeps values in slots that outlast them: count_ marks the top, a push overwrites the slot above
 * it, and a pop moves the value out and lowers the count.
 */
#include "db/core/execution_stack.h"

#include "db/core/messages.h"

TDbExecutionStack::TDbExecutionStack() : values_(CapacityStep) {}

void TDbExecutionStack::Push(const TDbVariant& Value) {
  if (count_ == Capacity()) values_.resize(values_.size() + CapacityStep);
  values_[static_cast<size_t>(count_)] = Value;
  ++count_;
}

void TDbExecutionStack::Push(TDbVariant&& Value) {
  if (count_ == Capacity()) values_.resize(values_.size() + CapacityStep);
  values_[static_cast<size_t>(count_)] = std::move(Value);
  ++count_;
}

// The value leaves its slot; the slot is written again before it is read.
TDbVariant TDbExecutionStack::Pop() {
  if (count_ < 1) throw TDbExpressionError(SStackIsEmpty);
  --count_;
  return std::move(values_[static_cast<size_t>(count_)]);
}

const TDbVariant& TDbExecutionStack::ValueAt(int Depth) const {
  if (Depth < 0 || Depth >= count_) throw TDbExpressionError(SStackIsEmpty);
  // With three values, depth 0 is slot 2 and depth 2 is slot 0.
  return values_[static_cast<size_t>(count_ - 1 - Depth)];
}
