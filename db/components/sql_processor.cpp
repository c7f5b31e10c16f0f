/*
 * Runs a script statement by statement over a connection. Execute has ParseScript connect, choose
 * the tokenizer and let parser_ cut the text; each piece then goes through statementText, which
 * finds its parameter names, and is prepared, bound from params_ and run. Script and parser should
 * read with the same rules, so a tokenizer change also rebuilds the parameters. Setters that
 * change how the text is cut discard the statements of the last parse.
 */
#include "db/components/sql_processor.h"

#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/components/dataset_utils.h"
#include "db/components/sql_strings.h"
#include "db/core/messages.h"
#include "db/dbc/dbc_utils.h"

TDbSQLProcessor::TDbSQLProcessor(TComponent* AOwner)
    : TComponent(AOwner),
      params_(std::make_unique<TParams>(this)),
      script_(std::make_unique<TDbSQLStrings>()),
      parser_(std::make_unique<TDbSQLScriptParser>()) {
  parser_->SetDelimiterType(dtDefault);
  parser_->SetDelimiter(";");
  // The parser cleans up by default; here statements keep their comments and line breaks unless
  // the property is set.
  parser_->SetCleanupStatements(false);
  // Any edit of the script, also one made directly through Script(), brings the parameter list up
  // to date.
  script_->OnChange = [this](TObject*) { RefreshParams(); };
}

TDbSQLProcessor::~TDbSQLProcessor() {
  // The handler captures this and uses params_, so it is detached before the members are
  // destroyed.
  script_->OnChange = nullptr;
  if (connection_) connection_->RemoveFreeNotification(this);
}

// --- Properties --------------------------------------------------------------------

bool TDbSQLProcessor::ParamCheck() const { return script_->ParamCheck(); }

void TDbSQLProcessor::SetParamCheck(bool Value) {
  script_->SetParamCheck(Value);
  RefreshParams();
}

void TDbSQLProcessor::SetParams(TParams* Value) {
  if (Value) params_->AssignValues(Value);
}

void TDbSQLProcessor::SetScript(TStrings* Value) {
  if (Value)
    script_->Assign(Value);
  else
    script_->Clear();
  // Statements cut from the previous script no longer belong to this one.
  parser_->ClearUncompleted();
}

void TDbSQLProcessor::SetConnection(TDbConnection* Value) {
  if (Value == connection_) return;
  if (connection_) connection_->RemoveFreeNotification(this);
  connection_ = Value;
  if (connection_) connection_->FreeNotification(this);
  parser_->ClearUncompleted();
  // May pass null, when there is no connection or its tokenizer is not known yet; ParseScript asks
  // again once connected.
  UseTokenizer(DriverTokenizer());
}

Ref<IDbTokenizer> TDbSQLProcessor::DriverTokenizer() {
  return connection_ ? connection_->GetTokenizer() : Ref<IDbTokenizer>();
}

void TDbSQLProcessor::UseTokenizer(const Ref<IDbTokenizer>& Tokenizer) {
  // Compared by identity: the same tokenizer object means the names were already read by its
  // rules, and the rebuild is spared.
  if (Tokenizer.Get() == script_->Tokenizer().Get()) return;
  script_->SetTokenizer(Tokenizer);
  RefreshParams();
}

void TDbSQLProcessor::SetDelimiterType(TDbDelimiterType Value) {
  if (Value == parser_->DelimiterType()) return;
  parser_->SetDelimiterType(Value);
  // The old statements were cut by another rule, so they are dropped; the delimiter itself stays.
  parser_->ClearUncompleted();
}

void TDbSQLProcessor::SetDelimiter(const std::string& Value) {
  if (Value == parser_->Delimiter()) return;
  parser_->SetDelimiter(Value);
  parser_->ClearUncompleted();
}

void TDbSQLProcessor::SetCleanupStatements(bool Value) {
  if (Value == parser_->CleanupStatements()) return;
  parser_->SetCleanupStatements(Value);
  parser_->ClearUncompleted();
}

void TDbSQLProcessor::RefreshParams() { script_->UpdateParams(params_.get()); }

void TDbSQLProcessor::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && connection_ && AComponent == static_cast<TComponent*>(connection_))
    connection_ = nullptr;
}

// --- Running -----------------------------------------------------------------------

void TDbSQLProcessor::EnsureConnected() {
  if (!connection_) throw EDbDatabaseError(SConnectionIsNotAssigned);
  connection_->Connect();
}

