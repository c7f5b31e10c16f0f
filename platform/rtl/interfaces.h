#pragma once
// Reference-counted interfaces: interface identifiers (TGUID), the base
// interface IInterface with its intrusive count and query, TInterfacedObject
// (frees itself on the last release), contained and aggregated objects whose
// count belongs to a controller, the smart pointer Ref<T>, Supports, and the
// canonical identity of an object whichever interface refers to it.
//
// Declaring an interface:
//
//   class IDbObject : public virtual IInterface {
//    public:
//     MX_INTERFACE_ID("{EF46E5F7-00CF-4DDA-BED0-057D6686AEE0}")
//     virtual bool Equals(const Ref<IInterface>& Value) = 0;
//   };
//   MX_REGISTER_INTERFACE(IDbObject);
//
// Interfaces derive *virtually* from IInterface and from the interfaces they
// extend, so a class implementing several of them has one count and one
// query. MX_REGISTER_INTERFACE makes the identifier known to QueryInterface
// and Supports(..., GUID); the typed forms (Supports<I>, Ref<I> conversions)
// use dynamic_cast and need no registration.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/rtl/classes.h"

// --- TGUID ------------------------------------------------------------------

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  // Parses the text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex
  // digits in either case). In a constant expression a bad text does not
  // compile; at run time it raises EConvertError
  // "'%s' is not a valid GUID value".
  static constexpr TGUID Parse(std::string_view text);
  // The text form with upper-case digits.
  std::string ToString() const;

  constexpr bool operator==(const TGUID& o) const {
    if (D1 != o.D1 || D2 != o.D2 || D3 != o.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (D4[i] != o.D4[i]) return false;
    return true;
  }
};

[[noreturn]] void RaiseInvalidGUID(std::string_view text);

constexpr TGUID TGUID::Parse(std::string_view text) {
  auto hex = [&](std::size_t pos) -> unsigned {
    char c = text[pos];
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    RaiseInvalidGUID(text);
  };
  auto field = [&](std::size_t pos, int digits) -> uint32_t {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = (v << 4) | hex(pos + static_cast<std::size_t>(i));
    return v;
  };
  if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-' || text[37] != '}')
    RaiseInvalidGUID(text);
  TGUID g;
  g.D1 = field(1, 8);
  g.D2 = static_cast<uint16_t>(field(10, 4));
  g.D3 = static_cast<uint16_t>(field(15, 4));
  g.D4[0] = static_cast<uint8_t>(field(20, 2));
  g.D4[1] = static_cast<uint8_t>(field(22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(field(25 + 2 * i, 2));
  return g;
}

// Text <-> GUID (the same rules as TGUID::Parse / ToString).
TGUID StringToGUID(std::string_view text);
std::string GUIDToString(const TGUID& guid);
inline bool IsEqualGUID(const TGUID& a, const TGUID& b) { return a == b; }

// Declares the interface's identifier inside its class body.
#define MX_INTERFACE_ID(text) static constexpr TGUID IID = TGUID::Parse(text);

// --- IInterface -------------------------------------------------------------

using HResult = int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);

// The base of every interface. AddRef and Release return the new count.
// QueryInterface stores the object's interface with that identifier (as a
// pointer of the interface's own type, with a reference added) in *Obj and
// returns S_OK, or stores null and returns E_NOINTERFACE.
class IInterface {
 public:
  MX_INTERFACE_ID("{00000000-0000-0000-C000-000000000046}")
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual HResult QueryInterface(const TGUID& IID, void** Obj) = 0;

 protected:
  virtual ~IInterface() = default;
};

// The canonical identity of an object: the address of the whole object,
// the same whichever of its interfaces (or classes) `p` is. Null for null.
template <typename T>
const void* Identity(const T* p) {
  if (!p) return nullptr;
  if constexpr (std::is_polymorphic_v<T>)
    return dynamic_cast<const void*>(p);
  else
    return p;
}

// --- Interface registry (queries by identifier) ----------------------------

// Finds interface `IID` on `Obj` by the registered dynamic_cast; null when the
// identifier is not registered or the object does not implement it. No
// reference is added.
void* CastToInterface(IInterface* Obj, const TGUID& IID);
// Records how to find interface `IID` on an object.
bool RegisterInterfaceCast(const TGUID& IID, void* (*Cast)(IInterface*));

template <typename I>
bool RegisterInterface() {
  return RegisterInterfaceCast(
      I::IID, [](IInterface* o) -> void* { return static_cast<void*>(dynamic_cast<I*>(o)); });
}

