#pragma once
// TDbAdoResultSet: an open record set as the layer's result set. At open it
// describes every column from the record set's fields, their provider
// properties and column flags; afterwards it moves the record set's cursor
// and converts field values on demand. Over a static cursor it scrolls:
// row 0 is before the first row, the row count + 1 after the last. Over a
// forward-only cursor it is a forward-only result set whose row count grows
// as rows are read; where the column sizes the data source gives may not
// bound its values (a source that does not keep to them, or a first fetch
// with longer values), it keeps every row (the cursor made static) so that
// its columns are described by all of them. Each getter reads the value as
// the record set keeps it (integers, unsigned 64-bit integers, doubles,
// decimal texts, exact date-time parts, time texts, texts and bytes) and
// converts it by the layer's rules (sql_value_conversion.h), as the row
// cache converts the values it holds:
// a value a getter cannot hold raises, and texts of decimals, times and
// timestamps are exact (every digit, every fraction of a second). A date
// or timestamp whose parts make no date (a MariaDB server's zero date
// "0000-00-00", a zero month or day) reads as null on every getter, IsNull
// included, and is kept by the row cache as the server holds it, so that
// its row is written back and located so.

#include <memory>
#include <string>
#include <vector>

#include "db/dbc/abstract_result_set.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/row_accessor.h"
#include "platform/ado/ado_recordset.h"

// The description of an ADO result's columns: completed from the catalog
// as any other, except that every column keeps the type the result reads
// its values by. The catalog may describe a column otherwise (a SQLite
// NUMERIC column as a double), or describe the table another program has
// since dropped and made anew; the row cache's values would then be
// written back, and their rows located, through another type.
class TDbAdoResultSetMetadata : public TDbAbstractResultSetMetadata {
 public:
  using TDbAbstractResultSetMetadata::TDbAbstractResultSetMetadata;

 protected:
  void LoadColumn(int32_t position, TDbColumnInfo& column,
                  const Ref<IDbSelectSchema>& schema) override;
};

class TDbAdoResultSet : public TDbAbstractResultSet, public IDbRowSource {
 public:
  // Opens at once: a record set that is missing or closed raises "Cannot
  // retrieve Resultset data".
  TDbAdoResultSet(const Ref<IDbStatement>& statement,
                  const std::shared_ptr<TAdoRecordset>& recordset, const std::string& sql);
  ~TDbAdoResultSet() override;

  void Open() override;
  bool Next() override;
  void Close() override;
  bool IsNull(int32_t columnIndex) override;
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
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;
  bool MoveAbsolute(int32_t row) override;
  // Fills the row buffer from the current record's cells, each value as
  // the getter of its column's type reads it.
  void FetchInto(TDbRowAccessor& accessor) override;
  // A forward-only cursor with rows still to fetch holds its statement on
  // the connection.
  bool HoldsConnection() override { return recordset_ && recordset_->Streaming(); }

  // The data type of each column, as the record set gave it.
  const std::vector<int32_t>& AdoTypes() const { return adoTypes_; }
  // Per column: whether the source hands a value with a fraction or an
  // exponent only as a rendering of it (kColumnFractionsRendered).
  const std::vector<bool>& FractionsRendered() const { return fractionsRendered_; }
  // Per column: a moment the source shows in the session's time zone
  // (kColumnSessionMoment).
  const std::vector<bool>& SessionMoments() const { return sessionMoments_; }

 private:
  // How a column's values are kept by the record set.
  enum TNative : uint8_t {
    nkInteger,
    nkUnsigned64,
    nkBoolean,
    nkDouble,
    nkDecimal,
    nkDate,
    nkTime,
    nkTimestamp,
    nkText,
    nkBytes
  };
  // The closed, column and row checks of a read.
  [[gnu::cold]] bool CheckCell(int32_t columnIndex);
  // The record set's row of the current record after the checks of a read
  // of the column (which raise).
  size_t CellRow(int32_t columnIndex);
  // The field's value of the current row; sets the null flag.
  Variant ReadValue(int32_t columnIndex);
  // The value of the current row through the getter of To.
  template <TDbSQLType To>
  auto Read(int32_t columnIndex);
  // Whether the (0-based) column's cell of the row holds a date or
  // timestamp whose parts make no date; its parts into `parts`.
  bool HoldsNoDate(size_t column, size_t row, TDbMomentParts& parts) const;
  // Marks the accessor's columns whose cells of the row hold no date.
  void PutNoDates(TDbRowAccessor& accessor, size_t row) const;
  void SyncRow();

  std::shared_ptr<TAdoRecordset> recordset_;
  // Per column: its cells in the record set, and whether its texts are
  // kept wide.
  std::vector<TAdoRecordset::TColumnCells> cells_;
  std::vector<bool> wide_;
  // The row buffer layout whose column types were found to be this
  // result's own (FetchInto's direct path), 0 for none.
  uint64_t settledLayout_ = 0;
  std::vector<int32_t> adoTypes_;
  std::vector<bool> fractionsRendered_;
  std::vector<bool> sessionMoments_;
  std::vector<TNative> natives_;
  std::vector<int32_t> scales_;
  // Per column: the room the row cache takes for a text (its precision),
  // 0 where not a text.
  std::vector<int32_t> textRoom_;
  int32_t fieldCount_ = 0;
  bool firstFetch_ = true;
  bool forwardOnly_ = false;
  // The source is a MariaDB or MySQL server.
  bool mariaDb_ = false;
  uint64_t generation_ = 0;
  // Cells taken anew after the record set's next fetch.
  void TakeCells();
  // Whether the rows of a forward-only cursor's first fetch show that the
  // column sizes the data source gives bound its values.
  bool SizesBoundValues();
  // Whether every stored text of a date, time or timestamp column (one the
  // record set keeps them of) is the text the layer writes for the value
  // read from it: only then does the value name its row's stored text.
  bool StoredTextsAreWritten(int32_t column, TNative native);
};
