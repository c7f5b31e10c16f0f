/*
 * Links one dataset to a set of data links and keeps a cached copy of the dataset's state, held at
 * dsInactive while the source is disabled or has no dataset. Changes of dataset, of the enabled
 * flag or of the dataset's state all pass through UpdateState to SetState, which acts only on a
 * real change. Other dataset events go first to the links, then to the event handlers, and are
 * dropped while the cached state is dsInactive.
 */
#include "platform/data/data_source.h"

#include <algorithm>

#include "platform/data/data_classes.h"
#include "platform/data/data_link.h"
#include "platform/data/data_set.h"
#include "platform/data/db_error.h"

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  while (!links_.empty()) links_.back()->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == dataSet_) return;
  // Tested before anything changes, so a refused dataset leaves the old connection in place.
  if (Value && IsLinkedTo(Value)) DatabaseError(SCircularDataLink, this);
  if (dataSet_) {
    dataSet_->RemoveFreeNotification(this);
    dataSet_->RemoveDataSource(this);
    // The links see the old dataset close before the new one opens, even
    // when both are open (their fields and records are different).
    dataSet_ = nullptr;
    // Going from one browsing dataset to another thus gives dsBrowse, dsInactive, dsBrowse;
    // without this step SetState would see equal values and tell nobody.
    UpdateState();
  }
  dataSet_ = Value;
  if (dataSet_) {
    dataSet_->FreeNotification(this);
    dataSet_->AddDataSource(this);
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool Value) {
  enabled_ = Value;
  UpdateState();
}

void TDataSource::Edit() {
  // dsBrowse implies a dataset, since UpdateState gives dsInactive without one.
  if (autoEdit_ && state_ == dsBrowse) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* DataSet) const {
  while (DataSet) {
    TDataSource* source = DataSet->GetDataSource();
    if (!source) break;
    if (source == this) return true;
    DataSet = source->DataSet();
  }
  return false;
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) SetDataSet(nullptr);
}

void TDataSource::AddDataLink(TDataLink* DataLink) {
  links_.push_back(DataLink);
  DataLink->dataSource_ = this;
  if (dataSet_) dataSet_->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* DataLink) {
  std::erase(links_, DataLink);
  DataLink->dataSource_ = nullptr;
  if (dataSet_) dataSet_->UpdateBufferCount();
}

void TDataSource::NotifyDataLinks(TDataEvent Event, intptr_t Info) {
  // A copy: a link may detach itself while it is being told.
  std::vector<TDataLink*> links = links_;
  // Links detached during the round are skipped by the lookup in links_; links added during it are
  // not told.
  for (TDataLink* link : links)
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info) {
  // Handled before the dsInactive test, or an inactive source could never become active.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  NotifyDataLinks(Event, Info);
  switch (Event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(Info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::UpdateState() { SetState(enabled_ && dataSet_ ? dataSet_->State() : dsInactive); }

void TDataSource::SetState(TDataSetState Value) {
  if (state_ == Value) return;
  TDataSetState prior = state_;
  // Stored before notifying, so links that read the state see the new one.
  state_ = Value;
  NotifyDataLinks(deUpdateState, 0);
  if (ComponentState().Contains(csDestroying)) return;
  if (OnStateChange) OnStateChange(this);
  // Leaving dsInactive also reports a data change; dsBrowse to dsEdit does not.
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

// --- Published properties ----------------------------------------------------------

namespace {

void Register() {
  TClassRegistrar<TDataSource>("TDataSource", "TComponent")
      .Prop("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true)
      .Component("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet, "TDataSet")
      .Prop("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true);
}

}  // namespace

void RegisterDataSourceClass() {
  // The static's initializer makes repeated calls register only once.
  static const bool registered = (Register(), true);
  (void)registered;
}
