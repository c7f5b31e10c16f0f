// Interface identifiers, the registry that answers queries by identifier
// with dynamic_cast, and the counting of interfaced objects.

#include "platform/rtl/interfaces.h"

#include <mutex>
#include <vector>

#include "platform/rtl/format.h"

// Converts GUIDs to text and back, answers interface queries from a process-wide table and counts
// references. RegisterInterface fills the table, one cast function per identifier, and a
// QueryInterface call runs through QueryInterfaceOf and CastToInterface to that function. One
// mutex guards the table for registration and lookup. Only QueryInterfaceOf adds a reference;
// SupportsIID leaves the count alone.
void RaiseInvalidGUID(std::string_view text) {
  throw EConvertError(Format("'%s' is not a valid GUID value", text));
}

TGUID StringToGUID(std::string_view text) { return TGUID::Parse(text); }

std::string TGUID::ToString() const {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "{";
  auto put = [&](uint32_t v, int n) {
    // The highest hex digit comes first and leading zeros are kept: 0xA with n = 2 gives "0A".
    for (int i = n - 1; i >= 0; --i) s += digits[(v >> (4 * i)) & 0xF];
  };
  put(D1, 8);
  s += '-';
  put(D2, 4);
  s += '-';
  put(D3, 4);
  s += '-';
  put(D4[0], 2);
  put(D4[1], 2);
  s += '-';
  for (int i = 2; i < 8; ++i) put(D4[i], 2);
  s += '}';
  return s;
}

std::string GUIDToString(const TGUID& guid) { return guid.ToString(); }

// --- Registry ---------------------------------------------------------------------

namespace {

struct InterfaceCast {
  TGUID iid;
  // The result points to the interface's own type, whose address may differ from the IInterface
  // base, so cast it back to exactly that type.
  void* (*cast)(IInterface*);
};

struct CastRegistry {
  std::mutex mutex;
  std::vector<InterfaceCast> casts;  // few entries; a linear search is enough
};

// Built on first use, so registrations run by static initialisers work in whatever order they
// come.
CastRegistry& TheCasts() {
  static CastRegistry* registry = new CastRegistry;  // lives until the process ends
  return *registry;
}

}  // namespace

bool RegisterInterfaceCast(const TGUID& IID, void* (*Cast)(IInterface*)) {
  CastRegistry& r = TheCasts();
  std::lock_guard lock(r.mutex);
  for (InterfaceCast& c : r.casts)
    if (c.iid == IID) {
      c.cast = Cast;
      return true;
    }
  r.casts.push_back({IID, Cast});
  return true;
}

void* CastToInterface(IInterface* Obj, const TGUID& IID) {
  if (!Obj) return nullptr;
  if (IID == IInterface::IID) return Obj;
  // The function is copied out under the lock and called after it is released.
  void* (*cast)(IInterface*) = nullptr;
  {
    CastRegistry& r = TheCasts();
    std::lock_guard lock(r.mutex);
    for (const InterfaceCast& c : r.casts)
      if (c.iid == IID) {
        cast = c.cast;
        break;
      }
  }
  return cast ? cast(Obj) : nullptr;
}

HResult QueryInterfaceOf(IInterface* Self, const TGUID& IID, void** Obj) {
  void* p = CastToInterface(Self, IID);
  if (Obj) *Obj = p;
  if (!p) return E_NOINTERFACE;
  Self->AddRef();
  return S_OK;
}

bool SupportsIID(IInterface* Obj, const TGUID& IID) { return CastToInterface(Obj, IID) != nullptr; }

// --- Objects --------------------------------------------------------------------

int TInterfacedObject::AddRef() { return ref_count_.fetch_add(1, std::memory_order_relaxed) + 1; }

int TInterfacedObject::Release() {
  // The last release must see the other threads' writes before deleting. The count is kept in a
  // local because the object may be gone at the return.
  int count = ref_count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

HResult TInterfacedObject::QueryInterface(const TGUID& IID, void** Obj) {
  return QueryInterfaceOf(this, IID, Obj);
}

HResult TContainedObject::QueryInterface(const TGUID& IID, void** Obj) {
  // The contained object answers for itself; the reference added goes to the
  // controller through AddRef.
  return QueryInterfaceOf(this, IID, Obj);
}
