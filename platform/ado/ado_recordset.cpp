// The client-side static cursor: rows read whole at open, kept column by
// column, and the fields and properties over the current row.

#include "platform/ado/ado_recordset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ado/ado_command.h"
#include "platform/ado/ado_connection.h"
#include "platform/ado/com_error.h"
#include "platform/ado/odbc_support.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"

namespace {

enum TCellKind { ckInteger, ckReal, ckText, ckBytes };

// How a column's values go from the bound buffer into the record set.
enum TReader : uint8_t {
  rdInteger, rdBit, rdDouble, rdDate, rdTimestamp, rdDateText, rdTimestampText, rdBinary,
  rdNarrowUtf8, rdWide
};

// The room of a date or timestamp read as its stored text: a longer text
// is no date the driver reads either (it is kept cut, and reads as none).
constexpr size_t kMomentTextRoom = 64;

// Whether values of a PostgreSQL type (by the name its driver gives; an
// array's is its element's with "_" before it) compare by "=" as equal
// exactly when they are the same value. Not so json and xml (no equality),
// nor the geometric types (none, or one by area or within a tolerance),
// nor a type the driver does not know (it names json so: "unknown").
bool PostgreSQLTypeHasEquality(const std::string& typeName) {
  const std::string name = LowerCase(typeName);
  const std::string element = !name.empty() && name[0] == '_' ? name.substr(1) : name;
  for (const char* none : {"json", "xml", "point", "lseg", "path", "box", "polygon", "line",
                           "circle", "unknown"})
    if (element == none) return false;
  return true;
}

TCellKind KindOfType(int32_t type) {
  switch (type) {
    case adSmallInt: case adInteger: case adBoolean: case adTinyInt: case adUnsignedTinyInt:
    case adUnsignedSmallInt: case adUnsignedInt: case adBigInt: case adUnsignedBigInt:
      return ckInteger;
    case adSingle: case adDouble: case adCurrency: case adDate: case adFileTime: case adDBDate:
    case adDBTimeStamp:
      return ckReal;
    case adBinary: case adVarBinary: case adLongVarBinary:
      return ckBytes;
    default:
      return ckText;
  }
}

// Dates and timestamps keep their exact parts beside their TDateTime.
bool IsMomentType(int32_t type) {
  return type == adDate || type == adDBDate || type == adDBTimeStamp || type == adFileTime;
}

bool IsWideType(int32_t type) {
  return type == adBSTR || type == adWChar || type == adVarWChar || type == adLongVarWChar;
}

TDateTime ComposeDateTime(int year, int month, int day, double seconds) {
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) return 0;
  const double time = seconds / 86400.0;
  TDateTime value = date >= 0 ? date + time : date - time;
  // A time of day just below midnight must not round into the next day
  // (23:59:59.999999 late in the calendar): the nearest value of the day.
  if (date >= 0 && value >= date + 1) value = std::nextafter(date + 1, date);
  if (date < 0 && value <= date - 1) value = std::nextafter(date - 1, date);
  return value;
}

TAdoMoment MomentOfDateTime(TDateTime value) {
  TAdoMoment m;
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  m.Year = year;
  m.Month = static_cast<uint16_t>(month);
  m.Day = static_cast<uint16_t>(day);
  m.Hour = static_cast<uint16_t>(hour);
  m.Minute = static_cast<uint16_t>(minute);
  m.Second = static_cast<uint16_t>(second);
  m.Fraction = static_cast<uint32_t>(msec) * 1000000u;
  return m;
}

// A time text "[-]h+:mm:ss[.fffffffff]" as a signed duration in days.
bool TimeTextToDays(std::string_view text, TDateTime& days) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  auto number = [&](int maxDigits, long long& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' &&
           at - start < static_cast<size_t>(maxDigits))
      value = value * 10 + (text[at++] - '0');
    return at > start;
  };
  long long hours = 0, minutes = 0, seconds = 0;
  if (!number(6, hours) || at >= text.size() || text[at++] != ':') return false;
  if (!number(2, minutes) || at >= text.size() || text[at++] != ':') return false;
  if (!number(2, seconds) || minutes > 59 || seconds > 59) return false;
  double fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    double scale = 0.1;
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
      fraction += (text[at++] - '0') * scale;
      scale /= 10;
    }
    if (at == start) return false;
  }
  if (at != text.size()) return false;
  const double total = (hours * 3600.0 + minutes * 60.0 + seconds + fraction) / 86400.0;
  days = negative ? -total : total;
  return true;
}

[[noreturn]] void RaiseNoCurrentRecord() {
  throw EComError(kComNoCurrentRecord,
                  "Either BOF or EOF is True, or the current record has been deleted. "
                  "Requested operation requires a current record.");
}

}  // namespace

struct TAdoRecordset::Column {
  TCellKind Kind = ckText;
  std::vector<int64_t> Ints;
  std::vector<double> Reals;
  std::string Pool;
  std::vector<uint64_t> Ends;
  // The null flag of each row, kept from the first null on: a column
  // without nulls keeps none.
  std::vector<uint8_t> Nulls;
  size_t Rows = 0;
  size_t ExpectedRows = 0;
  // Dates and timestamps: the exact parts of each row.
  bool Exact = false;
  std::vector<TAdoMoment> Moments;
  // Dates and timestamps read from their stored texts: each row's text is
  // kept too (Pool, Ends; empty for a null); UnreadTexts counts the texts
  // that read as no date (kept as nulls).
  bool KeepsText = false;
  // PostgreSQL money: the text kept as its plain number.
  bool MoneyText = false;
  size_t UnreadTexts = 0;

  bool IsNullAt(size_t row) const { return row < Nulls.size() && Nulls[row] != 0; }
  void FlagNull() {
    if (Nulls.empty()) Nulls.reserve(std::max(ExpectedRows, Rows + 1));
    Nulls.resize(Rows, 0);
    Nulls.push_back(1);
    ++Rows;
  }
  void FlagValue() {
    if (!Nulls.empty()) Nulls.push_back(0);
    ++Rows;
  }
  void AppendNull() {
    FlagNull();
    if (Exact) Moments.emplace_back();
    switch (Kind) {
      case ckInteger: Ints.push_back(0); break;
      case ckReal:
        Reals.push_back(0);
        if (KeepsText) Ends.push_back(Pool.size());
        break;
      default: Ends.push_back(Pool.size()); break;
    }
  }
  void AppendInt(int64_t v) {
    FlagValue();
    Ints.push_back(v);
  }
  void AppendReal(double v) {
    FlagValue();
    Reals.push_back(v);
  }
  void AppendMoment(const TAdoMoment& m, double v) {
    AppendReal(v);
    Moments.push_back(m);
  }
  // A date or timestamp from its stored text (`dateOnly`: a date's parts).
  void AppendMomentText(const char* p, size_t n, bool dateOnly);
  void AppendBytes(const char* p, size_t n) {
    FlagValue();
    if (n > 0) Pool.append(p, n);
    Ends.push_back(Pool.size());
  }
  // A text or binary value as the reader of its column has it: texts
  // into the system's code page.
  void AppendText(TReader reader, const char* p, size_t n);
  // Room for `rows` values (texts: `bytes` bytes).
  void Reserve(size_t rows, size_t bytes) {
    ExpectedRows = rows;
    if (!Nulls.empty()) Nulls.reserve(rows);
    if (Exact) Moments.reserve(rows);
    if (KeepsText) Ends.reserve(rows);
    switch (Kind) {
      case ckInteger: Ints.reserve(rows); break;
      case ckReal: Reals.reserve(rows); break;
      default:
        Ends.reserve(rows);
        Pool.reserve(bytes);
        break;
    }
  }
  std::string_view Bytes(size_t row) const {
    const uint64_t begin = row == 0 ? 0 : Ends[row - 1];
    return std::string_view(Pool.data() + begin, Ends[row] - begin);
  }
  // No values, the room kept for the next ones.
  void Clear() {
    Ints.clear();
    Reals.clear();
    Pool.clear();
    Ends.clear();
    Nulls.clear();
    Moments.clear();
    UnreadTexts = 0;
    Rows = 0;
  }
};

