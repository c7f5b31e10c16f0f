// Commands: parameters bound to the data source, execution, output values.

#include "platform/ado/ado_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"
#include "platform/ado/com_error.h"
#include "platform/ado/odbc_support.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"

// The parameter is shared with whoever appended it, so a value that Execute stores through this
// reference is seen there too.
TAdoParameter& TAdoParameters::Item(int32_t index) {
  if (index < 0 || index >= Count())
    throw EComError(kComItemNotFound,
                    "Item cannot be found in the collection corresponding to the requested "
                    "name or ordinal.");
  return *items_[static_cast<size_t>(index)];
}

namespace {

// One bound parameter's buffer, alive through the execution.
struct TBoundParameter {
  // CType is the form of the bytes in Buffer, SqlType the type announced to the data source; the
  // two may differ, as when a decimal travels as characters.
  SQLSMALLINT CType = SQL_C_CHAR;
  SQLSMALLINT SqlType = SQL_VARCHAR;
  SQLULEN ColumnSize = 1;
  SQLSMALLINT Digits = 0;
  // The driver gets the address of this storage when the parameter is bound, so it must not be
  // resized between binding and execution.
  std::vector<char> Buffer;
  // Going in, the length of the value in bytes or SQL_NULL_DATA; after the execution, the same for
  // an output value.
  SQLLEN Indicator = SQL_NULL_DATA;
};

// A number's text with "." as separator, exactly as a double holds it.
std::string NumberText(const Variant& value) {
  // A string is passed on unchanged, so a decimal given as text keeps all its digits.
  if (VarIsStr(value)) return value.AsString();
  // Whole numbers avoid the double, which holds them exactly only up to 2^53.
  if (value.VarType() == varInt64 || VarIsOrdinal(value)) return std::to_string(value.AsInt64());
  char text[64];
  // Without a precision to_chars gives the shortest text that reads back as the same double,
  // whatever the locale. It writes no closing zero, so the length comes from r.ptr.
  auto r = std::to_chars(text, text + sizeof text, value.AsDouble());
  return std::string(text, r.ptr);
}

void SplitDateTime(TDateTime value, SQL_TIMESTAMP_STRUCT& ts) {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  ts.year = static_cast<SQLSMALLINT>(year);
  ts.month = static_cast<SQLUSMALLINT>(month);
  ts.day = static_cast<SQLUSMALLINT>(day);
  ts.hour = static_cast<SQLUSMALLINT>(hour);
  ts.minute = static_cast<SQLUSMALLINT>(minute);
  ts.second = static_cast<SQLUSMALLINT>(second);
  // ODBC counts the fraction in nanoseconds: 250 milliseconds become 250000000.
  ts.fraction = static_cast<SQLUINTEGER>(msec) * 1000000u;
}

// The text of a number or a date-time value for a text transfer.
std::string NumberOrDateText(const TAdoParameter& p, const Variant& v) {
  switch (p.Type()) {
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: case adFileTime: {
      SQL_TIMESTAMP_STRUCT ts{};
      SplitDateTime(v.AsDateTime(), ts);
      char text[64];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", ts.year, ts.month,
                    ts.day, ts.hour, ts.minute, ts.second);
      // The text has the fixed layout YYYY-MM-DD HH:MM:SS: the first 10 characters are the date,
      // and the time begins at index 11. Milliseconds are not carried.
      return p.Type() == adDBDate ? std::string(text, 10)
             : p.Type() == adDBTime ? std::string(text + 11) : std::string(text);
    }
    default:
      return NumberText(v);
  }
}

