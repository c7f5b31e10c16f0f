// Reading an ADO record set as the layer's result set.

#include "db/drivers/ado/ado_result_set.h"

#include <cmath>
#include <cstring>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/ado/ado_utils.h"
#include "platform/ado/ado_recordset.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

[[noreturn]] void RaiseConversion(int32_t column, const Variant& v, const char* target) {
  throw EDbSQLException(Format("Convertion is not possible for column %d from %s to %s", column,
                               VarTypeAsText(v.VarType()), target));
}

}  // namespace

TDbAdoResultSet::TDbAdoResultSet(const Ref<IDbStatement>& statement,
                                 const std::shared_ptr<TAdoRecordset>& recordset,
                                 const std::string& sql)
    : TDbAbstractResultSet(statement, sql), recordset_(recordset) {
  SetType(rkScrollInsensitive);
  Open();
}

TDbAdoResultSet::~TDbAdoResultSet() = default;

void TDbAdoResultSet::Open() {
  if (!recordset_ || recordset_->State() == adStateClosed)
    throw EDbSQLException(SCanNotRetrieveResultSetData);
  const std::vector<TAdoColumnDesc>& descriptions = recordset_->ColumnInfo();
  ColumnsInfo->Clear();
  TAdoFields& fields = recordset_->Fields();
  fieldCount_ = fields.Count();
  adoTypes_.assign(static_cast<size_t>(fieldCount_), 0);
  bool hasAutoIncrement = false;
  if (fieldCount_ > 0) {
    const TAdoProperties& properties = fields.Item(0).Properties();
    for (int32_t i = 0; i < properties.Count(); ++i)
      if (properties.Item(i).Name() == "ISAUTOINCREMENT") {
        hasAutoIncrement = true;
        break;
      }
  }
  for (int32_t i = 0; i < fieldCount_; ++i) {
    TAdoField& field = fields.Item(i);
    auto* column = new TDbColumnInfo;
    const int32_t type = field.Type();
    const int32_t size = field.DefinedSize();
    column->ColumnLabel = field.Name();
    column->ColumnName = field.Name();
    column->ColumnType = AdoTypeToSqlType(type);
    column->ColumnDisplaySize = size < 0 ? 0 : size;
    column->Precision = size < 0 ? 0 : size;
    column->Scale = descriptions[static_cast<size_t>(i)].Scale;
    column->Currency = type == adCurrency;
    column->Signed = type == adSmallInt || type == adInteger || type == adSingle ||
                     type == adDouble || type == adCurrency || type == adDecimal ||
                     type == adTinyInt || type == adBigInt || type == adNumeric;
    if (hasAutoIncrement)
      column->AutoIncrement = field.Properties().Item("ISAUTOINCREMENT").Value().AsBoolean();
    const uint32_t flags = descriptions[static_cast<size_t>(i)].Flags;
    if (flags & (kColumnWritable | kColumnWriteUnknown)) {
      column->Writable =
          !field.Properties().Item("BASECOLUMNNAME").Value().IsNull() && !column->AutoIncrement;
      column->ReadOnly = column->AutoIncrement;
    } else {
      column->Writable = false;
      column->ReadOnly = true;
    }
    column->Searchable = (flags & kColumnLong) == 0;
    if (flags & kColumnLong) {
      if (column->ColumnType == stString) column->ColumnType = stAsciiStream;
      if (column->ColumnType == stUnicodeString) column->ColumnType = stUnicodeStream;
    }
    column->Nullable = descriptions[static_cast<size_t>(i)].Nullable ? nlNullable : nlNoNulls;
    ColumnsInfo->Add(column);
    adoTypes_[static_cast<size_t>(i)] = type;
  }
  LastRowNo = static_cast<int32_t>(recordset_->RecordCount());
  RowNo = 0;
  firstFetch_ = true;
  TDbAbstractResultSet::Open();
}

void TDbAdoResultSet::Close() {
  recordset_.reset();
  TDbAbstractResultSet::Close();
}

void TDbAdoResultSet::SyncRow() {
  if (recordset_->EOF_())
    RowNo = LastRowNo + 1;
  else if (recordset_->BOF())
    RowNo = 0;
  else
    RowNo = static_cast<int32_t>(recordset_->AbsolutePosition());
}

bool TDbAdoResultSet::Next() {
  CheckClosed();
  if (recordset_->BOF() && recordset_->EOF_()) {
    RowNo = LastRowNo + 1;
    return false;
  }
  if (RowNo == 0 && !firstFetch_) {
    recordset_->MoveFirst();
  } else if (recordset_->BOF()) {
    recordset_->MoveFirst();
  } else if (!recordset_->EOF_() && !firstFetch_) {
    recordset_->MoveNext();
  }
  firstFetch_ = false;
  SyncRow();
  return !recordset_->EOF_();
}

