#include "db/components/abstract_ro_dataset.h"

#include <algorithm>
#include <cstring>

#include "db/components/blob_stream.h"
#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/components/sql_strings.h"
#include "db/core/exact_text.h"
#include "db/core/expression.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/variant_conversion.h"
#include "db/dbc/abstract_cached_result_set.h"
#include "db/dbc/dbc_utils.h"
#include "platform/data/data_classes.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/data/fields.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/text.h"

namespace {

// The last day number whose milliseconds survive the way to a double and
// back (see GetFieldData); 9999-12-31 is day 3,652,059.
constexpr int32_t kExactStampDays = 1 << 22;

TDbRowBuffer* RowOf(TRecordBuffer Buffer) { return reinterpret_cast<TDbRowBuffer*>(Buffer); }

bool IsBlobType(TFieldType Type) {
  return Type == ftBlob || Type == ftMemo || Type == ftGraphic || Type == ftFmtMemo;
}

template <typename T>
void PutNative(void* Buffer, T Value) {
  std::memcpy(Buffer, &Value, sizeof Value);
}

template <typename T>
T GetNative(const void* Buffer) {
  T value;
  std::memcpy(&value, Buffer, sizeof value);
  return value;
}

}  // namespace

// --- Construction ----------------------------------------------------------------

TDbAbstractRODataset::TDbAbstractRODataset(TComponent* AOwner)
    : TDataSet(AOwner),
      sql_(std::make_unique<TDbSQLStrings>()),
      params_(std::make_unique<TParams>(this)),
      properties_(std::make_unique<TStringList>()),
      paramSourceLink_(std::make_unique<TDbDataLink>(this)),
      masterLink_(std::make_unique<TMasterDataLink>(this)),
      filterExpression_(new TDbExpression()) {
  sql_->SetMultiStatements(false);
  sql_->SetDataset(this);
  // A new text closes the dataset: refused before the text changes while
  // closing would lose changes.
  sql_->OnChanging = [this](TObject*) { RequireNoPendingUpdates(); };
  sql_->OnChange = [this](TObject*) { SqlChanged(); };
  masterLink_->OnMasterChange = [this](TObject*) { MasterRecordChanged(); };
  masterLink_->OnMasterDisable = [this](TObject*) { MasterLinkDisabled(); };
  SetBookmarkSize(static_cast<int>(sizeof(int32_t)));
  static const bool registered = (RegisterClass(), true);
  (void)registered;
}

void TDbAbstractRODataset::RegisterClass() {
  RegisterDataSetClass();
  TClassRegistrar<TDbAbstractRODataset>("TDbAbstractRODataset", "TDataSet")
      .Component("Connection", &TDbAbstractRODataset::Connection,
                 &TDbAbstractRODataset::SetConnection, "TDbConnection");
}

TDbAbstractRODataset::~TDbAbstractRODataset() {
  try {
    if (Active()) Close();
  } catch (...) {
    // A dataset that goes cannot report; its cursor is gone anyway.
  }
  if (connection_) {
    try {
      connection_->DetachDataset(this);
    } catch (...) {
    }
    connection_ = nullptr;
  }
  sql_->OnChanging = nullptr;
  sql_->OnChange = nullptr;
  paramSourceLink_->SetDataSource(nullptr);
  masterLink_->OnMasterChange = nullptr;
  masterLink_->OnMasterDisable = nullptr;
  masterLink_->SetDataSource(nullptr);
}

// --- Properties ------------------------------------------------------------------

void TDbAbstractRODataset::SetConnection(TDbConnection* Value) {
  if (Value == connection_) return;
  if (Active()) Close();
  ReleasePreparedQuery();
  if (connection_) connection_->DetachDataset(this);
  connection_ = Value;
  if (connection_) connection_->AttachDataset(this);
  // The text is read with the tokenizer of the new connection's driver.
  sql_->RebuildAll();
  SqlChanged();
}

void TDbAbstractRODataset::SetSQL(TStrings* Value) {
  if (Value)
    sql_->Assign(Value);
  else
    sql_->Clear();
}

bool TDbAbstractRODataset::ParamCheck() const { return sql_->ParamCheck(); }

void TDbAbstractRODataset::SetParamCheck(bool Value) {
  sql_->SetParamCheck(Value);
  SqlChanged();
}

void TDbAbstractRODataset::SetParams(TParams* Value) {
  if (Value) params_->AssignValues(Value);
}

void TDbAbstractRODataset::SetProperties(TStrings* Value) {
  if (Value)
    properties_->Assign(Value);
  else
    properties_->Clear();
}

void TDbAbstractRODataset::SetDataSource(TDataSource* Value) {
  if (IsLinkedThrough(Value)) throw EDbDatabaseError(SCircularLink);
  if (TDataSource* old = paramSourceLink_->DataSource()) old->RemoveFreeNotification(this);
  paramSourceLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TDbAbstractRODataset::SqlChanged() {
  FieldDefs()->Clear();
  if (Active()) Close();
  // The statement was prepared for the old text.
  ReleasePreparedQuery();
  sql_->UpdateParams(params_.get());
}

void TDbAbstractRODataset::ReleasePreparedQuery() {
  if (!preparedQuery_) return;
  Ref<IDbPreparedStatement> statement = std::move(preparedQuery_);
  try {
    statement->Close();
  } catch (...) {
    // The statement goes with its connection's trouble; nothing to keep.
  }
}

void TDbAbstractRODataset::DropStalePreparedQuery() {
  if (!preparedQuery_) return;
  // A statement of a connection that has been closed, or replaced by a
  // reconnect, cannot run again.
  const Ref<IDbConnection> owner = preparedQuery_->GetConnection();
  if (!owner || owner.Get() != connection_->DbcConnection().Get() || owner->IsClosed())
    ReleasePreparedQuery();
}

void TDbAbstractRODataset::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (connection_ && AComponent == static_cast<TComponent*>(connection_)) {
    // The component is going away: close without detaching from it.
    try {
      if (Active()) Close();
    } catch (...) {
    }
    preparedQuery_ = nullptr;
    connection_ = nullptr;
  }
  if (AComponent == static_cast<TComponent*>(paramSourceLink_->DataSource()))
    paramSourceLink_->SetDataSource(nullptr);
  if (AComponent == static_cast<TComponent*>(masterLink_->DataSource())) {
    masterLink_->SetDataSource(nullptr);
    if (!ComponentState().Contains(csDestroying)) RebuildVisibleRows();
  }
}

void TDbAbstractRODataset::DoBeforeClose() {
  RequireNoPendingUpdates();
  TDataSet::DoBeforeClose();
}

void TDbAbstractRODataset::DoBeforeRefresh() {
  RequireNoPendingUpdates();
  TDataSet::DoBeforeRefresh();
}

// --- Checks ----------------------------------------------------------------------

void TDbAbstractRODataset::RequireOpen() {
  if (!Active()) DatabaseError(SOperationIsNotAllowedClosed, this);
}

void TDbAbstractRODataset::RequireConnectionComponent() {
  if (!connection_) throw EDbDatabaseError(SConnectionIsNotAssigned);
  connection_->Connect();
  if (sql_->ReadAgainIfReadOtherwise()) {
    ReleasePreparedQuery();
    sql_->UpdateParams(params_.get());
  }
}

void TDbAbstractRODataset::RequireScrollable() {
  if (IsUniDirectional()) throw EDbDatabaseError(SOperationIsNotAllowedForwardOnly);
}

