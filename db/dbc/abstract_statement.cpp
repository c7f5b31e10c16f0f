// Base statement behaviour: stored settings, last result, batches.

#include "db/dbc/abstract_statement.h"

#include "db/core/messages.h"
#include "db/dbc/abstract_result_set.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"

TDbAbstractStatement::TDbAbstractStatement(const Ref<IDbConnection>& connection, TStrings* info)
    : BatchQueries(std::make_unique<TStringList>()),
      Connection(connection),
      Info(std::make_unique<TStringList>()) {
  if (info) Info->AddStrings(info);
}

TDbAbstractStatement::~TDbAbstractStatement() = default;

int TDbAbstractStatement::Release() {
  // The last reference is going. A last result the statement still owns
  // takes the statement over: it holds the statement from now, and the
  // statement lets go of it (when nobody else holds the result, it goes and
  // lets go of the statement in turn, which is then released below).
  if (!releasing_ && RefCount() == 1 && lastOwned_ && lastLink_) {
    Ref<IDbResultSet> last = std::move(lastOwned_);
    lastOwned_ = nullptr;
    dynamic_cast<TDbAbstractResultSet*>(last.Get())->HoldStatement();
  }
  // Still the last reference: run the destruction steps while the whole
  // object (with the driver's overrides) still exists. References taken
  // meanwhile keep the count above 0.
  if (!releasing_ && RefCount() == 1) {
    releasing_ = true;
    try {
      BeforeDestruction();
    } catch (...) {
      // A failing close must not keep the object alive.
    }
  }
  return TInterfacedObject::Release();
}

void TDbAbstractStatement::BeforeDestruction() { Close(); }

void TDbAbstractStatement::CloseLastResultSet() {
  Ref<IDbResultSet> last = lastOwned_ ? std::move(lastOwned_) : Ref<IDbResultSet>(lastLink_);
  lastOwned_ = nullptr;
  lastLink_ = nullptr;
  if (last) last->Close();
}

void TDbAbstractStatement::ReplaceLastResultSet(const Ref<IDbResultSet>& resultSet) {
  CloseLastResultSet();
  if (!resultSet) return;
  lastOwned_ = resultSet;
  // The result answers to this statement and lets go of it while the
  // statement owns it.
  if (auto* own = dynamic_cast<TDbAbstractResultSet*>(resultSet.Get())) {
    own->BecomeLastResultSetOf(this);
    lastLink_ = resultSet.Get();
  }
}

void TDbAbstractStatement::ForgetLastResultSet(IDbResultSet* resultSet) {
  if (lastLink_ == resultSet) lastLink_ = nullptr;
}

Ref<IDbResultSet> TDbAbstractStatement::YieldLastResultSet(IDbResultSet* resultSet) {
  if (lastLink_ != resultSet) return nullptr;
  lastLink_ = nullptr;
  Ref<IDbResultSet> owned = std::move(lastOwned_);
  lastOwned_ = nullptr;
  return owned;
}

Ref<IDbResultSet> TDbAbstractStatement::ExecuteQuery(const std::string&) {
  throw EDbSQLException(SUnsupportedOperation);
}

int32_t TDbAbstractStatement::ExecuteUpdate(const std::string&) {
  throw EDbSQLException(SUnsupportedOperation);
}

void TDbAbstractStatement::Close() {
  CloseLastResultSet();
  Closed = true;
}

int32_t TDbAbstractStatement::GetMaxFieldSize() { return MaxFieldSize; }
void TDbAbstractStatement::SetMaxFieldSize(int32_t value) { MaxFieldSize = value; }
int32_t TDbAbstractStatement::GetMaxRows() { return MaxRows; }
void TDbAbstractStatement::SetMaxRows(int32_t value) { MaxRows = value; }
void TDbAbstractStatement::SetEscapeProcessing(bool value) { EscapeProcessing = value; }
int32_t TDbAbstractStatement::GetQueryTimeout() { return QueryTimeout; }
void TDbAbstractStatement::SetQueryTimeout(int32_t value) { QueryTimeout = value; }

void TDbAbstractStatement::Cancel() { throw EDbSQLException(SUnsupportedOperation); }

void TDbAbstractStatement::SetCursorName(const std::string& value) { CursorName = value; }

bool TDbAbstractStatement::Execute(const std::string&) {
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = -1;
  return false;
}

Ref<IDbResultSet> TDbAbstractStatement::GetResultSet() {
  return lastOwned_ ? lastOwned_ : Ref<IDbResultSet>(lastLink_);
}
int32_t TDbAbstractStatement::GetUpdateCount() { return LastUpdateCount; }
bool TDbAbstractStatement::GetMoreResults() { return false; }
void TDbAbstractStatement::SetFetchDirection(TDbFetchOrder value) { FetchDirection = value; }
TDbFetchOrder TDbAbstractStatement::GetFetchDirection() { return FetchDirection; }
void TDbAbstractStatement::SetFetchSize(int32_t value) { FetchSize = value; }
int32_t TDbAbstractStatement::GetFetchSize() { return FetchSize; }

void TDbAbstractStatement::SetResultSetConcurrency(TDbResultSetAccess value) {
  ResultSetConcurrency = value;
}

TDbResultSetAccess TDbAbstractStatement::GetResultSetConcurrency() { return ResultSetConcurrency; }
void TDbAbstractStatement::SetResultSetType(TDbResultSetKind value) { ResultSetType = value; }
TDbResultSetKind TDbAbstractStatement::GetResultSetType() { return ResultSetType; }
void TDbAbstractStatement::SetUpdateColumnsMode(uint8_t value) { UpdateColumnsMode = value; }
uint8_t TDbAbstractStatement::GetUpdateColumnsMode() { return UpdateColumnsMode; }
void TDbAbstractStatement::SetUpdateWhereMode(uint8_t value) { UpdateWhereMode = value; }
uint8_t TDbAbstractStatement::GetUpdateWhereMode() { return UpdateWhereMode; }
void TDbAbstractStatement::AddBatch(const std::string& sql) { BatchQueries->Add(sql); }
void TDbAbstractStatement::ClearBatch() { BatchQueries->Clear(); }

TDbIntegerDynArray TDbAbstractStatement::ExecuteBatch() {
  TDbIntegerDynArray counts(static_cast<size_t>(BatchQueries->Count()));
  for (int i = 0; i < BatchQueries->Count(); ++i)
    counts[static_cast<size_t>(i)] = ExecuteUpdate(BatchQueries->Strings(i));
  ClearBatch();
  return counts;
}

Ref<IDbConnection> TDbAbstractStatement::GetConnection() { return Connection; }
TStrings* TDbAbstractStatement::GetParameters() { return Info.get(); }
EDbSQLWarning* TDbAbstractStatement::GetWarnings() { return nullptr; }
void TDbAbstractStatement::ClearWarnings() {}
