#pragma once
// TDbMySQLResultSet: the result of a query that a MySQL statement has just
// run, either stored whole on the client (scrolls freely) or streamed from
// the server row by row (forward only; also read to its end at once by the
// cache that wraps it, see TDbMySQLResultMode). Values are read as texts
// straight from the client's row; GetString gives the server's text as it
// is, the typed getters read it as a value of the column's type and convert
// that as a cache of the result converts what it keeps
// (sql_value_conversion.h), so both answer alike. The server's zero date
// reads as null on every getter, IsNull included; a zero time is a time.
// The result set is read-only.
//
// A stored result keeps the client's position of every row it has passed,
// so moving to any row costs the same wherever the row lies.
//
// The client result belongs to the server session the query ran in: when
// that session ends (the connection is closed), the result is freed with it
// and every later read raises "Connection is not opened yet".

#include <mysql.h>

#include <limits>
#include <string>
#include <vector>

#include "db/dbc/abstract_result_set.h"
#include "db/dbc/row_accessor.h"
#include "db/dbc/sql_value_conversion.h"
#include "db/drivers/kit/text_value.h"
#include "db/drivers/mysql/mysql_session.h"

// Where a result column comes from, as the client reports it (empty for
// expressions).
struct TDbMySQLFieldOrigin {
  std::string Database;
  std::string Table;
  std::string Column;
};

// What a column's values are as the server sends them, for writing them
// back.
struct TDbMySQLValueForm {
  // A text the server converts to the session's character set.
  bool ConvertedText = false;
  // A TIMESTAMP: a moment the server shows in the session's time zone.
  bool SessionMoment = false;
};

// How the rows of a MySQL result are read.
enum TDbMySQLResultMode : uint8_t {
  // Stored whole on the client first; scrolls freely.
  rmStored,
  // Read row by row from the server as the caller moves on (forward only);
  // the catalog is not asked while rows are unread (the connection is busy).
  rmStreamed,
  // Read row by row by the cache that wraps the result, at once and to the
  // end: the rows are held once, in the cache. Its column catalogs are read
  // before the query runs (PrepareCompletionCatalog), so that the result
  // is described completely before its first row is read.
  rmStreamedIntoCache
};

// How the typed getters read a column, settled once per result when its
// column types are: the getter types the column converts to, the type its
// texts are read as, its scale and whether its zero date must be looked for.
struct TDbMySQLColumnReader {
  uint32_t Mask = 0;
  TDbSQLType Type = stUnknown;
  // Texts of the column read as a text column's.
  bool TextLike = false;
  // A date or timestamp of the client (its zero date reads null).
  bool ClientDate = false;
  // A date of the client read as another type: its zero date is looked
  // for before the text is read.
  bool CheckNoDate = false;
  int32_t Scale = 0;
};

class TDbMySQLResultSet : public TDbAbstractResultSet, public IDbRowSource {
 public:
  // Opens the client result of the query just run in `session`; the
  // statement is required (its connection has the catalog).
  TDbMySQLResultSet(const Ref<TDbMySQLSession>& session, const Ref<IDbStatement>& statement,
                    const std::string& sql, TDbMySQLResultMode mode);

  void Open() override;
  bool Next() override;
  void Close() override;

  bool IsNull(int32_t columnIndex) override;
  // The client's pointer, valid until the next row is fetched or the result
  // is closed.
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
  std::unique_ptr<TStream> GetAsciiStream(int32_t columnIndex) override;
  std::unique_ptr<TStream> GetUnicodeStream(int32_t columnIndex) override;
  std::unique_ptr<TStream> GetBinaryStream(int32_t columnIndex) override;
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;
  bool MoveAbsolute(int32_t row) override;
  // Converts the current row's texts straight into the row buffer, as the
  // typed getters would.
  [[gnu::flatten]] void FetchInto(TDbRowAccessor& accessor) override;
  bool HoldsConnection() override { return HasUnreadStreamedRows(); }
  // A stored result: the client has every row.
  bool RowsInClientMemory() override { return !Streamed; }

