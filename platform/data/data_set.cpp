/*
 * Keeps a sliding window of record buffers over a cursor that derived classes supply through the
 * Internal... methods and GetRecord. Navigation, editing and Resync move records through buffers_,
 * where recordCount_ buffers are filled, the one at recordCount_ is a spare for the next fetch,
 * and activeRecord_ is the current record. currentRecord_ remembers which buffer the cursor stands
 * on, so UpdateCursorPos must run before an operation that acts on the active record. Changes
 * reach the data links through DataEvent, which disableCount_ silences. Editing methods leave any
 * earlier edit through CheckBrowseMode, do their work through CheckOperation, and then rebuild the
 * window with Resync.
 */
#include "platform/data/data_set.h"

#include <algorithm>
#include <cstring>

#include "platform/data/data_classes.h"
#include "platform/data/data_link.h"
#include "platform/data/data_source.h"
#include "platform/data/date_time_fields.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/data/fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      fields_(std::make_unique<TFields>(this)),
      fieldDefs_(std::make_unique<TFieldDefs>(this)) {}

// destroying_ goes first because each detaching source may come back through RemoveDataSource to
// UpdateBufferCount, which must not touch buffers or call virtual methods now. The loop ends only
// because SetDataSet(nullptr) takes the source out of dataSources_.
TDataSet::~TDataSet() {
  // The derived class has closed the cursor in its own destructor; what is
  // left here is to let go of the data sources and the fields, without
  // virtual calls.
  destroying_ = true;
  while (!dataSources_.empty()) dataSources_.back()->SetDataSet(nullptr);
  fields_->Detach();
}

// --- Opening and closing -----------------------------------------------------

bool TDataSet::Active() const { return state_ != dsInactive && state_ != dsOpening; }

// While the component is being read from a stream the value is only stored; Loaded opens the
// dataset later, when the other properties have been read.
void TDataSet::SetActive(bool Value) {
  if (ComponentState().Contains(csReading)) {
    streamedActive_ = Value;
    return;
  }
  if (Active() == Value) return;
  if (Value) {
    DoBeforeOpen();
    try {
      OpenCursor();
    } catch (...) {
      // A failed open is undone here: the state returns to inactive and whatever OpenCursor had
      // built is released before the exception goes on. AfterOpen does not fire.
      SetState(dsInactive);
      CloseCursor();
      throw;
    }
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    if (!ComponentState().Contains(csDestroying)) DoBeforeClose();
    // The state changes before the cursor closes, so links hear of the closing while the buffers
    // still exist.
    SetState(dsInactive);
    CloseCursor();
    if (!ComponentState().Contains(csDestroying)) DoAfterClose();
  }
}

void TDataSet::OpenCursor() {
  // Has to be read before InternalOpen, since an open that creates fields would make the count
  // nonzero and the answer wrong.
  defaultFields_ = fields_->Count() == 0;
  InternalOpen();
  UpdateBufferCount();
  // Fetching the first record ran ActivateBuffers, which clears bof_, yet a fresh open stands at
  // the beginning.
  bof_ = true;
}

// Buffers are given back before InternalClose, while the derived class still has its cursor.
void TDataSet::CloseCursor() {
  FreeBuffers();
  InternalClose();
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (streamedActive_) {
    streamedActive_ = false;
    SetActive(true);
  }
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError(SDataSetClosed, this);
}

// remakingFields_ lifts the check for RemakeDefaultFields, which replaces the fields of a dataset
// that may be open.
void TDataSet::CheckInactive() const {
  if (state_ != dsInactive && !remakingFields_) DatabaseError(SDataSetOpen, this);
}

void TDataSet::CheckBiDirectional() const {
  if (uniDirectional_) DatabaseError(SDataSetUnidirectional, this);
}

void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, this);
}

// Brings the dataset out of an edit before it moves or starts something else: a modified record is
// posted, an untouched one is cancelled. Post and Cancel may throw, and then the caller's
// operation does not start.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // Controls write their pending values first; such a write can set modified_, which the next
      // line tests.
      UpdateRecord();
      if (modified_)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

// Setting the state it already has does nothing, so it neither notifies nor clears modified_.
void TDataSet::SetState(TDataSetState Value) {
  if (state_ == Value) return;
  state_ = Value;
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

// Switches the state without telling anyone: disableCount_ is raised so that events raised
// meanwhile do not reach the data sources. Each call must be paired with RestoreState, also on an
// exception, or the controls stay disabled.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  TDataSetState old = state_;
  state_ = Value;
  ++disableCount_;
  modified_ = false;
  return old;
}

// Unlike EnableControls, this lowers the count without sending a catch-up event; the caller
// notifies if something changed.
void TDataSet::RestoreState(TDataSetState Value) {
  state_ = Value;
  --disableCount_;
  modified_ = false;
}

// --- The buffer window ---------------------------------------------------------

template <typename F>
void TDataSet::ForEachDataLink(F&& f) {
  for (TDataSource* source : dataSources_)
    for (TDataLink* link : source->links_) f(link);
}