#define MX_REGISTER_INTERFACE(I) \
  inline const bool mx_interface_registered_##I = RegisterInterface<I>()

// --- Ref<T> -------------------------------------------------------------------

// A counted reference to an interface or an interfaced class. Copying adds a
// reference, destruction releases one. Two references compare equal when
// they refer to the same object (canonical identity), whatever their types.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& o) noexcept : p_(o.Detach()) {}
  ~Ref() {
    if (p_) p_->Release();
  }

  Ref& operator=(const Ref& o) {
    Ref(o).Swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).Swap(*this);
    return *this;
  }
  Ref& operator=(T* p) {
    Ref(p).Swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Ref().Swap(*this);
    return *this;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Gives up the reference without releasing it.
  T* Detach() { return std::exchange(p_, nullptr); }
  // Takes over a reference the caller already holds (as from QueryInterface).
  static Ref Adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  void Swap(Ref& o) noexcept { std::swap(p_, o.p_); }

  template <typename U>
  bool operator==(const Ref<U>& o) const {
    return Identity(p_) == Identity(o.Get());
  }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// The object as interface `I` (dynamic_cast), or a null reference.
template <typename I, typename T>
Ref<I> RefCast(T* p) {
  return Ref<I>(dynamic_cast<I*>(p));
}
template <typename I, typename T>
Ref<I> RefCast(const Ref<T>& r) {
  return Ref<I>(dynamic_cast<I*>(r.Get()));
}

// --- Supports -------------------------------------------------------------------

// Whether the object implements `I`; the second form also stores the
// reference.
template <typename I, typename T>
bool Supports(T* Obj) {
  return Obj && dynamic_cast<I*>(Obj) != nullptr;
}
template <typename I, typename T>
bool Supports(const Ref<T>& Obj) {
  return Supports<I>(Obj.Get());
}
template <typename I, typename T>
bool Supports(T* Obj, Ref<I>& Intf) {
  Intf = Obj ? dynamic_cast<I*>(Obj) : nullptr;
  return static_cast<bool>(Intf);
}
template <typename I, typename T>
bool Supports(const Ref<T>& Obj, Ref<I>& Intf) {
  return Supports<I>(Obj.Get(), Intf);
}
// By identifier (registered interfaces only), for an interface or any object.
bool SupportsIID(IInterface* Obj, const TGUID& IID);
template <typename T>
bool Supports(T* Obj, const TGUID& IID) {
  auto* p = const_cast<std::remove_const_t<T>*>(Obj);
  if constexpr (std::is_convertible_v<decltype(p), IInterface*>)
    return SupportsIID(p, IID);
  else
    return SupportsIID(dynamic_cast<IInterface*>(p), IID);
}
template <typename T>
bool Supports(const Ref<T>& Obj, const TGUID& IID) {
  return Supports(Obj.Get(), IID);
}

// --- Implementations of IInterface ---------------------------------------------

// An object counted through its interfaces. The count starts at 0; the
// object deletes itself when a Release brings it back to 0. Create it with
// new and hand it to a Ref at once; do not delete it directly while
// references exist.
class TInterfacedObject : public TObject, public virtual IInterface {
 public:
  TInterfacedObject() = default;
  int AddRef() override;
  int Release() override;
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  int RefCount() const { return ref_count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> ref_count_{0};
};

// An object inside another ("the controller") that shares the controller's
// count: AddRef and Release are passed to the controller, so a reference to
// the contained object keeps the controller alive. TContainedObject answers
// interface queries itself; TAggregatedObject passes them to the controller
// too. The controller is not counted by the contained object (no cycle); it
// owns the contained object and deletes it in its destructor.
class TAggregatedObject : public TObject, public virtual IInterface {
 public:
  explicit TAggregatedObject(IInterface* Controller) : controller_(Controller) {}
  IInterface* Controller() const { return controller_; }
  int AddRef() override { return controller_->AddRef(); }
  int Release() override { return controller_->Release(); }
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    return controller_->QueryInterface(IID, Obj);
  }

 private:
  IInterface* controller_;
};

class TContainedObject : public TAggregatedObject {
 public:
  using TAggregatedObject::TAggregatedObject;
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
};

// QueryInterface for an object: looks `IID` up on `Self` through the
// registry, adds a reference on success.
HResult QueryInterfaceOf(IInterface* Self, const TGUID& IID, void** Obj);
