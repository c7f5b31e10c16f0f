// In-memory blob: copies on every get and set.

#include "db/dbc/abstract_blob.h"

#include <limits>

#include "db/dbc/sql_exception.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

// Keeps the bytes beside a separate size, where -1 means no value and 0 a value without bytes, so
// readers go by the size and not by the string. The text and byte setters all end in SetString,
// while stream content comes in through LoadFromStream. Construction leaves the updated flag
// false; the setters and Clear raise it, and no method here lowers it again.
TDbAbstractBlob::TDbAbstractBlob(TStream* stream) { LoadFromStream(stream); }

TDbAbstractBlob::TDbAbstractBlob(const void* buffer, int32_t length) {
  blobSize_ = length < 0 ? -1 : length;
  // The buffer is read only for a positive length, so it may be null when the length is 0 or
  // negative.
  if (length > 0) blobData_.assign(static_cast<const char*>(buffer), static_cast<size_t>(length));
}

Ref<TDbAbstractBlob> TDbAbstractBlob::CreateFromStream(TStream* stream) {
  return Ref<TDbAbstractBlob>(new TDbAbstractBlob(stream));
}

Ref<TDbAbstractBlob> TDbAbstractBlob::CreateFromBuffer(const void* buffer, int32_t length) {
  return Ref<TDbAbstractBlob>(new TDbAbstractBlob(buffer, length));
}

void TDbAbstractBlob::LoadFromStream(TStream* stream) {
  if (!stream) {
    blobSize_ = -1;
    return;
  }
  const int64_t size = stream->Size();
  if (size > std::numeric_limits<int32_t>::max())
    throw EDbSQLException("Blob data is too long: " + IntToStr(size) + " bytes");
  // Filled as a local first: if the read raises, the bytes and the size held so far still belong
  // together.
  std::string data(static_cast<size_t>(size), '\0');
  if (size > 0) {
    stream->SetPosition(0);
    stream->ReadBuffer(data.data(), static_cast<int32_t>(size));
  }
  blobData_ = std::move(data);
  blobSize_ = static_cast<int32_t>(size);
}

bool TDbAbstractBlob::IsEmpty() { return blobSize_ < 0; }

bool TDbAbstractBlob::IsUpdated() { return updated_; }

int32_t TDbAbstractBlob::Length() { return blobSize_; }

std::string TDbAbstractBlob::GetString() { return blobSize_ > 0 ? blobData_ : std::string(); }

void TDbAbstractBlob::SetString(const std::string& value) {
  // Runs before the length check, so a refused value leaves the blob empty and marked updated.
  Clear();
  if (value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EDbSQLException("Blob data is too long: " + IntToStr(static_cast<int64_t>(value.size())) +
                          " bytes");
  blobData_ = value;
  blobSize_ = static_cast<int32_t>(value.size());
  updated_ = true;
}

std::u16string TDbAbstractBlob::GetUnicodeString() { return Cp1250ToUtf16(GetString()); }

void TDbAbstractBlob::SetUnicodeString(const std::u16string& value) {
  SetString(Utf16ToCp1250(value));
}

TByteDynArray TDbAbstractBlob::GetBytes() {
  if (IsEmpty()) return {};
  std::string s = GetString();
  return TByteDynArray(s.begin(), s.end());
}

void TDbAbstractBlob::SetBytes(const TByteDynArray& value) {
  // Empty bytes are a value of length 0, not a null.
  SetString(std::string(value.begin(), value.end()));
}

std::unique_ptr<TStream> TDbAbstractBlob::GetStream() {
  auto stream = std::make_unique<TMemoryStream>();
  if (blobSize_ > 0) stream->WriteBuffer(blobData_.data(), blobSize_);
  stream->SetPosition(0);
  return stream;
}

void TDbAbstractBlob::SetStream(TStream* value) {
  Clear();
  LoadFromStream(value);
  updated_ = true;
}

void TDbAbstractBlob::Clear() {
  blobData_.clear();
  // clear() alone would keep the capacity of a large value.
  blobData_.shrink_to_fit();
  blobSize_ = -1;
  updated_ = true;
}

Ref<IDbBlob> TDbAbstractBlob::Clone() {
  std::string data = GetString();
  // Passing the size, not the string's length, keeps -1 apart from 0 in the copy.
  return Ref<IDbBlob>(new TDbAbstractBlob(data.data(), blobSize_));
}
