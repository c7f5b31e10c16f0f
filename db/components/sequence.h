#pragma once
// TDbSequence: hands out the next value of a database sequence through the
// connection component's open connection; an updatable dataset uses it to
// number new records (Sequence, SequenceField). The sequence object is made
// the first time it is needed while the component is connected and kept
// until Connection changes. Without a connection component, or while it is
// disconnected, GetNextValue gives 0; a driver without sequences raises
// "Unsupported operation".

#include <cstdint>
#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/classes.h"

class TDbConnection;

class TDbSequence : public TComponent {
 public:
  explicit TDbSequence(TComponent* AOwner) : TComponent(AOwner) {}
  ~TDbSequence() override;

  int32_t BlockSize() const { return blockSize_; }
  void SetBlockSize(int32_t Value);
  TDbConnection* Connection() const { return connection_; }
  void SetConnection(TDbConnection* Value);
  const std::string& SequenceName() const { return sequenceName_; }
  void SetSequenceName(const std::string& Value);

  // The sequence of the open connection, made when first needed; null
  // without one.
  Ref<IDbSequence> AcquireSequence();
  int64_t GetNextValue();

  static void RegisterClass();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  Ref<IDbSequence> sequence_;
  TDbConnection* connection_ = nullptr;
  std::string sequenceName_;
  int32_t blockSize_ = 1;
};
