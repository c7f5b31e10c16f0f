#pragma once
// Date and time fields. Their native buffers are the time-stamp forms: a
// date is a 4-byte day number (1 Jan 0001 = day 1), a date-time an 8-byte
// double count of milliseconds (TimeStampToMSecs); a time is an 8-byte
// double count of milliseconds too, signed: a time of day or a duration (a
// server's time column may hold hundreds of hours, or a negative length).
// The fields read and write TDateTime values through the dataset's
// conversion (GetData with NativeFormat false).

#include "platform/data/field.h"

class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* AOwner);
  int DataSize() const override { return 8; }
  bool GetValue(TDateTime& Value) const;
  // Formats for the display text ("" = the default form of the class).
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& Value) { displayFormat_ = Value; }

  // "" clears the field.
  void SetAsString(const std::string& Value) override;
  void SetAsDateTime(TDateTime Value) override;
  void SetAsFloat(double Value) override { SetAsDateTime(Value); }

 protected:
  TDateTimeField(TComponent* AOwner, TFieldType DataType);
  std::string GetAsString() const override;
  TDateTime GetAsDateTime() const override;
  double GetAsFloat() const override { return GetAsDateTime(); }
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  void GetText(std::string& Text, bool DisplayText) const override;
  // The default format: "c" (short date and long time, the time left out
  // at midnight).
  virtual std::string DefaultFormat() const;

 private:
  std::string displayFormat_;
};

class TDateField : public TDateTimeField {
 public:
  explicit TDateField(TComponent* AOwner);
  int DataSize() const override { return 4; }

 protected:
  std::string DefaultFormat() const override;  // the short date format
};

// The native form of a time: a value under kTimeFieldDays days either way
// (every time of day, every duration a time column holds) is kept as the
// signed length it is; a larger one is a date-time, of which the time of
// day is kept.
inline constexpr double kTimeFieldDays = 35;
double TimeFieldMSecs(TDateTime Value);
TDateTime TimeFieldValue(double MSecs);

// A time of day, or a duration: one past 24 hours or a negative one shows
// as "[-]hh:mm:ss[.zzz]" (the hours whole, "100:30:00"), and its text sets
// it so; a time of day shows and reads as before (the long time format).
class TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TComponent* AOwner);
  int DataSize() const override { return 8; }
  void SetAsString(const std::string& Value) override;

 protected:
  std::string DefaultFormat() const override;  // the long time format
  void GetText(std::string& Text, bool DisplayText) const override;
  void SetVarValue(const Variant& Value) override;
};
