#pragma once
// The descriptor areas through which the client exchanges parameter values
// and result columns (the client header's XSQLDA: a header and one variable
// per column, each pointing to a data buffer and a null indicator that the
// descriptor owns). TDbParamsSQLDA writes parameter values into the
// buffers (blobs are written to the server first and passed by their id);
// TDbResultSQLDA converts fetched values into the layer's types (blobs
// are read by their id).
//
// Values: a scaled integer (NUMERIC, DECIMAL) is the stored integer times
// 10 to the power of its (negative) scale, its text exact (a scaled INT64
// is typed BigDecimal, a scaled SHORT or LONG Double); a text of the
// character set OCTETS is typed Bytes and keeps every byte; other texts
// read as the connection's character set gives them, fixed-length ones
// without their trailing blanks; dates and times carry fractions of a second to the client's
// 1/10000 s; BOOLEAN is the server's one-byte flag (code 32764), or the
// 16-bit one of older servers (590).

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/core/db_variant.h"
#include "db/dbc/dbc_types.h"
#include "db/drivers/interbase/interbase_plain_driver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/interfaces.h"

class TStream;

// A value that does not convert inside a descriptor.
class EDbIBConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EDbIBConvertError"; }
};

// The server's BOOLEAN type code in Firebird 3, and the one of older
// servers.
inline constexpr int kSqlBoolean = SQL_BOOLEAN;
inline constexpr int kSqlBooleanOld = 590;
// The character set id of OCTETS, which a text variable carries as its
// subtype: its values are bytes.
inline constexpr int kCharsetOctets = 1;

// The most bytes a character of the character set takes (its id, as a text
// variable's subtype carries it in its low byte): 4 in UTF8, 3 in
// UNICODE_FSS, 2 in the double-byte sets, 1 in the others.
int CharsetBytesPerCharacter(int subtype);

// The byte size of an area of n variables.
size_t XsqldaLength(int n);

class TDbSQLDA : public TInterfacedObject {
 public:
  // A descriptor with room for no variable: the header alone.
  TDbSQLDA(const Ref<IDbInterbasePlainDriver>& plainDriver, isc_db_handle* database,
           isc_tr_handle* transaction);
  ~TDbSQLDA() override;
  TDbSQLDA(const TDbSQLDA&) = delete;
  TDbSQLDA& operator=(const TDbSQLDA&) = delete;

  // Lays out a zero-filled data buffer per described variable and, as
  // parameters, a present null indicator each (the type gets its nullable
  // flag); as results an indicator for the nullable ones only.
  void LayOutBuffers(bool asParameters);
  // Grows or shrinks the area to the described count; returns it.
  int FitToDescribed();
  // Frees every data and indicator buffer.
  void ReleaseBuffers();
  XSQLDA* GetArea() { return area_; }

  // Column facts, by 0-based index (Exception "Out of Range." beyond the
  // area).
  bool IsBlobColumn(int index);
  bool IsNullableColumn(int index);
  int DescribedCount() const { return area_->sqld; }
  std::string GetSqlName(int index);
  std::string GetRelationName(int index);
  std::string GetOwnerName(int index);
  std::string GetAliasName(int index);
  // The index of the first column whose alias equals `name` ignoring case;
  // raises Exception "Field \"%s\" was not found" otherwise.
  int IndexOfAlias(const std::string& name);
  int GetScaleDigits(int index);
  TDbSQLType GetColumnSqlType(int index);
  int GetDeclaredLength(int index);
  int GetServerType(int index);
  int GetServerSubType(int index);
  int GetServerLength(int index);

 protected:
  XSQLVAR& Var(int index);
  // Sets the variable's declared type (with the nullable flag), a scale of
  // 0 or below, and resizes its buffer to `length`.
  void SetDeclared(XSQLVAR& var, int type, int length, int scale);

  Ref<IDbInterbasePlainDriver> PlainDriver;
  isc_db_handle* Database;
  isc_tr_handle* Transaction;

 private:
  XSQLDA* area_ = nullptr;
};

class TDbParamsSQLDA : public TDbSQLDA {
 public:
  using TDbSQLDA::TDbSQLDA;

  // Writes the bytes as a new blob and passes its id.
  void PutBlob(int index, const std::string& bytes);
  void PutStream(int index, TStream* stream);
  void PutNull(int index, bool isNull);
  void PutBoolean(int index, bool value);
  void PutByte(int index, uint8_t value);
  void PutShort(int index, int16_t value);
  void PutInt(int index, int32_t value);
  void PutLong(int index, int64_t value);
  // Into a scaled integer (NUMERIC, DECIMAL) the float's shortest decimal
  // text, digit for digit (12345678901234.5 stays that, not a product of
  // binary arithmetic), rounded half away from zero beyond the scale; into
  // any other the float as it is.
  void PutFloat(int index, float value);
  void PutDouble(int index, double value);
  // Into a scaled integer of the described scale (rounded), else a double.
  // With `exact`, a decimal number text of the value, a scaled integer
  // takes the value from the text (digit for digit, rounded half away
  // from zero beyond its scale).
  void PutBigDecimal(int index, long double value, const std::string& exact = std::string());
  // A text parameter takes the text (as a VARCHAR declared wide enough in
  // characters of its character set for every byte to be a character, so
  // that the server measures it against the column by its own rule); a
  // blob parameter takes it as a blob; a number, date, time or boolean
  // parameter takes it as a text the server converts ("42", "1.5",
  // "2024-02-29"; one that names no such value is refused by the server);
  // any other raises EDbIBConvertError "Convertion error".
  void PutString(int index, const std::string& value);
  // Bytes into a text parameter as they are, or into a blob parameter.
  void PutBytes(int index, const std::string& value);
  void PutDate(int index, TDateTime value);
  void PutTime(int index, TDateTime value);
  void PutTimestamp(int index, TDateTime value);
  void PutQuad(int index, const ISC_QUAD& value);