namespace {

// The rows one fetch brings at most, and the most bytes their bound
// buffers take.
constexpr size_t kBlockRows = 256;
// (The room of long values is taken as the values come: only what the
// values fill is touched.)
constexpr size_t kBlockBytes = size_t{16} << 20;
// The bound room of a value that may be longer (a long text or binary, a
// decimal of any number of digits): a longer one is read piecewise.
constexpr size_t kBoundedBytes = 1024;
constexpr size_t kBoundedDecimalBytes = 128;
// The most characters of a text bound whole where the source keeps to its
// sizes.
constexpr size_t kBoundedTextChars = 65535;

// One column's transfer from the data source: C type, the buffer of a
// block of rows (Width bytes a row) and their indicators.
struct TTransfer {
  SQLSMALLINT CType = SQL_C_WCHAR;
  TReader Reader = rdWide;
  size_t Width = 0;
  std::unique_ptr<char[]> Buffer;
  size_t BufferBytes = 0;
  std::vector<SQLLEN> Indicators;
  // The value may be longer than the width: bound, it is read again whole
  // (piecewise) when it is longer; unbound (a driver that cannot read a
  // bound column again), every value is read so.
  bool Chunked = false;
  bool Bound = false;
};

}  // namespace

// A result being read: its statement (owned by a forward-only cursor), the
// bound transfers of its columns and the state of its fetches.
struct TAdoRecordset::Stream {
  std::unique_ptr<TOdbcStatement> Owner;
  void* Handle = nullptr;
  int32_t MaxRecords = 0;
  uint32_t GetData = 0;
  bool NarrowUtf8 = false;
  SQLSMALLINT Count = 0;
  std::vector<TTransfer> Transfers;
  std::vector<SQLUSMALLINT> Statuses;
  SQLULEN Fetched = 0;
  size_t Block = 1;
  bool Done = false;
  // Room of values read piecewise.
  std::string Piece;
  std::vector<char> Scratch;
};

// --- properties and fields ----------------------------------------------------

const TAdoProperty& TAdoProperties::Item(int32_t index) const {
  if (index < 0 || index >= Count())
    throw EComError(kComItemNotFound,
                    "Item cannot be found in the collection corresponding to the requested "
                    "name or ordinal.");
  return items_[static_cast<size_t>(index)];
}

const TAdoProperty& TAdoProperties::Item(const std::string& name) const {
  for (const TAdoProperty& p : items_)
    if (p.Name() == name) return p;
  throw EComError(kComItemNotFound,
                  "Item cannot be found in the collection corresponding to the requested name "
                  "or ordinal.");
}

const std::string& TAdoField::Name() const { return owner_->ColumnInfo()[column_].Name; }
int32_t TAdoField::Type() const { return owner_->ColumnInfo()[column_].Type; }
int32_t TAdoField::DefinedSize() const { return owner_->ColumnInfo()[column_].DefinedSize; }
Variant TAdoField::Value() const { return owner_->CellValue(column_); }
bool TAdoField::IsNull() const { return owner_->CellIsNull(column_); }

TAdoField& TAdoFields::Item(int32_t index) {
  if (index < 0 || index >= Count())
    throw EComError(kComItemNotFound,
                    "Item cannot be found in the collection corresponding to the requested "
                    "name or ordinal.");
  return *items_[static_cast<size_t>(index)];
}

TAdoField& TAdoFields::Item(const std::string& name) {
  for (auto& f : items_)
    if (SameText(f->Name(), name)) return *f;
  throw EComError(kComItemNotFound,
                  "Item cannot be found in the collection corresponding to the requested name "
                  "or ordinal.");
}

// --- the record set -------------------------------------------------------------

TAdoRecordset::TAdoRecordset() = default;
TAdoRecordset::~TAdoRecordset() = default;

void TAdoRecordset::CheckOpen() const {
  if (!open_)
    throw EComError(kComIllegalOperation,
                    "Operation is not allowed when the object is closed.");
}

void TAdoRecordset::Open(const std::string& source,
                         const std::shared_ptr<TAdoConnection>& connection, int32_t cursorType,
                         int32_t, int32_t) {
  if (open_)
    throw EComError(kComIllegalOperation, "Operation is not allowed when the object is open.");
  std::shared_ptr<TAdoConnection> c = connection ? connection : connection_;
  if (!c || !c->Handle())
    throw EComError(kComIllegalOperation,
                    "The connection cannot be used to perform this operation. It is either "
                    "closed or invalid in this context.");
  connection_ = c;
  auto statement = std::make_unique<TOdbcStatement>(static_cast<SQLHDBC>(c->Handle()));
  if (maxRecords_ > 0)
    SQLSetStmtAttr(statement->Handle(), SQL_ATTR_MAX_ROWS,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRecords_)), 0);
  statement->Check(ExecDirectText(statement->Handle(), source, c->NarrowStatements()),
                   "SQLExecDirect");
  const uint32_t abilities = c->DataAbilities();
  if (cursorType == adOpenForwardOnly)
    StreamResults(std::move(statement), maxRecords_, abilities, c->NarrowTextIsUtf8());
  else
    LoadResults(statement->Handle(), maxRecords_, abilities, c->NarrowTextIsUtf8());
}

void TAdoRecordset::Open(TAdoCommand& command, int32_t cursorType, int32_t, int32_t) {
  int64_t affected = -1;
  std::shared_ptr<TAdoRecordset> result = command.Execute(affected, -1, maxRecords_, cursorType);
  connection_ = command.ActiveConnection();
  if (!result) return;
  // Take the executed result over.
  columns_ = std::move(result->columns_);
  data_ = std::move(result->data_);
  order_ = std::move(result->order_);
  rowCount_ = result->rowCount_;
  position_ = result->position_;
  open_ = result->open_;
  recordsAffected_ = result->recordsAffected_;
  following_ = std::move(result->following_);
  forwardOnly_ = result->forwardOnly_;
  rowsBefore_ = result->rowsBefore_;
  stream_ = std::move(result->stream_);
  BuildFields();
}

void TAdoRecordset::Close() {
  CheckOpen();
  open_ = false;
  stream_.reset();
  forwardOnly_ = false;
  rowsBefore_ = 0;
  ++generation_;
  columns_.clear();
  data_.clear();
  order_.clear();
  rowCount_ = 0;
  fields_.items_.clear();
  following_.clear();
}

bool TAdoRecordset::BOF() const {
  CheckOpen();
  return rowCount_ == 0 || position_ < 0;
}

bool TAdoRecordset::EOF_() const {
  CheckOpen();
  return rowCount_ == 0 || position_ >= static_cast<int64_t>(rowCount_);
}

void TAdoRecordset::RaiseBackward() const {
  throw EComError(kComCannotFetchBackward,
                  "Rowset does not support fetching backward: the cursor is forward-only.");
}

void TAdoRecordset::MoveFirst() {
  CheckOpen();
  // A forward-only cursor is at its first row only while it has not left it.
  if (forwardOnly_ && (rowsBefore_ > 0 || position_ > 0)) RaiseBackward();
  position_ = rowCount_ == 0 ? 0 : 0;
}

