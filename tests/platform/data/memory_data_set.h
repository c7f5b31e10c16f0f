#pragma once
// A small in-memory dataset for the tests. It overrides the same operations
// the query datasets do and keeps its cursor the same way: rows have fixed
// row numbers (the bookmark), `visible_` lists them in display order and
// `position_` is the 1-based position of the cursor in it (0 before the
// first row, count + 1 after the last). Record buffers hold the row number,
// the bookmark flag and one slot per field (a null byte and the field's
// native value), calculated fields included.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/data_set.h"

struct TestColumn {
  std::string Name;
  TFieldType DataType;
  int Size = 0;
  bool Required = false;
};

class TMemoryDataSet : public TDataSet {
 public:
  explicit TMemoryDataSet(TComponent* AOwner = nullptr);
  ~TMemoryDataSet() override;

  // The columns and rows (values in column order; Null for none). Set them
  // while the dataset is closed.
  void SetColumns(std::vector<TestColumn> Columns) { columns_ = std::move(Columns); }
  void AddRow(std::vector<Variant> Values);
  // The stored values of the row at a display position (1-based).
  const std::vector<Variant>& RowAt(int Position) const;
  int StoredCount() const { return static_cast<int>(visible_.size()); }

  // What the tests look at: the calls to the overridden operations, in
  // order ("First", "Last", "SetToRecord 3", "AddRecord insert", "Post", ...).
  std::vector<std::string> Calls;
  // The next PostFailures posts raise EDatabaseError "post failed".
  int PostFailures = 0;

  TBookmarkFlag ActiveFlag() { return GetBookmarkFlag(ActiveBuffer()); }
  int32_t ActiveBookmarkData();
  using TDataSet::BufferedRecordCount;

  bool GetFieldData(TField* Field, void* Buffer) override;
  using TDataSet::GetFieldData;
  void SetFieldData(TField* Field, const void* Buffer) override;
  using TDataSet::SetFieldData;
  // Memo columns: read from the stored row; a write stream stores its text
  // into the row when it is freed and reports the field change.
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  Variant Lookup(const std::string& KeyFields, const Variant& KeyValues,
                 const std::string& ResultFields) override;
  bool BookmarkValid(const TBookmark& Bookmark) override;

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  int GetRecordSize() override { return recordSize_; }
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  bool IsCursorOpen() override { return open_; }
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalDelete() override;
  void InternalPost() override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalGotoBookmark(const void* Bookmark) override;
  void GetBookmarkData(TRecordBuffer Buffer, void* Data) override;
  void SetBookmarkData(TRecordBuffer Buffer, const void* Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  int GetRecordCount() override;
  int GetRecNo() override;

 private:
  struct Row {
    int32_t Number;
    std::vector<Variant> Values;
  };
  // The buffer the current state reads and writes: the active buffer, the
  // calc buffer, or for the old and current value states the stored row.
  TRecordBuffer CurrentBuffer();
  // Wide strings live in the record buffer as Size characters and a zero.
  static int SlotSize(const TField* Field);
  static std::u16string WideSlotText(const char* Data);
  int SlotOffset(const TField* Field) const;
  void LoadRow(const Row& Row, TRecordBuffer Buffer);
  void StoreRow(TRecordBuffer Buffer, Row& Row);
  Row* FindRow(int32_t Number);

  std::vector<TestColumn> columns_;
  std::vector<Row> rows_;
  std::vector<int32_t> visible_;  // row numbers in display order
  int position_ = 0;
  int32_t nextNumber_ = 1;
  bool open_ = false;
  int recordSize_ = 0;
  std::vector<int> offsets_;       // per field, in field order
  std::vector<char> valueBuffer_;  // the old / current value of the row
};