  const std::vector<TDbMySQLFieldOrigin>& FieldOrigins() const { return fieldOrigins_; }
  // Per column.
  const std::vector<TDbMySQLValueForm>& ValueForms() const { return valueForms_; }
  // Per column: the type the client's field description gives (the type
  // the server gives this result).
  const std::vector<TDbSQLType>& FieldTypes() const { return fieldTypes_; }
  // True while a streamed result has rows left unread on the connection.
  bool HasUnreadStreamedRows() const { return Streamed && QueryHandle && !streamDrained_; }
  // True while the completion of the description must wait for the rows to
  // be read (a streamed result read by the caller).
  bool DefersCompletion() const { return mode_ == rmStreamed && HasUnreadStreamedRows(); }

 private:
  // A typed getter: the conversion check of T, then the column's text read
  // as a value of the column's type and converted to T by the layer's rules
  // (sql_value_conversion.h), as a cache of the result converts it.
  // With the types settled and a current row this is one bounds check, the
  // conversion bit and, for a column of T's own type, T's reading inline
  // (any other type: a switch on the column's settled type); everything
  // else takes ReadChecked, with every check.
  template <TDbSQLType T>
  TDbGetterValue<T> Read(int32_t columnIndex) {
    const size_t index = static_cast<size_t>(columnIndex) - 1;
    if (index < readyCount_) {
      const TDbMySQLColumnReader& reader = readers_[index];
      if (((reader.Mask >> T) & 1) != 0) {
        const char* value = RowHandle[index];
        LastWasNull = value == nullptr;
        if (LastWasNull) return TDbGetterValue<T>{};
        const std::string_view text(value, rowLengths_[index]);
        if (reader.Type == T && !reader.CheckNoDate) {
          if constexpr (T == stShort || T == stInteger || T == stLong) {
            using V = TDbGetterValue<T>;
            int64_t plain;
            if (TryReadPlainIntegerText(text, std::numeric_limits<V>::min(),
                                        std::numeric_limits<V>::max(), plain))
              return static_cast<V>(plain);
          } else if constexpr (T == stDouble) {
            return ReadDoubleText(text);
          } else if constexpr (T == stTimestamp) {
            return ReadAs<T, T>(text, {columnIndex, reader.Scale});
          }
        }
        return ReadValue<T>(reader, text, columnIndex);
      }
    }
    return ReadChecked<T>(columnIndex);
  }
  template <TDbSQLType T>
  [[gnu::noinline]] TDbGetterValue<T> ReadChecked(int32_t columnIndex);
  // The column's non-null text read by `reader` and converted to T.
  template <TDbSQLType T>
  [[gnu::noinline, gnu::flatten]] TDbGetterValue<T> ReadValue(const TDbMySQLColumnReader& reader,
                                                              std::string_view text,
                                                              int32_t columnIndex);
  // The column's non-null text read as a value of type C and converted to T
  // (a date that is none: null).
  template <TDbSQLType C, TDbSQLType T>
  TDbGetterValue<T> ReadAs(std::string_view text, const TDbConversionContext& context);
  // Settles the readers anew (none while the types are not settled).
  void SettledTypesChanged() override;
  // The reader of a column of `type` (index: 0-based, below fieldCount_).
  TDbMySQLColumnReader ReaderOf(size_t index, TDbSQLType type) const;
  // The column's type: settled, else as the metadata gives it now.
  TDbSQLType ColumnTypeOf(int32_t columnIndex) {
    const TDbSQLType settled = SettledColumnType(columnIndex);
    return settled != stUnknown ? settled : MetadataColumnType(columnIndex);
  }
  TDbSQLType MetadataColumnType(int32_t columnIndex);
  // True when the column is a date or timestamp and the text no date (the
  // server's zero date): such a value reads as null. The flag is asked
  // inline; only a date's text is read.
  bool IsNoDate(int32_t columnIndex, std::string_view text) {
    return dateColumns_[static_cast<size_t>(columnIndex - 1)] && IsNoDateText(text);
  }
  static bool IsNoDateText(std::string_view text);
  // The client result is gone with its session: raises "Connection is not
  // opened yet". Reached only when there is no current row.
  void CheckSession() {
    if (!QueryHandle && !Closed && !streamDrained_) RaiseWithoutSession();
  }
  void RaiseWithoutSession();
  // The current row's value of the column (null pointer: SQL NULL), after
  // the closed, current-row and index checks (a getter's every call: the
  // common case inline, the errors out of line).
  const char* RawValue(int32_t columnIndex) {
    const auto index = static_cast<uint32_t>(columnIndex - 1);
    if (RowHandle && index < fieldCount_) return RowHandle[index];
    return RawValueChecked(columnIndex);
  }
  const char* RawValueChecked(int32_t columnIndex);
  // The byte lengths of the current row's values (asked of the client once
  // per row; values may hold zero bytes); null when the client has none.
  const unsigned long* RowLengths() {
    if (!rowLengths_) rowLengths_ = FetchRowLengths();
    return rowLengths_;
  }
  unsigned long* FetchRowLengths() { return rowCalls_.FetchLengths(QueryHandle); }
  // The byte length of the current row's value of the column (after
  // RawValue's checks).
  unsigned long ValueLength(int32_t columnIndex) {
    const unsigned long* lengths = RowLengths();
    return lengths ? lengths[columnIndex - 1] : 0;
  }
  // The value's text for the getters (null, and a zero date: empty); sets
  // LastWasNull.
  std::string_view ValueText(int32_t columnIndex);
  // True when every column's settled type is the one in `types`.
  bool ColumnTypesSettled(const std::vector<TDbSQLType>& types);
  // Makes `row` the current row (null: none). With the types settled the
  // getters read rows by their lengths: those are asked for at once.
  void SetRow(MYSQL_ROW row) {
    RowHandle = row;
    rowLengths_ = nullptr;
    readyCount_ = 0;
    if (row && readerCount_ != 0) ReadyRow();
  }
  // Asks for the current row's lengths and opens the getters' fast path.
  void ReadyRow();
  // Next past the last row (a streamed result: its end checked for an
  // error, and its client result freed); answers false.
  [[gnu::noinline]] bool PassLastRow();
  // The client's current row position of the stored result.
  MYSQL_ROW_OFFSET TellRow();
  // Learns the positions of rows 1..row (at most LastRowNo).
  void EnsureRowOffsets(int32_t row);

