/*
 * Pins the Variant type: which tag a constructor sets, how values convert, what a failed
 * conversion says, how two variants compare, and how variant arrays behave. Tables pair a variant
 * with its expected result, and VarType, VarTypeAsText and VarToStr supply labels for failures.
 * Conversions run through the As methods or through VarAsType, which returns a new variant with
 * the wanted tag. Null and the empty variant are kept apart throughout: the empty one converts to
 * 0 or "", while AsInteger and AsString throw for Null.
 */
#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/format_settings.h"

namespace {

TEST(VariantTest, TagsOfTheConstructors) {
  struct Case {
    Variant v;
    TVarType type;
    const char* name;
  };
  // The argument's C++ type picks the tag, so the braces matter: int16_t{1} gives Smallint and a
  // bare 1 gives Integer. Currency, dates and errors have named factories, because a plain double
  // already means Double. An array's tag is varArray combined with the element tag.
  const Case cases[] = {
      {Variant(), varEmpty, "Empty"},
      {Null(), varNull, "Null"},
      {Variant(int16_t{1}), varSmallint, "Smallint"},
      {Variant(1), varInteger, "Integer"},
      {Variant(1.5f), varSingle, "Single"},
      {Variant(1.5), varDouble, "Double"},
      {Variant::FromCurrency(1.5), varCurrency, "Currency"},
      {Variant::FromDateTime(1.5), varDate, "Date"},
      {Variant(u"w"), varOleStr, "OleStr"},
      {Variant::FromError(5), varError, "Error"},
      {Variant(true), varBoolean, "Boolean"},
      {Variant(Ref<IInterface>()), varUnknown, "Unknown"},
      {Variant(int8_t{1}), varShortInt, "ShortInt"},
      {Variant(uint8_t{1}), varByte, "Byte"},
      {Variant(uint16_t{1}), varWord, "Word"},
      {Variant(uint32_t{1}), varLongWord, "LongWord"},
      {Variant(int64_t{1}), varInt64, "Int64"},
      {Variant("s"), varString, "String"},
      {VarArrayCreate({0, 1}, varByte), varArray | varByte, "Array Byte"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VarType(c.v), c.type) << c.name;
    EXPECT_EQ(VarTypeAsText(VarType(c.v)), c.name);
  }
}

TEST(VariantTest, ConversionsToText) {
  struct Case {
    Variant v;
    const char* text;
  };
  // Currency keeps four decimals, so 12.34567 reads as 12.3457. A Single prints as "0.1" and not
  // with the extra digits it would show when widened to a double.
  const Case cases[] = {
      {Variant(), ""},
      {Variant(-42), "-42"},
      {Variant(uint32_t{4000000000u}), "4000000000"},
      {Variant(int64_t{-9000000000}), "-9000000000"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(0.1f), "0.1"},
      {Variant(2.5), "2.5"},
      {Variant(1e20), "1E20"},
      {Variant::FromCurrency(12.34567), "12.3457"},
      {Variant(u"kůň"), "kůň"},
      {Variant("žluť"), "žluť"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.AsString(), c.text) << VarTypeAsText(VarType(c.v));
  // Compared with DateTimeToStr instead of a literal, as the text depends on the global format
  // settings.
  EXPECT_EQ(Variant::FromDateTime(36526.5).AsString(), DateTimeToStr(36526.5));
  EXPECT_EQ(Variant("kůň").AsWideString(), u"kůň");
  // VarToStr and VarToStrDef accept Null and give "" or the default, where AsString would throw.
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_EQ(VarToStrDef(Null(), "-"), "-");
  // A dollar sign marks hexadecimal text: 1 * 16 + 15 = 31.
  EXPECT_EQ(Variant("$1F").AsInteger(), 31);
}

TEST(VariantTest, ConversionsToNumbersAndBooleans) {
  struct Case {
    Variant v;
    int64_t integer;
    double real;
    bool boolean;
  };
  // True counts as -1 in both number columns. Halves go to the even neighbour, so 2.5 gives 2 and
  // 3.5 gives 4, and the text "2.5" follows the same rule. Text converts to a boolean by its word
  // or by its number, where zero is false, even as "-0.0".
  const Case cases[] = {
      {Variant(), 0, 0, false},
      {Variant(true), -1, -1, true},
      {Variant(2.5), 2, 2.5, true},  // half to even
      {Variant(3.5), 4, 3.5, true},
      {Variant(-2.5), -2, -2.5, true},
      {Variant::FromCurrency(7.25), 7, 7.25, true},
      {Variant(" 12 "), 12, 12, true},
      {Variant("2.5"), 2, 2.5, true},
      {Variant("-0.0"), 0, 0, false},
      {Variant("true"), -1, -1, true},
      {Variant("FALSE"), 0, 0, false},
      {Variant(u"17"), 17, 17, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VarToStr(c.v));
    EXPECT_EQ(c.v.AsInt64(), c.integer);
    EXPECT_EQ(c.v.AsDouble(), c.real);
    EXPECT_EQ(c.v.AsBoolean(), c.boolean);
  }
}

TEST(VariantTest, FailedConversionsNameBothTypes) {
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // Each call is wrapped in a function so that it throws inside the try block below and not while
  // the table is built. Three kinds of message appear: text or Null that cannot convert, a Double
  // too large for the target (1e10), and a whole number outside its range, such as 300 for a Byte.
  const Case cases[] = {
      {[] { Null().AsInteger(); }, "Could not convert variant of type (Null) into type (Integer)"},
      {[] { Null().AsString(); }, "Could not convert variant of type (Null) into type (String)"},
      {[] { Variant("abc").AsDouble(); },
       "Could not convert variant of type (String) into type (Double)"},
      {[] { Variant("abc").AsBoolean(); },
       "Could not convert variant of type (String) into type (Boolean)"},
      {[] { Variant("12x").AsInteger(); },
       "Could not convert variant of type (String) into type (Integer)"},
      {[] { Variant("x").AsDateTime(); },
       "Could not convert variant of type (String) into type (Date)"},
      {[] { VarArrayOf({1}).AsString(); },
       "Could not convert variant of type (Array Variant) into type (String)"},
      {[] { Variant(1e10).AsInteger(); },
       "Overflow while converting variant of type (Double) into type (Integer)"},
      {[] { Variant(int64_t{1} << 40).AsInteger(); },
       "Range check error while converting variant of type (Int64) into type (Integer)"},
      {[] { VarAsType(Variant(300), varByte); },
       "Range check error while converting variant of type (Integer) into type (Byte)"},
  };
  for (const Case& c : cases) {
    // Catching EVariantError covers all the rows; the message tells the kinds apart.
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const EVariantError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(VariantTest, DatesFromText) {
  // FormatSettings is global, so it is saved here and put back at the end. The checks between are
  // EXPECT, not ASSERT, so a failed one does not skip the restore.
  TFormatSettings saved = FormatSettings;
  FormatSettings.DateSeparator = '.';
  FormatSettings.ShortDateFormat = "d.m.yyyy";
  struct Case {
    const char* text;
    TDateTime value;
  };
  // Day 1 is 31.12.1899 and the fraction is the time of day: 06:00 is 6/24 = 0.25. A time alone
  // gives just the fraction, 0.75 for 18:00. The year-first form works beside the configured one,
  // and a plain number is taken as the day count.
  const Case cases[] = {
      {"31.12.1899", 1}, {"1.1.2000 12:00", 36526.5}, {"2000-01-01 06:00:00", 36526.25},
      {"18:00", 0.75},   {"36526.5", 36526.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Variant(c.text).AsDateTime(), c.value) << c.text;
  // A day that the month does not have is an error and does not roll over into March.
  EXPECT_THROW(Variant("31.2.2000").AsDateTime(), EVariantTypeCastError);
  FormatSettings = saved;
}

TEST(VariantTest, VarAsTypeKeepsValueAndChangesTag) {
  Variant v = VarAsType(Variant("123"), varSmallint);
  EXPECT_EQ(VarType(v), varSmallint);
  EXPECT_EQ(v.AsInteger(), 123);
  EXPECT_EQ(VarType(VarAsType(Variant(1), varString)), varString);
  EXPECT_EQ(VarAsType(Variant(1), varOleStr).AsWideString(), u"1");
  // Any value can be turned into Null or empty, which drops it; the way back from Null to a number
  // throws.
  EXPECT_TRUE(VarIsNull(VarAsType(Variant(1), varNull)));
  EXPECT_TRUE(VarIsEmpty(VarAsType(Variant(1), varEmpty)));
  EXPECT_THROW(VarAsType(Null(), varInteger), EVariantTypeCastError);
}

TEST(VariantTest, Comparison) {
  struct Case {
    Variant a, b;
    TVariantRelationship relation;
  };
  // The empty variant equals both 0 and "", while Null equals only Null and sorts below the values
  // tried here. The two numbers near 2^62 differ by 1, which a double with its 53-bit mantissa
  // cannot show, so whole numbers must be compared as integers. Arrays that differ are just
  // unequal, without an order.
  const Case cases[] = {
      {Null(), Null(), vrEqual},
      {Null(), Variant(0), vrLessThan},
      {Variant(""), Null(), vrGreaterThan},
      {Variant(), Variant(0), vrEqual},
      {Variant(), Variant(""), vrEqual},
      {Variant(1), Variant(1.0), vrEqual},
      {Variant(int64_t{1} << 62), Variant((int64_t{1} << 62) + 1), vrLessThan},
      {Variant("10"), Variant(9), vrGreaterThan},  // a text against a number: as numbers
      {Variant("10"), Variant("9"), vrLessThan},   // two texts: as texts
      {Variant("čert"), Variant("dům"), vrLessThan},
      {Variant(u"abc"), Variant("abc"), vrEqual},
      {Variant(false), Variant(true), vrLessThan},
      {VarArrayOf({1, "x"}), VarArrayOf({1, "x"}), vrEqual},
      {VarArrayOf({1, "x"}), VarArrayOf({1, "y"}), vrNotEqual},
      {Variant(Ref<IInterface>()), Variant(Ref<IInterface>()), vrEqual},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VarCompareValue(c.a, c.b), c.relation) << VarToStr(c.a) << " / " << VarToStr(c.b);
  // Interfaces compare by identity: two variants on the same object are equal whichever reference
  // type they were built from, and a second object of the same class is not.
  Ref<TInterfacedObject> object(new TInterfacedObject);
  EXPECT_TRUE(Variant(object) == Variant(Ref<IInterface>(object)));
  EXPECT_TRUE(Variant(object) != Variant(Ref<TInterfacedObject>(new TInterfacedObject)));
  EXPECT_EQ(Variant(object).AsInterface().Get(), static_cast<IInterface*>(object.Get()));
  EXPECT_TRUE(Variant(2) == Variant("2"));
  EXPECT_TRUE(Variant(1) < Variant(2.5));
  EXPECT_TRUE(Variant(1) != Null());
}

TEST(VariantArrayTest, ByteArraysAndArraysOfVariants) {
  // Bounds come in pairs of low and high, both included, so {0, 3} makes four elements. Dimensions
  // count from 1, hence the error for dimension 2 below.
  Variant bytes = VarArrayCreate({0, 3}, varByte);
  EXPECT_EQ(VarArrayDimCount(bytes), 1);
  EXPECT_EQ(VarArrayLowBound(bytes, 1), 0);
  EXPECT_EQ(VarArrayHighBound(bytes, 1), 3);
  VarArrayPut(bytes, Variant(200), {1});
  // The lock gives a pointer to the array's own bytes, so the write to raw[2] shows up when
  // element 2 is read.
  uint8_t* raw = VarArrayLock(bytes);
  raw[2] = 7;
  EXPECT_EQ(VarArrayGet(bytes, {1}).AsInteger(), 200);
  EXPECT_EQ(VarType(VarArrayGet(bytes, {2})), varByte);
  EXPECT_EQ(VarArrayGet(bytes, {2}).AsInteger(), 7);
  EXPECT_THROW(VarArrayPut(bytes, Variant(256), {0}), EVariantOverflowError);
  EXPECT_THROW(VarArrayGet(bytes, {4}), EVariantBadIndexError);
  EXPECT_THROW(VarArrayLowBound(bytes, 2), EVariantInvalidArgError);

  // Copies are independent.
  Variant copy = bytes;
  VarArrayPut(copy, Variant(1), {1});
  EXPECT_EQ(VarArrayGet(bytes, {1}).AsInteger(), 200);

  Variant list = VarArrayOf({Variant(1), Variant("a"), Null()});
  EXPECT_EQ(VarType(list), varArray | varVariant);
  EXPECT_EQ(VarArrayHighBound(list, 1), 2);
  EXPECT_TRUE(VarIsNull(VarArrayGet(list, {2})));
  EXPECT_THROW(VarArrayLock(list), EVariantBadVarTypeError);
  EXPECT_TRUE(VarArrayOf(std::vector<Variant>{}).IsArray());
  // An empty array starts at 0 like the others, so its high bound is -1; it still counts as an
  // array.
  EXPECT_EQ(VarArrayHighBound(VarArrayOf(std::vector<Variant>{}), 1), -1);

  // Two pairs make two dimensions, 1 to 2 and -1 to 1. A stored value is converted to the element
  // type, so the text "5" is read back as an Integer, and elements never written read as 0.
  Variant grid = VarArrayCreate({1, 2, -1, 1}, varInteger);
  EXPECT_EQ(VarArrayDimCount(grid), 2);
  VarArrayPut(grid, Variant("5"), {2, -1});
  EXPECT_EQ(VarType(VarArrayGet(grid, {2, -1})), varInteger);
  EXPECT_EQ(VarArrayGet(grid, {2, -1}).AsInteger(), 5);
  EXPECT_EQ(VarArrayGet(grid, {1, 1}).AsInteger(), 0);

  EXPECT_THROW(VarArrayLowBound(Variant(1), 1), EVariantNotAnArrayError);
  EXPECT_THROW(VarArrayCreate({0, -2}, varByte), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 1}, varNull), EVariantBadVarTypeError);
}

}  // namespace
