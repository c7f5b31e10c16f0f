#pragma once
// TDbAbstractSequence: the base of the engines' sequences (name, block size,
// connection). Engines with sequences override the two value operations;
// the base answers 0.

#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TDbAbstractSequence : public TInterfacedObject, public virtual IDbSequence {
 public:
  TDbAbstractSequence(const Ref<IDbConnection>& connection, const std::string& name,
                      int32_t blockSize);

  std::string GetName() override;
  int32_t GetBlockSize() override;
  void SetName(const std::string& value) override;
  void SetBlockSize(int32_t value) override;
  int64_t GetCurrentValue() override;
  int64_t GetNextValue() override;
  Ref<IDbConnection> GetConnection() override;

 private:
  std::string name_;
  int32_t blockSize_;
  Ref<IDbConnection> connection_;
};
