/*
 * Computes the built-in functions of expressions on an execution stack. The argument count lies at
 * ValueAt(0), the last argument at ValueAt(1) and the first at ValueAt(count). An Invoke first
 * checks that count, then reads its arguments, converts them through the passed manager where a
 * certain kind is needed, and returns a new tagged value. The bodies only read the stack; they
 * neither pop the arguments nor push the result. The list constructor at the end makes the
 * functions available by adding one instance of each.
 */
#include "db/core/default_functions.h"

#include <cmath>

#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"

namespace {

// Argument `k` (1-based, left to right) of a call with `count` arguments.
const TDbVariant& Argument(const TDbExecutionStack& stack, int count, int k) {
  // The first argument was pushed first and so lies deepest: with count 3, k = 1 reads ValueAt(3)
  // and k = 3 reads ValueAt(1). The result is a reference, not a copy.
  return stack.ValueAt(count - k + 1);
}

// The count of a function that takes two or more arguments.
int VariableArgumentCount(const TDbExecutionStack& stack, const Ref<IDbVariantManager>& manager) {
  const int64_t count = manager->ToInteger(stack.ValueAt(0));
  // This has to come before any argument is read, because the callers take the count as the bound
  // of their loops and as the depth of the first argument.
  if (count < 2) throw TDbExpressionError(SExpectedMoreParams);
  return RangeChecked<int32_t>(count);
}

// The single argument of `function`, read as a float.
long double FloatArgument(TDbAbstractFunction& function, const TDbExecutionStack& stack,
                          const Ref<IDbVariantManager>& manager) {
  // With a wrong count, ValueAt(1) would not be this call's only argument, so the check precedes
  // the read.
  function.CheckArgumentCount(stack, 1);
  return manager->ToFloat(stack.ValueAt(1));
}

// The low 32 bits of an integer, as a signed value.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// MIN and MAX: the first argument, replaced by each later candidate (from
// the last to the second) that `better` prefers by the manager's Compare.
template <typename Better>
TDbVariant Select(const TDbExecutionStack& stack, const Ref<IDbVariantManager>& manager,
                  Better better) {
  // Traced for MIN(3, 1, 2): the result starts as 3, becomes 2 at k = 3 and 1 at k = 2.
  const int count = VariableArgumentCount(stack, manager);
  TDbVariant result = Argument(stack, count, 1);
  for (int k = count; k >= 2; --k) {
    const TDbVariant& candidate = Argument(stack, count, k);
    // The current result is the first operand, so its kind decides how the two are compared, and
    // that kind can change after a replacement. Equal values (order 0) do not replace the result,
    // since both callers test strictly.
    if (better(manager->Compare(result, candidate))) result = candidate;
  }
  return result;
}

}  // namespace

TDbVariant TDbTimeFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>&) {
  CheckArgumentCount(Stack, 0);
  return DbDateTime(Now());
}

TDbVariant TDbEmptyFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  CheckArgumentCount(Stack, 1);
  return DbBoolean(M->IsNull(Stack.ValueAt(1)));
}

TDbVariant TDbMinFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  // A positive order means the current result is greater than the candidate, so the smaller one
  // takes over.
  return Select(Stack, M, [](int order) { return order > 0; });
}

TDbVariant TDbMaxFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return Select(Stack, M, [](int order) { return order < 0; });
}

TDbVariant TDbIIFFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  CheckArgumentCount(Stack, 3);
  // Both alternatives are already values on the stack, so this only picks one. The chosen value
  // keeps its kind; only the condition is converted.
  return M->ToBoolean(Argument(Stack, 3, 1)) ? Argument(Stack, 3, 2) : Argument(Stack, 3, 3);
}

TDbVariant TDbSUMFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  const int count = VariableArgumentCount(Stack, M);
  // Starting from the first argument instead of a zero lets its kind select the addition. A null
  // first argument therefore makes the whole sum null.
  TDbVariant result = Argument(Stack, count, 1);
  for (int k = 2; k <= count; ++k) result = M->Add(result, Argument(Stack, count, k));
  return result;
}

TDbVariant TDbEFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>&) {
  CheckArgumentCount(Stack, 0);
  return DbFloat(Exp(1.0L));
}

TDbVariant TDbPIFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>&) {
  CheckArgumentCount(Stack, 0);
  return DbFloat(Pi);
}

TDbVariant TDbRndFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>&) {
  CheckArgumentCount(Stack, 0);
  return DbFloat(Random());
}

