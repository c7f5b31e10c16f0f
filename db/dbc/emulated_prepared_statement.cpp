// Emulated parameters: splitting at markers, substituting literals, running
// the text on the driver's plain statement.

#include "db/dbc/emulated_prepared_statement.h"

#include "db/core/messages.h"
#include "db/core/tokenizer.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"

namespace {
// The split list holds this text as an item of its own in place of a marker, and SubstituteParams
// finds the markers again by comparing items with it.
constexpr char kMarker[] = "?";
}  // namespace

TDbEmulatedPreparedStatement::~TDbEmulatedPreparedStatement() = default;

// The settings are copied only when the plain statement is made. A setting changed on this
// statement after that is not passed on here, because later calls return the kept object as it is.
Ref<IDbStatement> TDbEmulatedPreparedStatement::GetPlainStatement() {
  if (!ExecStatement) {
    ExecStatement = CreatePlainStatement();
    ExecStatement->SetMaxFieldSize(MaxFieldSize);
    ExecStatement->SetMaxRows(MaxRows);
    ExecStatement->SetEscapeProcessing(EscapeProcessing);
    ExecStatement->SetQueryTimeout(QueryTimeout);
    ExecStatement->SetCursorName(CursorName);
    ExecStatement->SetFetchDirection(FetchDirection);
    ExecStatement->SetFetchSize(FetchSize);
    ExecStatement->SetResultSetConcurrency(ResultSetConcurrency);
    ExecStatement->SetResultSetType(ResultSetType);
  }
  return ExecStatement;
}

// Without a connection the result is null, and SplitAtMarkers then refuses a text with "?"
// anywhere in it, even inside quotes.
Ref<IDbTokenizer> TDbEmulatedPreparedStatement::MarkerTokenizer() {
  return Connection ? Connection->GetTokenizer() : nullptr;
}

TStringList& TDbEmulatedPreparedStatement::SplitAtMarkers() {
  // The split is reused only while the tokenizer is the same object. SQL itself is not compared,
  // so the cached list relies on the text staying the same.
  if (CachedQuery && CachedTokenizer.Get() == MarkerTokenizer().Get()) return *CachedQuery;
  auto items = std::make_unique<TStringList>();
  // Markers can only be told from "?" inside quotes and comments with the
  // driver's tokenizer; without one a text with "?" cannot be run safely.
  Ref<IDbTokenizer> tokenizer = MarkerTokenizer();
  if (!tokenizer && SQL.find('?') != std::string::npos)
    throw EDbSQLException(STokenizerIsNotDefined);
  const std::vector<std::string> fragments = SplitAtParameterMarkers(tokenizer.Get(), SQL);
  for (size_t i = 0; i < fragments.size(); ++i) {
    if (i > 0) items->AddObject(kMarker, this);
    // An empty last fragment is dropped, an empty first one is kept. "a=? AND b=?" splits into
    // "a=", " AND b=" and "", and the list becomes "a=", "?", " AND b=", "?".
    if (i == 0 || i + 1 < fragments.size() || !fragments[i].empty()) items->Add(fragments[i]);
  }
  CachedQuery = std::move(items);
  CachedTokenizer = MarkerTokenizer();
  return *CachedQuery;
}

// Markers take parameters strictly by position, from index 0. With the literals 5 and 'x', "a=?
// AND b=?" becomes "a=5 AND b='x'".
std::string TDbEmulatedPreparedStatement::SubstituteParams() {
  TStringList& items = SplitAtMarkers();
  std::string result;
  int32_t paramIndex = 0;
  for (int i = 0; i < items.Count(); ++i) {
    std::string item = items.Strings(i);
    if (item == kMarker)
      result += RenderParamLiteral(paramIndex++);
    else
      result += item;
  }
  return result;
}

void TDbEmulatedPreparedStatement::SwitchLastStatement(const Ref<IDbStatement>& statement) {
  // LastStatement is null before the first Execute and again after Close.
  if (LastStatement) LastStatement->Close();
  LastStatement = statement;
}

Ref<IDbResultSet> TDbEmulatedPreparedStatement::ExecuteQuery(const std::string& sql) {
  return GetPlainStatement()->ExecuteQuery(sql);
}

int32_t TDbEmulatedPreparedStatement::ExecuteUpdate(const std::string& sql) {
  LastUpdateCount = GetPlainStatement()->ExecuteUpdate(sql);
  return LastUpdateCount;
}

bool TDbEmulatedPreparedStatement::Execute(const std::string& sql) {
  SwitchLastStatement(GetPlainStatement());
  const bool hasResultSet = LastStatement->Execute(sql);
  // The flag decides which outcome is taken over from the plain statement: its result set or its
  // update count.
  if (hasResultSet)
    ReplaceLastResultSet(LastStatement->GetResultSet());
  else
    LastUpdateCount = LastStatement->GetUpdateCount();
  return hasResultSet;
}

void TDbEmulatedPreparedStatement::Close() {
  TDbAbstractPreparedStatement::Close();
  if (LastStatement) {
    // The field is emptied before the call, so if closing raises, a second Close does not try this
    // statement again.
    Ref<IDbStatement> statement = std::move(LastStatement);
    LastStatement = nullptr;
    statement->Close();
  }
}

Ref<IDbResultSet> TDbEmulatedPreparedStatement::ExecuteQueryPrepared() {
  Ref<IDbResultSet> rs = ExecuteQuery(SubstituteParams());
  // Every execution runs the same text with other literals: what the first
  // result's completion learnt about its columns serves the next ones.
  if (rs) {
    if (!learnedColumns_) learnedColumns_ = std::make_shared<TDbLearnedColumns>();
    Ref<IDbResultSetMetadata> metadata = rs->GetMetadata();
    // Metadata of another class cannot share learnt columns; its result is returned all the same.
    if (auto* completing = dynamic_cast<TDbAbstractResultSetMetadata*>(metadata.Get()))
      completing->UseLearnedColumns(learnedColumns_);
  }
  return rs;
}

int32_t TDbEmulatedPreparedStatement::ExecuteUpdatePrepared() {
  return ExecuteUpdate(SubstituteParams());
}

// The literals are rendered before Execute switches statements, so a parameter that fails to
// render leaves the last statement open.
bool TDbEmulatedPreparedStatement::ExecutePrepared() { return Execute(SubstituteParams()); }
