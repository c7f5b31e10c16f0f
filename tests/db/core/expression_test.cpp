// Evaluation of expressions and the built-in functions: texts against their
// results and their errors, with the lenient variant manager an expression
// uses by default.

#include "db/core/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include "db/core/default_functions.h"
#include "db/core/generic_tokenizer.h"
#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/datetime.h"
#include "tests/db/core/expression_support.h"

namespace {

// Every case is evaluated with these variables: n is null, big the largest
// 64-bit integer, small the smallest.
void SetCaseVariables(IDbVariablesList& variables) {
  // All three names are set whether or not the case's text mentions them, so a case may use any of
  // them without further setup.
  variables.SetValueOf("n", NullVariant());
  variables.SetValueOf("big", DbInteger(std::numeric_limits<int64_t>::max()));
  variables.SetValueOf("small", DbInteger(std::numeric_limits<int64_t>::min()));
}

// Each call builds a fresh expression, so no variable value passes from one case to the next.
// Nothing is caught here: errors from parsing and from evaluating both reach the caller, which the
// error cases depend on.
std::string EvaluateText(const std::string& text) {
  Ref<IDbExpression> expression(new TDbExpression);
  expression->SetExpression(text);
  // The values go in after the text is set: parsing needs only the names, and values are read when
  // Evaluate runs.
  SetCaseVariables(*expression->GetDefaultVariables());
  return ValueText(expression->Evaluate());
}

struct ValueCase {
  const char* Input;
  // The text form carries the kind as well as the value: floats end in "f", strings stand in
  // single quotes, integers are bare. So "7 / 2" giving "3" and "7.0 / 2" giving "3.5f" also pin
  // down integer and float division.
  const char* Result;  // ValueText of the result
};

// GoogleTest finds this overload by argument-dependent lookup and names the failing case by its
// input text; it must stay in the namespace of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class ExpressionValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ExpressionValueTest, Evaluates) {
  EXPECT_EQ(EvaluateText(GetParam().Input), GetParam().Result);
}

// The left operand's kind decides how the right one is read. "'ab' + 1" appends and gives 'ab1',
// while "1 + 'ab'" reads the text as 0 and gives 1; "1 = 1.9" holds because 1.9 is cut to the
// integer 1. Powers group from the left, so "2 ^ 3 ^ 2" is 8 ^ 2 = 64, and unary minus binds
// tighter than "^", so "-2 ^ 2" is 4. XOR of integers works on bits: 3 XOR 5 is 011 against 101,
// giving 110, or 6.
INSTANTIATE_TEST_SUITE_P(
    Operators, ExpressionValueTest,
    testing::Values(
        ValueCase{"1 + 2 * 3", "7"}, ValueCase{"(1 + 2) * 3", "9"}, ValueCase{"7 / 2", "3"},
        ValueCase{"7.0 / 2", "3.5f"}, ValueCase{"7 % 3", "1"}, ValueCase{"-7 % 3", "-1"},
        ValueCase{"5 - 2 - 1", "2"}, ValueCase{"2 ^ 3 ^ 2", "64f"}, ValueCase{"-2 ^ 2", "4f"},
        ValueCase{"-(2 ^ 2)", "-4f"}, ValueCase{"'ab' + 1", "'ab1'"}, ValueCase{"1 + 'ab'", "1"},
        ValueCase{"1 + '2'", "3"}, ValueCase{"1.5 + '2.25'", "3.75f"},
        ValueCase{"'Hello' LIKE 'h*'", "TRUE"}, ValueCase{"'Hello' NOT LIKE 'h?llo'", "FALSE"},
        ValueCase{"12 LIKE '1*'", "TRUE"}, ValueCase{"'čaj' LIKE 'Č*'", "TRUE"},
        ValueCase{"NOT 1 = 2", "TRUE"}, ValueCase{"TRUE AND 'x'", "FALSE"},
        ValueCase{"TRUE XOR TRUE", "FALSE"}, ValueCase{"3 XOR 5", "6"},
        ValueCase{"1 < 2 AND 2 < 3 OR FALSE", "TRUE"}, ValueCase{"1.0 = 1.000001", "TRUE"},
        ValueCase{"1 = 1.9", "TRUE"}, ValueCase{"'b' > 'a'", "TRUE"},
        ValueCase{"'a' <> 'A'", "TRUE"}, ValueCase{"2 >= 2 AND 2 <= 1", "FALSE"},
        // Subtraction of 64-bit integers wraps rather than raising.
        ValueCase{"small - 1", "9223372036854775807"}));

