#pragma once
// The object model: TObject (run-time class name), TPersistent (Assign),
// TComponent (ownership, names, component state, notifications, the loading
// protocol), small enumeration sets, and the published-property registry
// through which form descriptions and form storage create components by class
// name and read and write properties by name.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/exceptions.h"

// Raised for invalid or duplicate component names.
MX_DECLARE_EXCEPTION(EComponentError, Exception);
// Raised when a class name or a property name is not registered.
MX_DECLARE_EXCEPTION(EClassNotFound, Exception);
MX_DECLARE_EXCEPTION(EPropertyError, Exception);

// --- TSet -----------------------------------------------------------------

// A set of values of an enumeration whose values lie in 0..63, with the
// platform's set operations (`S.Contains(x)` reads as "x in S").
template <typename E>
class TSet {
  static_assert(std::is_enum_v<E>);

 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr void Include(E e) { bits_ |= Bit(e); }
  constexpr void Exclude(E e) { bits_ &= ~Bit(e); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint64_t Bits() const { return bits_; }
  static constexpr TSet FromBits(uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr TSet& operator+=(TSet o) { return *this = *this + o; }
  constexpr TSet& operator-=(TSet o) { return *this = *this - o; }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr uint64_t Bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
  uint64_t bits_ = 0;
};

// --- TObject --------------------------------------------------------------

// The root of the class tree. Objects are not copyable; type tests use
// dynamic_cast.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The run-time class name: the unqualified name of the object's dynamic
  // class ("TStringList").
  std::string ClassName() const;
};

// The unqualified name of a class ("TStringList" for typeid(TStringList)).
std::string ClassNameOf(const std::type_info& type);

// Deletes the object and sets the pointer to null.
template <typename T>
void FreeAndNil(T*& object) {
  T* p = object;
  object = nullptr;
  delete p;
}

// An event handler: called with the object that raised the event. An event
// is raised only when a handler is assigned.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// --- TPersistent ----------------------------------------------------------

// An object that can copy its content from another of a compatible class.
class TPersistent : public TObject {
 public:
  // Copies `Source` into this object. The base asks the source to assign
  // itself to this object (AssignTo); a class that knows how to copy from a
  // source overrides Assign, and calls the inherited one for other sources.
  // A null source or one that no class handles raises EConvertError
  // "Cannot assign a %s to a %s" (source class or "nil", this class).
  virtual void Assign(TPersistent* Source);

  // The name used for this object in messages and form storage; the base
  // gives the class name.
  virtual std::string GetNamePath() const;

 protected:
  // Copies this object into `Dest`; the base raises the assign error.
  virtual void AssignTo(TPersistent* Dest);
  // Raises EConvertError "Cannot assign a %s to a %s" for `Source` and this.
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// --- TComponent -----------------------------------------------------------

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
  csLoading,  // properties are being read; Loaded has not run yet
  csReading,  // properties are being assigned by a reader
  csWriting,
  csDestroying,  // the destructor is running
  csDesigning,   // never set at run time on this platform
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,  // some component asked to be told when this one goes
  csInline,
  csDesignInstance,
};
using TComponentState = TSet<TComponentStateItem>;

// A component has an owner that frees it, owns the components it was given
// as their owner, has a name unique among its owner's components, and tells
// interested components when it goes away.
//
// Notifications: when a component is inserted into or removed from an owner,
// the owner's Notification runs with opInsert/opRemove, and the base
// Notification passes it on to every component the owner owns. A component
// that asked with FreeNotification is told (opRemove) when the other one is
// destroyed. Destruction always notifies: a component destroyed on its own
// or by its owner is removed from the owner with opRemove first.
//
// Passing a notice on skips the owned components that a notice cannot
// change: those whose Notification is the base one (or one registered with
// NotifiesOfReferencesOnly and that hold no reference, see
// NotifyOfSiblings), that own nothing and have no free-notification links.
// So insertion, removal and look-ups by name take near-constant time however
// many components an owner has (an owner also keeps its components' names
// in an index). A component is sorted out by the first notice its owner
// passes on after the component's own insertion; a constructor therefore
// does not insert or remove components of its own owner before the
// constructor of its most derived class runs.
//
// C++ notes: ~TComponent runs after the derived destructors, so a derived
// class whose owned components must go while its own members still exist
// calls DestroyComponents() in its destructor. The opInsert notice of a
// component created with an owner is sent from the TComponent constructor,
// when the new object is not yet of its derived class, so a Notification
// override cannot test the new component's class at opInsert.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // The owned component at `Index`; EListError "List index out of bounds
  // (%d)" outside 0..ComponentCount-1.
  TComponent* Components(int Index) const;
  // This component's index in its owner's list, -1 without owner.
  int ComponentIndex() const;

