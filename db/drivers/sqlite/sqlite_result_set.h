#pragma once
// TDbSQLiteResultSet: the rows of a compiled machine of the 2.8 client,
// forward-only and read-only. The statement takes the first step and hands
// over the column names, the declared types and the first row; the result
// set takes the others and finalizes the machine after the last row (or at
// Close). While the machine runs, the engine keeps the file locked against
// other writers, and a table it reads cannot be dropped.
//
// When the client library reads rows typed (sqlite_step_values), each
// value is read as the engine stores it, whatever its column's declared
// type (sqlite_stored_value.h): a text whole (zero bytes included; the
// file's UTF-8 as the layer's cp1250), a blob's bytes in any column, a
// number's text; a getter whose column converts to its type reads an
// integer, a float or a plain ASCII text straight from the engine's
// buffer. A library without the typed reading gives each row as the 2.8
// interface's texts (a null pointer for NULL): a text ends at a zero byte
// and a blob arrives coded as by EncodeSQLiteString, read decoded in a
// binary column (declared BLOB, BINARY or VARBINARY), where texts that
// earlier versions of the driver wrote coded are read decoded as well.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbc/abstract_result_set.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/row_accessor.h"
#include "db/drivers/sqlite/sqlite_plain_driver.h"
#include "db/drivers/sqlite/sqlite_stored_value.h"

class TDbSQLiteResultSet : public TDbAbstractResultSet, public IDbRowSource {
 public:
  // Takes over the machine `vm` of `sql` after its first step (`values`
  // null: no first row) and opens.
  TDbSQLiteResultSet(const Ref<IDbSQLitePlainDriver>& plainDriver, const char** values,
                     const char** names, int columnCount, TSQLiteMachine vm, const std::string& sql,
                     const Ref<IDbStatement>& statement);
  ~TDbSQLiteResultSet() override;

  // "Live query is not supported by this class" for an updatable result.
  void Open() override;
  // Stops at the statement's maximum row count without stepping (and
  // finalizes the machine there).
  bool Next() override;
  // Also finalizes the machine.
  void Close() override;

  bool IsNull(int32_t columnIndex) override;
  const char* GetPChar(int32_t columnIndex) override;
  std::string GetString(int32_t columnIndex) override;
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
  // A copy of the value (binary columns decoded); an empty blob for null.
  // A column of another type gives its bytes (SQLiteBytesStream).
  std::unique_ptr<TStream> GetBinaryStream(int32_t columnIndex) override;
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;
  // Converts the current row's texts straight into a cache's row buffer, as
  // the typed getters would.
  void FetchInto(TDbRowAccessor& accessor) override;
  bool HoldsConnection() override { return false; }
  // Where FetchInto keeps the values a row buffer cannot hold as stored
  // (see TDbSQLiteHeldValues; a cache's rows): without it, such a value is
  // read by the getter of its column's type (which raises when it cannot
  // convert it).
  void SetHeldValues(const std::shared_ptr<TDbSQLiteHeldValues>& held) { held_ = held; }

 protected:
  // Settles the getters' conversion masks anew.
  void SettledTypesChanged() override;

 private:
  // True when the getter of T may read the column (0-based `index`) of the
  // current typed row straight: the result is open, on a row, the index in
  // range and the column's type converts to T, as the getter's checks would
  // find. The masks follow the column types, which change only when the
  // metadata loads from the catalog (then they are made anew).
  template <TDbSQLType T>
  bool Straight(size_t index) {
    if (index >= readyCount_ || ((masks_[index] >> T) & 1) == 0) return false;
    if (Metadata->IsLoaded() != masksLoaded_) [[unlikely]] {
      BuildMasks();
      return index < readyCount_ && ((masks_[index] >> T) & 1) != 0;
    }
    return true;
  }
  // The integer of a typed value within T's range: true with `value`.
  template <typename V>
  bool StraightWhole(size_t index, V& value);
  void BuildMasks();
  // The bytes of a blob of a binary column of the current typed row, read
  // straight (what decoding its coded text gives): false for any other
  // value.
  bool StraightBlob(int32_t columnIndex, std::string_view& bytes);
  // The layer's text of the current typed row's value of the column
  // (0-based; no data for NULL): SQLiteLayerText, kept in LayerTexts[index]
  // when made here.
  std::string_view TypedText(size_t index);
  // Whether the row buffer of `accessor` holds the current typed row's
  // value of the column (0-based) as the column's type `type` so that it
  // reads, and is written back, as it is stored.
  // Out of line: the rare way of FetchInto, kept off its loop.
  [[gnu::noinline]] bool KeptExactly(size_t index, TDbSQLType type,
                                     const TDbRowAccessor& accessor);
  // Whether there is a current row of either kind.
  bool HasRow() const { return Typed ? TypedRow != nullptr : RowValues != nullptr; }
  // No current row.
  void DropRow() {
    RowValues = nullptr;
    TypedRow = nullptr;
    readyCount_ = 0;
  }
  // Makes the typed row `values` (null: none) the current row.
  void TakeTypedRow(const TSQLiteValue* values) {
    TypedRow = values;
    readyCount_ = values ? masks_.size() : 0;
  }
  // The current row's text of the column (SQLiteLayerText; a text of the
  // 2.8 interface as it stands), after the closed, row and index checks;
  // no data for NULL (LastWasNull set). Zero-terminated.
  std::string_view RawValue(int32_t columnIndex);
  // The storage class of the current row's value of the column (0-based);
  // every value of the 2.8 interface's texts is a text.
  TSQLiteValueKind RawKind(size_t index) const {
    if (Typed) return TypedRow[index].Kind;
    return RowValues[index] ? svText : svNull;
  }
  // Whether the column's values are coded binary.
  bool IsBinaryColumn(int32_t columnIndex);
  // Makes `values` (the client's array of a row, null for none) the current
  // row, with the file's UTF-8 texts converted to the layer's text.
  void TakeRow(const char** values);
  void FinalizeMachine();

  Ref<IDbSQLitePlainDriver> PlainDriver;
  TSQLiteMachine Machine;
  int ColumnCount;
  const char** ColumnNames;
  // The current row: the client's array, or LayerValues when a text of the
  // row was converted.
  const char** RowValues;
  std::vector<uint8_t> BinaryColumns;
  // The library reads rows typed: the current row is TypedRow.
  bool Typed = false;
  const TSQLiteValue* TypedRow = nullptr;
  // The columns the getters may read straight: all while there is a typed
  // row, else 0.
  size_t readyCount_ = 0;
  // Per column: the getter types its type converts to (a bit per type),
  // made while the metadata was (not) loaded.
  std::vector<uint32_t> masks_;
  bool masksLoaded_ = false;
  // The row accessor layout FetchInto found to match the columns (0: none
  // yet), and whether the metadata was loaded then.
  uint64_t sameLayout_ = 0;
  bool sameLoaded_ = false;
  std::vector<const char*> LayerValues;
  std::vector<std::string> LayerTexts;
  std::shared_ptr<TDbSQLiteHeldValues> held_;
};
