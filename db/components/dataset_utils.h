#pragma once
// The routines with which the query datasets translate between the
// platform's dataset model and the layer's result sets: the field-type
// mapping in both directions, the column layout of the record buffers, the
// copying of a row between a result set and a record buffer, field and sort
// lists, key fields and key values, search values and row matching, the
// master/detail comparison, filter variables, the fields' native date-time
// buffers and field positions. It also holds the shared SQL tokenizer.
//
// A field table is the dataset's fields in field-list order, built once per
// open; a field's 1-based position in it is its column in the dataset's row
// accessor. A data field's FieldNo is its column in the result set.
//
// Thread rule: the routines keep no state of their own; the shared tokenizer
// is made once, on first use. Fields, result sets and accessors passed in
// belong to the caller's thread.

#include <memory>
#include <string>
#include <vector>

#include "db/core/db_variant.h"
#include "db/dbc/column_info.h"
#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/dbc_types.h"
#include "platform/data/db_types.h"
#include "platform/rtl/interfaces.h"

class IDbExpression;
class IDbTokenizer;
class IDbVariablesList;
class TDataSet;
class TDbRowAccessor;
class TField;
class TParam;

using TDbFieldTable = std::vector<TField*>;

// The process-wide generic SQL tokenizer: SQL texts without a driver are
// read with it (field and sort lists with one whose names hold the letters
// of the session's character set, as a filter's do: the Czech letters of
// cp1250 and UTF-8 texts alike, but no cp1250 sign).
const Ref<IDbTokenizer>& SharedSqlTokenizer();

// --- Types and layout ------------------------------------------------------------

TFieldType DbcTypeToFieldType(TDbSQLType Type);
// Field types without a column type of their own give stUnknown.
TDbSQLType FieldTypeToDbcType(TFieldType Type);
// One column per field, in order: type, name, size as precision, display
// name as label. Wide-string fields longer than 10240 characters are kept
// as wide streams (blobs) instead of inline. With the result's metadata, a
// float or currency field over a decimal column (stBigDecimal) is kept as
// that decimal, exactly: the field still reads and writes a double, but a
// value nobody set stays the server's.
std::unique_ptr<TDbColumnInfoList> FieldsToColumnInfos(const TDbFieldTable& Fields,
                                                       IDbResultSetMetadata* Metadata = nullptr);

// --- Rows ------------------------------------------------------------------------

// Fills the accessor's current buffer from the result set's current row:
// Index := the row number, then each data and internal-calc field's value
// from its result column, by the field's type (a decimal the accessor keeps
// as a decimal: whole, by its exact text). A value the result set
// reports null makes the column null (a date that is none, which a cached
// result keeps, is kept so too); fields of a type without a transfer
// rule, or whose column is not in the result, are left as they are.
// ColumnCount is the result's number of columns (-1: asked of its
// metadata); a caller that loads many rows passes it.
void LoadRowFromResultSet(IDbResultSet* ResultSet, const TDbFieldTable& FieldTable,
                          TDbRowAccessor* Accessor, int32_t ColumnCount = -1);
// The other way round, for data fields only, into the result set's current
// (edited or insert) row; a field still holding the no-date it was read
// with (null to the field), or one the record never set, leaves its column
// as the row holds it.
void StoreRowToResultSet(IDbResultSet* ResultSet, const TDbFieldTable& FieldTable,
                         TDbRowAccessor* Accessor, int32_t ColumnCount = -1);

// --- Field lists ---------------------------------------------------------------

// The fields a list names: names (plain or quoted) and 0-based field
// numbers, separated by ",", ";" or blanks. OnlyDataFields tells whether
// every field found is a data field. An unknown name raises the dataset's
// field-not-found error; any other symbol EDbDatabaseError "Incorrect symbol
// in field list "%s".".
std::vector<TField*> ParseFieldList(TDataSet* Dataset, const std::string& Text,
                                    bool& OnlyDataFields);
// A field list in which each field may be followed by ASC or DESC; Ascending
// receives one flag per field.
void ParseSortSpec(TDataSet* Dataset, const std::string& Text, std::vector<TField*>& Fields,
                   bool& OnlyDataFields, std::vector<bool>& Ascending);
// The names of the data fields that can serve as a key (not bytes, blob or
// memo), joined with ","; a name with a blank or "-" is double-quoted.
std::string BuildKeyFieldList(const std::vector<TField*>& Fields);

// --- Key and search values -------------------------------------------------------