void TDbAbstractRODataset::RequireSingleStatement() {
  const int32_t count = sql_->StatementCount();
  // A text that is empty or only blanks is passed through as one empty
  // statement; it is no query either.
  if (count == 0 || (count == 1 && Trim(sql_->Statements(0)->SQL()).empty()))
    throw EDbDatabaseError(SQueryIsEmpty);
  if (count > 1) throw EDbDatabaseError(SCanNotExecuteMoreQueries);
}

void TDbAbstractRODataset::RaiseReadOnly() {
  throw EDbDatabaseError(SOperationIsNotAllowedReadOnly);
}

// --- Statements --------------------------------------------------------------------

void TDbAbstractRODataset::BindParameters(IDbPreparedStatement* Statement,
                                          const std::vector<std::string>& ParamNames,
                                          TParams* AParams, TDataLink* Link) {
  TDataSet* source = Link && Link->Active() ? Link->DataSet() : nullptr;
  for (size_t i = 0; i < ParamNames.size(); ++i) {
    const auto index = static_cast<int32_t>(i + 1);
    if (source) {
      if (TField* field = source->FindField(ParamNames[i])) {
        TParam value;
        value.AssignField(field);
        SetStatementParam(Statement, index, value);
        continue;
      }
    }
    const TParam* param = AParams ? AParams->FindParam(ParamNames[i]) : nullptr;
    if (!param || param->ParamType() == ptOutput || param->ParamType() == ptResult) continue;
    SetStatementParam(Statement, index, *param);
  }
}

Ref<IDbPreparedStatement> TDbAbstractRODataset::PrepareQueryStatement(
    const std::string& SQLText, TStrings* StatementProperties) {
  TStringList options;
  if (StatementProperties) options.Assign(StatementProperties);
  options.SetValues("defaults", options_.Contains(doCalcDefaults) ? "true" : "false");
  return connection_->DbcConnection()->PrepareStatementWithParams(SQLText, &options);
}

Ref<IDbResultSet> TDbAbstractRODataset::OpenQueryResult(const std::string& SQLText,
                                                        int32_t MaxRows) {
  TDbHourGlassBracket hourGlass(connection_);
  DropStalePreparedQuery();
  if (!preparedQuery_) preparedQuery_ = PrepareQueryStatement(SQLText, properties_.get());
  BindParameters(preparedQuery_.Get(), sql_->Statements(0)->ParamNamesArray(), params_.get(),
                 paramSourceLink_.get());
  preparedQuery_->SetResultSetConcurrency(RequestLive ? raUpdatable : raReadOnly);
  preparedQuery_->SetFetchDirection(foForward);
  preparedQuery_->SetResultSetType(IsUniDirectional() ? rkForwardOnly : rkScrollInsensitive);
  if (MaxRows > 0) preparedQuery_->SetMaxRows(MaxRows);
  if (options_.Contains(doSmartOpen)) {
    if (preparedQuery_->ExecutePrepared()) return preparedQuery_->GetResultSet();
    return nullptr;
  }
  return preparedQuery_->ExecuteQueryPrepared();
}

void TDbAbstractRODataset::ExecSQL() {
  if (!connection_) throw EDbDatabaseError(SConnectionIsNotAssigned);
  TDbHourGlassBracket hourGlass(connection_);
  if (Active()) Close();
  RequireSingleStatement();
  CheckInactive();
  RequireConnectionComponent();
  DropStalePreparedQuery();
  if (!preparedQuery_)
    preparedQuery_ = PrepareQueryStatement(sql_->Statements(0)->SQL(), properties_.get());
  BindParameters(preparedQuery_.Get(), sql_->Statements(0)->ParamNamesArray(), params_.get(),
                 paramSourceLink_.get());
  affectedRowCount_ = preparedQuery_->ExecuteUpdatePrepared();
}

// --- Opening and closing ------------------------------------------------------------

void TDbAbstractRODataset::InternalOpen() {
  RequireSingleStatement();
  RequireConnectionComponent();
  CurrentPosition = 0;
  FetchedRowCount = 0;
  VisibleRows.clear();
  endOfRows_ = false;

  TDbHourGlassBracket hourGlass(connection_);
  queryResult_ = OpenQueryResult(sql_->Statements(0)->SQL(), -1);
  rowsInClientMemory_ = queryResult_ && queryResult_->RowsInClientMemory();
  if (!queryResult_) {
    if (options_.Contains(doSmartOpen)) return;
    throw Exception(SCanNotOpenResultSet);
  }
  InternalInitFieldDefs();
  // (A refresh whose columns no longer fit the default fields makes them
  // anew, as an opening does.)
  if (DefaultFields() && !Refreshing) CreateFields();
  if (DefaultFields() && Refreshing && fieldsOutdated_) RemakeDefaultFields();
  BindFields(true);
  fieldTable_.clear();
  for (int i = 0; i < Fields()->Count(); ++i) fieldTable_.push_back(Fields()->Fields(i));
  fieldTable_ = BuildFieldIndexTable(fieldTable_);
  // The filter's variables and the detail keys name the new fields.
  filterFieldsBound_ = false;
  filterFields_.clear();
  BindDetailKeyFields();
  resultColumnCount_ = queryResult_->GetMetadata()->GetColumnCount();
  hasCalcFields_ = std::any_of(fieldTable_.begin(), fieldTable_.end(),
                               [](const TField* field) { return field->FieldKind() != fkData; });
  {
    const std::unique_ptr<TDbColumnInfoList> columns =
        FieldsToColumnInfos(fieldTable_, queryResult_->GetMetadata().Get());
    RecordAccessor = std::make_unique<TDbRowAccessor>(*columns);
  }
  // A record of 64 KB or more is refused.
  if (RecordAccessor->RowSize() >= 65536) RaiseRangeError();
  ChooseRowLoading();
  SettleDirectColumns();
  OldValueBuffer = RecordAccessor->AllocateBuffer();
  NewValueBuffer = RecordAccessor->AllocateBuffer();
  OldValueBuffer->Index = -1;
  NewValueBuffer->Index = -1;
}

void TDbAbstractRODataset::InternalInitFieldDefs() {
  FieldDefs()->Clear();
  // The texts are read by the character set the driver hands them in.
  utf8Texts_ = connection_ && IsUtf8CodePage(connection_->ClientCodePage());
  Ref<IDbResultSet> result = queryResult_;
  const bool temporary = !result;
  if (temporary) {
    RequireSingleStatement();
    RequireConnectionComponent();
    result = OpenQueryResult(sql_->Statements(0)->SQL(), 0);
    if (!result) throw Exception(SCanNotOpenResultSet);
  }
  try {
    const Ref<IDbResultSetMetadata> metadata = result->GetMetadata();
    const int32_t count = metadata->GetColumnCount();
    for (int32_t i = 1; i <= count; ++i) {
      TFieldType type = DbcTypeToFieldType(metadata->GetColumnType(i));
      int32_t size = type == ftString || type == ftBytes || type == ftWideString
                         ? metadata->GetPrecision(i)
                         : 0;
      // Room for the bytes of as many UTF-8 characters as the column holds.
      if (type == ftString && utf8Texts_ && size > 0 && size <= 0x7fffffff / 4) size *= 4;
      const std::string label = metadata->GetColumnLabel(i);
      std::string name = label;
      for (int n = 1; FieldDefs()->IndexOf(name) >= 0; ++n) name = Format("%s_%d", {label, n});
      // A date column read as texts at one opening (a value of it had no
      // day count) and as dates at the next: the string field made for
      // its texts keeps reading them (FieldTextsMoment).
      if (Refreshing && (type == ftDate || type == ftDateTime)) {
        const TField* field = FindField(name);
        if (field && field->DataType() == ftString) {
          type = ftString;
          size = field->Size();
        }
      }
      TFieldDef* def = FieldDefs()->Add(name, type, size, false, i);
      def->SetRequired(metadata->IsNullable(i) == nlNoNulls);
      if (metadata->IsReadOnly(i)) {
        TFieldAttributes attributes = def->Attributes();
        attributes.Include(faReadonly);
        def->SetAttributes(attributes);
      }
      def->SetPrecision(metadata->GetPrecision(i));
    }
    // A refresh after another program changed the columns' types (a date
    // column the server now reads as texts) or the table's columns: fields
    // the dataset made itself are made anew; fields the user made are
    // checked by BindFields.
    if (Refreshing && DefaultFields()) {
      int made = 0;  // the defs CreateFields makes a field of
      bool fit = true;
      for (int i = 0; fit && i < FieldDefs()->Count(); ++i) {
        const TFieldDef* def = FieldDefs()->Items(i);
        if (def->DataType() == ftUnknown || def->Attributes().Contains(faHiddenCol)) continue;
        ++made;
        const TField* field = FindField(def->Name());
        fit = field && BaseFieldType(field->DataType()) == BaseFieldType(def->DataType()) &&
              ((def->DataType() != ftBCD && def->DataType() != ftBytes &&
                def->DataType() != ftVarBytes) ||
               field->Size() == def->Size());
      }
      fieldsOutdated_ = !fit || made != Fields()->Count();
    }
  } catch (...) {
    if (temporary) {
      result->Close();
      ReleasePreparedQuery();
    }
    throw;
  }
  if (temporary) {
    result->Close();
    ReleasePreparedQuery();
  }
}

