#pragma once
// TDataLink: what a data-aware control or a detail dataset attaches to a
// data source to hear of its dataset's changes. A link has a window of
// BufferCount records inside the dataset's buffer window (the dataset keeps
// as many buffers as its largest link asks for); ActiveRecord is the
// current record's index in the link's window.
//
// Notifications (virtual, overridden by the users of links): ActiveChanged
// when the dataset opens or closes, EditingChanged when editing starts or
// ends, RecordChanged(Field) for a field's change (null Field: the whole
// record), DataSetChanged and DataSetScrolled (the base passes both on to
// RecordChanged(nullptr)), LayoutChanged (the base: DataSetChanged),
// UpdateData when the dataset asks for pending control values, and
// CheckBrowseMode before the dataset leaves the edit state.

#include <cstdint>

#include "platform/data/db_types.h"
#include "platform/rtl/classes.h"

class TDataSet;
class TDataSource;
class TField;

class TDataLink : public TPersistent {
 public:
  TDataLink() = default;
  ~TDataLink() override;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const;
  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  int ActiveRecord() const;
  void SetActiveRecord(int Value);
  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int Value);
  // The number of records in the link's window.
  int RecordCount() const;
  // Puts the dataset into edit state through the data source (AutoEdit);
  // returns whether it is editing now.
  bool Edit();
  // Runs UpdateData (writing a control's pending value).
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int Distance);
  virtual void EditingChanged() {}
  virtual void FocusControl(TField* Field);
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* Field);
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;

  void DataEvent(TDataEvent Event, intptr_t Info);
  void UpdateState();
  void SetActive(bool Value);
  void SetEditing(bool Value);
  // Keeps the link's window inside the dataset's and around its active
  // record.
  void UpdateRange();

  TDataSource* dataSource_ = nullptr;
  int bufferCount_ = 1;
  int firstRecord_ = 0;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
};
