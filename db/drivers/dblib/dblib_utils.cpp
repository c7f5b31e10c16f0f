/*
 * Translates types and values between the DB-Library client and the database layer. Three switches
 * map type codes, and a code without a case gives stUnknown or -1. FormatDBLibLiteral turns a
 * variant into SQL text, choosing the form by the SQL type and leaving quotes, hexadecimal digits
 * and blob access to the local helpers. The last function goes the other way, from the client's
 * date-time bytes to a TDateTime.
 */
#include "db/drivers/dblib/dblib_utils.h"

#include <cstring>

#include "db/core/exact_text.h"
#include "db/core/variant_manager.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/text.h"

TDbSQLType ODBCTypeToSQLType(int16_t odbcType) {
  switch (odbcType) {
    case 1: case 12: case -8: case -9: return stString;
    case 2: case 3: case 6: case 7: case 8: return stDouble;
    case 4: return stInteger;
    case 5: case -6: return stShort;
    case 11: case 93: return stTimestamp;
    case -1: case -10: return stAsciiStream;
    case -3: case -4: case -11: return stBinaryStream;
    case -2: return stBytes;
    case -7: return stBoolean;
    default: return stUnknown;
  }
}

TDbSQLType DBLibTypeToSQLType(int16_t dblibType) {
  switch (dblibType) {
    case dbtImage: case dbtBinary: return stBinaryStream;
    case dbtText: return stAsciiStream;
    case dbtChar: return stString;
    case dbtInt1: case dbtInt2: return stShort;
    case dbtBit: return stBoolean;
    case dbtInt4: return stInteger;
    case dbtDateTime4: case dbtDateTime: return stTimestamp;
    case dbtReal: case dbtMoney: case dbtFloat8: case dbtMoney4: case dbtMoneyN: return stDouble;
    // Decimals are read as numbers (an unknown type would be dropped by the
    // row cache), 8-byte integers whole.
    case dbtDecimal: case dbtNumeric: return stBigDecimal;
    case dbtInt8: return stLong;
    default: return stUnknown;
  }
}

// Not the inverse of the map above: stLong and stBigDecimal go out as dbtFloat8, though dbtInt8
// and dbtDecimal come in as those types.
int32_t SQLTypeToDBLibType(TDbSQLType type) {
  switch (type) {
    case stBoolean: return dbtBit;
    case stByte: return dbtInt1;
    case stShort: return dbtInt2;
    case stInteger: return dbtInt4;
    case stLong: case stFloat: case stDouble: case stBigDecimal: return dbtFloat8;
    case stString: return dbtChar;
    case stBytes: return dbtBinary;
    case stDate: case stTime: case stTimestamp: return dbtDateTime;
    case stAsciiStream: return dbtText;
    case stUnicodeStream: case stBinaryStream: return dbtImage;
    default: return -1;
  }
}

namespace {

// Doubling keeps an inner quote from ending the literal: O'Brien becomes 'O''Brien'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string HexLiteral(const std::string& bytes) {
  if (bytes.empty()) return "NULL";
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "0x";
  // The bytes are taken as unsigned because a negative char would index before the digits: 0xAF
  // gives 10 and 15, hence "AF".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Gives null when the value holds no blob, so callers test the result before using it.
Ref<IDbBlob> BlobOf(const TDbVariant& value) {
  Ref<IInterface> item = LenientVariantManager()->ToInterface(value);
  return RefCast<IDbBlob>(item);
}

}  // namespace

std::string FormatDBLibLiteral(const TDbVariant& value, TDbSQLType type) {
  // Tested before the conversions below, so a null is written as NULL whatever its type, not as a
  // converted 0 or ''.
  if (DefaultVariantManager()->IsNull(value)) return "NULL";
  const auto& manager = LenientVariantManager();
  switch (type) {
    case stBoolean:
      return manager->ToBoolean(value) ? "1" : "0";
    case stByte: case stShort: case stInteger: case stLong:
      return IntToStr(manager->ToInteger(value));
    case stFloat:
      return ShortestFloatText(static_cast<float>(manager->ToFloat(value)));
    case stDouble: case stBigDecimal:
      return ShortestFloatText(static_cast<double>(manager->ToFloat(value)));
    case stString:
      return Quoted(manager->ToString(value));
    case stBytes:
      return HexLiteral(manager->ToString(value));
    case stDate:
      return Quoted(FormatDateTime("yyyymmdd", manager->ToDateTime(value)));
    case stTime:
      // The colons are quoted in the pattern to be taken literally, not replaced by the time
      // separator of the locale.
      return Quoted(FormatDateTime("hh\":\"nn\":\"ss\":\"zzz", manager->ToDateTime(value)));
    case stTimestamp:
      return Quoted(FormatDateTime("yyyymmdd hh\":\"nn\":\"ss\":\"zzz", manager->ToDateTime(value)));
    case stAsciiStream: case stUnicodeStream: {
      Ref<IDbBlob> blob = BlobOf(value);
      if (!blob || blob->IsEmpty()) return "NULL";
      std::string text = blob->GetString();
      std::string kept;
      // Zero characters are left out; a text of nothing else becomes '' and not NULL, as the empty
      // test came earlier.
      for (char c : text)
        if (c != '\0') kept += c;
      return Quoted(kept);
    }
    case stBinaryStream: {
      Ref<IDbBlob> blob = BlobOf(value);
      if (!blob || blob->IsEmpty()) return "NULL";
      return HexLiteral(blob->GetString());
    }
    default:
      return "NULL";
  }
}

TDateTime DBLibDateTimeToDateTime(const uint8_t* data) {
  int32_t days;
  uint32_t ticks;
  std::memcpy(&days, data, 4);
  std::memcpy(&ticks, data + 4, 4);
  // Day 0 of a TDateTime is 30 December 1899, so 1 January 1900 is day 2. A day has 86400 * 300 =
  // 25920000 ticks: days 0 with 12960000 ticks gives 2.5, noon on 1 January 1900.
  return days + 2 + static_cast<double>(ticks) / 25920000.0;
}
