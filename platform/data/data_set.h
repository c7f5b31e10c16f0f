#pragma once
// TDataSet: the dataset model. A dataset shows the rows of some source as
// records, one current record at a time, through field objects. The source
// is a derived class: it allocates record buffers, fills one on request
// (GetRecord with gmCurrent / gmNext / gmPrior), keeps its own cursor, reads
// and writes field values inside a buffer and stores posted records. This
// class keeps the window of record buffers that data-aware controls show,
// the state machine (browse, edit, insert, ...), the events, the fields and
// field definitions, bookmarks, and the notification of data sources.
//
// The buffer window: Buffers(0 .. BufferCount-1) plus one spare buffer at
// index BufferCount used while scrolling and inserting. The first
// `recordCount_` buffers hold consecutive records; ActiveRecord() is the
// index of the current one. The derived class's cursor stands on the record
// of buffer `currentRecord_` (-1 when unknown); UpdateCursorPos moves it to
// the active buffer through the buffer's bookmark flag.
//
// C++ note: virtual calls do not reach a derived class from our destructor,
// so a derived dataset closes itself (Close()) in its own destructor.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/db_error.h"
#include "platform/data/db_types.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/variant.h"

class TDataSet;
class TDataSource;
class TField;
class TFields;
class TFieldDef;
class TFieldDefs;
class TParams;
class TStream;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  // --- Opening and state -------------------------------------------------
  bool Active() const;
  // Opens or closes. While the component is being read the value is kept
  // and applied by Loaded. A failed open leaves the dataset closed.
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  bool Modified() const { return modified_; }
  bool IsUniDirectional() const { return uniDirectional_; }
  // CheckActive / CheckInactive raise "Cannot perform this operation on a
  // closed (an open) dataset" with the dataset's name.
  void CheckActive() const;
  void CheckInactive() const;
  // Posts a pending edit or insert when a field was changed, else cancels
  // it; a closed dataset raises the closed-dataset error.
  void CheckBrowseMode();

  // --- Navigation ----------------------------------------------------------
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves by Distance records (stopping at either end) and returns the
  // distance moved.
  int MoveBy(int Distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return activeRecord_ >= recordCount_; }
  // The record number of the current record (1-based), -1 when the class
  // does not know it.
  int RecNo() { return GetRecNo(); }
  virtual void SetRecNo(int Value);
  // The number of records, -1 when the class does not know it.
  int RecordCount() { return GetRecordCount(); }
  virtual bool IsSequenced();

  // --- Editing -------------------------------------------------------------
  bool CanModify() { return GetCanModify(); }
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  void Refresh();
  // Adds a record with the given field values (in field order; fewer values
  // leave the other fields as a new record has them) and stores it at once
  // through InternalAddRecord, without Post.
  void InsertRecord(const std::vector<Variant>& Values);
  void AppendRecord(const std::vector<Variant>& Values);
  // Assigns Values to the fields in field order (edit or insert state).
  void SetFields(const std::vector<Variant>& Values);
  // Asks data-aware controls to write their pending values into the fields.
  void UpdateRecord();
  // Clears all fields of the current record (edit or insert state).
  void ClearFields();

  // --- Bookmarks -----------------------------------------------------------
  int BookmarkSize() const { return bookmarkSize_; }
  // The bookmark of the current record, or "" when there is none.
  TBookmark GetBookmark();
  // Makes the bookmarked record current; "" does nothing.
  void GotoBookmark(const TBookmark& Bookmark);
  void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }
  // The bookmark as a string: the bookmark bytes of the active record when
  // it is an ordinary record of an open, non-empty dataset, else "".
  TBookmarkStr Bookmark();
  void SetBookmark(const TBookmarkStr& Value) { GotoBookmark(Value); }
  virtual bool BookmarkValid(const TBookmark& Bookmark);
  // -1, 0 or 1; the base compares nothing and gives 0.
  virtual int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2);

  // --- Controls --------------------------------------------------------------
  // Stops notifying data sources until the matching EnableControls; the
  // last EnableControls tells them what changed meanwhile (state, then the
  // whole dataset).
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ != 0; }
  // Sends an event to the data sources (and so to their links), unless
  // controls are disabled. deFieldChange also marks the record modified and
  // recalculates calculated fields.
  virtual void DataEvent(TDataEvent Event, intptr_t Info);

  // --- Fields ----------------------------------------------------------------
  TFields* Fields() const { return fields_.get(); }
  int FieldCount() const;
  TFieldDefs* FieldDefs() const { return fieldDefs_.get(); }
  // The field of that name (case-insensitive), or null.
  TField* FindField(const std::string& FieldName) const;
  // As FindField; an unknown name raises "Field '%s' not found" with the
  // dataset's name.
  TField* FieldByName(const std::string& FieldName) const;
  // The field with that field number, or null.
  TField* FieldByNumber(int FieldNo) const;
  // The fields named in a ";"-separated list (names trimmed), in order;
  // an unknown name raises as FieldByName.
  void GetFieldList(std::vector<TField*>& List, const std::string& FieldNames) const;
  // The field names in field order.
  void GetFieldNames(std::vector<std::string>& List) const;
  // The value of one field, or a variant array of several (";" list).
  Variant FieldValues(const std::string& FieldNames) const;
  void SetFieldValues(const std::string& FieldNames, const Variant& Value);
  // True when no persistent fields existed at the last open.
  bool DefaultFields() const { return defaultFields_; }
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool Value) { autoCalcFields_ = Value; }

  // --- Field data (the derived class's buffers) ------------------------------
  // Reads the value of Field in the current record into Buffer in the
  // field's native form (db_types.h / fields); returns false for null.
  // Without a Buffer it only answers whether the value is not null.
  virtual bool GetFieldData(TField* Field, void* Buffer) = 0;
  // The same, with NativeFormat false for the exchange form of dates and
  // times (a TDateTime double); the base converts through DataConvert.
  virtual bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat);
  // The text of a string field in the current record as a view into the
  // dataset's own record (valid until the record or its value changes), so
  // that reading it copies nothing on the way: 1 with Text set, 0 for null,
  // -1 when the dataset has no such view for the field (GetFieldData
  // answers then). The base has none.
  virtual int GetFieldTextView(TField* Field, std::string_view& Text);
  // The whole content of a blob field of the current record as text, read
  // without a blob stream: 1 with Text set, 0 for null or empty, -1 when
  // the dataset has no such reading for the field (CreateBlobStream
  // answers then). The base has none.
  virtual int GetBlobFieldText(TField* Field, std::string& Text);
  // Writes Buffer (native form; null for a null value) into Field of the
  // current record. The base does nothing.
  virtual void SetFieldData(TField* Field, const void* Buffer);
  virtual void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat);
  // Writes the whole Text of a string field (zero bytes included, however
  // long: the dataset refuses what its record cannot hold) into the
  // current record as SetFieldData does; false when the dataset keeps only
  // zero-terminated text (the caller writes through SetFieldData then, cut
  // to the field's size). A dataset may also take the text of a float or
  // currency field whose number it keeps whole as decimal digits (false
  // otherwise: the field writes its double). The base keeps none.
  virtual bool SetFieldText(TField* Field, std::string_view Text);
  // The date-time type (ftDate, ftDateTime) whose values a string field
  // holds as ISO texts ("yyyy-mm-dd[ hh:nn:ss[.zzz]]", or a form no
  // TDateTime holds), read and written in that form by the field's
  // date-time accessors; ftUnknown for a text of any other kind (the base).
  virtual TFieldType FieldTextsMoment(const TField* Field) const;
  // A stream over a blob field of the current record; the caller frees it.
  // The base has none.
  virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);
  virtual void CloseBlob(TField* Field);
  // Converts zero-terminated text between the system and the OEM code page
  // (ToOem) into Dest and returns its length; the base copies it unchanged.
  virtual int Translate(const char* Source, char* Dest, bool ToOem);
  // Whether Translate changes text in place; false when it only copies
  // (the base), so that fields may skip it. A dataset that overrides
  // Translate answers for it.
  virtual bool TranslatesText() const { return false; }
  // The value of Field as the given state sees it (old, new, current value).
  Variant GetStateFieldValue(TDataSetState State, TField* Field);

  // --- Filters, search -------------------------------------------------------
  const std::string& Filter() const { return filterText_; }
  void SetFilter(const std::string& Value) { SetFilterText(Value); }
  virtual void SetFilterText(const std::string& Value);
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool Value);
  bool Found() const { return found_; }
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  // The record search behind the Find calls; the base finds nothing.
  virtual bool FindRecord(bool Restart, bool GoForward);
  // Makes the first record whose KeyFields (";" list) equal KeyValues (one
  // value, or a variant array) current. The base finds nothing.
  virtual bool Locate(const std::string& KeyFields, const Variant& KeyValues,
                      TLocateOptions Options);
  // The ResultFields values of the first matching record, without moving;
  // the base gives Null.
  virtual Variant Lookup(const std::string& KeyFields, const Variant& KeyValues,
                         const std::string& ResultFields);
  virtual TUpdateStatus UpdateStatus();

  // The data source this dataset takes values from (a detail's master);
  // used for the circular-link test.
  virtual TDataSource* GetDataSource() { return nullptr; }

  // --- Provider operations ------------------------------------------------
  virtual void PSEndTransaction(bool Commit);
  virtual void PSExecute();
  virtual int PSExecuteStatement(const std::string& ASQL, TParams* AParams);
  // The names of the fields flagged as key fields, ";"-separated.
  virtual std::string PSGetKeyFields();
  virtual TParams* PSGetParams();
  virtual std::string PSGetQuoteChar();
  virtual std::string PSGetTableName();
  virtual EUpdateError PSGetUpdateException(std::exception_ptr E, const EUpdateError* Prior);
  virtual bool PSInTransaction();
  virtual bool PSIsSQLBased();
  virtual bool PSIsSQLSupported();
  virtual void PSReset();
  virtual void PSSetParams(TParams* AParams);
  virtual void PSSetCommandText(const std::string& CommandText);
  virtual void PSStartTransaction();
  virtual bool PSUpdateRecord(TUpdateKind UpdateKind, TDataSet* Delta);

  // --- Events ----------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;
  TFilterRecordEvent OnFilterRecord;

  // --- The buffer window (for derived classes and data links) ---------------
  TRecordBuffer ActiveBuffer() const {
    return buffers_.empty() ? nullptr : buffers_[activeRecord_];
  }
  // The buffer whose calculated fields are being computed (calc state).
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  int ActiveRecord() const { return activeRecord_; }
  int BufferCount() const { return bufferCount_; }

 protected:
  // --- The record-buffer protocol, implemented by the source -----------------
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& Buffer) = 0;
  virtual int GetRecordSize() { return 0; }
  // Fills Buffer with the current (gmCurrent), next or prior record and
  // moves the cursor there. With DoCheck an error raises instead of grError.
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
  virtual void InternalInitRecord(TRecordBuffer Buffer) = 0;
  virtual void InternalFirst() = 0;  // cursor before the first record
  virtual void InternalLast() = 0;   // cursor after the last record
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual bool IsCursorOpen() = 0;
  virtual void InternalHandleException() {}
  virtual void InternalRefresh() {}
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  // Stores the record in Buffer as a new record (at the end with Append).
  virtual void InternalAddRecord(TRecordBuffer Buffer, bool Append) = 0;
  virtual void InternalDelete() = 0;
  // The base runs the post checks (CheckRequiredFields).
  virtual void InternalPost();
  // Moves the cursor to the record held in Buffer.
  virtual void InternalSetToRecord(TRecordBuffer Buffer) = 0;
  virtual void InternalGotoBookmark(const void* Bookmark) = 0;
  virtual void GetBookmarkData(TRecordBuffer Buffer, void* Data) = 0;
  virtual void SetBookmarkData(TRecordBuffer Buffer, const void* Data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) = 0;
  // Sets the calculated and lookup fields of Buffer to null; the base does
  // nothing.
  virtual void ClearCalcFields(TRecordBuffer Buffer);
  virtual int GetRecordCount() { return -1; }
  virtual int GetRecNo() { return -1; }
  virtual bool GetCanModify() { return true; }
  // Checks that a persistent Field fits its definition (same base type;
  // same size for BCD, bytes, var-bytes and reference fields).
  virtual void CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef);
  // Converts between a field's native buffer and its exchange form
  // (dates and times: TDateTime); other types are copied.
  virtual void DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative);
  // Whether the object's class keeps the DataConvert above (no class on
  // the way overrides it). False where the compiler cannot tell.
  bool KeepsBaseDataConvert() const;

  // --- Fields ------------------------------------------------------------------
  // One field per field definition (unknown types are skipped), owned by
  // this dataset, with the definition's field number.
  void CreateFields();
  void DestroyFields();
  // Makes the default fields anew from the field defs while the dataset is
  // open (a refresh found its columns changed); the caller tells the
  // controls of the new layout (deLayoutChange).
  void RemakeDefaultFields();
  // Binds the fields to the definitions by name: data fields take the
  // definition's field number after CheckFieldCompatibility, calculated and
  // lookup fields -1; a data field without definition raises
  // "Field '%s' not found". Unbinding sets 0.
  void BindFields(bool Binding);
  // Runs InternalInitFieldDefs (also while closed) and marks the
  // definitions up to date.
  void InitFieldDefs();
  // "Field '%s' must have a value" for a required, writable data field
  // that is null.
  void CheckRequiredFields();

  // --- Record buffers ----------------------------------------------------------
  TRecordBuffer Buffers(int Index) const { return buffers_[Index]; }
  int BufferedRecordCount() const { return recordCount_; }
  int CurrentRecord() const { return currentRecord_; }
  void SetBufferCount(int Value);
  void UpdateBufferCount();
  // Empties the window (no records, Bof and Eof).
  void ClearBuffers();
  // The cursor position is unknown (after the derived class moved it).
  void CursorPosChanged() { currentRecord_ = -1; }
  void UpdateCursorPos();
  // Puts the cursor on the record of buffer Index, dispatching on its
  // bookmark flag: current or inserted records by InternalSetToRecord,
  // bfBOF by InternalFirst, bfEOF by InternalLast.
  void SetCurrentRecord(int Index);
  // Refills the window around the record at the cursor: rmExact raises
  // "Record not found" when there is none, otherwise the record after or
  // before it is taken; rmCenter centres it.
  void Resync(TResyncMode Mode);
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  // Computes calculated and lookup fields of Buffer in the calc state.
  void GetCalcFields(TRecordBuffer Buffer);
  virtual void CalculateFields(TRecordBuffer Buffer);
  // InternalInitRecord + ClearCalcFields + bookmark flag bfInserted.
  void InitRecord(TRecordBuffer Buffer);

  // --- State -----------------------------------------------------------------
  void SetState(TDataSetState Value);
  // Switches the state without notifying anyone; RestoreState goes back.
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);
  void SetModified(bool Value) { modified_ = Value; }
  void SetFound(bool Value) { found_ = Value; }
  void SetBookmarkSize(int Value) { bookmarkSize_ = Value; }
  void SetUniDirectional(bool Value) { uniDirectional_ = Value; }
  void CheckBiDirectional() const;
  void CheckCanModify();
  // Runs Operation; an EDatabaseError goes to ErrorEvent, whose action
  // decides: daFail re-raises, daAbort aborts quietly, daRetry runs the
  // operation again.
  void CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent);

  // --- Event dispatch ---------------------------------------------------------
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoBeforeRefresh();
  virtual void DoAfterRefresh();
  virtual void DoOnCalcFields();
  virtual void DoOnNewRecord();

  void Loaded() override;

 private:
  friend class TField;
  friend class TFields;
  friend class TDataSource;
  friend class TDataLink;
  friend class TFieldDefs;

  void OpenCursor();
  void CloseCursor();
  void FreeBuffers();
  void MoveBuffer(int CurIndex, int NewIndex);
  void ActivateBuffers();
  void BeginInsertAppend();
  void EndInsertAppend();
  // Sets up the active buffer for a new record before the current one
  // (Insert) or after the last (Append).
  void PrepareInsertBuffer();
  void PrepareAppendBuffer();
  void AddRecord(const std::vector<Variant>& Values, bool Append);
  bool HasCalcFields() const;
  void AddDataSource(TDataSource* DataSource);
  void RemoveDataSource(TDataSource* DataSource);
  // The data links of all data sources, for the window bookkeeping.
  template <typename F>
  void ForEachDataLink(F&& f);

  std::unique_ptr<TFields> fields_;
  std::unique_ptr<TFieldDefs> fieldDefs_;
  std::vector<TDataSource*> dataSources_;
  // DataEvent's work where there is some.
  [[gnu::noinline]] void DispatchDataEvent(TDataEvent Event, intptr_t Info);
  std::vector<TRecordBuffer> buffers_;  // bufferCount_ + 1 once open
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;
  TRecordBuffer calcBuffer_ = nullptr;
  TDataSetState state_ = dsInactive;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  int disableCount_ = 0;
  int bookmarkSize_ = 0;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool found_ = false;
  bool filtered_ = false;
  bool defaultFields_ = false;
  bool autoCalcFields_ = true;
  bool uniDirectional_ = false;
  bool streamedActive_ = false;
  bool destroying_ = false;
  bool remakingFields_ = false;  // CheckInactive lets RemakeDefaultFields work
  std::string filterText_;
};