TDbVariant TDbAbsFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>&) {
  CheckArgumentCount(Stack, 1);
  const TDbVariant& value = Stack.ValueAt(1);
  // The kind is tested directly, with no conversion through the manager, so a text such as "-5"
  // comes back as the same text.
  if (value.Kind == vkInteger) return DbInteger(Int64Abs(value.Integer));
  if (value.Kind == vkFloat) return DbFloat(std::fabs(value.Float));
  return value;
}

TDbVariant TDbAcosFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(ArcCos(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbAsinFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(ArcSin(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbAtanFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(ArcTan(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbCeilFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  // Rounds toward positive infinity: -1.5 gives -1.
  return DbInteger(Ceil(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbFloorFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  // Rounds toward negative infinity: -1.5 gives -2, where CEIL gives -1.
  return DbInteger(Floor(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbCosFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(Cos(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbSinFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(Sin(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbTanFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(Tan(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbExpFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(Exp(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbLogFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(Ln(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbLog10Function::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  return DbFloat(Log10(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbRoundFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  return DbInteger(Round(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbSqrFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  // The name notwithstanding, this is a root and not a square: SQR(9) gives 3 as a float.
  return DbFloat(Sqrt(FloatArgument(*this, Stack, M)));
}

TDbVariant TDbUpperFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  CheckArgumentCount(Stack, 1);
  // The result is a vkString whatever the argument's kind, as the text is taken through ToString
  // first.
  return DbString(AnsiUpperCase(M->ToString(Stack.ValueAt(1))));
}

TDbVariant TDbLowerFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  CheckArgumentCount(Stack, 1);
  return DbString(AnsiLowerCase(M->ToString(Stack.ValueAt(1))));
}

TDbVariant TDbConcatFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  const int count = VariableArgumentCount(Stack, M);
  std::string result;
  // Every argument is converted to text, so numbers are joined and not added: CONCAT(1, 2) gives
  // "12", where SUM gives 3.
  for (int k = 1; k <= count; ++k) result += M->ToString(Argument(Stack, count, k));
  return DbString(std::move(result));
}

TDbVariant TDbSubStrFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  CheckArgumentCount(Stack, 3);
  const std::string text = M->ToString(Argument(Stack, 3, 1));
  // Start and length are cut to 32 bits, so an oversized value wraps instead of raising an error.
  // In range, SUBSTR("abcdef", 2, 3) gives "bcd".
  const int32_t start = Low32(M->ToInteger(Argument(Stack, 3, 2)));
  const int32_t length = Low32(M->ToInteger(Argument(Stack, 3, 3)));
  return DbString(Copy(text, start, length));
}

TDbVariant TDbStrPosFunction::Invoke(TDbExecutionStack& Stack, const Ref<IDbVariantManager>& M) {
  CheckArgumentCount(Stack, 2);
  // Pos takes the part before the text, the reverse of the function's own argument order, hence
  // argument 2 comes first. STRPOS("abcabc", "ca") gives 3.
  return DbInteger(Pos(M->ToString(Argument(Stack, 2, 2)), M->ToString(Argument(Stack, 2, 1))));
}

TDbDefaultFunctionsList::TDbDefaultFunctionsList() {
  // The array holds a reference to each new instance while the loop below hands them to the list.
  // A further function class needs an entry here to be part of the default list.
  const Ref<IDbFunction> functions[] = {
      new TDbTimeFunction(),  new TDbEmptyFunction(),  new TDbMinFunction(),
      new TDbMaxFunction(),   new TDbIIFFunction(),    new TDbSUMFunction(),
      new TDbEFunction(),     new TDbPIFunction(),     new TDbRndFunction(),
      new TDbAbsFunction(),   new TDbAcosFunction(),   new TDbAsinFunction(),
      new TDbAtanFunction(),  new TDbCeilFunction(),   new TDbFloorFunction(),
      new TDbCosFunction(),   new TDbSinFunction(),    new TDbTanFunction(),
      new TDbExpFunction(),   new TDbLogFunction(),    new TDbLog10Function(),
      new TDbRoundFunction(), new TDbSqrFunction(),    new TDbUpperFunction(),
      new TDbLowerFunction(), new TDbConcatFunction(), new TDbSubStrFunction(),
      new TDbStrPosFunction()};
  for (const Ref<IDbFunction>& function : functions) Add(function);
}
