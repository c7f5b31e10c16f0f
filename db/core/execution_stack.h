#pragma once
// TDbExecutionStack, the value stack on which an expression is evaluated and
// through which functions receive their arguments, and TDbExpressionError,
// the failure of evaluation, of argument checks and of stack underflow.
// Thread rule: a stack belongs to one evaluation at a time.

#include "db/core/db_variant.h"
#include "platform/rtl/exceptions.h"

MX_DECLARE_EXCEPTION(TDbExpressionError, Exception);

class TDbExecutionStack : public TObject {
 public:
  // Room grows in steps of this many values.
  static constexpr int CapacityStep = 100;

  TDbExecutionStack();

  int Count() const { return count_; }
  int Capacity() const { return static_cast<int>(values_.size()); }

  void Push(const TDbVariant& Value);
  void Push(TDbVariant&& Value);
  // The top value, removed. An empty stack raises TDbExpressionError
  // "Stack is empty".
  TDbVariant Pop();
  // A copy of the value `Depth` places below the top (0 is the top); nothing
  // is removed. A depth the stack does not reach raises "Stack is empty".
  TDbVariant PeekAt(int Depth) const { return ValueAt(Depth); }
  // The same value in place, valid until the stack changes.
  const TDbVariant& ValueAt(int Depth) const;
  // Empties the stack; its room is kept.
  void Clear() { count_ = 0; }

 private:
  TDbVariantDynArray values_;
  int count_ = 0;
};
