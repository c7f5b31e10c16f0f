#pragma once
// EDbDatabaseError, the failure of the dataset-level components (the
// connection component, the datasets and the script runner): a message and
// an error code, 0 unless it was copied from a failure of the database
// interfaces.

#include <cstdint>
#include <string>

#include "db/dbc/sql_exception.h"
#include "platform/data/db_error.h"

class EDbDatabaseError : public EDatabaseError {
 public:
  explicit EDbDatabaseError(std::string message) : EDatabaseError(std::move(message)) {}
  // The message and error code of a failure of the database interfaces.
  explicit EDbDatabaseError(const EDbSQLThrowable& error)
      : EDatabaseError(error.Message()), errorCode_(error.ErrorCode()) {}

  int32_t ErrorCode() const noexcept { return errorCode_; }
  const char* ClassName() const noexcept override { return "EDbDatabaseError"; }

 private:
  int32_t errorCode_ = 0;
};
