#pragma once
// TDbAdoPlainDriver: names the protocol "ado". The data-access objects are
// made as objects of the platform, so there is no client library to load.

#include <string>

#include "platform/rtl/interfaces.h"
#include "db/dbc/plain_driver.h"

class TDbAdoPlainDriver : public TInterfacedObject, public virtual IDbPlainDriver {
 public:
  std::string GetProtocol() override { return "ado"; }
  std::string GetDescription() override { return "Native driver for Microsoft ADO"; }
  void Initialize() override {}
};