void TDbSQLProcessor::ParseScript() {
  EnsureConnected();
  // The statements and their parameters are read as the engine reads them
  // (its comments and quoting rules).
  const Ref<IDbTokenizer> tokenizer = DriverTokenizer();
  // Done after connecting, when the session's tokenizer can be known, and before the script is
  // read.
  UseTokenizer(tokenizer);
  // ParseText raises without a tokenizer, so the shared one stands in when the driver gives none.
  parser_->SetTokenizer(tokenizer ? tokenizer : SharedSqlTokenizer());
  // Also puts the delimiter back to ";", so a SET TERM of an earlier run does not leak into this
  // one.
  parser_->Clear();
  parser_->ParseText(script_->SourceText());
  // A last statement without its delimiter is a statement too.
  parser_->CompleteStatement();
}

Ref<IDbPreparedStatement> TDbSQLProcessor::MakeStatement(const std::string& SQL,
                                                         TStrings* Options) {
  TStringList options;
  if (Options) options.Assign(Options);
  return connection_->DbcConnection()->PrepareStatementWithParams(SQL, &options);
}

void TDbSQLProcessor::BindParams(IDbPreparedStatement* Statement,
                                 const std::vector<std::string>& ParamNames, TParams* AParams) {
  for (size_t i = 0; i < ParamNames.size(); ++i) {
    const TParam* param = AParams->FindParam(ParamNames[i]);
    // Positions count from 1 and follow ParamNames, so a name listed twice is bound at both
    // places. A name without a parameter, or an output or result parameter, leaves its position
    // unbound.
    if (!param || param->ParamType() == ptOutput || param->ParamType() == ptResult) continue;
    SetStatementParam(Statement, static_cast<int32_t>(i + 1), *param);
  }
}

TDbErrorHandleAction TDbSQLProcessor::HandleError(int32_t StatementIndex, const std::exception& E) {
  // The handler changes action by reference; without a handler, or if it leaves action alone, the
  // failure ends the run.
  TDbErrorHandleAction action = ehaFail;
  if (OnError) OnError(this, StatementIndex, E, action);
  return action;
}

void TDbSQLProcessor::NotifyBeforeExecute(int32_t StatementIndex) {
  if (BeforeExecute) BeforeExecute(this, StatementIndex);
}

void TDbSQLProcessor::NotifyAfterExecute(int32_t StatementIndex) {
  if (AfterExecute) AfterExecute(this, StatementIndex);
}

void TDbSQLProcessor::Execute() {
  if (!connection_) throw EDbDatabaseError(SConnectionIsNotAssigned);
  TDbHourGlassBracket hourGlass(connection_);
  TDbSQLStrings statementText;
  statementText.SetParamCheck(script_->ParamCheck());
  // A piece may hold ";" itself, such as a body ended by a SET TERM delimiter, so it is read as
  // one statement, taken below at index 0.
  statementText.SetMultiStatements(false);
  ParseScript();
  // Read with the engine's tokenizer: with the shared one a "--" comment
  // line of the engine's would swallow the statement after it once line
  // breaks are folded.
  statementText.SetTokenizer(parser_->Tokenizer());
  for (int32_t index = 0; index < parser_->StatementCount(); ++index) {
    // Outside the try, as is the call after the loop: an exception from these handlers leaves
    // Execute without reaching OnError. A retry does not repeat this event.
    NotifyBeforeExecute(index);
    for (;;) {
      TDbErrorHandleAction action = ehaSkip;
      try {
        // Text and parameters are set up anew on each attempt, so a value that OnError corrected
        // in Params is used by the retry.
        statementText.SetText(parser_->Statements(index));
        const TDbSQLStatement* statement = statementText.Statements(0);
        Ref<IDbPreparedStatement> prepared = MakeStatement(statement->SQL(), nullptr);
        BindParams(prepared.Get(), statement->ParamNamesArray(), params_.get());
        prepared->ExecuteUpdatePrepared();
        break;
      } catch (const std::exception& e) {
        action = HandleError(index, e);
        if (action == ehaFail) ReraiseAsSqlException(e);
        if (action == ehaAbort) return;
        if (action == ehaRetry) continue;
        break;
      }
    }
    // Reached after success and also after ehaSkip; ehaFail and ehaAbort leave before it.
    NotifyAfterExecute(index);
  }
}
