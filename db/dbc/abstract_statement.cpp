// Base statement behaviour: stored settings, last result, batches.

#include "db/dbc/abstract_statement.h"

#include "db/core/messages.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"

TDbAbstractStatement::TDbAbstractStatement(const Ref<IDbConnection>& connection, TStrings* info)
    : BatchQueries(std::make_unique<TStringList>()),
      Connection(connection),
      Info(std::make_unique<TStringList>()) {
  if (info) Info->AddStrings(info);
}

TDbAbstractStatement::~TDbAbstractStatement() = default;

namespace {

int RefCountOf(IInterface* object) {
  auto* counted = dynamic_cast<TInterfacedObject*>(object);
  return counted ? counted->RefCount() : 0;
}

}  // namespace

bool TDbAbstractStatement::HeldOnlyByLastResultSet() {
  if (RefCount() != 2 || !LastResultSet || RefCountOf(LastResultSet.Get()) != 1) return false;
  Ref<IDbStatement> owner = LastResultSet->GetStatement();
  return Identity(owner.Get()) == Identity(static_cast<IDbStatement*>(this));
}

int TDbAbstractStatement::Release() {
  // The last reference is going: run the destruction steps while the whole
  // object (with the driver's overrides) still exists. References taken
  // meanwhile keep the count above 0. The last outside reference counts as
  // the last one when the only other holder is the last result set, which
  // nobody else holds: closing breaks that cycle.
  if (!releasing_ && (RefCount() == 1 || HeldOnlyByLastResultSet())) {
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

void TDbAbstractStatement::ReplaceLastResultSet(const Ref<IDbResultSet>& resultSet) {
  if (LastResultSet) LastResultSet->Close();
  LastResultSet = resultSet;
}

Ref<IDbResultSet> TDbAbstractStatement::ExecuteQuery(const std::string&) {
  throw EDbSQLException(SUnsupportedOperation);
}

int32_t TDbAbstractStatement::ExecuteUpdate(const std::string&) {
  throw EDbSQLException(SUnsupportedOperation);
}

void TDbAbstractStatement::Close() {
  if (LastResultSet) {
    Ref<IDbResultSet> resultSet = std::move(LastResultSet);
    LastResultSet = nullptr;
    resultSet->Close();
  }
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

Ref<IDbResultSet> TDbAbstractStatement::GetResultSet() { return LastResultSet; }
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
