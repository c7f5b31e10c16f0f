/*
 * Implements a dataset over rows kept in memory and logs cursor, open and edit operations in Calls
 * for tests to check. rows_ keeps the values under rising row numbers; visible_ lists the numbers
 * in display order, and deleting takes a number out of visible_ alone. position_ is the cursor: a
 * 1-based place in visible_, 0 before the first row. GetRecord moves it and turns a row into a
 * flat buffer through LoadRow, the field methods work on slots in that buffer, and InternalPost
 * turns it back through StoreRow. InternalOpen works out the slots, so it must run before buffers
 * are allocated.
 */
#include "memory_data_set.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/data/fields.h"
#include "platform/data/string_fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"

namespace {

// The record header: the row number (the bookmark) and the bookmark flag.
constexpr int kHeaderSize = 8;

}  // namespace

TMemoryDataSet::TMemoryDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// Closes here, while the overrides of this class are still in force; in the base destructor a
// virtual call would no longer reach InternalClose.
TMemoryDataSet::~TMemoryDataSet() { Close(); }

void TMemoryDataSet::AddRow(std::vector<Variant> Values) {
  rows_.push_back({nextNumber_, std::move(Values)});
  visible_.push_back(nextNumber_++);
}

// Rows are only ever appended, with rising numbers: a binary search finds
// one (a grid over 70,000 rows looks rows up on every step it takes).
TMemoryDataSet::Row* TMemoryDataSet::FindRow(int32_t Number) {
  // lower_bound stops at the first number not below the wanted one, which may be a later row or
  // the end, hence the check for equality.
  auto it = std::lower_bound(rows_.begin(), rows_.end(), Number,
                             [](const Row& row, int32_t n) { return row.Number < n; });
  return it != rows_.end() && it->Number == Number ? &*it : nullptr;
}

const std::vector<Variant>& TMemoryDataSet::RowAt(int Position) const {
  const Row* row = const_cast<TMemoryDataSet*>(this)->FindRow(visible_.at(Position - 1));
  if (!row) throw std::out_of_range("row");
  return row->Values;
}

int32_t TMemoryDataSet::ActiveBookmarkData() {
  int32_t data;
  GetBookmarkData(ActiveBuffer(), &data);
  return data;
}

// --- Buffers ------------------------------------------------------------------------

TRecordBuffer TMemoryDataSet::AllocRecordBuffer() {
  auto* buffer = new char[recordSize_];
  std::memset(buffer, 0, recordSize_);
  return buffer;
}

void TMemoryDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

int TMemoryDataSet::SlotOffset(const TField* Field) const {
  return offsets_.at(Fields()->IndexOf(Field));
}

void TMemoryDataSet::InternalInitRecord(TRecordBuffer Buffer) {
  std::memset(Buffer, 0, recordSize_);
  int32_t none = -1;
  std::memcpy(Buffer, &none, sizeof none);
}

void TMemoryDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  for (int i = 0; i < FieldCount(); ++i)
    if (Fields()->Fields(i)->FieldKind() != fkData) Buffer[offsets_[i]] = 0;
}

// Bytes of data behind the flag byte. A wide string is stored in place with its terminating zero:
// Size 5 takes (5 + 1) * 2 = 12 bytes.
int TMemoryDataSet::SlotSize(const TField* Field) {
  if (Field->DataType() == ftWideString)
    return (Field->Size() + 1) * static_cast<int>(sizeof(char16_t));
  return std::max(Field->DataSize(), 1);
}

std::u16string TMemoryDataSet::WideSlotText(const char* Data) {
  std::u16string text;
  // Copied with memcpy because slots follow each other unpadded and a character may start at an
  // odd address. The terminating zero alone ends the loop, so whoever fills a slot must write one.
  for (char16_t c;; Data += sizeof c) {
    std::memcpy(&c, Data, sizeof c);
    if (!c) break;
    text += c;
  }
  return text;
}