// Sizes the window to the largest link, and to one record when there are no links. With links
// asking for 1, 10 and 4 the window holds 10 records, in 11 buffers with the spare.
void TDataSet::UpdateBufferCount() {
  if (destroying_ || !IsCursorOpen()) return;
  int count = 1;
  ForEachDataLink([&](TDataLink* link) { count = std::max(count, link->BufferCount()); });
  SetBufferCount(count);
}

// Keeps buffers_ at Value + 1 entries while it is not empty. The second half of the early test
// lets an allocation through when the count matches but no buffers exist.
void TDataSet::SetBufferCount(int Value) {
  if (Value < 0) Value = 0;
  if (Value == bufferCount_ && !(Value > 0 && buffers_.empty())) return;
  if (Value == 0) {
    FreeBuffers();
    return;
  }
  if (buffers_.empty()) {
    // First allocation (at open): the window and its spare buffer, filled
    // from the cursor, which stands before the first record.
    for (int i = 0; i <= Value; ++i) buffers_.push_back(AllocRecordBuffer());
    bufferCount_ = Value;
    GetNextRecords();
    return;
  }
  if (Value > bufferCount_) {
    // New buffers go in before the old spare, which therefore stays last.
    for (int i = bufferCount_; i < Value; ++i)
      buffers_.insert(buffers_.begin() + bufferCount_, AllocRecordBuffer());
    bufferCount_ = Value;
    if (recordCount_ > 0) {
      // Fill the new room: records after the last one first, then before
      // the first one (which shifts every buffer and the links' windows).
      GetNextRecords();
      int added = uniDirectional_ ? 0 : GetPriorRecords();
      ForEachDataLink([&](TDataLink* link) {
        if (link->Active()) link->firstRecord_ += added;
      });
    }
    return;
  }
  // Shrinking: keep a window of Value records that holds the active one.
  int drop = std::max(0, activeRecord_ - (Value - 1));
  // Example: window 5, five records, active index 4, new size 3. drop is 2, so two records leave
  // at the front, the active index becomes 2 and three records remain.
  drop = std::min(drop, recordCount_);
  // Rotates through the spare as well, so the dropped buffers end up at the tail, where the loop
  // below frees them.
  for (int i = 0; i < drop; ++i) MoveBuffer(0, bufferCount_);
  activeRecord_ -= drop;
  recordCount_ = std::min(recordCount_ - drop, Value);
  if (currentRecord_ >= 0) currentRecord_ -= drop;
  // If the cursor stood on a record that left the window, -1 makes the next SetCurrentRecord
  // position it again.
  if (currentRecord_ < 0 || currentRecord_ >= recordCount_) currentRecord_ = -1;
  // Link windows are counted from the dataset's first buffer, so they shift with it to keep
  // showing the same records.
  ForEachDataLink([&](TDataLink* link) {
    if (link->Active()) link->firstRecord_ = std::max(0, link->firstRecord_ - drop);
  });
  while (static_cast<int>(buffers_.size()) > Value + 1) {
    FreeRecordBuffer(buffers_.back());
    buffers_.pop_back();
  }
  bufferCount_ = Value;
}

// Also forgets calcBuffer_, which may point into a buffer just freed.
void TDataSet::FreeBuffers() {
  for (TRecordBuffer& buffer : buffers_)
    if (buffer) FreeRecordBuffer(buffer);
  buffers_.clear();
  bufferCount_ = 0;
  calcBuffer_ = nullptr;
  ClearBuffers();
}

