#pragma once
// The 28 built-in functions of expressions and TDbDefaultFunctionsList, which
// holds one of each. Numbers in the comments are the argument counts; a
// fixed count that does not match raises TDbExpressionError "%d parameters
// were expected but %d were found", a variable count below 2 "More than two
// parameters are expected". Conversions go through the manager passed to
// Invoke; arithmetic errors are the platform's (EInvalidOp for a logarithm of
// a negative number, EOverflow for EXP(1e6), EIntOverflow for the absolute
// value of the smallest 64-bit integer, EInvalidOp for CEIL, FLOOR or ROUND
// of a value outside their integer range).

#include "db/core/expression_functions.h"

// "TIME": 0 arguments: the current local date and time (vkDateTime).
class TDbTimeFunction : public TDbAbstractFunction {
 public:
  TDbTimeFunction() : TDbAbstractFunction("TIME") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "EMPTY": 1 argument: whether it is null (an empty text is not).
class TDbEmptyFunction : public TDbAbstractFunction {
 public:
  TDbEmptyFunction() : TDbAbstractFunction("EMPTY") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "MIN": 2 or more: the smallest argument, unchanged. Of equal ones the first
// argument wins, then the rightmost.
class TDbMinFunction : public TDbAbstractFunction {
 public:
  TDbMinFunction() : TDbAbstractFunction("MIN") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "MAX": 2 or more: the largest argument, unchanged. Of equal ones the first
// argument wins, then the rightmost.
class TDbMaxFunction : public TDbAbstractFunction {
 public:
  TDbMaxFunction() : TDbAbstractFunction("MAX") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "IIF": 3 arguments: the second when the first reads as true, else the third.
class TDbIIFFunction : public TDbAbstractFunction {
 public:
  TDbIIFFunction() : TDbAbstractFunction("IIF") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "SUM": 2 or more: the arguments added from left to right with the manager's Add.
class TDbSUMFunction : public TDbAbstractFunction {
 public:
  TDbSUMFunction() : TDbAbstractFunction("SUM") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "E": 0 arguments: e.
class TDbEFunction : public TDbAbstractFunction {
 public:
  TDbEFunction() : TDbAbstractFunction("E") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "PI": 0 arguments: pi.
class TDbPIFunction : public TDbAbstractFunction {
 public:
  TDbPIFunction() : TDbAbstractFunction("PI") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "RND": 0 arguments: the next pseudo-random float in [0, 1).
class TDbRndFunction : public TDbAbstractFunction {
 public:
  TDbRndFunction() : TDbAbstractFunction("RND") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "ABS": 1 argument: the absolute value of an integer or float; other kinds unchanged.
class TDbAbsFunction : public TDbAbstractFunction {
 public:
  TDbAbsFunction() : TDbAbstractFunction("ABS") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "ACOS": 1 argument: arc cosine (vkFloat).
class TDbAcosFunction : public TDbAbstractFunction {
 public:
  TDbAcosFunction() : TDbAbstractFunction("ACOS") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "ASIN": 1 argument: arc sine (vkFloat).
class TDbAsinFunction : public TDbAbstractFunction {
 public:
  TDbAsinFunction() : TDbAbstractFunction("ASIN") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "ATAN": 1 argument: arc tangent (vkFloat).
class TDbAtanFunction : public TDbAbstractFunction {
 public:
  TDbAtanFunction() : TDbAbstractFunction("ATAN") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "CEIL": 1 argument: the smallest integer not below it (32-bit vkInteger).
class TDbCeilFunction : public TDbAbstractFunction {
 public:
  TDbCeilFunction() : TDbAbstractFunction("CEIL") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "FLOOR": 1 argument: the largest integer not above it (32-bit vkInteger).
class TDbFloorFunction : public TDbAbstractFunction {
 public:
  TDbFloorFunction() : TDbAbstractFunction("FLOOR") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "COS": 1 argument: cosine (vkFloat).
class TDbCosFunction : public TDbAbstractFunction {
 public:
  TDbCosFunction() : TDbAbstractFunction("COS") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "SIN": 1 argument: sine (vkFloat).
class TDbSinFunction : public TDbAbstractFunction {
 public:
  TDbSinFunction() : TDbAbstractFunction("SIN") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "TAN": 1 argument: tangent (vkFloat).
class TDbTanFunction : public TDbAbstractFunction {
 public:
  TDbTanFunction() : TDbAbstractFunction("TAN") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "EXP": 1 argument: e raised to it (vkFloat).
class TDbExpFunction : public TDbAbstractFunction {
 public:
  TDbExpFunction() : TDbAbstractFunction("EXP") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "LOG": 1 argument: natural logarithm (vkFloat).
class TDbLogFunction : public TDbAbstractFunction {
 public:
  TDbLogFunction() : TDbAbstractFunction("LOG") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "LOG10": 1 argument: decimal logarithm (vkFloat).
class TDbLog10Function : public TDbAbstractFunction {
 public:
  TDbLog10Function() : TDbAbstractFunction("LOG10") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "ROUND": 1 argument: rounded to the nearest integer, halves to even (64-bit vkInteger).
class TDbRoundFunction : public TDbAbstractFunction {
 public:
  TDbRoundFunction() : TDbAbstractFunction("ROUND") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "SQR": 1 argument: the square root (vkFloat).
class TDbSqrFunction : public TDbAbstractFunction {
 public:
  TDbSqrFunction() : TDbAbstractFunction("SQR") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "UPPER": 1 argument: its text in upper case (cp1250 letters).
class TDbUpperFunction : public TDbAbstractFunction {
 public:
  TDbUpperFunction() : TDbAbstractFunction("UPPER") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "LOWER": 1 argument: its text in lower case (cp1250 letters).
class TDbLowerFunction : public TDbAbstractFunction {
 public:
  TDbLowerFunction() : TDbAbstractFunction("LOWER") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "CONCAT": 2 or more: the texts of the arguments joined, no separator.
class TDbConcatFunction : public TDbAbstractFunction {
 public:
  TDbConcatFunction() : TDbAbstractFunction("CONCAT") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "SUBSTR": 3 arguments (text, start, length): the 1-based substring.
class TDbSubStrFunction : public TDbAbstractFunction {
 public:
  TDbSubStrFunction() : TDbAbstractFunction("SUBSTR") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// "STRPOS": 2 arguments (text, part): the 1-based position of the part (case
// and bytes exact), 0 when absent or when either text is empty.
class TDbStrPosFunction : public TDbAbstractFunction {
 public:
  TDbStrPosFunction() : TDbAbstractFunction("STRPOS") {}
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;
};

// A functions list filled with one instance of each built-in function, in
// the order above.
class TDbDefaultFunctionsList : public TDbFunctionsList {
 public:
  TDbDefaultFunctionsList();
};
