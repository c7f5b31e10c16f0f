// The object model: class names from the C++ run-time type information,
// component ownership and notifications, and the published-property
// registry (a global table guarded by a mutex; registrations happen at start).

#include "platform/rtl/classes.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

// --- Class names ------------------------------------------------------------

namespace {

// Demangles and drops namespace qualifiers outside template arguments.
std::string UnqualifiedName(const char* mangled) {
  // __cxa_demangle returns a buffer from malloc, so it is released with std::free, which also
  // accepts the null of a failed call. On failure the mangled name itself is used.
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<')
      ++depth;
    else if (name[i] == '>')
      --depth;
    else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
      start = i + 2;
  }
  // Only the last "::" outside angle brackets moves start: "ns::TList<ns::TItem>" gives start 4
  // and the result "TList<ns::TItem>".
  return name.substr(start);
}

}  // namespace

// Demangling runs once for each type, and later calls read the cache. The string is copied out
// while the lock is held, so callers never hold a reference into the map.
std::string ClassNameOf(const std::type_info& type) {
  static std::mutex mutex;
  static std::unordered_map<std::type_index, std::string> cache;
  std::lock_guard lock(mutex);
  auto [it, inserted] = cache.try_emplace(std::type_index(type));
  if (inserted) it->second = UnqualifiedName(type.name());
  return it->second;
}

// typeid of a polymorphic object gives its dynamic class. During construction or destruction that
// is the class whose constructor or destructor is running, not the most derived one.
std::string TObject::ClassName() const { return ClassNameOf(typeid(*this)); }

// --- TPersistent --------------------------------------------------------------

void TPersistent::Assign(TPersistent* Source) {
  // AssignError does not return, so Source is not null on the next line.
  if (!Source) AssignError(nullptr);
  Source->AssignTo(this);
}

// Reached when neither side knows the other: Assign turned the call round to the source, and this
// turns it back, so the error text names the source first and the destination second.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  std::string source_name = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError(Format("Cannot assign a %s to a %s", source_name, ClassName()));
}

std::string TPersistent::GetNamePath() const { return ClassName(); }

// --- TComponent ---------------------------------------------------------------

