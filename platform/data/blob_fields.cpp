/*
 * Moves binary values between a dataset and its callers as strings or Variants. TBytesField reads
 * raw bytes into a buffer of Size bytes, but writes by passing SetData the address of a byte-array
 * Variant, which CopyData unpacks into raw bytes. TBlobField asks GetBlobText first when reading
 * and falls back to a blob stream; its writes go through a stream alone. The memo and graphic
 * fields differ from it only in their data type.
 */
#include "platform/data/blob_fields.h"

#include <cstring>
#include <memory>

#include "platform/data/data_set.h"
#include "platform/data/db_error.h"
#include "platform/rtl/streams.h"

// --- TBytesField ----------------------------------------------------------------------

TBytesField::TBytesField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftBytes);
  SetSize(16);
}

bool TBytesField::GetValue(std::string& Bytes) const {
  std::string buffer(Size(), '\0');
  // On null the caller's string is left as it was. GetAsString and GetAsVariant start from an
  // empty one, so null reads as no bytes.
  if (!GetData(buffer.data())) return false;
  Bytes = std::move(buffer);
  return true;
}

std::string TBytesField::GetAsString() const {
  std::string bytes;
  GetValue(bytes);
  return bytes;
}

Variant TBytesField::GetAsVariant() const {
  std::string bytes;
  GetValue(bytes);
  // The upper bound is inclusive: 16 bytes give 0..15, and no bytes give 0..-1, an empty array.
  Variant result = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1}, varByte);
  if (!bytes.empty()) std::memcpy(VarArrayLock(result), bytes.data(), bytes.size());
  return result;
}

void TBytesField::SetAsString(const std::string& Value) {
  Variant bytes = VarArrayCreate({0, static_cast<int>(Value.size()) - 1}, varByte);
  if (!Value.empty()) std::memcpy(VarArrayLock(bytes), Value.data(), Value.size());
  SetData(&bytes);
}

void TBytesField::SetVarValue(const Variant& Value) {
  // A byte array is passed on as it stands; going through text is left to other values.
  if (Value.IsArray() && Value.Array()->ElementType() == varByte)
    SetData(&Value);
  else
    SetAsString(Value.AsString());
}

void TBytesField::CopyData(const void* Source, void* Dest) const {
  const auto* value = static_cast<const Variant*>(Source);
  // Clearing first pads a short value: with a Size of 16, 3 bytes are followed by 13 zeros, while
  // of 20 bytes the first 16 are kept.
  std::memset(Dest, 0, Size());
  if (const TVarArray* array = value->Array(); array && array->Bytes())
    std::memcpy(Dest, array->Bytes(), std::min(array->ElementCount(), Size()));
}

// --- Blob fields --------------------------------------------------------------------------

TBlobField::TBlobField(TComponent* AOwner) : TBlobField(AOwner, ftBlob) {}

TBlobField::TBlobField(TComponent* AOwner, TFieldType DataType) : TField(AOwner) {
  SetDataType(DataType);
}

std::string TBlobField::GetAsString() const {
  // Straight from the dataset's record where it can; else through a stream.
  if (std::string content; GetBlobText(content) >= 0) return content;
  if (IsNull()) return std::string();
  std::unique_ptr<TStream> stream(
      DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead));
  if (!stream) return std::string();
  std::string content(static_cast<size_t>(stream->Size()), '\0');
  stream->SetPosition(0);
  if (!content.empty()) stream->ReadBuffer(content.data(), static_cast<int32_t>(content.size()));
  return content;
}

void TBlobField::SetAsString(const std::string& Value) {
  if (!DataSet()) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  std::unique_ptr<TStream> stream(DataSet()->CreateBlobStream(this, bmWrite));
  if (!stream) return;
  // The old content is dropped first, so a shorter value leaves no tail of it, and an empty value
  // clears the blob.
  stream->SetSize(0);
  if (!Value.empty()) stream->WriteBuffer(Value.data(), static_cast<int32_t>(Value.size()));
}

void TBlobField::SetVarValue(const Variant& Value) { SetAsString(Value.AsString()); }

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo) {}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic) {}
