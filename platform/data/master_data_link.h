#pragma once
// TMasterDataLink: the link a detail dataset keeps to its master's data
// source. It resolves the master fields named in FieldNames (";" list)
// whenever the link becomes active or the master's layout changes, and
// tells the detail through two callbacks: OnMasterChange when the master's
// record (or one of the master fields) changed, OnMasterDisable when the
// link went inactive or has no fields.

#include <string>
#include <vector>

#include "platform/data/data_link.h"
#include "platform/rtl/classes.h"

class TDataSet;
class TField;

class TMasterDataLink : public TDataLink {
 public:
  explicit TMasterDataLink(TDataSet* DataSet) : detail_(DataSet) {}

  // The detail dataset.
  TDataSet* DetailDataSet() const { return detail_; }
  const std::string& FieldNames() const { return fieldNames_; }
  void SetFieldNames(const std::string& Value);
  // The master fields (empty while the link is inactive).
  const std::vector<TField*>& Fields() const { return fields_; }

  TNotifyEvent OnMasterChange;
  TNotifyEvent OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* Field) override;

 private:
  TDataSet* detail_;
  std::string fieldNames_;
  std::vector<TField*> fields_;
};