void TAdoRecordset::MoveLast() {
  CheckOpen();
  if (forwardOnly_) RaiseBackward();
  position_ = rowCount_ == 0 ? 0 : static_cast<int64_t>(rowCount_) - 1;
}

void TAdoRecordset::MoveNext() {
  if (EOF_()) RaiseNoCurrentRecord();
  ++position_;
  if (stream_ && position_ == static_cast<int64_t>(rowCount_)) FetchNextRows();
}

void TAdoRecordset::MovePrevious() {
  if (BOF()) RaiseNoCurrentRecord();
  if (forwardOnly_) RaiseBackward();
  --position_;
}

void TAdoRecordset::Move(int64_t count, int32_t start) {
  CheckOpen();
  if (forwardOnly_) {
    // Forward from the current record only; beyond the end stands at EOF.
    if (count < 0 || start != adBookmarkCurrent) RaiseBackward();
    if (count > 0 && (rowCount_ == 0 || position_ >= static_cast<int64_t>(rowCount_)))
      RaiseNoCurrentRecord();
    for (int64_t k = 0; k < count && !EOF_(); ++k) MoveNext();
    return;
  }
  int64_t from = position_;
  if (start == adBookmarkFirst) from = 0;
  else if (start == adBookmarkLast) from = static_cast<int64_t>(rowCount_) - 1;
  else if (rowCount_ == 0 || position_ < 0 || position_ >= static_cast<int64_t>(rowCount_))
    RaiseNoCurrentRecord();
  int64_t to = from + count;
  if (to < 0) to = -1;
  if (to > static_cast<int64_t>(rowCount_)) to = static_cast<int64_t>(rowCount_);
  position_ = to;
}

int64_t TAdoRecordset::AbsolutePosition() const {
  CheckOpen();
  if (rowCount_ == 0) return adPosUnknown;
  if (position_ < 0) return adPosBOF;
  if (position_ >= static_cast<int64_t>(rowCount_)) return adPosEOF;
  return static_cast<int64_t>(rowsBefore_) + position_ + 1;
}

int64_t TAdoRecordset::RecordCount() const {
  CheckOpen();
  if (forwardOnly_) return -1;
  return static_cast<int64_t>(rowCount_);
}

size_t TAdoRecordset::CurrentRow(int32_t column) const {
  CheckOpen();
  if (column < 0 || column >= static_cast<int32_t>(columns_.size()))
    throw EComError(kComItemNotFound,
                    "Item cannot be found in the collection corresponding to the requested "
                    "name or ordinal.");
  if (position_ < 0 || position_ >= static_cast<int64_t>(rowCount_)) RaiseNoCurrentRecord();
  const size_t position = static_cast<size_t>(position_);
  return order_.empty() ? position : order_[position];
}

bool TAdoRecordset::CellIsNull(int32_t column) const {
  const size_t row = CurrentRow(column);
  return data_[static_cast<size_t>(column)]->IsNullAt(row);
}

bool TAdoRecordset::CellInteger(int32_t column, int64_t& value, bool& isNull) const {
  const size_t row = CurrentRow(column);
  const Column& c = *data_[static_cast<size_t>(column)];
  if (c.Kind != ckInteger) return false;
  isNull = c.IsNullAt(row);
  value = c.Ints[row];
  return true;
}

bool TAdoRecordset::CellReal(int32_t column, double& value, bool& isNull) const {
  const size_t row = CurrentRow(column);
  const Column& c = *data_[static_cast<size_t>(column)];
  if (c.Kind != ckReal) return false;
  isNull = c.IsNullAt(row);
  value = c.Reals[row];
  return true;
}

TAdoRecordset::TColumnCells TAdoRecordset::Cells(int32_t column) const {
  const Column& c = *data_[static_cast<size_t>(column)];
  TColumnCells cells;
  cells.Nulls = c.Nulls.data();
  cells.NullFlags = c.Nulls.size();
  cells.Ints = c.Ints.data();
  cells.Reals = c.Reals.data();
  cells.Moments = c.Moments.data();
  cells.Pool = c.Pool.data();
  cells.Ends = c.Ends.data();
  return cells;
}

bool TAdoRecordset::ColumnKeepsBytes(int32_t column) const {
  const Column& c = *data_[static_cast<size_t>(column)];
  if (c.Kind != ckText && c.Kind != ckBytes) return false;
  return c.Kind != ckText || !IsWideType(columns_[static_cast<size_t>(column)].Type);
}

bool TAdoRecordset::KeepsStoredTexts(int32_t column) const {
  if (column < 0 || column >= static_cast<int32_t>(data_.size())) return false;
  return data_[static_cast<size_t>(column)]->KeepsText;
}

size_t TAdoRecordset::UnreadStoredTexts(int32_t column) const {
  if (column < 0 || column >= static_cast<int32_t>(data_.size())) return 0;
  return data_[static_cast<size_t>(column)]->UnreadTexts;
}

size_t TAdoRecordset::LongestBytes(int32_t column) const {
  if (column < 0 || column >= static_cast<int32_t>(data_.size())) return 0;
  const Column& c = *data_[static_cast<size_t>(column)];
  if (c.Kind != ckText && c.Kind != ckBytes) return 0;
  size_t longest = 0;
  uint64_t begin = 0;
  for (const uint64_t end : c.Ends) {
    longest = std::max<size_t>(longest, static_cast<size_t>(end - begin));
    begin = end;
  }
  return longest;
}

int32_t TAdoRecordset::FractionDigits(int32_t column) const {
  if (column < 0 || column >= static_cast<int32_t>(data_.size())) return 0;
  const Column& c = *data_[static_cast<size_t>(column)];
  int32_t most = 0;
  if (c.Exact) {
    for (const TAdoMoment& m : c.Moments) {
      uint32_t fraction = m.Fraction % 1000000000u;
      if (fraction == 0) continue;
      int32_t digits = 9;
      while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
      }
      most = std::max(most, digits);
    }
  } else if (columns_[static_cast<size_t>(column)].Type == adDBTime) {
    for (size_t row = 0; row < c.Ends.size(); ++row) {
      const std::string_view text = c.Bytes(row);
      const size_t point = text.find('.');
      if (point == std::string_view::npos) continue;
      size_t end = point + 1;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      while (end > point + 1 && text[end - 1] == '0') --end;
      most = std::max(most, static_cast<int32_t>(std::min<size_t>(end - point - 1, 9)));
    }
  }
  return most;
}

bool TAdoRecordset::CellMoment(int32_t column, TAdoMoment& value, bool& isNull) const {
  const size_t row = CurrentRow(column);
  const Column& c = *data_[static_cast<size_t>(column)];
  if (!c.Exact) return false;
  isNull = c.IsNullAt(row);
  value = c.Moments[row];
  return true;
}

bool TAdoRecordset::CellBytes(int32_t column, std::string_view& value, bool& isNull) const {
  const size_t row = CurrentRow(column);
  const Column& c = *data_[static_cast<size_t>(column)];
  if (c.Kind != ckText && c.Kind != ckBytes) return false;
  if (c.Kind == ckText && IsWideType(columns_[static_cast<size_t>(column)].Type)) return false;
  isNull = c.IsNullAt(row);
  value = isNull ? std::string_view() : c.Bytes(row);
  return true;
}

