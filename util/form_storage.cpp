/*
 * Saves and restores chosen component properties and named values together with a form's
 * placement. WritePlacement and ReadPlacement drive the work: the base class goes first, then the
 * property lines pass through a temporary TPropsStorage whose callbacks lead back to this storage,
 * and last the stored values write or read themselves through the storage that owns their
 * collection. The property lines carry component pointers, so BindLines and Notification keep that
 * list in step with the components that exist.
 */
#include "util/form_storage.h"

#include "platform/rtl/ini_file.h"
#include "platform/rtl/text.h"
#include "util/helpers.h"
#include "util/props_storage.h"
#include "util/text_utils.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kFormStorageUnitVersion{"util/form_storage.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kFormStorageUnitRegistration(kFormStorageUnitVersion);

// --- TStoredValue -------------------------------------------------------------------------------

TStoredValue::TStoredValue(TCollection* Collection) : TCollectionItem(Collection) {}

void TStoredValue::SetName(const std::string& Value) {
  // Changing only the letter case of the present name skips the search, which would otherwise find
  // this very item and raise. An empty name is not checked, so several values may be unnamed.
  if (!Value.empty() && !SameText(Value, name_)) {
    if (auto* values = dynamic_cast<TStoredValues*>(Collection());
        values && values->IndexOf(Value) >= 0)
      throw EListError("String list does not allow duplicates");
  }
  name_ = Value;
  Changed(false);
}

std::string TStoredValue::DisplayName() const {
  return name_.empty() ? TCollectionItem::DisplayName() : name_;
}

void TStoredValue::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TStoredValue*>(Source);
  if (!source) {
    TCollectionItem::Assign(Source);
    return;
  }
  value_ = source->value_.IsEmpty() ? Variant() : source->value_;
  SetName(source->name_);
  keyString_ = source->keyString_;
}

TFormStorage* TStoredValue::Storage() const {
  return Collection() ? dynamic_cast<TFormStorage*>(Collection()->Owner()) : nullptr;
}

void TStoredValue::WriteToStorage() {
  TFormStorage* storage = Storage();
  // An unnamed value has no key to go under, and one outside a form storage has nowhere to go;
  // both are passed over without an error.
  if (!storage || name_.empty()) return;
  Variant value = value_;
  if (OnSave) OnSave(this, value);
  std::string text = VariantToText(value);
  // Encoding comes after OnSave, so the handler sees the plain value.
  if (!keyString_.empty()) text = HexXorEncode(keyString_, text);
  storage->WriteString(name_, text);
}

void TStoredValue::ReadFromStorage() {
  TFormStorage* storage = Storage();
  if (!storage || name_.empty()) return;
  std::string text = VariantToText(value_);
  // The default is encoded just as a stored text is, because the decoding below runs on whatever
  // ReadString returns. A plain default would be garbled when the key is missing.
  if (!keyString_.empty()) text = HexXorEncode(keyString_, text);
  text = storage->ReadString(name_, text);
  if (!keyString_.empty()) text = HexXorDecode(keyString_, text);
  Variant value(text);
  if (OnRestore) OnRestore(this, value);
  value_ = value;
}

// --- TStoredValues ------------------------------------------------------------------------------

TStoredValues::TStoredValues(TPersistent* AOwner)
    : TOwnedCollection(AOwner, CollectionItemClass<TStoredValue>()) {
  SetPropName("StoredValues");
}

int TStoredValues::IndexOf(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(StoredValue(i)->Name(), Name)) return i;
  return -1;
}

TStoredValue* TStoredValues::StoredValue(int Index) const {
  return static_cast<TStoredValue*>(Items(Index));
}

TStoredValue* TStoredValues::FindValue(const std::string& Name) const {
  int i = IndexOf(Name);
  return i < 0 ? nullptr : StoredValue(i);
}

void TStoredValues::WriteAll() {
  for (int i = 0; i < Count(); ++i) StoredValue(i)->WriteToStorage();
}

void TStoredValues::ReadAll() {
  for (int i = 0; i < Count(); ++i) StoredValue(i)->ReadFromStorage();
}

// --- TFormStorage
// -----------------------------------------------------------------------------------

TFormStorage::TFormStorage(TComponent* AOwner)
    : TFormPlacement(AOwner),
      storedProps_(std::make_unique<TStringList>()),
      storedValues_(std::make_unique<TStoredValues>(this)) {}

TFormStorage::~TFormStorage() {
  // Notices that come while the members go are not for the lines.
  Destroying();
}

void TFormStorage::SetStoredProps(TStrings* Value) {
  storedProps_->Assign(Value);
  // During loading the named components may not exist yet, so the lines stay unbound until Loaded
  // runs.
  if (!IsLoading()) BindLines();
  for (int i = 0; i < storedProps_->Count(); ++i)
    if (auto* c = dynamic_cast<TComponent*>(storedProps_->Objects(i))) c->FreeNotification(this);
}

void TFormStorage::BindLines() {
  TComponent* owner = Owner();
  for (int i = storedProps_->Count() - 1; i >= 0; --i) {
    std::string component, property;
    TComponent* found = nullptr;
    if (owner && ParseStoredPropLine(storedProps_->Strings(i), component, property))
      found = owner->FindComponent(component);
    if (found)
      storedProps_->SetObjects(i, found);
    else
      storedProps_->Delete(i);
  }
}

void TFormStorage::Loaded() {
  // The flag is read before the inherited call, which may end the loading state.
  bool loading = IsLoading();
  TFormPlacement::Loaded();
  if (loading) BindLines();
}

void TFormStorage::Notification(TComponent* AComponent, TOperation Operation) {
  TFormPlacement::Notification(AComponent, Operation);
  // The csDestroying test relies on the destructor calling Destroying before the members are
  // released.
  if (Operation != opRemove || !AComponent || ComponentState().Contains(csDestroying) ||
      !storedProps_)
    return;
  for (int i = storedProps_->Count() - 1; i >= 0; --i)
    if (storedProps_->Objects(i) == AComponent) storedProps_->Delete(i);
}

void TFormStorage::WriteStoredProps() {
  TPropsStorage engine;
  engine.Section = CurrentSection();
  engine.OnWriteString = [this](const std::string& Section, const std::string& Ident,
                                const std::string& Value) {
    WriteSectionValue(Section, Ident, Value);
  };
  // Erasing does nothing while no ini storage is open.
  engine.OnEraseSection = [this](const std::string& Section) {
    if (TCustomIniFile* storage = Storage()) storage->EraseSection(Section);
  };
  engine.StoreLines(Owner(), storedProps_.get());
}

void TFormStorage::ReadStoredProps() {
  try {
    TPropsStorage engine;
    engine.Section = CurrentSection();
    engine.OnReadString = [this](const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
      return ReadSectionValue(Section, Ident, Default);
    };
    engine.LoadLines(Owner(), storedProps_.get());
  } catch (const std::exception&) {
    // Loading settings never stops the form from showing.
  }
}

void TFormStorage::WritePlacement() {
  TFormPlacement::WritePlacement();
  WriteStoredProps();
  storedValues_->WriteAll();
}

void TFormStorage::ReadPlacement() {
  TFormPlacement::ReadPlacement();
  SetRestored();
  ReadStoredProps();
  storedValues_->ReadAll();
}
