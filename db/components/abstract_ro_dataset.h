#pragma once
// TDbAbstractRODataset: the base of the query datasets. It shows the rows of
// one SQL query as a dataset of the platform's dataset model: it prepares
// the query on the connection component's connection, binds the dataset's
// parameters, opens the result as a scrollable result set, fetches rows
// only as far as a request needs them, and copies each shown row into a
// record buffer, which is a row buffer of a row accessor with one column per
// field (data, calculated and lookup fields alike). The class is read-only;
// the updatable dataset derives from it, sets RequestLive and overrides the
// editing operations.
//
// Rows: FetchedRowCount rows have been read from the result set; the
// visible ones (RowIsVisible) are listed in VisibleRows by their result-set
// row number, in display order; CurrentPosition is the 1-based position of
// the current record in VisibleRows (0: before the first). A record buffer's
// Index is its row number, which is also the record's bookmark (4 bytes).
//
// Thread rule: a dataset belongs to the thread of the forms; nothing is
// locked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/components/dataset_utils.h"
#include "db/components/sql_strings.h"
#include "db/core/execution_stack.h"
#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/row_accessor.h"
#include "platform/data/data_link.h"
#include "platform/data/data_set.h"
#include "platform/data/master_data_link.h"
#include "platform/data/params.h"
#include "platform/rtl/string_list.h"

class TDbConnection;
class TDbAbstractRODataset;
class IDbExpression;

enum TDbDatasetOption : uint8_t {
  doOemTranslate,
  doCalcDefaults,
  doAlwaysDetailResync,
  doSmartOpen
};
using TDbDatasetOptions = TSet<TDbDatasetOption>;

// The link to the data source whose dataset supplies parameter values by
// field name. A new record or a newly opened source dataset re-opens the
// owning dataset with the new values.
class TDbDataLink : public TDataLink {
 public:
  explicit TDbDataLink(TDbAbstractRODataset* Dataset) : dataset_(Dataset) {}
  TDbAbstractRODataset* Dataset() const { return dataset_; }

 protected:
  void ActiveChanged() override;
  void RecordChanged(TField* Field) override;

 private:
  TDbAbstractRODataset* dataset_;
};

class TDbAbstractRODataset : public TDataSet {
 public:
  explicit TDbAbstractRODataset(TComponent* AOwner);
  // Closes the dataset and lets go of the connection component.
  ~TDbAbstractRODataset() override;

  // Registers the class and its "Connection" property, through which a
  // connection component that goes away lets its datasets go. The
  // constructor calls it; calling it again changes nothing.
  static void RegisterClass();

  // --- Properties ------------------------------------------------------------
  TDbConnection* Connection() const { return connection_; }
  // Closes the dataset, drops the prepared statement and moves the dataset's
  // registration to the new component.
  void SetConnection(TDbConnection* Value);
  // The query text; its changes re-create the parameters (values of names
  // that remain are kept) and close the dataset.
  TDbSQLStrings* SQL() const { return sql_.get(); }
  // Copies the lines.
  void SetSQL(TStrings* Value);
  bool ParamCheck() const;
  void SetParamCheck(bool Value);
  TParams* Params() const { return params_.get(); }
  // Copies the values of the same-named parameters.
  void SetParams(TParams* Value);
  TParam* ParamByName(const std::string& Name) const { return params_->ParamByName(Name); }
  // Name=value options handed to the statement.
  TStrings* Properties() const { return properties_.get(); }
  void SetProperties(TStrings* Value);
  TDbDatasetOptions Options() const { return options_; }
  void SetOptions(TDbDatasetOptions Value) { options_ = Value; }
  TUpdateStatusSet ShowRecordTypes() const { return showRecordTypes_; }
  // Shows the rows whose update status is in the set (deleted rows of a
  // cached result only with usDeleted).
  void SetShowRecordTypes(TUpdateStatusSet Value);
  // The data source whose dataset supplies parameter values by name. A data
  // source that takes its values from this dataset raises EDbDatabaseError
  // "Datasource makes a circular link".
  TDataSource* DataSource() const { return paramSourceLink_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TDataSource* GetDataSource() override;

  // Client-side master/detail: only the rows whose IndexFieldNames fields
  // (";" list) equal the MasterFields of the master's current record are
  // shown; the query is not run again when the master moves.
  TDataSource* MasterSource() const { return masterLink_->DataSource(); }
  void SetMasterSource(TDataSource* Value);
  std::string MasterFields() const { return masterLink_->FieldNames(); }
  void SetMasterFields(const std::string& Value);
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const std::string& Value);