Variant TAdoRecordset::CellValue(int32_t column) const {
  const size_t row = CurrentRow(column);
  const Column& c = *data_[static_cast<size_t>(column)];
  if (c.IsNullAt(row)) return Variant::MakeNull();
  const int32_t type = columns_[static_cast<size_t>(column)].Type;
  switch (c.Kind) {
    case ckInteger: {
      const int64_t v = c.Ints[row];
      switch (type) {
        case adBoolean: return Variant(v != 0);
        case adTinyInt: return Variant(static_cast<int8_t>(v));
        case adUnsignedTinyInt: return Variant(static_cast<uint8_t>(v));
        case adSmallInt: return Variant(static_cast<int16_t>(v));
        case adUnsignedSmallInt: return Variant(static_cast<uint16_t>(v));
        case adInteger: return Variant(static_cast<int32_t>(v));
        case adUnsignedInt: return Variant(static_cast<uint32_t>(v));
        case adUnsignedBigInt:
          // Beyond the signed range: its decimal text, digit for digit.
          if (v < 0) return Variant(std::to_string(static_cast<uint64_t>(v)));
          return Variant(static_cast<long long>(v));
        default: return Variant(static_cast<long long>(v));
      }
    }
    case ckReal: {
      const double v = c.Reals[row];
      switch (type) {
        case adSingle: return Variant(static_cast<float>(v));
        case adDouble: return Variant(v);
        case adCurrency: return Variant::FromCurrency(v);
        default: return Variant::FromDateTime(v);
      }
    }
    case ckBytes: {
      const std::string_view bytes = c.Bytes(row);
      Variant array = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1}, varByte);
      if (!bytes.empty()) std::memcpy(VarArrayLock(array), bytes.data(), bytes.size());
      return array;
    }
    case ckText:
    default: {
      const std::string_view text = c.Bytes(row);
      if (IsWideType(type)) return Variant(Cp1250ToUtf16(text));
      if (type == adDBTime) {
        TDateTime days = 0;
        if (TimeTextToDays(text, days)) return Variant::FromDateTime(days);
      }
      return Variant(std::string(text));
    }
  }
}

void TAdoRecordset::SetSort(const std::string& criteria) {
  CheckOpen();
  if (forwardOnly_)
    throw EComError(kComIllegalOperation,
                    "Operation is not allowed on a forward-only cursor: sorting needs a static "
                    "cursor.");
  struct Key {
    int32_t Column;
    bool Descending;
  };
  std::vector<Key> keys;
  size_t at = 0;
  while (at <= criteria.size()) {
    size_t end = criteria.find(',', at);
    if (end == std::string::npos) end = criteria.size();
    std::string part = Trim(criteria.substr(at, end - at));
    at = end + 1;
    if (part.empty()) continue;
    bool descending = false;
    const size_t blank = part.find_last_of(' ');
    if (blank != std::string::npos) {
      const std::string word = UpperCase(part.substr(blank + 1));
      if (word == "DESC" || word == "ASC") {
        descending = word == "DESC";
        part = Trim(part.substr(0, blank));
      }
    }
    int32_t found = -1;
    for (size_t i = 0; i < columns_.size(); ++i)
      if (SameText(columns_[i].Name, part)) found = static_cast<int32_t>(i);
    if (found < 0)
      throw EComError(kComItemNotFound,
                      "Item cannot be found in the collection corresponding to the requested "
                      "name or ordinal.");
    keys.push_back({found, descending});
  }
  order_.resize(rowCount_);
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    for (const Key& k : keys) {
      const Column& c = *data_[static_cast<size_t>(k.Column)];
      int cmp = 0;
      const bool nullA = c.IsNullAt(a), nullB = c.IsNullAt(b);
      if (nullA || nullB) {
        cmp = static_cast<int>(nullB) - static_cast<int>(nullA);
      } else if (c.Kind == ckInteger) {
        cmp = c.Ints[a] < c.Ints[b] ? -1 : c.Ints[a] > c.Ints[b] ? 1 : 0;
      } else if (c.Kind == ckReal) {
        cmp = c.Reals[a] < c.Reals[b] ? -1 : c.Reals[a] > c.Reals[b] ? 1 : 0;
      } else {
        cmp = AnsiCompareText(c.Bytes(a), c.Bytes(b));
      }
      if (cmp != 0) return k.Descending ? cmp > 0 : cmp < 0;
    }
    return false;
  });
  position_ = 0;
}

std::shared_ptr<TAdoRecordset> TAdoRecordset::NextRecordset(int64_t& recordsAffected) {
  recordsAffected = -1;
  // A forward-only cursor's rows not read are dropped; the results after
  // them are read.
  FinishStream();
  if (following_.empty()) {
    if (open_) Close();
    return nullptr;
  }
  std::shared_ptr<TAdoRecordset> next = following_.front();
  following_.erase(following_.begin());
  next->following_ = std::move(following_);
  next->connection_ = connection_;
  recordsAffected = next->recordsAffected_;
  if (open_) Close();
  return next;
}

void TAdoRecordset::BuildFields() {
  fields_.items_.clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    auto field = std::make_unique<TAdoField>();
    field->owner_ = this;
    field->column_ = static_cast<int32_t>(i);
    const TAdoColumnDesc& d = columns_[i];
    field->properties_.Add("BASECOLUMNNAME", d.BaseColumnName.empty()
                                                 ? Variant::MakeNull()
                                                 : Variant(d.BaseColumnName));
    field->properties_.Add("BASETABLENAME", d.BaseTableName.empty()
                                                ? Variant::MakeNull()
                                                : Variant(d.BaseTableName));
    field->properties_.Add("ISAUTOINCREMENT", Variant(d.AutoIncrement));
    fields_.items_.push_back(std::move(field));
  }
}

void TAdoRecordset::DefineColumns(std::vector<TAdoColumnDesc> columns) {
  columns_ = std::move(columns);
  data_.clear();
  for (const TAdoColumnDesc& d : columns_) {
    auto c = std::make_unique<Column>();
    c->Kind = KindOfType(d.Type);
    c->Exact = IsMomentType(d.Type);
    c->KeepsText = c->Exact && (d.Flags & kColumnStoredTexts) != 0;
    c->MoneyText = (d.Flags & kColumnMoneyText) != 0;
    data_.push_back(std::move(c));
  }
  rowCount_ = 0;
  order_.clear();
}

void TAdoRecordset::AppendRow(const std::vector<Variant>& values) {
  for (size_t i = 0; i < data_.size(); ++i) {
    Column& c = *data_[i];
    const Variant v = i < values.size() ? values[i] : Variant::MakeNull();
    if (v.IsNull() || v.IsEmpty()) {
      c.AppendNull();
      continue;
    }
    switch (c.Kind) {
      case ckInteger: c.AppendInt(v.VarType() == varBoolean ? (v.AsBoolean() ? 1 : 0)
                                                            : v.AsInt64()); break;
      case ckReal:
        if (c.Exact)
          c.AppendMoment(MomentOfDateTime(v.AsDateTime()), v.AsDateTime());
        else
          c.AppendReal(v.AsDouble());
        break;
      case ckBytes: {
        if (TVarArray* a = v.Array(); a && a->ElementType() == varByte)
          c.AppendBytes(reinterpret_cast<const char*>(a->Bytes()),
                        static_cast<size_t>(a->ElementCount()));
        else {
          const std::string s = v.AsString();
          c.AppendBytes(s.data(), s.size());
        }
        break;
      }
      default: {
        const std::string s = v.AsString();
        c.AppendBytes(s.data(), s.size());
      }
    }
  }
  // A sorted record set places a new row last.
  if (!order_.empty()) order_.push_back(static_cast<uint32_t>(rowCount_));
  ++rowCount_;
}

void TAdoRecordset::OpenBuilt() {
  open_ = true;
  position_ = 0;
  BuildFields();
}

