// The tests' native result set and resolver.

#include "memory_result_set.h"

#include "db/core/variant_manager.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/text.h"

// Describes the columns first and calls Open last. Only label, type and sizes are filled; table
// name, writability and the like stay at their defaults for a test to set. The width of the rows
// is not checked against the columns here.
TMemoryResultSet::TMemoryResultSet(const Ref<IDbStatement>& statement,
                                   std::vector<TMemoryColumn> columns,
                                   std::vector<std::vector<TDbVariant>> rows)
    : TDbAbstractResultSet(statement, "memory"), rows_(std::move(rows)) {
  for (const TMemoryColumn& c : columns) {
    auto* info = new TDbColumnInfo;
    info->ColumnLabel = c.Label;
    info->ColumnType = c.Type;
    info->Precision = c.Precision;
    info->ColumnDisplaySize = c.Precision;
    ColumnsInfo->Add(info);
  }
  Open();
}

// current_ counts the rows handed out, so the current row is at current_ - 1. After the last row
// it stays put: with two rows, the third call returns false and row 2 remains readable.
bool TMemoryResultSet::Next() {
  if (current_ >= rows_.size()) return false;
  ++current_;
  ++RowNo;
  return true;
}

// Every getter comes through here, which keeps LastWasNull in step with the latest read. Before
// the first Next the index wraps around to a huge value and at() throws std::out_of_range; column
// 0 does the same.
const TDbVariant& TMemoryResultSet::Cell(int32_t columnIndex) {
  const TDbVariant& cell = rows_.at(current_ - 1).at(static_cast<size_t>(columnIndex - 1));
  LastWasNull = cell.Kind == vkNull;
  return cell;
}

bool TMemoryResultSet::IsNull(int32_t columnIndex) {
  Cell(columnIndex);
  return LastWasNull;
}

const char* TMemoryResultSet::GetPChar(int32_t columnIndex) {
  // The member buffer keeps the returned pointer valid until the next GetPChar. GetString must run
  // first, as it also sets LastWasNull for the line below.
  TextBuffer = GetString(columnIndex);
  return LastWasNull ? nullptr : TextBuffer.c_str();
}

// A null cell yields the type's zero or empty value, with LastWasNull set. Integer narrowing is
// unchecked: 300 read through GetByte gives 44.
#define MX_MEMORY_GETTER(Type, Name, Convert)                         \
  Type TMemoryResultSet::Name(int32_t columnIndex) {                  \
    const TDbVariant& cell = Cell(columnIndex);                       \
    if (LastWasNull) return {};                                       \
    return static_cast<Type>(LenientVariantManager()->Convert(cell)); \
  }

MX_MEMORY_GETTER(std::string, GetString, ToString)
MX_MEMORY_GETTER(std::u16string, GetUnicodeString, ToUnicodeString)
MX_MEMORY_GETTER(bool, GetBoolean, ToBoolean)
MX_MEMORY_GETTER(int8_t, GetByte, ToInteger)
MX_MEMORY_GETTER(int16_t, GetShort, ToInteger)
MX_MEMORY_GETTER(int32_t, GetInt, ToInteger)
MX_MEMORY_GETTER(int64_t, GetLong, ToInteger)
MX_MEMORY_GETTER(float, GetFloat, ToFloat)
MX_MEMORY_GETTER(double, GetDouble, ToFloat)
MX_MEMORY_GETTER(long double, GetBigDecimal, ToFloat)
MX_MEMORY_GETTER(TDateTime, GetDate, ToDateTime)
MX_MEMORY_GETTER(TDateTime, GetTime, ToDateTime)
MX_MEMORY_GETTER(TDateTime, GetTimestamp, ToDateTime)

#undef MX_MEMORY_GETTER

TByteDynArray TMemoryResultSet::GetBytes(int32_t columnIndex) {
  return StringToBytes(GetString(columnIndex));
}

Ref<IDbBlob> TMemoryResultSet::GetBlob(int32_t columnIndex) {
  const std::string text = GetString(columnIndex);
  // Tells a null cell, which has no blob, from an empty text, which gives a blob of length zero.
  if (LastWasNull) return nullptr;
  return Ref<IDbBlob>(TDbAbstractBlob::CreateFromBuffer(text.data(), Length(text)).Get());
}

// The request is logged even when nothing is filled in. A value already present in column 2 is
// kept.
void TLoggingResolver::FillDefaultValues(IDbCachedResultSet*, TDbRowAccessor* RowAccessor) {
  Log.push_back("defaults");
  if (!DefaultText.empty() && RowAccessor->IsNull(2)) RowAccessor->SetString(2, DefaultText);
}

void TLoggingResolver::PostRowUpdate(IDbCachedResultSet*, TDbRowUpdateType UpdateType,
                                     TDbRowAccessor* OldRowAccessor,
                                     TDbRowAccessor* NewRowAccessor) {
  // Thrown before anything is logged, so a failed post leaves no entry in Log.
  if (FailPosts) throw EDbSQLException(1062, "Duplicate entry");
  bool isNull;
  const std::string kind = UpdateType == utInserted  ? "insert"
                           : UpdateType == utDeleted ? "delete"
                                                     : "update";
  // The old image is not touched for an insert. The new image is read for every kind, deletes
  // included. Changing the name in row 1 to Bob logs "update 1->1,Bob".
  const std::string oldText = UpdateType == utInserted ? "-" : OldRowAccessor->GetString(1, isNull);
  Log.push_back(kind + " " + oldText + "->" + NewRowAccessor->GetString(1, isNull) + "," +
                NewRowAccessor->GetString(2, isNull));
}
