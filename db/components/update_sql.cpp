/*
 * Writes the row changes of a cached result set by running SQL texts, and keeps one parameter
 * collection in step with those texts. A change to a text fires its OnChange, which merges the
 * names again and carries values over by name. For a posted row, PostRowUpdate picks the text by
 * the kind of change, then prepares, binds and executes its statements in order between a before
 * and an after event. An exception on the way goes to the caller, and the after event does not
 * fire.
 */
#include "db/components/update_sql.h"

#include "db/components/abstract_dataset.h"
#include "db/components/connection.h"
#include "db/components/dataset_utils.h"
#include "db/core/text_utils.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/generic_cached_resolver.h"
#include "platform/rtl/text.h"

TDbUpdateSQL::TDbUpdateSQL(TComponent* AOwner)
    : TComponent(AOwner),
      deleteSQL_(std::make_unique<TDbSQLStrings>()),
      insertSQL_(std::make_unique<TDbSQLStrings>()),
      modifySQL_(std::make_unique<TDbSQLStrings>()),
      params_(std::make_unique<TParams>(this)) {
  for (TDbSQLStrings* list : {deleteSQL_.get(), insertSQL_.get(), modifySQL_.get()})
    list->OnChange = [this](TObject*) { RebuildParams(); };
}

TDbUpdateSQL::~TDbUpdateSQL() {
  // The dataset lets go while this object is whole: its result set still
  // holds it as resolver.
  if (dataset_ && dataset_->UpdateObject() == this) dataset_->UpdateObjectRemoved();
  // Members are destroyed in reverse order of declaration, so params_ goes before the lists.
  // Without their handlers the lists can no longer reach RebuildParams, which uses it.
  for (TDbSQLStrings* list : {deleteSQL_.get(), insertSQL_.get(), modifySQL_.get()})
    list->OnChange = nullptr;
}

HResult TDbUpdateSQL::QueryInterface(const TGUID& IID, void** Obj) {
  return QueryInterfaceOf(this, IID, Obj);
}

void TDbUpdateSQL::SetParams(TParams* Value) {
  if (Value) params_->AssignValues(Value);
}

void TDbUpdateSQL::SetParamCheck(bool Value) {
  if (Value == paramCheck_) return;
  paramCheck_ = Value;
  for (TDbSQLStrings* list : {modifySQL_.get(), insertSQL_.get(), deleteSQL_.get()})
    list->SetParamCheck(Value);
  // The lists' setters rebuild their statements without raising OnChange, so the merged parameters
  // must be refreshed here.
  RebuildParams();
}

void TDbUpdateSQL::SetMultiStatements(bool Value) {
  if (Value == multiStatements_) return;
  multiStatements_ = Value;
  for (TDbSQLStrings* list : {modifySQL_.get(), insertSQL_.get(), deleteSQL_.get()})
    list->SetMultiStatements(Value);
  // Needed for the same reason as in SetParamCheck: the setters above do not raise OnChange.
  RebuildParams();
}

void TDbUpdateSQL::BindDataset(TDbAbstractDataset* Dataset) {
  dataset_ = Dataset;
  // The texts are read with the dataset's driver tokenizer.
  for (TDbSQLStrings* list : {deleteSQL_.get(), insertSQL_.get(), modifySQL_.get()})
    list->SetDataset(Dataset);
}

// Values survive through the copy, matched by name. With a, b in the modify text and b, c in the
// insert text the result is a, b, c; the second b is found and not created again.
void TDbUpdateSQL::RebuildParams() {
  TParams saved(nullptr);
  saved.Assign(params_.get());
  params_->Clear();
  for (TDbSQLStrings* list : {modifySQL_.get(), insertSQL_.get(), deleteSQL_.get()})
    for (int32_t i = 0; i < list->ParamCount(); ++i)
      if (!params_->FindParam(list->ParamNames(i)))
        params_->CreateParam(ftUnknown, list->ParamNames(i), ptUnknown);
  params_->AssignValues(&saved);
}