void TAdoRecordset::LoadResults(void* statement, int32_t maxRecords, uint32_t getData,
                                bool narrowUtf8) {
  LoadOneResult(statement, maxRecords, getData, narrowUtf8);
  LoadFollowing(statement, maxRecords, getData, narrowUtf8);
}

void TAdoRecordset::LoadFollowing(void* statement, int32_t maxRecords, uint32_t getData,
                                  bool narrowUtf8) {
  SQLHSTMT stmt = static_cast<SQLHSTMT>(statement);
  for (int guard = 0; guard < 1000; ++guard) {
    const SQLRETURN ret = SQLMoreResults(stmt);
    if (ret == SQL_NO_DATA) break;
    CheckOdbc(ret, SQL_HANDLE_STMT, stmt, "SQLMoreResults");
    auto next = std::make_shared<TAdoRecordset>();
    next->LoadOneResult(statement, maxRecords, getData, narrowUtf8);
    following_.push_back(next);
  }
}

namespace {

double SecondsOf(const SQL_TIMESTAMP_STRUCT& t) {
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction / 1e9;
}

// Appends a value of a fixed-size reader (integer, bit, double, date, time
// stamp) from its bound bytes; false for a reader of texts and bytes.
template <class TColumn>
bool AppendFixedValue(TColumn& c, TReader reader, const char* value) {
  switch (reader) {
    case rdInteger: {
      int64_t v;
      std::memcpy(&v, value, 8);
      c.AppendInt(v);
      return true;
    }
    case rdBit:
      c.AppendInt(value[0] != 0 ? 1 : 0);
      return true;
    case rdDouble: {
      double v;
      std::memcpy(&v, value, 8);
      c.AppendReal(v);
      return true;
    }
    case rdDate: {
      SQL_DATE_STRUCT v;
      std::memcpy(&v, value, sizeof v);
      TAdoMoment m;
      m.Year = v.year;
      m.Month = v.month;
      m.Day = v.day;
      c.AppendMoment(m, ComposeDateTime(v.year, v.month, v.day, 0));
      return true;
    }
    case rdTimestamp: {
      SQL_TIMESTAMP_STRUCT v;
      std::memcpy(&v, value, sizeof v);
      const TAdoMoment m{v.year, v.month, v.day, v.hour, v.minute, v.second, v.fraction};
      c.AppendMoment(m, ComposeDateTime(v.year, v.month, v.day, SecondsOf(v)));
      return true;
    }
    case rdDateText:
    case rdTimestampText:
      // (The bound room ends with a zero byte: a longer text is kept cut.)
      c.AppendMomentText(value, strnlen(value, kMomentTextRoom - 1), reader == rdDateText);
      return true;
    default:
      return false;
  }
}

bool IsAscii(const char* p, size_t n) {
  uint8_t any = 0;
  for (size_t i = 0; i < n; ++i) any |= static_cast<uint8_t>(p[i]);
  return any < 0x80;
}

// The whole value of column `i` of the current row by SQLGetData, piece by
// piece into `piece` (`scratch` is the transfer room); false for a null.
bool ReadPiecewise(SQLHSTMT stmt, SQLUSMALLINT i, SQLSMALLINT cType, std::vector<char>& scratch,
                   std::string& piece) {
  piece.clear();
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(stmt, i, cType, scratch.data(),
                                   static_cast<SQLLEN>(scratch.size()), &indicator);
    if (r == SQL_NO_DATA) break;
    CheckOdbc(r, SQL_HANDLE_STMT, stmt, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return false;
    size_t room = scratch.size();
    if (cType == SQL_C_WCHAR) room -= sizeof(SQLWCHAR);
    if (cType == SQL_C_CHAR) room -= 1;
    size_t got = indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room
                     ? room
                     : static_cast<size_t>(indicator);
    if (cType == SQL_C_WCHAR) got -= got % sizeof(SQLWCHAR);
    piece.append(scratch.data(), got);
    if (r == SQL_SUCCESS) break;
  }
  return true;
}

// Reads a run of digits (at most `most`) at `at`; false for none.
bool ReadDigits(std::string_view text, size_t& at, size_t most, uint32_t& value) {
  const size_t start = at;
  value = 0;
  while (at < text.size() && at - start < most && text[at] >= '0' && text[at] <= '9')
    value = value * 10 + static_cast<uint32_t>(text[at++] - '0');
  return at > start;
}

// A stored date-time text as the SQLite driver reads it into a date or
// timestamp: blanks before it are skipped; "y-m-d", then after a blank or
// a "T" "h:m" with ":s" and a fraction of any digits (nanoseconds kept)
// if given; what follows (a zone) is not read. A text that is a time of
// day alone has today's date. False for any other text (a number, a
// word), which the driver reads as no value.
bool ReadMomentText(std::string_view text, TAdoMoment& m) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  uint32_t first = 0;
  if (!ReadDigits(text, at, 9, first)) return false;
  m = TAdoMoment();
  bool withTime = false;
  uint32_t hour = 0;
  if (at < text.size() && text[at] == ':') {
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    m.Year = year;
    m.Month = static_cast<uint16_t>(month);
    m.Day = static_cast<uint16_t>(day);
    hour = first;
    withTime = true;
  } else {
    uint32_t month = 0, day = 0;
    if (at >= text.size() || text[at] != '-') return false;
    ++at;
    if (!ReadDigits(text, at, 2, month) || at >= text.size() || text[at] != '-') return false;
    ++at;
    if (!ReadDigits(text, at, 2, day)) return false;
    m.Year = static_cast<int32_t>(first);
    m.Month = static_cast<uint16_t>(month);
    m.Day = static_cast<uint16_t>(day);
    if (at + 1 < text.size() && (text[at] == ' ' || text[at] == 'T') && text[at + 1] >= '0' &&
        text[at + 1] <= '9') {
      ++at;
      if (!ReadDigits(text, at, 2, hour)) return false;
      if (at >= text.size() || text[at] != ':') return false;
      withTime = true;
    }
  }
  if (!withTime) return true;
  uint32_t minute = 0, second = 0;
  ++at;  // the colon after the hour
  if (!ReadDigits(text, at, 2, minute)) return false;
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (!ReadDigits(text, at, 2, second)) return false;
    if (at < text.size() && text[at] == '.') {
      ++at;
      uint32_t fraction = 0;
      size_t digits = 0;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (digits < 9) {
          fraction = fraction * 10 + static_cast<uint32_t>(text[at] - '0');
          ++digits;
        }
        ++at;
      }
      for (; digits < 9; ++digits) fraction *= 10;
      m.Fraction = fraction;
    }
  }
  m.Hour = static_cast<uint16_t>(hour);
  m.Minute = static_cast<uint16_t>(minute);
  m.Second = static_cast<uint16_t>(second);
  return true;
}

}  // namespace

void TAdoRecordset::Column::AppendMomentText(const char* p, size_t n, bool dateOnly) {
  TAdoMoment m;
  if (!ReadMomentText(std::string_view(p, n), m)) {
    ++UnreadTexts;
    AppendNull();
    Pool.append(p, n);
    Ends.back() = Pool.size();
    return;
  }
  if (dateOnly) m = TAdoMoment{m.Year, m.Month, m.Day, 0, 0, 0, 0};
  const double seconds = m.Hour * 3600.0 + m.Minute * 60.0 + m.Second + m.Fraction / 1e9;
  AppendMoment(m, ComposeDateTime(m.Year, m.Month, m.Day, seconds));
  Pool.append(p, n);
  Ends.push_back(Pool.size());
}

