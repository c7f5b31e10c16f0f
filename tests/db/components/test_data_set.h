#pragma once
// A row-less dataset that uses a connection component as the query datasets
// do: setting its Connection registers it with the component and
// unregisters it from the previous one, and the class publishes Connection
// so the component can let it go.

#include <string>
#include <vector>

#include "db/components/connection.h"
#include "platform/data/data_classes.h"
#include "platform/data/data_set.h"

class TTestDataSet : public TDataSet {
 public:
  explicit TTestDataSet(TComponent* AOwner = nullptr) : TDataSet(AOwner) { Register(); }
  ~TTestDataSet() override {
    if (Active()) Close();
    SetConnection(nullptr);
  }

  TDbConnection* Connection() const { return connection_; }
  void SetConnection(TDbConnection* Value) {
    if (Value == connection_) return;
    if (connection_) connection_->DetachDataset(this);
    connection_ = Value;
    if (connection_) connection_->AttachDataset(this);
  }

  // Appends "<Name> closed" to this journal at each close.
  std::vector<std::string>* Journal = nullptr;

 protected:
  TRecordBuffer AllocRecordBuffer() override { return new char[1]{}; }
  void FreeRecordBuffer(TRecordBuffer& Buffer) override {
    delete[] Buffer;
    Buffer = nullptr;
  }
  TGetResult GetRecord(TRecordBuffer, TGetMode, bool) override { return grEOF; }
  void InternalInitRecord(TRecordBuffer) override {}
  void InternalFirst() override {}
  void InternalLast() override {}
  void InternalOpen() override { open_ = true; }
  void InternalClose() override {
    open_ = false;
    if (Journal) Journal->push_back(Name() + " closed");
  }
  void InternalInitFieldDefs() override {}
  bool IsCursorOpen() override { return open_; }
  void InternalAddRecord(TRecordBuffer, bool) override {}
  void InternalDelete() override {}
  void InternalSetToRecord(TRecordBuffer) override {}
  void InternalGotoBookmark(const void*) override {}
  void GetBookmarkData(TRecordBuffer, void*) override {}
  void SetBookmarkData(TRecordBuffer, const void*) override {}
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer) override { return bfCurrent; }
  void SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) override {}
  bool GetFieldData(TField*, void*) override { return false; }
  using TDataSet::GetFieldData;

 private:
  static void Register() {
    static const bool registered = [] {
      RegisterDataClasses();
      TClassRegistrar<TTestDataSet>("TTestDataSet", "TDataSet")
          .Component("Connection", &TTestDataSet::Connection, &TTestDataSet::SetConnection);
      return true;
    }();
    (void)registered;
  }

  TDbConnection* connection_ = nullptr;
  bool open_ = false;
};
