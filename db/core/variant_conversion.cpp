// Tagged values to and from the platform Variant.

#include "db/core/variant_conversion.h"

#include "db/core/variant_manager.h"
#include "platform/rtl/text.h"
#include "platform/rtl/variant.h"

// Translates values between the layer's tagged form and the platform Variant, one at a time or as
// whole arrays. Each direction is a switch on the source's type tag, and the array functions call
// the single-value function per element. A round trip can change the kind: a pointer comes back as
// an integer, and an integer too large for 32 bits comes back as text.
Variant DbVariantToVariant(const TDbVariant& Value) {
  switch (Value.Kind) {
    case vkNull:
      return Null();
    case vkBoolean:
      return Variant(Value.Boolean);
    case vkInteger:
      // Both bounds are exclusive, so 2147483646 stays a number while 2147483647 already goes out
      // as the text "2147483647".
      if (Value.Integer > -2147483647 && Value.Integer < 2147483647) {
        return Variant(static_cast<int32_t>(Value.Integer));
      }
      return Variant(IntToStr(Value.Integer));
    case vkFloat:
      return Variant(static_cast<double>(Value.Float));
    case vkString:
      return Variant(Value.String);
    case vkUnicodeString:
      return Variant(Value.UnicodeString);
    case vkDateTime:
      return Variant::FromDateTime(Value.DateTime);
    case vkPointer:
      // The whole address: pointers are 64 bits wide here.
      return Variant(static_cast<long long>(reinterpret_cast<intptr_t>(Value.Pointer)));
    case vkInterface:
      return Variant(Value.Interface);
  }
  return Null();
}

Variant DbVariantsToVariantArray(const TDbVariantDynArray& Values) {
  const int count = static_cast<int>(Values.size());
  // An empty list asks for the bounds 0 .. -1, and the loop below then stores nothing.
  Variant result = VarArrayCreate({0, count - 1}, varVariant);
  for (int i = 0; i < count; ++i) {
    VarArrayPut(result, DbVariantToVariant(Values[static_cast<size_t>(i)]), {i});
  }
  return result;
}

TDbVariant VariantToZVariant(const Variant& Value) {
  const Ref<IDbVariantManager>& manager = DefaultVariantManager();
  TDbVariant result;
  switch (Value.VarType()) {
    case varSmallint:
    case varInteger:
    case varByte:
      manager->SetInteger(result, Value.AsInteger());
      break;
    // These types are read at 64 bits because an unsigned 32-bit value such as 3000000000 does not
    // fit a signed 32-bit integer.
    case varShortInt:
    case varWord:
    case varLongWord:
    case varInt64:
      manager->SetInteger(result, Value.AsInt64());
      break;
    case varSingle:
    case varDouble:
    case varCurrency:
      manager->SetFloat(result, Value.AsDouble());
      break;
    case varDate:
      manager->SetDateTime(result, Value.AsDateTime());
      break;
    case varOleStr:
      manager->SetUnicodeString(result, Value.AsWideString());
      break;
    case varBoolean:
      manager->SetBoolean(result, Value.AsBoolean());
      break;
    case varUnknown:
      manager->SetInterface(result, Value.AsInterface());
      break;
    case varString:
      manager->SetString(result, Value.AsString());
      break;
    default:
      manager->SetNull(result);
  }
  return result;
}

TDbVariantDynArray VariantToZVariants(const Variant& Value) {
  TDbVariantDynArray result;
  const TVarArray* array = Value.Array();
  if (array == nullptr) {
    result.push_back(VariantToZVariant(Value));
    return result;
  }
  // The elements of the first dimension, at the low bound of the others.
  std::vector<int> indices;
  for (int dim = 1; dim <= array->DimCount(); ++dim) indices.push_back(array->LowBound(dim));
  for (int i = array->LowBound(1); i <= array->HighBound(1); ++i) {
    // Only the first index moves. For an array with bounds 0 .. 2 by 1 .. 4 the elements read are
    // (0,1), (1,1) and (2,1), giving three values.
    indices[0] = i;
    result.push_back(VariantToZVariant(array->Get(indices)));
  }
  return result;
}