void TAdoRecordset::Column::AppendText(TReader reader, const char* p, size_t n) {
  FlagValue();
  const size_t at = Pool.size();
  if (reader == rdNarrowUtf8) {
    if (IsAscii(p, n))
      Pool.append(p, n);
    else
      Pool += Utf8ToCp1250(std::string_view(p, n));
  } else if (reader == rdWide) {
    const auto* w = reinterpret_cast<const SQLWCHAR*>(p);
    const size_t count = n / sizeof(SQLWCHAR);
    size_t k = 0;
    while (k < count && w[k] < 0x80) ++k;
    if (k == count) {
      const size_t at = Pool.size();
      Pool.resize(at + count);
      for (size_t j = 0; j < count; ++j) Pool[at + j] = static_cast<char>(w[j]);
    } else {
      Pool += FromWide(w, count);
    }
  } else {
    Pool.append(p, n);
  }
  // A money text's currency sign and thousands separators go.
  if (MoneyText)
    Pool.erase(std::remove_if(Pool.begin() + static_cast<std::ptrdiff_t>(at), Pool.end(),
                              [](char c) { return c == '$' || c == ','; }),
               Pool.end());
  Ends.push_back(Pool.size());
}

bool TAdoRecordset::BeginResult(Stream& s) {
  SQLHSTMT stmt = static_cast<SQLHSTMT>(s.Handle);
  const bool narrowUtf8 = s.NarrowUtf8;
  const uint32_t getData = s.GetData;
  const int32_t maxRecords = s.MaxRecords;
  SQLSMALLINT count = 0;
  CheckOdbc(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");
  if (count <= 0) {
    SQLLEN rows = -1;
    SQLRowCount(stmt, &rows);
    recordsAffected_ = rows;
    open_ = false;
    return false;
  }
  std::vector<TAdoColumnDesc> columns(static_cast<size_t>(count));
  std::vector<TTransfer>& transfers = s.Transfers;
  transfers.clear();
  transfers.resize(static_cast<size_t>(count));
  bool anyChunked = false;
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    TAdoColumnDesc& d = columns[static_cast<size_t>(i - 1)];
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    const bool sqlite = (getData & kSQLiteSource) != 0;
    if (sqlite) {
      // The SQLite driver has no wide entry points: its names are read as
      // its own UTF-8 (the driver manager would convert them by the
      // process's locale).
      SQLCHAR name[1024];
      CheckOdbc(SQLDescribeCol(stmt, static_cast<SQLUSMALLINT>(i), name, 1024, &nameLength,
                               &sqlType, &size, &digits, &nullable),
                SQL_HANDLE_STMT, stmt, "SQLDescribeCol");
      d.Name = Utf8ToCp1250(
          std::string_view(reinterpret_cast<const char*>(name),
                           static_cast<size_t>(std::clamp<SQLSMALLINT>(nameLength, 0, 1023))));
    } else {
      SQLWCHAR name[512];
      CheckOdbc(SQLDescribeColW(stmt, static_cast<SQLUSMALLINT>(i), name, 512, &nameLength,
                                &sqlType, &size, &digits, &nullable),
                SQL_HANDLE_STMT, stmt, "SQLDescribeCol");
      d.Name = FromWide(name, static_cast<size_t>(std::min<SQLSMALLINT>(nameLength, 511)));
    }
    SQLLEN unsignedFlag = SQL_FALSE, autoFlag = SQL_FALSE, updatable = SQL_ATTR_READWRITE_UNKNOWN;
    SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(i), SQL_DESC_UNSIGNED, nullptr, 0, nullptr,
                     &unsignedFlag);
    SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(i), SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0,
                     nullptr, &autoFlag);
    SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(i), SQL_DESC_UPDATABLE, nullptr, 0, nullptr,
                     &updatable);
    SQLWCHAR text[512];
    SQLSMALLINT textLength = 0;
    if (SQL_SUCCEEDED(SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(i),
                                       SQL_DESC_BASE_COLUMN_NAME, text, sizeof(text),
                                       &textLength, nullptr)))
      d.BaseColumnName = FromWide(text, std::min<size_t>(textLength / sizeof(SQLWCHAR), 511));
    textLength = 0;
    if (SQL_SUCCEEDED(SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(i),
                                       SQL_DESC_BASE_TABLE_NAME, text, sizeof(text), &textLength,
                                       nullptr)))
      d.BaseTableName = FromWide(text, std::min<size_t>(textLength / sizeof(SQLWCHAR), 511));
    textLength = 0;
    std::string typeName;
    if (SQL_SUCCEEDED(SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(i), SQL_DESC_TYPE_NAME,
                                       text, sizeof(text), &textLength, nullptr)))
      typeName = FromWide(text, std::min<size_t>(textLength / sizeof(SQLWCHAR), 511));
    d.Type = AdoTypeOfSourceColumn(sqlType, unsignedFlag == SQL_TRUE, typeName, sqlite);
    if (sqlite) {
      switch (d.Type) {
        case adSingle: case adDouble:
          d.Flags |= kColumnRendered;
          break;
        case adDBDate: case adDBTime: case adDBTimeStamp:
          d.Flags |= kColumnStoredTexts;
          break;
        default:
          break;
      }
      // (A DECIMAL column the driver describes as text.)
      const std::string upper = UpperCase(typeName);
      if (upper.rfind("NUMERIC", 0) == 0 || upper.rfind("DECIMAL", 0) == 0)
        d.Flags |= kColumnFractionsRendered;
    } else if ((getData & kMariaDBSource) != 0 && (d.Type == adDBDate || d.Type == adDBTimeStamp)) {
      d.Flags |= kColumnStoredTexts;
      if (UpperCase(typeName) == "TIMESTAMP") d.Flags |= kColumnSessionMoment;
    } else if ((getData & kPostgreSQLSource) != 0 &&
               (d.Type == adDBDate || !PostgreSQLTypeHasEquality(typeName))) {
      // Its driver reads a date before Christ as the date of the same
      // digits after him, in parts and as text alike: the value read may
      // be either, so it names no row. Nor does a value of a type without
      // an equality of its values.
      d.Flags |= kColumnRendered;
    }
    if ((getData & kPostgreSQLSource) != 0 && UpperCase(typeName) == "MONEY")
      d.Flags |= kColumnMoneyText;
    d.DefinedSize = size > 0x7fffffff ? -1 : static_cast<int32_t>(size);
    d.Precision = d.DefinedSize;
    d.Scale = digits;
    d.Nullable = nullable != SQL_NO_NULLS;
    d.AutoIncrement = autoFlag == SQL_TRUE;
    if (updatable != SQL_ATTR_READONLY)
      d.Flags |= updatable == SQL_ATTR_WRITE ? kColumnWritable : kColumnWriteUnknown;

    TTransfer& t = transfers[static_cast<size_t>(i - 1)];
    const TCellKind kind = KindOfType(d.Type);
    const bool longType =
        d.Type == adLongVarChar || d.Type == adLongVarWChar || d.Type == adLongVarBinary;
    if (longType) d.Flags |= kColumnLong;
    switch (kind) {
      case ckInteger:
        // A boolean as a bit: some drivers read "t" as no number.
        t.CType = d.Type == adBoolean          ? SQL_C_BIT
                  : d.Type == adUnsignedBigInt ? SQL_C_UBIGINT
                                               : SQL_C_SBIGINT;
        t.Reader = d.Type == adBoolean ? rdBit : rdInteger;
        // (Bound by column, a value of a fixed-size type lies at its own
        // size from the one before: a bit one byte on.)
        t.Width = d.Type == adBoolean ? sizeof(SQLCHAR) : 8;
        break;
      case ckReal:
        if (IsMomentType(d.Type) && (d.Flags & kColumnStoredTexts)) {
          // The stored text (the driver's texts are UTF-8), read into the
          // parts the driver would give.
          t.CType = SQL_C_CHAR;
          t.Reader = d.Type == adDBDate ? rdDateText : rdTimestampText;
          t.Width = kMomentTextRoom;
        } else if (IsMomentType(d.Type)) {
          t.CType = SQL_C_TYPE_TIMESTAMP;
          t.Reader = rdTimestamp;
          t.Width = sizeof(SQL_TIMESTAMP_STRUCT);
          if (d.Type == adDBDate) {
            t.CType = SQL_C_TYPE_DATE;
            t.Reader = rdDate;
            t.Width = sizeof(SQL_DATE_STRUCT);
          }
        } else {
          t.CType = SQL_C_DOUBLE;
          t.Reader = rdDouble;
          t.Width = 8;
        }
        break;
      case ckBytes:
        // A declared size is no limit every data source keeps to.
        t.CType = SQL_C_BINARY;
        t.Reader = rdBinary;
        t.Chunked = true;
        t.Width = kBoundedBytes;
        break;
      case ckText:
        // (A time as its text too: the time structure has no fraction, and
        // some drivers refuse it for a time with one.)
        t.CType = narrowUtf8 ? SQL_C_CHAR : SQL_C_WCHAR;
        t.Reader = narrowUtf8 ? rdNarrowUtf8 : rdWide;
        // A decimal may be longer too: a numeric without a precision has
        // any number of digits, whatever size the driver gives; unless the
        // source keeps to its sizes (texts as UTF-8 bytes, at most four a
        // character).
        const bool bounded = (getData & kDeclaredSizesBound) != 0 && narrowUtf8 && size > 0 &&
                             size <= kBoundedTextChars;
        t.Chunked = !bounded && (longType || size == 0 || size > 4000 || d.Type == adNumeric);
        if (d.Type == adNumeric && bounded)
          t.Width = size + 8;
        else if (d.Type == adNumeric)
          t.Width = std::min<size_t>(size == 0 ? kBoundedDecimalBytes : size + 8,
                                     kBoundedDecimalBytes) *
                    (narrowUtf8 ? 1 : sizeof(SQLWCHAR));
        else if (t.Chunked)
          t.Width = kBoundedBytes;
        else
          t.Width = narrowUtf8 ? size * 4 + 4 : (size * 2 + 4) * sizeof(SQLWCHAR);
        // A time's text is as long as its fraction, whatever its size.
        if (d.Type == adDBTime && !t.Chunked)
          t.Width = std::max<size_t>(t.Width, 64 * sizeof(SQLWCHAR));
        // SQLite keeps a text of any length whatever its column declares:
        // bound at the declared size, a longer one is read again whole
        // (the rows then come one a fetch).
        if (sqlite) t.Chunked = true;
        break;
    }
    anyChunked = anyChunked || t.Chunked;
  }
  // Rows come in blocks where no value can be longer than its bound room.
  // Otherwise one row a fetch: every column bound where the driver reads a
  // bound column again (a value longer than its room is read again whole,
  // piecewise); else the columns read whole are bound and the piecewise
  // ones are read after the fetch, on their own where the driver allows
  // reading any unbound column in any order, else every value is read so,
  // in column order.
  const bool inBlocks = !anyChunked;
  const bool bindAll = inBlocks || (getData & kGetDataBound) != 0;
  const bool bindFixed = bindAll || (getData & kGetDataAnyColumn) != 0;
  size_t rowWidth = 0;
  for (const TTransfer& t : transfers) rowWidth += t.Width + sizeof(SQLLEN);
  size_t block = inBlocks ? std::clamp<size_t>(kBlockBytes / std::max<size_t>(rowWidth, 1), 1,
                                               kBlockRows)
                          : 1;
  if (maxRecords > 0) block = std::min(block, static_cast<size_t>(maxRecords));
  s.Statuses.assign(block, SQL_ROW_SUCCESS);
  if (block > 1) {
    const bool set =
        SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE,
                                     reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) &&
        SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(block)), 0));
    // A driver that takes no blocks reads row by row.
    if (!set) {
      SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
      block = 1;
    }
  }
  CheckOdbc(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &s.Fetched, 0), SQL_HANDLE_STMT, stmt,
            "SQLSetStmtAttr");
  CheckOdbc(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, s.Statuses.data(), 0), SQL_HANDLE_STMT,
            stmt, "SQLSetStmtAttr");
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    TTransfer& t = transfers[static_cast<size_t>(i - 1)];
    t.Bound = bindFixed && (bindAll || !t.Chunked);
    t.Indicators.assign(block, 0);
    t.BufferBytes = t.Width * block;
    // Values of a fixed size start from zeros; the room of texts is
    // touched only as they fill it.
    t.Buffer.reset(t.Width <= 64 ? new char[t.BufferBytes]() : new char[t.BufferBytes]);
    if (!t.Bound) continue;
    CheckOdbc(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i), t.CType, t.Buffer.get(),
                         static_cast<SQLLEN>(t.Width), t.Indicators.data()),
              SQL_HANDLE_STMT, stmt, "SQLBindCol");
  }
  s.Block = block;
  s.Count = count;
  DefineColumns(std::move(columns));
  return true;
}