// The current row's values of the fields, read by field type; a float or
// currency field over a decimal column as the decimal's exact text.
TDbVariantDynArray ReadKeyValuesFromResultSet(const std::vector<TField*>& Fields,
                                              IDbResultSet* ResultSet);
// The same from the accessor's current buffer, at the given columns.
TDbVariantDynArray ReadKeyValuesFromRowAccessor(const std::vector<TField*>& Fields,
                                                const std::vector<int32_t>& Columns,
                                                TDbRowAccessor* Accessor);
// Whether a field of the type holds the session's texts: on a connection
// whose driver hands UTF-8 (Utf8Texts below) their bytes are UTF-8, and
// case and order follow their characters, not cp1250's.
bool IsSessionTextField(TFieldType Type);
// Converts each non-null value in place to suit its field's column type. A
// value for a decimal column becomes the decimal text it names exactly (a
// float by the shortest text of its double); a decimal text for an integer
// column stays text, so that no value is cut or overflows into another. A
// value for a text column becomes the session's text (a wide value UTF-8
// on a UTF-8 session), upper-cased by its characters when CaseInsensitive.
void PrepareSearchValues(const std::vector<TField*>& Fields, TDbVariantDynArray& Values,
                         IDbResultSet* ResultSet, bool PartialKey, bool CaseInsensitive,
                         bool Utf8Texts);
// Whether the result set's current row matches every prepared value;
// decimals and integers by their exact values, floats within 0.00001; a
// partial key is a text the row's text begins with.
bool MatchResultSetRow(const std::vector<TField*>& Fields, const TDbVariantDynArray& Values,
                       IDbResultSet* ResultSet, bool PartialKey, bool CaseInsensitive,
                       bool Utf8Texts);
// Whether buffered row values match the search values.
bool MatchKeyValues(const TDbVariantDynArray& KeyValues, const TDbVariantDynArray& RowValues,
                    bool PartialKey, bool CaseInsensitive, bool Utf8Texts);
// Whether the detail field's column of the current row equals the master
// field's value.
bool MatchMasterField(TField* DetailField, IDbResultSet* ResultSet, TField* MasterField);
// The exact number a field holds, as a decimal text: a decimal a query's
// record keeps whole, an integer whole, a float as the shortest text of its
// double; "" for a null value or a field that holds no number.
std::string FieldNumberText(TField* Field);
// Whether the decimal column of the result set's current row holds the
// number the decimal text names, exactly.
bool MatchDecimalColumn(IDbResultSet* ResultSet, int32_t Column, const std::string& Text);

// --- Parameters ------------------------------------------------------------------

// Sets statement parameter Index (1-based) from Param by its data type: a
// null value as null of the matching column type; a type without a setter
// leaves the parameter as it is. A smallint outside -32768..32767 raises
// ERangeError; a large integer whose text is no 64-bit integer
// EConvertError.
void SetStatementParam(IDbPreparedStatement* Statement, int32_t Index, const TParam& Param);

// --- Filters ---------------------------------------------------------------------

// One entry per variable of the expression: the dataset's field of that
// name, or null.
std::vector<TField*> BindFilterFields(TDataSet* Dataset, IDbExpression* Expression);
// Sets each bound variable to the current row's value of its field; on a
// UTF-8 session a text as the wide text of its characters.
void LoadFilterVariables(const std::vector<TField*>& BoundFields, IDbResultSet* ResultSet,
                         IDbVariablesList* Variables, bool Utf8Texts);

// --- Native date-time buffers ----------------------------------------------------

// ftDate: the 4-byte day number; ftTime: the 8-byte double signed count of
// milliseconds of a time of day or a duration (TimeFieldMSecs); others: the
// 8-byte double millisecond count.
void DateTimeToFieldBuffer(TFieldType Type, void* Buffer, TDateTime Value);
// The reverse; a date-time buffer that holds no valid moment reads as day 0,
// time 0.
TDateTime FieldBufferToDateTime(TFieldType Type, const void* Buffer);

// --- Field positions -------------------------------------------------------------

TDbFieldTable BuildFieldIndexTable(const TDbFieldTable& Fields);
// The 1-based position of Field in Table, or -1. A default field stands at
// its field number, which is tried first.
int32_t FieldIndexOf(const TDbFieldTable& Table, const TField* Field);
std::vector<int32_t> FieldIndexesOf(const TDbFieldTable& Table, const std::vector<TField*>& Fields);