// Marks the window empty without freeing anything; with both bof_ and eof_ set this is also the
// look of an empty dataset.
void TDataSet::ClearBuffers() {
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

// Makes buffer 0 the only record, active and under the cursor. Callers must have put the fetched
// record there first, and those that need bof_ or eof_ set them again afterwards.
void TDataSet::ActivateBuffers() {
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = false;
  eof_ = false;
}

// Only the pointers move, not the record contents. Example: with [A, B, C, S], moving 0 to 3 gives
// [B, C, S, A].
void TDataSet::MoveBuffer(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  // The buffer at CurIndex moves to NewIndex, those between move by one
  // toward its old place (a walk moves the first buffer to the end on
  // every record).
  const TRecordBuffer buffer = buffers_[static_cast<size_t>(CurIndex)];
  if (CurIndex < NewIndex) {
    for (int i = CurIndex; i < NewIndex; ++i)
      buffers_[static_cast<size_t>(i)] = buffers_[static_cast<size_t>(i) + 1];
  } else {
    for (int i = CurIndex; i > NewIndex; --i)
      buffers_[static_cast<size_t>(i)] = buffers_[static_cast<size_t>(i) - 1];
  }
  buffers_[static_cast<size_t>(NewIndex)] = buffer;
}

// Puts the cursor on the active record; fetching usually leaves it at one end of the window.
void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

// Does nothing when the cursor is already there, so repeated calls cost nothing. A buffer flagged
// bfBOF or bfEOF has no record of its own to go to, so the cursor goes to that end of the data. A
// unidirectional cursor can't be moved back and only the index is noted.
void TDataSet::SetCurrentRecord(int Index) {
  if (currentRecord_ == Index) return;
  if (!uniDirectional_) {
    TRecordBuffer buffer = buffers_[Index];
    switch (GetBookmarkFlag(buffer)) {
      case bfCurrent:
      case bfInserted:
        InternalSetToRecord(buffer);
        break;
      case bfBOF:
        InternalFirst();
        break;
      case bfEOF:
        InternalLast();
        break;
    }
  }
  currentRecord_ = Index;
}

// Fetches the record after the last one in the window into the spare buffer. In a full window the
// first record drops out and its buffer becomes the spare; activeRecord_ keeps its number and so
// names the following record, which MoveBy relies on.
bool TDataSet::GetNextRecord() {
  if (recordCount_ > 0) SetCurrentRecord(recordCount_ - 1);
  TGetMode mode = gmNext;
  // A new record is not in the source yet: the record after it is the one
  // the cursor is on.
  if (state_ == dsInsert && currentRecord_ == activeRecord_ &&
      GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
    mode = gmCurrent;
  bool ok = GetRecord(buffers_[recordCount_], mode, true) == grOK;
  if (ok) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else {
      if (recordCount_ < bufferCount_)
        ++recordCount_;
      else
        MoveBuffer(0, recordCount_);
      currentRecord_ = recordCount_ - 1;
    }
  } else {
    // The failed fetch may have moved the cursor off the record, so the remembered position is
    // dropped.
    CursorPosChanged();
  }
  return ok;
}

// Mirror of GetNextRecord: the spare becomes the first buffer. In a window with room activeRecord_
// goes up by one to stay on the same record; in a full one the last record drops out and the index
// names the record before.
bool TDataSet::GetPriorRecord() {
  CheckBiDirectional();
  if (recordCount_ > 0) SetCurrentRecord(0);
  bool ok = GetRecord(buffers_[recordCount_], gmPrior, true) == grOK;
  if (ok) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else {
      MoveBuffer(recordCount_, 0);
      if (recordCount_ < bufferCount_) {
        ++recordCount_;
        ++activeRecord_;
      }
      currentRecord_ = 0;
    }
  } else {
    CursorPosChanged();
  }
  return ok;
}

// Stops when the window is full or the data ends, so it never pushes a record out. The result is
// the number of records added.
int TDataSet::GetNextRecords() {
  int count = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++count;
  return count;
}

int TDataSet::GetPriorRecords() {
  int count = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++count;
  return count;
}

