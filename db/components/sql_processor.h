#pragma once
// TDbSQLProcessor: runs an SQL script over a connection component. The
// script is cut into statements by the tokenizer of the connection's driver
// (see script_parser.h); each statement runs in order as a prepared
// statement whose parameters are bound by name from Params. Events come
// before and after each statement, and OnError decides for a failing one:
//   ehaFail   raise the failure (EDbSQLException with the server's message
//             and code) and run nothing after it (the default)
//   ehaAbort  end the run quietly
//   ehaSkip   go on with the next statement
//   ehaRetry  run the same statement again
// A statement after the last delimiter (a script whose last statement lacks
// its ";") runs too. Statements that ran stay run: the processor does no
// transaction handling of its own.
//
// Thread rule: a processor belongs to the thread of the forms.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/components/script_parser.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/data/params.h"
#include "platform/rtl/classes.h"

class TDbConnection;
class TDbSQLStrings;
class TDbSQLProcessor;

enum TDbErrorHandleAction : uint8_t { ehaFail, ehaAbort, ehaSkip, ehaRetry };

using TDbProcessorNotifyEvent =
    std::function<void(TDbSQLProcessor* Processor, int32_t StatementIndex)>;
using TDbProcessorErrorEvent =
    std::function<void(TDbSQLProcessor* Processor, int32_t StatementIndex, const std::exception& E,
                       TDbErrorHandleAction& ErrorHandleAction)>;

class TDbSQLProcessor : public TComponent {
 public:
  explicit TDbSQLProcessor(TComponent* AOwner);
  ~TDbSQLProcessor() override;

  // --- Properties ------------------------------------------------------------
  bool ParamCheck() const;
  // Also re-creates Params for the names the script has under the new rule.
  void SetParamCheck(bool Value);
  // One parameter per distinct name of the script; values survive a script
  // change for names that remain.
  TParams* Params() const { return params_.get(); }
  // Copies the values of the same-named parameters.
  void SetParams(TParams* Value);
  TParam* ParamByName(const std::string& Name) const { return params_->ParamByName(Name); }
  TDbSQLStrings* Script() const { return script_.get(); }
  // Copies the lines.
  void SetScript(TStrings* Value);
  TDbConnection* Connection() const { return connection_; }
  void SetConnection(TDbConnection* Value);
  TDbDelimiterType DelimiterType() const { return parser_->DelimiterType(); }
  void SetDelimiterType(TDbDelimiterType Value);
  // Every run starts with ";" (or the terminator SET TERM gives, with
  // dtSetTerm); after a run it reads the delimiter the run ended with.
  const std::string& Delimiter() const { return parser_->Delimiter(); }
  void SetDelimiter(const std::string& Value);
  bool CleanupStatements() const { return parser_->CleanupStatements(); }
  void SetCleanupStatements(bool Value);
  // The statements of the last parse.
  int32_t StatementCount() const { return parser_->StatementCount(); }
  std::string Statements(int32_t Index) const { return parser_->Statements(Index); }

  // --- Events ----------------------------------------------------------------
  TDbProcessorErrorEvent OnError;
  TDbProcessorNotifyEvent AfterExecute;
  TDbProcessorNotifyEvent BeforeExecute;

  // --- Operations --------------------------------------------------------------
  // Parses and runs the script (see the top of this file). Without a
  // connection component: EDbDatabaseError "Database connection component
  // is not assigned".
  void Execute();
  // Connects the component and cuts the script into statements.
  void ParseScript();

 protected:
  virtual Ref<IDbPreparedStatement> MakeStatement(const std::string& SQL, TStrings* Options);
  virtual void BindParams(IDbPreparedStatement* Statement,
                          const std::vector<std::string>& ParamNames, TParams* AParams);
  void EnsureConnected();
  TDbErrorHandleAction HandleError(int32_t StatementIndex, const std::exception& E);
  void NotifyBeforeExecute(int32_t StatementIndex);
  void NotifyAfterExecute(int32_t StatementIndex);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // Re-creates Params from the script's names (Script's change handler).
  void RefreshParams();
  // The tokenizer of the connection's session (see TDbConnection::
  // GetTokenizer), null when it is not known.
  Ref<IDbTokenizer> DriverTokenizer();
  // Reads the script with Tokenizer (null: the shared one) from now on.
  void UseTokenizer(const Ref<IDbTokenizer>& Tokenizer);

  std::unique_ptr<TParams> params_;
  std::unique_ptr<TDbSQLStrings> script_;
  std::unique_ptr<TDbSQLScriptParser> parser_;
  TDbConnection* connection_ = nullptr;
};
