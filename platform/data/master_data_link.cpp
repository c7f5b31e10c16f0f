/*
 * Keeps a detail dataset in step with its master by resolving the named master fields and passing
 * on the record changes that concern them.
 */
#include "platform/data/master_data_link.h"

#include <algorithm>

#include "platform/data/data_set.h"
#include "platform/data/data_source.h"

void TMasterDataLink::SetFieldNames(const std::string& Value) {
  if (fieldNames_ == Value) return;
  fieldNames_ = Value;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  fields_.clear();
  if (Active()) {
    try {
      DataSet()->GetFieldList(fields_, fieldNames_);
    } catch (...) {
      // A failed lookup may have resolved some names already; no partial list may remain for
      // RecordChanged to use.
      fields_.clear();
      throw;
    }
  }
  if (detail_->Active() && !detail_->ComponentState().Contains(csDestroying)) {
    if (Active() && !fields_.empty()) {
      if (OnMasterChange) OnMasterChange(this);
    } else if (OnMasterDisable) {
      OnMasterDisable(this);
    }
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (detail_->Active()) detail_->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* Field) {
  // A null Field stands for the whole record and passes the filter. Nothing is passed on while the
  // master is in dsSetKey.
  if (DataSource()->State() != dsSetKey && detail_->Active() && !fields_.empty() &&
      (!Field || std::find(fields_.begin(), fields_.end(), Field) != fields_.end()) &&
      OnMasterChange)
    OnMasterChange(this);
}