void TDbAbstractRODataset::FreeValueBuffers() {
  if (!RecordAccessor) return;
  RecordAccessor->DisposeBuffer(OldValueBuffer);
  RecordAccessor->DisposeBuffer(NewValueBuffer);
  OldValueBuffer = nullptr;
  NewValueBuffer = nullptr;
}

void TDbAbstractRODataset::InternalClose() {
  // The prepared statement stays for the next open of the same text.
  if (queryResult_) {
    Ref<IDbResultSet> result = std::move(queryResult_);
    result->Close();
  }
  rowsInClientMemory_ = false;
  rowSource_ = nullptr;
  FreeValueBuffers();
  // (A refresh keeps the accessor the record buffers were made by; a
  // closing has freed them.)
  if (Refreshing && RecordAccessor && !retiredAccessor_)
    retiredAccessor_ = std::move(RecordAccessor);
  if (!Refreshing) retiredAccessor_.reset();
  RecordAccessor.reset();
  directColumns_.clear();
  directCount_ = 0;
  if (DefaultFields() && !Refreshing) DestroyFields();
  VisibleRows.clear();
  fieldTable_.clear();
  detailKeyFields_.clear();
  filterFields_.clear();
  filterFieldsBound_ = false;
  CurrentPosition = 0;
  FetchedRowCount = 0;
  endOfRows_ = false;
}

void TDbAbstractRODataset::ChooseRowLoading() {
  rowSource_ = nullptr;
  timeColumns_.clear();
  auto* source = dynamic_cast<IDbRowSource*>(queryResult_.Get());
  if (!source || hasCalcFields_ || static_cast<int32_t>(fieldTable_.size()) != resultColumnCount_)
    return;
  const Ref<IDbResultSetMetadata> metadata = queryResult_->GetMetadata();
  const std::vector<TDbSQLType>& types = RecordAccessor->ColumnTypes();
  for (int32_t column = 1; column <= resultColumnCount_; ++column) {
    const TDbSQLType type = types[static_cast<size_t>(column - 1)];
    if (fieldTable_[static_cast<size_t>(column - 1)]->FieldNo() != column ||
        metadata->GetColumnType(column) != type)
      return;
    if (type == stTime) timeColumns_.push_back(column);
  }
  rowSource_ = source;
}

void TDbAbstractRODataset::LoadCurrentRow() {
  if (!rowSource_) {
    LoadRowFromResultSet(queryResult_.Get(), fieldTable_, RecordAccessor.get(), resultColumnCount_);
    return;
  }
  // The same values the typed getters give, converted by the result set
  // straight into the buffer.
  TDbRowBuffer* buffer = RecordAccessor->RowBuffer();
  RecordAccessor->ClearBufferForRefill(buffer);
  rowSource_->FetchInto(*RecordAccessor);
  buffer->Index = queryResult_->GetRow();
  // Midnight is a time, not NULL.
  for (const int32_t column : timeColumns_)
    if (RecordAccessor->IsNull(column) && !queryResult_->IsNull(column))
      RecordAccessor->SetTime(column, 0);
}

// --- Fetching and positioning ----------------------------------------------------------

bool TDbAbstractRODataset::MoveResultTo(int32_t RowNumber) {
  return queryResult_->GetRow() == RowNumber || queryResult_->MoveAbsolute(RowNumber);
}

bool TDbAbstractRODataset::RowIsVisible(int32_t RowNumber) {
  if (!MoveResultTo(RowNumber)) return false;
  TUpdateStatus status = usUnmodified;
  if (queryResult_->RowUpdated())
    status = usModified;
  else if (queryResult_->RowInserted())
    status = usInserted;
  else if (queryResult_->RowDeleted())
    status = usDeleted;
  if (!showRecordTypes_.Contains(status)) return false;
  if (masterLink_->Active() && !MatchesMaster()) return false;
  if (FilterActive && OnFilterRecord && !FilterEventAccepts(RowNumber)) return false;
  if (FilterActive && !filterExpression_->GetExpression().empty() && !FilterTextAccepts(RowNumber))
    return false;
  return true;
}

bool TDbAbstractRODataset::FetchNextRow() {
  if (!queryResult_) return false;
  // Once the result set has said it has no more rows it is not asked again:
  // going back to the last row to ask would walk a stored result.
  if (endOfRows_) return false;
  const bool onLastFetched = FetchedRowCount == 0 || queryResult_->GetRow() == FetchedRowCount ||
                             queryResult_->MoveAbsolute(FetchedRowCount);
  if (!onLastFetched || !queryResult_->Next()) {
    endOfRows_ = onLastFetched;
    return false;
  }
  ++FetchedRowCount;
  const int32_t row = queryResult_->GetRow();
  if (RowIsVisible(row)) VisibleRows.push_back(row);
  return true;
}

bool TDbAbstractRODataset::FetchUpTo(int32_t Count) {
  if (Count > 0 && static_cast<int32_t>(VisibleRows.size()) >= Count) return true;
  if (endOfRows_) return Count == 0;
  if (rowsInClientMemory_ && Count == static_cast<int32_t>(VisibleRows.size()) + 1) {
    // One more row of a result the client holds whole: nothing waits on
    // the server, so a walk through the rows shows no hour-glass per row.
    while (static_cast<int32_t>(VisibleRows.size()) < Count && FetchNextRow()) {
    }
    return static_cast<int32_t>(VisibleRows.size()) >= Count;
  }
  TDbHourGlassBracket hourGlass(connection_);
  if (Count == 0) {
    while (FetchNextRow()) {
    }
    return true;
  }
  while (static_cast<int32_t>(VisibleRows.size()) < Count && FetchNextRow()) {
  }
  return static_cast<int32_t>(VisibleRows.size()) >= Count;
}

