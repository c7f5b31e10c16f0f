#pragma once
// TDbAbstractBlob: the in-memory blob. It owns a copy of the bytes and an
// updated flag; drivers that fetch large values whole hand them out as this
// class, drivers that read them lazily derive from it. An empty blob (no
// value, length -1) differs from a blob of length 0. A blob holds at most
// 2,147,483,647 bytes.

#include <cstdint>
#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TDbAbstractBlob : public TInterfacedObject, public virtual IDbBlob {
 public:
  // The stream's whole content from position 0; null gives an empty blob.
  // Raises EDbSQLException when the stream is too long for a blob.
  explicit TDbAbstractBlob(TStream* stream = nullptr);
  // A copy of `length` bytes; a negative length gives an empty blob.
  TDbAbstractBlob(const void* buffer, int32_t length);

  static Ref<TDbAbstractBlob> CreateFromStream(TStream* stream);
  static Ref<TDbAbstractBlob> CreateFromBuffer(const void* buffer, int32_t length);

  bool IsEmpty() override;
  bool IsUpdated() override;
  // -1 when empty.
  int32_t Length() override;
  std::string GetString() override;
  // An empty string gives length 0, not an empty blob.
  void SetString(const std::string& value) override;
  std::u16string GetUnicodeString() override;
  void SetUnicodeString(const std::u16string& value) override;
  // Empty array when the blob is empty.
  TByteDynArray GetBytes() override;
  // An empty array empties the blob.
  void SetBytes(const TByteDynArray& value) override;
  std::unique_ptr<TStream> GetStream() override;
  void SetStream(TStream* value) override;
  // Empties the blob (length -1) and marks it updated.
  void Clear() override;
  // A plain in-memory copy, not updated.
  Ref<IDbBlob> Clone() override;

 protected:
  void LoadFromStream(TStream* stream);

  std::string blobData_;
  int32_t blobSize_ = -1;
  bool updated_ = false;
};
