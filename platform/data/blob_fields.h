#pragma once
// Binary and blob fields. TBytesField reads its Size raw bytes from the
// dataset and writes through a buffer that holds a byte-array Variant.
// Blob fields exchange no data through buffers: GetData without a buffer
// answers whether the blob is not empty, and the content goes through the
// dataset's blob streams (CreateBlobStream).

#include <string>

#include "platform/data/field.h"

class TBytesField : public TField {
 public:
  explicit TBytesField(TComponent* AOwner);
  int DataSize() const override { return Size(); }
  // The bytes; false for null.
  bool GetValue(std::string& Bytes) const;
  // The text's bytes become the value.
  void SetAsString(const std::string& Value) override;

 protected:
  std::string GetAsString() const override;
  // A byte array 0..Size-1.
  Variant GetAsVariant() const override;
  // Takes a byte array; other values are converted through their text.
  void SetVarValue(const Variant& Value) override;
  // While validating, the value written is a byte-array Variant.
  void CopyData(const void* Source, void* Dest) const override;
};

class TBlobField : public TField {
 public:
  explicit TBlobField(TComponent* AOwner);
  bool IsBlob() const override { return true; }
  void SetAsString(const std::string& Value) override;

 protected:
  TBlobField(TComponent* AOwner, TFieldType DataType);
  // The whole content of the blob ("" when empty or null).
  std::string GetAsString() const override;
  Variant GetAsVariant() const override { return Variant(GetAsString()); }
  void SetVarValue(const Variant& Value) override;
};

class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TComponent* AOwner);
};

class TGraphicField : public TBlobField {
 public:
  explicit TGraphicField(TComponent* AOwner);
};
