#pragma once
// IDbExactParameters: an optional companion of a prepared statement that
// takes the exact text of a parameter's value where its binary value may not
// be exact: a decimal of any precision or an unsigned 64-bit integer (set
// with SetBigDecimal), a date-time with fractions of a second (SetTimestamp),
// a time beyond a day or below zero (SetTime). A driver that writes
// parameters as text writes the exact text instead of the binary value; a
// driver that binds values in binary form may ignore it. The base prepared
// statement implements it; the resolver's binding uses it when it is there.

#include <cstdint>
#include <string>

#include "platform/rtl/interfaces.h"

class IDbExactParameters : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{6C1B0C84-27E4-4F0B-9E51-2D8A3F4C7E15}")

  // The exact text of the value just given to parameter `parameterIndex`
  // (1-based): a decimal number ("-12.50", "18446744073709551615"), a
  // date-time "yyyy-mm-dd hh:mm:ss[.ffffff]" or a time
  // "[-]hh:mm:ss[.ffffff]". Setting the parameter again forgets it.
  virtual void SetExactText(int32_t parameterIndex, const std::string& text) = 0;
};
MX_REGISTER_INTERFACE(IDbExactParameters);