// An output value's text read by the parameter's type.
Variant FromOutputText(const TAdoParameter& p, const std::string& raw) {
  // Bytes that form valid UTF-8 are converted to code page 1250; others are taken to be in it
  // already. The binary case below uses raw, because a conversion could change its bytes.
  const std::string text = IsValidUtf8(raw) ? Utf8ToCp1250(raw) : raw;
  switch (p.Type()) {
    // Only "0" and the empty text are false.
    case adBoolean: return Variant(text != "0" && !text.empty());
    case adTinyInt: case adUnsignedTinyInt: case adSmallInt: case adUnsignedSmallInt:
    case adInteger: case adUnsignedInt:
      return Variant(static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)));
    case adBigInt: case adUnsignedBigInt:
      return Variant(static_cast<long long>(std::strtoll(text.c_str(), nullptr, 10)));
    case adSingle: case adDouble: {
      double d = 0;
      // from_chars expects "." as separator in every locale and leaves d at 0 when the text is no
      // number.
      std::from_chars(text.data(), text.data() + text.size(), d);
      return Variant(d);
    }
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: case adFileTime: {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
      TDateTime date = 0;
      // Three fields are enough, so a date without a time gets midnight. A text with only a time
      // stops the first scan at its ":" and is read by the second, with the date part left at 0.
      // Anything else is returned as text.
      if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3) {
        TryEncodeDate(y, mo, d, date);
      } else if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &mi, &s) != 3) {
        return Variant(text);
      }
      // The time becomes a fraction of a day: 06:00:00 is 21600 / 86400 = 0.25.
      return Variant::FromDateTime(date + (h * 3600.0 + mi * 60 + s) / 86400.0);
    }
    case adBinary: case adVarBinary: case adLongVarBinary: {
      // Both bounds are inclusive, so no bytes give the range 0 to -1, an empty array, and the
      // copy is skipped.
      Variant array = VarArrayCreate({0, static_cast<int>(raw.size()) - 1}, varByte);
      if (!raw.empty()) std::memcpy(VarArrayLock(array), raw.data(), raw.size());
      return array;
    }
    case adWChar: case adVarWChar: case adLongVarWChar: case adBSTR:
      return Variant(Cp1250ToUtf16(text));
    default:
      return Variant(text);
  }
}

