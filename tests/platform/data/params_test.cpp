// Parameters and the dataset error.

#include "platform/data/params.h"

#include <gtest/gtest.h>

#include "platform/data/db_error.h"
#include "test_support.h"

namespace {

TEST(Params, FoundByNameWithoutCase) {
  TComponent owner(nullptr);
  owner.SetName("Script");
  TParams params(&owner);
  params.CreateParam(ftUnknown, "ico", ptUnknown);
  params.CreateParam(ftInteger, "merj", ptInput);
  EXPECT_EQ(params.ParamByName("ICO"), params[0]);
  EXPECT_EQ(params.FindParam("other"), nullptr);
  try {
    params.ParamByName("other");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Script: Parameter 'other' not found");
  }
}

TEST(Params, TypedSettersSetTheDataType) {
  TParams params;
  TParam* p = params.CreateParam(ftUnknown, "p", ptUnknown);
  EXPECT_TRUE(p->IsNull());
  EXPECT_EQ(p->AsString(), "");
  EXPECT_EQ(p->AsInteger(), 0);
  p->SetAsString("12");
  EXPECT_EQ(p->DataType(), ftString);
  EXPECT_EQ(p->AsInteger(), 12);
  p->SetAsFloat(2.5);
  EXPECT_EQ(p->DataType(), ftFloat);
  EXPECT_EQ(p->AsString(), "2.5");
  p->Clear();
  EXPECT_TRUE(p->IsNull());
  EXPECT_EQ(p->DataType(), ftFloat);

  TParam* q = params.CreateParam(ftUnknown, "q", ptUnknown);
  q->SetValue(Variant(static_cast<long long>(0x100000005LL)));
  EXPECT_EQ(q->DataType(), ftLargeint);
  EXPECT_EQ(q->AsInteger(), 5);  // the low 32 bits
  EXPECT_EQ(q->AsString(), "4294967301");
}

TEST(Params, AssignValuesCopiesOnlyNamesakes) {
  TParams target, source;
  target.CreateParam(ftUnknown, "a", ptUnknown)->SetAsInteger(1);
  target.CreateParam(ftUnknown, "b", ptUnknown);
  source.CreateParam(ftUnknown, "B", ptInput)->SetAsString("two");
  source.CreateParam(ftUnknown, "c", ptUnknown)->SetAsString("three");
  target.AssignValues(&source);
  EXPECT_EQ(target.Count(), 2);
  EXPECT_EQ(target[0]->AsInteger(), 1);
  EXPECT_EQ(target[1]->AsString(), "two");
  EXPECT_EQ(target[1]->ParamType(), ptInput);

  TParams copy;
  copy.Assign(&source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[1]->Name(), "c");
  EXPECT_EQ(copy[1]->AsString(), "three");
}

TEST(Params, AssignFieldTakesTypeValueAndName) {
  auto ds = MakeDataSet(1);
  ds->Open();
  TParams params;
  TParam* p = params.CreateParam(ftUnknown, "x", ptUnknown);
  p->AssignField(ds->FieldByName("price"));
  EXPECT_EQ(p->Name(), "price");
  EXPECT_EQ(p->DataType(), ftFloat);
  EXPECT_DOUBLE_EQ(p->AsFloat(), 1.5);
  ds->Insert();
  p->AssignField(ds->FieldByName("name"));
  EXPECT_EQ(p->DataType(), ftString);
  EXPECT_TRUE(p->IsNull());
}

TEST(DatabaseError, PrefixesTheComponentName) {
  TComponent named(nullptr), unnamed(nullptr);
  named.SetName("Query1");
  struct Case {
    const TComponent* component;
    std::string expected;
  };
  const Case cases[] = {{&named, "Query1: boom"}, {&unnamed, "boom"}, {nullptr, "boom"}};
  for (const Case& c : cases) {
    try {
      DatabaseError("boom", c.component);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.expected);
      EXPECT_NE(dynamic_cast<const EDatabaseError*>(&e), nullptr);
    }
  }
}

}  // namespace