  // Client-side sorting of the fetched rows ("druh DESC, odruda"); the
  // current record stays the same row. Empty: fetch order.
  const std::string& SortedFields() const { return sortedFields_; }
  void SetSortedFields(const std::string& Value);

  // The filter text is parsed by the expression engine (never pasted into
  // SQL) and tested on each fetched row, as is OnFilterRecord, while
  // Filtered is on. A text that does not parse raises here.
  void SetFilterText(const std::string& Value) override;
  void SetFiltered(bool Value) override;

  // The update count of the last ExecSQL.
  int32_t RowsAffected() const { return affectedRowCount_; }
  // Whether the session's texts (and the names of the dataset's field
  // lists) are UTF-8, as the last opening found them.
  bool Utf8Texts() const { return utf8Texts_; }
  // The open result set, null while closed.
  const Ref<IDbResultSet>& ResultSet() const { return queryResult_; }

  // --- Operations ------------------------------------------------------------
  // Runs the (single) statement without a result: closes the dataset first,
  // prepares (or reuses) the statement, binds the parameters, executes;
  // RowsAffected gives the update count.
  virtual void ExecSQL();

  // Moves to the first visible row whose KeyFields (";" or "," list) match
  // KeyValues (one value or a variant array); fetches rows only until one
  // matches. "Incorrect number of search field values" when the counts
  // differ.
  bool Locate(const std::string& KeyFields, const Variant& KeyValues,
              TLocateOptions Options) override;
  // The ResultFields values (one value or a variant array) of the first
  // visible row whose KeyFields match exactly; Null when none does. The
  // cursor does not move.
  Variant Lookup(const std::string& KeyFields, const Variant& KeyValues,
                 const std::string& ResultFields) override;
  // The find operations: the next (previous) visible row that passes the
  // filter, even while Filtered is off.
  bool FindRecord(bool Restart, bool GoForward) override;
  // Closes and re-opens the dataset when its parameter data source's
  // dataset is open and not in set-key state.
  void ReopenForParamSource();
  // --- Provider operations ---------------------------------------------------
  bool PSIsSQLSupported() override { return true; }
  bool PSIsSQLBased() override { return true; }
  // Connected, an isolation level other than tiNone, and no auto-commit.
  bool PSInTransaction() override;
  // In manual-commit mode: the connection component's Commit or Rollback.
  void PSEndTransaction(bool Commit) override;
  // Connects when needed; in auto-commit mode opens an explicit transaction
  // (which PSEndTransaction ends); in manual-commit mode the connection is
  // in one already.
  void PSStartTransaction() override;
  void PSExecute() override { ExecSQL(); }
  // Runs ASQL with AParams bound by position, each with its full type; the
  // update count. 0 without a connection component.
  int PSExecuteStatement(const std::string& ASQL, TParams* AParams) override;
  TParams* PSGetParams() override { return Params(); }
  void PSSetParams(TParams* AParams) override;
  void PSSetCommandText(const std::string& CommandText) override;
  // The first character of the database's identifier quote; a double quote
  // without a connection component.
  std::string PSGetQuoteChar() override;
  // The full name of the one table the SELECT reads, else "".
  std::string PSGetTableName() override;
  // Refreshes an open dataset and goes to its first record.
  void PSReset() override;
  // The error with E's message; a database error gives its code and the
  // previous error's, others -1 for both.
  EUpdateError PSGetUpdateException(std::exception_ptr E, const EUpdateError* Prior) override;

  // Raises when closing the dataset now would lose changes not yet written;
  // the read-only dataset holds none.
  virtual void RequireNoPendingUpdates() {}

  // --- Record positions --------------------------------------------------------
  void SetRecNo(int Value) override;
  // Record numbers are meaningful only without a filter.
  bool IsSequenced() override { return !FilterActive; }
  bool BookmarkValid(const TBookmark& Bookmark) override;
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
  TUpdateStatus UpdateStatus() override;

