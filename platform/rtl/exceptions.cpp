/*
 * Throws the quiet cancelling exception, and reads an error's text by rethrowing it; a null
 * pointer gives an empty text.
 */
#include "platform/rtl/exceptions.h"

void Abort() { throw EAbort("Operation aborted"); }

std::string ExceptionMessage(const std::exception_ptr& error) {
  if (!error) return std::string();
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}