bool TDbAdoResultSet::MoveAbsolute(int32_t row) {
  CheckClosed();
  const int64_t target = row >= 0 ? row : static_cast<int64_t>(LastRowNo) + 1 + row;
  if (target < 0 || target > LastRowNo + 1) return false;
  firstFetch_ = false;
  if (LastRowNo == 0) {
    RowNo = static_cast<int32_t>(target);
    return false;
  }
  if (target == 0) {
    recordset_->Move(-1, adBookmarkFirst);
  } else {
    recordset_->Move(target - 1, adBookmarkFirst);
  }
  RowNo = static_cast<int32_t>(target);
  return target >= 1 && target <= LastRowNo;
}

Variant TDbAdoResultSet::ReadValue(int32_t columnIndex) {
  CheckClosed();
  if (columnIndex < 1 || columnIndex > fieldCount_)
    throw EDbSQLException(Format("Column with index %d is not accessable", columnIndex));
  if (RowNo < 1 || RowNo > LastRowNo) throw EDbSQLException(SCanNotRetrieveResultSetData);
  Variant v = recordset_->CellValue(columnIndex - 1);
  LastWasNull = v.IsNull() || v.IsEmpty();
  return v;
}

bool TDbAdoResultSet::IsNull(int32_t columnIndex) {
  const Variant v = ReadValue(columnIndex);
  return v.IsNull() || v.IsEmpty();
}

bool TDbAdoResultSet::CheckCell(int32_t columnIndex) {
  CheckClosed();
  if (columnIndex < 1 || columnIndex > fieldCount_)
    throw EDbSQLException(Format("Column with index %d is not accessable", columnIndex));
  if (RowNo < 1 || RowNo > LastRowNo) throw EDbSQLException(SCanNotRetrieveResultSetData);
  return true;
}

