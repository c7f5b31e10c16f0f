// The variables list, the functions list and the execution stack of
// expressions.

#include <gtest/gtest.h>

#include <string>

#include "db/core/default_functions.h"
#include "db/core/execution_stack.h"
#include "db/core/expression_variables.h"
#include "db/core/variant_manager.h"
#include "tests/db/core/expression_support.h"

namespace {

// Drives the containers that expression evaluation works on directly, without parsing any text.
// The variables list and the functions list keep the order in which entries were added and find
// names without regard to ASCII case. Functions read their arguments from the execution stack and
// convert them through the variant manager passed to Invoke. Each test builds its own objects, so
// no state passes from one to the next.
TEST(VariablesListTest, NamesAreUpperCasedAndFoundInAnyCase) {
  Ref<IDbVariablesList> list(new TDbVariablesList);
  list->Add("myVar", DbInteger(1));
  list->Add("čaj", DbInteger(2));
  EXPECT_EQ(list->IndexOf("MYVAR"), 0);
  EXPECT_EQ(list->IndexOf("myvar"), 0);
  EXPECT_EQ(list->NameAt(0), "MYVAR");
  // Only ASCII letters change case in names.
  EXPECT_EQ(list->NameAt(1), "čAJ");
  EXPECT_EQ(list->IndexOf("ČAJ"), -1);

  try {
    list->Add("myvar", DbInteger(3));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), std::string("Exception"));
    // The message carries the name as the caller spelled it, not the stored MYVAR. The refused Add
    // leaves the count and the old value as they were.
    EXPECT_EQ(e.Message(), "Variable \"myvar\" already exists");
  }
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(ValueText(list->ValueOf("MyVar")), "1");
}

TEST(VariablesListTest, ValuesByNameAndIndex) {
  Ref<IDbVariablesList> list(new TDbVariablesList);
  EXPECT_EQ(ValueText(list->ValueOf("absent")), "null");
  list->SetValueOf("a", DbString("x"));  // adds
  list->SetValueOf("A", DbInteger(5));   // replaces
  list->Add("b", DbFloat(1.5));
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(ValueText(list->ValueAt(0)), "5");
  list->SetValueAt(1, DbBoolean(true));
  EXPECT_EQ(ValueText(list->ValueOf("B")), "TRUE");

  // Resetting turns the values to null but keeps the names and their positions.
  list->ResetValues();
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(ValueText(list->ValueAt(1)), "null");
  list->Remove("a");
  list->Remove("absent");
  EXPECT_EQ(list->NameAt(0), "B");
  EXPECT_THROW(list->NameAt(1), EListError);
  EXPECT_THROW(list->ValueAt(-1), EListError);
  EXPECT_THROW(list->SetValueAt(1, DbInteger(1)), EListError);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
}

TEST(FunctionsListTest, DefaultListHoldsTheBuiltInsInOrder) {
  Ref<IDbFunctionsList> list(new TDbDefaultFunctionsList);
  std::string names;
  for (int i = 0; i < list->Count(); ++i) names += list->NameAt(i) + " ";
  EXPECT_EQ(names,
            "TIME EMPTY MIN MAX IIF SUM E PI RND ABS ACOS ASIN ATAN CEIL FLOOR COS SIN TAN EXP "
            "LOG LOG10 ROUND SQR UPPER LOWER CONCAT SUBSTR STRPOS ");

  // A second function of a name already there is ignored.
  list->Add(new TDbMinFunction);
  // Indexes run from 0 to 27. Removing Min moves the later entries down by one, so MAX lands at 2
  // and 27 falls out of range.
  EXPECT_EQ(list->Count(), 28);
  EXPECT_EQ(list->IndexOf("strpos"), 27);
  list->Remove("Min");
  list->Remove("nothing");
  EXPECT_EQ(list->IndexOf("MIN"), -1);
  EXPECT_EQ(list->NameAt(2), "MAX");
  EXPECT_THROW(list->FunctionAt(27), EListError);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
}

TEST(FunctionsListTest, FunctionsReadTheirArgumentsWhereTheyLie) {
  TDbExecutionStack stack;
  for (const char* text : {"abcdef", "2", "3"}) stack.Push(DbString(text));
  // The argument count goes on last, above the arguments. Start 2 and length 3 are given as text,
  // so they need a converting manager; positions count from 1, which makes the result bcd.
  stack.Push(DbInteger(3));
  Ref<IDbFunction> substr(new TDbSubStrFunction);
  EXPECT_EQ(ValueText(substr->Invoke(stack, LenientVariantManager())), "'bcd'");
  EXPECT_EQ(stack.Count(), 4);  // the evaluator removes them
  // Without conversions from text the strict manager refuses.
  EXPECT_THROW(substr->Invoke(stack, DefaultVariantManager()), EDbVariantException);
  // A stack without the count the function needs.
  stack.Clear();
  EXPECT_THROW(substr->Invoke(stack, LenientVariantManager()), TDbExpressionError);
}

TEST(ExecutionStackTest, PushPopPeekAndGrowth) {
  TDbExecutionStack stack;
  EXPECT_EQ(stack.Capacity(), 100);
  try {
    stack.Pop();
    ADD_FAILURE();
  } catch (const TDbExpressionError& e) {
    EXPECT_EQ(e.Message(), "Stack is empty");
  }
  // The 101st push exceeds the capacity of 100 and grows it to 200. PeekAt counts down from the
  // top: offset 0 is the last value pushed, 100, and offset 100 is the first, 0.
  for (int i = 0; i < 101; ++i) stack.Push(DbInteger(i));
  EXPECT_EQ(stack.Capacity(), 200);
  EXPECT_EQ(ValueText(stack.PeekAt(0)), "100");
  EXPECT_EQ(ValueText(stack.PeekAt(100)), "0");
  EXPECT_THROW(stack.PeekAt(101), TDbExpressionError);
  EXPECT_EQ(ValueText(stack.Pop()), "100");
  stack.Clear();
  EXPECT_EQ(stack.Count(), 0);
  // Clear drops the values but keeps the grown capacity.
  EXPECT_EQ(stack.Capacity(), 200);
  EXPECT_THROW(stack.PeekAt(0), TDbExpressionError);
}

}  // namespace
