// Boxed tagged values and the conversions to and from the platform Variant.

#include "db/core/any_value.h"

#include <gtest/gtest.h>

#include <string>

#include "db/core/collection.h"
#include "db/core/hash_map.h"
#include "db/core/variant_conversion.h"
#include "db/core/variant_manager.h"
#include "platform/rtl/variant.h"

namespace {

// Checks that boxed variants compare by content and that values keep their kind and text on the
// way to the platform Variant and back. The helpers fill a TDbVariant through the default variant
// manager, and Box wraps one in a counted object for the tests of equality, getters and cloning.
// The conversion tests run tables of values in each direction. The array test then sends a list
// out and back, where the order and the null element must survive.
Ref<TDbAnyValue> Box(const TDbVariant& value) { return Ref<TDbAnyValue>(new TDbAnyValue(value)); }

TDbVariant Int(int64_t value) {
  TDbVariant v;
  DefaultVariantManager()->SetInteger(v, value);
  return v;
}

TDbVariant Str(const std::string& value) {
  TDbVariant v;
  DefaultVariantManager()->SetString(v, value);
  return v;
}

// Equality looks at the content, not at the object or its kind. Null and an object that is no
// boxed value compare as unequal instead of raising an error.
TEST(AnyValue, EqualityIsLenientByContent) {
  auto abc = TDbAnyValue::CreateFromString("abc");
  EXPECT_EQ(abc->GetValue().Kind, vkString);
  EXPECT_TRUE(abc->Equals(TDbAnyValue::CreateFromString("abc")));
  EXPECT_FALSE(abc->Equals(TDbAnyValue::CreateFromString("abd")));
  // The integer 1 equals the text "1", so a comparison crosses kinds.
  EXPECT_TRUE(Box(Int(1))->Equals(TDbAnyValue::CreateFromString("1")));
  EXPECT_FALSE(abc->Equals(nullptr));
  EXPECT_FALSE(abc->Equals(Ref<IInterface>(new TDbCollection())));
  EXPECT_TRUE(abc->Equals(abc));
  EXPECT_TRUE(abc->SupportsInterface(IDbEquatable::IID));

  // Three separate boxes hold "abc" here, and the map must treat them as one key: the second Put
  // replaces the value 1 by 2, and the lookup through the first box finds it.
  Ref<TDbHashMap> map(new TDbHashMap());
  map->Put(TDbAnyValue::CreateFromString("abc"), Box(Int(1)));
  map->Put(TDbAnyValue::CreateFromString("abc"), Box(Int(2)));
  EXPECT_EQ(map->GetCount(), 1);
  EXPECT_EQ(RefCast<IDbAnyValue>(map->Get(abc))->GetInteger(), 2);
}

TEST(AnyValue, GettersCloneAndText) {
  auto value = Box(Str("12"));
  EXPECT_FALSE(value->IsNull());
  EXPECT_EQ(value->GetInteger(), 12);
  EXPECT_EQ(value->GetFloat(), 12.0L);
  EXPECT_TRUE(value->GetBoolean());
  EXPECT_EQ(value->GetUnicodeString(), u"12");
  EXPECT_EQ(value->ToString(), "12");
  EXPECT_TRUE(Box(TDbVariant())->IsNull());
  // A date-time is a count of days from 1899-12-30, and midnight leaves no fraction.
  EXPECT_EQ(Box(Str("2004-05-06"))->GetDateTime(), 38113.0);

  auto copy = RefCast<IDbAnyValue>(value->Clone());
  ASSERT_TRUE(copy);
  // Comparing the two references asks whether they are the same object, so a clone must fail here
  // and still pass Equals below.
  EXPECT_FALSE(copy == value);
  EXPECT_TRUE(copy->Equals(value));
}

TEST(VariantConversion, ToPlatformVariant) {
  struct Case {
    TDbVariant value;
    TVarType type;
    std::string text;
  };
  TDbVariant boolean, floating, wide, date;
  DefaultVariantManager()->SetBoolean(boolean, true);
  DefaultVariantManager()->SetFloat(floating, 2.5L);
  DefaultVariantManager()->SetUnicodeString(wide, u"w");
  DefaultVariantManager()->SetDateTime(date, 2.0);
  // The integer rows mark where varInteger ends: 2147483646 and -2147483646 still pass as
  // integers, while 2147483647 and -2147483647 already become strings, although a 32-bit integer
  // could hold both.
  const Case cases[] = {
      {TDbVariant(), varNull, ""},
      {boolean, varBoolean, "True"},
      {Int(2147483646), varInteger, "2147483646"},
      {Int(-2147483646), varInteger, "-2147483646"},
      {Int(2147483647), varString, "2147483647"},
      {Int(-2147483647), varString, "-2147483647"},
      {Int(int64_t{1} << 40), varString, "1099511627776"},
      {floating, varDouble, "2.5"},
      {Str("s"), varString, "s"},
      {wide, varOleStr, "w"},
      {date, varDate, ""},
  };
  for (const Case& test : cases) {
    const Variant v = DbVariantToVariant(test.value);
    EXPECT_EQ(v.VarType(), test.type) << test.text;
    // Rows with an empty text, the null and the date, are checked for their type only.
    if (!test.text.empty()) {
      EXPECT_EQ(VarToStr(v), test.text);
    }
  }
  int anchor = 0;
  TDbVariant pointer;
  DefaultVariantManager()->SetPointer(pointer, &anchor);
  EXPECT_EQ(DbVariantToVariant(pointer).AsInt64(),
            static_cast<int64_t>(reinterpret_cast<intptr_t>(&anchor)));
}

TEST(VariantConversion, FromPlatformVariant) {
  struct Case {
    Variant value;
    TDbVariantKind kind;
    std::string text;  // as the lenient manager writes it
  };
  // Every integer width lands in the one 64-bit kind, so 4000000000 stays positive. Currency
  // becomes a float, and an unassigned value, Null and an array all become null.
  const Case cases[] = {
      {Variant(int16_t{-5}), vkInteger, "-5"},
      {Variant(int32_t{7}), vkInteger, "7"},
      {Variant(uint8_t{200}), vkInteger, "200"},
      {Variant(uint32_t{4000000000u}), vkInteger, "4000000000"},
      {Variant(static_cast<long long>(1) << 40), vkInteger, "1099511627776"},
      {Variant(1.5), vkFloat, "1.5"},
      {Variant::FromCurrency(2.25), vkFloat, "2.25"},
      {Variant::FromDateTime(38113.5), vkDateTime, "2004-05-06 12:00:00"},
      {Variant(u"wide"), vkUnicodeString, "wide"},
      {Variant("narrow"), vkString, "narrow"},
      {Variant(true), vkBoolean, "TRUE"},
      {Variant(), vkNull, ""},
      {Null(), vkNull, ""},
      {VarArrayOf({Variant(1)}), vkNull, ""},
  };
  for (const Case& test : cases) {
    const TDbVariant v = VariantToZVariant(test.value);
    EXPECT_EQ(v.Kind, test.kind) << test.text;
    EXPECT_EQ(LenientVariantManager()->ToString(v), test.text);
  }
}

TEST(VariantConversion, Arrays) {
  const TDbVariantDynArray values = {Int(1), Str("two"), TDbVariant()};
  const Variant array = DbVariantsToVariantArray(values);
  ASSERT_EQ(VarArrayDimCount(array), 1);
  EXPECT_EQ(VarArrayLowBound(array, 1), 0);
  EXPECT_EQ(VarArrayHighBound(array, 1), 2);

  const TDbVariantDynArray back = VariantToZVariants(array);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].Integer, 1);
  EXPECT_EQ(back[1].String, "two");
  EXPECT_EQ(back[2].Kind, vkNull);

  // The bounds run from 5 to 6, so the element put at 6 must come back at index 1: the result
  // counts from zero whatever the low bound is.
  Variant shifted = VarArrayCreate({5, 6}, varVariant);
  VarArrayPut(shifted, Variant(int32_t{9}), {6});
  const TDbVariantDynArray fromShifted = VariantToZVariants(shifted);
  ASSERT_EQ(fromShifted.size(), 2u);
  EXPECT_EQ(fromShifted[1].Integer, 9);

  // A Variant that is no array gives a list of one element.
  const TDbVariantDynArray single = VariantToZVariants(Variant("x"));
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].String, "x");
}

}  // namespace
