// Parameters and the dataset error.

#include "platform/data/params.h"

#include <gtest/gtest.h>

#include "platform/data/db_error.h"
#include "platform/rtl/exceptions.h"
#include "test_support.h"

namespace {

// Checks parameter lists from lookup to storage: finding by name, the type and value a setter
// leaves behind, copying from another list or from a field, and the binary form that WriteData
// produces and ReadData takes back. The last test reaches that same form through a property
// description. The error helper used for failed lookups is tested separately, for its message
// prefix and its exception type.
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
  // A parameter without a value reads as empty text and zero instead of raising.
  EXPECT_TRUE(p->IsNull());
  EXPECT_EQ(p->AsString(), "");
  EXPECT_EQ(p->AsInteger(), 0);
  p->SetAsString("12");
  EXPECT_EQ(p->DataType(), ftString);
  EXPECT_EQ(p->AsInteger(), 12);
  p->SetAsFloat(2.5);
  EXPECT_EQ(p->DataType(), ftFloat);
  EXPECT_EQ(p->AsString(), "2.5");
  // Clear removes the value but keeps the type that the last setter chose.
  p->Clear();
  EXPECT_TRUE(p->IsNull());
  EXPECT_EQ(p->DataType(), ftFloat);

  TParam* q = params.CreateParam(ftUnknown, "q", ptUnknown);
  // The type comes from the variant here. 0x100000005 is 4294967296 + 5, so the text shows the
  // full number while AsInteger keeps 5.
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
  // "b" matches "B" and takes its value and its parameter type; "a" has no namesake and keeps 1,
  // and "c" is not added.
  target.AssignValues(&source);
  EXPECT_EQ(target.Count(), 2);
  EXPECT_EQ(target[0]->AsInteger(), 1);
  EXPECT_EQ(target[1]->AsString(), "two");
  EXPECT_EQ(target[1]->ParamType(), ptInput);

  TParams copy;
  // Unlike AssignValues, Assign takes over the whole list, so "c" arrives too.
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
  // The inserted record has no name yet, so the parameter takes the field's type together with a
  // null value.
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

TEST(Params, StoredFormRoundTrips) {
  TParams params;
  // The hex escape ends at "k", which is no hex digit. The high byte, semicolon and quotes must
  // all survive storage.
  params.CreateParam(ftString, "name", ptInput)->SetAsString("\x8Akoda; \"x\"");
  params.CreateParam(ftUnknown, "count", ptInput)->SetAsInteger(-7);
  params.CreateParam(ftUnknown, "big", ptUnknown)->SetValue(Variant(0x100000005LL));
  params.CreateParam(ftUnknown, "price", ptOutput)->SetAsFloat(2.25);
  params.CreateParam(ftUnknown, "cash", ptInputOutput)->SetAsCurrency(1.5);
  params.CreateParam(ftUnknown, "day", ptInput)->SetAsDateTime(45000.5);
  params.CreateParam(ftUnknown, "flag", ptInput)->SetAsBoolean(true);
  params.CreateParam(ftWideString, "wide", ptInput)->SetValue(Variant(u"\u010c"));
  // This parameter never receives a value, while the next one is set and then cleared; both must
  // come back with the same Bound state and variant type.
  params.CreateParam(ftInteger, "unset", ptResult);
  TParam* cleared = params.CreateParam(ftFloat, "cleared", ptInput);
  cleared->SetAsFloat(1);
  cleared->Clear();

  const std::string data = params.WriteData();
  TParams read;
  // ReadData replaces the list, so this entry must be gone for the counts to match.
  read.CreateParam(ftString, "stale", ptInput);
  read.ReadData(data);
  ASSERT_EQ(read.Count(), params.Count());
  for (int i = 0; i < params.Count(); ++i) {
    const TParam* a = params[i];
    const TParam* b = read[i];
    EXPECT_EQ(b->Name(), a->Name());
    EXPECT_EQ(b->DataType(), a->DataType()) << a->Name();
    EXPECT_EQ(b->ParamType(), a->ParamType()) << a->Name();
    EXPECT_EQ(b->Bound(), a->Bound()) << a->Name();
    EXPECT_EQ(VarType(b->Value()), VarType(a->Value())) << a->Name();
    // Null values are already covered by the variant type comparison above.
    if (!a->IsNull()) {
      EXPECT_EQ(b->AsString(), a->AsString()) << a->Name();
    }
  }
  EXPECT_EQ(read.WriteData(), data);

  // Every shortened or mislabelled form is refused and changes nothing.
  for (std::size_t n = 0; n < data.size(); ++n) {
    EXPECT_THROW(read.ReadData(data.substr(0, n)), EReadError) << n;
    // The list is still full from the good read, so a reader that emptied it before finding the
    // data too short would show here.
    EXPECT_EQ(read.Count(), params.Count()) << n;
  }
  EXPECT_THROW(read.ReadData("x" + data.substr(1)), EReadError);

  TParams empty;
  // An empty list still writes data that can be read, and reading it clears the target; a
  // zero-length string was refused above.
  read.ReadData(empty.WriteData());
  EXPECT_EQ(read.Count(), 0);
}

TEST(Params, ParamDataIsABinaryPropertyStoredWhenNotEmpty) {
  TParams params;
  // The getter ignores the object it is given and returns the local list, so a plain component can
  // serve as the holder.
  const TPropertyInfo prop = ParamDataProperty([&params](const TObject*) { return &params; });
  TComponent holder(nullptr);
  EXPECT_EQ(prop.Name, "ParamData");
  EXPECT_EQ(prop.Kind, pkBinary);
  EXPECT_FALSE(prop.IsStored(&holder));

  TParams source;
  source.CreateParam(ftUnknown, "ico", ptInput)->SetAsString("123");
  // SetText takes the same bytes WriteData returns, and GetText gives them back unchanged.
  prop.SetText(&holder, source.WriteData());
  ASSERT_EQ(params.Count(), 1);
  EXPECT_EQ(params.ParamByName("ico")->AsString(), "123");
  EXPECT_TRUE(prop.IsStored(&holder));
  EXPECT_EQ(prop.GetText(&holder), source.WriteData());
}

}  // namespace