  const std::string& Name() const { return name_; }
  // Renames the component. A name that is not empty and not an identifier
  // raises EComponentError "'%s' is not a valid component name"; a name
  // another component of the same owner has (case-insensitively) raises
  // "A component named %s already exists".
  virtual void SetName(const std::string& NewName);

  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t Value) { tag_ = Value; }

  TComponentState ComponentState() const { return state_; }

  // Takes `AComponent` into this owner's list (removing it from its
  // previous owner first) and notifies with opInsert. The name must be free
  // in this owner (EComponentError otherwise).
  void InsertComponent(TComponent* AComponent);
  // Notifies with opRemove and drops `AComponent` from the list; the
  // component then has no owner.
  void RemoveComponent(TComponent* AComponent);
  // Destroys every owned component, the last first.
  void DestroyComponents();
  // Sets csDestroying on this component and everything it owns.
  void Destroying();

  // Asks to be told (`AComponent`->Notification(this, opRemove)) when this
  // component is destroyed, and the other way round. Components of the same
  // owner are told anyway and are not recorded.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // The owned component with that name (case-insensitive), or null.
  TComponent* FindComponent(std::string_view AName) const;

  std::string GetNamePath() const override;

  // The loading protocol used by readers of form descriptions (and by code
  // that builds components the way a reader would): BeginLoading sets
  // csLoading and csReading, EndReading clears csReading, FinishLoading runs
  // Loaded, whose base clears csLoading. LoadComponent below runs it for a
  // whole tree.
  void BeginLoading();
  void EndReading();
  void FinishLoading() { Loaded(); }

  // Marks the component (and what it owns) as being designed. Kept for
  // completeness; the program never designs.
  void SetDesigning(bool Value);

 protected:
  friend void LoadComponent(TComponent* Root, const std::function<void()>& AssignProperties);
  // Runs once all properties have been read; the base clears csLoading.
  virtual void Loaded();
  // Told when `AComponent` is inserted or removed (see above). Overrides
  // call the inherited one so the notice reaches owned components.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Checks a new name for a component of this owner (see SetName).
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName,
                              const std::string& NewName);
  // Called from the constructor of a class whose Notification override does
  // nothing but drop references the component holds: a component of that
  // class (and of a derived class that does not override Notification
  // again) is passed notices only once it called NotifyOfSiblings.
  void NotifiesOfReferencesOnly();
  // This component holds a reference that a notice about another component
  // may have to drop: from now on it is passed every notice.
  void NotifyOfSiblings();

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void AddFreeNotify(TComponent* AComponent);
  void RemoveFreeNotify(TComponent* AComponent);
  void RemoveFreeNotifications();
  // The name index of the owned components: names upper-cased (ASCII, as
  // names are compared), so that a look-up by name does not walk the list.
  static std::string NameKey(std::string_view Name);
  void IndexName(TComponent* AComponent);
  void UnindexName(TComponent* AComponent);

  // Which owned components notices are passed to (see above).
  enum class TListening : std::uint8_t { Unsorted, Listens, Quiet };
  using TNotificationFn = void (*)(TComponent*, TComponent*, TOperation);
  TNotificationFn NotificationFn();
  static TNotificationFn BaseNotificationFn();
  bool NoticesChangeNothing();
  void Listen();
  void Unlisten(TComponent* AComponent);
  void SortOutNewComponents(TComponent* Except);

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  // Owned components not yet sorted out (the newest), and those that are
  // passed notices, both in the order of insertion.
  std::vector<TComponent*> unsorted_;
  std::vector<TComponent*> listeners_;
  std::uint64_t insertion_ = 0;  // order of insertion into the owner
  TListening listening_ = TListening::Unsorted;
  bool holdsReferences_ = false;
  std::unordered_multimap<std::string, TComponent*> names_;
  std::vector<TComponent*> free_notifies_;
  std::string name_;
  intptr_t tag_ = 0;
  TComponentState state_;
};

// Runs the loading protocol over `Root` and everything it owns (recursively):
// all are marked loading and reading, `AssignProperties` runs, reading ends,
// and Loaded runs bottom-up (owned components before their owner). If
// AssignProperties raises, the states are cleared without Loaded and the
// error passes on.
void LoadComponent(TComponent* Root, const std::function<void()>& AssignProperties);

// --- Published-property registry --------------------------------------------

