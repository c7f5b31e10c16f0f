/*
 * Ties a consumer of records to a data source and keeps its window onto the dataset's record
 * buffers. The window starts at firstRecord_, spans bufferCount_ records and is moved so that the
 * active record stays inside. Events arrive through DataEvent, which updates the active and
 * editing flags or the window before it calls the hook concerned. State changes all pass through
 * UpdateState, and its hooks run only when a flag really changes.
 */
#include "platform/data/data_link.h"

#include <algorithm>

#include "platform/data/data_set.h"
#include "platform/data/data_source.h"

TDataLink::~TDataLink() {
  if (dataSource_) dataSource_->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == dataSource_) return;
  if (dataSource_) {
    // The link leaves the old dataset first, so that a move between two
    // open datasets is told as their closing and opening.
    dataSource_->RemoveDataLink(this);
    UpdateState();
  }
  if (Value) Value->AddDataLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  UpdateState();
}

int TDataLink::ActiveRecord() const {
  // Positions are relative to the window: with firstRecord_ 5, the dataset's record 7 is the
  // link's record 2.
  return active_ ? DataSet()->activeRecord_ - firstRecord_ : 0;
}

void TDataLink::SetActiveRecord(int Value) {
  if (active_) DataSet()->activeRecord_ = Value + firstRecord_;
}

void TDataLink::SetBufferCount(int Value) {
  if (Value < 1) Value = 1;
  if (bufferCount_ == Value) return;
  bufferCount_ = Value;
  if (active_) {
    // The window is fitted to the new count before the dataset is told, and again afterwards
    // because the dataset's own buffer count may have changed.
    UpdateRange();
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

int TDataLink::RecordCount() const {
  return active_ ? std::min(DataSet()->recordCount_, bufferCount_) : 0;
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  // The answer is the flag as it stands after the request, so a refused edit, a read-only link or
  // a missing source gives false.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While this is set, DataEvent holds back RecordChanged, so the link's own writes do not come
  // back to it. It is cleared on an exception too, or the link would stay deaf to field changes.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::DataSetScrolled(int) { DataSetChanged(); }

void TDataLink::FocusControl(TField*) {}

void TDataLink::RecordChanged(TField*) {}

void TDataLink::UpdateRange() {
  TDataSet* dataSet = DataSet();
  // With 5 records in the window, 10 buffers and active record 7, the start may lie from 3 to 5: a
  // start of 0 becomes 3, and 6 becomes 5. The lower bound is applied last and wins when the two
  // conflict.
  int low = std::max(0, dataSet->activeRecord_ - bufferCount_ + 1);
  int high = std::min(dataSet->bufferCount_ - bufferCount_, dataSet->activeRecord_);
  if (firstRecord_ > high) firstRecord_ = high;
  if (firstRecord_ < low) firstRecord_ = low;
  if (firstRecord_ < 0) firstRecord_ = 0;
}

void TDataLink::UpdateState() {
  // Active is settled before editing, so ActiveChanged comes ahead of EditingChanged when both
  // change.
  SetActive(dataSource_ && dataSource_->State() != dsInactive);
  SetEditing(dataSource_ && IsEditState(dataSource_->State()) && !readOnly_);
}

void TDataLink::SetActive(bool Value) {
  if (active_ == Value) return;
  active_ = Value;
  if (Value)
    UpdateRange();
  else
    firstRecord_ = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (editing_ == Value) return;
  editing_ = Value;
  EditingChanged();
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
  // Handled ahead of the active test, since this event is what can make an inactive link active.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int count = 0;
      if (dataSource_->State() != dsSetKey) {
        int active = DataSet()->activeRecord_;
        // Info shifts the window, then count moves it just far enough to hold the active record.
        // From start 2 with 5 records, Info -1 and active record 7, the window 1..5 gives count 2
        // and ends as 3..7. In dsSetKey the window stays put and count is 0.
        int first = firstRecord_ + static_cast<int>(Info);
        int last = first + bufferCount_ - 1;
        if (active > last)
          count = active - last;
        else if (active < first)
          count = active - first;
        firstRecord_ = first + count;
      }
      if (Event == deDataSetChange)
        DataSetChanged();
      else if (Event == deDataSetScroll)
        DataSetScrolled(count);
      else
        LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(reinterpret_cast<TField*>(Info));
      break;
    default:
      break;
  }
}
