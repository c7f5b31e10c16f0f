// TDbAbstractObject: identity equality, the address as hash code and text.

#include "db/core/abstract_object.h"

#include "db/core/messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

bool TDbAbstractObject::Equals(const Ref<IInterface>& Value) {
  // Interfaces inherited virtually can sit at different addresses inside one object, so raw
  // pointers may differ for the same object. Both sides are reduced by Identity first; a null
  // Value is answered before that.
  return Value && Identity(Value.Get()) == Identity(this);
}

intptr_t TDbAbstractObject::GetHashCode() { return reinterpret_cast<intptr_t>(Identity(this)); }

Ref<IDbObject> TDbAbstractObject::Clone() { throw Exception(SClonningIsNotSupported); }

std::string TDbAbstractObject::ToString() { return Format("%s <%p>", ClassName(), Identity(this)); }

bool TDbAbstractObject::SupportsInterface(const TGUID& IID) {
  return ::Supports(static_cast<IInterface*>(this), IID);
}
