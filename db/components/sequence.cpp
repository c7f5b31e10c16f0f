/*
 * Hands out sequence values through a sequence object created lazily on the connection. The
 * setters and GetNextValue all go through AcquireSequence, which creates the object from the
 * stored name and block size or returns the one it holds. Changing or losing the connection drops
 * that object.
 */
#include "db/components/sequence.h"

#include "db/components/connection.h"

TDbSequence::~TDbSequence() {
  if (connection_) connection_->RemoveFreeNotification(this);
}

Ref<IDbSequence> TDbSequence::AcquireSequence() {
  // A closed connection is not opened here; the result is then null unless a sequence is already
  // held.
  if (!sequence_ && connection_ && connection_->DbcConnection() &&
      !connection_->DbcConnection()->IsClosed())
    sequence_ = connection_->DbcConnection()->CreateSequence(sequenceName_, blockSize_);
  return sequence_;
}

int64_t TDbSequence::GetNextValue() {
  const Ref<IDbSequence> sequence = AcquireSequence();
  return sequence ? sequence->GetNextValue() : 0;
}

void TDbSequence::SetBlockSize(int32_t Value) {
  // Stored before the sequence is acquired, so that one created by this very call already gets the
  // new size.
  blockSize_ = Value;
  if (const Ref<IDbSequence> sequence = AcquireSequence()) sequence->SetBlockSize(Value);
}

void TDbSequence::SetSequenceName(const std::string& Value) {
  sequenceName_ = Value;
  if (const Ref<IDbSequence> sequence = AcquireSequence()) sequence->SetName(Value);
}

void TDbSequence::SetConnection(TDbConnection* Value) {
  if (Value == connection_) return;
  // The held sequence came from the old connection, so it must go before AcquireSequence asks the
  // new one.
  sequence_ = nullptr;
  if (connection_) connection_->RemoveFreeNotification(this);
  connection_ = Value;
  if (connection_) connection_->FreeNotification(this);
  AcquireSequence();
}

void TDbSequence::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(connection_)) {
    // The connection is being destroyed, so the pointer must not be used again, not even by the
    // destructor.
    connection_ = nullptr;
    sequence_ = nullptr;
  }
}

void TDbSequence::RegisterClass() {
  using C = TDbSequence;
  TClassRegistrar<C>("TDbSequence", "TComponent")
      .Prop("BlockSize", &C::BlockSize, &C::SetBlockSize, 1)
      .Component("Connection", &C::Connection, &C::SetConnection, "TDbConnection")
      .Prop("SequenceName", &C::SequenceName, &C::SetSequenceName);
}