// Rebuilds the window around the record the cursor is on, which the caller must have positioned.
// Without rmExact, a record that is gone is replaced by the next one, or else by the previous one,
// as after a delete; if none is found the window becomes empty.
void TDataSet::Resync(TResyncMode Mode) {
  if (uniDirectional_ || buffers_.empty()) return;
  TRecordBuffer spare = buffers_[recordCount_];
  if (Mode.Contains(rmExact)) {
    CursorPosChanged();
    // Raised before the window is touched, so the old records stay in place.
    if (GetRecord(spare, gmCurrent, true) != grOK) DatabaseError(SRecordNotFound, this);
  } else if (GetRecord(spare, gmCurrent, false) != grOK &&
             GetRecord(spare, gmNext, false) != grOK && GetRecord(spare, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // The number of records wanted above the active one: its old row, or the middle with rmCenter. A
  // window of 10 gives (10 - 1) / 2 = 4.
  int count = Mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  try {
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    // Near the end of the data there are too few later records, so the rest is filled from before.
    // Example: window 5, old row 2, cursor on the last record: two earlier records, none after,
    // then two more, and the active index ends at 4.
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

// --- Navigation ----------------------------------------------------------------

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    bof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  // ActivateBuffers cleared the flag during the first fetch; it is set only now that the fetching
  // is over.
  bof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBiDirectional();
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    // The first fetch makes the last record the active one; those after it go in front and push
    // activeRecord_ along, so it stays on the last record.
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  eof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// Moves record by record and returns the signed distance really covered. With three records after
// the current one, MoveBy(5) returns 3 and sets eof_. Within the window only activeRecord_
// changes; at its edge records are fetched.
int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  int result = 0;
  DoBeforeScroll();
  if ((Distance > 0 && !eof_) || (Distance < 0 && !bof_)) {
    bof_ = false;
    eof_ = false;
    int oldRecordCount = recordCount_;
    int scrollCount = 0;
    auto finish = [&] {
      // A window that gained records has to be redrawn in full; otherwise links get the number of
      // rows the contents shifted.
      if (recordCount_ != oldRecordCount)
        DataEvent(deDataSetChange, 0);
      else
        DataEvent(deDataSetScroll, scrollCount);
    };
    try {
      while (Distance > 0) {
        if (activeRecord_ < recordCount_ - 1) {
          ++activeRecord_;
        } else {
          // Taken before the fetch, which may itself fill the window. Example: in a full window of
          // 3 with the last row active, MoveBy(2) fetches twice, the active index stays 2 and
          // scrollCount is -2.
          int shift = recordCount_ < bufferCount_ ? 0 : 1;
          if (GetNextRecord()) {
            scrollCount -= shift;
            if (activeRecord_ < recordCount_ - 1) ++activeRecord_;
          } else {
            eof_ = true;
            break;
          }
        }
        --Distance;
        ++result;
      }
      while (Distance < 0) {
        if (activeRecord_ > 0) {
          --activeRecord_;
        } else {
          int shift = recordCount_ < bufferCount_ ? 0 : 1;
          if (GetPriorRecord()) {
            scrollCount += shift;
            if (activeRecord_ > 0) --activeRecord_;
          } else {
            bof_ = true;
            break;
          }
        }
        ++Distance;
        --result;
      }
    } catch (...) {
      // Records fetched before the error have already moved the window, so the links are told
      // before the exception goes on.
      finish();
      throw;
    }
    finish();
    DoAfterScroll();
  }
  return result;
}

void TDataSet::SetRecNo(int) {}

bool TDataSet::IsSequenced() { return true; }

// --- Editing -------------------------------------------------------------------

void TDataSet::CheckOperation(const std::function<void()>& Operation,
                              const TDataSetErrorEvent& ErrorEvent) {
  // Runs the operation until it succeeds or the error handler gives up. The action is daFail
  // unless the handler changes it; an action other than daFail or daAbort tries again, with the
  // cursor positioned anew because the failure may have moved it. Only EDatabaseError gets here;
  // other exceptions pass straight through.
  for (;;) {
    try {
      UpdateCursorPos();
      Operation();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (ErrorEvent) ErrorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::Edit() {
  if (IsEditState(state_)) return;
  // With no record to edit, editing an empty dataset starts a new one.
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  // The state changes only after InternalEdit succeeds, so a refused edit leaves the dataset
  // browsing.
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

// Shared end of Insert and Append, called with the new record's buffer already active. If
// OnNewRecord throws, the insert is withdrawn and the window read again.
void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  // Values set by OnNewRecord are defaults, not user changes: a new record nobody touched is
  // cancelled, not posted, when it is left.
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

// Puts the spare buffer in the active row as the new record and moves the others down. In a full
// window the last record falls into the spare place.
void TDataSet::PrepareInsertBuffer() {
  // Taken before the buffers move, while the active buffer is still the old record. The new buffer
  // carries this bookmark as the place to insert at; with no such record it is marked bfBOF.
  TBookmark oldCurrent = Bookmark();
  MoveBuffer(recordCount_, activeRecord_);
  // Buffer indices moved under the cursor: let the next positioning redo it.
  CursorPosChanged();
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (recordCount_ == 0 || oldCurrent.empty())
    SetBookmarkFlag(buffer, bfBOF);
  else
    SetBookmarkData(buffer, oldCurrent.data());
  if (recordCount_ < bufferCount_) ++recordCount_;
}

// Starts the window over with just the new record. Its bfEOF flag makes SetCurrentRecord go to the
// end of the data, so GetPriorRecords fills the rows above with the last records.
void TDataSet::PrepareAppendBuffer() {
  ClearBuffers();
  TRecordBuffer buffer = buffers_[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  PrepareInsertBuffer();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  PrepareAppendBuffer();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::InsertRecord(const std::vector<Variant>& Values) { AddRecord(Values, false); }

void TDataSet::AppendRecord(const std::vector<Variant>& Values) { AddRecord(Values, true); }

// Inserts and stores a record in one step, without passing through a visible insert state.
void TDataSet::AddRecord(const std::vector<Variant>& Values, bool Append) {
  BeginInsertAppend();
  if (Append)
    PrepareAppendBuffer();
  else
    PrepareInsertBuffer();
  InternalInsert();
  // The record is filled and stored in the insert state, quietly: data
  // sources hear of the result once, through the resync below.
  TDataSetState saved = SetTempState(dsInsert);
  try {
    DoOnNewRecord();
    SetFields(Values);
    CheckOperation([this, Append] { InternalAddRecord(ActiveBuffer(), Append); }, OnPostError);
  } catch (...) {
    // The saved state comes back before Resync, so that its event reaches the links again.
    RestoreState(saved);
    UpdateCursorPos();
    Resync({});
    throw;
  }
  RestoreState(saved);
  Resync({});
  DoAfterInsert();
  DoAfterScroll();
}

// Values go to fields by position. Surplus values are ignored, and fields without a value keep
// what they have.
void TDataSet::SetFields(const std::vector<Variant>& Values) {
  int count = std::min(static_cast<int>(Values.size()), fields_->Count());
  for (int i = 0; i < count; ++i) fields_->Fields(i)->SetValue(Values[i]);
}

void TDataSet::ClearFields() {
  if (!IsEditState(state_)) DatabaseError(SNotEditing, this);
  for (int i = 0; i < fields_->Count(); ++i) {
    TField* field = fields_->Fields(i);
    if (field->FieldKind() == fkData) field->Clear();
  }
}

void TDataSet::UpdateRecord() {
  if (!IsWriteState(state_)) DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

// In a write state that is not an edit state only the controls' pending values are written. A
// failure before SetState leaves the record in edit, so the user can correct it.
void TDataSet::Post() {
  UpdateRecord();
  if (!IsEditState(state_)) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  CheckOperation([this] { InternalPost(); }, OnPostError);
  SetState(dsBrowse);
  // Reads the record back from the cursor, as the stored record may differ or sort elsewhere.
  Resync({});
  DoAfterPost();
}

void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
  for (int i = 0; i < fields_->Count(); ++i) {
    TField* field = fields_->Fields(i);
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData &&
        field->IsNull()) {
      // Focus moves first, because the error below ends the check at the first empty field.
      field->FocusControl();
      DatabaseErrorFmt(SFieldRequired, {field->DisplayName()});
    }
  }
}

void TDataSet::Cancel() {
  if (!IsEditState(state_)) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  // Remembered before the state changes: giving up a new record makes another one current, which
  // counts as a scroll, while cancelling an edit does not.
  bool scrollEvents = state_ == dsInsert;
  if (scrollEvents) DoBeforeScroll();
  // InternalCancel and Resync both work from the cursor, so it must stand on the active record.
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync({});
  DoAfterCancel();
  if (scrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert || state_ == dsSetKey) {
    // A record being inserted is not stored yet, so deleting it just means giving it up.
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError(SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  SetState(dsBrowse);
  // The cursor's record is gone; Resync takes the next one, or the previous one after deleting the
  // last.
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::Refresh() {
  DoBeforeRefresh();
  CheckBrowseMode();
  UpdateCursorPos();
  try {
    InternalRefresh();
  } catch (...) {
    // Even a failed refresh may have disturbed the cursor, so the window is rebuilt before the
    // error goes on.
    Resync({});
    throw;
  }
  Resync({});
  DoAfterRefresh();
}

void TDataSet::InitRecord(TRecordBuffer Buffer) {
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  // Callers that place the record at an end of the data replace this flag afterwards.
  SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::ClearCalcFields(TRecordBuffer) {}

// --- Calculated fields -------------------------------------------------------

bool TDataSet::HasCalcFields() const {
  for (int i = 0; i < fields_->Count(); ++i)
    if (fields_->Fields(i)->FieldKind() != fkData) return true;
  return false;
}

// Recomputes the calculated and lookup fields of one buffer. calcBuffer_ tells where their values
// go, and its old value is put back so that calls can nest.
void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
  if (!HasCalcFields()) return;
  TDataSetState saved = SetTempState(dsCalcFields);
  TRecordBuffer savedBuffer = calcBuffer_;
  calcBuffer_ = Buffer;
  try {
    ClearCalcFields(Buffer);
    CalculateFields(Buffer);
  } catch (...) {
    calcBuffer_ = savedBuffer;
    RestoreState(saved);
    throw;
  }
  calcBuffer_ = savedBuffer;
  RestoreState(saved);
}

void TDataSet::CalculateFields(TRecordBuffer) {
  for (int i = 0; i < fields_->Count(); ++i) {
    TField* field = fields_->Fields(i);
    // Lookups come before OnCalcFields so that the handler can read their values.
    if (field->FieldKind() == fkLookup) field->CalcLookupValue();
  }
  DoOnCalcFields();
}

// --- Data events ------------------------------------------------------------

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
  // Without field change, data sources or disabled controls (a walk of a
  // dataset no control shows) there is nothing to do.
  if (Event != deFieldChange && disableCount_ == 0 && dataSources_.empty()) return;
  DispatchDataEvent(Event, Info);
}

// A field change is handled here even while controls are disabled; only passing it on to the data
// sources depends on disableCount_.
void TDataSet::DispatchDataEvent(TDataEvent Event, intptr_t Info) {
  if (Event == deFieldChange) {
    auto* field = reinterpret_cast<TField*>(Info);
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) modified_ = true;
    // OnChange runs before the calculated fields, which therefore see whatever the handler set.
    if (field->OnChange) field->OnChange(field);
    if (state_ != dsSetKey && autoCalcFields_ && field->FieldKind() == fkData &&
        IsEditState(state_) && HasCalcFields())
      GetCalcFields(ActiveBuffer());
  }
  if (disableCount_ == 0) {
    // A copy: a handler may attach or detach data sources.
    std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources) source->DataEvent(Event, Info);
  } else if ((Event == deUpdateState && state_ == dsInactive) || Event == deLayoutChange) {
    // A close or a layout change missed while disabled is remembered, so that EnableControls sends
    // the stronger event.
    enableEvent_ = deLayoutChange;
  }
}

// Calls nest; only the outermost one records the state to compare with later.
void TDataSet::DisableControls() {
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  if (disableState_ != state_) DataEvent(deUpdateState, 0);
  // Example: a dataset closed and reopened while disabled is in dsBrowse both before and after, so
  // no state event is sent, but enableEvent_ is deLayoutChange and the controls rebuild.
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
}

// The new source's links may want a larger window, and a removed source may have been the one that
// needed it.
void TDataSet::AddDataSource(TDataSource* DataSource) {
  dataSources_.push_back(DataSource);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* DataSource) {
  std::erase(dataSources_, DataSource);
  UpdateBufferCount();
}

// --- Bookmarks -----------------------------------------------------------------

TBookmark TDataSet::GetBookmark() {
  if (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) return Bookmark();
  return TBookmark();
}

// Empty when the active buffer holds no stored record, as with a new one, so callers must test for
// that before using the data.
TBookmarkStr TDataSet::Bookmark() {
  if (!Active() || IsEmpty() || bookmarkSize_ <= 0 || GetBookmarkFlag(ActiveBuffer()) != bfCurrent)
    return TBookmarkStr();
  TBookmarkStr result(bookmarkSize_, '\0');
  GetBookmarkData(ActiveBuffer(), result.data());
  return result;
}

// An empty bookmark is ignored. rmExact raises an error if the record can't be read, instead of
// settling on a neighbour.
void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  if (Bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark.data());
  Resync(TResyncMode{rmExact, rmCenter});
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) { return false; }

int TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) { return 0; }

// --- Fields ----------------------------------------------------------------------

int TDataSet::FieldCount() const { return fields_->Count(); }

TField* TDataSet::FindField(const std::string& FieldName) const {
  return fields_->FindField(FieldName);
}

TField* TDataSet::FieldByName(const std::string& FieldName) const {
  TField* field = FindField(FieldName);
  if (!field) DatabaseErrorFmt(SFieldNotFound, {FieldName}, this);
  return field;
}

TField* TDataSet::FieldByNumber(int FieldNo) const { return fields_->FieldByNumber(FieldNo); }

// Appends to List without clearing it. Names are trimmed and empty parts skipped, so "Id; Name;"
// gives Id and Name. An unknown name throws and leaves the fields found before it in the list.
void TDataSet::GetFieldList(std::vector<TField*>& List, const std::string& FieldNames) const {
  size_t pos = 0;
  while (pos <= FieldNames.size()) {
    size_t end = FieldNames.find(';', pos);
    if (end == std::string::npos) end = FieldNames.size();
    std::string name = Trim(std::string_view(FieldNames).substr(pos, end - pos));
    if (!name.empty()) List.push_back(FieldByName(name));
    pos = end + 1;
  }
}

void TDataSet::GetFieldNames(std::vector<std::string>& List) const {
  for (int i = 0; i < fields_->Count(); ++i) List.push_back(fields_->Fields(i)->FieldName());
}

// One name gives the plain value, otherwise an array in the order of the names.
Variant TDataSet::FieldValues(const std::string& FieldNames) const {
  std::vector<TField*> fields;
  GetFieldList(fields, FieldNames);
  if (fields.size() == 1) return fields[0]->Value();
  std::vector<Variant> values;
  for (TField* field : fields) values.push_back(field->Value());
  return VarArrayOf(values);
}

void TDataSet::SetFieldValues(const std::string& FieldNames, const Variant& Value) {
  std::vector<TField*> fields;
  GetFieldList(fields, FieldNames);
  // A single field given an array takes its element 0 through the loop below.
  if (fields.size() == 1 && !VarIsArray(Value)) {
    fields[0]->SetValue(Value);
    return;
  }
  for (size_t i = 0; i < fields.size(); ++i)
    fields[i]->SetValue(VarArrayGet(Value, {static_cast<int>(i)}));
}

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_->Count(); ++i) {
    TFieldDef* def = fieldDefs_->Items(i);
    if (def->DataType() != ftUnknown && !def->Attributes().Contains(faHiddenCol))
      def->CreateField(this);
  }
}

void TDataSet::DestroyFields() { fields_->Clear(); }

void TDataSet::RemakeDefaultFields() {
  remakingFields_ = true;
  try {
    DestroyFields();
    CreateFields();
  } catch (...) {
    remakingFields_ = false;
    throw;
  }
  remakingFields_ = false;
}

// Sets fieldNo_: 0 for an unbound field, -1 for a calculated or lookup field, which has no column,
// and the definition's number for the rest. A missing column or a type that does not fit throws.
void TDataSet::BindFields(bool Binding) {
  for (int i = 0; i < fields_->Count(); ++i) {
    TField* field = fields_->Fields(i);
    if (!Binding) {
      field->fieldNo_ = 0;
    } else if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
      field->fieldNo_ = -1;
    } else {
      int index = fieldDefs_->IndexOf(field->FieldName());
      if (index < 0) DatabaseErrorFmt(SFieldNotFound, {field->DisplayName()}, this);
      TFieldDef* def = fieldDefs_->Items(index);
      CheckFieldCompatibility(field, def);
      field->fieldNo_ = def->FieldNo();
    }
  }
}

void TDataSet::CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) {
  // Base types are compared, so a field may be a variation of its column's type. The types listed
  // below must also agree in size.
  if (BaseFieldType(Field->DataType()) != BaseFieldType(FieldDef->DataType()))
    DatabaseErrorFmt(SFieldTypeMismatch,
                     {Field->DisplayName(), FieldTypeName(Field->DataType()),
                      FieldTypeName(FieldDef->DataType())},
                     this);
  switch (Field->DataType()) {
    case ftBCD:
    case ftBytes:
    case ftVarBytes:
    case ftReference:
      if (Field->Size() != FieldDef->Size())
        DatabaseErrorFmt(SFieldSizeMismatch,
                         {Field->DisplayName(), Field->Size(), FieldDef->Size()}, this);
      break;
    default:
      break;
  }
}

void TDataSet::InitFieldDefs() {
  InternalInitFieldDefs();
  fieldDefs_->SetUpdated(true);
}

// --- Field data ------------------------------------------------------------------

int TDataSet::GetFieldTextView(TField*, std::string_view&) { return -1; }

int TDataSet::GetBlobFieldText(TField*, std::string&) { return -1; }

bool TDataSet::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  // A wide-string buffer is a string object, never raw bytes: always native.
  if (NativeFormat || !Buffer || Field->DataType() == ftWideString)
    return GetFieldData(Field, Buffer);
  // At least one byte, so that data() has somewhere to point for a field of size 0.
  std::vector<char> temp(std::max(Field->DataSize(), 1));
  bool notNull = GetFieldData(Field, temp.data());
  // For a null value the caller's buffer stays as it was.
  if (notNull) DataConvert(Field, temp.data(), Buffer, false);
  return notNull;
}

void TDataSet::SetFieldData(TField*, const void*) {}

bool TDataSet::SetFieldText(TField*, std::string_view) { return false; }

TFieldType TDataSet::FieldTextsMoment(const TField*) const { return ftUnknown; }

void TDataSet::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
  if (NativeFormat || !Buffer || Field->DataType() == ftWideString) {
    SetFieldData(Field, Buffer);
    return;
  }
  std::vector<char> temp(std::max(Field->DataSize(), 1));
  DataConvert(Field, Buffer, temp.data(), true);
  SetFieldData(Field, temp.data());
}