TGetResult TDbAbstractRODataset::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  // A refresh that could not open the query again (its error on the way
  // to the caller) leaves no rows to show.
  if (!RecordAccessor) return GetMode == gmPrior ? grBOF : grEOF;
  TGetResult result = grOK;
  switch (GetMode) {
    case gmCurrent: {
      if (CurrentPosition < static_cast<int32_t>(VisibleRows.size())) RequireScrollable();
      if (CurrentPosition == 0) {
        if (VisibleRows.empty()) FetchNextRow();
        CurrentPosition = std::min<int32_t>(static_cast<int32_t>(VisibleRows.size()), 1);
      } else if (!FetchUpTo(CurrentPosition)) {
        CurrentPosition = std::max<int32_t>(
            1, std::min<int32_t>(static_cast<int32_t>(VisibleRows.size()), CurrentPosition));
      }
      if (VisibleRows.empty()) result = grError;
      break;
    }
    case gmNext:
      if (FetchUpTo(CurrentPosition + 1))
        ++CurrentPosition;
      else
        result = grEOF;
      break;
    case gmPrior:
      RequireScrollable();
      if (CurrentPosition >= 2 && !VisibleRows.empty())
        --CurrentPosition;
      else
        result = grBOF;
      break;
  }
  if (result == grOK) {
    const int32_t row = VisibleRows[static_cast<size_t>(CurrentPosition - 1)];
    MoveResultTo(row);
    TDbRowBuffer* buffer = RowOf(Buffer);
    RecordAccessor->SetRowBuffer(buffer);
    buffer->Index = row;
    LoadCurrentRow();
    buffer->BookmarkFlag = static_cast<uint8_t>(bfCurrent);
    if (hasCalcFields_) GetCalcFields(Buffer);
  } else if (result == grError && DoCheck) {
    throw EDbDatabaseError(SNoMoreRecords);
  }
  return result;
}

void TDbAbstractRODataset::RequireCursor() {
  // A smart open of a statement without result set has no rows to move in.
  if (!queryResult_) throw EDbDatabaseError(SCanNotOpenResultSet);
}

void TDbAbstractRODataset::InternalFirst() {
  RequireCursor();
  if (CurrentPosition > 0) RequireScrollable();
  CurrentPosition = 0;
}

void TDbAbstractRODataset::InternalLast() {
  RequireCursor();
  FetchUpTo(0);
  CurrentPosition = VisibleRows.empty() ? 0 : static_cast<int32_t>(VisibleRows.size()) + 1;
}

int TDbAbstractRODataset::GetRecordCount() {
  CheckActive();
  if (!IsUniDirectional()) FetchUpTo(0);
  return static_cast<int>(VisibleRows.size());
}

int TDbAbstractRODataset::GetRecNo() {
  if (Active()) UpdateCursorPos();
  return CurrentPosition;
}

void TDbAbstractRODataset::SetRecNo(int Value) {
  RequireOpen();
  Value = std::max(1, Value);
  if (Value < CurrentPosition) RequireScrollable();
  DoBeforeScroll();
  GoToPosition(Value);
  DoAfterScroll();
}

void TDbAbstractRODataset::GoToPosition(int32_t Position) {
  Position = std::max<int32_t>(1, Position);
  if (Position < CurrentPosition) RequireScrollable();
  CurrentPosition = FetchUpTo(Position) ? Position : static_cast<int32_t>(VisibleRows.size());
  if (State() != dsInactive) {
    const int32_t position = CurrentPosition;
    Resync({});
    // Filling the window moved the cursor; it stands on the new record, and
    // the model must place it again before it reads on.
    CurrentPosition = position;
    CursorPosChanged();
  }
}

// --- Record buffers ----------------------------------------------------------------------

TRecordBuffer TDbAbstractRODataset::AllocRecordBuffer() {
  return reinterpret_cast<TRecordBuffer>(RecordAccessor->AllocateBuffer());
}

void TDbAbstractRODataset::FreeRecordBuffer(TRecordBuffer& Buffer) {
  // (Between a refresh's closing and its end the buffers are of the
  // retired accessor's layout.)
  if (retiredAccessor_)
    retiredAccessor_->DisposeBuffer(RowOf(Buffer));
  else if (RecordAccessor)
    RecordAccessor->DisposeBuffer(RowOf(Buffer));
  Buffer = nullptr;
}

int TDbAbstractRODataset::GetRecordSize() { return RecordAccessor ? RecordAccessor->RowSize() : 0; }

void TDbAbstractRODataset::InternalInitRecord(TRecordBuffer Buffer) {
  RecordAccessor->ClearBuffer(RowOf(Buffer));
}

void TDbAbstractRODataset::ClearCalcFields(TRecordBuffer Buffer) {
  if (!RecordAccessor) return;
  RecordAccessor->SetRowBuffer(RowOf(Buffer));
  for (size_t i = 0; i < fieldTable_.size(); ++i) {
    const TFieldKind kind = fieldTable_[i]->FieldKind();
    if (kind == fkCalculated || kind == fkLookup)
      RecordAccessor->SetNull(static_cast<int32_t>(i + 1));
  }
}

TDbRowBuffer* TDbAbstractRODataset::GetCurrentRecordBuffer() {
  switch (State()) {
    case dsBrowse:
      return IsEmpty() ? nullptr : RowOf(ActiveBuffer());
    case dsEdit:
    case dsInsert:
      return RowOf(ActiveBuffer());
    case dsCalcFields:
      return RowOf(CalcBuffer());
    case dsNewValue:
    case dsOldValue:
    case dsCurValue: {
      if (!queryResult_ || CurrentPosition < 1 ||
          CurrentPosition > static_cast<int32_t>(VisibleRows.size()))
        return nullptr;
      const int32_t row = VisibleRows[static_cast<size_t>(CurrentPosition - 1)];
      if (queryResult_->GetRow() != row) RequireScrollable();
      TDbRowBuffer* buffer = State() == dsOldValue ? OldValueBuffer : NewValueBuffer;
      if (buffer->Index != row) {
        RecordAccessor->ClearBuffer(buffer);
        if (!MoveResultTo(row)) return nullptr;
        auto* cached = dynamic_cast<IDbCachedResultSet*>(queryResult_.Get());
        // The old values are the row's image before it was edited.
        if (cached && State() == dsOldValue) cached->MoveToInitialRow();
        RecordAccessor->SetRowBuffer(buffer);
        LoadCurrentRow();
        buffer->Index = row;
        // Selecting the row again ends the reading of its old image, which
        // would otherwise last until the cursor moves.
        if (cached && State() == dsOldValue) queryResult_->MoveAbsolute(row);
      }
      return buffer;
    }
    default:
      return nullptr;
  }
}

// --- Bookmarks ------------------------------------------------------------------------------

void TDbAbstractRODataset::GetBookmarkData(TRecordBuffer Buffer, void* Data) {
  std::memcpy(Data, &RowOf(Buffer)->Index, sizeof(int32_t));
}

void TDbAbstractRODataset::SetBookmarkData(TRecordBuffer Buffer, const void* Data) {
  std::memcpy(&RowOf(Buffer)->Index, Data, sizeof(int32_t));
}

TBookmarkFlag TDbAbstractRODataset::GetBookmarkFlag(TRecordBuffer Buffer) {
  return static_cast<TBookmarkFlag>(RowOf(Buffer)->BookmarkFlag);
}

void TDbAbstractRODataset::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  RowOf(Buffer)->BookmarkFlag = static_cast<uint8_t>(Value);
}

// Without filter or sort a row's position is its number minus one, which is
// tried first.
int32_t TDbAbstractRODataset::PositionOfRow(const std::vector<int32_t>& Rows, int32_t RowNumber) {
  if (RowNumber >= 1 && static_cast<size_t>(RowNumber) <= Rows.size() &&
      Rows[static_cast<size_t>(RowNumber - 1)] == RowNumber)
    return RowNumber - 1;
  const auto it = std::find(Rows.begin(), Rows.end(), RowNumber);
  return it == Rows.end() ? -1 : static_cast<int32_t>(it - Rows.begin());
}