// The kinds of property values. Value kinds are read and written as text in
// the form-description syntax (integers and floats in C-locale notation,
// booleans "True"/"False", enumerations by identifier, sets as "[a,b]",
// strings and binary data as they are). Object kinds are read and written as
// objects: pkObject is a nested persistent object (a string list, a font)
// that is filled in place; pkComponent is a reference to another component.
enum TPropertyKind {
  pkInteger,
  pkInt64,
  pkFloat,
  pkString,
  pkBoolean,
  pkEnumeration,
  pkSet,
  pkBinary,
  pkObject,
  pkComponent,
};

struct TPropertyInfo {
  std::string Name;
  TPropertyKind Kind = pkString;
  std::string TypeName;  // "Integer", "Boolean", "TStrings", "TDataSource", ...
  // Value kinds.
  std::function<std::string(const TObject*)> GetText;
  std::function<void(TObject*, const std::string&)> SetText;  // null: read-only
  // Object kinds.
  std::function<TPersistent*(const TObject*)> GetObject;
  std::function<void(TObject*, TPersistent*)> SetObject;  // pkComponent only
  // The default value as text (value kinds); a property whose current text
  // equals it is not stored. No default: always stored.
  std::optional<std::string> Default;
  // Overrides the default rule when set.
  std::function<bool(const TObject*)> Stored;
  // The identifiers of an enumeration's values, or of a set's elements, in
  // value order; null when the registration did not give them.
  std::shared_ptr<const std::vector<std::string>> Identifiers;

  // Whether the property's value of `Instance` belongs in form storage.
  bool IsStored(const TObject* Instance) const;
};

// A registered class: its name, its registered base, how to create an
// instance (components only), and its own published properties in
// declaration order.
class TClassInfo {
 public:
  using TFactory = std::function<TComponent*(TComponent* AOwner)>;
  using TTypeTest = std::function<bool(const TObject*)>;

  const std::string& ClassName() const { return name_; }
  const TClassInfo* Parent() const { return parent_; }
  bool CanCreate() const { return static_cast<bool>(factory_); }
  // A new instance with that owner; EClassNotFound when the class has no
  // factory.
  TComponent* Create(TComponent* AOwner) const;

  // The property of that name (case-insensitive) of this class or a base,
  // or null.
  const TPropertyInfo* FindProperty(std::string_view Name) const;
  // All properties, the bases' first, each in declaration order.
  std::vector<const TPropertyInfo*> Properties() const;
  // Whether this class is `Other` or derives from it.
  bool InheritsFrom(const TClassInfo* Other) const;

  // Adds a property (replacing one of the same name declared here).
  TClassInfo& AddProperty(TPropertyInfo Info);

  TClassInfo(std::string name, const std::type_info& type, const TClassInfo* parent,
             TFactory factory, TTypeTest is_instance);

 private:
  std::string name_;
  const std::type_info* type_;
  const TClassInfo* parent_;
  TFactory factory_;
  TTypeTest is_instance_;
  std::vector<TPropertyInfo> properties_;
  friend const TClassInfo* GetClassInfo(const TObject* Instance);
};

// Registers a class under `Name` with its base `ParentName` ("" for none; the
// base must be registered already) and returns its entry for adding
// properties. Registering a name again returns the existing entry.
// `IsInstance` tests whether an object is of the class or a descendant; it
// lets GetClassInfo find the nearest registered base of an unregistered class.
TClassInfo& RegisterClassInfo(const std::string& Name, const std::type_info& Type,
                              const std::string& ParentName, TClassInfo::TFactory Factory,
                              TClassInfo::TTypeTest IsInstance = {});
// The class registered under that name (case-insensitive), or null.
const TClassInfo* FindClassInfo(std::string_view Name);
// The entry of the object's dynamic class, or of its nearest registered
// base class; null when none is registered.
const TClassInfo* GetClassInfo(const TObject* Instance);
// Creates a component by registered class name; EClassNotFound
// "Class %s not found" when the name is not registered.
TComponent* CreateComponentByClassName(std::string_view ClassName, TComponent* AOwner);

// Reads and writes a value property by name. An unknown property raises
// EPropertyError "Property %s does not exist"; writing a read-only one raises
// EPropertyError "Property %s is read-only"; bad text raises EConvertError.
std::string GetPropText(const TObject* Instance, std::string_view PropName);
void SetPropText(TObject* Instance, std::string_view PropName, const std::string& Value);
// The property's information for the object's class, or null.
const TPropertyInfo* GetPropInfo(const TObject* Instance, std::string_view PropName);

// Text forms of property values (C locale, as stored in form descriptions).
std::string PropIntToText(int64_t Value);
int64_t PropTextToInt(const std::string& Text);  // EConvertError on bad text
std::string PropFloatToText(double Value);
double PropTextToFloat(const std::string& Text);
std::string PropBoolToText(bool Value);
bool PropTextToBool(const std::string& Text);  // "True"/"False", any case