size_t TAdoRecordset::FetchBlock(Stream& s) {
  if (s.Done) return 0;
  if (s.MaxRecords > 0 && rowsBefore_ + rowCount_ >= static_cast<size_t>(s.MaxRecords)) {
    s.Done = true;
    return 0;
  }
  SQLHSTMT stmt = static_cast<SQLHSTMT>(s.Handle);
  const SQLRETURN ret = SQLFetch(stmt);
  if (ret == SQL_NO_DATA) {
    s.Done = true;
    return 0;
  }
  CheckOdbc(ret, SQL_HANDLE_STMT, stmt, "SQLFetch");
  return s.Block == 1 ? 1 : std::min<size_t>(s.Fetched, s.Block);
}

void TAdoRecordset::TakeBlock(Stream& s, size_t rows) {
  SQLHSTMT stmt = static_cast<SQLHSTMT>(s.Handle);
  const SQLSMALLINT count = s.Count;
  std::vector<TTransfer>& transfers = s.Transfers;
  const std::vector<SQLUSMALLINT>& statuses = s.Statuses;
  std::string& piece = s.Piece;
  std::vector<char>& scratch = s.Scratch;
  if (scratch.empty()) scratch.resize(65536);
  // A block of rows (every column bound whole) that all arrived: taken
  // column by column, each column's reader settled once for the block.
  size_t take = rows;
  if (s.MaxRecords > 0)
    take = std::min(take, static_cast<size_t>(s.MaxRecords) -
                              std::min(static_cast<size_t>(s.MaxRecords), rowsBefore_ + rowCount_));
  bool plain = s.Block > 1;
  for (size_t k = 0; plain && k < take; ++k)
    plain = statuses[k] == SQL_ROW_SUCCESS || statuses[k] == SQL_ROW_SUCCESS_WITH_INFO;
  if (plain) {
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      const TTransfer& t = transfers[static_cast<size_t>(i - 1)];
      Column& c = *data_[static_cast<size_t>(i - 1)];
      const SQLLEN* indicators = t.Indicators.data();
      const char* values = t.Buffer.get();
      const size_t room = t.Width - (t.CType == SQL_C_CHAR    ? 1
                                     : t.CType == SQL_C_WCHAR ? sizeof(SQLWCHAR)
                                                              : 0);
      for (size_t k = 0; k < take; ++k) {
        const SQLLEN indicator = indicators[k];
        if (indicator == SQL_NULL_DATA) {
          c.AppendNull();
          continue;
        }
        const char* value = values + k * t.Width;
        if (AppendFixedValue(c, t.Reader, value)) continue;
        // A value longer than its column's declared size is not cut
        // short.
        if (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room)
          throw EComError(kComFail, "Data truncated: a value of column " +
                                        columns_[static_cast<size_t>(i - 1)].Name +
                                        " is longer than its declared size");
        c.AppendText(t.Reader, value, static_cast<size_t>(indicator));
      }
    }
    rowCount_ += take;
    if (take < rows) s.Done = true;
    return;
  }
  for (size_t k = 0; k < rows; ++k) {
    if (s.MaxRecords > 0 && rowsBefore_ + rowCount_ >= static_cast<size_t>(s.MaxRecords)) {
      s.Done = true;
      break;
    }
    if (statuses[k] == SQL_ROW_ERROR)
      CheckOdbc(SQL_ERROR, SQL_HANDLE_STMT, stmt, "SQLFetch");
    if (statuses[k] == SQL_ROW_NOROW) continue;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      TTransfer& t = transfers[static_cast<size_t>(i - 1)];
      Column& c = *data_[static_cast<size_t>(i - 1)];
      SQLLEN indicator = t.Indicators[k];
      const char* value = t.Buffer.get() + k * t.Width;
      if (!t.Bound && !t.Chunked) {
        CheckOdbc(SQLGetData(stmt, static_cast<SQLUSMALLINT>(i), t.CType, t.Buffer.get(),
                             static_cast<SQLLEN>(t.BufferBytes), &t.Indicators[0]),
                  SQL_HANDLE_STMT, stmt, "SQLGetData");
        indicator = t.Indicators[0];
        value = t.Buffer.get();
      }
      if (indicator == SQL_NULL_DATA && t.Bound) {
        c.AppendNull();
        continue;
      }
      const size_t room = t.Width - (t.CType == SQL_C_CHAR    ? 1
                                     : t.CType == SQL_C_WCHAR ? sizeof(SQLWCHAR)
                                                              : 0);
      const bool whole = (t.Bound || !t.Chunked) && indicator != SQL_NO_TOTAL &&
                         (t.Reader < rdBinary || static_cast<size_t>(indicator) <= room);
      if (t.Chunked && !whole) {
        // Longer than its bound room (or not bound): read whole.
        if (!ReadPiecewise(stmt, static_cast<SQLUSMALLINT>(i), t.CType, scratch, piece))
          c.AppendNull();
        else
          c.AppendText(t.Reader, piece.data(), piece.size());
        continue;
      }
      if (indicator == SQL_NULL_DATA) {
        c.AppendNull();
        continue;
      }
      // A value longer than its column's declared size is not cut short.
      if (!whole && t.Reader >= rdBinary)
        throw EComError(kComFail, "Data truncated: a value of column " + columns_[i - 1].Name +
                                      " is longer than its declared size");
      if (AppendFixedValue(c, t.Reader, value)) continue;
      c.AppendText(t.Reader, value, static_cast<size_t>(indicator));
    }
    ++rowCount_;
  }
}

