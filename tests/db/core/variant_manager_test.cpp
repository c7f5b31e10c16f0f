// Conversions, comparisons and operators of the strict and lenient variant
// managers.

#include "db/core/variant_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/rtl/arithmetic.h"

namespace {

// Checks the strict and lenient variant managers row by row: each row gives the operands, the
// outcome wanted and, where the call succeeds, the resulting value. Ends runs the call, turns a
// thrown exception into an Outcome and passes a returned value to SameValue. The short builders
// here make the operands, and Strict and Lenient pick the manager. Rows are independent of each
// other, as operators are given constant operands and return new values. Setters, Assign and
// Clone, which change a variant in place, have a test of their own.
TDbVariant VNull() { return TDbVariant(); }
TDbVariant VBool(bool v) { return DbBoolean(v); }
TDbVariant VInt(int64_t v) { return DbInteger(v); }
// Takes long double so that literals such as 1e4000L, used for the overflow rows, stay finite
// where that type has a wider range than double.
TDbVariant VFloat(long double v) { return DbFloat(v); }
TDbVariant VStr(std::string v) { return DbString(std::move(v)); }
TDbVariant VWide(std::u16string v) { return DbUnicodeString(std::move(v)); }
// The whole part counts days and the fraction is the time of day: 38113.5 is noon on 2004-05-06.
TDbVariant VDate(double v) { return DbDateTime(v); }
TDbVariant VPtr(void* v) { return DbPointer(v); }

// Whether two values have the same kind and payload.
::testing::AssertionResult SameValue(const TDbVariant& a, const TDbVariant& b) {
  // Only the field that Kind selects is compared. The others may hold leftovers from earlier
  // values, since setting a variant does not clear them.
  bool same = a.Kind == b.Kind;
  if (same) {
    switch (a.Kind) {
      case vkNull:
        break;
      case vkBoolean:
        same = a.Boolean == b.Boolean;
        break;
      case vkInteger:
        same = a.Integer == b.Integer;
        break;
      case vkFloat:
        // An absolute tolerance, suited to the small finite results in these tables. Infinities
        // would compare as different, because their difference is not a number.
        same = std::fabs(a.Float - b.Float) < 1e-12L;
        break;
      case vkString:
        same = a.String == b.String;
        break;
      case vkUnicodeString:
        same = a.UnicodeString == b.UnicodeString;
        break;
      case vkDateTime:
        // The unit is a day, so 1e-9 allows a difference of about 86 microseconds.
        same = std::fabs(a.DateTime - b.DateTime) < 1e-9;
        break;
      case vkPointer:
        same = a.Pointer == b.Pointer;
        break;
      case vkInterface:
        same = a.Interface == b.Interface;
        break;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  // Prints these payload fields whatever the kinds are, so read the kinds first: a field that does
  // not belong to its kind says nothing about the mismatch.
  return ::testing::AssertionFailure()
         << "kinds " << int(a.Kind) << "/" << int(b.Kind) << ", integers " << a.Integer << "/"
         << b.Integer << ", floats " << static_cast<double>(a.Float) << "/"
         << static_cast<double>(b.Float) << ", strings '" << a.String << "'/'" << b.String << "'";
}

// How a call ended. Integer and floating-point errors have separate values because they arrive as
// different exception types: DivByZero and IntOverflow for integers, ZeroDivide and FloatOverflow
// for floats. Failure messages print the number, so "outcome 4" means DivByZero.
enum Outcome {
  Ok,
  Mismatch,
  Unsupported,
  IntOverflow,
  DivByZero,
  ZeroDivide,
  FloatOverflow,
  InvalidOp
};

// Runs `call`, checks that it ends as `expected` says, and returns its value.
::testing::AssertionResult Ends(Outcome expected, const std::function<TDbVariant()>& call,
                                const TDbVariant& want) {
  // Stays Ok unless one of the handlers below changes it.
  Outcome got = Ok;
  TDbVariant value;
  try {
    value = call();
  } catch (const EDbVariantException& e) {
    // Both failures share one exception class and differ only in their message, so the text is
    // matched exactly. Rewording a message in the manager means changing it here too.
    if (e.Message() == "Types mismatch")
      got = Mismatch;
    else if (e.Message() == "Unsupported operation")
      got = Unsupported;
    else
      return ::testing::AssertionFailure() << "message " << e.Message();
  } catch (const EIntOverflow&) {
    got = IntOverflow;
  } catch (const EDivByZero&) {
    got = DivByZero;
  } catch (const EZeroDivide&) {
    got = ZeroDivide;
  } catch (const EOverflow&) {
    got = FloatOverflow;
  } catch (const EInvalidOp&) {
    got = InvalidOp;
  }
  // Exceptions without a handler above leave this function and are reported by GoogleTest as a
  // failure of the whole test, so the remaining rows do not run.
  if (got != expected)
    return ::testing::AssertionFailure() << "outcome " << got << ", want " << expected;
  // The value counts only when success was expected. Rows that expect an exception can therefore
  // leave their wanted value as {}.
  return expected == Ok ? SameValue(value, want) : ::testing::AssertionSuccess();
}

IDbVariantManager& Strict() { return *DefaultVariantManager(); }
IDbVariantManager& Lenient() { return *LenientVariantManager(); }

// Compares addresses, so it relies on DefaultVariantManager returning the same object on each
// call. The result is used only in trace messages.
const char* Name(IDbVariantManager& m) { return &m == &Strict() ? "strict" : "lenient"; }

TEST(VariantManager, Conversions) {
  // Gives the pointer rows a real address to carry; the integer itself is not read.
  int anchor = 0;
  void* address = &anchor;
  struct Case {
    // A reference, so the rows share the managers and do not copy them.
    IDbVariantManager& manager;
    TDbVariant value;
    TDbVariantKind target;
    Outcome outcome;
    TDbVariant want;
  };
  // Lenient text to integer covers the 32-bit range: "2147483647" converts, while one more gives
  // 0, as does text that is no number. Floats are cut toward zero, so -2.9 gives -2, and 1e30 does
  // not fit and raises InvalidOp. A Boolean becomes "TRUE" as a string but "True" as a Unicode
  // string. The literal "\x8A" "ek" is split because "e" is a hex digit and would otherwise be
  // read as part of the escape.
  const Case cases[] = {
      // Strict: only lossless conversions.
      {Strict(), VNull(), vkString, Ok, VStr("")},
      {Strict(), VNull(), vkFloat, Ok, VFloat(0)},
      {Strict(), VInt(5), vkNull, Ok, VNull()},
      {Strict(), VBool(true), vkInteger, Ok, VInt(1)},
      {Strict(), VBool(true), vkFloat, Ok, VFloat(1)},
      {Strict(), VInt(-3), vkFloat, Ok, VFloat(-3)},
      {Strict(), VStr("12"), vkInteger, Mismatch, {}},
      {Strict(), VInt(1), vkBoolean, Mismatch, {}},
      {Strict(), VFloat(1.5), vkInteger, Mismatch, {}},
      {Strict(), VInt(1), vkString, Mismatch, {}},
      {Strict(), VDate(1), vkFloat, Mismatch, {}},
      {Strict(),
       VStr("\x8A"
            "ek"),
       vkUnicodeString, Ok, VWide(u"\u0160ek")},
      {Strict(), VWide(u"\u017Eluť"), vkString, Ok, VStr("\x9Elu\x9D")},
      {Strict(), VPtr(address), vkPointer, Ok, VPtr(address)},
      {Strict(), VPtr(address), vkInteger, Mismatch, {}},
      // Lenient: numbers, texts, Booleans and dates convert.
      {Lenient(), VStr("12"), vkInteger, Ok, VInt(12)},
      {Lenient(), VStr("-12"), vkInteger, Ok, VInt(-12)},
      {Lenient(), VStr("abc"), vkInteger, Ok, VInt(0)},
      {Lenient(), VStr("2147483648"), vkInteger, Ok, VInt(0)},
      {Lenient(), VStr("2147483647"), vkInteger, Ok, VInt(2147483647)},
      {Lenient(), VWide(u"42"), vkInteger, Ok, VInt(42)},
      {Lenient(), VFloat(-2.9L), vkInteger, Ok, VInt(-2)},
      {Lenient(), VFloat(1e30L), vkInteger, InvalidOp, {}},
      {Lenient(), VDate(38000.75), vkInteger, Ok, VInt(38000)},
      {Lenient(), VBool(true), vkString, Ok, VStr("TRUE")},
      {Lenient(), VBool(false), vkString, Ok, VStr("FALSE")},
      {Lenient(), VBool(true), vkUnicodeString, Ok, VWide(u"True")},
      {Lenient(), VInt(-42), vkString, Ok, VStr("-42")},
      {Lenient(), VFloat(1.5L), vkString, Ok, VStr("1.5")},
      {Lenient(), VFloat(1.5L), vkUnicodeString, Ok, VWide(u"1.5")},
      {Lenient(), VDate(38113.5), vkString, Ok, VStr("2004-05-06 12:00:00")},
      {Lenient(), VStr("yes"), vkBoolean, Ok, VBool(true)},
      {Lenient(), VStr("0"), vkBoolean, Ok, VBool(false)},
      {Lenient(), VFloat(0.5L), vkBoolean, Ok, VBool(true)},
      {Lenient(), VInt(0), vkBoolean, Ok, VBool(false)},
      {Lenient(), VStr("$3.25"), vkFloat, Ok, VFloat(3.25L)},
      {Lenient(), VStr("x"), vkFloat, Ok, VFloat(0)},
      {Lenient(), VDate(2.5), vkFloat, Ok, VFloat(2.5L)},
      {Lenient(), VStr("2004-05-06 12:00:00"), vkDateTime, Ok, VDate(38113.5)},
      {Lenient(), VInt(3), vkDateTime, Ok, VDate(3)},
      {Lenient(), VBool(true), vkDateTime, Mismatch, {}},
      {Lenient(), VStr("1"), vkPointer, Mismatch, {}},
      {Lenient(), VInt(1), vkInterface, Mismatch, {}},
      // Pointers convert to and from integers at their full width.
      {Lenient(), VPtr(address), vkInteger, Ok,
       VInt(static_cast<int64_t>(reinterpret_cast<intptr_t>(address)))},
      {Lenient(), VInt(static_cast<int64_t>(reinterpret_cast<intptr_t>(address))), vkPointer, Ok,
       VPtr(address)},
  };
  for (const Case& test : cases) {
    // Adds the row's data to any failure inside the loop, since the line number is the same for
    // each row.
    SCOPED_TRACE(::testing::Message()
                 << Name(test.manager) << " " << int(test.value.Kind) << " -> " << int(test.target)
                 << " '" << test.value.String << "' " << test.value.Integer);
    // The call is wrapped in a lambda so that it runs inside the try block of Ends. Called
    // directly as an argument, it would throw before Ends was entered.
    EXPECT_TRUE(Ends(
        test.outcome, [&] { return test.manager.Convert(test.value, test.target); }, test.want));
  }
}

TEST(VariantManager, GettersGoThroughConvert) {
  EXPECT_EQ(Lenient().ToInteger(VStr("12")), 12);
  // The getter fails where Convert does: the strict manager refuses to turn a string into an
  // integer.
  EXPECT_THROW(Strict().ToInteger(VStr("12")), EDbVariantException);
  EXPECT_EQ(Lenient().ToString(VBool(true)), "TRUE");
  EXPECT_EQ(Lenient().ToUnicodeString(VBool(true)), u"True");
  EXPECT_TRUE(Lenient().ToBoolean(VStr("yes")));
  EXPECT_THROW(Lenient().ToDateTime(VBool(true)), EDbVariantException);
  // Null converts to an empty interface even under the strict rules.
  EXPECT_FALSE(Strict().ToInterface(VNull()));
}

TEST(VariantManager, SettersAndAssignTouchOnlyTheirField) {
  TDbVariant v = VStr("keep");
  // Writes Integer and Kind and leaves String alone, so "keep" survives. Code that reads a variant
  // must therefore go by Kind and not by which fields are filled.
  Strict().SetInteger(v, 5);
  EXPECT_EQ(v.Kind, vkInteger);
  EXPECT_EQ(v.String, "keep");
  // Only Kind changes; the 5 stored before is still there.
  Strict().SetNull(v);
  EXPECT_TRUE(Strict().IsNull(v));
  EXPECT_EQ(v.Integer, 5);

  TDbVariant dest = VInt(9);
  // The source comes first and the destination second. Just the field of the source's kind is
  // copied, so the 9 in dest remains.
  Strict().Assign(VStr("x"), dest);
  EXPECT_EQ(dest.Kind, vkString);
  EXPECT_EQ(dest.String, "x");
  EXPECT_EQ(dest.Integer, 9);
  Strict().Clone(VFloat(2.5L), dest);
  EXPECT_TRUE(SameValue(dest, VFloat(2.5L)));
  EXPECT_EQ(dest.String, "x");
  EXPECT_TRUE(Strict().IsNull(NullVariant()));
}

TEST(VariantManager, Compare) {
  struct Case {
    IDbVariantManager& manager;
    TDbVariant a, b;
    Outcome outcome;
    // Compared as an exact integer, so Compare must return -1, 0 or 1 and not just a value with
    // the right sign.
    int sign;
  };
  // 2^33 has all its low 32 bits clear. A comparison that cut the difference down to 32 bits would
  // see 0 and call the values equal.
  const int64_t big = int64_t{1} << 33;
  // Null sorts before a value and equals another null. Floats compare with a tolerance: a
  // difference of 0.000001 counts as equal, 0.0001 does not. The second operand is converted to
  // the kind of the first, so integer 1 against 1.9 compares 1 with 1 and gives 0. Strictly, a
  // string against an integer is a mismatch, but a float against an integer works because that
  // conversion loses nothing.
  const Case cases[] = {
      {Strict(), VNull(), VInt(5), Ok, -1},
      {Strict(), VNull(), VNull(), Ok, 0},
      {Strict(), VInt(5), VNull(), Ok, 1},
      {Lenient(), VInt(5), VNull(), Ok, 1},
      {Strict(), VFloat(1.0L), VFloat(1.000001L), Ok, 0},
      {Strict(), VFloat(1.0L), VFloat(1.0001L), Ok, -1},
      {Strict(), VFloat(2.0L), VInt(1), Ok, 1},
      {Strict(), VInt(big), VInt(0), Ok, 1},
      {Strict(), VInt(0), VInt(big), Ok, -1},
      {Strict(), VBool(true), VBool(false), Ok, 1},
      {Strict(), VBool(false), VBool(true), Ok, -1},
      {Strict(), VStr("a"), VStr("b"), Ok, -1},
      {Strict(), VStr("\x9A"), VStr("t"), Ok, -1},  // š sorts before t
      {Strict(), VStr("b"), VStr("B"), Ok, -1},     // case matters
      {Strict(), VWide(u"b"), VWide(u"a"), Ok, 1},
      {Strict(), VStr("1"), VInt(1), Mismatch, 0},
      {Lenient(), VStr("1"), VInt(1), Ok, 0},
      {Lenient(), VInt(1), VStr("1"), Ok, 0},
      {Lenient(), VInt(1), VFloat(1.9L), Ok, 0},  // the first kind decides
      {Strict(), VDate(1.5), VDate(1.5), Ok, 0},
      {Strict(), VDate(1.5), VDate(1.6), Ok, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message()
                 << Name(test.manager) << " kinds " << int(test.a.Kind) << "," << int(test.b.Kind));
    EXPECT_TRUE(Ends(
        test.outcome, [&] { return VInt(test.manager.Compare(test.a, test.b)); }, VInt(test.sign)));
  }
}

TEST(VariantManager, ComparisonOperators) {
  struct Case {
    // Holds a pointer to a member function; std::function takes the manager as the first argument
    // and calls the method on it.
    std::function<TDbVariant(IDbVariantManager&, const TDbVariant&, const TDbVariant&)> op;
    const char* name;
    // The results wanted for 1 against 2, 2 against 2 and 3 against 2, in that order.
    bool less, equal, greater;
  };
  const Case cases[] = {
      {&IDbVariantManager::Equal, "Equal", false, true, false},
      {&IDbVariantManager::NotEqual, "NotEqual", true, false, true},
      {&IDbVariantManager::Greater, "Greater", false, false, true},
      {&IDbVariantManager::Less, "Less", true, false, false},
      {&IDbVariantManager::GreaterOrEqual, "GreaterOrEqual", false, true, true},
      {&IDbVariantManager::LessOrEqual, "LessOrEqual", true, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_TRUE(SameValue(test.op(Strict(), VInt(1), VInt(2)), VBool(test.less)));
    EXPECT_TRUE(SameValue(test.op(Strict(), VInt(2), VInt(2)), VBool(test.equal)));
    EXPECT_TRUE(SameValue(test.op(Strict(), VInt(3), VInt(2)), VBool(test.greater)));
  }
  // Two nulls are equal here and give true, unlike SQL, where comparing null with null yields
  // unknown.
  EXPECT_TRUE(SameValue(Strict().Equal(VNull(), VNull()), VBool(true)));
}

TEST(VariantManager, Operators) {
  using Op = TDbVariant (IDbVariantManager::*)(const TDbVariant&, const TDbVariant&);
  struct Case {
    const char* name;
    IDbVariantManager& manager;
    // The operator under test, called on the row's manager with a on the left and b on the right.
    Op op;
    TDbVariant a, b;
    Outcome outcome;
    TDbVariant want;
  };
  // The ends of the 64-bit range, where one more step no longer fits.
  const int64_t max = INT64_MAX, min = INT64_MIN;
  // The left operand's kind decides: leniently 'ab' + 12 gives 'ab12' and 12 + '3' gives 15. Add
  // and Multiply raise on integer overflow, while Subtract wraps around. Division cuts toward
  // zero, so -7 / 2 is -3 and the remainder is -1, as -3 * 2 - 1 = -7. Power returns a float even
  // for integers. With Booleans, And and Or skip the right operand when the left one settles the
  // result: false and 'x' succeeds, true and 'x' must convert 'x' and fails. Xor needs both sides.
  const Case cases[] = {
      {"null + x", Strict(), &IDbVariantManager::Add, VNull(), VStr("x"), Ok, VNull()},
      {"1 + 2", Strict(), &IDbVariantManager::Add, VInt(1), VInt(2), Ok, VInt(3)},
      {"max + 1", Strict(), &IDbVariantManager::Add, VInt(max), VInt(1), IntOverflow, {}},
      {"'ab' + 12 lenient", Lenient(), &IDbVariantManager::Add, VStr("ab"), VInt(12), Ok,
       VStr("ab12")},
      {"'ab' + 12 strict", Strict(), &IDbVariantManager::Add, VStr("ab"), VInt(12), Mismatch, {}},
      {"12 + '3' lenient", Lenient(), &IDbVariantManager::Add, VInt(12), VStr("3"), Ok, VInt(15)},
      {"wide + wide", Strict(), &IDbVariantManager::Add, VWide(u"a"), VWide(u"b"), Ok,
       VWide(u"ab")},
      {"date + date", Strict(), &IDbVariantManager::Add, VDate(1.5), VDate(2.25), Ok, VDate(3.75)},
      {"1.5 + 1", Strict(), &IDbVariantManager::Add, VFloat(1.5L), VInt(1), Ok, VFloat(2.5L)},
      {"true + true", Strict(), &IDbVariantManager::Add, VBool(true), VBool(true), Unsupported, {}},
      {"ptr + 1", Lenient(), &IDbVariantManager::Add, VPtr(nullptr), VInt(1), Unsupported, {}},
      {"min - 1 wraps", Strict(), &IDbVariantManager::Subtract, VInt(min), VInt(1), Ok, VInt(max)},
      {"'a' - 'b'", Strict(), &IDbVariantManager::Subtract, VStr("a"), VStr("b"), Unsupported, {}},
      {"'a' - 'b' lenient",
       Lenient(),
       &IDbVariantManager::Subtract,
       VStr("a"),
       VStr("b"),
       Unsupported,
       {}},
      {"2.5 - 1", Strict(), &IDbVariantManager::Subtract, VFloat(2.5L), VInt(1), Ok, VFloat(1.5L)},
      {"6 * 7", Strict(), &IDbVariantManager::Multiply, VInt(6), VInt(7), Ok, VInt(42)},
      {"max * 2", Strict(), &IDbVariantManager::Multiply, VInt(max), VInt(2), IntOverflow, {}},
      {"1e4000 * 1e4000",
       Strict(),
       &IDbVariantManager::Multiply,
       VFloat(1e4000L),
       VFloat(1e4000L),
       FloatOverflow,
       {}},
      {"7 / 2", Strict(), &IDbVariantManager::Divide, VInt(7), VInt(2), Ok, VInt(3)},
      {"-7 / 2", Strict(), &IDbVariantManager::Divide, VInt(-7), VInt(2), Ok, VInt(-3)},
      {"7.0 / 2", Strict(), &IDbVariantManager::Divide, VFloat(7), VInt(2), Ok, VFloat(3.5L)},
      {"7 / 0", Strict(), &IDbVariantManager::Divide, VInt(7), VInt(0), DivByZero, {}},
      {"min / -1", Strict(), &IDbVariantManager::Divide, VInt(min), VInt(-1), IntOverflow, {}},
      {"7.0 / 0", Strict(), &IDbVariantManager::Divide, VFloat(7), VInt(0), ZeroDivide, {}},
      {"0.0 / 0", Strict(), &IDbVariantManager::Divide, VFloat(0), VInt(0), InvalidOp, {}},
      {"-7 mod 2", Strict(), &IDbVariantManager::Modulo, VInt(-7), VInt(2), Ok, VInt(-1)},
      {"7 mod 0", Strict(), &IDbVariantManager::Modulo, VInt(7), VInt(0), DivByZero, {}},
      {"7.0 mod 2", Strict(), &IDbVariantManager::Modulo, VFloat(7), VInt(2), Unsupported, {}},
      {"2 ^ 10", Strict(), &IDbVariantManager::Power, VInt(2), VInt(10), Ok, VFloat(1024)},
      {"2 ^ -1", Strict(), &IDbVariantManager::Power, VInt(2), VInt(-1), Ok, VFloat(0.5L)},
      {"4.0 ^ 0.5", Strict(), &IDbVariantManager::Power, VFloat(4), VFloat(0.5L), Ok, VFloat(2)},
      {"0 ^ 3", Strict(), &IDbVariantManager::Power, VInt(0), VInt(3), Ok, VFloat(0)},
      {"x ^ 0", Strict(), &IDbVariantManager::Power, VFloat(-3), VInt(0), Ok, VFloat(1)},
      {"-8.0 ^ 0.5", Strict(), &IDbVariantManager::Power, VFloat(-8), VFloat(0.5L), InvalidOp, {}},
      {"10.0 ^ 5000",
       Strict(),
       &IDbVariantManager::Power,
       VFloat(10),
       VFloat(5000),
       FloatOverflow,
       {}},
      {"'2' ^ 2", Lenient(), &IDbVariantManager::Power, VStr("2"), VInt(2), Unsupported, {}},
      {"false and 'x'", Strict(), &IDbVariantManager::And, VBool(false), VStr("x"), Ok,
       VBool(false)},
      {"true and 'x'", Strict(), &IDbVariantManager::And, VBool(true), VStr("x"), Mismatch, {}},
      {"true and 'yes'", Lenient(), &IDbVariantManager::And, VBool(true), VStr("yes"), Ok,
       VBool(true)},
      {"12 and 10", Strict(), &IDbVariantManager::And, VInt(12), VInt(10), Ok, VInt(8)},
      {"false or 'x'", Strict(), &IDbVariantManager::Or, VBool(false), VStr("x"), Mismatch, {}},
      {"true or 'x'", Strict(), &IDbVariantManager::Or, VBool(true), VStr("x"), Ok, VBool(true)},
      {"12 or 3", Strict(), &IDbVariantManager::Or, VInt(12), VInt(3), Ok, VInt(15)},
      {"true xor 'x'", Strict(), &IDbVariantManager::Xor, VBool(true), VStr("x"), Mismatch, {}},
      {"true xor true", Strict(), &IDbVariantManager::Xor, VBool(true), VBool(true), Ok,
       VBool(false)},
      {"12 xor 10", Strict(), &IDbVariantManager::Xor, VInt(12), VInt(10), Ok, VInt(6)},
      {"1.0 and 1", Strict(), &IDbVariantManager::And, VFloat(1), VInt(1), Unsupported, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.name << " (" << Name(test.manager) << ")");
    // The parentheses are required, since a call binds tighter than the member pointer operator.
    EXPECT_TRUE(Ends(
        test.outcome, [&] { return (test.manager.*test.op)(test.a, test.b); }, test.want));
  }
}

TEST(VariantManager, UnaryOperators) {
  struct Case {
    const char* name;
    // Chooses the method: true runs Negate, false runs Not.
    bool negate;
    TDbVariant a;
    Outcome outcome;
    TDbVariant want;
  };
  // Not is logical for Booleans and flips the bits of an integer, so 0 becomes -1. Null stays null
  // in both operators. Negating the smallest 64-bit integer would need 2^63, one more than the
  // largest value, and raises IntOverflow.
  const Case cases[] = {
      {"not null", false, VNull(), Ok, VNull()},
      {"not true", false, VBool(true), Ok, VBool(false)},
      {"not 0", false, VInt(0), Ok, VInt(-1)},
      {"not 1.0", false, VFloat(1), Unsupported, {}},
      {"-null", true, VNull(), Ok, VNull()},
      {"-5", true, VInt(5), Ok, VInt(-5)},
      {"-min", true, VInt(INT64_MIN), IntOverflow, {}},
      {"-1.5", true, VFloat(1.5L), Ok, VFloat(-1.5L)},
      {"-'1'", true, VStr("1"), Unsupported, {}},
      {"-true", true, VBool(true), Unsupported, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // These rows use the lenient manager, so the refusal to negate '1' or true comes from the
    // operator and not from strict conversion rules.
    EXPECT_TRUE(Ends(
        test.outcome,
        [&] { return test.negate ? Lenient().Negate(test.a) : Lenient().Not(test.a); }, test.want));
  }
}

}  // namespace