void TMemoryDataSet::LoadRow(const Row& Row, TRecordBuffer Buffer) {
  InternalInitRecord(Buffer);
  std::memcpy(Buffer, &Row.Number, sizeof Row.Number);
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()->Fields(i);
    if (field->FieldKind() != fkData) continue;
    // FieldNo is the 1-based column number and can differ from i, the place in the field list.
    // at() throws when the row has fewer values than that.
    const Variant& value = Row.Values.at(field->FieldNo() - 1);
    char* slot = Buffer + offsets_[i];
    if (VarIsNull(value)) continue;
    slot[0] = 1;
    char* data = slot + 1;
    switch (field->DataType()) {
      case ftString: {
        // Cutting to Size keeps the text and its zero inside the slot: with Size 3, "abcdef"
        // becomes "abc" and fills 4 bytes.
        std::string text = value.AsString().substr(0, field->Size());
        std::memcpy(data, text.c_str(), text.size() + 1);
        break;
      }
      case ftSmallint: {
        int16_t v = static_cast<int16_t>(value.AsInteger());
        std::memcpy(data, &v, sizeof v);
        break;
      }
      case ftInteger: {
        int32_t v = value.AsInteger();
        std::memcpy(data, &v, sizeof v);
        break;
      }
      case ftLargeint: {
        int64_t v = value.AsInt64();
        std::memcpy(data, &v, sizeof v);
        break;
      }
      case ftBoolean: {
        int16_t v = value.AsBoolean() ? -1 : 0;
        std::memcpy(data, &v, sizeof v);
        break;
      }
      case ftFloat: {
        double v = value.AsDouble();
        std::memcpy(data, &v, sizeof v);
        break;
      }
      case ftDate: {
        int32_t v = DateTimeToTimeStamp(value.AsDateTime()).Date;
        std::memcpy(data, &v, sizeof v);
        break;
      }
      case ftDateTime: {
        double v = TimeStampToMSecs(DateTimeToTimeStamp(value.AsDateTime()));
        std::memcpy(data, &v, sizeof v);
        break;
      }
      case ftWideString: {
        // Up to Size characters and a terminating zero.
        std::u16string text = value.AsWideString().substr(0, field->Size());
        std::memcpy(data, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        break;
      }
      case ftMemo:
        // The text itself stays in the row, where CreateBlobStream reads it; the slot notes merely
        // whether there is one, so an empty text counts as null.
        slot[0] = !value.AsString().empty();
        break;
      default:
        slot[0] = 0;
        break;
    }
  }
}

// Columns without a data field keep their values, because the first loop resets those with one and
// no others. A slot with flag 0 can then be skipped and its column stays null.
void TMemoryDataSet::StoreRow(TRecordBuffer Buffer, Row& Row) {
  Row.Values.resize(columns_.size());
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()->Fields(i);
    if (field->FieldKind() == fkData) Row.Values[field->FieldNo() - 1] = Null();
  }
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()->Fields(i);
    if (field->FieldKind() != fkData) continue;
    const char* slot = Buffer + offsets_[i];
    if (!slot[0]) continue;
    const char* data = slot + 1;
    Variant& target = Row.Values[field->FieldNo() - 1];
    switch (field->DataType()) {
      case ftString:
        target = std::string(data);
        break;
      case ftWideString:
        target = WideSlotText(data);
        break;
      case ftSmallint: {
        int16_t v;
        std::memcpy(&v, data, sizeof v);
        target = static_cast<int32_t>(v);
        break;
      }
      case ftInteger: {
        int32_t v;
        std::memcpy(&v, data, sizeof v);
        target = v;
        break;
      }
      case ftLargeint: {
        int64_t v;
        std::memcpy(&v, data, sizeof v);
        target = static_cast<long long>(v);
        break;
      }
      case ftBoolean: {
        int16_t v;
        std::memcpy(&v, data, sizeof v);
        target = v != 0;
        break;
      }
      case ftFloat: {
        double v;
        std::memcpy(&v, data, sizeof v);
        target = v;
        break;
      }
      case ftDate: {
        TTimeStamp stamp{0, 0};
        std::memcpy(&stamp.Date, data, sizeof stamp.Date);
        target = Variant::FromDateTime(TimeStampToDateTime(stamp));
        break;
      }
      case ftDateTime: {
        double v;
        std::memcpy(&v, data, sizeof v);
        target = Variant::FromDateTime(TimeStampToDateTime(MSecsToTimeStamp(v)));
        break;
      }
      default:
        break;
    }
  }
}

