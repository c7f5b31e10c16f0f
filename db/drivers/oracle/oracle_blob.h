#pragma once
// TDbOracleBlob: a large object of the engine reached through its locator.
// A column's blob reads the whole object when it is made (the locator
// belongs to the row buffer, which the next fetch overwrites); a
// parameter's blob creates a temporary object, writes its bytes into it and
// frees it when the blob goes.

#include <string>

#include "db/dbc/abstract_blob.h"
#include "db/drivers/oracle/oracle_plain_driver.h"

class TDbOracleBlob : public TDbAbstractBlob {
 public:
  // `columnType` stBinaryStream for binary objects, anything else for
  // character ones. `locator` may be null (a null value: nothing to read).
  TDbOracleBlob(const Ref<IDbOraclePlainDriver>& plainDriver, TDbSQLType columnType,
                POCIHandle locator, const Ref<IDbConnection>& connection, const void* data,
                int32_t length);
  ~TDbOracleBlob() override;

  Ref<IDbBlob> Clone() override;

  POCIHandle GetLocator() const { return locator_; }
  // Makes the locator a temporary object (of the client's default
  // duration); it is freed when the blob goes.
  void CreateTemporaryLob();
  // Reads the object in pieces of 1024 bytes, once, when it has not been
  // read or changed yet.
  void ReadLob();
  // Writes the blob's bytes into the object (an empty blob trims it).
  void WriteLob();

 private:
  Ref<IDbConnection> connection_;
  POCIHandle locator_;
  Ref<IDbOraclePlainDriver> plainDriver_;
  TDbSQLType columnType_;
  bool temporary_ = false;
};
