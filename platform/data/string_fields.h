#pragma once
// Text fields. TStringField exchanges a zero-terminated buffer of Size+1
// bytes (a longer text is cut to Size bytes, unless the dataset takes the
// whole text: SetFieldText) and passes it through the dataset's Translate
// when Transliterate is on. TWideStringField exchanges
// the address of a std::u16string.

#include <string>

#include "platform/data/field.h"

class TStringField : public TField {
 public:
  explicit TStringField(TComponent* AOwner);
  int DataSize() const override { return Size() + 1; }
  bool Transliterate() const { return transliterate_; }
  void SetTransliterate(bool Value) { transliterate_ = Value; }
  // The value; false for null.
  bool GetValue(std::string& Value) const;

  void SetAsString(const std::string& Value) override;
  void SetAsInteger(int32_t Value) override;
  void SetAsFloat(double Value) override;
  void SetAsDateTime(TDateTime Value) override;
  void SetAsBoolean(bool Value) override;

 protected:
  std::string GetAsString() const override;
  int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  TDateTime GetAsDateTime() const override;
  // True when the text starts with T, t, Y or y.
  bool GetAsBoolean() const override;
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;

 private:
  // The date-time type whose ISO texts the field holds (the dataset's
  // FieldTextsMoment), ftUnknown for any other text.
  TFieldType TextsMoment() const;

  bool transliterate_ = true;
};

class TWideStringField : public TField {
 public:
  explicit TWideStringField(TComponent* AOwner);
  int DataSize() const override { return static_cast<int>(sizeof(std::u16string)); }
  bool GetValue(std::u16string& Value) const;
  std::u16string AsWideString() const;
  void SetAsWideString(const std::u16string& Value);
  void SetAsString(const std::string& Value) override;

 protected:
  std::string GetAsString() const override;
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  void CopyData(const void* Source, void* Dest) const override;
};