// A null operand gives null (on the left) or reads as empty (on the right).
INSTANTIATE_TEST_SUITE_P(
    Nulls, ExpressionValueTest,
    testing::Values(ValueCase{"n + 1", "null"}, ValueCase{"n * 0", "null"},
                    ValueCase{"n / 0", "null"}, ValueCase{"-n", "null"}, ValueCase{"NOT n", "null"},
                    ValueCase{"n AND TRUE", "null"}, ValueCase{"n ^ 2", "null"},
                    ValueCase{"1 + n", "1"}, ValueCase{"n IS NULL", "TRUE"},
                    ValueCase{"n IS NOT NULL", "FALSE"}, ValueCase{"1 IS NULL", "FALSE"},
                    ValueCase{"n = n", "TRUE"}, ValueCase{"n LIKE ''", "TRUE"},
                    ValueCase{"EMPTY(n)", "TRUE"}, ValueCase{"EMPTY('')", "FALSE"},
                    ValueCase{"MIN(n, 1)", "null"}, ValueCase{"CONCAT(n, 'a')", "'a'"},
                    ValueCase{"ABS(n)", "null"}, ValueCase{"SQR(n)", "0f"},
                    ValueCase{"SUBSTR(n, 1, 2)", "''"}));

// ROUND takes halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. On a tie MIN keeps its
// first argument, with that argument's kind, hence "1" against "1f". String positions count from
// 1: SUBSTR('abcdef', 2, 3) takes characters 2 to 4. A start below 1 reads from the first
// character with the length unchanged, and a negative length gives an empty text. STRPOS is
// case-sensitive and gives 0 when nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Functions, ExpressionValueTest,
    testing::Values(
        ValueCase{"MIN(3, 1, 2)", "1"}, ValueCase{"MAX(3, 1, 2)", "3"},
        ValueCase{"MAX('b', 'a')", "'b'"}, ValueCase{"MIN(1, 1.0)", "1"},
        ValueCase{"MIN(1.0, 1)", "1f"}, ValueCase{"SUM(1, 2, 3)", "6"},
        ValueCase{"SUM('a', 'b')", "'ab'"}, ValueCase{"SUM(1.5, 2)", "3.5f"},
        ValueCase{"CONCAT(1, 2)", "'12'"}, ValueCase{"CONCAT('a', 1.5, TRUE)", "'a1.5TRUE'"},
        ValueCase{"IIF(1 > 0, 'y', 'n')", "'y'"}, ValueCase{"IIF('', 'y', 'n')", "'n'"},
        ValueCase{"ROUND(2.5)", "2"}, ValueCase{"ROUND(3.5)", "4"}, ValueCase{"ROUND(-2.5)", "-2"},
        ValueCase{"ROUND('7.6')", "8"}, ValueCase{"CEIL(1.2)", "2"}, ValueCase{"FLOOR(-1.2)", "-2"},
        ValueCase{"SQR(16)", "4f"}, ValueCase{"LOG(E())", "1f"}, ValueCase{"LOG10(1000)", "3f"},
        ValueCase{"EXP(0)", "1f"}, ValueCase{"ABS(-5)", "5"}, ValueCase{"ABS(-2.5)", "2.5f"},
        ValueCase{"ABS('x')", "'x'"}, ValueCase{"PI()", "3.14159265358979f"},
        ValueCase{"COS(0) + SIN(0) + TAN(0)", "1f"}, ValueCase{"COS(1e19)", "0f"},
        ValueCase{"ATAN(1) * 4", "3.14159265358979f"}, ValueCase{"ACOS(-1)", "3.14159265358979f"},
        ValueCase{"ASIN(1) * 2", "3.14159265358979f"}, ValueCase{"UPPER('čaj a')", "'ČAJ A'"},
        ValueCase{"lower('ŘEPA')", "'řepa'"}, ValueCase{"SUBSTR('abcdef', 2, 3)", "'bcd'"},
        ValueCase{"SUBSTR('abc', 0, 2)", "'ab'"}, ValueCase{"SUBSTR('abc', 5, 1)", "''"},
        ValueCase{"SUBSTR('abc', 2, -1)", "''"}, ValueCase{"SUBSTR('abc', 2, 99)", "'bc'"},
        // Start and length take the low 32 bits of their integers (-1 here).
        ValueCase{"SUBSTR('abc', big, 1)", "'a'"}, ValueCase{"SUBSTR('abc', 1, big)", "''"},
        ValueCase{"STRPOS('hello', 'l')", "3"}, ValueCase{"STRPOS('hello', 'L')", "0"},
        ValueCase{"STRPOS('hello', '')", "0"}, ValueCase{"STRPOS('', 'a')", "0"}));