namespace {

bool IsValidIdent(const std::string& s) {
  // Plain ASCII ranges keep the result independent of the C locale: "Button1" passes, while
  // "1Button" and "My-Name" fail.
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (s.empty() || !alpha(s[0])) return false;
  return std::all_of(s.begin() + 1, s.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  // The name is still empty here, so the base ValidateRename finds nothing to clash with.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The order matters. The whole tree is marked first, so code told of a removal can see
  // csDestroying. Linked components are told next, then the owned ones are destroyed, and the
  // owner is left last. When DestroyComponents is the caller, owner_ is already null and the last
  // step does nothing.
  Destroying();
  RemoveFreeNotifications();
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError(Format("List index out of bounds (%d)", Index));
  return components_[static_cast<std::size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  // A linear search, so the cost grows with the number of siblings.
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetName(const std::string& NewName) {
  // The comparison is exact, so a change of case only, "Button1" to "BUTTON1", goes on and is
  // stored. ValidateRename lets it through because SameText finds both names equal.
  if (name_ == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError(Format("'%s' is not a valid component name", NewName));
  if (owner_)
    owner_->ValidateRename(this, name_, NewName);
  else
    ValidateRename(nullptr, name_, NewName);
  // UnindexName builds its key from the current name, so it must run before name_ changes.
  // Otherwise the old key would stay in the owner's index and still find this component. All
  // checks that can refuse the name come earlier.
  if (owner_) owner_->UnindexName(this);
  name_ = NewName;
  if (owner_) owner_->IndexName(this);
}

std::string TComponent::NameKey(std::string_view Name) {
  std::string key(Name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

void TComponent::IndexName(TComponent* AComponent) {
  // Unnamed components stay out of the index, so any number of them can share an owner.
  if (!AComponent->name_.empty()) names_.emplace(NameKey(AComponent->name_), AComponent);
}

void TComponent::UnindexName(TComponent* AComponent) {
  if (AComponent->name_.empty()) return;
  // Several components can share a key when a derived class allows duplicates, so the pointer
  // decides which entry goes.
  auto [first, last] = names_.equal_range(NameKey(AComponent->name_));
  for (auto it = first; it != last; ++it)
    if (it->second == AComponent) {
      names_.erase(it);
      return;
    }
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName) {
  // A null AComponent means there is no owner and so no siblings to compare with. InsertComponent
  // passes an empty CurName, so that a named newcomer does not skip the search as an unchanged
  // name would.
  if (AComponent && !NewName.empty() && !SameText(CurName, NewName)) {
    TComponent* other = FindComponent(NewName);
    if (other && other != AComponent)
      throw EComponentError(Format("A component named %s already exists", NewName));
  }
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ == this) return;
  // The name is checked before the old owner is left: if it is taken, the exception leaves the
  // component where it was. The opInsert notice goes last, when the lists, owner_ and the name
  // index already agree.
  ValidateRename(AComponent, std::string(), AComponent->name_);
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  Insert(AComponent);
  if (state_.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ != this) return;
  // The notice goes out while the component is still in the list and owner_ still points here, so
  // overrides can look at both.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  // One counter serves all owners. Numbers only grow, and a component that is inserted again gets
  // a new one, so appending to unsorted_ keeps it in the order that the binary search in Unlisten
  // relies on.
  static std::uint64_t insertions = 0;
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  AComponent->insertion_ = ++insertions;
  AComponent->listening_ = TListening::Unsorted;
  unsorted_.push_back(AComponent);
  IndexName(AComponent);
  Listen();  // an owner of components passes notices on
}

void TComponent::Remove(TComponent* AComponent) {
  // Components mostly go the last first (DestroyComponents): search from
  // the end.
  auto it = std::find(components_.rbegin(), components_.rend(), AComponent);
  // The base() of a reverse iterator points one past its element, so it is advanced once to erase
  // the element found and not its neighbour.
  if (it != components_.rend()) components_.erase(std::next(it).base());
  // Both calls need data the component still carries: Unlisten searches by insertion_, UnindexName
  // by name_.
  Unlisten(AComponent);
  UnindexName(AComponent);
  AComponent->owner_ = nullptr;
}

// --- Who is passed notices -----------------------------------------------------------

namespace {

// Notification implementations that only drop references the component
// holds (registered by their classes).
std::vector<void (*)(TComponent*, TComponent*, TOperation)>& ReferenceOnlyNotifications() {
  static std::vector<void (*)(TComponent*, TComponent*, TOperation)> list;
  return list;
}

}  // namespace

// The function a virtual call of Notification runs for this object now, and
// the base one (the compiler's extraction of a member function's address).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
TComponent::TNotificationFn TComponent::NotificationFn() {
  // A GNU extension that turns a bound member function into a plain function address. It goes
  // through the object's virtual table, so in a constructor it gives the override of the class
  // being constructed.
  return (TNotificationFn)(this->*(&TComponent::Notification));
}

TComponent::TNotificationFn TComponent::BaseNotificationFn() {
  return (TNotificationFn)(&TComponent::Notification);
}
#pragma GCC diagnostic pop

void TComponent::NotifiesOfReferencesOnly() {
  // During a constructor this is the address for that class. A further derived override has
  // another address, is not found in the list, and so keeps receiving notices. The search stops
  // every new instance from adding the same address again.
  const TNotificationFn fn = NotificationFn();
  auto& list = ReferenceOnlyNotifications();
  if (std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
}

void TComponent::NotifyOfSiblings() {
  // The flag serves a component that is still unsorted and will be judged later. Listen serves one
  // that was already judged Quiet.
  holdsReferences_ = true;
  Listen();
}

bool TComponent::NoticesChangeNothing() {
  // Owned components need the notice passed on, and links may have to be dropped, so either one
  // rules out skipping. Without them the base Notification has nothing to do, so it counts as
  // quiet even if holdsReferences_ is set.
  if (!components_.empty() || !free_notifies_.empty()) return false;
  const TNotificationFn fn = NotificationFn();
  if (fn == BaseNotificationFn()) return true;
  if (holdsReferences_) return false;
  const auto& list = ReferenceOnlyNotifications();
  return std::find(list.begin(), list.end(), fn) != list.end();
}

void TComponent::Listen() {
  // Only a Quiet component has to move. An Unsorted one is in unsorted_ and is judged at a later
  // notice, and one that Listens is already in the list.
  if (!owner_ || listening_ != TListening::Quiet) return;
  listening_ = TListening::Listens;
  auto& list = owner_->listeners_;
  // Keeps listeners_ sorted by insertion_: with 3, 7 and 12 present, number 9 goes in before 12.
  list.insert(std::lower_bound(list.begin(), list.end(), insertion_,
                               [](const TComponent* c, std::uint64_t i) { return c->insertion_ < i; }),
              this);
}

void TComponent::Unlisten(TComponent* AComponent) {
  auto drop = [AComponent](std::vector<TComponent*>& list) {
    auto it = std::lower_bound(
        list.begin(), list.end(), AComponent->insertion_,
        [](const TComponent* c, std::uint64_t i) { return c->insertion_ < i; });
    if (it != list.end() && *it == AComponent) list.erase(it);
  };
  // listening_ tells which list holds the component, and a Quiet one is in neither. The reset
  // makes it ready for another owner.
  if (AComponent->listening_ == TListening::Unsorted) drop(unsorted_);
  if (AComponent->listening_ == TListening::Listens) drop(listeners_);
  AComponent->listening_ = TListening::Unsorted;
}

void TComponent::SortOutNewComponents(TComponent* Except) {
  // The component a notice is about may still be in its constructor (its
  // insertion is told from TComponent's): it stays unsorted.
  std::size_t kept = 0;
  // Compacts the vector in place: kept never passes the read position, and only Except can remain.
  for (TComponent* c : unsorted_) {
    if (c == Except) {
      unsorted_[kept++] = c;
      continue;
    }
    if (c->NoticesChangeNothing()) {
      // Not final: Listen moves the component to listeners_ once it gains an owned component, a
      // link or a reference.
      c->listening_ = TListening::Quiet;
    } else {
      // Appending would not do. If 5 was held back as Except while 6 was sorted, 5 must later go
      // in before 6.
      c->listening_ = TListening::Listens;
      listeners_.insert(std::lower_bound(listeners_.begin(), listeners_.end(), c->insertion_,
                                         [](const TComponent* a, std::uint64_t i) {
                                           return a->insertion_ < i;
                                         }),
                        c);
    }
  }
  unsorted_.resize(kept);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    // The last component is read afresh each time round, since a notice may insert or remove
    // others.
    TComponent* instance = components_.back();
    // Removal notifies the owner and every sibling, so no one keeps a
    // pointer to the component that is about to go.
    RemoveComponent(instance);
    if (instance->owner_ == this) Remove(instance);  // a Notification override re-inserted it
    delete instance;
  }
}

void TComponent::Destroying() {
  // Destroying an owner marks its whole tree, so the call from each owned component's own
  // destructor ends here instead of walking its subtree again.
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Links are cut on every opRemove, also when the component only leaves its owner and lives on.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  if (components_.empty()) return;
  SortOutNewComponents(AComponent);
  // The owned components a notice may change, from the last to the first
  // (the unsorted are the newest), tolerating components that leave the
  // lists while they are told.
  for (auto* list : {&unsorted_, &listeners_}) {
    // Entries are reached by index because a notice may grow or shrink the vector, which would
    // invalidate iterators. If five were listed and telling the last removes three, i drops to 3
    // and is then pulled back to 1, the new end.
    int i = static_cast<int>(list->size()) - 1;
    while (i >= 0) {
      (*list)[static_cast<std::size_t>(i)]->Notification(AComponent, Operation);
      --i;
      if (i >= static_cast<int>(list->size())) i = static_cast<int>(list->size()) - 1;
    }
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Two components without an owner have equal null owners but no one to tell them, so the test
  // for a null owner_ comes first. The link is stored on both sides so that whichever is destroyed
  // first can find the other.
  if (!owner_ || AComponent->owner_ != owner_) {
    AddFreeNotify(AComponent);
    AComponent->AddFreeNotify(this);
  }
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  // This runs at every opRemove, so the usual case without links leaves before any search.
  if (!AComponent || (free_notifies_.empty() && AComponent->free_notifies_.empty())) return;
  RemoveFreeNotify(AComponent);
  AComponent->RemoveFreeNotify(this);
}

void TComponent::AddFreeNotify(TComponent* AComponent) {
  if (std::find(free_notifies_.begin(), free_notifies_.end(), AComponent) == free_notifies_.end())
    free_notifies_.push_back(AComponent);
  state_.Include(csFreeNotification);
  // A component with a link can no longer be skipped, so a Quiet one is moved to the listeners.
  Listen();
}

void TComponent::RemoveFreeNotify(TComponent* AComponent) {
  auto it = std::find(free_notifies_.begin(), free_notifies_.end(), AComponent);
  if (it != free_notifies_.end()) free_notifies_.erase(it);
}

void TComponent::RemoveFreeNotifications() {
  // Each link is dropped on both sides before the notice goes out, so an
  // override that does not call the inherited Notification cannot loop.
  while (!free_notifies_.empty()) {
    // The notice may add or drop other links, so the last entry is read afresh each time instead
    // of iterating.
    TComponent* other = free_notifies_.back();
    free_notifies_.pop_back();
    other->RemoveFreeNotify(this);
    other->Notification(this, opRemove);
  }
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty()) return nullptr;
  auto [first, last] = names_.equal_range(NameKey(AName));
  if (first == last) return nullptr;
  // The common case of one match needs no walk through components_. With several, the index gives
  // no insertion order, so the list decides.
  if (std::next(first) == last) return first->second;
  // Names are unique unless a derived class allows otherwise: then the
  // first in the list is the one.
  for (TComponent* c : components_)
    for (auto it = first; it != last; ++it)
      if (it->second == c) return c;
  return first->second;
}

std::string TComponent::GetNamePath() const { return name_; }

void TComponent::BeginLoading() {
  state_.Include(csLoading);
  state_.Include(csReading);
}

void TComponent::EndReading() { state_.Exclude(csReading); }

// An override that does not call this one leaves csLoading set.
void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::SetDesigning(bool Value) {
  if (Value)
    state_.Include(csDesigning);
  else
    state_.Exclude(csDesigning);
  for (TComponent* c : components_) c->SetDesigning(Value);
}

namespace {

// The component and everything it owns, owned components before their owner.
void CollectPostOrder(TComponent* c, std::vector<TComponent*>& out) {
  for (int i = 0; i < c->ComponentCount(); ++i) CollectPostOrder(c->Components(i), out);
  out.push_back(c);
}

}  // namespace

void LoadComponent(TComponent* Root, const std::function<void()>& AssignProperties) {
  std::vector<TComponent*> tree;
  CollectPostOrder(Root, tree);
  for (TComponent* c : tree) c->BeginLoading();
  try {
    if (AssignProperties) AssignProperties();
  } catch (...) {
    // Assigning properties may have created or destroyed components, so the first list can hold
    // dead pointers and is built again before its entries are touched.
    tree.clear();
    CollectPostOrder(Root, tree);
    for (TComponent* c : tree) {
      c->state_.Exclude(csReading);
      c->state_.Exclude(csLoading);
    }
    throw;
  }
  // Components created while the properties were assigned are loaded too.
  tree.clear();
  CollectPostOrder(Root, tree);
  // Two passes, so that no component is still csReading when the first Loaded runs. With Root
  // owning A and B, and A owning C, the order is C, A, B, Root. The list is fixed by now: a Loaded
  // must not destroy a component that comes later in it.
  for (TComponent* c : tree) c->EndReading();
  for (TComponent* c : tree) c->Loaded();
}

// --- Property registry -----------------------------------------------------------

bool TPropertyInfo::IsStored(const TObject* Instance) const {
  // A Stored function overrides everything below, including the rule for references.
  if (Stored) return Stored(Instance);
  switch (Kind) {
    case pkObject:
      return true;
    case pkComponent:
      // A null reference is not stored.
      return GetObject && GetObject(Instance) != nullptr;
    default:
      // Values are compared as text: with the default "0", a Tag of 0 is left out and a Tag of 5
      // is stored. Without a default or a getter there is nothing to compare, so the answer is
      // true.
      return !Default || !GetText || GetText(Instance) != *Default;
  }
}

TClassInfo::TClassInfo(std::string name, const std::type_info& type, const TClassInfo* parent,
                       TFactory factory, TTypeTest is_instance)
    : name_(std::move(name)),
      type_(&type),
      parent_(parent),
      factory_(std::move(factory)),
      is_instance_(std::move(is_instance)) {}

TComponent* TClassInfo::Create(TComponent* AOwner) const {
  // A class can be registered and still have no factory, as TPersistent is, so a name that is
  // found may fail here.
  if (!factory_) throw EClassNotFound(Format("Class %s not found", name_));
  return factory_(AOwner);
}

const TPropertyInfo* TClassInfo::FindProperty(std::string_view Name) const {
  // The search goes from the class to its bases, so a redeclared property hides the inherited one.
  // The result points into properties_, and adding a property to that class may invalidate it.
  for (const TClassInfo* c = this; c; c = c->parent_)
    for (const TPropertyInfo& p : c->properties_)
      if (SameText(p.Name, Name)) return &p;
  return nullptr;
}

std::vector<const TPropertyInfo*> TClassInfo::Properties() const {
  std::vector<const TPropertyInfo*> result;
  // If the base has Name and Tag and this class declares Caption and Tag, the result is Name, this
  // class's Tag, Caption.
  if (parent_) result = parent_->Properties();
  for (const TPropertyInfo& p : properties_) {
    // A property declared again replaces the inherited one in its place.
    auto same = std::find_if(result.begin(), result.end(),
                             [&](const TPropertyInfo* q) { return SameText(q->Name, p.Name); });
    if (same != result.end())
      *same = &p;
    else
      result.push_back(&p);
  }
  return result;
}

bool TClassInfo::InheritsFrom(const TClassInfo* Other) const {
  for (const TClassInfo* c = this; c; c = c->parent_)
    if (c == Other) return true;
  return false;
}

TClassInfo& TClassInfo::AddProperty(TPropertyInfo Info) {
  // Only this class's own list is searched, so an inherited property of the same name stays as it
  // is in the base.
  for (TPropertyInfo& p : properties_)
    if (SameText(p.Name, Info.Name)) {
      p = std::move(Info);
      return *this;
    }
  properties_.push_back(std::move(Info));
  return *this;
}

namespace {

struct Registry {
  std::mutex mutex;
  // This map owns the entries and by_type only points at them. Each entry has its own allocation
  // and none is erased, so pointers given out stay valid as the maps grow.
  std::map<std::string, std::unique_ptr<TClassInfo>> by_name;  // key: upper-case ASCII name
  std::unordered_map<std::type_index, TClassInfo*> by_type;
};

TClassInfo& RegisterLocked(Registry& r, const std::string& Name, const std::type_info& Type,
                           const std::string& ParentName, TClassInfo::TFactory Factory,
                           TClassInfo::TTypeTest IsInstance) {
  std::string key = UpperCase(Name);
  auto it = r.by_name.find(key);
  // The first registration wins: the type, parent and factory of a repeated call are ignored.
  if (it != r.by_name.end()) return *it->second;
  const TClassInfo* parent = nullptr;
  if (!ParentName.empty()) {
    auto p = r.by_name.find(UpperCase(ParentName));
    if (p == r.by_name.end()) throw EClassNotFound(Format("Class %s not found", ParentName));
    parent = p->second.get();
  }
  auto info =
      std::make_unique<TClassInfo>(Name, Type, parent, std::move(Factory), std::move(IsInstance));
  // Taken before info is moved into the map. The object itself does not move, so the reference
  // stays valid.
  TClassInfo& result = *info;
  r.by_type[std::type_index(Type)] = info.get();
  r.by_name.emplace(std::move(key), std::move(info));
  return result;
}

// TPersistent and TComponent are registered with the registry itself, so
// registrations of derived classes in any order of static initialisation
// find them.
void RegisterBaseClasses(Registry& r) {
  // Calls RegisterLocked directly because it runs while the registry is being initialised, where
  // RegisterClassInfo would enter TheRegistry again. TPersistent comes first since TComponent
  // names it as parent.
  RegisterLocked(r, "TPersistent", typeid(TPersistent), "", {},
                 [](const TObject* o) { return dynamic_cast<const TPersistent*>(o) != nullptr; });
  TClassInfo& component = RegisterLocked(
      r, "TComponent", typeid(TComponent), "TPersistent",
      [](TComponent* owner) { return new TComponent(owner); },
      [](const TObject* o) { return dynamic_cast<const TComponent*>(o) != nullptr; });
  TPropertyInfo name;
  name.Name = "Name";
  name.Kind = pkString;
  name.TypeName = "String";
  // The static_cast relies on GetClassInfo, which finds this property only for objects whose class
  // chain includes TComponent.
  name.GetText = [](const TObject* o) { return static_cast<const TComponent*>(o)->Name(); };
  name.SetText = [](TObject* o, const std::string& v) { static_cast<TComponent*>(o)->SetName(v); };
  component.AddProperty(std::move(name));
  TPropertyInfo tag;
  tag.Name = "Tag";
  tag.Kind = pkInteger;
  tag.TypeName = "Integer";
  tag.GetText = [](const TObject* o) {
    return PropIntToText(static_cast<const TComponent*>(o)->Tag());
  };
  tag.SetText = [](TObject* o, const std::string& v) {
    static_cast<TComponent*>(o)->SetTag(static_cast<intptr_t>(PropTextToInt(v)));
  };
  tag.Default = "0";
  component.AddProperty(std::move(tag));
}

Registry& TheRegistry() {
  // Initialised on first use, so static initialisers of other source files can register. Held by a
  // pointer that is never deleted, it can still be used by destructors of static objects at exit.
  static Registry* registry = [] {
    auto* r = new Registry;  // lives until the process ends
    RegisterBaseClasses(*r);
    return r;
  }();
  return *registry;
}

int Depth(const TClassInfo* c) {
  int d = 0;
  for (; c; c = c->Parent()) ++d;
  return d;
}

}  // namespace

TClassInfo& RegisterClassInfo(const std::string& Name, const std::type_info& Type,
                              const std::string& ParentName, TClassInfo::TFactory Factory,
                              TClassInfo::TTypeTest IsInstance) {
  Registry& r = TheRegistry();
  // The lock ends on return, so AddProperty calls on the returned entry run outside it and must
  // not overlap look-ups in that class.
  std::lock_guard lock(r.mutex);
  return RegisterLocked(r, Name, Type, ParentName, std::move(Factory), std::move(IsInstance));
}

const TClassInfo* FindClassInfo(std::string_view Name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.by_name.find(UpperCase(Name));
  return it == r.by_name.end() ? nullptr : it->second.get();
}

const TClassInfo* GetClassInfo(const TObject* Instance) {
  if (!Instance) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // The exact class is tried first, which spares the walk through all entries below.
  auto it = r.by_type.find(std::type_index(typeid(*Instance)));
  if (it != r.by_type.end()) return it->second;
  // An unregistered class: the deepest registered class it derives from.
  const TClassInfo* best = nullptr;
  // An unregistered class derived from TComponent matches TPersistent (depth 1) and TComponent
  // (depth 2), and the deeper one wins. The type tests run with the mutex held, so they must not
  // call registry functions: std::mutex is not recursive.
  for (auto& [key, info] : r.by_name)
    if (info->is_instance_ && info->is_instance_(Instance) &&
        (!best || Depth(info.get()) > Depth(best)))
      best = info.get();
  return best;
}

TComponent* CreateComponentByClassName(std::string_view ClassName, TComponent* AOwner) {
  // FindClassInfo has released the mutex before the factory runs, so a constructor may itself use
  // the registry.
  const TClassInfo* info = FindClassInfo(ClassName);
  if (!info) throw EClassNotFound(Format("Class %s not found", ClassName));
  return info->Create(AOwner);
}

const TPropertyInfo* GetPropInfo(const TObject* Instance, std::string_view PropName) {
  const TClassInfo* info = GetClassInfo(Instance);
  return info ? info->FindProperty(PropName) : nullptr;
}

namespace {

const TPropertyInfo& ValueProperty(const TObject* Instance, std::string_view PropName) {
  const TPropertyInfo* p = GetPropInfo(Instance, PropName);
  // Object and component properties have no GetText, so access by text reports them as not
  // existing. SetPropText comes through here too and therefore needs a getter even to write.
  if (!p || !p->GetText) throw EPropertyError(Format("Property %s does not exist", PropName));
  return *p;
}

}  // namespace

std::string GetPropText(const TObject* Instance, std::string_view PropName) {
  return ValueProperty(Instance, PropName).GetText(Instance);
}

void SetPropText(TObject* Instance, std::string_view PropName, const std::string& Value) {
  const TPropertyInfo& p = ValueProperty(Instance, PropName);
  if (!p.SetText) throw EPropertyError(Format("Property %s is read-only", PropName));
  p.SetText(Instance, Value);
}

std::string PropIntToText(int64_t Value) {
  // The longest value, the lowest int64_t, takes 20 characters. to_chars writes no terminating
  // null, so the string ends at r.ptr.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, Value);
  return std::string(buf, r.ptr);
}

int64_t PropTextToInt(const std::string& Text) {
  const char* first = Text.data();
  const char* last = first + Text.size();
  // from_chars does not accept a leading plus sign, so it is stepped over here: "+5" gives 5.
  if (first != last && *first == '+') ++first;
  int64_t value = 0;
  auto r = std::from_chars(first, last, value);
  // Comparing r.ptr with last rejects trailing characters such as "12x", and r.ec covers text
  // without digits and values outside 64 bits.
  if (Text.empty() || r.ec != std::errc() || r.ptr != last)
    throw EConvertError(Format("'%s' is not a valid integer value", Text));
  return value;
}

std::string PropFloatToText(double Value) {
  // Invariant settings keep stored text the same whatever the user's number format is.
  return FloatToStr(Value, TFormatSettings::Invariant());
}

double PropTextToFloat(const std::string& Text) {
  return static_cast<double>(StrToFloat(Text, TFormatSettings::Invariant()));
}

std::string PropBoolToText(bool Value) { return Value ? "True" : "False"; }

bool PropTextToBool(const std::string& Text) {
  // Only these two words are accepted, so "1" or an empty text raises.
  if (SameText(Text, "True")) return true;
  if (SameText(Text, "False")) return false;
  throw EConvertError(Format("'%s' is not a valid boolean value", Text));
}

int EnumNameToValue(const std::vector<std::string>& Names, const std::string& Text) {
  // The position in Names is the value, and the first match wins.
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], Text)) return static_cast<int>(i);
  throw EConvertError("Invalid property value");
}

std::string SetToText(const std::vector<std::string>& Names, uint64_t Bits) {
  std::string text = "[";
  // With names a, b, c and bits 5 the text is "[a,c]", and with no bits "[]". Bits beyond the
  // names are left out, and the limit of 64 keeps the shift defined.
  for (std::size_t i = 0; i < Names.size() && i < 64; ++i)
    if (Bits & (uint64_t{1} << i)) text += (text.size() > 1 ? "," : "") + Names[i];
  return text + "]";
}

uint64_t TextToSet(const std::vector<std::string>& Names, const std::string& Text) {
  std::string t = Trim(Text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    throw EConvertError("Invalid property value");
  uint64_t bits = 0;
  std::size_t start = 1;
  while (start < t.size() - 1) {
    std::size_t comma = t.find(',', start);
    // The closing bracket ends the last item. For "[a, c]" with names a, b, c, the first item ends
    // at the comma (2) and sets bit 0, the second ends at the bracket (5) and sets bit 2, giving
    // 5.
    if (comma == std::string::npos || comma > t.size() - 1) comma = t.size() - 1;
    std::string item = Trim(t.substr(start, comma - start));
    // Blank items are skipped, so "[a,]" reads as "[a]".
    if (!item.empty()) {
      int value = EnumNameToValue(Names, item);
      // A shift by 64 or more is undefined, so an identifier that far down the list is refused.
      if (value >= 64) throw EConvertError("Invalid property value");
      bits |= uint64_t{1} << value;
    }
    start = comma + 1;
  }
  return bits;
}
