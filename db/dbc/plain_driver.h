#pragma once
// The common face of the engine-specific plain drivers. A plain driver
// forwards one operation per client-library call through the entry points
// its loader resolved; it keeps no state of its own.

#include <string>

#include "platform/rtl/interfaces.h"

class IDbPlainDriver : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{2A0CC600-B3C4-43AF-92F5-C22A3BB1BB7D}")

  // The protocol name that selects this plain driver in a connection URL.
  virtual std::string GetProtocol() = 0;
  // A one-line description of the plain driver.
  virtual std::string GetDescription() = 0;
  // Makes the client library available: the first call maps it and
  // resolves its entry points, later calls do nothing. Raises when no file
  // of the library can be mapped.
  virtual void Initialize() = 0;
};
MX_REGISTER_INTERFACE(IDbPlainDriver);
