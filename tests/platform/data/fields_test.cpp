// Fields: the native buffer forms exchanged with the dataset, conversions,
// range and text checks, calculated and lookup fields, persistent fields
// bound to definitions.

#include "platform/data/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/data/blob_fields.h"
#include "platform/data/date_time_fields.h"
#include "platform/data/field_defs.h"
#include "platform/data/numeric_fields.h"
#include "platform/data/string_fields.h"
#include "test_support.h"

namespace {

// The columns cover one field type each; SetUp leaves the dataset open on a row of known values
// with a row of nulls behind it. raw is null in both rows, so a test that needs bytes writes them
// first.
class TypedFields : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.SetName("Typed");
    ds.SetColumns({{"flag", ftBoolean},
                   {"day", ftDate},
                   {"stamp", ftDateTime},
                   {"big", ftLargeint},
                   {"small", ftSmallint},
                   {"code", ftString, 3},
                   {"raw", ftBytes, 4}});
    // 29 February exists only in leap years, and 5000000000 is beyond 2147483647, the top of a
    // 32-bit integer, so a date or number cut short on the way would show.
    ds.AddRow({Variant(true), Variant::FromDateTime(EncodeDate(2024, 2, 29)),
               Variant::FromDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 250)),
               Variant(static_cast<long long>(5000000000LL)), Variant(int16_t{-7}), Variant("ab"),
               Null()});
    ds.AddRow({Null(), Null(), Null(), Null(), Null(), Null(), Null()});
    ds.Open();
  }
  TField* F(const char* name) { return ds.FieldByName(name); }
  TMemoryDataSet ds;
};

TEST_F(TypedFields, DefaultFieldsHaveTheClassOfTheirType) {
  EXPECT_NE(dynamic_cast<TBooleanField*>(F("flag")), nullptr);
  EXPECT_NE(dynamic_cast<TDateField*>(F("day")), nullptr);
  EXPECT_NE(dynamic_cast<TDateTimeField*>(F("stamp")), nullptr);
  EXPECT_NE(dynamic_cast<TLargeintField*>(F("big")), nullptr);
  EXPECT_NE(dynamic_cast<TSmallintField*>(F("small")), nullptr);
  EXPECT_NE(dynamic_cast<TStringField*>(F("code")), nullptr);
  EXPECT_NE(dynamic_cast<TBytesField*>(F("raw")), nullptr);
  EXPECT_EQ(F("code")->Size(), 3);
  EXPECT_EQ(F("small")->FieldNo(), 5);
}

// Reads the raw bytes GetData hands out: True is a 16-bit -1, a date is a 32-bit day number, a
// date with time is a double of milliseconds, and a string ends in a zero.
TEST_F(TypedFields, NativeBuffersHaveThePlatformForms) {
  int16_t flag = 0;
  ASSERT_TRUE(F("flag")->GetData(&flag));
  EXPECT_EQ(flag, -1);
  int32_t day = 0;
  ASSERT_TRUE(F("day")->GetData(&day));
  EXPECT_EQ(day, DateTimeToTimeStamp(EncodeDate(2024, 2, 29)).Date);
  double msecs = 0;
  ASSERT_TRUE(F("stamp")->GetData(&msecs));
  EXPECT_DOUBLE_EQ(msecs, TimeStampToMSecs(DateTimeToTimeStamp(EncodeDate(2024, 2, 29) +
                                                               EncodeTime(13, 45, 30, 250))));
  // Prefilled with 1 so that the terminating zero has to come from GetData.
  char code[4] = {1, 1, 1, 1};
  ASSERT_TRUE(F("code")->GetData(code));
  EXPECT_STREQ(code, "ab");
  EXPECT_EQ(F("flag")->DataSize(), 2);
  EXPECT_EQ(F("day")->DataSize(), 4);
  EXPECT_EQ(F("stamp")->DataSize(), 8);
  EXPECT_EQ(F("code")->DataSize(), 4);
}

TEST_F(TypedFields, ValuesAndTexts) {
  EXPECT_TRUE(F("flag")->AsBoolean());
  EXPECT_EQ(F("flag")->AsString(), "True");
  EXPECT_DOUBLE_EQ(F("day")->AsDateTime(), EncodeDate(2024, 2, 29));
  EXPECT_DOUBLE_EQ(F("stamp")->AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 250));
  EXPECT_EQ(static_cast<TLargeintField*>(F("big"))->AsLargeInt(), 5000000000LL);
  EXPECT_EQ(F("big")->AsString(), "5000000000");
  EXPECT_EQ(VarType(F("big")->Value()), varInt64);
  EXPECT_EQ(F("small")->AsInteger(), -7);
  EXPECT_EQ(F("code")->AsString(), "ab");
  EXPECT_TRUE(F("raw")->IsNull());
}