// Tells whether DataConvert is still this class's own, by comparing the function a virtual call
// would reach. That needs a GCC extension; elsewhere the answer is false, so callers must read
// false as "may be overridden".
bool TDataSet::KeepsBaseDataConvert() const {
#if defined(__GNUC__) && !defined(__clang__)
  // The function a call on this object reaches against this class's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
  using TConvert = void (*)(TDataSet*, TField*, const void*, void*, bool);
  auto* self = const_cast<TDataSet*>(this);
  return reinterpret_cast<TConvert>(self->*(&TDataSet::DataConvert)) ==
         reinterpret_cast<TConvert>(&TDataSet::DataConvert);
#pragma GCC diagnostic pop
#else
  return false;
#endif
}

// Converts between TDateTime in the caller's buffer and the record's form: a day number for
// ftDate, a double of milliseconds for ftTime and ftDateTime. memcpy is used throughout because
// neither buffer need be aligned.
void TDataSet::DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative) {
  switch (Field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
      if (ToNative) {
        TDateTime value;
        std::memcpy(&value, Source, sizeof value);
        TTimeStamp stamp = DateTimeToTimeStamp(value);
        if (Field->DataType() == ftDate) {
          std::memcpy(Dest, &stamp.Date, sizeof stamp.Date);
        } else if (Field->DataType() == ftTime) {
          const double msecs = TimeFieldMSecs(value);
          std::memcpy(Dest, &msecs, sizeof msecs);
        } else {
          double msecs = TimeStampToMSecs(stamp);
          std::memcpy(Dest, &msecs, sizeof msecs);
        }
      } else {
        // A date field fills in only the day, so the zero time makes the result midnight.
        TTimeStamp stamp{0, DateDelta};
        if (Field->DataType() == ftDate) {
          std::memcpy(&stamp.Date, Source, sizeof stamp.Date);
        } else if (Field->DataType() == ftTime) {
          double msecs;
          std::memcpy(&msecs, Source, sizeof msecs);
          const TDateTime value = TimeFieldValue(msecs);
          std::memcpy(Dest, &value, sizeof value);
          // Leaves the whole switch: the time is already written and must not go through the time
          // stamp below.
          break;
        } else {
          double msecs;
          std::memcpy(&msecs, Source, sizeof msecs);
          stamp = MSecsToTimeStamp(msecs);
        }
        TDateTime value = TimeStampToDateTime(stamp);
        std::memcpy(Dest, &value, sizeof value);
      }
      break;
    }
    case ftWideString:
      // Both sides are string objects.
      Field->CopyData(Source, Dest);
      break;
    default:
      std::memcpy(Dest, Source, Field->DataSize());
      break;
  }
}