int32_t TDbAbstractRODataset::PositionOfBookmark(int32_t RowNumber) {
  int32_t position = PositionOfRow(VisibleRows, RowNumber);
  if (position >= 0 || !queryResult_ || RowNumber <= FetchedRowCount) return position;
  // A row not fetched yet (after a refresh, which fetches only up to the
  // current row): fetch up to it.
  TDbHourGlassBracket hourGlass(connection_);
  while (FetchedRowCount < RowNumber && FetchNextRow()) {
  }
  return PositionOfRow(VisibleRows, RowNumber);
}

void TDbAbstractRODataset::InternalGotoBookmark(const void* Bookmark) {
  const int32_t position = PositionOfBookmark(GetNative<int32_t>(Bookmark));
  if (position < 0) throw EDbDatabaseError(SBookmarkWasNotFound);
  if (position < CurrentPosition) RequireScrollable();
  CurrentPosition = position + 1;
}

void TDbAbstractRODataset::InternalSetToRecord(TRecordBuffer Buffer) {
  InternalGotoBookmark(&RowOf(Buffer)->Index);
}

bool TDbAbstractRODataset::BookmarkValid(const TBookmark& Bookmark) {
  try {
    return Active() && Bookmark.size() >= sizeof(int32_t) && queryResult_ &&
           PositionOfBookmark(GetNative<int32_t>(Bookmark.data())) >= 0;
  } catch (...) {
    return false;
  }
}

int TDbAbstractRODataset::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  if (Bookmark1.size() < sizeof(int32_t) || Bookmark2.size() < sizeof(int32_t)) return 0;
  const int32_t position1 = PositionOfBookmark(GetNative<int32_t>(Bookmark1.data()));
  const int32_t position2 = PositionOfBookmark(GetNative<int32_t>(Bookmark2.data()));
  return position1 < position2 ? -1 : position1 > position2 ? 1 : 0;
}

TUpdateStatus TDbAbstractRODataset::UpdateStatus() {
  if (!queryResult_ || VisibleRows.empty()) return usUnmodified;
  UpdateCursorPos();
  if (CurrentPosition < 1 || CurrentPosition > static_cast<int32_t>(VisibleRows.size()))
    return usUnmodified;
  if (!MoveResultTo(VisibleRows[static_cast<size_t>(CurrentPosition - 1)])) return usUnmodified;
  if (queryResult_->RowInserted()) return usInserted;
  if (queryResult_->RowUpdated()) return usModified;
  if (queryResult_->RowDeleted()) return usDeleted;
  return usUnmodified;
}

// --- Field values -----------------------------------------------------------------------

inline const TDbAbstractRODataset::TDbDirectColumn* TDbAbstractRODataset::DirectColumnOf(
    const TField* Field, TDbRowBuffer*& Row) const {
  const size_t index = static_cast<size_t>(Field->FieldNo()) - 1;
  if (index >= directCount_ || State() != dsBrowse) return nullptr;
  const TDbDirectColumn& direct = directColumns_[index];
  if (direct.Field != Field || direct.Read == drNone) return nullptr;
  Row = IsEmpty() ? nullptr : RowOf(ActiveBuffer());
  return &direct;
}

void TDbAbstractRODataset::SettleDirectColumns() {
  directColumns_.clear();
  directCount_ = 0;
  if (!RecordAccessor || static_cast<size_t>(RecordAccessor->ColumnCount()) != fieldTable_.size())
    return;
  const std::vector<TDbSQLType>& types = RecordAccessor->ColumnTypes();
  directColumns_.resize(fieldTable_.size());
  for (size_t i = 0; i < fieldTable_.size(); ++i) {
    TDbDirectColumn& direct = directColumns_[i];
    direct.Field = fieldTable_[i];
    direct.Offset = RecordAccessor->ColumnOffsets()[i];
    // Only where the value area holds exactly what the field's own reading
    // of the column's type gives (the same bytes the getters copy).
    switch (fieldTable_[i]->DataType()) {
      case ftSmallint:
        if (types[i] == stShort) direct.Read = drShort;
        break;
      case ftInteger:
      case ftAutoInc:
        if (types[i] == stInteger) direct.Read = drInt;
        break;
      case ftLargeint:
        if (types[i] == stLong) direct.Read = drLong;
        break;
      case ftFloat:
        if (types[i] == stDouble) direct.Read = drDouble;
        break;
      case ftDateTime:
        if (types[i] == stTimestamp) direct.Read = drTimestamp;
        break;
      case ftString:
        if (types[i] == stString) {
          direct.Read = drString;
          direct.Width = RecordAccessor->ColumnLengths()[i] - 4;
        }
        break;
      case ftBlob:
      case ftMemo:
      case ftGraphic:
      case ftFmtMemo:
        // Read by the accessor's blob text, without looking the column up.
        direct.Read = drBlob;
        break;
      default:
        break;
    }
  }
  directCount_ = directColumns_.size();
  baseDataConvert_ = KeepsBaseDataConvert();
}

TFieldType TDbAbstractRODataset::FieldTextsMoment(const TField* Field) const {
  if (!queryResult_ || Field->FieldKind() != fkData || Field->DataType() != ftString)
    return ftUnknown;
  const int32_t column = Field->FieldNo();
  if (column < 1 || column > resultColumnCount_) return ftUnknown;
  // (Also a string field over a date-time column: one read as texts when
  // the field was made.)
  const Ref<IDbResultSetMetadata> metadata = queryResult_->GetMetadata();
  TDbSQLType type = metadata->GetMomentTextType(column);
  if (type == stUnknown) type = metadata->GetColumnType(column);
  switch (type) {
    case stDate:
      return ftDate;
    case stTimestamp:
      return ftDateTime;
    default:
      return ftUnknown;
  }
}

bool TDbAbstractRODataset::GetExactNumberText(TField* Field, std::string& Text) {
  TDbRowBuffer* row = GetCurrentRecordBuffer();
  const int32_t column = row && RecordAccessor ? ColumnOf(Field) : -1;
  if (column < 1 || RecordAccessor->ColumnTypes()[static_cast<size_t>(column - 1)] != stBigDecimal)
    return false;
  RecordAccessor->SetRowBuffer(row);
  bool isNull = false;
  const TDbDecimal value = RecordAccessor->Get<stBigDecimal>(column, isNull);
  if (isNull) return false;
  Text = value.ExactText();
  return true;
}

bool TDbAbstractRODataset::SetExactNumberText(TField* Field, const std::string& Text) {
  TDbRowBuffer* row = GetCurrentRecordBuffer();
  const int32_t column = row && RecordAccessor ? ColumnOf(Field) : -1;
  if (column < 1 ||
      RecordAccessor->ColumnTypes()[static_cast<size_t>(column - 1)] != stBigDecimal ||
      !IsDecimalNumberText(Text))
    return false;
  RecordAccessor->SetRowBuffer(row);
  RecordAccessor->SetString(column, Text);
  return true;
}