// A null reads as zero, False or empty text, so AsInteger alone can't tell it from a stored 0;
// IsNull and Value can.
TEST_F(TypedFields, NullValuesReadAsZeroAndEmptyText) {
  ds.Next();
  for (const char* name : {"flag", "day", "stamp", "big", "small", "code"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(F(name)->IsNull());
    EXPECT_EQ(F(name)->AsString(), "");
    EXPECT_TRUE(VarIsNull(F(name)->Value()));
  }
  EXPECT_EQ(F("small")->AsInteger(), 0);
  EXPECT_FALSE(F("flag")->AsBoolean());
}

TEST_F(TypedFields, WritesCheckTheirValues) {
  ds.Edit();
  F("code")->SetAsString("abcdef");
  EXPECT_EQ(F("code")->AsString(), "abc");
  F("flag")->SetAsString("f");
  EXPECT_FALSE(F("flag")->AsBoolean());
  // The start of "True" or "False" is enough, in capitals or small letters.
  F("flag")->SetAsString("TR");
  EXPECT_TRUE(F("flag")->AsBoolean());
  F("small")->SetAsString("32767");
  EXPECT_EQ(F("small")->AsInteger(), 32767);
  // The length is given because the second byte is zero and would end the literal early. The field
  // is 4 bytes wide, so the three bytes are stored with a zero added behind them.
  F("raw")->SetAsString(std::string("\x01\x00\x02", 3));
  EXPECT_EQ(F("raw")->AsString(), std::string("\x01\x00\x02\x00", 4));
  EXPECT_TRUE(VarIsArray(F("raw")->Value()));
  F("stamp")->SetAsDateTime(EncodeDate(1999, 12, 31));
  EXPECT_DOUBLE_EQ(F("stamp")->AsDateTime(), EncodeDate(1999, 12, 31));
  F("day")->SetValue(Null());
  EXPECT_TRUE(F("day")->IsNull());

  // Each write must raise an EDatabaseError with exactly this message. The flag field appears
  // twice: once for a text it can't read, once for a type it doesn't accept at all.
  struct Case {
    const char* field;
    std::function<void(TField*)> write;
    std::string message;
  };
  const Case cases[] = {
      {"small", [](TField* f) { f->SetAsInteger(40000); },
       "40000 is not a valid value for field 'small'. The allowed range is -32768 to 32767"},
      {"flag", [](TField* f) { f->SetAsString("maybe"); },
       "'maybe' is not a valid boolean value for field 'flag'"},
      {"flag", [](TField* f) { f->SetAsFloat(1.5); }, "Cannot access field 'flag' as type Float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.write(F(c.field));
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Text that is no number raises EConvertError, while 40000, a number outside the range, raised
  // EDatabaseError above.
  EXPECT_THROW(F("small")->SetAsString("12x"), EConvertError);
}

TEST_F(TypedFields, ValidCharactersOfNumberFields) {
  EXPECT_TRUE(F("small")->IsValidChar('7'));
  EXPECT_FALSE(F("small")->IsValidChar('.'));
  EXPECT_TRUE(F("code")->IsValidChar('.'));
}

// Persistent fields: two data fields bound by name, one calculated field
// and one lookup field.
class PersistentFields : public ::testing::Test {
 protected:
  // kinds is opened here because the lookup reads from it; items stays closed so that a test can
  // still add fields or change columns before opening.
  void SetUp() override {
    kinds.SetName("Kinds");
    kinds.SetColumns({{"code", ftInteger}, {"label", ftString, 10}});
    kinds.AddRow({Variant(1), Variant("apple")});
    kinds.AddRow({Variant(2), Variant("pear")});
    kinds.Open();

    items.SetName("Items");
    items.SetColumns({{"kind", ftInteger}, {"price", ftFloat}, {"note", ftString, 5}});
    items.AddRow({Variant(2), Variant(10.0), Variant("a")});
    items.AddRow({Variant(1), Variant(3.5), Variant("b")});
    // The fields belong to items, passed as owner, so no test deletes them. price is added before
    // kind, which puts the field order at odds with the column order.
    price = new TFloatField(&items);
    // The name is set before the dataset, because SetDataSet compares it with the names already
    // there.
    price->SetFieldName("price");
    price->SetDataSet(&items);
    kind = new TIntegerField(&items);
    kind->SetFieldName("kind");
    kind->SetDataSet(&items);
    total = new TFloatField(&items);
    total->SetFieldName("total");
    total->SetFieldKind(fkCalculated);
    total->SetDataSet(&items);
    label = new TStringField(&items);
    label->SetFieldName("kind_label");
    label->SetFieldKind(fkLookup);
    // For each record of items, the value of kind is searched in the code column of kinds, and the
    // label found there becomes the value: kind 2 gives "pear".
    label->SetLookupDataSet(&kinds);
    label->SetKeyFields("kind");
    label->SetLookupKeyFields("code");
    label->SetLookupResultField("label");
    label->SetDataSet(&items);
    // Runs once per calculation and counts itself; with price 10 it sets total to 20.
    items.OnCalcFields = [this](TDataSet*) {
      ++calcCount;
      total->SetAsFloat(price->AsFloat() * 2);
    };
  }
  // Members are destroyed in reverse order, so items and the lookup field it owns are gone before
  // kinds.
  TMemoryDataSet kinds, items;
  TField *price, *kind, *total, *label;
  int calcCount = 0;
};

TEST_F(PersistentFields, AreBoundByNameAndOnlyThemAreShown) {
  items.Open();
  EXPECT_FALSE(items.DefaultFields());
  EXPECT_EQ(items.FieldCount(), 4);
  EXPECT_EQ(items.FindField("note"), nullptr);
  // FieldNo is the column number, not the place in the field list: price was added first but is
  // column 2. A calculated field has no column and gets -1; closing resets the binding to 0.
  EXPECT_EQ(price->FieldNo(), 2);
  EXPECT_EQ(kind->FieldNo(), 1);
  EXPECT_EQ(total->FieldNo(), -1);
  items.Close();
  EXPECT_EQ(items.FieldCount(), 4);  // persistent fields stay
  EXPECT_EQ(price->FieldNo(), 0);
}

TEST_F(PersistentFields, CalculatedAndLookupFieldsFollowEachRecord) {
  items.Open();
  EXPECT_DOUBLE_EQ(total->AsFloat(), 20.0);
  EXPECT_EQ(label->AsString(), "pear");
  items.Next();
  EXPECT_DOUBLE_EQ(total->AsFloat(), 7.0);
  EXPECT_EQ(label->AsString(), "apple");
  items.Edit();
  calcCount = 0;
  price->SetAsFloat(4);
  EXPECT_EQ(calcCount, 1);
  EXPECT_DOUBLE_EQ(total->AsFloat(), 8.0);
  kind->SetAsInteger(2);
  EXPECT_EQ(label->AsString(), "pear");
  items.SetAutoCalcFields(false);
  price->SetAsFloat(5);
  // Still 2 * 4 from the last calculation; price 5 would have made it 10.
  EXPECT_DOUBLE_EQ(total->AsFloat(), 8.0);
}

TEST_F(PersistentFields, ALookupIntoAClosedDataSetStaysNull) {
  kinds.Close();
  items.Open();
  EXPECT_TRUE(label->IsNull());
}

TEST_F(PersistentFields, AFieldOfAnotherBaseTypeThanItsColumnIsRefused) {
  auto* wrong = new TStringField(&items);
  wrong->SetFieldName("note2");
  // Replaces the columns after the field was made, so the clash between a String field and an
  // Integer column comes to light when Open binds them.
  items.SetColumns({{"kind", ftInteger}, {"price", ftFloat}, {"note2", ftInteger}});
  wrong->SetDataSet(&items);
  try {
    items.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(),
              "Items: Type mismatch for field 'note2', expecting: String actual: Integer");
  }
  EXPECT_FALSE(items.Active());
}

TEST_F(PersistentFields, DuplicateNamesAndChangesWhileOpenAreRefused) {
  auto* twin = new TFloatField(&items);
  // Differs from price in case alone, and still counts as the same name.
  twin->SetFieldName("PRICE");
  EXPECT_THROW(twin->SetDataSet(&items), EDatabaseError);
  items.Open();
  EXPECT_THROW(price->SetSize(3), EDatabaseError);
  EXPECT_THROW(twin->SetDataSet(&items), EDatabaseError);
}

TEST(BlobFields, ReadAndWriteThroughTheDataSetsStreams) {
  TMemoryDataSet ds;
  ds.SetColumns({{"id", ftInteger}, {"note", ftMemo}});
  ds.AddRow({Variant(1), Variant("long text")});
  ds.AddRow({Variant(2), Null()});
  ds.Open();
  TField* note = ds.FieldByName("note");
  ASSERT_NE(dynamic_cast<TMemoField*>(note), nullptr);
  EXPECT_TRUE(note->IsBlob());
  EXPECT_EQ(note->AsString(), "long text");
  ds.Next();
  EXPECT_TRUE(note->IsNull());
  EXPECT_EQ(note->AsString(), "");
  ds.Edit();
  int changes = 0;
  note->OnChange = [&](TField*) { ++changes; };
  note->SetAsString("written");
  // The text reaches the row when the write stream is freed, and that one moment sends the change
  // event.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(note->IsNull());
  EXPECT_EQ(note->AsString(), "written");
  EXPECT_TRUE(ds.Modified());
}

TEST(WideStringFields, PassTheirValueAsAStringObject) {
  TMemoryDataSet ds;
  ds.SetColumns({{"id", ftInteger}, {"title", ftWideString, 5}});
  ds.AddRow({Variant(1), Variant(u"\u010c\u00e1p")});
  ds.AddRow({Variant(2), Null()});
  ds.Open();
  auto* title = dynamic_cast<TWideStringField*>(ds.FieldByName("title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Size(), 5);
  EXPECT_EQ(title->AsWideString(), u"\u010c\u00e1p");
  EXPECT_EQ(title->AsString(), "\xC8\xE1p");  // cp1250
  EXPECT_EQ(VarType(title->Value()), varOleStr);
  // The exchange form of a wide string is the native one.
  std::u16string exchanged;
  EXPECT_TRUE(title->GetData(&exchanged, false));
  EXPECT_EQ(exchanged, u"\u010c\u00e1p");

  struct Case {
    std::string assigned;   // through AsString (cp1250)
    std::u16string stored;  // what the record keeps
  };
  // In turn: a cp1250 byte turned into its Unicode character, a text cut to Size 5, and an empty
  // text.
  const Case cases[] = {{"\x8Aum", u"\u0160um"}, {"abcdefgh", u"abcde"}, {"", u""}};
  for (const Case& c : cases) {
    ds.Edit();
    title->SetAsString(c.assigned);
    ds.Post();
    EXPECT_EQ(ds.RowAt(1)[1].AsWideString(), c.stored) << c.assigned;
    EXPECT_EQ(title->AsWideString(), c.stored) << c.assigned;
  }
  std::u16string written = u"xy";
  std::u16string seenNative, seenExchanged;
  // Both ways of reading must show the value being written, which is not yet in the record buffer
  // at this point.
  title->OnValidate = [&](TField* f) {
    seenNative = static_cast<TWideStringField*>(f)->AsWideString();
    f->GetData(&seenExchanged, false);
  };
  ds.Edit();
  title->SetData(&written, false);
  EXPECT_EQ(title->AsWideString(), u"xy");
  EXPECT_EQ(seenNative, u"xy");
  EXPECT_EQ(seenExchanged, u"xy");
  ds.Cancel();
  // The handler refers to local variables, so it is taken off once they have been checked.
  title->OnValidate = nullptr;

  ds.Next();
  EXPECT_TRUE(title->IsNull());
  EXPECT_EQ(title->AsWideString(), u"");
}

TEST(FieldDefs, NumberTheirColumnsAndFindNamesWithoutCase) {
  TMemoryDataSet ds;
  TFieldDefs& defs = *ds.FieldDefs();
  // Without a number of its own a definition takes its place counted from 1; the 7 below is given
  // outright. IndexOf, by contrast, counts from 0.
  defs.Add("id", ftInteger, 0, true);
  defs.Add("name", ftString, 20, false, 7);
  EXPECT_EQ(defs[0]->FieldNo(), 1);
  EXPECT_TRUE(defs[0]->Required());
  EXPECT_EQ(defs[1]->FieldNo(), 7);
  EXPECT_EQ(defs.IndexOf("NAME"), 1);
  EXPECT_EQ(defs.IndexOf("other"), -1);
  EXPECT_THROW(defs.Find("other"), EDatabaseError);
  // No field can be made for ftWord here, and the failure must leave no field behind in the
  // dataset.
  defs.Add("odd", ftWord);
  EXPECT_THROW(defs[2]->CreateField(&ds), EDatabaseError);
  EXPECT_EQ(ds.FieldCount(), 0);
}

TEST(FieldDefs, UpdateReadsTheDefinitionsWhileClosed) {
  auto ds = MakeDataSet(1);
  EXPECT_FALSE(ds->FieldDefs()->Updated());
  ds->FieldDefs()->Update();
  EXPECT_TRUE(ds->FieldDefs()->Updated());
  EXPECT_EQ(ds->FieldDefs()->Count(), 3);
  EXPECT_FALSE(ds->Active());
}

TEST(FieldTypes, NamesAndBaseTypes) {
  EXPECT_EQ(FieldTypeName(ftLargeint), "LargeInt");
  EXPECT_EQ(BaseFieldType(ftCurrency), ftFloat);
  EXPECT_EQ(BaseFieldType(ftDate), ftDateTime);
  EXPECT_EQ(BaseFieldType(ftMemo), ftBlob);
  EXPECT_EQ(BaseFieldType(ftAutoInc), ftInteger);
  EXPECT_EQ(BaseFieldType(ftWideString), ftWideString);
}

}  // namespace
