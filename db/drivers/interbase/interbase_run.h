#pragma once
// One run of a statement: a server statement prepared in the connection's
// running transaction, its output columns described where it returns rows,
// executed, and its handle freed at the end of the run unless a result set
// took it over (also when the run fails).

#include <ibase.h>

#include <string>

#include "db/core/db_variant.h"
#include "db/drivers/interbase/interbase_sqlda.h"
#include "db/drivers/interbase/interbase_statement.h"

class TDbInterbaseRun {
 public:
  // Prepares `sql` (and describes its output columns).
  TDbInterbaseRun(TDbInterbaseRunner& runner, const std::string& sql);
  ~TDbInterbaseRun();
  TDbInterbaseRun(const TDbInterbaseRun&) = delete;
  TDbInterbaseRun& operator=(const TDbInterbaseRun&) = delete;

  uint8_t Type() const { return type_; }
  // A select (also for update) or a procedure with output columns.
  bool ReturnsRows() const;
  // What Execute answers: false for inserts, updates, deletes and selects
  // for update, true for all others.
  bool Answer() const;
  // Binds the parameters into `params`.
  void Bind(TDbParamsSQLDA& params, const TDbVariantDynArray& values,
            const TDbSQLTypeArray& types, int32_t count,
            const std::vector<std::string>* exactTexts = nullptr);
  // Executes with the input descriptor (may be null); a procedure's output
  // values arrive in the output descriptor.
  void Execute(TDbParamsSQLDA* params);
  // Names the server cursor when `name` is not empty.
  void ApplyCursorName(const std::string& name);
  // The rows as the statement asks for them; the result set takes the
  // handle.
  Ref<IDbResultSet> TakeResultSet(const std::string& cursorName);
  int32_t CountRows();
  // Frees the server statement now (unless a result set took it over).
  void Release();
  int32_t AffectedRows();
  TDbResultSQLDA& Output() { return *output_; }
  // Logs the text that ran.
  void Log();
  // Ends an executed run: the catalog is forgotten after a text that
  // changed it, the server statement freed (unless a result set took it
  // over), an auto-commit connection committed and the text logged.
  void Finish();
  // Finish for an update, giving its count first (1 for a procedure, the
  // rows of a query, -1 for commit and rollback, else the rows affected).
  int32_t FinishUpdate();

 private:
  TDbInterbaseRunner& runner_;
  std::string sql_;
  isc_stmt_handle handle_ = 0;
  uint8_t type_ = 0;
  Ref<TDbResultSQLDA> output_;
};