 private:
  // Whether the variable is marked null (nothing is to be stored).
  bool MarkedNull(XSQLVAR& var);
  void Present(XSQLVAR& var);
  // Stores an integer into the variable's own type and scale.
  void StoreInteger(XSQLVAR& var, int64_t value);
  // Into a scaled integer variable the value of a decimal number text
  // (rounded half away from zero beyond its scale): false, nothing stored,
  // for another variable or a text that does not fit.
  bool PutScaledFromText(XSQLVAR& var, const std::string& text);
};

class TDbResultSQLDA : public TDbSQLDA {
 public:
  using TDbSQLDA::TDbSQLDA;

  bool IsNullValue(int index);
  std::string ReadString(int index);
  bool ReadBoolean(int index);
  int8_t ReadByte(int index);
  int16_t ReadShort(int index);
  int32_t ReadInt(int index);
  int64_t ReadLong(int index);
  float ReadFloat(int index);
  double ReadDouble(int index);
  long double ReadBigDecimal(int index);
  // A blob's content, or a text's characters.
  std::string ReadBytes(int index);
  TDateTime ReadDate(int index);
  TDateTime ReadTime(int index);
  TDateTime ReadTimestamp(int index);
  // The 8 bytes of a blob id (or of another 8-byte value); a null value
  // raises EDbIBConvertError "Invalid State.".
  ISC_QUAD ReadQuad(int index);
  // The content of the blob the column holds.
  std::string ReadBlobText(int index);
  // The stored characters of a text column, without a copy: the pointer
  // and the length (fixed-length texts without trailing blanks).
  const char* TextData(int index, size_t& length);

 private:
  [[noreturn]] void RaiseConversion(XSQLVAR& var);
  // The integer stored in a SHORT, LONG, INT64 or QUAD variable.
  int64_t StoredInteger(XSQLVAR& var);
};

// Describes the statement's input markers into `params`, checks their count
// against `expected` ("Input parameter count is less then expected"), and
// stores every value by its SQL type (nulls as null).
// `exactTexts` (may be null): the exact texts of the values, by index (a
// BigDecimal's decimal text, see PutBigDecimal).
void BindParameters(IDbInterbasePlainDriver* plainDriver, const std::string& sql,
                    const TDbVariantDynArray& values, const TDbSQLTypeArray& types,
                    int32_t expected, TDbParamsSQLDA& params, isc_stmt_handle* statement,
                    uint16_t dialect, const std::vector<std::string>* exactTexts = nullptr);
// The content of a blob, read in pieces of at most 16384 bytes.
std::string ReadBlob(IDbInterbasePlainDriver* plainDriver, isc_db_handle* database,
                     isc_tr_handle* transaction, const ISC_QUAD& blobId);

// Exact readings of the client's binary values, by arithmetic (the
// descriptor's readers and the result set's settled readers share them).
// The most digits of a scale they read.
inline constexpr int kMaxScaleDigits = 18;
// The decimal text of a scaled integer (-1250 at 2 digits: "-12.50") in
// `buffer` (room for 24 characters); digits 1..kMaxScaleDigits.
std::string_view ScaledIntegerText(int64_t value, int digits, char* buffer);
// The double and the extended float nearest to value / 10^digits (digits
// 0..kMaxScaleDigits): what the value's decimal text reads as.
double ScaledIntegerToDouble(int64_t value, int digits);
long double ScaledIntegerToExtended(int64_t value, int digits);
// The layer's exact day count of a client time stamp (what its text
// "yyyy-mm-dd hh:mm:ss.ffff" reads as); false for a date outside years
// 1..9999 or a time beyond the day (no text of those reads).
bool IbTimestampDays(const ISC_TIMESTAMP& stamp, long double& days);
// The duration of a client time (what its text "hh:mm:ss.ffff" reads as).
TDateTime IbTimeDays(ISC_TIME time);

// The client's date (days from 1858-11-17) and time (1/10000 s) of a
// date-time value, and back.
ISC_DATE EncodeIbDate(TDateTime value);
ISC_TIME EncodeIbTime(TDateTime value);
TDateTime DecodeIbDate(ISC_DATE date);
TDateTime DecodeIbTime(ISC_TIME time);