// A set's text "[a,b]" from the bits of its members (bit i: Names[i]), and
// back; a text that is not in brackets or names an unknown identifier raises
// EConvertError "Invalid property value".
std::string SetToText(const std::vector<std::string>& Names, uint64_t Bits);
uint64_t TextToSet(const std::vector<std::string>& Names, const std::string& Text);

// Typed registration of a class and its properties:
//
//   TClassRegistrar<TDbQuery>("TDbQuery", "TDataSet")
//       .Prop("ParamCheck", &TDbQuery::ParamCheck, &TDbQuery::SetParamCheck, true)
//       .Enum("Kind", &X::Kind, &X::SetKind, {"ckA", "ckB"}, ckA)
//       .Object("SQL", &TDbQuery::SQL)
//       .Component("Connection", &TDbQuery::Connection, &TDbQuery::SetConnection);
template <typename C>
class TClassRegistrar {
 public:
  TClassRegistrar(const std::string& Name, const std::string& ParentName)
      : info_(RegisterClassInfo(Name, typeid(C), ParentName, Factory(), [](const TObject* o) {
          return dynamic_cast<const C*>(o) != nullptr;
        })) {}

  TClassInfo& Info() { return info_; }

  // A value property of type bool, an integer type, double or std::string,
  // with or without a default value. A null setter makes it read-only.
  template <typename G, typename S, typename D>
  TClassRegistrar& Prop(const std::string& Name, G Getter, S Setter, const D& Default) {
    using V = std::decay_t<std::invoke_result_t<G, const C*>>;
    return AddValue<V>(Name, Getter, Setter, std::optional<V>(V(Default)));
  }
  template <typename G, typename S>
  TClassRegistrar& Prop(const std::string& Name, G Getter, S Setter) {
    using V = std::decay_t<std::invoke_result_t<G, const C*>>;
    return AddValue<V>(Name, Getter, Setter, std::nullopt);
  }

  // An enumeration property; `Names` are the identifiers of the values
  // 0, 1, 2, ... in order.
  template <typename E, typename S>
  TClassRegistrar& Enum(const std::string& Name, E (C::*Getter)() const, S Setter,
                        std::vector<std::string> Names, std::optional<E> Default = std::nullopt,
                        const std::string& TypeName = std::string()) {
    auto names = std::make_shared<std::vector<std::string>>(std::move(Names));
    TPropertyInfo p;
    p.Name = Name;
    p.Kind = pkEnumeration;
    p.TypeName = TypeName;
    p.GetText = [Getter, names](const TObject* o) {
      return EnumToText(*names, static_cast<int>((static_cast<const C*>(o)->*Getter)()));
    };
    p.SetText = [Setter, names](TObject* o, const std::string& t) {
      (static_cast<C*>(o)->*Setter)(static_cast<E>(TextToEnum(*names, t)));
    };
    if (Default) p.Default = EnumToText(*names, static_cast<int>(*Default));
    p.Identifiers = names;
    info_.AddProperty(std::move(p));
    return *this;
  }

  // A set property over an enumeration whose identifiers are `Names` (the
  // values 0, 1, 2, ... in order), as text "[a,b]".
  template <typename E, typename S>
  TClassRegistrar& Set(const std::string& Name, TSet<E> (C::*Getter)() const, S Setter,
                       std::vector<std::string> Names, std::optional<TSet<E>> Default = std::nullopt,
                       const std::string& TypeName = std::string()) {
    auto names = std::make_shared<std::vector<std::string>>(std::move(Names));
    TPropertyInfo p;
    p.Name = Name;
    p.Kind = pkSet;
    p.TypeName = TypeName;
    p.GetText = [Getter, names](const TObject* o) {
      return SetToText(*names, (static_cast<const C*>(o)->*Getter)().Bits());
    };
    p.SetText = [Setter, names](TObject* o, const std::string& t) {
      (static_cast<C*>(o)->*Setter)(TSet<E>::FromBits(TextToSet(*names, t)));
    };
    if (Default) p.Default = SetToText(*names, Default->Bits());
    p.Identifiers = names;
    info_.AddProperty(std::move(p));
    return *this;
  }

  // A nested object filled in place (a string list, a font).
  template <typename T>
  TClassRegistrar& Object(const std::string& Name, T* (C::*Getter)() const,
                          const std::string& TypeName = std::string()) {
    TPropertyInfo p;
    p.Name = Name;
    p.Kind = pkObject;
    p.TypeName = TypeName;
    p.GetObject = [Getter](const TObject* o) -> TPersistent* {
      return (static_cast<const C*>(o)->*Getter)();
    };
    info_.AddProperty(std::move(p));
    return *this;
  }