TStream* TDataSet::CreateBlobStream(TField*, TBlobStreamMode) { return nullptr; }

void TDataSet::CloseBlob(TField*) {}

// memmove lets the two buffers overlap. Dest needs room for the text and its terminating zero; the
// result does not count the zero.
int TDataSet::Translate(const char* Source, char* Dest, bool) {
  if (!Source) return 0;
  int length = static_cast<int>(std::strlen(Source));
  if (Source != Dest) std::memmove(Dest, Source, length + 1);
  return length;
}

// Reads the field as if the dataset were in State, which decides the buffer a derived class reads
// from. The state is restored on both ways out.
Variant TDataSet::GetStateFieldValue(TDataSetState State, TField* Field) {
  TDataSetState saved = SetTempState(State);
  try {
    Variant result = Field->Value();
    RestoreState(saved);
    return result;
  } catch (...) {
    RestoreState(saved);
    throw;
  }
}

// --- Filters and search ---------------------------------------------------------

void TDataSet::SetFilterText(const std::string& Value) { filterText_ = Value; }

void TDataSet::SetFiltered(bool Value) { filtered_ = Value; }

bool TDataSet::FindRecord(bool, bool) { return false; }

bool TDataSet::Locate(const std::string&, const Variant&, TLocateOptions) { return false; }