void TAdoRecordset::EndResult(Stream& s) {
  SQLHSTMT stmt = static_cast<SQLHSTMT>(s.Handle);
  SQLFreeStmt(stmt, SQL_UNBIND);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  if (s.Block > 1)
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
  s.Transfers.clear();
}

bool TAdoRecordset::LoadOneResult(void* statement, int32_t maxRecords, uint32_t getData,
                                  bool narrowUtf8) {
  Stream s;
  s.Handle = statement;
  s.MaxRecords = maxRecords;
  s.GetData = getData;
  s.NarrowUtf8 = narrowUtf8;
  if (!BeginResult(s)) return false;
  // The rows the driver says the result has, where it tells (a stored
  // result): the columns take room for them at once instead of growing
  // (and copying) as they fill, and the texts room for their average
  // length once the first rows have shown it.
  SQLHSTMT stmt = static_cast<SQLHSTMT>(statement);
  SQLLEN expected = -1;
  if (!SQL_SUCCEEDED(SQLRowCount(stmt, &expected)) || expected <= 0) expected = 0;
  size_t expectedRows = std::min<size_t>(static_cast<size_t>(expected), size_t{1} << 26);
  if (maxRecords > 0) expectedRows = std::min(expectedRows, static_cast<size_t>(maxRecords));
  constexpr size_t kSampleRows = 1024;
  if (expectedRows > 0) {
    for (auto& c : data_) c->Reserve(expectedRows, 0);
  }
  bool sampled = false;
  while (const size_t rows = FetchBlock(s)) {
    TakeBlock(s, rows);
    if (!sampled && rowCount_ >= kSampleRows) {
      sampled = true;
      if (expectedRows > 2 * rowCount_)
        for (auto& c : data_)
          c->Reserve(expectedRows, c->Pool.size() / rowCount_ * expectedRows / 8 * 9 + 4096);
    }
  }
  EndResult(s);
  recordsAffected_ = -1;
  OpenBuilt();
  return true;
}

void TAdoRecordset::StreamResults(std::unique_ptr<TOdbcStatement> statement, int32_t maxRecords,
                                  uint32_t getData, bool narrowUtf8) {
  auto s = std::make_unique<Stream>();
  s->Handle = statement->Handle();
  s->MaxRecords = maxRecords;
  s->GetData = getData;
  s->NarrowUtf8 = narrowUtf8;
  if (!BeginResult(*s)) {
    // No rows first: the results after it as a static cursor reads them.
    LoadFollowing(s->Handle, maxRecords, getData, narrowUtf8);
    return;
  }
  s->Owner = std::move(statement);
  forwardOnly_ = true;
  rowsBefore_ = 0;
  // The room of one fetch, reused by every fetch after it.
  for (auto& c : data_) c->Reserve(s->Block, 0);
  stream_ = std::move(s);
  while (rowCount_ == 0) {
    const size_t rows = FetchBlock(*stream_);
    if (rows == 0) break;
    TakeBlock(*stream_, rows);
  }
  if (stream_->Done) FinishStream();
  recordsAffected_ = -1;
  OpenBuilt();
}

bool TAdoRecordset::FetchNextRows() {
  while (stream_) {
    const size_t rows = FetchBlock(*stream_);
    if (rows == 0) {
      FinishStream();
      return false;
    }
    rowsBefore_ += rowCount_;
    rowCount_ = 0;
    for (auto& c : data_) c->Clear();
    ++generation_;
    TakeBlock(*stream_, rows);
    if (rowCount_ > 0) {
      position_ = 0;
      return true;
    }
  }
  return false;
}

void TAdoRecordset::FinishStream() {
  if (!stream_) return;
  std::unique_ptr<Stream> s = std::move(stream_);
  EndResult(*s);
  // The rows not read are dropped by the move to the next result; the
  // statement is let go with `s` (on an error too).
  LoadFollowing(s->Handle, s->MaxRecords, s->GetData, s->NarrowUtf8);
}

void TAdoRecordset::KeepAllRows() {
  CheckOpen();
  if (!forwardOnly_) return;
  if (stream_) {
    while (const size_t rows = FetchBlock(*stream_)) TakeBlock(*stream_, rows);
    FinishStream();
  }
  // The rows of the fetches before are gone: the cursor counts from the
  // current fetch on.
  forwardOnly_ = false;
  rowsBefore_ = 0;
  ++generation_;
}
