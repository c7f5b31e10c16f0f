#pragma once
// EDbDatabaseError, the failure of the dataset-level components (the
// connection component, the datasets and the script runner): a message and
// an error code, 0 unless it was copied from a failure of the database
// interfaces, and the server's SQL state copied with it.

#include <cstdint>
#include <string>

#include "db/dbc/sql_exception.h"
#include "platform/data/db_error.h"

class EDbDatabaseError : public EDatabaseError {
 public:
  explicit EDbDatabaseError(std::string message) : EDatabaseError(std::move(message)) {}
  // The message and error code of a failure of the database interfaces.
  explicit EDbDatabaseError(const EDbSQLThrowable& error)
      : EDatabaseError(error.Message()),
        errorCode_(error.ErrorCode()),
        sqlState_(error.SqlState()) {}

  int32_t ErrorCode() const noexcept { return errorCode_; }
  // The server's SQL state ("23505"); empty when there is none.
  const std::string& SqlState() const noexcept { return sqlState_; }
  const char* ClassName() const noexcept override { return "EDbDatabaseError"; }

 private:
  int32_t errorCode_ = 0;
  std::string sqlState_;
};
