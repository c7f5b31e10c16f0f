/*
 * Classifies dataset states and describes field types. The state tests are fixed lists, while a
 * type's name and base both come from one table indexed by the TFieldType value, so its rows must
 * keep the enum's order.
 */
#include "platform/data/db_types.h"

#include <array>

bool IsWriteState(TDataSetState state) {
  switch (state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
      return true;
    // A state added to the enum counts as not writable until it is listed above.
    default:
      return false;
  }
}

bool IsEditState(TDataSetState state) { return state == dsEdit || state == dsInsert; }

namespace {

struct TypeInfo {
  std::string name;
  TFieldType base;
};

// Built on the first call, so it is ready even for callers that run during static initialization.
// The size relies on ftTimeStamp being the last enumerator.
const std::array<TypeInfo, ftTimeStamp + 1>& TypeTable() {
  static const std::array<TypeInfo, ftTimeStamp + 1> table = {{
      {"Unknown", ftUnknown},        // ftUnknown
      {"String", ftString},          // ftString
      {"SmallInt", ftSmallint},      // ftSmallint
      {"Integer", ftInteger},        // ftInteger
      {"Word", ftWord},              // ftWord
      {"Boolean", ftBoolean},        // ftBoolean
      {"Float", ftFloat},            // ftFloat
      {"Currency", ftFloat},         // ftCurrency
      {"BCD", ftBCD},                // ftBCD
      {"Date", ftDateTime},          // ftDate
      {"Time", ftDateTime},          // ftTime
      {"DateTime", ftDateTime},      // ftDateTime
      {"Bytes", ftBytes},            // ftBytes
      {"VarBytes", ftVarBytes},      // ftVarBytes
      {"AutoInc", ftInteger},        // ftAutoInc
      {"Blob", ftBlob},              // ftBlob
      {"Memo", ftBlob},              // ftMemo
      {"Graphic", ftBlob},           // ftGraphic
      {"FmtMemo", ftBlob},           // ftFmtMemo
      {"FixedChar", ftString},       // ftFixedChar
      {"WideString", ftWideString},  // ftWideString
      {"LargeInt", ftLargeint},      // ftLargeint
      {"Reference", ftReference},    // ftReference
      {"DataSet", ftDataSet},        // ftDataSet
      {"TimeStamp", ftTimeStamp},    // ftTimeStamp
  }};
  return table;
}

}  // namespace

const std::string& FieldTypeName(TFieldType type) { return TypeTable()[type].name; }

// ftCurrency maps to ftFloat, but ftBCD is its own base and so does not match a float.
TFieldType BaseFieldType(TFieldType type) { return TypeTable()[type].base; }