// UTF-8 of a wide text; a lone surrogate becomes "?".
std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  // Three bytes per unit is the most that can be needed: a surrogate pair takes two units but only
  // four bytes.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Each half carries 10 bits: D83D and DE00 give 10000 + F400 + 200 = 1F600 (hexadecimal).
      // The low half is then skipped so that it is not read again as a lone one.
      u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      u = '?';
    }
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      // Two bytes carry 5 and 6 bits: E9 becomes C3 A9 (hexadecimal).
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// narrowUtf8Texts: texts go to the driver as UTF-8 bytes of their exact
// length (the MariaDB driver's conversion of wide texts appends a zero byte
// to some, e.g. those with a control character).
void Prepare(TBoundParameter& b, const TAdoParameter& p, bool narrowUtf8Texts) {
  const Variant& v = p.Value();
  // Empty and null values both travel as null. The cases below still set types and a buffer for
  // them, because the binding needs these for a null as well.
  const bool isNull = v.IsNull() || v.IsEmpty();
  const bool output = p.Direction() == adParamOutput || p.Direction() == adParamInputOutput ||
                      p.Direction() == adParamReturnValue;
  switch (p.Type()) {
    case adBoolean:
      b.CType = SQL_C_BIT;
      b.SqlType = SQL_BIT;
      b.Buffer.assign(1, 0);
      if (!isNull) b.Buffer[0] = v.AsBoolean() ? 1 : 0;
      b.Indicator = 1;
      break;
    case adTinyInt: case adUnsignedTinyInt: case adSmallInt: case adUnsignedSmallInt:
    case adInteger: case adUnsignedInt: case adBigInt: case adUnsignedBigInt: {
      // Integers of every width travel as 64 bits; only SqlType tells the data source the declared
      // width.
      b.CType = SQL_C_SBIGINT;
      b.SqlType = p.Type() == adBigInt || p.Type() == adUnsignedBigInt ? SQL_BIGINT
                  : p.Type() == adSmallInt || p.Type() == adUnsignedSmallInt ? SQL_SMALLINT
                  : p.Type() == adTinyInt || p.Type() == adUnsignedTinyInt ? SQL_TINYINT
                                                                            : SQL_INTEGER;
      b.Buffer.assign(8, 0);
      if (!isNull) {
        const int64_t n = v.AsInt64();
        std::memcpy(b.Buffer.data(), &n, 8);
      }
      b.Indicator = 8;
      break;
    }
    case adSingle: case adDouble: {
      b.SqlType = SQL_DOUBLE;
      // 17 significant digits are enough to tell any two doubles apart.
      b.ColumnSize = 17;
      // An infinity or NaN has no number text a driver reads back ("inf" is
      // taken for a text): it goes as the double itself.
      if (!isNull && !std::isfinite(v.AsDouble())) {
        const double d = v.AsDouble();
        b.CType = SQL_C_DOUBLE;
        b.Buffer.assign(8, 0);
        std::memcpy(b.Buffer.data(), &d, 8);
        b.Indicator = 8;
        break;
      }
      // As the shortest text that reads back as the same double: drivers
      // that pass numbers on as text keep every digit.
      b.CType = SQL_C_CHAR;
      // Going through AsDouble gives a value held as a string the same number form. The closing
      // zero added below is not counted in Indicator.
      const std::string text = isNull ? std::string() : NumberText(Variant(v.AsDouble()));
      b.Buffer.assign(text.begin(), text.end());
      b.Buffer.resize(text.size() + 1, 0);
      b.Indicator = static_cast<SQLLEN>(text.size());
      break;
    }
    case adCurrency: case adDecimal: case adNumeric: case adVarNumeric: {
      b.CType = SQL_C_CHAR;
      b.SqlType = SQL_DECIMAL;
      const std::string text = isNull ? std::string() : NumberText(v);
      b.Buffer.assign(text.begin(), text.end());
      b.Buffer.resize(std::max<size_t>(text.size() + 1, output ? 128 : 1), 0);
      b.Indicator = static_cast<SQLLEN>(text.size());
      b.ColumnSize = std::max<size_t>(text.size(), 1);
      const size_t dot = text.find('.');
      // "12.340" has its point at index 2 of 6 characters, so Digits is 3. ColumnSize is the whole
      // text length, 6, which also counts the point.
      b.Digits = dot == std::string::npos ? 0 : static_cast<SQLSMALLINT>(text.size() - dot - 1);
      break;
    }
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: case adFileTime: {
      SQL_TIMESTAMP_STRUCT ts{};
      if (!isNull) SplitDateTime(v.AsDateTime(), ts);
      if (p.Type() == adDBDate) {
        SQL_DATE_STRUCT d{ts.year, ts.month, ts.day};
        b.CType = SQL_C_TYPE_DATE;
        b.SqlType = SQL_TYPE_DATE;
        b.ColumnSize = 10;
        b.Buffer.resize(sizeof d);
        std::memcpy(b.Buffer.data(), &d, sizeof d);
      } else if (p.Type() == adDBTime) {
        SQL_TIME_STRUCT t{ts.hour, ts.minute, ts.second};
        b.CType = SQL_C_TYPE_TIME;
        b.SqlType = SQL_TYPE_TIME;
        b.ColumnSize = 8;
        b.Buffer.resize(sizeof t);
        std::memcpy(b.Buffer.data(), &t, sizeof t);
      } else {
        b.CType = SQL_C_TYPE_TIMESTAMP;
        b.SqlType = SQL_TYPE_TIMESTAMP;
        // The length of a written timestamp with milliseconds: 19 characters, a point and 3
        // digits, which Digits repeats. The date and time cases count their 10 and 8 characters in
        // the same way.
        b.ColumnSize = 23;
        b.Digits = 3;
        b.Buffer.resize(sizeof ts);
        std::memcpy(b.Buffer.data(), &ts, sizeof ts);
      }
      b.Indicator = static_cast<SQLLEN>(b.Buffer.size());
      break;
    }
    case adBinary: case adVarBinary: case adLongVarBinary: {
      b.CType = SQL_C_BINARY;
      size_t n = 0;
      if (!isNull) {
        // A byte array gives its bytes directly; any other value goes through its string form.
        // Both are copied, so the buffer does not depend on the Variant.
        if (TVarArray* a = v.Array(); a && a->ElementType() == varByte) {
          n = static_cast<size_t>(a->ElementCount());
          if (n > 0)
            b.Buffer.assign(reinterpret_cast<const char*>(a->Bytes()),
                            reinterpret_cast<const char*>(a->Bytes()) + n);
        } else {
          const std::string s = v.AsString();
          n = s.size();
          b.Buffer.assign(s.begin(), s.end());
        }
      }
      if (output) b.Buffer.resize(std::max<size_t>(b.Buffer.size(), 65536));
      // Even an empty or null value gets one byte, so the binding has a real address.
      if (b.Buffer.empty()) b.Buffer.resize(1);
      // The choice rests on n, the data's own length, since Buffer may be padded.
      b.SqlType = n > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
      b.ColumnSize = std::max<size_t>(n, 1);
      b.Indicator = static_cast<SQLLEN>(n);
      break;
    }
    default: {
      // Output parameters skip this branch and take the wide form, which the last step of this
      // function turns into narrow text.
      if (narrowUtf8Texts && !output) {
        b.CType = SQL_C_CHAR;
        std::string text;
        if (!isNull)
          text = v.VarType() == varOleStr ? Utf16ToUtf8(v.AsWideString())
                                          : Cp1250ToUtf8(v.AsString());
        b.Buffer.assign(text.begin(), text.end());
        b.Buffer.resize(text.size() + 1, 0);
        // The length compared here is that of the UTF-8 bytes, not of the characters.
        b.SqlType = text.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
        b.ColumnSize = std::max<size_t>(text.size(), 1);
        b.Indicator = static_cast<SQLLEN>(text.size());
        break;
      }
      // Texts of every kind, and values of no stated type, as wide text.
      b.CType = SQL_C_WCHAR;
      std::u16string text;
      if (!isNull) text = v.VarType() == varOleStr ? v.AsWideString() : ToWide(v.AsString());
      const size_t bytes = text.size() * sizeof(char16_t);
      b.Buffer.assign(reinterpret_cast<const char*>(text.data()),
                      reinterpret_cast<const char*>(text.data()) + bytes);
      // Two more bytes hold the wide closing zero. Indicator counts bytes and ColumnSize
      // characters: for an input text of 3 characters they are 6 and 3.
      b.Buffer.resize(std::max<size_t>(bytes + 2, output ? 16002 : 2), 0);
      b.SqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
      b.ColumnSize = std::max<size_t>(output ? 8000 : text.size(), 1);
      b.Indicator = static_cast<SQLLEN>(bytes);
    }
  }
  // Must follow the switch, whose cases have just set a length, 0 or more, in Indicator.
  if (isNull) b.Indicator = SQL_NULL_DATA;
  if (output) {
    // Output values come back as text, read by the parameter's type: the
    // form every driver fills alike.
    std::string text;
    if (!isNull) {
      // CType and Buffer still hold what the switch made, so the text has to be taken before both
      // are replaced below. A binary buffer is padded, so Indicator gives its true length.
      if (b.CType == SQL_C_WCHAR)
        text = v.AsString();
      else if (b.CType == SQL_C_BINARY)
        text.assign(b.Buffer.data(), static_cast<size_t>(b.Indicator));
      else
        text = p.Type() == adBoolean ? (v.AsBoolean() ? "1" : "0") : NumberOrDateText(p, v);
    }
    // Only the transfer form changes; SqlType still announces the type chosen in the switch.
    b.CType = SQL_C_CHAR;
    b.Buffer.assign(text.begin(), text.end());
    // Room for at least 16000 characters and a closing zero. Execute passes this size to the
    // driver as the limit for the returned value.
    b.Buffer.resize(std::max<size_t>(text.size() + 1, 16001), 0);
    b.Indicator = isNull ? SQL_NULL_DATA : static_cast<SQLLEN>(text.size());
    b.ColumnSize = std::max<SQLULEN>(b.ColumnSize, 1);
  }
}

}  // namespace

