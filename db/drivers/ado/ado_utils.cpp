// Type maps and the error rule of the ADO driver.

#include "db/drivers/ado/ado_utils.h"

#include "db/core/messages.h"
#include "db/dbc/sql_exception.h"
#include "platform/ado/ado_types.h"
#include "platform/rtl/format.h"

// Translates type codes between ADO, the layer's SQL types and Variants, and turns COM errors into
// the layer's exception. The functions share no state and can be called in any order. The two maps
// between ADO and SQL types are not inverses: stByte becomes adTinyInt, which reads back as
// stShort, because several ADO types fold into one SQL type.
TDbSQLType AdoTypeToSqlType(int32_t adoType) {
  switch (adoType) {
    // An unsigned type reads as the next wider signed one: its maximum
    // fits there; an unsigned 64-bit integer is an exact decimal.
    case adSmallInt: case adTinyInt: case adUnsignedTinyInt: return stShort;
    case adInteger: case adUnsignedSmallInt: return stInteger;
    case adBigInt: case adUnsignedInt: return stLong;
    case adUnsignedBigInt: return stBigDecimal;
    case adSingle: case adDouble: return stDouble;
    case adCurrency: case adDecimal: case adNumeric: case adVarNumeric: return stBigDecimal;
    case adBoolean: return stBoolean;
    case adDate: case adDBDate: return stDate;
    case adDBTime: return stTime;
    case adFileTime: case adDBTimeStamp: return stTimestamp;
    case adWChar: case adVarWChar: return stUnicodeString;
    case adLongVarChar: return stAsciiStream;
    case adLongVarWChar: return stUnicodeStream;
    case adBinary: case adVarBinary: case adLongVarBinary: return stBinaryStream;
    // Types not listed, such as adVarChar, are read as plain text.
    default: return stString;
  }
}

int32_t SqlTypeToAdoType(TDbSQLType sqlType) {
  switch (sqlType) {
    case stBoolean: return adBoolean;
    case stByte: return adTinyInt;
    case stShort: return adSmallInt;
    case stInteger: return adInteger;
    case stLong: return adBigInt;
    case stFloat: return adSingle;
    case stDouble: return adDouble;
    case stBigDecimal: return adDecimal;
    case stString: return adVarChar;
    case stUnicodeString: return adVarWChar;
    case stBytes: return adVarBinary;
    case stDate: return adDBDate;
    case stTime: return adDBTime;
    case stTimestamp: return adDBTimeStamp;
    case stAsciiStream: return adLongVarChar;
    case stUnicodeStream: return adLongVarWChar;
    case stBinaryStream: return adLongVarBinary;
    // A type without an ADO counterpart gives adEmpty, not an error, so callers have to check for
    // it.
    default: return adEmpty;
  }
}

int32_t VariantTypeToAdoType(TVarType varType) {
  // The mask removes the array and by-reference flags, leaving the element type. The full varType
  // is needed again for bytes: an array of varByte is binary data, while a single varByte is a
  // small unsigned number.
  const TVarType low = varType & varTypeMask;
  switch (low) {
    case varEmpty: return adEmpty;
    // A null carries no type of its own, so it is passed as text.
    case varNull: return adVarChar;
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    case varDate:
      // Returned as it is because ADO numbers these types as Variants do: varInteger and adInteger
      // are both 3, varDouble and adDouble both 5.
      return low;
    case varOleStr: return adVarWChar;
    case varDispatch: case varError: case varBoolean: case varVariant: case varUnknown:
      return low;
    case varShortInt: return adTinyInt;
    case varByte: return (varType & varArray) ? adLongVarBinary : adUnsignedTinyInt;
    case varWord: case varLongWord: case varInt64: return low;
    case 0x48: return adWChar;
    case varString: return adVarChar;
    default: return adEmpty;
  }
}

int32_t SchemaGuidToAdoSchema(const std::string& rowsetIdentifier) {
  return AdoSchemaOfRowsetName(rowsetIdentifier);
}

void RaiseAdoError(const EComError& error) {
  // Only a positive native code is kept: 1062 stays 1062, while 0 or a negative code becomes -1.
  // The message is an argument of the SSQLError template, so a percent sign in it is not read as a
  // format.
  throw EDbSQLException(error.NativeError() > 0 ? error.NativeError() : -1,
                        Format(SSQLError, error.Message().c_str()), error.SqlState());
}
