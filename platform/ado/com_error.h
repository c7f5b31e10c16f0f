#pragma once
// EComError: the failure of a data-access object. It carries a result code
// (an HRESULT: 0x80004005 for a data source's error), the message as the
// data source gives it (its own driver's text), the data source's native
// error number and its five-character state. Callers may let it pass
// unchanged or turn it into their own error.

#include <cstdint>
#include <string>

#include "platform/rtl/exceptions.h"

class EComError : public Exception {
 public:
  EComError(int32_t code, std::string message, int32_t nativeError = 0,
            std::string sqlState = std::string())
      : Exception(std::move(message)),
        code_(code),
        nativeError_(nativeError),
        sqlState_(std::move(sqlState)) {}

  int32_t Code() const noexcept { return code_; }
  int32_t NativeError() const noexcept { return nativeError_; }
  const std::string& SqlState() const noexcept { return sqlState_; }
  const char* ClassName() const noexcept override { return "EComError"; }

 private:
  int32_t code_;
  int32_t nativeError_;
  std::string sqlState_;
};

// Result codes the objects raise of their own.
inline constexpr int32_t kComFail = static_cast<int32_t>(0x80004005);
// An operation the object's state does not allow (closed object, no
// transaction, no current record).
inline constexpr int32_t kComIllegalOperation = static_cast<int32_t>(0x800A0E79);
inline constexpr int32_t kComNoCurrentRecord = static_cast<int32_t>(0x800A0BCD);
inline constexpr int32_t kComItemNotFound = static_cast<int32_t>(0x800A0CC1);
inline constexpr int32_t kComNoTransaction = static_cast<int32_t>(0x8004D00E);
// A forward-only cursor asked to go back (or to its start again).
inline constexpr int32_t kComCannotFetchBackward = static_cast<int32_t>(0x80040E24);
