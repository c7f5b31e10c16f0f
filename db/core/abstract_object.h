#pragma once
// The layer's base object: IDbObject (value equality, hash code, cloning, a
// text form and an interface-support test), the marker interfaces
// IDbClonnable and IDbEquatable, and TDbAbstractObject, the reference-counted
// base class that implements IDbObject for the layer's tokenizers, analysers,
// tagged values, plain drivers and containers.

#include <cstdint>
#include <string>

#include "platform/rtl/interfaces.h"

class IDbObject : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{EF46E5F7-00CF-4DDA-BED0-057D6686AEE0}")
  // Whether `Value` equals this object; false for null.
  virtual bool Equals(const Ref<IInterface>& Value) = 0;
  // A hash code: the object's address.
  virtual intptr_t GetHashCode() = 0;
  // A copy of the object (see IDbClonnable).
  virtual Ref<IDbObject> Clone() = 0;
  // A text form of the object.
  virtual std::string ToString() = 0;
  // Whether the object's class implements the interface with that identifier.
  virtual bool SupportsInterface(const TGUID& IID) = 0;
};
MX_REGISTER_INTERFACE(IDbObject);

// Marks objects whose Clone works.
class IDbClonnable : public virtual IDbObject {
 public:
  MX_INTERFACE_ID("{ECB7F3A4-7B2E-4130-BA66-54A2D43C0149}")
};
MX_REGISTER_INTERFACE(IDbClonnable);

// Marks objects that collection searches compare by Equals instead of by
// identity.
class IDbEquatable : public virtual IDbObject {
 public:
  MX_INTERFACE_ID("{04112081-F07B-4BBF-A757-817816EB67C1}")
};
MX_REGISTER_INTERFACE(IDbEquatable);

// Reference-counted base of the layer's objects (the count starts at 0; the
// object deletes itself on the last release). Descendants override Equals,
// Clone and ToString; GetHashCode and SupportsInterface are final.
class TDbAbstractObject : public TInterfacedObject, public virtual IDbObject {
 public:
  // Identity: true exactly when `Value` refers to this same object.
  bool Equals(const Ref<IInterface>& Value) override;
  intptr_t GetHashCode() final;
  // Raises Exception "Clonning is not supported by this class".
  Ref<IDbObject> Clone() override;
  // The class name and the object's address: "TDbCollection <00007F...>".
  std::string ToString() override;
  bool SupportsInterface(const TGUID& IID) final;
};