bool TDbAbstractRODataset::GetFieldData(TField* Field, void* Buffer) {
  TDbRowBuffer* row = GetCurrentRecordBuffer();
  if (!row) return false;
  const int32_t column = ColumnOf(Field);
  if (column < 1) return false;
  TDbRowAccessor& accessor = *RecordAccessor;
  accessor.SetRowBuffer(row);
  const TFieldType type = Field->DataType();
  if (!Buffer || IsBlobType(type)) return !accessor.IsNull(column);
  bool isNull = false;
  // Each value is converted into the field's native form by type; no value
  // area is copied into a buffer of another width.
  switch (type) {
    case ftString: {
      // The field's buffer is zero-terminated: a reader of it sees the text
      // up to its first zero byte (GetFieldTextView has the whole text).
      const std::string_view text = accessor.Get<stString>(column, isNull);
      if (isNull) return false;
      const size_t room = static_cast<size_t>(std::max(Field->DataSize(), 1));
      const size_t length = std::min(text.size(), room - 1);
      std::memcpy(Buffer, text.data(), length);
      static_cast<char*>(Buffer)[length] = '\0';
      return true;
    }
    case ftSmallint:
      PutNative(Buffer, accessor.GetShort(column, isNull));
      break;
    case ftInteger:
    case ftAutoInc:
      PutNative(Buffer, accessor.GetInt(column, isNull));
      break;
    case ftLargeint:
      PutNative(Buffer, accessor.GetLong(column, isNull));
      break;
    case ftBoolean:
      PutNative<int16_t>(Buffer, accessor.GetBoolean(column, isNull) ? -1 : 0);
      break;
    case ftFloat:
    case ftCurrency:
      // A decimal column gives the double nearest its exact text.
      PutNative(Buffer, accessor.GetDouble(column, isNull));
      break;
    case ftDate:
    case ftDateTime: {
      const TDateTime value = accessor.GetTimestamp(column, isNull);
      if (!isNull) DateTimeToFieldBuffer(type, Buffer, value);
      break;
    }
    case ftTime: {
      const TDateTime value = accessor.GetTime(column, isNull);
      if (!isNull) DateTimeToFieldBuffer(type, Buffer, value);
      break;
    }
    case ftBytes: {
      const TByteDynArray bytes = accessor.GetBytes(column, isNull);
      const size_t room = static_cast<size_t>(std::max(Field->DataSize(), 0));
      const size_t length = std::min(room, bytes.size());
      if (length) std::memcpy(Buffer, bytes.data(), length);
      if (room > length) std::memset(static_cast<char*>(Buffer) + length, 0, room - length);
      break;
    }
    case ftWideString:
      *static_cast<std::u16string*>(Buffer) = accessor.GetUnicodeString(column, isNull);
      break;
    default: {
      void* area = accessor.GetColumnData(column, isNull);
      const int32_t size = std::min(accessor.GetColumnDataSize(column), Field->DataSize());
      if (size > 0) std::memcpy(Buffer, area, static_cast<size_t>(size));
      break;
    }
  }
  return !isNull;
}

int TDbAbstractRODataset::GetFieldTextView(TField* Field, std::string_view& Text) {
  TDbRowBuffer* record = nullptr;
  const TDbDirectColumn* direct = DirectColumnOf(Field, record);
  if (!direct || direct->Read != drString || !record) return GetFieldTextViewChecked(Field, Text);
  // The text area of the record as the accessor's text reading gives it.
  const uint8_t* slot = record->Columns() + direct->Offset;
  if (slot[0] != 0) return 0;
  const char* text = reinterpret_cast<const char*>(slot + 1);
  const auto stored = GetNative<uint32_t>(slot + 1 + direct->Width);
  // A text longer than the area (an engine's that keeps texts past their
  // column's width) is kept apart: the accessor reads it.
  if (stored == row_accessor_detail::kTextKeptApart) return GetFieldTextViewChecked(Field, Text);
  const size_t length = stored < static_cast<uint32_t>(direct->Width)
                            ? stored
                            : strnlen(text, static_cast<size_t>(direct->Width - 1));
  Text = std::string_view(text, length);
  return 1;
}

int TDbAbstractRODataset::GetFieldTextViewChecked(TField* Field, std::string_view& Text) {
  if (Field->DataType() != ftString) return -1;
  TDbRowBuffer* row = GetCurrentRecordBuffer();
  if (!row) return 0;
  const int32_t column = ColumnOf(Field);
  if (column < 1) return -1;
  TDbRowAccessor& accessor = *RecordAccessor;
  accessor.SetRowBuffer(row);
  bool isNull = false;
  // The whole text with its length (zero bytes included): the record's
  // room is the field's size, or none where the engine keeps texts past
  // their column's width.
  Text = accessor.Get<stString>(column, isNull);
  return isNull ? 0 : 1;
}

int TDbAbstractRODataset::GetBlobFieldText(TField* Field, std::string& Text) {
  TDbRowBuffer* record = nullptr;
  const TDbDirectColumn* direct = DirectColumnOf(Field, record);
  if (direct && direct->Read == drBlob && record) {
    RecordAccessor->SetRowBuffer(record);
    return RecordAccessor->GetBlobText(static_cast<int32_t>(direct - directColumns_.data()) + 1,
                                       Text);
  }
  if (!IsBlobType(Field->DataType())) return -1;
  CheckActive();
  TDbRowBuffer* row = GetCurrentRecordBuffer();
  const int32_t column = row ? ColumnOf(Field) : -1;
  if (column < 1) return -1;
  TDbRowAccessor& accessor = *RecordAccessor;
  accessor.SetRowBuffer(row);
  // The same text a read stream over the value would give, with one copy.
  return accessor.GetBlobText(column, Text);
}

bool TDbAbstractRODataset::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  TDbRowBuffer* record = nullptr;
  const TDbDirectColumn* direct = Buffer ? DirectColumnOf(Field, record) : nullptr;
  if (!direct || direct->Read >= drString || !record)
    return GetFieldDataChecked(Field, Buffer, NativeFormat);
  // Browsing a field of a plain column: the value straight from the
  // record's slot, as the accessor's getter of the type reads it (a null
  // reads as the type's empty value). Numbers asked for in another than
  // their native form go the general way, which reads the same value.
  const uint8_t* slot = record->Columns() + direct->Offset;
  if (direct->Read == drTimestamp) return GetTimestampFieldData(Field, slot, Buffer, NativeFormat);
  if (!NativeFormat) return GetFieldDataChecked(Field, Buffer, NativeFormat);
  const bool isNull = slot[0] != 0;
  switch (direct->Read) {
    case drShort: {
      const int16_t value = isNull ? 0 : GetNative<int16_t>(slot + 1);
      std::memcpy(Buffer, &value, sizeof value);
      break;
    }
    case drInt: {
      const int32_t value = isNull ? 0 : GetNative<int32_t>(slot + 1);
      std::memcpy(Buffer, &value, sizeof value);
      break;
    }
    default: {
      const uint64_t value = isNull ? 0 : GetNative<uint64_t>(slot + 1);
      std::memcpy(Buffer, &value, sizeof value);
      break;
    }
  }
  return !isNull;
}

bool TDbAbstractRODataset::GetTimestampFieldData(TField* Field, const uint8_t* Slot, void* Buffer,
                                                 bool NativeFormat) {
  // A null date-time writes nothing.
  if (Slot[0] != 0) return false;
  // A timestamp's area begins with its nearest double.
  const double moment = GetNative<double>(Slot + 1);
  if (!NativeFormat && baseDataConvert_) {
    // The platform's DataConvert turns the native form (the stamp's
    // milliseconds) back into this very stamp for every day from 1 to
    // 2^22 (the milliseconds and their division by a day's are exact
    // there), so its TDateTime is the stamp's.
    const TTimeStamp stamp = DateTimeToTimeStamp(moment);
    if (stamp.Date >= 1 && stamp.Date <= kExactStampDays) {
      const TDateTime value = TimeStampToDateTime(stamp);
      std::memcpy(Buffer, &value, sizeof value);
      return true;
    }
  }
  alignas(8) char native[8] = {};
  DateTimeToFieldBuffer(ftDateTime, native, moment);
  if (NativeFormat)
    std::memcpy(Buffer, native, 8);
  else
    DataConvert(Field, native, Buffer, false);
  return true;
}

