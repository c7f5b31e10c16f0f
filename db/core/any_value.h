#pragma once
// TDbAnyValue: a tagged value boxed as an object, so that it can live in the
// layer's collections and serve as a hash-map key. Boxed values compare by
// content under the lenient rules (1 equals "1").

#include <string>

#include "db/core/abstract_object.h"
#include "db/core/db_variant.h"

class IDbAnyValue : public virtual IDbObject {
 public:
  MX_INTERFACE_ID("{E81988B3-FD0E-4524-B658-B309B02F0B6A}")
  virtual bool IsNull() = 0;
  // A copy of the boxed value.
  virtual TDbVariant GetValue() = 0;
  // The boxed value converted by the lenient manager's getters.
  virtual bool GetBoolean() = 0;
  virtual int64_t GetInteger() = 0;
  virtual long double GetFloat() = 0;
  virtual std::string GetString() = 0;
  virtual std::u16string GetUnicodeString() = 0;
  virtual TDateTime GetDateTime() = 0;
};
MX_REGISTER_INTERFACE(IDbAnyValue);

class TDbAnyValue : public TDbAbstractObject,
                    public virtual IDbAnyValue,
                    public virtual IDbEquatable {
 public:
  // Boxes a copy of the value.
  explicit TDbAnyValue(const TDbVariant& Value);
  // Boxes a vkString value (as the metadata caches build their keys).
  static Ref<TDbAnyValue> CreateFromString(const std::string& Value);

  bool IsNull() override;
  TDbVariant GetValue() override { return value_; }
  bool GetBoolean() override;
  int64_t GetInteger() override;
  long double GetFloat() override;
  std::string GetString() override;
  std::u16string GetUnicodeString() override;
  TDateTime GetDateTime() override;

  // Equal to another boxed value that compares equal under the lenient
  // manager; to any other object only by identity; never to null.
  bool Equals(const Ref<IInterface>& Value) override;
  // A new box holding a copy of the value.
  Ref<IDbObject> Clone() override;
  // The value as text (GetString).
  std::string ToString() override;

 private:
  TDbVariant value_;
};