// For ":OLD_ico" the prefix selects the old row image and "ico" is the column looked up. The
// prefix test ignores case and comes before the column lookup, so a column that is itself called
// NEW_x is reached as ":NEW_NEW_x".
void TDbUpdateSQL::BindRowParameters(IDbCachedResultSet* ResultSet, IDbPreparedStatement* Statement,
                                     const TDbSQLStatement& SqlStatement,
                                     TDbRowAccessor* OldRowAccessor,
                                     TDbRowAccessor* NewRowAccessor) {
  const Ref<IDbResultSetMetadata> metadata = ResultSet->GetMetadata();
  // A statement without this property counts as "true", so column defaults are handed over unless
  // it is switched off.
  const bool calcDefaults =
      TextToBoolean(GetStatementProperty(ResultSet->GetStatement().Get(), "defaults", "true"));
  for (int32_t marker = 0; marker < SqlStatement.ParamCount(); ++marker) {
    // Markers count from 0 in the SQL statement but from 1 in the prepared one.
    const int32_t index = marker + 1;
    const std::string name = SqlStatement.ParamNames(marker);
    std::string columnName = name;
    TDbRowAccessor* accessor = NewRowAccessor;
    const std::string prefix = UpperCase(name.substr(0, 4));
    if (prefix == "NEW_") {
      columnName = name.substr(4);
    } else if (prefix == "OLD_") {
      columnName = name.substr(4);
      accessor = OldRowAccessor;
    }
    const int32_t column = ResultSet->FindColumn(columnName);
    // Columns count from 1, so a lower number means no match. The parameter is then looked up by
    // its full name, prefix included.
    if (column < 1) {
      // Not a column: the update object's parameter, with its full type.
      if (const TParam* param = params_->FindParam(name))
        SetStatementParam(Statement, index, *param);
      continue;
    }
    if (calcDefaults) Statement->SetDefaultValue(index, metadata->GetDefaultValue(column));
    BindRowValue(Statement, index, accessor, column, metadata->GetColumnType(column));
  }
}

void TDbUpdateSQL::PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                                 TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) {
  // A row inserted and deleted again before it was written is nothing to
  // the database.
  if (UpdateType == utDeleted && OldRowAccessor->RowBuffer()->UpdateType == utInserted) return;
  TDbSQLStrings* text;
  const TNotifyEvent* before;
  const TNotifyEvent* after;
  switch (UpdateType) {
    case utModified:
      text = modifySQL_.get();
      before = &BeforeModifySQL;
      after = &AfterModifySQL;
      break;
    case utInserted:
      text = insertSQL_.get();
      before = &BeforeInsertSQL;
      after = &AfterInsertSQL;
      break;
    case utDeleted:
      text = deleteSQL_.get();
      before = &BeforeDeleteSQL;
      after = &AfterDeleteSQL;
      break;
    // Other kinds of change run no SQL and fire no event.
    default:
      return;
  }
  // Fired before the statements are read, so a handler can still change the text or the parameter
  // values for this row.
  Fire(*before);
  {
    // The inner block ends this bracket before the after event fires, and also when a statement
    // throws.
    TDbHourGlassBracket hourGlass(dataset_ ? dataset_->Connection() : nullptr);
    const Ref<IDbConnection> connection = Sender->GetStatement()->GetConnection();
    for (int32_t i = 0; i < text->StatementCount(); ++i) {
      // The reference points into the list, so the text must not change while the loop runs: a
      // rebuild would free the statement.
      const TDbSQLStatement& statement = *text->Statements(i);
      // An empty text still holds one blank statement; skipping it means that such a change runs
      // nothing and only fires its events.
      if (Trim(statement.SQL()).empty()) continue;
      const Ref<IDbPreparedStatement> prepared = connection->PrepareStatement(statement.SQL());
      BindRowParameters(Sender, prepared.Get(), statement, OldRowAccessor, NewRowAccessor);
      prepared->ExecutePrepared();
    }
  }
  Fire(*after);
}

void TDbUpdateSQL::RegisterClass() {
  using C = TDbUpdateSQL;
  TClassRegistrar<C> update("TDbUpdateSQL", "TComponent");
  update.Object("DeleteSQL", &C::DeleteSQL, "TStrings")
      .Object("InsertSQL", &C::InsertSQL, "TStrings")
      .Object("ModifySQL", &C::ModifySQL, "TStrings");
  // The cast is unchecked, so the getter may only be given objects of this class.
  update.Info().AddProperty(
      ParamDataProperty([](const TObject* o) { return static_cast<const C*>(o)->Params(); }));
  update.Prop("ParamCheck", &C::ParamCheck, &C::SetParamCheck, true)
      .Prop("MultiStatements", &C::MultiStatements, &C::SetMultiStatements, true);
}
