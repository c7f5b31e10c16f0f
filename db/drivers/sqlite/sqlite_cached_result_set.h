#pragma once
// TDbSQLiteCachedResultSet: the row cache of an SQLite result. The engine
// keeps any kind of value in any column; a value the cache's row buffer
// cannot hold as stored (see TDbSQLiteHeldValues) is kept aside while the
// native result fills the rows, and the getters read it there, as the
// forward-only result reads it, for as long as nobody sets the column. The
// resolver names and writes such a value back as stored.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbc/cached_result_set.h"
#include "db/dbc/column_info.h"
#include "db/drivers/sqlite/sqlite_stored_value.h"

class TDbSQLiteCachedResultSet : public TDbCachedResultSet {
 public:
  // `held` is shared with the native result (which fills it) and the
  // resolver (which writes its values back).
  TDbSQLiteCachedResultSet(const Ref<IDbResultSet>& resultSet, const std::string& sql,
                           const Ref<IDbCachedResolver>& resolver,
                           const std::shared_ptr<TDbSQLiteHeldValues>& held);

  bool IsNull(int32_t columnIndex) override;
  const char* GetPChar(int32_t columnIndex) override;
  std::string GetString(int32_t columnIndex) override;
  std::u16string GetUnicodeString(int32_t columnIndex) override;
  bool GetBoolean(int32_t columnIndex) override;
  int8_t GetByte(int32_t columnIndex) override;
  int16_t GetShort(int32_t columnIndex) override;
  int32_t GetInt(int32_t columnIndex) override;
  int64_t GetLong(int32_t columnIndex) override;
  float GetFloat(int32_t columnIndex) override;
  double GetDouble(int32_t columnIndex) override;
  long double GetBigDecimal(int32_t columnIndex) override;
  TByteDynArray GetBytes(int32_t columnIndex) override;
  TDateTime GetDate(int32_t columnIndex) override;
  TDateTime GetTime(int32_t columnIndex) override;
  TDateTime GetTimestamp(int32_t columnIndex) override;
  // A column of another type gives its bytes (SQLiteBytesStream).
  std::unique_ptr<TStream> GetBinaryStream(int32_t columnIndex) override;
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;
  // A row without values kept aside is copied as the plain cache copies
  // it; one with such values goes through the getters.
  void FetchInto(TDbRowAccessor& accessor) override;

  // An update of a column whose value is kept aside, with the value it
  // reads as in the column's type (what a dataset writes back for each of
  // its fields), leaves the value as stored; any other update sets it.
  void UpdateBoolean(int32_t columnIndex, bool value) override;
  void UpdateByte(int32_t columnIndex, int8_t value) override;
  void UpdateShort(int32_t columnIndex, int16_t value) override;
  void UpdateInt(int32_t columnIndex, int32_t value) override;
  void UpdateLong(int32_t columnIndex, int64_t value) override;
  void UpdateFloat(int32_t columnIndex, float value) override;
  void UpdateDouble(int32_t columnIndex, double value) override;
  void UpdateBigDecimal(int32_t columnIndex, long double value) override;
  void UpdateString(int32_t columnIndex, const std::string& value) override;
  void UpdateBytes(int32_t columnIndex, const TByteDynArray& value) override;
  void UpdateDate(int32_t columnIndex, TDateTime value) override;
  void UpdateTime(int32_t columnIndex, TDateTime value) override;
  void UpdateTimestamp(int32_t columnIndex, TDateTime value) override;
  void UpdateAsciiStream(int32_t columnIndex, TStream* value) override;
  void UpdateBinaryStream(int32_t columnIndex, TStream* value) override;

 private:
  // The value kept aside for the current row's column (1-based), or null:
  // there is one, and the column is unset in the row buffer.
  const TSQLiteStoredValue* Held(int32_t columnIndex) {
    return held_->Empty() ? nullptr : HeldSlow(columnIndex);
  }
  const TSQLiteStoredValue* HeldSlow(int32_t columnIndex);
  // The value a number or date getter of `type` reads from: Held, else the
  // text of a text column (checked for the conversion; a null value's kind
  // is svNull), else null (the buffer's own reading). The common answer,
  // null, at once.
  const TSQLiteStoredValue* Readable(int32_t columnIndex, TDbSQLType type) {
    if (held_->Empty() && !IsTextColumn(columnIndex)) return nullptr;
    return ReadableSlow(columnIndex, type);
  }
  const TSQLiteStoredValue* ReadableSlow(int32_t columnIndex, TDbSQLType type);
  // Whether the column (1-based; any index) holds texts (String, AsciiStream).
  // The cache's column types stay as they were opened.
  bool IsTextColumn(int32_t columnIndex) {
    if (!textColumnsFound_) [[unlikely]]
      FindTextColumns();
    return static_cast<size_t>(columnIndex - 1) < textColumns_.size() &&
           textColumns_[static_cast<size_t>(columnIndex - 1)] != 0;
  }
  void FindTextColumns();
  // The layer's text of a held value of the column (no data for a null
  // one); LastWasNull set.
  std::string_view HeldText(const TSQLiteStoredValue& value, int32_t columnIndex);
  bool IsBinaryColumn(int32_t columnIndex);
  // Whether the column's value is kept aside and `value` of type From is
  // that value in the column's type.
  template <TDbSQLType From>
  bool SameAsHeld(int32_t columnIndex, const TDbSqlValue<From>& value);
  // The same for the content of a stream (read whole into `content`).
  bool SameStreamAsHeld(int32_t columnIndex, TStream* value, std::string& content);
  template <typename T>
  T HeldWhole(const TSQLiteStoredValue& value, int32_t columnIndex, TDbSQLType type);

  std::shared_ptr<TDbSQLiteHeldValues> held_;
  std::string text_;
  TSQLiteStoredValue textValue_;
  const TSQLiteStoredValue nullValue_;
  std::vector<uint8_t> textColumns_;
  bool textColumnsFound_ = false;
  // The layouts (this cache's, the target's) found the same by FetchInto.
  uint64_t copySource_ = 0;
  uint64_t copyTarget_ = 0;
};
