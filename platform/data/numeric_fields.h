#pragma once
// Number and boolean fields and their native buffers: TSmallintField 2-byte
// signed, TIntegerField and TAutoIncField 4-byte signed, TLargeintField
// 8-byte signed, TFloatField and TCurrencyField 8-byte double, TBooleanField
// 2-byte (-1 true, 0 false; any non-zero reads as true). A null value reads
// as 0 (and as "" for text).

#include <cstdint>

#include "platform/data/field.h"

class TNumericField : public TField {
 public:
  using TField::TField;
};

class TIntegerField : public TNumericField {
 public:
  explicit TIntegerField(TComponent* AOwner);
  int DataSize() const override { return 4; }
  bool IsValidChar(char InputChar) const override;
  // The value; false for null.
  bool GetValue(int64_t& Value) const;

  void SetAsString(const std::string& Value) override;
  // A value outside the field's range raises "%s is not a valid value for
  // field '%s'. The allowed range is %s to %s".
  void SetAsInteger(int32_t Value) override;
  void SetAsFloat(double Value) override;

 protected:
  TIntegerField(TComponent* AOwner, TFieldType DataType, int64_t MinValue, int64_t MaxValue);
  std::string GetAsString() const override;
  int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  // Range-checks and writes the value in DataSize bytes.
  void SetInt64(int64_t Value);

 private:
  int64_t minValue_;
  int64_t maxValue_;
};

class TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TComponent* AOwner);
  int DataSize() const override { return 2; }
};

class TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TComponent* AOwner);
};

class TLargeintField : public TIntegerField {
 public:
  explicit TLargeintField(TComponent* AOwner);
  int DataSize() const override { return 8; }
  int64_t AsLargeInt() const;
  void SetAsLargeInt(int64_t Value) { SetInt64(Value); }

 protected:
  // The low 32 bits of the value.
  int32_t GetAsInteger() const override;
  Variant GetAsVariant() const override;
};

class TFloatField : public TNumericField {
 public:
  explicit TFloatField(TComponent* AOwner);
  int DataSize() const override { return 8; }
  bool IsValidChar(char InputChar) const override;
  bool GetValue(double& Value) const;
  // Significant digits of the text form (2..15, default 15).
  int Precision() const { return precision_; }
  void SetPrecision(int Value);

  void SetAsString(const std::string& Value) override;
  void SetAsInteger(int32_t Value) override { SetAsFloat(Value); }
  void SetAsFloat(double Value) override;

 protected:
  TFloatField(TComponent* AOwner, TFieldType DataType);
  std::string GetAsString() const override;
  // Rounded half to even.
  int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  void GetText(std::string& Text, bool DisplayText) const override;

 private:
  int precision_ = 15;
};

class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TComponent* AOwner);

 protected:
  Variant GetAsVariant() const override;
  // The display form is an amount in the currency format.
  void GetText(std::string& Text, bool DisplayText) const override;
};

class TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* AOwner);
  int DataSize() const override { return 2; }
  bool GetValue(bool& Value) const;
  // "" clears; otherwise a prefix of "True" or "False" in any case, else
  // "'%s' is not a valid boolean value for field '%s'".
  void SetAsString(const std::string& Value) override;
  void SetAsBoolean(bool Value) override;

 protected:
  std::string GetAsString() const override;
  bool GetAsBoolean() const override;
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
};
