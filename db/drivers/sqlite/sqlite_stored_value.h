#pragma once
// A value as the engine stores it, and the one way the driver reads it on
// both of its paths: the forward-only result reads the engine's row, a
// cached result reads the values its rows keep aside (TDbSQLiteHeldValues).
//
// The engine keeps whatever was stored, in any column: an integer, a
// float, a text or a blob, whatever the column's declared type. The layer
// reads each value as it is stored: its text is the stored text (the
// file's UTF-8 as the layer's cp1250, every byte of it, zero bytes
// included), a blob's bytes are its bytes in any column, a number's text
// is the number's. A getter that cannot convert the value raises (a text
// that is no number never reads as 0).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "db/dbc/dbc_types.h"
#include "db/drivers/sqlite/sqlite_typed_row.h"
#include "platform/rtl/datetime.h"

// Whether the `length` bytes are all plain ASCII (1 to 127: no zero byte,
// which would end the text early, and nothing to convert).
bool IsPlainAscii(const char* text, size_t length);

// A copy of a typed value of the engine.
struct TSQLiteStoredValue {
  TSQLiteValueKind Kind = svNull;
  int64_t Integer = 0;
  double Float = 0;
  std::string Bytes;

  TSQLiteStoredValue() = default;
  explicit TSQLiteStoredValue(const TSQLiteValue& value);
  // The value as the engine's row hands it (pointing into Bytes).
  TSQLiteValue View() const;
};

// The SQL literal that names the value as it is stored, its storage class
// and its exact bytes: an integer's digits, a float's shortest text (with a
// decimal point or an exponent, "9e999" for an infinity), a text in quotes
// when it is plain ASCII and else CAST(X'..' AS TEXT) of its bytes, a blob
// as X'..', NULL.
std::string SQLiteStoredLiteral(const TSQLiteValue& value);

// The layer's text of a value (a view with no data for NULL): an integer's
// digits, a float's shortest text (a whole one with ".0"), a blob's bytes,
// a text's bytes (in a column that is not binary, well-formed UTF-8 beyond
// ASCII converted to cp1250). `buffer` holds what is made here; the view is
// zero-terminated except for a text of the engine's row of a binary column.
std::string_view SQLiteLayerText(const TSQLiteValue& value, bool binaryColumn,
                                 std::string& buffer);

// The shortest text of a float that reads back as the same double, a whole
// value with ".0" (as the engine writes floats).
void SQLiteFloatText(double value, std::string& text);

// Whether a value's text is a number: a decimal text or a float's text
// (with an exponent, "inf", "Infinity", "nan"), whole, nothing around it.
bool IsSQLiteNumberText(std::string_view text);

// The getters' readings of a value's (non-null) layer text; `column` is the
// 1-based column, `type` the getter's type. A text that is no number, or
// one whose value the type cannot hold, raises.
int64_t SQLiteWholeOf(std::string_view text, int64_t minimum, int64_t maximum, int32_t column,
                      TDbSQLType type);
double SQLiteDoubleOf(std::string_view text, int32_t column, TDbSQLType type);
long double SQLiteDecimalOf(std::string_view text, int32_t column);
bool SQLiteBooleanOf(std::string_view text);
// A date-time text: the dashed form (fractions exactly), else the layer's
// fixed positions or the compact digits; 0 when none reads. `timeOfDay`:
// the time texts ("hh:mm:ss[.f]") first.
TDateTime SQLiteMomentOf(std::string_view text, bool timeOfDay);
// As SQLiteMomentOf, saying whether the text reads as a date-time at all:
// day 0 (1899-12-30) is a date like any other, not the mark of none.
bool SQLiteMomentReads(std::string_view text, bool timeOfDay, TDateTime& value);
// The bytes of a value: a blob's and a text's own, except a text of a
// binary column, which earlier versions of the driver wrote coded
// (EncodeSQLiteString) and which is read decoded.
std::string SQLiteBytesOf(TSQLiteValueKind kind, std::string_view text, bool binaryColumn);

// The values of a cache's rows that the row buffers cannot hold as they are
// stored: a value of a kind its column's type does not hold (a text in an
// integer column, a blob in a text column, a float in a date column), or
// one the column's type would write back otherwise than stored (a moment
// in another text form than the layer's, a date with a time, a text the
// layer's code page does not hold). The row buffer leaves such a column
// unset (null, not assigned); the value is kept here by the row's identity
// (its buffer's Index, which copies and images of the row share) and read
// and written back from here while the column stays unset.
class TDbSQLiteHeldValues {
 public:
  void Hold(int32_t row, int32_t column, const TSQLiteValue& value);
  // The value kept for the row's column, or null.
  const TSQLiteStoredValue* Find(int32_t row, int32_t column) const;
  bool Empty() const { return values_.empty(); }
  // Whether any column of the row has a value kept here.
  bool HoldsRow(int32_t row) const { return rows_.count(row) != 0; }

 private:
  static int64_t Key(int32_t row, int32_t column) {
    return (static_cast<int64_t>(row) << 32) | static_cast<uint32_t>(column);
  }
  std::unordered_map<int64_t, TSQLiteStoredValue> values_;
  std::unordered_set<int32_t> rows_;
};