bool TDbAbstractRODataset::GetFieldDataChecked(TField* Field, void* Buffer, bool NativeFormat) {
  if (NativeFormat || !Buffer || Field->DataType() == ftWideString)
    return GetFieldData(Field, Buffer);
  // Dates and times go through their native form; small values need no
  // heap buffer on the way.
  alignas(8) char native[16];
  if (Field->DataSize() > static_cast<int>(sizeof native))
    return TDataSet::GetFieldData(Field, Buffer, NativeFormat);
  const bool notNull = GetFieldData(Field, native);
  if (notNull) DataConvert(Field, native, Buffer, false);
  return notNull;
}

void TDbAbstractRODataset::SetFieldData(TField* Field, const void* Buffer) {
  PutFieldData(Field, Buffer, nullptr);
}

bool TDbAbstractRODataset::SetFieldText(TField* Field, std::string_view Text) {
  if (Field->DataType() == ftFloat || Field->DataType() == ftCurrency) {
    if (!IsExactDecimalColumn(Field)) return false;
    std::string number = Trim(std::string(Text));
    if (FormatSettings.DecimalSeparator != '.')
      std::replace(number.begin(), number.end(), FormatSettings.DecimalSeparator, '.');
    double nearest = 0;
    if (!IsDecimalNumberText(number) || !DecimalTextToFloat(number, nearest)) return false;
    // Validation handlers read the nearest double; the row takes the digits.
    const std::string_view digits(number);
    PutFieldData(Field, &nearest, &digits);
    return true;
  }
  if (Field->DataType() != ftString) return false;
  // The width of the field's column in characters (the field's size when
  // the result tells none); never more than the record's room.
  const int32_t column = Field->FieldKind() == fkData ? Field->FieldNo() : 0;
  int32_t width = Field->Size();
  if (queryResult_ && column >= 1 && column <= queryResult_->GetMetadata()->GetColumnCount()) {
    const Ref<IDbResultSetMetadata> metadata = queryResult_->GetMetadata();
    const int32_t precision = metadata->GetPrecision(column);
    // (A date-time column's precision counts no characters: a string field
    // over one holds its texts, FieldTextsMoment.)
    const TDbSQLType type = metadata->GetColumnType(column);
    if (precision > 0 && type != stDate && type != stTime && type != stTimestamp)
      width = std::min(width, precision);
  }
  const size_t characters = CharacterCount(Text, utf8Texts_);
  if (width >= 0 && (characters > static_cast<size_t>(width) ||
                     Text.size() > static_cast<size_t>(std::max(Field->Size(), 0))))
    throw EDbDatabaseError(Format(STextLongerThanColumn, Field->FieldName(), width,
                                  static_cast<int32_t>(std::min<size_t>(characters, 0x7fffffff))));
  // Validation handlers read the zero-terminated form; the row takes the
  // whole text.
  std::string buffer(Text);
  PutFieldData(Field, buffer.c_str(), &Text);
  return true;
}

void TDbAbstractRODataset::PutFieldData(TField* Field, const void* Buffer,
                                        const std::string_view* Text) {
  if (!Active()) throw EDbDatabaseError(SOperationIsNotAllowedClosed);
  if (Field->FieldKind() == fkData && !RequestLive) RaiseReadOnly();
  if (!IsWriteState(State())) DatabaseError(SNotEditing, this);
  TDbRowBuffer* row = GetCurrentRecordBuffer();
  if (!row) throw EDbDatabaseError(SRowDataIsNotAvailable);
  const int32_t column = ColumnOf(Field);
  if (column < 1) throw EDbDatabaseError(SRowDataIsNotAvailable);
  if (State() == dsEdit || State() == dsInsert) Field->Validate(Buffer);
  // The validation handler may have read other records' fields.
  TDbRowAccessor& accessor = *RecordAccessor;
  accessor.SetRowBuffer(row);
  if (!Buffer) {
    accessor.SetNull(column);
  } else {
    switch (Field->DataType()) {
      case ftDate:
      case ftDateTime:
        accessor.SetTimestamp(column, FieldBufferToDateTime(Field->DataType(), Buffer));
        break;
      case ftTime: {
        // A duration (past a day, or negative) is kept whole; the
        // accessor's time setter keeps a time of day.
        const TDateTime value = FieldBufferToDateTime(ftTime, Buffer);
        if (value >= 0 && value < 1)
          accessor.SetTime(column, value);
        else
          accessor.SetString(column, TimeText(value, -1));
        break;
      }
      case ftBytes:
        accessor.SetBytes(column, VariantToBytes(*static_cast<const Variant*>(Buffer)));
        break;
      case ftWideString:
        accessor.SetUnicodeString(column, *static_cast<const std::u16string*>(Buffer));
        break;
      case ftString:
        // The accessor keeps the text with its length, cut to the column.
        if (Text)
          accessor.SetString(column, std::string(*Text));
        else
          accessor.SetPChar(column, static_cast<const char*>(Buffer));
        break;
      case ftSmallint:
        accessor.SetShort(column, GetNative<int16_t>(Buffer));
        break;
      case ftInteger:
      case ftAutoInc:
        accessor.SetInt(column, GetNative<int32_t>(Buffer));
        break;
      case ftLargeint:
        accessor.SetLong(column, GetNative<int64_t>(Buffer));
        break;
      case ftBoolean:
        accessor.SetBoolean(column, GetNative<int16_t>(Buffer) != 0);
        break;
      case ftFloat:
      case ftCurrency:
        // A decimal column takes the digits the user typed (SetFieldText),
        // else the shortest text of the double, the number the user set
        // ("0.1", not every binary digit of it).
        if (Text)
          accessor.SetString(column, std::string(*Text));
        else
          accessor.SetDouble(column, GetNative<double>(Buffer));
        break;
      default: {
        accessor.SetNotNull(column);
        bool isNull = false;
        void* area = accessor.GetColumnData(column, isNull);
        const int32_t size = std::min(accessor.GetColumnDataSize(column), Field->DataSize());
        if (size > 0) std::memcpy(area, Buffer, static_cast<size_t>(size));
        break;
      }
    }
  }
  const TDataSetState state = State();
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
  if (Field->FieldKind() == fkData) {
    if (OldValueBuffer) OldValueBuffer->Index = -1;
    if (NewValueBuffer) NewValueBuffer->Index = -1;
  }
}

void TDbAbstractRODataset::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
  if (NativeFormat || !Buffer || Field->DataType() == ftWideString) {
    SetFieldData(Field, Buffer);
    return;
  }
  alignas(8) char native[16];
  if (Field->DataSize() > static_cast<int>(sizeof native)) {
    TDataSet::SetFieldData(Field, Buffer, NativeFormat);
    return;
  }
  DataConvert(Field, Buffer, native, true);
  SetFieldData(Field, native);
}