// --- Cursor -------------------------------------------------------------------------

TGetResult TMemoryDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  int count = static_cast<int>(visible_.size());
  TGetResult result = grOK;
  switch (GetMode) {
    case gmCurrent:
      // 0 means before the first row and becomes 1 if there is a row; other values are brought
      // into range, so 6 with 5 rows becomes 5.
      if (position_ == 0)
        position_ = std::min(count, 1);
      else
        position_ = std::max(1, std::min(count, position_));
      if (count == 0) result = grError;
      break;
    case gmNext:
      if (position_ + 1 <= count)
        ++position_;
      else
        result = grEOF;
      break;
    case gmPrior:
      if (position_ >= 2 && count > 0)
        --position_;
      else
        result = grBOF;
      break;
  }
  if (result == grOK) {
    // position_ lies between 1 and the count here. LoadRow clears the buffer, so the flag and the
    // calculated fields have to follow it.
    LoadRow(*FindRow(visible_[position_ - 1]), Buffer);
    SetBookmarkFlag(Buffer, bfCurrent);
    GetCalcFields(Buffer);
  } else if (result == grError && DoCheck) {
    DatabaseError("No more records", this);
  }
  return result;
}

void TMemoryDataSet::InternalFirst() {
  Calls.push_back("First");
  position_ = 0;
}

void TMemoryDataSet::InternalLast() {
  Calls.push_back("Last");
  // One past the last row, so that the next gmPrior lands on it: 5 rows give 6, and the step back
  // gives 5.
  position_ = visible_.empty() ? 0 : static_cast<int>(visible_.size()) + 1;
}

void TMemoryDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
  int32_t number;
  std::memcpy(&number, Buffer, sizeof number);
  Calls.push_back("SetToRecord " + std::to_string(number));
  InternalGotoBookmark(&number);
}

void TMemoryDataSet::InternalGotoBookmark(const void* Bookmark) {
  int32_t number;
  std::memcpy(&number, Bookmark, sizeof number);
  // visible_ isn't sorted once a row was inserted in the middle, so it is searched from the start.
  // A deleted row is missing here although FindRow would still find it.
  auto it = std::find(visible_.begin(), visible_.end(), number);
  if (it == visible_.end()) DatabaseError("Bookmark was not found", this);
  position_ = static_cast<int>(it - visible_.begin()) + 1;
}

bool TMemoryDataSet::BookmarkValid(const TBookmark& Bookmark) {
  if (Bookmark.size() != 4) return false;
  int32_t number;
  std::memcpy(&number, Bookmark.data(), sizeof number);
  return std::find(visible_.begin(), visible_.end(), number) != visible_.end();
}

void TMemoryDataSet::GetBookmarkData(TRecordBuffer Buffer, void* Data) {
  std::memcpy(Data, Buffer, 4);
}

void TMemoryDataSet::SetBookmarkData(TRecordBuffer Buffer, const void* Data) {
  std::memcpy(Buffer, Data, 4);
}

TBookmarkFlag TMemoryDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
  return static_cast<TBookmarkFlag>(Buffer[4]);
}

void TMemoryDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  Buffer[4] = static_cast<char>(Value);
}

int TMemoryDataSet::GetRecordCount() {
  CheckActive();
  return static_cast<int>(visible_.size());
}