// --- Errors -------------------------------------------------------------------

// Runs the text and gives "<class>: <message>" of what it raised.
std::string ErrorOf(const std::function<void()>& run) {
  // Catching by reference keeps the object's real class, so ClassName gives the derived name that
  // the cases compare. Whatever does not derive from Exception passes through and fails the test.
  try {
    run();
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  // A text that raises nothing thus shows up as an ordinary mismatch against the expected error.
  return "no error";
}

struct EvaluationErrorCase {
  const char* Input;
  const char* Error;  // "<class>: <message>"
};

void PrintTo(const EvaluationErrorCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class ExpressionErrorTest : public testing::TestWithParam<EvaluationErrorCase> {};

TEST_P(ExpressionErrorTest, Raises) {
  // The lambda needs no capture because GetParam is a static member of GoogleTest's parameter
  // interface. The value is dropped, since the case is about what is raised.
  EXPECT_EQ(ErrorOf([] { EvaluateText(GetParam().Input); }), GetParam().Error);
}

// The kinds of the operands choose the error: "1 / 0" fails as integer division, "1.0 / 0" as
// float division, and "0.0 / 0" as an invalid operation. The quotient of "small / -1" would be
// 2^63, one more than the largest 64-bit integer. Since unary minus comes first, "-8.0 ^ 0.5" is a
// root of a negative number. Texts take part in "+" but not in binary or unary "-".
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ExpressionErrorTest,
    testing::Values(EvaluationErrorCase{"1 / 0", "EDivByZero: Division by zero"},
                    EvaluationErrorCase{"1 % 0", "EDivByZero: Division by zero"},
                    EvaluationErrorCase{"1.0 / 0", "EZeroDivide: Floating point division by zero"},
                    EvaluationErrorCase{"0.0 / 0", "EInvalidOp: Invalid floating point operation"},
                    EvaluationErrorCase{"big + 1", "EIntOverflow: Integer overflow"},
                    EvaluationErrorCase{"big * 2", "EIntOverflow: Integer overflow"},
                    EvaluationErrorCase{"-small", "EIntOverflow: Integer overflow"},
                    EvaluationErrorCase{"small / -1", "EIntOverflow: Integer overflow"},
                    EvaluationErrorCase{"10.0 ^ 100000", "EOverflow: Floating point overflow"},
                    EvaluationErrorCase{"0 ^ -1", "EZeroDivide: Floating point division by zero"},
                    // Reciprocals below the smallest (subnormal) float.
                    EvaluationErrorCase{"2 ^ -16446", "EOverflow: Floating point overflow"},
                    EvaluationErrorCase{"10.0 ^ -100000", "EOverflow: Floating point overflow"},
                    EvaluationErrorCase{"2.0 ^ -2147483647", "EOverflow: Floating point overflow"},
                    EvaluationErrorCase{"-8.0 ^ 0.5", "EInvalidOp: Invalid floating point operation"},
                    EvaluationErrorCase{"'a' - 1", "EDbVariantException: Unsupported operation"},
                    EvaluationErrorCase{"TRUE + 1", "EDbVariantException: Unsupported operation"},
                    EvaluationErrorCase{"1.5 % 2", "EDbVariantException: Unsupported operation"},
                    EvaluationErrorCase{"-'a'", "EDbVariantException: Unsupported operation"}));

// SUM over booleans fails with the same error as "TRUE + 1". CEIL and FLOOR refuse a magnitude of
// 1e10, which lies beyond 32-bit integers though within 64-bit ones; ROUND is tried at 1e30,
// beyond both. The empty text raises an error too, instead of evaluating to null.
INSTANTIATE_TEST_SUITE_P(
    Functions, ExpressionErrorTest,
    testing::Values(
        EvaluationErrorCase{"MIN(1)", "TDbExpressionError: More than two parameters are expected"},
        EvaluationErrorCase{"CONCAT()", "TDbExpressionError: More than two parameters are expected"},
        EvaluationErrorCase{"IIF(1, 2)", "TDbExpressionError: 3 parameters were expected but 2 were found"},
        EvaluationErrorCase{"TIME(1)", "TDbExpressionError: 0 parameters were expected but 1 were found"},
        EvaluationErrorCase{"SQR()", "TDbExpressionError: 1 parameters were expected but 0 were found"},
        EvaluationErrorCase{"SUM(TRUE, FALSE)", "EDbVariantException: Unsupported operation"},
        EvaluationErrorCase{"SUM(1, big)", "EIntOverflow: Integer overflow"},
        EvaluationErrorCase{"ABS(small)", "EIntOverflow: Integer overflow"},
        EvaluationErrorCase{"LOG(0)", "EZeroDivide: Floating point division by zero"},
        EvaluationErrorCase{"LOG10(-1)", "EInvalidOp: Invalid floating point operation"},
        EvaluationErrorCase{"SQR(-1)", "EInvalidOp: Invalid floating point operation"},
        EvaluationErrorCase{"ACOS(2)", "EInvalidOp: Invalid floating point operation"},
        EvaluationErrorCase{"ASIN(-1.5)", "EInvalidOp: Invalid floating point operation"},
        EvaluationErrorCase{"EXP(1e6)", "EOverflow: Floating point overflow"},
        EvaluationErrorCase{"CEIL(1e10)", "EInvalidOp: Invalid floating point operation"},
        EvaluationErrorCase{"FLOOR(-1e10)", "EInvalidOp: Invalid floating point operation"},
        EvaluationErrorCase{"ROUND(1e30)", "EInvalidOp: Invalid floating point operation"},
        EvaluationErrorCase{"FOO(1)", "TDbExpressionError: Function \"FOO\" was not found"},
        EvaluationErrorCase{"", "TDbExpressionError: Internal error"}));

// A negative power is the reciprocal of the positive one, also where that
// power is beyond the largest float: the result down to the smallest
// subnormal float, exact where it is a power of two.
TEST(ExpressionTest, NegativePowersReachTheSmallestFloat) {
  // The expected values assume the 80-bit long double, whose smallest normal number is 2^-16382
  // and smallest subnormal 2^-16445. From an exponent of -16384 on, the positive power 2^16384 no
  // longer fits, so a plain "one over the power" would lose the result. The other bases reduce to
  // powers of two: 4 ^ -8222 is 2^-16444 and 0.5 ^ -16383 is 2^16383. An odd exponent keeps the
  // sign of -2.
  const struct {
    const char* Input;
    long double Value;
  } exact[] = {
      {"2.0 ^ -16440", std::ldexp(1.0L, -16440)},
      {"2 ^ -16445", std::ldexp(1.0L, -16445)},
      {"-2 ^ -16445", -std::ldexp(1.0L, -16445)},
      {"4 ^ -8222", std::ldexp(1.0L, -16444)},
      {"0.5 ^ -16383", std::ldexp(1.0L, 16383)},
      {"2 ^ -16382", std::ldexp(1.0L, -16382)},
      {"2 ^ -16384", std::ldexp(1.0L, -16384)},
      {"3 ^ -2", 1.0L / 9},
  };
  for (const auto& c : exact) {
    Ref<IDbExpression> expression(new TDbExpression);
    expression->SetExpression(c.Input);
    const TDbVariant value = expression->Evaluate();
    // The kind matters because several inputs have only integer operands; a negative power must
    // give a float for them too.
    EXPECT_EQ(value.Kind, vkFloat) << c.Input;
    EXPECT_EQ(value.Float, c.Value) << c.Input;
  }
  // Powers of ten: to the last place a subnormal float has.
  for (const auto& [input, exponent] :
       {std::pair{"10 ^ -4940", -4940}, std::pair{"10.0 ^ -4950", -4950},
        std::pair{"10 ^ -4935", -4935}}) {
    Ref<IDbExpression> expression(new TDbExpression);
    expression->SetExpression(input);
    const long double got = expression->Evaluate().Float;
    const long double want = std::pow(10.0L, static_cast<long double>(exponent));
    EXPECT_GT(got, 0) << input;
    // One place is 2^-16445, about 3.6e-4951, so 10^-4950 is stored as only about three places and
    // no relative bound can work there. The relative part of the limit counts for 10^-4935, where
    // it comes to about 1e-4950; for the two smaller powers it vanishes and the two places decide.
    const long double place = std::numeric_limits<long double>::denorm_min();
    EXPECT_LE(std::fabs(got - want), want * 1e-15L + 2 * place) << input;
  }
}

// --- The expression object ----------------------------------------------------

TEST(ExpressionTest, AutoVariablesDeclareTheTextsNames) {
  // The first result shows that setting the text declared x as null; the second, that a new value
  // takes effect without parsing again.
  Ref<IDbExpression> expression(new TDbExpression);
  expression->SetExpression("x IS NULL");
  EXPECT_EQ(ValueText(expression->Evaluate()), "TRUE");
  expression->GetDefaultVariables()->SetValueOf("x", DbInteger(5));
  EXPECT_EQ(ValueText(expression->Evaluate()), "FALSE");

  // Function names are names of the text too; declaring them is harmless.
  expression->SetExpression("MIN(x, y)");
  // Variables outlast a change of text: x comes from the first one and is not added twice, so only
  // MIN and y are new.
  EXPECT_EQ(expression->GetDefaultVariables()->Count(), 3);  // X, MIN, Y

  // With automatic variables off the text still parses. The missing name is reported only by
  // Evaluate, in the spelling of the text.
  expression->SetAutoVariables(false);
  expression->SetExpression("Zeta + 1");
  EXPECT_EQ(ErrorOf([&] { expression->Evaluate(); }),
            "TDbExpressionError: Variable \"Zeta\" was not found");
  // A text that does not parse declares nothing.
  expression->SetAutoVariables(true);
  EXPECT_THROW(expression->SetExpression("w +"), TDbParseError);
  EXPECT_EQ(expression->GetDefaultVariables()->IndexOf("w"), -1);
  // The rejected text is kept all the same, so GetExpression does not tell whether the last text
  // parsed.
  EXPECT_EQ(expression->GetExpression(), "w +");

  // Clear drops the variables together with the text, including values set by the caller.
  expression->Clear();
  EXPECT_EQ(expression->GetExpression(), "");
  EXPECT_EQ(expression->GetDefaultVariables()->Count(), 0);
}

TEST(ExpressionTest, ParsesOnceAndEvaluatesMany) {
  Ref<IDbExpression> expression(new TDbExpression);
  expression->SetExpression("price * 2 > limit");
  Ref<IDbVariablesList> other(new TDbVariablesList);
  // The text says "price" and this list "PRICE": variable names are matched without regard to
  // case.
  other->Add("PRICE", DbInteger(1));
  other->Add("limit", DbInteger(0));
  for (int price : {3, 7}) {
    expression->GetDefaultVariables()->SetValueOf("price", DbInteger(price));
    expression->GetDefaultVariables()->SetValueOf("limit", DbInteger(10));
    // The default list gives 3 * 2 = 6 against 10, then 14 against 10. The other list gives 2
    // against 0 both times, so its result stays TRUE only if EvaluateWith ignores the default
    // values.
    EXPECT_EQ(ValueText(expression->Evaluate()), price > 5 ? "TRUE" : "FALSE");
    EXPECT_EQ(ValueText(expression->EvaluateWith(other)), "TRUE");
  }

  // A stack left with values by a failed evaluation is cleared first.
  TDbExecutionStack stack;
  stack.Push(DbInteger(1));
  stack.Push(DbInteger(2));
  EXPECT_EQ(ValueText(expression->EvaluateOnStack(other, expression->GetDefaultFunctions(), stack)),
            "TRUE");
  // The result is taken off the stack too, leaving it ready for the next evaluation.
  EXPECT_EQ(stack.Count(), 0);

  // Without the built-in functions a call finds nothing.
  expression->SetExpression("ABS(-1)");
  // Setting the text above did not fail: functions are looked up in the list given at evaluation,
  // not while parsing.
  EXPECT_EQ(ErrorOf([&] { expression->EvaluateWithFunctions(other, new TDbFunctionsList); }),
            "TDbExpressionError: Function \"ABS\" was not found");
}

TEST(ExpressionTest, ManagerAndTokenizerCanBeReplaced) {
  Ref<TDbExpression> expression(new TDbExpression);
  expression->SetExpression("1 + '2'");
  // The manager is replaced after parsing and applies to the next Evaluate. The default expression
  // would give 3 for this text, but this manager refuses to add a string to an integer.
  expression->SetVariantManager(DefaultVariantManager());
  EXPECT_EQ(ErrorOf([&] { expression->Evaluate(); }), "EDbVariantException: Types mismatch");

  // The tokenizer takes effect at the next text.
  expression->SetTokenizer(new TDbGenericSQLTokenizer);
  // The postfix form of the earlier text survives the new tokenizer: both operands first, then
  // their operator.
  EXPECT_EQ(PostfixText(expression->Parser().ResultTokens()), "1 '2' +");
  expression->SetExpression("name = 'it''s'");
  expression->GetDefaultVariables()->SetValueOf("NAME", DbString("it's"));
  EXPECT_EQ(ValueText(expression->Evaluate()), "TRUE");
}

TEST(ExpressionTest, ClockAndRandomFunctions) {
  Ref<IDbExpression> expression(new TDbExpression);
  // The clock is read before and after the evaluation, so the value must lie between the two
  // readings. Equal values pass, as the clock may not advance in between.
  const TDateTime before = Now();
  expression->SetExpression("TIME()");
  const TDbVariant time = expression->Evaluate();
  // The kind is asserted first because the DateTime field is meaningful only for a value of that
  // kind.
  ASSERT_EQ(time.Kind, vkDateTime);
  EXPECT_GE(time.DateTime, before);
  EXPECT_LE(time.DateTime, Now());

  expression->SetExpression("RND()");
  // One parsed text is evaluated a hundred times; each draw must lie in the range from 0 up to but
  // not including 1.
  for (int i = 0; i < 100; ++i) {
    const TDbVariant r = expression->Evaluate();
    ASSERT_EQ(r.Kind, vkFloat);
    EXPECT_GE(r.Float, 0);
    EXPECT_LT(r.Float, 1);
  }
}

}  // namespace