std::string TDbAdoResultSet::GetString(int32_t columnIndex) {
  CheckCell(columnIndex);
  std::string_view view;
  bool isNull = false;
  const int32_t adoType = adoTypes_[static_cast<size_t>(columnIndex - 1)];
  if (adoType != adBinary && adoType != adVarBinary && adoType != adLongVarBinary &&
      recordset_->CellBytes(columnIndex - 1, view, isNull)) {
    LastWasNull = isNull;
    if (adoType == adChar || adoType == adWChar)
      while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
    return std::string(view);
  }
  const Variant v = ReadValue(columnIndex);
  if (LastWasNull) return std::string();
  std::string text;
  switch (v.VarType()) {
    case varSingle: case varDouble: case varCurrency:
      text = FloatToSqlText(v.AsDouble());
      break;
    case varDate: {
      const TDbSQLType type = AdoTypeToSqlType(adoTypes_[static_cast<size_t>(columnIndex - 1)]);
      text = DateTimeToAnsiSqlText(v.AsDateTime());
      if (type == stDate) text = text.substr(0, 10);
      if (type == stTime) text = text.substr(11);
      break;
    }
    default:
      if (v.IsArray()) {
        TVarArray* a = v.Array();
        if (a->ElementType() == varByte && a->ElementCount() > 0)
          text.assign(reinterpret_cast<const char*>(a->Bytes()),
                      static_cast<size_t>(a->ElementCount()));
      } else {
        text = v.AsString();
      }
  }
  // The padding of fixed-width text is no part of the value.
  const int32_t type = adoTypes_[static_cast<size_t>(columnIndex - 1)];
  if (type == adChar || type == adWChar)
    while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::u16string TDbAdoResultSet::GetUnicodeString(int32_t columnIndex) {
  const Variant v = ReadValue(columnIndex);
  if (LastWasNull) return std::u16string();
  if (v.VarType() == varOleStr) {
    std::u16string text = v.AsWideString();
    const int32_t type = adoTypes_[static_cast<size_t>(columnIndex - 1)];
    if (type == adChar || type == adWChar)
      while (!text.empty() && text.back() == u' ') text.pop_back();
    return text;
  }
  return Cp1250ToUtf16(GetString(columnIndex));
}

int64_t TDbAdoResultSet::ReadInteger(int32_t columnIndex) {
  CheckCell(columnIndex);
  int64_t n = 0;
  bool isNull = false;
  if (recordset_->CellInteger(columnIndex - 1, n, isNull)) {
    LastWasNull = isNull;
    return isNull ? 0 : n;
  }
  const Variant v = ReadValue(columnIndex);
  if (LastWasNull) return 0;
  try {
    if (VarIsStr(v)) {
      const std::string text = Trim(v.AsString());
      char* end = nullptr;
      const long long n = std::strtoll(text.c_str(), &end, 10);
      if (!text.empty() && end && *end == 0) return n;
      const long double f = SqlTextToFloat(text);
      return static_cast<int64_t>(std::llround(static_cast<double>(f)));
    }
    return v.VarType() == varBoolean ? (v.AsBoolean() ? 1 : 0) : v.AsInt64();
  } catch (const EDbSQLException&) {
    throw;
  } catch (const Exception&) {
    RaiseConversion(columnIndex, v, "Integer");
  }
}

long double TDbAdoResultSet::ReadFloat(int32_t columnIndex) {
  CheckCell(columnIndex);
  double d = 0;
  bool isNull = false;
  const int32_t adoType = adoTypes_[static_cast<size_t>(columnIndex - 1)];
  if ((adoType == adSingle || adoType == adDouble || adoType == adCurrency) &&
      recordset_->CellReal(columnIndex - 1, d, isNull)) {
    LastWasNull = isNull;
    return isNull ? 0 : (adoType == adSingle ? static_cast<float>(d) : d);
  }
  std::string_view view;
  if ((adoType == adNumeric || adoType == adDecimal) &&
      recordset_->CellBytes(columnIndex - 1, view, isNull)) {
    LastWasNull = isNull;
    if (isNull) return 0;
    double exact = 0;
    if (TryReadPlainDecimal(view, exact)) return exact;
  }
  const Variant v = ReadValue(columnIndex);
  if (LastWasNull) return 0;
  try {
    if (VarIsStr(v)) return SqlTextToFloat(Trim(v.AsString()));
    if (v.VarType() == varBoolean) return v.AsBoolean() ? 1 : 0;
    if (v.VarType() == varInt64) return static_cast<long double>(v.AsInt64());
    return v.AsDouble();
  } catch (const Exception&) {
    RaiseConversion(columnIndex, v, "Double");
  }
}

TDateTime TDbAdoResultSet::ReadDateTime(int32_t columnIndex) {
  CheckCell(columnIndex);
  double d = 0;
  bool isNull = false;
  const int32_t adoType = adoTypes_[static_cast<size_t>(columnIndex - 1)];
  if ((adoType == adDate || adoType == adDBDate || adoType == adDBTime ||
       adoType == adDBTimeStamp || adoType == adFileTime) &&
      recordset_->CellReal(columnIndex - 1, d, isNull)) {
    LastWasNull = isNull;
    return isNull ? 0 : d;
  }
  const Variant v = ReadValue(columnIndex);
  if (LastWasNull) return 0;
  try {
    if (VarIsStr(v)) return AnsiSqlTextToDateTime(Trim(v.AsString()));
    return v.AsDateTime();
  } catch (const Exception&) {
    RaiseConversion(columnIndex, v, "DateTime");
  }
}

bool TDbAdoResultSet::GetBoolean(int32_t columnIndex) {
  const Variant v = ReadValue(columnIndex);
  if (LastWasNull) return false;
  if (VarIsStr(v)) return TextToBoolean(Trim(v.AsString()));
  try {
    return v.AsBoolean();
  } catch (const Exception&) {
    RaiseConversion(columnIndex, v, "Boolean");
  }
}

int8_t TDbAdoResultSet::GetByte(int32_t columnIndex) {
  return static_cast<int8_t>(ReadInteger(columnIndex));
}
int16_t TDbAdoResultSet::GetShort(int32_t columnIndex) {
  return static_cast<int16_t>(ReadInteger(columnIndex));
}
int32_t TDbAdoResultSet::GetInt(int32_t columnIndex) {
  return static_cast<int32_t>(ReadInteger(columnIndex));
}
int64_t TDbAdoResultSet::GetLong(int32_t columnIndex) { return ReadInteger(columnIndex); }
float TDbAdoResultSet::GetFloat(int32_t columnIndex) {
  return static_cast<float>(ReadFloat(columnIndex));
}
double TDbAdoResultSet::GetDouble(int32_t columnIndex) {
  return static_cast<double>(ReadFloat(columnIndex));
}
long double TDbAdoResultSet::GetBigDecimal(int32_t columnIndex) { return ReadFloat(columnIndex); }
TDateTime TDbAdoResultSet::GetDate(int32_t columnIndex) {
  return std::floor(ReadDateTime(columnIndex));
}
TDateTime TDbAdoResultSet::GetTime(int32_t columnIndex) {
  const TDateTime v = ReadDateTime(columnIndex);
  return v - std::trunc(v);
}
TDateTime TDbAdoResultSet::GetTimestamp(int32_t columnIndex) { return ReadDateTime(columnIndex); }

TByteDynArray TDbAdoResultSet::GetBytes(int32_t columnIndex) {
  const Variant v = ReadValue(columnIndex);
  if (LastWasNull) return {};
  if (TVarArray* a = v.Array(); a && a->ElementType() == varByte)
    return a->ElementCount() > 0 ? TByteDynArray(a->Bytes(), a->Bytes() + a->ElementCount())
                                 : TByteDynArray();
  const std::string text = v.AsString();
  return TByteDynArray(text.begin(), text.end());
}

Ref<IDbBlob> TDbAdoResultSet::GetBlob(int32_t columnIndex) {
  const Variant v = ReadValue(columnIndex);
  // A null reads as an empty blob, as on the other engines.
  if (LastWasNull) return Ref<IDbBlob>(TDbAbstractBlob::CreateFromStream(nullptr));
  if (VarIsStr(v)) {
    Ref<IDbBlob> blob(TDbAbstractBlob::CreateFromStream(nullptr));
    blob->SetString(v.AsString());
    return blob;
  }
  if (TVarArray* a = v.Array(); a && a->ElementType() == varByte) {
    Ref<IDbBlob> blob(TDbAbstractBlob::CreateFromStream(nullptr));
    blob->SetBytes(a->ElementCount() > 0 ? TByteDynArray(a->Bytes(), a->Bytes() + a->ElementCount())
                                         : TByteDynArray());
    return blob;
  }
  return nullptr;
}
