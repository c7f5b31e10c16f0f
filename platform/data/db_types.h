#pragma once
// The vocabulary of the dataset model: dataset states, field types and kinds,
// record-buffer modes and results, bookmark flags, data events, error
// actions, update statuses and search options, with the field-type names and
// the base-type table used to check that a field fits a column.

#include <cstdint>
#include <string>

#include "platform/rtl/classes.h"

// Record buffers are raw memory whose layout belongs to the dataset class
// that allocates them (AllocRecordBuffer / FreeRecordBuffer).
using TRecordBuffer = char*;

// A bookmark: the bookmark bytes of one record (BookmarkSize of them), or
// empty for none. The same bytes are the bookmark's string form.
using TBookmark = std::string;
using TBookmarkStr = std::string;

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};

// The states in which field values may be written.
bool IsWriteState(TDataSetState state);
// Edit and insert.
bool IsEditState(TDataSetState state);

enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftReference,
  ftDataSet,
  ftTimeStamp
};

// The display name of a field type ("String", "Integer", "LargeInt", ...).
const std::string& FieldTypeName(TFieldType type);

// The base type of a field type: the types that share one storage form map
// to one base (currency to float, date and time to date-time, auto-increment
// to integer, memo and graphic to blob, fixed char to string). A persistent
// field fits a column when both have the same base type.
TFieldType BaseFieldType(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// Column attributes of a field definition.
enum TFieldAttribute { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using TFieldAttributes = TSet<TFieldAttribute>;

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

// Resync modes: rmExact raises when the current record is gone, rmCenter
// puts the current record in the middle of the buffer window.
enum TResyncModeItem { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeItem>;

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl
};

enum TDataAction { daFail, daAbort, daRetry };

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
using TUpdateStatusSet = TSet<TUpdateStatus>;

enum TUpdateKind { ukModify, ukInsert, ukDelete };

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