int TMemoryDataSet::GetRecNo() {
  if (Active()) UpdateCursorPos();
  return position_;
}

// --- Opening ------------------------------------------------------------------------

void TMemoryDataSet::InternalInitFieldDefs() {
  FieldDefs()->Clear();
  for (size_t i = 0; i < columns_.size(); ++i)
    FieldDefs()->Add(columns_[i].Name, columns_[i].DataType, columns_[i].Size, columns_[i].Required,
                     static_cast<int>(i) + 1);
}

void TMemoryDataSet::InternalOpen() {
  Calls.push_back("Open");
  InternalInitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  offsets_.clear();
  recordSize_ = kHeaderSize;
  // Gives each field a flag byte and its data. After the 8-byte header a Boolean of 2 bytes sits
  // at 8, a date of 4 at 11 and the next field at 16. offsets_ follows the field list, whose order
  // must not change while the dataset is open.
  for (int i = 0; i < FieldCount(); ++i) {
    offsets_.push_back(recordSize_);
    recordSize_ += 1 + SlotSize(Fields()->Fields(i));
  }
  SetBookmarkSize(4);
  position_ = 0;
  open_ = true;
}

void TMemoryDataSet::InternalClose() {
  open_ = false;
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  offsets_.clear();
}

// --- Field data ---------------------------------------------------------------------

TRecordBuffer TMemoryDataSet::CurrentBuffer() {
  switch (State()) {
    case dsBrowse:
      // No buffer makes GetFieldData answer null. The edit states below don't test for emptiness,
      // since a record being inserted into an empty dataset is already in the active buffer.
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsCalcFields:
      return CalcBuffer();
    case dsOldValue:
    case dsCurValue:
      // The stored row, as it was before the pending edit.
      if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return nullptr;
      valueBuffer_.assign(recordSize_, 0);
      LoadRow(*FindRow(ActiveBookmarkData()), valueBuffer_.data());
      return valueBuffer_.data();
    case dsNewValue:
      return IsEmpty() ? nullptr : ActiveBuffer();
    default:
      return nullptr;
  }
}

bool TMemoryDataSet::GetFieldData(TField* Field, void* Buffer) {
  TRecordBuffer record = CurrentBuffer();
  if (!record) return false;
  const char* slot = record + SlotOffset(Field);
  if (!slot[0]) return false;
  if (Buffer && Field->DataType() == ftWideString)
    *static_cast<std::u16string*>(Buffer) = WideSlotText(slot + 1);
  else if (Buffer)
    std::memcpy(Buffer, slot + 1, Field->DataSize());
  return true;
}

