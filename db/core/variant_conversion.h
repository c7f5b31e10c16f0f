#pragma once
// Conversions between the layer's tagged values and the platform Variant.

#include "db/core/db_variant.h"

class Variant;

// Boolean, Float, String, UnicodeString (an OLE string), DateTime and
// Interface give the Variant of that type; Integer a 32-bit integer Variant
// when -2147483647 < value < 2147483647, else a string Variant of its decimal
// text; Pointer a 64-bit integer Variant of the address; null the null
// Variant.
Variant DbVariantToVariant(const TDbVariant& Value);
// A one-dimensional Variant array of Variants, bounds 0 .. count - 1.
Variant DbVariantsToVariantArray(const TDbVariantDynArray& Values);
// Integers, floats, dates, strings, Booleans and interface references become
// the matching tagged value; every other Variant (empty, null, arrays, ...)
// a null value.
TDbVariant VariantToZVariant(const Variant& Value);
// One tagged value per element of a Variant array's first dimension, or one
// element for any other Variant.
TDbVariantDynArray VariantToZVariants(const Variant& Value);
