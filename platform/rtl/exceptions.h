#pragma once
// The exception classes of the runtime: `Exception` at the root, the
// runtime's own classes beneath it. Every class has a real identity (catch it
// or test it with dynamic_cast) and reports its name through ClassName().
// Messages are cp1250 text like every other string inside the system.

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message = std::string()) : message_(std::move(message)) {}
  ~Exception() override = default;

  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }

  // The message (cp1250 bytes).
  const char* what() const noexcept override { return message_.c_str(); }

  // The class name as written in code ("EConvertError").
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

// Declares an exception class with the constructors of its base.
#define MX_DECLARE_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

// A quiet exception: it cancels an operation, and the application's default
// handler does not show it.
MX_DECLARE_EXCEPTION(EAbort, Exception);

MX_DECLARE_EXCEPTION(EListError, Exception);
MX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
MX_DECLARE_EXCEPTION(EConvertError, Exception);
MX_DECLARE_EXCEPTION(EAbstractError, Exception);
MX_DECLARE_EXCEPTION(EInvalidCast, Exception);
// An object does not implement the interface a cast asks for.
MX_DECLARE_EXCEPTION(EIntfCastError, Exception);
MX_DECLARE_EXCEPTION(EOutOfMemory, Exception);
MX_DECLARE_EXCEPTION(ENotSupported, Exception);

// Errors of arithmetic. Integer and floating-point errors have separate bases.
MX_DECLARE_EXCEPTION(EExternal, Exception);
MX_DECLARE_EXCEPTION(EIntError, EExternal);
MX_DECLARE_EXCEPTION(EDivByZero, EIntError);
MX_DECLARE_EXCEPTION(ERangeError, EIntError);
MX_DECLARE_EXCEPTION(EIntOverflow, EIntError);
MX_DECLARE_EXCEPTION(EMathError, EExternal);
MX_DECLARE_EXCEPTION(EInvalidOp, EMathError);
MX_DECLARE_EXCEPTION(EZeroDivide, EMathError);
MX_DECLARE_EXCEPTION(EOverflow, EMathError);
MX_DECLARE_EXCEPTION(EUnderflow, EMathError);

// Errors of streams and files.
MX_DECLARE_EXCEPTION(EStreamError, Exception);
MX_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
MX_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
MX_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
MX_DECLARE_EXCEPTION(EReadError, EStreamError);
MX_DECLARE_EXCEPTION(EWriteError, EStreamError);
MX_DECLARE_EXCEPTION(EInOutError, Exception);

// Raises EAbort ("Operation aborted"): the quiet way to cancel an operation.
[[noreturn]] void Abort();

// The text shown for an exception that is not an `Exception` (a standard
// library error, say): its what() text, or "Unknown exception".
std::string ExceptionMessage(const std::exception_ptr& error);