void TMemoryDataSet::SetFieldData(TField* Field, const void* Buffer) {
  if (!IsWriteState(State())) DatabaseError(SNotEditing, this);
  TRecordBuffer record = CurrentBuffer();
  if (!record) DatabaseError("Row data is not available", this);
  // Runs before the slot is touched, so a handler that throws leaves the old value in place.
  // Calculated fields are written in dsCalcFields and skip it.
  if (IsEditState(State())) Field->Validate(Buffer);
  char* slot = record + SlotOffset(Field);
  if (Buffer && Field->DataType() == ftBytes) {
    // Bytes arrive as a byte-array Variant.
    const TVarArray* bytes = static_cast<const Variant*>(Buffer)->Array();
    std::memset(slot + 1, 0, Field->DataSize());
    std::memcpy(slot + 1, bytes->Bytes(), std::min(bytes->ElementCount(), Field->DataSize()));
    slot[0] = 1;
  } else if (Buffer && Field->DataType() == ftWideString) {
    // The buffer is the address of a wide string.
    std::u16string text = static_cast<const std::u16string*>(Buffer)->substr(0, Field->Size());
    std::memcpy(slot + 1, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    slot[0] = 1;
  } else if (Buffer) {
    std::memcpy(slot + 1, Buffer, Field->DataSize());
    slot[0] = 1;
  } else {
    slot[0] = 0;
  }
  if (State() != dsCalcFields) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

// --- Editing ------------------------------------------------------------------------

void TMemoryDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
  Calls.push_back(Append ? "AddRecord append" : "AddRecord insert");
  // The new number is the highest so far, which keeps rows_ sorted for FindRow; the place on
  // display is decided by visible_ alone.
  Row row{nextNumber_++, {}};
  StoreRow(Buffer, row);
  rows_.push_back(row);
  if (Append) {
    visible_.push_back(row.Number);
    position_ = static_cast<int>(visible_.size());
  } else {
    // The row takes the place of the current one, which moves back: at position 2 of 1, 2, 3 the
    // new row lands between 1 and 2. Position 0 counts as 1, and one past the last puts it at the
    // end.
    position_ = std::max(position_, 1);
    visible_.insert(visible_.begin() + std::min<int>(position_ - 1, visible_.size()), row.Number);
  }
}

void TMemoryDataSet::InternalPost() {
  Calls.push_back("Post");
  TDataSet::InternalPost();
  // Each failure uses up one count before anything is stored, so with 2 the third attempt goes
  // through.
  if (PostFailures > 0) {
    --PostFailures;
    DatabaseError("post failed");
  }
  if (State() == dsInsert) {
    // An appended record comes this way too: InternalLast has put position_ one past the last row,
    // so inserting there adds it at the end.
    InternalAddRecord(ActiveBuffer(), false);
  } else {
    StoreRow(ActiveBuffer(), *FindRow(visible_.at(position_ - 1)));
  }
}

void TMemoryDataSet::InternalDelete() {
  Calls.push_back("Delete");
  // The row stays in rows_. position_ isn't moved, so it now names the row that followed; after
  // the last row was deleted it drops by one, and to 0 when none is left.
  visible_.erase(visible_.begin() + (position_ - 1));
  position_ = std::min(position_, static_cast<int>(visible_.size()));
}

// --- Blobs ------------------------------------------------------------------------------

namespace {

// Hands its text to a callback when it is freed.
class WriteBackStream : public TStringStream {
 public:
  explicit WriteBackStream(std::function<void(const std::string&)> Done) : done_(std::move(Done)) {}
  // Nothing is handed over until this destructor runs, so the writer has to free the stream for
  // the text to arrive.
  ~WriteBackStream() override { done_(DataString()); }

 private:
  std::function<void(const std::string&)> done_;
};

}  // namespace

TStream* TMemoryDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  TRecordBuffer record = CurrentBuffer();
  if (!record) return nullptr;
  int32_t number;
  std::memcpy(&number, record, sizeof number);
  Row* row = FindRow(number);
  if (!row) return nullptr;
  Variant& value = row->Values.at(Field->FieldNo() - 1);
  if (Mode == bmRead) return new TStringStream(VarToStr(value));
  // The stream goes to the caller, who frees it. The callback holds the record buffer and a
  // reference to the row's value, so both must still be in place at that time.
  return new WriteBackStream([this, Field, record, &value](const std::string& text) {
    value = Variant(text);
    record[SlotOffset(Field)] = !text.empty();
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
  });
}

// --- Lookup ---------------------------------------------------------------------------

Variant TMemoryDataSet::Lookup(const std::string& KeyFields, const Variant& KeyValues,
                               const std::string& ResultFields) {
  // The definition's index is also the index into Values, as both follow columns_. Each argument
  // names a single column. The first match in display order wins, and without one the result is
  // Null.
  int key = FieldDefs()->IndexOf(KeyFields);
  int result = FieldDefs()->IndexOf(ResultFields);
  for (int32_t number : visible_) {
    const Row& row = *FindRow(number);
    if (VarSameValue(row.Values.at(key), KeyValues)) return row.Values.at(result);
  }
  return Null();
}