  // --- Field data ----------------------------------------------------------------
  bool GetFieldData(TField* Field, void* Buffer) override;
  bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat) override;
  // A string field's text straight from the record's row buffer.
  int GetFieldTextView(TField* Field, std::string_view& Text) override;
  int GetBlobFieldText(TField* Field, std::string& Text) override;
  void SetFieldData(TField* Field, const void* Buffer) override;
  void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) override;
  // A string field's whole text (zero bytes included) into the row buffer.
  // A text of more characters than its column holds (the result's width,
  // counted in the characters of the connection's encoding) is refused at
  // once: "Field '%s' holds at most %d characters; the text has %d", and
  // the record keeps its value. Nothing is ever cut.
  // A float or currency field whose record keeps a decimal column whole
  // takes the digits of a decimal number text (with the format's decimal
  // separator or a point) as they are, never through a double: a number
  // the record's column has no room for is refused. Another text of such
  // a field is left to the field (false).
  bool SetFieldText(TField* Field, std::string_view Text) override;
  // A string field over a result column that holds date-time texts (the
  // driver's GetMomentTextType): ftDate or ftDateTime.
  TFieldType FieldTextsMoment(const TField* Field) const override;
  // The exact decimal text of a number field whose record keeps a decimal
  // column whole (a float or currency field over the server's decimal):
  // false for another field or a null value. The field's double is only
  // the nearest to it.
  bool GetExactNumberText(TField* Field, std::string& Text);
  // Puts a decimal number text into such a field's column of the current
  // record, whole (after the field was set to its double, which keeps the
  // field's events); false, changing nothing, for another field.
  bool SetExactNumberText(TField* Field, const std::string& Text);
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  void CloseBlob(TField*) override {}
  int Translate(const char* Source, char* Dest, bool ToOem) override;
  bool TranslatesText() const override { return options_.Contains(doOemTranslate); }

 protected:
  // --- Extension points of the query datasets --------------------------------
  // Binds parameter i+1 of Statement from the field of that name of the
  // link's dataset (when the link is active and has one), else from the
  // parameter of that name; output and result parameters and unknown names
  // leave the marker untouched.
  virtual void BindParameters(IDbPreparedStatement* Statement,
                              const std::vector<std::string>& ParamNames, TParams* AParams,
                              TDataLink* Link);
  // A prepared statement over the connection with the options plus
  // "defaults" (doCalcDefaults).
  virtual Ref<IDbPreparedStatement> PrepareQueryStatement(const std::string& SQLText,
                                                          TStrings* StatementProperties);
  // Prepares when needed, binds, sets the result options and executes; null
  // when a smart open found no result set.
  virtual Ref<IDbResultSet> OpenQueryResult(const std::string& SQLText, int32_t MaxRows);
  // Whether a fetched row is shown; the base tests that the result set can
  // stand on it and that its update status is one of ShowRecordTypes.
  virtual bool RowIsVisible(int32_t RowNumber);
  // Lists the fetched rows that are visible now (nothing is fetched), keeps
  // the current row where it is still shown and sorts when SortedFields
  // says so.
  void RebuildVisibleRows();
  void ApplySort();
  // The master's record changed: shows its detail rows (not while the
  // master is being edited, unless doAlwaysDetailResync).
  void MasterRecordChanged();
  void MasterLinkDisabled();
  // Copies the master key into a new detail record before OnNewRecord.
  void DoOnNewRecord() override;
  void DoBeforeClose() override;
  void DoBeforeRefresh() override;

  // --- The dataset model's record protocol ---------------------------------------
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  int GetRecordSize() override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  bool IsCursorOpen() override { return static_cast<bool>(queryResult_); }
  void InternalHandleException() override {}
  void InternalRefresh() override;
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalDelete() override;
  void InternalPost() override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalGotoBookmark(const void* Bookmark) override;
  void GetBookmarkData(TRecordBuffer Buffer, void* Data) override;
  void SetBookmarkData(TRecordBuffer Buffer, const void* Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  int GetRecordCount() override;
  int GetRecNo() override;
  bool GetCanModify() override { return RequestLive; }
  void CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // --- Helpers -----------------------------------------------------------------
  // "Operation is not allowed for closed dataset" (the platform's error).
  void RequireOpen();
  // "Database connection component is not assigned", else connects the
  // component. A text read before the session told how it reads SQL (its
  // character set, its string rule) is read again as the session reads it,
  // the parameters' values kept by name.
  void RequireConnectionComponent();
  // "Operation is not allowed in FORWARD ONLY mode" on a unidirectional
  // dataset.
  void RequireScrollable();
  // "SQL Query is empty" / "Cannot execute more then one query".
  void RequireSingleStatement();
  [[noreturn]] void RaiseReadOnly();
  // "Can not open a Resultset" when the dataset is open without a cursor.
  void RequireCursor();
  // Fetches until Count rows are visible (0: all rows); whether there are.
  bool FetchUpTo(int32_t Count);
  // Reads one more row; appends it to VisibleRows when it is visible.
  bool FetchNextRow();
  // The buffer the current state reads and writes, or null.
  TDbRowBuffer* GetCurrentRecordBuffer();
  // Loads the result set's current row into the accessor's buffer.
  void LoadCurrentRow();
  // Makes the row at Position (1-based, fetched as needed) current.
  void GoToPosition(int32_t Position);
  // The position (0-based) of a row in VisibleRows, fetching up to it when
  // it has not been fetched yet; -1 when it is not shown.
  int32_t PositionOfBookmark(int32_t RowNumber);
  // The position (1-based) of the first row that matches, or -1.
  int32_t FindMatchingRow(const std::string& KeyFields, const Variant& KeyValues,
                          TLocateOptions Options);
  // Moves the result set onto the row (when it is elsewhere); false when it
  // cannot stand there.
  bool MoveResultTo(int32_t RowNumber);
  // The position (0-based) of a row in Rows, or -1.
  static int32_t PositionOfRow(const std::vector<int32_t>& Rows, int32_t RowNumber);
  // The column of a field in the record buffers.
  int32_t ColumnOf(const TField* Field) const { return FieldIndexOf(fieldTable_, Field); }
  // Whether the record keeps the field's column as a decimal, whole.
  bool IsExactDecimalColumn(const TField* Field) const {
    const int32_t column = RecordAccessor ? ColumnOf(Field) : -1;
    return column >= 1 &&
           RecordAccessor->ColumnTypes()[static_cast<size_t>(column - 1)] == stBigDecimal;
  }

  // --- State shared with the updatable dataset ---------------------------------
  int32_t CurrentPosition = 0;
  int32_t FetchedRowCount = 0;
  std::vector<int32_t> VisibleRows;
  std::unique_ptr<TDbRowAccessor> RecordAccessor;
  // During a refresh, the accessor of the record buffers' layout until the
  // new opening has its own (InternalRefresh).
  std::unique_ptr<TDbRowAccessor> retiredAccessor_;
  // A refresh found the columns no longer fit the default fields (another
  // type, name or count): they are made anew (InternalInitFieldDefs).
  bool fieldsOutdated_ = false;
  TDbRowBuffer* OldValueBuffer = nullptr;
  TDbRowBuffer* NewValueBuffer = nullptr;
  bool RequestLive = false;
  bool Refreshing = false;
  bool FilterActive = false;

  const TDbFieldTable& FieldTable() const { return fieldTable_; }
  // Whether the open result set fills the record buffers itself.
  bool RowsFilledBySource() const { return rowSource_ != nullptr; }
  const Ref<IDbPreparedStatement>& PreparedQuery() const { return preparedQuery_; }

 private:
  // SetFieldData's work; a string field's whole text, or a decimal
  // column's exact number text, in Text when given.
  void PutFieldData(TField* Field, const void* Buffer, const std::string_view* Text);
  void SqlChanged();
  // Whether the dataset takes values from Source, through its parameter or
  // master link, directly or through other datasets.
  bool IsLinkedThrough(TDataSource* Source);
  bool FilterTextAccepts(int32_t RowNumber);
  bool FilterEventAccepts(int32_t RowNumber);
  bool MatchesMaster();
  void BindDetailKeyFields();
  // The row shown at the current position, or 0.
  int32_t CurrentRowNumber() const;
  // After the visible rows changed: the current position of Row (1 when it
  // is gone, 0 when nothing is shown), then the window refilled.
  void PlaceAfterChange(int32_t Row);
  // Sorts VisibleRows by SortedFields (fetch order when empty) and keeps
  // KeepRow current.
  void SortVisibleRows(int32_t KeepRow);
  void ReleasePreparedQuery();
  void DropStalePreparedQuery();
  void FreeValueBuffers();

  TDbConnection* connection_ = nullptr;
  std::unique_ptr<TDbSQLStrings> sql_;
  std::unique_ptr<TParams> params_;
  std::unique_ptr<TStringList> properties_;
  std::unique_ptr<TDbDataLink> paramSourceLink_;
  std::unique_ptr<TMasterDataLink> masterLink_;
  std::string indexFieldNames_;
  std::vector<TField*> detailKeyFields_;
  std::string sortedFields_;
  Ref<IDbExpression> filterExpression_;
  TDbExecutionStack filterStack_;
  std::vector<TField*> filterFields_;
  bool filterFieldsBound_ = false;
  // The filter was parsed for a UTF-8 session's texts (its text constants
  // wide); parsed again when the opened session's texts differ.
  bool filterUtf8_ = false;
  TUpdateStatusSet showRecordTypes_{usUnmodified, usModified, usInserted};
  TDbDatasetOptions options_{doCalcDefaults};
  // The driver hands the texts in UTF-8 (TDbConnection::ClientCodePage): a
  // string field's record keeps four bytes for each character of its
  // column's width, and Locate, Lookup, the filter and SortedFields take its
  // texts' case and order by their characters.
  bool utf8Texts_ = false;
  Ref<IDbPreparedStatement> preparedQuery_;
  Ref<IDbResultSet> queryResult_;
  TDbFieldTable fieldTable_;
  int32_t affectedRowCount_ = 0;
  // The result set has said it has no more rows.
  bool endOfRows_ = false;
  // Settled at open: the result set holds every row in the client's
  // memory (RowsInClientMemory).
  bool rowsInClientMemory_ = false;
  // Set at open: the result's column count, and whether any field is
  // calculated or looked up (only then are a record's fields computed).
  int32_t resultColumnCount_ = 0;
  bool hasCalcFields_ = false;
  // When every field is the result's column of the same number and type,
  // rows are filled by the result set itself (it holds a row source); the
  // TIME columns are then checked for midnight read as null.
  IDbRowSource* rowSource_ = nullptr;
  std::vector<int32_t> timeColumns_;
  void ChooseRowLoading();

  // How a field reads straight from the record buffer while browsing,
  // settled per column at open: the field, the column's slot in the buffer
  // and what its value area holds for the field (drNone: the general way).
  // (The kinds from drString on are no fixed-size values.)
  enum TDbDirectRead : uint8_t {
    drNone,
    drShort,
    drInt,
    drLong,
    drDouble,
    drTimestamp,
    drString,
    drBlob
  };
  struct TDbDirectColumn {
    const TField* Field = nullptr;
    int32_t Offset = 0;
    // For drString: the bytes of the text area before its stored length.
    int32_t Width = 0;
    TDbDirectRead Read = drNone;
  };
  std::vector<TDbDirectColumn> directColumns_;
  size_t directCount_ = 0;
  // Settled with the direct columns: the class keeps the platform's
  // DataConvert, so a date-time's way to its exchange form is known.
  bool baseDataConvert_ = false;
  void SettleDirectColumns();
  // The direct reading of a field in the browse state (null: none); Row
  // receives the record's buffer (null: no record).
  const TDbDirectColumn* DirectColumnOf(const TField* Field, TDbRowBuffer*& Row) const;
  // GetFieldData and GetFieldTextView the general way.
  [[gnu::noinline]] bool GetFieldDataChecked(TField* Field, void* Buffer, bool NativeFormat);
  // GetFieldData of a browsed date-time field from its record slot.
  [[gnu::noinline]] bool GetTimestampFieldData(TField* Field, const uint8_t* Slot, void* Buffer,
                                               bool NativeFormat);
  [[gnu::noinline]] int GetFieldTextViewChecked(TField* Field, std::string_view& Text);
};