TStream* TDbAbstractRODataset::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  CheckActive();
  TDbRowBuffer* row = IsBlobType(Field->DataType()) ? GetCurrentRecordBuffer() : nullptr;
  const int32_t column = row ? ColumnOf(Field) : -1;
  if (column >= 1) {
    TDbRowAccessor& accessor = *RecordAccessor;
    accessor.SetRowBuffer(row);
    bool isNull = false;
    if (Mode == bmRead) {
      // A stream over a copy of the value, sized to it.
      if (!accessor.IsNull(column))
        return new TStringStream(accessor.GetBlob(column, isNull)->GetString());
    } else {
      // Writing a blob is writing its field: the same rules apply.
      if (Field->FieldKind() == fkData && !RequestLive) RaiseReadOnly();
      if (!IsWriteState(State())) DatabaseError(SNotEditing, this);
      Ref<IDbBlob> blob = accessor.GetBlob(column, isNull);
      if (blob) {
        blob = blob->Clone();
        accessor.SetBlob(column, blob);
      }
      return new TDbBlobStream(Field, blob, Mode);
    }
  }
  return new TMemoryStream();
}

int TDbAbstractRODataset::Translate(const char* Source, char* Dest, bool ToOem) {
  if (!Source) return 0;
  const auto length = static_cast<int>(std::strlen(Source));
  if (options_.Contains(doOemTranslate)) {
    const std::string text = ToOem ? AnsiToOem(Source) : OemToAnsi(Source);
    std::memcpy(Dest, text.data(), text.size());
    Dest[length] = '\0';
  } else if (Source != Dest) {
    std::memmove(Dest, Source, static_cast<size_t>(length) + 1);
  }
  return length;
}

void TDbAbstractRODataset::CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) {
  // A string field may stand for a wide-string column and the other way
  // round (strings have no size check); everything else as the model checks.
  auto isText = [](TFieldType type) { return type == ftString || type == ftWideString; };
  if (isText(Field->DataType()) && isText(FieldDef->DataType())) return;
  TDataSet::CheckFieldCompatibility(Field, FieldDef);
}

// --- Read-only behaviour -------------------------------------------------------------------

void TDbAbstractRODataset::InternalAddRecord(TRecordBuffer, bool) { RaiseReadOnly(); }

void TDbAbstractRODataset::InternalDelete() { RaiseReadOnly(); }

void TDbAbstractRODataset::InternalPost() {
  TDataSet::InternalPost();
  RaiseReadOnly();
}

// --- Searching and refreshing -----------------------------------------------------------------

int32_t TDbAbstractRODataset::FindMatchingRow(const std::string& KeyFields,
                                              const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  const bool partialKey = Options.Contains(loPartialKey);
  const bool caseInsensitive = Options.Contains(loCaseInsensitive);
  bool onlyDataFields = true;
  const std::vector<TField*> fields = ParseFieldList(this, KeyFields, onlyDataFields);
  if (fields.empty()) return -1;
  TDbVariantDynArray values = VariantToZVariants(KeyValues);
  if (values.size() != fields.size()) throw EDbDatabaseError(SIncorrectSearchFieldsNumber);
  if (!queryResult_) return -1;

  // Walks the visible rows, fetching further rows as the walk reaches the
  // end, until Matches accepts one.
  auto walk = [&](auto&& Matches) -> int32_t {
    for (size_t i = 0;; ++i) {
      while (i >= VisibleRows.size())
        if (!FetchNextRow()) return -1;
      const int32_t row = VisibleRows[i];
      if (MoveResultTo(row) && Matches(row)) return static_cast<int32_t>(i + 1);
    }
  };

  if (onlyDataFields) {
    PrepareSearchValues(fields, values, queryResult_.Get(), partialKey, caseInsensitive,
                        utf8Texts_);
    return walk([&](int32_t) {
      return MatchResultSetRow(fields, values, queryResult_.Get(), partialKey, caseInsensitive,
                               utf8Texts_);
    });
  }
  // Calculated or lookup keys: each row is loaded into a scratch record and
  // its calculated fields computed.
  const std::vector<int32_t> columns = FieldIndexesOf(fieldTable_, fields);
  TDbRowBuffer* scratch = RecordAccessor->AllocateBuffer();
  try {
    const int32_t position = walk([&](int32_t row) {
      RecordAccessor->SetRowBuffer(scratch);
      scratch->Index = row;
      LoadCurrentRow();
      GetCalcFields(reinterpret_cast<TRecordBuffer>(scratch));
      RecordAccessor->SetRowBuffer(scratch);
      return MatchKeyValues(values,
                            ReadKeyValuesFromRowAccessor(fields, columns, RecordAccessor.get()),
                            partialKey, caseInsensitive, utf8Texts_);
    });
    RecordAccessor->DisposeBuffer(scratch);
    return position;
  } catch (...) {
    RecordAccessor->DisposeBuffer(scratch);
    throw;
  }
}

bool TDbAbstractRODataset::Locate(const std::string& KeyFields, const Variant& KeyValues,
                                  TLocateOptions Options) {
  DoBeforeScroll();
  const int32_t position = FindMatchingRow(KeyFields, KeyValues, Options);
  const bool found = position > 0;
  if (found) {
    GoToPosition(position);
    DoAfterScroll();
  }
  SetFound(found);
  return found;
}

void TDbAbstractRODataset::InternalRefresh() {
  if (!Active()) return;
  // The current row's key, to stand on it again: each key field's name,
  // type and value.
  std::string keyFields;
  std::vector<std::string> keyNames;
  std::vector<TFieldType> keyTypes;
  TDbVariantDynArray keyRow;
  if (CurrentPosition >= 1 && CurrentPosition <= static_cast<int32_t>(VisibleRows.size()) &&
      MoveResultTo(VisibleRows[static_cast<size_t>(CurrentPosition - 1)])) {
    keyFields = properties_->Values("KeyFields");
    if (keyFields.empty()) keyFields = BuildKeyFieldList(fieldTable_);
    bool onlyDataFields = true;
    const std::vector<TField*> keys = ParseFieldList(this, keyFields, onlyDataFields);
    keyRow = ReadKeyValuesFromResultSet(keys, queryResult_.Get());
    for (const TField* key : keys) {
      keyNames.push_back(key->FieldName());
      keyTypes.push_back(key->DataType());
    }
  }

  DisableControls();
  bool located = false;
  try {
    Refreshing = true;
    try {
      InternalClose();
      InternalOpen();
    } catch (...) {
      Refreshing = false;
      fieldsOutdated_ = false;
      throw;
    }
    Refreshing = false;
    // Fields made anew, or rows of another layout: the record buffers are
    // made anew for it, and the controls take the new fields.
    const bool remade = fieldsOutdated_;
    fieldsOutdated_ = false;
    if (retiredAccessor_ && (remade || !retiredAccessor_->SameLayout(*RecordAccessor))) {
      SetBufferCount(0);
      retiredAccessor_.reset();
      UpdateBufferCount();
      UpdateCursorPos();
    }
    retiredAccessor_.reset();
    if (remade) DataEvent(deLayoutChange, 0);
    // The row is found again by its key; after fields were made anew, by
    // the key fields still there with their type (a field of another type
    // holds other values).
    TDbVariantDynArray values = keyRow;
    if (remade) {
      std::vector<TField*> kept;
      values.clear();
      for (size_t i = 0; i < keyNames.size(); ++i) {
        TField* field = FindField(keyNames[i]);
        if (!field || field->DataType() != keyTypes[i] ||
            BuildKeyFieldList({field}).empty())
          continue;
        kept.push_back(field);
        values.push_back(keyRow[i]);
      }
      keyFields = BuildKeyFieldList(kept);
    }
    DoBeforeScroll();
    if (!keyFields.empty())
      located = Locate(keyFields,
                       values.size() == 1 ? DbVariantToVariant(values[0])
                                          : DbVariantsToVariantArray(values),
                       TLocateOptions());
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  if (!located) {
    DoBeforeScroll();
    DoAfterScroll();
  }
}