Variant TDataSet::Lookup(const std::string&, const Variant&, const std::string&) { return Null(); }

TUpdateStatus TDataSet::UpdateStatus() { return usUnmodified; }

// --- Provider operations ----------------------------------------------------------

void TDataSet::PSEndTransaction(bool) {}
void TDataSet::PSExecute() { DatabaseError(SOperationNotSupported, this); }
int TDataSet::PSExecuteStatement(const std::string&, TParams*) { return 0; }

// Joins the names with semicolons, the form GetFieldList takes apart; with no key fields the
// result is empty.
std::string TDataSet::PSGetKeyFields() {
  std::string result;
  for (int i = 0; i < fields_->Count(); ++i) {
    TField* field = fields_->Fields(i);
    if (field->ProviderFlags().Contains(pfInKey)) {
      if (!result.empty()) result += ';';
      result += field->FieldName();
    }
  }
  return result;
}

TParams* TDataSet::PSGetParams() { return nullptr; }
std::string TDataSet::PSGetQuoteChar() { return "\""; }
std::string TDataSet::PSGetTableName() { return std::string(); }

// Wraps the caught exception's message and passes on the error code of the previous error, or 0
// without one.
EUpdateError TDataSet::PSGetUpdateException(std::exception_ptr E, const EUpdateError* Prior) {
  return EUpdateError(ExceptionMessage(E), std::string(), 0, Prior ? Prior->ErrorCode() : 0, E);
}

