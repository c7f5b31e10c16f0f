#pragma once
// The exceptions of the database interfaces. Every failure of the driver
// manager, drivers, connections, statements, result sets, metadata and the
// URL and type utilities is raised as an EDbSQLException carrying an error
// code: -1 unless the raiser names one (a server's error number, say).

#include <cstdint>
#include <string>

#include "platform/rtl/exceptions.h"

class EDbSQLThrowable : public Exception {
 public:
  // A message alone: the error code is -1.
  explicit EDbSQLThrowable(std::string message);
  // With the raiser's error code (what the other engines' drivers call
  // CreateWithCode).
  EDbSQLThrowable(int32_t errorCode, std::string message);
  // With the server's five-character SQL state ("40P01": a deadlock), by
  // which a program tells a kind of failure from another.
  EDbSQLThrowable(int32_t errorCode, std::string message, std::string sqlState);

  int32_t ErrorCode() const noexcept { return errorCode_; }
  // The server's SQL state; empty when the engine or the failure has none.
  const std::string& SqlState() const noexcept { return sqlState_; }

  const char* ClassName() const noexcept override { return "EDbSQLThrowable"; }

 private:
  int32_t errorCode_;
  std::string sqlState_;
};

class EDbSQLException : public EDbSQLThrowable {
 public:
  using EDbSQLThrowable::EDbSQLThrowable;
  const char* ClassName() const noexcept override { return "EDbSQLException"; }
};

// The warnings object of connections, statements and result sets. No engine
// of the layer reports warnings, so none is ever made; the type exists for
// the GetWarnings operations.
class EDbSQLWarning : public EDbSQLThrowable {
 public:
  using EDbSQLThrowable::EDbSQLThrowable;
  const char* ClassName() const noexcept override { return "EDbSQLWarning"; }
};
