#pragma once
// TDbPostgreSQLResultSet: the read-only result of a query that a
// PostgreSQL statement has just run: scrollable over the client's whole
// result, or forward only over a stream whose rows the client holds one at
// a time (see the constructor). Values arrive as texts and are converted
// by the typed getters. Only binary (bytea) columns are decoded from the
// server's binary text, in whichever of its output formats the session
// writes; every other text is read as it stands (a bpchar value without
// its trailing blanks), but a boolean reads as the layer's "True" or
// "False" and a money value as its exact number, without currency sign and
// thousands separators (the session writes money in the C locale's form).
//
// The client result belongs to the server session the query ran in: when
// that session ends (the connection is closed), the result is freed with it
// and every later read raises "Connection is not opened yet".

#include <libpq-fe.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbc/abstract_result_set.h"
#include "db/dbc/row_accessor.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_value_conversion.h"
#include "db/drivers/postgresql/postgresql_session.h"

class TDbPostgreSQLResultSet : public TDbAbstractResultSet, public IDbRowSource {
 public:
  // Takes over `result` (the rows of the query `sql` just run in
  // `session`) and opens; the statement is required (its connection has the
  // catalog and the oid-as-blob setting). With `streamed`, `result` is the
  // first row of a result the server sends row by row (SendQuery): the
  // result set then reads forward only, each row as it arrives, and the
  // connection is busy until the last row is read (or the result set is
  // closed, which reads the rest).
  TDbPostgreSQLResultSet(const Ref<TDbPostgreSQLSession>& session,
                         const Ref<IDbStatement>& statement, const std::string& sql,
                         TDbPostgreSQLResult& result, bool streamed = false);

  // "Live query is not supported by this class" for an updatable result
  // set; "Cannot retrieve Resultset data" without a client result.
  void Open() override;
  // One row on, also in forward-only mode.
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
  // A large object (a lazily read TDbPostgreSQLBlob) for an oid column of an
  // oid-as-blob connection; otherwise a copy of the value (binary decoded
  // once), an empty blob for null.
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;
  bool MoveAbsolute(int32_t row) override;
  // Converts the current row's texts straight into the row buffer, as the
  // typed getters would.
  void FetchInto(TDbRowAccessor& accessor) override;
  bool HoldsConnection() override { return streamed_ && !streamEnded_; }
  // A result received whole: the client has every row.
  bool RowsInClientMemory() override { return !streamed_; }

  // Raises the precision of every text and byte column to the longest
  // value the result holds, so that a row cache made over the result keeps
  // each value whole. Columns whose declared length bounds their values
  // (char(n), varchar(n) in a single-byte client encoding) are not read.
  // A date or timestamp column holding a value no date-time holds (an
  // endless date, a date before Christ) is retyped as text: the cache then
  // keeps every value of it as the server's text.
  void FitColumnsToValues();
  // Whether the current row holds, in a date or timestamp column, a value
  // no date-time holds (a cache laid out before the rows of a stream
  // arrived cannot take it).
  bool RowHasDateWithoutDayCount();
  // Per column: its values are date-time texts the layer's date-time
  // getters read as the server means them (a time with a time zone, a date
  // column retyped as text by FitColumnsToValues).
  std::vector<bool> MomentTextColumns() const;
  // Per column: a moment with a time zone read as the session's local time
  // (its offset dropped), held as a timestamp.
  std::vector<bool> SessionMomentColumns() const;
  // The value of type T (a date-time getter's) of a server text of such a
  // column: its offset from UTC dropped (the value is the time it shows);
  // an endless date or a date before Christ raises.
  template <TDbSQLType T>
  static TDbGetterValue<T> ReadMomentOfText(std::string_view text);
  // Frees the client's rows once a cache holds them (a stream's unread rows
  // are read first): the result set stays open with its column
  // descriptions, past its last row.
  void ReleaseRows();
  // Whether a row cache can be laid out before the rows of a stream arrive:
  // every text and byte column has a bound that holds its values.
  bool StreamFitsLayout();
  // Reads the rest of a stream into one complete client result, which the
  // result set then reads as a whole (scrolling, FitColumnsToValues).
  void GatherStream();

 private:
  // How a column's text is read.
  // tfZoned: a time or timestamp with a time zone, whose typed readings
  // drop the offset that follows the time.
  enum TDbTextForm : uint8_t { tfPlain, tfBinary, tfBlankPadded, tfMoney, tfZoned };

  // The getter of T: the text read as the column's own type and converted
  // to T as the row cache converts it, so that both read paths agree; text
  // columns are read as T directly.
  template <TDbSQLType T>
  TDbGetterValue<T> Read(int32_t columnIndex);
  // Read's conversion of a column read as its own type `own` (not T).
  template <TDbSQLType T>
  [[gnu::noinline]] TDbGetterValue<T> ReadThroughOwnType(TDbSQLType own, std::string_view text,
                                                         int32_t columnIndex);
  // The current row's text of the column after the row and index checks
  // (empty for null), read as the column's form tells; sets LastWasNull.
  std::string_view RawText(int32_t columnIndex);
  // Raises for a missing row or a column out of range (RawText, IsNull).
  void CheckRowAndColumn(int32_t columnIndex);
  // A text of a form other than the plain one, read as its form tells.
  std::string_view FormedText(TDbTextForm form, std::string_view text);
  // The row-availability check: "Row data is not available", or the closed
  // session's error when the client result went with it.
  void CheckRow();
  // The column's type from the server's type identifier.
  void DefineColumnType(TDbColumnInfo& column, Oid typeOid, bool oidAsBlob);
  // The client row of the current row: its own result's only row when
  // streamed.
  int ClientRow() const { return streamed_ ? 0 : RowNo - 1; }
  // Reads the unread results of a stream, so that the connection is free.
  void EndStream();

  Ref<TDbPostgreSQLSession> Session;
  IDbPostgreSQLPlainDriver* PlainDriver;
  // The client's value readers, called directly for every value read.
  TDbPostgreSQLRowCalls rowCalls_;
  TDbPostgreSQLResult result_;
  PGresult* QueryHandle = nullptr;
  int fieldCount_ = 0;
  // Per column: the form of its texts.
  std::vector<TDbTextForm> forms_;
  // Per column: its precision is the most characters a value can have.
  std::vector<bool> bounded_;
  // Per column: a numeric without declared precision (sized by its values).
  std::vector<bool> unsized_;
  // Per column: the server's date-time type (date, timestamp, timestamptz)
  // whose values may include ones no date-time holds.
  std::vector<bool> dated_;
  // Per column: a date-time text (see MomentTextColumns).
  std::vector<bool> momentTexts_;
  // Per column: its own type as the result describes it first.
  std::vector<TDbSQLType> ownTypes_;
  // Whether oid columns are large objects (the connection's setting).
  bool oidAsBlob_ = false;
  // The client's rows were freed after a cache took them.
  bool rowsReleased_ = false;
  // A decoded binary value, kept for the string view handed out.
  std::string decoded_;
  // The result is read row by row as the server sends it.
  bool streamed_ = false;
  // The first row of the stream is held but not moved to yet.
  bool pendingFirst_ = false;
  // The stream failed at a row: every later move raises its error again
  // (the rows after it never arrive, so the result cannot end quietly).
  std::optional<EDbSQLException> streamFailure_;
  // Every row of the stream was read.
  bool streamEnded_ = false;
  std::string sql_;
  // Rolled back when a stream fails in auto-commit mode.
  Ref<IDbConnection> connection_;
};