bool TDataSet::PSInTransaction() { return false; }
bool TDataSet::PSIsSQLBased() { return false; }
bool TDataSet::PSIsSQLSupported() { return false; }
void TDataSet::PSReset() {}
void TDataSet::PSSetParams(TParams*) {}
void TDataSet::PSSetCommandText(const std::string&) {}
void TDataSet::PSStartTransaction() {}
bool TDataSet::PSUpdateRecord(TUpdateKind, TDataSet*) { return false; }

// --- Event dispatch ------------------------------------------------------------

#define MX_DATASET_EVENT(Method, Event) \
  void TDataSet::Method() {             \
    if (Event) Event(this);             \
  }
// Each method calls its handler if one is set. The Before events run ahead of the change, so a
// handler that throws stops the operation.
MX_DATASET_EVENT(DoBeforeOpen, BeforeOpen)
MX_DATASET_EVENT(DoAfterOpen, AfterOpen)
MX_DATASET_EVENT(DoBeforeClose, BeforeClose)
MX_DATASET_EVENT(DoAfterClose, AfterClose)
MX_DATASET_EVENT(DoBeforeInsert, BeforeInsert)
MX_DATASET_EVENT(DoAfterInsert, AfterInsert)
MX_DATASET_EVENT(DoBeforeEdit, BeforeEdit)
MX_DATASET_EVENT(DoAfterEdit, AfterEdit)
MX_DATASET_EVENT(DoBeforePost, BeforePost)
MX_DATASET_EVENT(DoAfterPost, AfterPost)
MX_DATASET_EVENT(DoBeforeCancel, BeforeCancel)
MX_DATASET_EVENT(DoAfterCancel, AfterCancel)
MX_DATASET_EVENT(DoBeforeDelete, BeforeDelete)
MX_DATASET_EVENT(DoAfterDelete, AfterDelete)
MX_DATASET_EVENT(DoBeforeScroll, BeforeScroll)
MX_DATASET_EVENT(DoAfterScroll, AfterScroll)
MX_DATASET_EVENT(DoBeforeRefresh, BeforeRefresh)
MX_DATASET_EVENT(DoAfterRefresh, AfterRefresh)
MX_DATASET_EVENT(DoOnCalcFields, OnCalcFields)
MX_DATASET_EVENT(DoOnNewRecord, OnNewRecord)
#undef MX_DATASET_EVENT

// --- Published properties ----------------------------------------------------------

namespace {

void Register() {
  TClassRegistrar<TDataSet>("TDataSet", "TComponent")
      .Prop("Active", &TDataSet::Active, &TDataSet::SetActive, false)
      .Prop("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields, true)
      .Prop("Filter", &TDataSet::Filter, &TDataSet::SetFilter)
      .Prop("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered, false);
}

}  // namespace

// The static local makes the registration happen once, however often this is called.
void RegisterDataSetClass() {
  static const bool registered = (Register(), true);
  (void)registered;
}