// A stored procedure becomes an ODBC call escape with one marker per parameter: "p" with two
// parameters gives "{call p(?,?)}", and with none "{call p}".
std::string TAdoCommand::StatementText() const {
  if (commandType_ != adCmdStoredProc) return text_;
  std::string call = "{call " + text_;
  if (parameters_.Count() > 0) {
    call += "(";
    for (int32_t i = 0; i < parameters_.Count(); ++i) call += i ? ",?" : "?";
    call += ")";
  }
  return call + "}";
}

// Binds all parameters, runs the statement, then takes one of two ways. A forward-only cursor
// without output parameters hands the live statement to the record set; otherwise the rows are
// loaded here and the output values are read back afterwards.
std::shared_ptr<TAdoRecordset> TAdoCommand::Execute(int64_t& recordsAffected, int32_t options,
                                                    int32_t maxRecords, int32_t cursorType) {
  if (!connection_ || !connection_->Handle())
    throw EComError(kComIllegalOperation,
                    "The connection cannot be used to perform this operation. It is either "
                    "closed or invalid in this context.");
  // Held by pointer so that the streaming way can pass it on; on the other way it ends with this
  // call.
  auto owned = std::make_unique<TOdbcStatement>(static_cast<SQLHDBC>(connection_->Handle()));
  TOdbcStatement& statement = *owned;
  if (maxRecords > 0)
    SQLSetStmtAttr(statement.Handle(), SQL_ATTR_MAX_ROWS,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRecords)), 0);
  // Sized once, before binding: the driver keeps the addresses of each Buffer and Indicator, and a
  // vector that grew later would move them.
  std::vector<TBoundParameter> bound(static_cast<size_t>(parameters_.Count()));
  for (int32_t i = 0; i < parameters_.Count(); ++i) {
    TAdoParameter& p = parameters_.Item(i);
    TBoundParameter& b = bound[static_cast<size_t>(i)];
    // The UTF-8 form is used only when both hold: narrow text on this connection is UTF-8 and the
    // source is MariaDB.
    Prepare(b, p,
            connection_->NarrowTextIsUtf8() &&
                (connection_->DataAbilities() & TAdoRecordset::kMariaDBSource) != 0);
    SQLSMALLINT direction = SQL_PARAM_INPUT;
    if (p.Direction() == adParamOutput || p.Direction() == adParamReturnValue)
      direction = SQL_PARAM_OUTPUT;
    else if (p.Direction() == adParamInputOutput)
      direction = SQL_PARAM_INPUT_OUTPUT;
    // ODBC numbers parameters from 1. The call only records the addresses; input values are read
    // at the execution, and output values are written to the same places.
    statement.Check(SQLBindParameter(statement.Handle(), static_cast<SQLUSMALLINT>(i + 1),
                                     direction, b.CType, b.SqlType, b.ColumnSize, b.Digits,
                                     b.Buffer.data(), static_cast<SQLLEN>(b.Buffer.size()),
                                     &b.Indicator),
                    "SQLBindParameter");
  }
  statement.Check(
      ExecDirectText(statement.Handle(), StatementText(), connection_->NarrowStatements()),
      "SQLExecDirect");
  auto result = std::make_shared<TAdoRecordset>();
  result->SetActiveConnection(connection_);
  const uint32_t abilities = connection_->DataAbilities();
  bool outputs = false;
  // Anything but a pure input counts, since its value must be read from the buffers before this
  // function returns.
  for (int32_t i = 0; i < parameters_.Count(); ++i)
    outputs = outputs || parameters_.Item(i).Direction() != adParamInput;
  if (cursorType == adOpenForwardOnly && !outputs) {
    // The parameters were read by the execution: the statement keeps none.
    SQLFreeStmt(statement.Handle(), SQL_RESET_PARAMS);
    // The statement now belongs to the record set, so neither owned nor the reference to it may be
    // used after this line.
    result->StreamResults(std::move(owned), maxRecords, abilities,
                          connection_->NarrowTextIsUtf8());
    // With open rows there is no count of changes, and the caller gets -1.
    recordsAffected = result->State() == adStateOpen ? -1 : result->RecordsAffected();
    // -1 stands for no options given. It has every bit set, so without the first test it would
    // seem to contain adExecuteNoRecords.
    if (options != -1 && (options & adExecuteNoRecords)) return nullptr;
    return result;
  }
  // Comes before the outputs are read: an ODBC driver may fill output parameters only after all
  // results have been taken.
  result->LoadResults(statement.Handle(), maxRecords, abilities,
                      connection_->NarrowTextIsUtf8());
  for (int32_t i = 0; i < parameters_.Count(); ++i) {
    TAdoParameter& p = parameters_.Item(i);
    if (p.Direction() == adParamInput) continue;
    const TBoundParameter& b = bound[static_cast<size_t>(i)];
    if (b.Indicator == SQL_NULL_DATA) {
      p.SetValue(Variant::MakeNull());
    } else {
      // Indicator tells the full length of the value, which can exceed the room when it was cut:
      // 20000 with a buffer of 16001 gives 16000, leaving out the closing zero.
      const size_t n = std::min<size_t>(static_cast<size_t>(b.Indicator), b.Buffer.size() - 1);
      p.SetValue(FromOutputText(p, std::string(b.Buffer.data(), n)));
    }
  }
  recordsAffected = result->State() == adStateOpen ? -1 : result->RecordsAffected();
  if (options != -1 && (options & adExecuteNoRecords)) return nullptr;
  return result;
}

// Prepares the text on a statement of its own without running it. Execute does not reuse that
// statement.
int32_t TAdoCommand::DescribedParameterCount() {
  // 0 is a valid count, so -1 marks an unknown one; SetCommandText sets it again for a new text.
  if (paramCount_ >= 0) return paramCount_;
  if (!connection_ || !connection_->Handle())
    throw EComError(kComIllegalOperation,
                    "The connection cannot be used to perform this operation. It is either "
                    "closed or invalid in this context.");
  TOdbcStatement statement(static_cast<SQLHDBC>(connection_->Handle()));
  statement.Check(
      PrepareText(statement.Handle(), StatementText(), connection_->NarrowStatements()),
      "SQLPrepare");
  SQLSMALLINT count = 0;
  statement.Check(SQLNumParams(statement.Handle(), &count), "SQLNumParams");
  // Stored only after both checks have passed, so a call that throws leaves the count unknown and
  // the next one asks again.
  paramCount_ = count;
  return count;
}