  // What the getters and Next read on every call, side by side.
  MYSQL_ROW RowHandle = nullptr;
  // The lengths of the current row's values, asked for with the row once the
  // types are settled, else on first use.
  unsigned long* rowLengths_ = nullptr;
  // Per column, once the types are settled (empty before).
  std::vector<TDbMySQLColumnReader> readers_;
  size_t readerCount_ = 0;
  // The columns the getters' fast path reads: readerCount_ while there is a
  // current row with its lengths, else 0.
  size_t readyCount_ = 0;
  MYSQL_RES* QueryHandle = nullptr;
  Ref<TDbMySQLSession> Session;
  IDbMySQLPlainDriver* PlainDriver;
  TDbMySQLRowCalls rowCalls_;
  // The client result (owned by result_; null once it is freed).
  TDbMySQLResult result_;
  // The number of columns of the client result.
  uint32_t fieldCount_ = 0;
  TDbMySQLResultMode mode_;
  bool Streamed;
  // Every row of the stream is read (its client result is gone then).
  bool streamDrained_ = false;
  // rowOffsets_[i]: the client position of row i + 1 of a stored result,
  // learnt by the first move that needs it (reading forward needs none).
  std::vector<MYSQL_ROW_OFFSET> rowOffsets_;
  std::vector<TDbMySQLFieldOrigin> fieldOrigins_;
  std::vector<TDbMySQLValueForm> valueForms_;
  // Per column: a date or timestamp field (whose zero date reads as null),
  // and its scale (the decimals of its texts).
  std::vector<uint8_t> dateColumns_;  // bytes, not bits: asked on every read
  // Per column: the type the client's field description gives.
  std::vector<TDbSQLType> fieldTypes_;
  std::vector<int32_t> scales_;
  // The layout of the row accessor whose column types were found to be the
  // settled ones (0: none yet).
  uint64_t settledLayout_ = 0;
};