  // A reference to another component; a value of the wrong class raises
  // EPropertyError "Invalid property value".
  template <typename T>
  TClassRegistrar& Component(const std::string& Name, T* (C::*Getter)() const,
                             void (C::*Setter)(T*), const std::string& TypeName = std::string()) {
    TPropertyInfo p;
    p.Name = Name;
    p.Kind = pkComponent;
    p.TypeName = TypeName;
    p.GetObject = [Getter](const TObject* o) -> TPersistent* {
      return (static_cast<const C*>(o)->*Getter)();
    };
    p.SetObject = [Setter](TObject* o, TPersistent* v) {
      T* t = dynamic_cast<T*>(v);
      if (v && !t) throw EPropertyError("Invalid property value");
      (static_cast<C*>(o)->*Setter)(t);
    };
    info_.AddProperty(std::move(p));
    return *this;
  }

 private:
  template <typename V, typename G, typename S>
  TClassRegistrar& AddValue(const std::string& Name, G Getter, S Setter, std::optional<V> Default) {
    TPropertyInfo p;
    p.Name = Name;
    p.Kind = KindOf<V>();
    p.TypeName = TypeNameOf<V>();
    p.GetText = [Getter](const TObject* o) {
      return ToText<V>((static_cast<const C*>(o)->*Getter)());
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      p.SetText = [Setter](TObject* o, const std::string& t) {
        (static_cast<C*>(o)->*Setter)(FromText<V>(t));
      };
    }
    if (Default) p.Default = ToText<V>(*Default);
    info_.AddProperty(std::move(p));
    return *this;
  }

  static TClassInfo::TFactory Factory() {
    if constexpr (std::is_base_of_v<TComponent, C> && std::is_constructible_v<C, TComponent*> &&
                  !std::is_abstract_v<C>) {
      return [](TComponent* owner) -> TComponent* { return new C(owner); };
    } else {
      return {};
    }
  }
  template <typename V>
  static constexpr TPropertyKind KindOf() {
    if constexpr (std::is_same_v<V, bool>)
      return pkBoolean;
    else if constexpr (std::is_integral_v<V> && sizeof(V) > 4)
      return pkInt64;
    else if constexpr (std::is_integral_v<V>)
      return pkInteger;
    else if constexpr (std::is_floating_point_v<V>)
      return pkFloat;
    else
      return pkString;
  }
  template <typename V>
  static std::string TypeNameOf() {
    switch (KindOf<V>()) {
      case pkBoolean:
        return "Boolean";
      case pkInt64:
        return "Int64";
      case pkInteger:
        return "Integer";
      case pkFloat:
        return "Double";
      default:
        return "String";
    }
  }
  template <typename V>
  static std::string ToText(const V& v) {
    if constexpr (std::is_same_v<V, bool>)
      return PropBoolToText(v);
    else if constexpr (std::is_integral_v<V>)
      return PropIntToText(static_cast<int64_t>(v));
    else if constexpr (std::is_floating_point_v<V>)
      return PropFloatToText(static_cast<double>(v));
    else
      return std::string(v);
  }
  template <typename V>
  static V FromText(const std::string& t) {
    if constexpr (std::is_same_v<V, bool>)
      return PropTextToBool(t);
    else if constexpr (std::is_integral_v<V>)
      return RangeCheckedProp<V>(PropTextToInt(t));
    else if constexpr (std::is_floating_point_v<V>)
      return static_cast<V>(PropTextToFloat(t));
    else
      return V(t);
  }
  template <typename V>
  static V RangeCheckedProp(int64_t v) {
    if (!std::in_range<V>(v))
      throw EConvertError("'" + PropIntToText(v) + "' is not a valid integer value");
    return static_cast<V>(v);
  }
  static std::string EnumToText(const std::vector<std::string>& names, int v) {
    return v >= 0 && v < static_cast<int>(names.size()) ? names[v] : PropIntToText(v);
  }
  static int TextToEnum(const std::vector<std::string>& names, const std::string& t);

  TClassInfo& info_;
};

// Looks an identifier up in an enumeration's names (case-insensitive);
// EConvertError "Invalid property value" when it is not there.
int EnumNameToValue(const std::vector<std::string>& Names, const std::string& Text);

template <typename C>
int TClassRegistrar<C>::TextToEnum(const std::vector<std::string>& names, const std::string& t) {
  return EnumNameToValue(names, t);
}
