#pragma once
// TDbPackedBlob: an in-memory blob that keeps the bytes it was made with in
// the same block as the object, so that a fetched value costs one small
// allocation. It behaves exactly as TDbAbstractBlob; a change of the value
// moves the bytes to a block of their own.

#include <cstdint>
#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TDbPackedBlob final : public TInterfacedObject, public virtual IDbBlob {
 public:
  // A copy of `length` bytes; a negative length gives an empty blob.
  static Ref<IDbBlob> Create(const void* buffer, int32_t length);
  ~TDbPackedBlob() override;

  static void operator delete(void* block) { ::operator delete(block); }

  bool IsEmpty() override;
  bool IsUpdated() override;
  int32_t Length() override;
  std::string GetString() override;
  void SetString(const std::string& value) override;
  std::u16string GetUnicodeString() override;
  void SetUnicodeString(const std::u16string& value) override;
  TByteDynArray GetBytes() override;
  void SetBytes(const TByteDynArray& value) override;
  std::unique_ptr<TStream> GetStream() override;
  void SetStream(TStream* value) override;
  void Clear() override;
  Ref<IDbBlob> Clone() override;

 private:
  TDbPackedBlob(const void* buffer, int32_t length);
  char* Inline() { return reinterpret_cast<char*>(this + 1); }
  // Drops a separately held value and points back at the (empty) inline
  // bytes.
  void FreeData();
  // Takes `size` bytes from `data` as the new value, held separately.
  void Assign(const char* data, int32_t size);

  // The value's bytes: the inline bytes after the object, or a block of
  // their own once the value has changed.
  char* data_;
  int32_t size_ = -1;
  bool updated_ = false;
};
